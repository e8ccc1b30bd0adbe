// What a drawn cell shows of its row around an edit, in place, without a
// redraw: the plain amount while it is edited, what a commit stored (the
// amount in its shown form, a date that came with it, the sheet's totals and
// summary bar), and the date chooser under a date cell.

import { UNCOUNTED_TEXT, formatKr, isUncountedAmount, rawAmount } from './amounts.js';
import { own, textOf } from './records.js';
import { calcCategoryTotal, calcMonthSummary, calcSparSummary } from './sums.js';
import { SPAR_COLUMNS, SPAR_PREFIX } from './year-format.js';
import { getData, getEntry } from './store.js';
import { openDatePicker } from './date-picker.js';
import { showChangedItems, summaryItems } from './summary-bar.js';
import { drawnMonth, getView } from './view-state.js';
import {
  NO_ENTRY,
  amountText,
  cellRefOf,
  fitAmountColumn,
  rowRulesOf,
  setText,
  showDate,
} from './sheet-rows.js';

function entryOf(cell) {
  const { catId, row, month } = cellRefOf(cell);
  return getEntry(catId, row, month) ?? NO_ENTRY;
}

// An amount is edited in its plain form. Written into a field that already
// has the focus, a value makes the engine repaint the whole window (some
// 20 ms a focus, more on a large sheet); written just before the focus comes,
// it repaints only the field. Focusing writes it too, for the focus that
// nothing prepared, and only when it differs.
export function showPlainAmount(cell) {
  if (cell.dataset.field !== 'amount' || cell.readOnly) return false;
  const amount = entryOf(cell).amount;
  const plain = isUncountedAmount(amount) ? UNCOUNTED_TEXT : rawAmount(amount);
  if (cell.value === plain) return false;
  cell.value = plain;
  return true;
}

// Shows in place what a commit stored in the cell's row: the amount in its
// shown form, a date that changed (with its tooltip where the sheet gives
// one, or where it was chosen: `titled`), and the sheet's totals.
export function showCommitted(cell, { field, dated = false, titled = false }) {
  const row = cell.closest('.entry-row');
  if (!row) return;
  const dateCell = row.querySelector('.cell-date');
  if (field === 'amount') showStoredAmount(cell);
  if (field === 'date' || dated) {
    showDate(dateCell, entryOf(cell).date, titled || rowRulesOf(cell).dateTitles);
  }
  refreshTotals();
}

// An amount cell shows the amount stored, and its column widens to it.
export function showStoredAmount(cell) {
  cell.value = amountText(entryOf(cell).amount);
  fitAmountColumn(cell.closest('.category-col'));
}

// The column totals and the summary bar of the sheet shown, computed again
// after a commit; the rows stay as they are.
function refreshTotals() {
  const data = getData();
  const content = document.getElementById('content');
  const banner = document.getElementById('bottom-banner');
  const view = getView();
  if (!data || !content || !banner || view === 'tot') return;
  if (view === 'spar') {
    showChangedItems(banner, summaryItems(calcSparSummary(data.spar), 'KVAR PÅ SPAR: '));
    for (const column of SPAR_COLUMNS) {
      const total = content.querySelector(`.cat-total[data-cat-id="${SPAR_PREFIX}${column}"]`);
      if (total) setText(total, formatKr(calcCategoryTotal(own(data.spar, column))));
    }
    return;
  }
  const summary = calcMonthSummary(own(data.months, drawnMonth()), data.categories);
  for (const total of content.querySelectorAll('.cat-total')) {
    const id = total.dataset.catId;
    if (Object.hasOwn(summary.catTotals, id)) setText(total, formatKr(summary.catTotals[id]));
  }
  showChangedItems(banner, summaryItems(summary, 'KVAR: '));
}

// The date chooser under the date cell `trigger`, opened on `isoDate` (today
// when empty); a date chosen, or the date cleared (''), goes to `onPick`.
export function showDatePicker(trigger, isoDate, onPick) {
  openDatePicker({ anchor: trigger, value: textOf(isoDate), onPick });
}
