// The rows of the month and savings sheets, one builder for both: a column
// of rows, each the same three fields (date, description, amount), written
// from the document's entries; and what a drawn field shows and names. The
// data-* attributes set here are the hooks input finds a row by (cellRefOf).
//
// Anything the user typed is put into the page as text (textContent, input
// values), never as markup.

import { UNCOUNTED_TEXT, formatKr, isUncountedAmount } from './amounts.js';
import { formatDateShort } from './dates.js';
import { textOf } from './records.js';
import { calcVisibleRows, createEmptyEntry } from './year-format.js';
import {
  isLinkedSource,
  isLinkedTarget,
  isMergeTarget,
  isSparSumSource,
  isSparSumTarget,
  isTemplate,
} from './store.js';
import { element } from './dom.js';
import { defersRows, firstRows, leaveForLater } from './deferred-rows.js';

// ---------------------------------------------------------------------------
// Rules
//
// Month and savings rows are the same three cells; these rules are where
// they differ.

export const MONTH_ROWS = Object.freeze({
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

export const SAVINGS_ROWS = Object.freeze({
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

export function rowRulesOf(cell) {
  return cell.dataset.month ? MONTH_ROWS : SAVINGS_ROWS;
}

// Whether an amount cell that gains the focus becomes the selection.
export function focusSelectsRow(cell) {
  return rowRulesOf(cell).amountFocusSelects;
}

// Whether this drawing leaves a long column's later rows for between frames.
export function deferring(rules) {
  return rules.deferRows && defersRows();
}

// ---------------------------------------------------------------------------
// Columns and rows

// A row the document does not hold (yet) is drawn empty; its first commit
// makes it.
export const NO_ENTRY = Object.freeze(createEmptyEntry());

// Rows each drawn column shows, as counted when it was drawn.
let shownRowCounts = new WeakMap();

// A new drawing counts every column again.
export function forgetShownRows() {
  shownRowCounts = new WeakMap();
}

// The rows a column of `list` shows, counted for isLastShownRow.
export function countShownRows(column, list) {
  const shownRows = calcVisibleRows(list);
  shownRowCounts.set(column, shownRows);
  return shownRows;
}

// Whether the cell is in the last row its column shows: once that row is
// filled, the column must be drawn again to show a row to grow into.
export function isLastShownRow(cell) {
  const shown = shownRowCounts.get(cell.closest('.category-col'));
  return shown !== undefined && Number(cell.dataset.row) === shown - 1;
}

// A column is a group of rows in its sheet's grid: its heading, its entries
// and its total.
export function buildColumn(
  rules,
  { header, name, catId, position, month, sparCol, entries, total },
) {
  const list = Array.isArray(entries) ? entries : [];
  const column = element('div', 'category-col');
  column.setAttribute('role', 'rowgroup');
  column.append(header);

  const shownRows = countShownRows(column, list);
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
export function drawRows(rules, column, list, source, from, end) {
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
    leaveForLater({ next: drawnNow, end, run: draw, done: () => fitAmountColumn(column) });
  }
}

// The row of a column that the rules and the screen reader's names take.
export function refOf({ name, catId, position, month, sparCol }, row) {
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
export function fillRow(rules, [dateCell, descCell, amountCell], entry, ref) {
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

// After a commit only the figures that changed are written: on a large
// sheet every written text costs a layout of all its columns.
export function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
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

// The row a cell names, as the selection names it: {catId, row, month} in a
// month sheet, {catId, row} in the savings sheet.
export function cellRefOf(cell) {
  const ref = { catId: cell.dataset.cat, row: Number(cell.dataset.row) };
  if (cell.dataset.month) ref.month = cell.dataset.month;
  return ref;
}

// ---------------------------------------------------------------------------
// What a field shows

// Without `titled` a date that is set leaves the tooltip as it is; an empty
// date always takes it away, since it would name a date the row no longer has.
export function showDate(dateCell, isoDate, titled) {
  const text = textOf(isoDate);
  setValue(dateCell, formatDateShort(text));
  if (text === '') dateCell.removeAttribute('title');
  else if (titled && dateCell.title !== text) dateCell.title = text;
}

export function amountText(amount) {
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
export function fitAmountColumn(column, entries) {
  if (!column) return;
  const texts = entries
    ? entries.map((entry) => amountText(entry?.amount))
    : [...column.querySelectorAll('input.cell-amount')].map((input) => input.value);
  let chars = AMOUNT_MIN_CHARS;
  for (const text of texts) chars = Math.max(chars, text.length);
  column.style.setProperty('--amount-chars', String(chars));
}

// ---------------------------------------------------------------------------
// The grid

// A sheet is a grid for assistive technology, named by its title. Its columns
// are laid out side by side, but each is a group of rows: heading, entries, total.
export function sheetGrid(label) {
  const grid = element('div', 'month-grid');
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-label', label);
  return grid;
}

// A column's heading: a row holding one heading that spans the row's three fields.
// Both are named outright: the engine names neither from its text, and the
// row would otherwise take its name from the heading's tooltip.
export function columnHeader(name) {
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
export function gridCell(content) {
  const slot = element('div', 'cell-slot');
  slot.setAttribute('role', 'gridcell');
  slot.append(content);
  return slot;
}
