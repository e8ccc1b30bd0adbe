// The savings sheet: one column of rows for each kind of saving, and the
// summary bar of what is left on savings.

import { own } from './records.js';
import { calcCategoryTotal, calcSparSummary } from './sums.js';
import { SPAR_COLUMNS, SPAR_HEADINGS, SPAR_PREFIX } from './year-format.js';
import { summaryItems } from './summary-bar.js';
import { SAVINGS_ROWS, buildColumn, columnHeader, sheetGrid } from './sheet-rows.js';

export function renderSpar(container, banner, data) {
  const grid = sheetGrid(`Sparöversikt ${data.year}`);
  SPAR_COLUMNS.forEach((column, position) => {
    const header = columnHeader(SPAR_HEADINGS[column]);
    const entries = own(data.spar, column);
    grid.append(
      buildColumn(SAVINGS_ROWS, {
        header,
        name: SPAR_HEADINGS[column],
        catId: SPAR_PREFIX + column,
        position,
        sparCol: column,
        entries,
        total: calcCategoryTotal(entries),
      }),
    );
  });
  container.append(grid);
  banner.replaceChildren(summaryItems(calcSparSummary(data.spar), 'KVAR PÅ SPAR: '));
}
