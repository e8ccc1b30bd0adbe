// Draws the current sheet from the year document: the sheets, the selection
// marks and the deferred drawing of long columns, and in place what a commit
// stored. It changes nothing in the year document and handles no input: the
// sheet's events are sheet-input.js's, which draws with the functions here.
//
// Sections: render cycle (tabs, redraw, selection marks), month sheet, month
// drawn in place, rows (one builder for month and savings rows), long
// columns, cells, savings sheet, year overview.
//
// A redraw builds the sheet again from the document; a month drawn over a
// month with the same columns writes into the fields already drawn instead
// (see Month drawn in place). A commit shows its row, the totals and the
// summary bar in place.
// Anything the user typed is put into the page as text
// (textContent, input values), never as markup.

import {
  MONTHS,
  MONTH_NAMES,
  SPAR_COLUMNS,
  createEmptyEntry,
  getData,
  getEntry,
  getSelectedCells,
  isLinkedSource,
  isLinkedTarget,
  isMergeTarget,
  isMonthCompleted,
  isSparSumSource,
  isSparSumTarget,
  isTemplate,
} from './store.js';
import { UNCOUNTED_TEXT, formatKr, isUncountedAmount, rawAmount } from './amounts.js';
import { formatDateShort } from './dates.js';
import { own, textOf } from './records.js';
import { calcCategoryTotal, calcMonthSummary, calcSparSummary, calcYearSummary } from './sums.js';
import { SPAR_HEADINGS, SPAR_PREFIX, calcVisibleRows } from './year-format.js';
import { isDatePickerOpen, openDatePicker } from './date-picker.js';
import { element } from './dom.js';
import { showChangedItems, summaryItems } from './summary-bar.js';
import { fieldsOfRow } from './drawn-fields.js';
import { drawnMonth, getView, setView as setShownView } from './view-state.js';

// ===========================================================================
// Render cycle

// True while a redraw throws the drawn sheet away. Whatever was being typed
// then is dropped, not committed: a blur that the removal may cause must not
// store anything or start a second redraw.
let discarding = false;

// Shows `view`, drawn at once unless the caller draws it itself.
export function setView(view, skipRender) {
  setShownView(view);
  if (!skipRender) render();
}

// Draws the current view from the document as it stands; it writes nothing
// into it (the store readies the document first, see prepareSheet).
export function render() {
  const data = getData();
  if (!data) return;
  const content = document.getElementById('content');
  const banner = document.getElementById('bottom-banner');
  if (!content || !banner) return;

  updateTabs();
  const view = getView();
  if (view !== 'spar' && view !== 'tot' && canDrawInPlace(content, data)) {
    dropFocusIn(content);
    startDrawing({ deferRows: content.scrollTop === 0 });
    redrawMonthInPlace(content, banner, data, drawnMonth());
    return;
  }
  monthSheet = null;
  const { scrollTop, scrollLeft } = content;
  // A sheet drawn from its top shows its first rows at once and the rest of a
  // long column a moment later; one that must come back to a scrolled place is
  // drawn whole, since the offset needs the full height.
  startDrawing({ deferRows: scrollTop === 0 });
  discarding = true;
  try {
    content.replaceChildren();
  } finally {
    discarding = false;
  }

  if (view === 'tot') renderTot(content, banner, data);
  else if (view === 'spar') renderSpar(content, banner, data);
  else renderMonth(content, banner, data, drawnMonth());

  // Setting an offset forces a layout of the new sheet inside the redraw; at the
  // top-left corner there is nothing to restore and the layout waits for the frame.
  if (scrollTop) content.scrollTop = scrollTop;
  if (scrollLeft) content.scrollLeft = scrollLeft;
}

// The shown tab is the selected one and the one Tab reaches; the arrow keys
// move between the others (see tab-keys.js).
export function updateTabs() {
  for (const tab of document.querySelectorAll('.tab')) {
    const view = tab.dataset.view;
    const shown = view === getView();
    tab.classList.toggle('active', shown);
    tab.classList.toggle('month-completed', MONTHS.includes(view) && isMonthCompleted(view));
    tab.setAttribute('aria-selected', String(shown));
    tab.tabIndex = shown ? 0 : -1;
    if (shown && tab.id)
      document.getElementById('content')?.setAttribute('aria-labelledby', tab.id);
  }
}

// Marks all three cells of every selected row. A reference that names a
// month marks only cells of that month, so a selection left behind in
// another month never lights up rows of the sheet now shown. Only the marks
// that change are touched.
export function updateSelectionUI() {
  drawing.marksDrawn = true;
  const marked = new Set(getSelectedCells().flatMap(fieldsOfRow));
  for (const input of document.querySelectorAll('input.selected')) {
    if (!marked.has(input)) input.classList.remove('selected');
  }
  for (const input of marked) input.classList.add('selected');
}

// A drawn element acts only while its sheet is the one shown. A row of a
// month sheet that still holds the month shown before (see Month drawn in
// place) is not yet part of the month shown.
export function isLive(element) {
  if (discarding || !element.isConnected) return false;
  const month = element.dataset?.month;
  return month === undefined || month === drawnMonth();
}

// ===========================================================================
// Month sheet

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

// ===========================================================================
// Month drawn in place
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
// no press or key (isLive): it counts as a row still to be drawn.
//
// As when the sheet is built anew, a field with the focus loses it, and what
// was typed into it is dropped, not committed. A date chooser open on a cell
// would carry over to a row of another month: then the sheet is built anew.

// The month sheet drawn: its grid, its columns, the names they were drawn
// with (id and name of each category, in order) and its month; null for any
// other view.
let monthSheet = null;

const categoryNames = (data) =>
  data.categories.map(({ id, name }) => `${id}\n${name}`).join('\n\n');

function canDrawInPlace(content, data) {
  return (
    monthSheet !== null &&
    monthSheet.grid.parentNode === content &&
    monthSheet.names === categoryNames(data) &&
    !isDatePickerOpen()
  );
}

function dropFocusIn(content) {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !content.contains(focused)) return;
  discarding = true;
  try {
    focused.blur();
  } finally {
    discarding = false;
  }
}

function redrawMonthInPlace(content, banner, data, month) {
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
  const shownRows = calcVisibleRows(list);
  shownRowCounts.set(column, shownRows);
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
  if (refilledNow < kept) drawing.pending.push({ next: refilledNow, end: kept, run: refill });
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

// The column totals and the summary bar of the sheet shown, computed again
// after a commit; the rows stay as they are.
export function refreshTotals() {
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

// After a commit only the figures that changed are written: on a large
// sheet every written text costs a layout of all its columns.
function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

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

// ===========================================================================
// Rows
//
// Month and savings rows are the same three cells; these rules are where
// they differ.

const MONTH_ROWS = Object.freeze({
  // The amount comes from a link or a merge, so it cannot be typed into.
  readOnly: (ref) => isLinkedTarget(ref.catId, ref.row) || isMergeTarget(ref.catId, ref.row),
  // The amount feeds a link or a savings sum.
  linked: (ref) => isLinkedSource(ref.catId, ref.row) || isSparSumSource(ref.catId, ref.row),
  templates: true,
  // A date cell names its full date in a tooltip.
  dateTitles: true,
  // An amount cell that gains the focus becomes the selection, even inside
  // a selection of several rows.
  amountFocusSelects: true,
  // A long column shows its first screenful at once and the rest between frames.
  deferRows: true,
});

const SAVINGS_ROWS = Object.freeze({
  // A savings-sum destination is rewritten from its month row at every
  // redraw, so like link and merge targets it cannot be typed into.
  readOnly: (ref) =>
    isLinkedTarget(ref.catId, ref.row) ||
    isMergeTarget(ref.catId, ref.row) ||
    isSparSumTarget(ref.sparCol, ref.row),
  linked: (ref) => isLinkedSource(ref.catId, ref.row),
  templates: false,
  // Drawn without tooltips; only a date chosen in the chooser gets one.
  dateTitles: false,
  // Focus leaves the selection to the focus rule, so a click into a row of a
  // multi-row selection keeps it.
  amountFocusSelects: false,
  deferRows: false,
});

function rowRulesOf(cell) {
  return cell.dataset.month ? MONTH_ROWS : SAVINGS_ROWS;
}

// Whether an amount cell that gains the focus becomes the selection.
export function focusSelectsRow(cell) {
  return rowRulesOf(cell).amountFocusSelects;
}

// A row the document does not hold (yet) is drawn empty; its first commit
// makes it.
const NO_ENTRY = Object.freeze(createEmptyEntry());

// Rows each drawn column shows, as counted when it was drawn.
let shownRowCounts = new WeakMap();

// Whether the cell is in the last row its column shows: once that row is
// filled, the column must be drawn again to show a row to grow into.
export function isLastShownRow(cell) {
  const shown = shownRowCounts.get(cell.closest('.category-col'));
  return shown !== undefined && Number(cell.dataset.row) === shown - 1;
}

// A column is a group of rows in its sheet's grid: its heading, its entries
// and its total.
function buildColumn(rules, { header, name, catId, position, month, sparCol, entries, total }) {
  const list = Array.isArray(entries) ? entries : [];
  const column = element('div', 'category-col');
  column.setAttribute('role', 'rowgroup');
  column.append(header);

  const shownRows = calcVisibleRows(list);
  shownRowCounts.set(column, shownRows);
  const totalCell = element('div', 'cat-total', formatKr(total));
  totalCell.dataset.catId = catId;
  totalCell.setAttribute('role', 'gridcell');
  const totalRow = element('div', 'cat-total-row');
  totalRow.setAttribute('role', 'row');
  totalRow.setAttribute('aria-label', `${name}, summa`);
  totalRow.append(totalCell);
  column.append(totalRow);
  drawRows(rules, column, list, { name, catId, position, month, sparCol }, 0, shownRows);
  fitAmountColumn(column, list);
  return column;
}

// Adds rows `from` to `end` of a column before its total: the first
// screenful at once, and in a long column the rest between frames.
function drawRows(rules, column, list, source, from, end) {
  const prototype = rowPrototype({ ...source, catIdx: source.position });
  const drawRow = (row) => buildRow(rules, prototype, list[row] ?? NO_ENTRY, refOf(source, row));
  const total = column.lastElementChild;
  const draw = (first, to) => {
    const rows = document.createDocumentFragment();
    for (let row = first; row < to; row += 1) rows.append(drawRow(row));
    column.insertBefore(rows, total);
  };
  const drawnNow = deferring(rules) ? Math.max(from, Math.min(end, firstRows())) : end;
  if (from < drawnNow) draw(from, drawnNow);
  if (drawnNow < end) {
    drawing.pending.push({ next: drawnNow, end, run: draw, done: () => fitAmountColumn(column) });
  }
}

// Whether this drawing leaves a long column's later rows for between frames.
function deferring(rules) {
  return rules.deferRows && drawing.deferRows;
}

// The row of a column that the rules and the screen reader's names take.
function refOf({ name, catId, position, month, sparCol }, row) {
  return { name, catId, catIdx: position, row, month, sparCol };
}

// Every row of a column starts as a copy of one prepared row: a copy is one
// call into the engine, where building the row's elements, classes, roles
// and data attributes one by one takes some forty.
function rowPrototype(column) {
  const row = element('div', 'entry-row');
  row.setAttribute('role', 'row');
  for (const [kind, field] of CELL_KINDS) row.append(gridCell(makeCell(kind, field, column)));
  return row;
}

const CELL_KINDS = Object.freeze([
  ['cell-date', 'date'],
  ['cell-desc', 'desc'],
  ['cell-amount', 'amount'],
]);

// What a screen reader says for each field of a row: "Mat/Tobak, rad 3, belopp".
const FIELD_NAMES = Object.freeze({ date: 'datum', desc: 'beskrivning', amount: 'belopp' });

function buildRow(rules, prototype, entry, ref) {
  const row = prototype.cloneNode(true);
  const [dateCell, descCell, amountCell] = row.getElementsByTagName('input');
  for (const cell of [dateCell, descCell, amountCell]) {
    cell.dataset.row = String(ref.row);
    cell.setAttribute(
      'aria-label',
      `${ref.name}, rad ${ref.row + 1}, ${FIELD_NAMES[cell.dataset.field]}`,
    );
  }

  fillRow(rules, [dateCell, descCell, amountCell], entry, ref);
  return row;
}

// Writes an entry into the fields of a drawn row. Only what differs is
// written: every value written costs the engine a new text in its field.
function fillRow(rules, [dateCell, descCell, amountCell], entry, ref) {
  showDate(dateCell, entry.date, rules.dateTitles);
  setValue(descCell, textOf(entry.desc));
  descCell.classList.toggle('template-text', rules.templates && isTemplate(ref.catId, ref.row));
  setValue(amountCell, amountText(entry.amount));
  const readOnly = rules.readOnly(ref);
  if (amountCell.readOnly !== readOnly) amountCell.readOnly = readOnly;
  amountCell.classList.toggle('linked', readOnly || rules.linked(ref));
}

function setValue(input, text) {
  if (input.value !== text) input.value = text;
}

// The parts of a field that every row of its column shares.
function makeCell(kind, field, { catId, catIdx, month, sparCol }) {
  const input = element('input', `cell ${kind}`);
  input.type = 'text';
  input.spellcheck = false;
  if (field === 'date') input.setAttribute('aria-haspopup', 'dialog');
  input.dataset.cat = catId;
  input.dataset.catIdx = String(catIdx);
  input.dataset.field = field;
  if (month) input.dataset.month = month;
  if (sparCol) input.dataset.sparCol = sparCol;
  return input;
}

// ===========================================================================
// Long columns
//
// Building a text field costs the engine several microseconds, so a month of
// twenty columns of two hundred rows would hold up its first frame for most
// of a second. Rows past the first screenful are added (or written over with
// another month's entries) in slices between frames instead; a newer redraw
// drops what an older one had left to do. Whoever needs a row drawn late (the
// search landing on a match) waits for rowsDrawn.

const ROWS_PER_SLICE = 400;
// The height of an entry row in pixels.
const ROW_HEIGHT = 20;
// Rows for the window's whole height, though the frame around the sheet takes
// a good part of it, and never fewer than a short window's sheet.
const firstRows = () => Math.max(30, Math.ceil((globalThis.innerHeight || 0) / ROW_HEIGHT));

let drawing = newDrawing(0, false);

// `waiting` holds the resolvers of rowsDrawn's promises.
function newDrawing(generation, deferRows) {
  return { generation, deferRows, pending: [], marksDrawn: false, waiting: [] };
}

function startDrawing({ deferRows }) {
  // Whoever waited on the drawing replaced looks again, at the new one.
  settle(drawing);
  drawing = newDrawing(drawing.generation + 1, deferRows);
  shownRowCounts = new WeakMap();
}

// Resolves once the rows this drawing left for later are all drawn, or a
// newer drawing has replaced it: to true, since the sheet has changed; at
// once to false when no rows are left to draw.
export function rowsDrawn() {
  const { pending, waiting } = drawing;
  if (pending.length === 0) return Promise.resolve(false);
  return new Promise((resolve) => waiting.push(resolve));
}

function settle({ waiting }) {
  for (const resolve of waiting.splice(0)) resolve(true);
}

function drawDeferredRows() {
  const { generation, pending } = drawing;
  if (pending.length === 0) return;
  const slice = () => {
    if (generation !== drawing.generation) return;
    let budget = ROWS_PER_SLICE;
    while (budget > 0 && pending.length > 0) {
      const job = pending[0];
      const to = Math.min(job.end, job.next + budget);
      job.run(job.next, to);
      budget -= to - job.next;
      job.next = to;
      if (job.next === job.end) {
        pending.shift();
        job.done?.();
      }
    }
    // Rows that arrive once the marks have been drawn for this sheet carry them
    // too; right after a redraw no cell is marked, and later rows keep it so.
    if (drawing.marksDrawn) updateSelectionUI();
    if (pending.length > 0) setTimeout(slice, 0);
    else settle(drawing);
  };
  // The first slice waits for the frame that shows the first screenful.
  requestAnimationFrame(() => setTimeout(slice, 0));
}

// ===========================================================================
// Cells
//
// A drawn cell: the row it names, and what it shows of that row.

// A cell of the drawn sheet, or null.
export function sheetCellOf(target) {
  if (!(target instanceof HTMLInputElement)) return null;
  if (target.dataset.cat === undefined || target.dataset.field === undefined) return null;
  return isLive(target) ? target : null;
}

// The row a cell names, as the selection names it: {catId, row, month} in a
// month sheet, {catId, row} in the savings sheet.
export function cellRefOf(cell) {
  const ref = { catId: cell.dataset.cat, row: Number(cell.dataset.row) };
  if (cell.dataset.month) ref.month = cell.dataset.month;
  return ref;
}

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

// The date chooser under the date cell `trigger`, opened on `isoDate` (today
// when empty); a date chosen, or the date cleared (''), goes to `onPick`.
export function showDatePicker(trigger, isoDate, onPick) {
  openDatePicker({ anchor: trigger, value: textOf(isoDate), onPick });
}

// Without `titled` a date that is set leaves the tooltip as it is; an empty
// date always takes it away, since it would name a date the row no longer has.
function showDate(dateCell, isoDate, titled) {
  const text = textOf(isoDate);
  setValue(dateCell, formatDateShort(text));
  if (text === '') dateCell.removeAttribute('title');
  else if (titled && dateCell.title !== text) dateCell.title = text;
}

function amountText(amount) {
  if (isUncountedAmount(amount)) return UNCOUNTED_TEXT;
  return typeof amount === 'number' && amount !== 0 ? formatKr(amount) : '';
}

// A cut-off amount reads as another number ("1 243,9" as "1 243,"), so every
// amount cell of a column is as wide as the column's longest amount, never
// narrower than the six characters of the usual look. The style sheet turns
// the count into a width and lets the description give way.
const AMOUNT_MIN_CHARS = 6;

// Measured on the column's entries when they are at hand (rows of a long column
// may not be drawn yet), otherwise on the amounts its cells show.
function fitAmountColumn(column, entries) {
  if (!column) return;
  const texts = entries
    ? entries.map((entry) => amountText(entry?.amount))
    : [...column.querySelectorAll('input.cell-amount')].map((input) => input.value);
  let chars = AMOUNT_MIN_CHARS;
  for (const text of texts) chars = Math.max(chars, text.length);
  column.style.setProperty('--amount-chars', String(chars));
}

// A sheet is a grid for assistive technology, named by its title. Its columns
// are laid out side by side, but each is a group of rows: heading, entries, total.
function sheetGrid(label) {
  const grid = element('div', 'month-grid');
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-label', label);
  return grid;
}

// A column's heading: a row holding one heading that spans the row's three fields.
// Both are named outright: the engine names neither from its text, and the
// row would otherwise take its name from the heading's tooltip.
function columnHeader(name) {
  const header = element('div', 'cat-header');
  header.setAttribute('role', 'row');
  header.setAttribute('aria-label', name);
  const heading = element('span', null, name);
  heading.setAttribute('role', 'columnheader');
  heading.setAttribute('aria-label', name);
  heading.setAttribute('aria-colspan', '3');
  header.append(heading);
  return header;
}

// The grid cell around a field; it takes no box of its own (see .cell-slot),
// so the field lays out as if it stood in the row itself.
function gridCell(content) {
  const slot = element('div', 'cell-slot');
  slot.setAttribute('role', 'gridcell');
  slot.append(content);
  return slot;
}

// ===========================================================================
// Savings sheet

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
  updateSparBanner(banner, data);
}

export function updateSparBanner(banner, data) {
  banner.replaceChildren(summaryItems(calcSparSummary(data.spar), 'KVAR PÅ SPAR: '));
}

// ===========================================================================
// Year overview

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
