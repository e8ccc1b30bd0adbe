// The month sheet: a column of rows per category, the month's heading with
// its "done" button, the "+" for a new column, and the summary bar. The
// column heading's name field and the new column's name field are drawn here
// too; what they commit is sheet-edits.js's.
//
// A month drawn over a month with the same columns writes into the fields
// already drawn instead of building the sheet anew (see Drawn in place).

import { formatKr } from './amounts.js';
import { own } from './records.js';
import { calcMonthSummary } from './sums.js';
import { MONTH_NAMES } from './year-format.js';
import { isMonthCompleted } from './store.js';
import { isDatePickerOpen } from './date-picker.js';
import { element } from './dom.js';
import { showChangedItems, summaryItems } from './summary-bar.js';
import { drawDeferredRows, firstRows, leaveForLater } from './deferred-rows.js';
import {
  MONTH_ROWS,
  NO_ENTRY,
  buildColumn,
  columnHeader,
  countShownRows,
  deferring,
  drawRows,
  fillRow,
  fitAmountColumn,
  gridCell,
  refOf,
  setText,
  sheetGrid,
} from './sheet-rows.js';

// The month sheet drawn: its grid, its columns, the names they were drawn
// with (id and name of each category, in order) and its month; null for any
// other view.
let monthSheet = null;

export function renderMonth(container, banner, data, month) {
  const monthData = own(data.months, month);
  const summary = calcMonthSummary(monthData, data.categories);

  container.append(buildMonthHeader(month));
  const grid = sheetGrid(`${MONTH_NAMES[month]} ${data.year}`);
  const columns = data.categories.map((category, position) =>
    buildColumn(MONTH_ROWS, monthColumn(category, position, month, monthData, summary)),
  );
  grid.append(...columns, buildAddControl());
  container.append(grid);
  monthSheet = { grid, columns, names: categoryNames(data), month };

  banner.replaceChildren(summaryItems(summary, 'KVAR: '));
  drawDeferredRows();
}

// The sheet drawn is no month sheet, or is about to be thrown away.
export function forgetMonthSheet() {
  monthSheet = null;
}

// What a month column is drawn from.
function monthColumn(category, position, month, monthData, summary) {
  const header = columnHeader(category.name);
  header.title = 'Dubbelklicka för att byta namn';
  header.dataset.catId = category.id;
  return {
    header,
    name: category.name,
    catId: category.id,
    position,
    month,
    entries: own(monthData, category.id),
    total: summary.catTotals[category.id] ?? 0,
  };
}

// ---------------------------------------------------------------------------
// Drawn in place
//
// Taking a drawn month apart costs the engine about as much as building it:
// on a year of twenty columns of two hundred rows, a quarter of a second
// before the next frame. So a month drawn over a month with the same columns
// keeps the drawn fields and writes into them only what differs, adding or
// removing the rows that the column's length changes.
//
// Another month's rows take the new month's entries like a long column's
// rows are drawn: the first screenful at once, the rest between frames.
// Until it is written over, a row keeps the month it shows in its fields'
// names, so nothing looking for a row of the new month finds it, and it takes
// no press or key (see isLive, renderer.js): it counts as a row still to be
// drawn.
//
// As when the sheet is built anew, a field with the focus loses it, and what
// was typed into it is dropped, not committed. A date chooser open on a cell
// would carry over to a row of another month: then the sheet is built anew.

const categoryNames = (data) =>
  data.categories.map(({ id, name }) => `${id}\n${name}`).join('\n\n');

export function canDrawMonthInPlace(content, data) {
  return (
    monthSheet !== null &&
    monthSheet.grid.parentNode === content &&
    monthSheet.names === categoryNames(data) &&
    !isDatePickerOpen()
  );
}

export function redrawMonthInPlace(content, banner, data, month) {
  const monthData = own(data.months, month);
  const summary = calcMonthSummary(monthData, data.categories);
  const { grid, columns } = monthSheet;
  const otherMonth = monthSheet.month !== month;
  monthSheet.month = month;
  // The heading bar is replaced, as in every redraw; the fields' marks are
  // drawn again by whoever draws the selection.
  content.querySelector('.month-header-bar')?.replaceWith(buildMonthHeader(month));
  grid.setAttribute('aria-label', `${MONTH_NAMES[month]} ${data.year}`);
  for (const input of grid.querySelectorAll('input.selected')) input.classList.remove('selected');
  data.categories.forEach((category, position) => {
    refillColumn(
      MONTH_ROWS,
      columns[position],
      monthColumn(category, position, month, monthData, summary),
      otherMonth,
    );
  });
  grid.querySelector('.add-col')?.replaceWith(buildAddControl());
  showChangedItems(banner, summaryItems(summary, 'KVAR: '));
  drawDeferredRows();
}

// A drawn column takes the rows of a month: a new heading (a name field may
// stand in the old one), its fields written where they differ, rows added or
// removed to the length the column now shows. The rows of another month are
// written over like rows drawn: a long column's later ones between frames.
function refillColumn(rules, column, source, otherMonth) {
  const list = Array.isArray(source.entries) ? source.entries : [];
  const shownRows = countShownRows(column, list);
  column.firstElementChild.replaceWith(source.header);
  const totalRow = column.lastElementChild;
  const rows = column.getElementsByClassName('entry-row');
  if (rows.length > shownRows) {
    const extra = document.createRange();
    extra.setStartBefore(rows[shownRows]);
    extra.setEndBefore(totalRow);
    extra.deleteContents();
  }
  const kept = rows.length;
  const refill = (from, to) => {
    for (let row = from; row < to; row += 1) {
      refillRow(rules, rows[row], source, list[row] ?? NO_ENTRY, refOf(source, row));
    }
  };
  const refilledNow = otherMonth && deferring(rules) ? Math.min(kept, firstRows()) : kept;
  refill(0, refilledNow);
  if (refilledNow < kept) leaveForLater({ next: refilledNow, end: kept, run: refill });
  drawRows(rules, column, list, source, kept, shownRows);
  setText(totalRow.firstElementChild, formatKr(source.total));
  fitAmountColumn(column, list);
}

function refillRow(rules, row, source, entry, ref) {
  const cells = row.getElementsByTagName('input');
  for (const cell of cells) {
    if (cell.getAttribute('data-month') !== source.month) cell.dataset.month = source.month;
  }
  fillRow(rules, cells, entry, ref);
}

// ---------------------------------------------------------------------------
// Heading, names and the new column

function buildMonthHeader(month) {
  const bar = element('div', 'month-header-bar');
  const button = element('button', 'month-complete-btn');
  button.type = 'button';
  showCompleted(button, isMonthCompleted(month));
  bar.append(element('span', 'month-title', MONTH_NAMES[month]), button);
  return bar;
}

export function showCompleted(button, completed) {
  button.classList.toggle('completed', completed);
  button.textContent = completed ? 'KLAR' : 'MARKERA KLAR';
}

// Puts a name field in place of a column's heading, with the whole name
// selected, and after it the delete mark when the column may go. Returns
// the field.
export function showNameEditor(header, name, deletable) {
  const editRow = element('div', 'cat-header-edit');
  const input = element('input', 'cat-header-input');
  input.type = 'text';
  input.spellcheck = false;
  input.value = name;
  editRow.append(input);
  if (deletable) {
    const remove = element('span', 'cat-header-delete', '×');
    remove.title = 'Radera kategori';
    editRow.append(remove);
  }
  header.replaceChildren(editRow);
  input.focus();
  input.select();
  return input;
}

// The "+" stands in the grid as a row of its own, beside the columns.
function buildAddControl() {
  const slot = element('div', 'add-col');
  slot.setAttribute('role', 'row');
  const button = element('button', 'add-col-btn', '+');
  button.type = 'button';
  button.title = '+ Ny kategori';
  button.setAttribute('aria-label', 'Ny kategori');
  slot.append(gridCell(button));
  return slot;
}

// The name field of a new column, in place of the "+" button. Returns it.
export function showAddField(slot) {
  slot.querySelector('.add-col-btn')?.classList.add('hidden');
  const input = element('input', 'add-col-input');
  input.type = 'text';
  input.spellcheck = false;
  input.placeholder = 'Namn...';
  input.setAttribute('aria-label', 'Namn på ny kategori');
  (slot.querySelector('.cell-slot') ?? slot).append(input);
  input.focus();
  return input;
}

export function closeAddField(input) {
  const slot = input.closest('.add-col');
  input.remove();
  slot?.querySelector('.add-col-btn')?.classList.remove('hidden');
}
