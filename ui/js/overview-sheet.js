// The year overview: a table of each category's total by month and for the
// year, the year's summary bar, and under the table the charts, which come
// once the table is on screen.

import { formatKr } from './amounts.js';
import { calcYearSummary } from './sums.js';
import { MONTH_NAMES } from './year-format.js';
import { isMonthCompleted } from './store.js';
import { element } from './dom.js';
import { summaryItems } from './summary-bar.js';

const CHECK_MARK = '\u2713';
const TOT_MIN_CHARS = 10;

export function renderTot(container, banner, data) {
  const year = calcYearSummary(data);
  const table = element('div', 'tot-table');
  table.setAttribute('role', 'grid');
  table.setAttribute('aria-label', `Årsöversikt ${data.year}`);
  let longest = TOT_MIN_CHARS;
  const amountCell = (amount, dimZero) => {
    const text = formatKr(amount);
    longest = Math.max(longest, text.length);
    return withRole(
      element('span', dimZero && amount === 0 ? 'tot-cell zero' : 'tot-cell', text),
      'gridcell',
    );
  };
  const totRow = (className) => withRole(element('div', className), 'row');

  const header = totRow('tot-row tot-header');
  const corner = withRole(element('span', 'tot-cell tot-month-cell'), 'columnheader');
  corner.setAttribute('aria-label', 'Månad');
  header.append(corner);
  for (const category of data.categories) {
    const heading = withRole(element('span', 'tot-cell', category.name), 'columnheader');
    heading.setAttribute('aria-label', category.name);
    header.append(heading);
  }
  table.append(header);

  for (const monthRow of year.rows) {
    const row = totRow('tot-row');
    const label = monthRow.month.toUpperCase();
    const monthCell = element(
      'span',
      'tot-cell tot-month-cell',
      isMonthCompleted(monthRow.month) ? `${label} ${CHECK_MARK}` : label,
    );
    monthCell.setAttribute(
      'aria-label',
      `${MONTH_NAMES[monthRow.month]}${isMonthCompleted(monthRow.month) ? ', klar' : ''}`,
    );
    row.append(withRole(monthCell, 'rowheader'));
    for (const category of data.categories) {
      row.append(amountCell(monthRow.catTotals[category.id] ?? 0, true));
    }
    table.append(row);
  }

  const totalRow = totRow('tot-row tot-total-row');
  const totalLabel = withRole(element('span', 'tot-cell tot-month-cell', 'TOTALT'), 'rowheader');
  totalLabel.setAttribute('aria-label', 'Totalt');
  totalRow.append(totalLabel);
  for (const category of data.categories) {
    totalRow.append(amountCell(year.yearTotals[category.id] ?? 0, false));
  }
  table.append(totalRow);

  // Like the amount cells: a year total is never cut off; wide numbers widen
  // the columns, and the content area scrolls sideways.
  table.style.setProperty('--tot-chars', String(longest));
  container.append(table, chartSlot());

  banner.replaceChildren(
    summaryItems({ totalIn: year.yearIn, totalUt: year.yearUt, kvar: year.yearKvar }, 'KVAR: '),
  );
}

// The charts under the table come once the table is on screen: their code
// is loaded the first time the overview is shown, and the table never
// waits for it or for the year before, which they read.
function chartSlot() {
  const slot = element('div', 'year-charts');
  const draw = () => {
    if (!slot.isConnected) return;
    import('./overview-charts.js')
      .then((charts) => charts.showYearCharts(slot))
      .catch((error) => {
        const text = `Diagrammen kunde inte visas: ${error?.message ?? error}`;
        slot.replaceChildren(element('p', 'chart-missing', text));
      });
  };
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(draw, 0)));
  return slot;
}

function withRole(node, role) {
  node.setAttribute('role', role);
  return node;
}
