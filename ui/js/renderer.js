// Draws the current sheet from the year document and turns what the user
// does in its cells into changes of the document.
//
// Sections: render cycle (current view, tabs, redraw, selection marks), month
// sheet, cells, savings sheet, year overview, navigation.
//
// A redraw throws away every drawn element and builds it again from the
// document; only a cell's own commit updates the totals and the summary bar
// in place. Anything the user typed is put into the page as text
// (textContent, input values), never as markup.

import {
  MAX_ROWS,
  MONTHS,
  MONTH_NAMES,
  SPAR_COLUMNS,
  addSelectedCell,
  applySparSums,
  createEmptyEntry,
  getAnchorCell,
  getData,
  getSelectedCells,
  isDeletableCategory,
  isLinkedSource,
  isLinkedTarget,
  isMergeTarget,
  isMonthCompleted,
  isRowSelected,
  isSparSumSource,
  isSparSumTarget,
  isTemplate,
  removeCategory,
  renameCategory,
  reportStatus,
  addCategory,
  scheduleSave,
  setSelectedCell,
  setSelectedRange,
  todayStr,
  toggleMonthCompleted,
} from './store.js';
import {
  calcCategoryTotal,
  calcMonthSummary,
  calcSparSummary,
  calcYearSummary,
  entryHasData,
  formatKr,
  AMOUNT_LIMIT,
  isAmountInRange,
  parseAmount,
  rawAmount,
} from './calculator.js';
import { getSettings, saveSettings } from './settings.js';
import { linkingState, onAmountClick, onSparSumClick, sparSummingState } from './app.js';

// ===========================================================================
// Render cycle

export const MIN_VISIBLE_ROWS = 25;

const VIEW_KEYS = Object.freeze([...MONTHS, 'spar', 'tot']);

let currentView = 'jan';

// True while a redraw throws the drawn sheet away. Whatever was being typed
// then is dropped, not committed: a blur that the removal may cause must not
// store anything or start a second redraw.
let discarding = false;

export function isViewKey(view) {
  return VIEW_KEYS.includes(view);
}

export function setView(view, skipRender) {
  currentView = view;
  if (!skipRender) render();
}

export function getView() {
  return currentView;
}

export function render() {
  const data = getData();
  if (!data) return;
  const content = document.getElementById('content');
  const banner = document.getElementById('bottom-banner');
  if (!content || !banner) return;

  applySparSums();
  updateTabs();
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

  if (currentView === 'tot') renderTot(content, banner, data);
  else if (currentView === 'spar') renderSpar(content, banner, data);
  // setView takes any text; a key that names no month must not break the
  // drawing, so it shows the first month.
  else renderMonth(content, banner, data, MONTHS.includes(currentView) ? currentView : MONTHS[0]);

  // Setting an offset forces a layout of the new sheet inside the redraw; at the
  // top-left corner there is nothing to restore and the layout waits for the frame.
  if (scrollTop) content.scrollTop = scrollTop;
  if (scrollLeft) content.scrollLeft = scrollLeft;
}

export function updateTabs() {
  for (const tab of document.querySelectorAll('.tab')) {
    const view = tab.dataset.view;
    tab.classList.toggle('active', view === currentView);
    tab.classList.toggle('month-completed', MONTHS.includes(view) && isMonthCompleted(view));
  }
}

// A column shows its last filled row and one empty row below it, never fewer
// than MIN_VISIBLE_ROWS. A row holding only a date does not count as filled.
export function calcVisibleRows(entries) {
  const list = Array.isArray(entries) ? entries : [];
  for (let i = list.length - 1; i >= 0; i -= 1) {
    if (entryHasData(list[i])) return Math.max(MIN_VISIBLE_ROWS, i + 2);
  }
  return MIN_VISIBLE_ROWS;
}

// Marks all three cells of every selected row. A reference that names a
// month marks only cells of that month, so a selection left behind in
// another month never lights up rows of the sheet now shown.
export function updateSelectionUI() {
  drawing.marksDrawn = true;
  for (const input of document.querySelectorAll('input.selected'))
    input.classList.remove('selected');
  const cells = document.querySelectorAll('input[data-cat]');
  for (const ref of getSelectedCells()) {
    for (const input of cells) {
      if (input.dataset.cat !== ref.catId) continue;
      if (Number(input.dataset.row) !== Number(ref.row)) continue;
      if (ref.month && input.dataset.month !== ref.month) continue;
      input.classList.add('selected');
    }
  }
}

// Attached once at start-up. The press on a tab has already taken the focus
// from a cell being edited, so its value is committed before the view changes.
export function setupTabs() {
  for (const tab of document.querySelectorAll('.tab')) {
    tab.addEventListener('click', () => {
      const view = tab.dataset.view;
      setView(view);
      const settings = getSettings();
      if (!settings) return;
      settings.lastView = view;
      saveSettings(settings).catch((error) =>
        console.error('Kunde inte spara inställningarna:', error),
      );
    });
  }
}

// ===========================================================================
// Month sheet

export function renderMonth(container, banner, data, month) {
  const monthData = data.months[month];
  const summary = calcMonthSummary(monthData, data.categories);

  container.append(buildMonthHeader(month));
  const grid = element('div', 'month-grid');
  data.categories.forEach((category, position) => {
    grid.append(
      buildCategoryColumn(
        { container, banner, data, month, monthData },
        category,
        position,
        summary,
      ),
    );
  });
  grid.append(buildAddControl());
  container.append(grid);

  banner.replaceChildren(buildSummaryHtml(summary));
  drawDeferredRows();
}

// The three items of the summary bar, as nodes (amounts are numbers, but the
// bar is built like everything else: no markup from text).
export function buildSummaryHtml(summary) {
  return summaryItems(summary, 'KVAR: ');
}

// The month, savings and year bars differ only in the label of what is left.
function summaryItems(summary, kvarLabel) {
  const fragment = document.createDocumentFragment();
  const kvarClass = summary.kvar >= 0 ? 'positive' : 'negative';
  fragment.append(
    summaryItem(['summary-item'], 'TOTAL IN: ', summary.totalIn),
    summaryItem(['summary-item', 'ut'], 'TOTAL UT: ', summary.totalUt),
    summaryItem(['summary-item', 'kvar', kvarClass], kvarLabel, summary.kvar),
  );
  return fragment;
}

function summaryItem(classes, label, amount) {
  const item = element('span', classes.join(' '), label);
  item.append(element('strong', null, `${formatKr(amount)} kr`));
  return item;
}

export function updateMonthSummary(container, banner, data, month) {
  const summary = calcMonthSummary(data.months[month], data.categories);
  for (const total of container.querySelectorAll('.cat-total')) {
    const id = total.dataset.catId;
    if (Object.hasOwn(summary.catTotals, id)) total.textContent = formatKr(summary.catTotals[id]);
  }
  banner.replaceChildren(buildSummaryHtml(summary));
}

function buildMonthHeader(month) {
  const bar = element('div', 'month-header-bar');
  const button = element('button', 'month-complete-btn');
  button.type = 'button';
  showCompleted(button, isMonthCompleted(month));
  button.addEventListener('click', () => {
    const completed = toggleMonthCompleted(month);
    if (completed === undefined) return;
    showCompleted(button, completed);
    updateTabs();
  });
  bar.append(element('span', 'month-title', MONTH_NAMES[month]), button);
  return bar;
}

function showCompleted(button, completed) {
  button.classList.toggle('completed', completed);
  button.textContent = completed ? 'KLAR' : 'MARKERA KLAR';
}

function buildCategoryColumn(sheet, category, position, summary) {
  const column = element('div', 'category-col');
  column.append(buildCategoryHeader(category));

  if (!Array.isArray(sheet.monthData[category.id])) sheet.monthData[category.id] = [];
  const entries = sheet.monthData[category.id];
  const shownRows = calcVisibleRows(entries);
  // Every row drawn exists in the document, so a filled last row has an
  // empty row to grow into at the next redraw.
  while (entries.length < shownRows) entries.push(createEmptyEntry());

  const drawRow = (row) => {
    const entry = entries[row];
    const readOnly = isLinkedTarget(category.id, row) || isMergeTarget(category.id, row);
    const onChange = rowChangeHandler(sheet, entry, row === shownRows - 1);
    return createEntryRow(entry, category.id, position, row, sheet.month, readOnly, onChange);
  };
  const drawnNow = drawing.deferRows ? Math.min(shownRows, firstRows()) : shownRows;
  for (let row = 0; row < drawnNow; row += 1) column.append(drawRow(row));

  const total = element('div', 'cat-total', formatKr(summary.catTotals[category.id] ?? 0));
  total.dataset.catId = category.id;
  column.append(total);
  if (drawnNow < shownRows) {
    drawing.pending.push({ column, total, drawRow, next: drawnNow, end: shownRows });
  }
  fitAmountColumn(column, entries);
  return column;
}

// ---------------------------------------------------------------------------
// Long columns
//
// Building a text field costs the engine several microseconds, so a month of
// twenty columns of two hundred rows would hold up its first frame for most
// of a second. Rows past the first screenful are added in slices between
// frames instead; a newer redraw drops what an older one had left to add.

const ROWS_PER_SLICE = 400;
// The height of an entry row in pixels.
const ROW_HEIGHT = 20;
// Rows for the window's whole height, though the frame around the sheet takes
// a good part of it, and never fewer than a short window's sheet.
const firstRows = () => Math.max(30, Math.ceil((globalThis.innerHeight || 0) / ROW_HEIGHT));

let drawing = { generation: 0, deferRows: false, pending: [], marksDrawn: false };

function startDrawing({ deferRows }) {
  drawing = { generation: drawing.generation + 1, deferRows, pending: [], marksDrawn: false };
}

function drawDeferredRows() {
  const { generation, pending } = drawing;
  if (pending.length === 0) return;
  const slice = () => {
    if (generation !== drawing.generation) return;
    let budget = ROWS_PER_SLICE;
    while (budget > 0 && pending.length > 0) {
      const job = pending[0];
      const rows = document.createDocumentFragment();
      while (budget > 0 && job.next < job.end) {
        rows.append(job.drawRow(job.next));
        job.next += 1;
        budget -= 1;
      }
      job.column.insertBefore(rows, job.total);
      if (job.next === job.end) {
        pending.shift();
        fitAmountColumn(job.column);
      }
    }
    // Rows that arrive once the marks have been drawn for this sheet carry them
    // too; right after a redraw no cell is marked, and later rows keep it so.
    if (drawing.marksDrawn) updateSelectionUI();
    if (pending.length > 0) setTimeout(slice, 0);
  };
  setTimeout(slice, 0);
}

// The change callback of one drawn row: store, save later, refresh the
// totals in place, and redraw only when the last shown row of the column has
// just been filled, so that the column grows by one empty row.
function rowChangeHandler(sheet, entry, isLastShownRow) {
  return (field, value) => {
    entry[field] = value;
    scheduleSave();
    updateMonthSummary(sheet.container, sheet.banner, sheet.data, sheet.month);
    if (isLastShownRow && entryHasData(entry)) render();
  };
}

function buildCategoryHeader(category) {
  const header = element('div', 'cat-header');
  header.title = 'Dubbelklicka för att byta namn';
  header.append(element('span', null, category.name));
  header.addEventListener('dblclick', () => startRename(header, category));
  return header;
}

function startRename(header, category) {
  if (header.querySelector('.cat-header-input')) return;
  const editRow = element('div', 'cat-header-edit');
  const input = element('input', 'cat-header-input');
  input.type = 'text';
  input.spellcheck = false;
  input.value = category.name;
  editRow.append(input);

  let finished = false;
  if (isDeletableCategory(category.id)) {
    const remove = element('span', 'cat-header-delete', '×');
    remove.title = 'Radera kategori';
    // On press, not click: the name field keeps the focus, so no rename is
    // committed first, and the press never reaches the content area.
    remove.addEventListener('mousedown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      finished = true;
      removeCategory(category.id);
      render();
    });
    editRow.append(remove);
  }

  endEditOnEnterOrEscape(input, category.name);
  input.addEventListener('blur', () => {
    if (finished || !isLive(input)) return;
    finished = true;
    const name = input.value.trim();
    if (name !== '' && name !== category.name) renameCategory(category.id, name);
    render();
  });

  header.replaceChildren(editRow);
  input.focus();
  input.select();
}

// Enter keeps what was typed and Escape puts `original` back; either way the
// edit ends by leaving the field, whose blur handler then acts once.
function endEditOnEnterOrEscape(input, original) {
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    event.preventDefault();
    if (event.key === 'Escape') input.value = original;
    input.blur();
  });
}

function buildAddControl() {
  const slot = element('div', 'add-col');
  const button = element('button', 'add-col-btn', '+');
  button.type = 'button';
  button.title = '+ Ny kategori';
  button.addEventListener('click', () => startAddCategory(slot, button));
  slot.append(button);
  return slot;
}

function startAddCategory(slot, button) {
  if (slot.querySelector('.add-col-input')) return;
  button.classList.add('hidden');
  const input = element('input', 'add-col-input');
  input.type = 'text';
  input.spellcheck = false;
  input.placeholder = 'Namn...';

  let finished = false;
  endEditOnEnterOrEscape(input, '');
  input.addEventListener('blur', () => {
    if (finished || !isLive(input)) return;
    finished = true;
    const name = input.value.trim();
    if (name !== '') {
      addCategory(name);
      render();
      return;
    }
    input.remove();
    button.classList.remove('hidden');
  });

  slot.append(input);
  input.focus();
}

// ===========================================================================
// Cells

export function createEntryRow(entry, catId, catIdx, rowIdx, month, isReadOnly, onChange) {
  const row = element('div', 'entry-row');
  const identity = { catId, catIdx, rowIdx, month };
  const dateCell = makeCell('cell-date', 'date', identity);
  const descCell = makeCell('cell-desc', 'desc', identity);
  const amountCell = makeCell('cell-amount', 'amount', identity);

  // Date: the chooser and the clearing keys, then the shared rules.
  showDate(dateCell, entry.date);
  dateCell.addEventListener('click', () => {
    if (selectionPress !== dateCell) showDatePicker(dateCell, entry, onChange);
  });
  onDateCleared(dateCell, entry, () => onChange('date', ''));

  // Description: committed as typed, untrimmed, when the platform reports a
  // change (leaving the cell or Enter after an edit).
  descCell.value = textOf(entry.desc);
  if (isTemplate(catId, rowIdx)) descCell.classList.add('template-text');
  descCell.addEventListener('change', () => {
    if (isLive(descCell)) onChange('desc', descCell.value);
  });

  // Amount: shown grouped, edited plain, committed on every leave.
  amountCell.value = amountText(entry.amount);
  if (isReadOnly) {
    amountCell.readOnly = true;
    amountCell.classList.add('linked');
  } else if (isLinkedSource(catId, rowIdx) || isSparSumSource(catId, rowIdx)) {
    amountCell.classList.add('linked');
  }
  amountCell.addEventListener('mousedown', (event) => {
    if (linkingState && onAmountClick(catId, rowIdx)) event.preventDefault();
  });
  amountCell.addEventListener('focus', () => {
    if (!isReadOnly) amountCell.value = rawAmount(entry.amount);
    setSelectedCell({ catId, row: rowIdx, field: 'amount', month });
    updateSelectionUI();
  });
  if (!isReadOnly)
    onAmountLeft(amountCell, () => commitAmount(amountCell, dateCell, entry, onChange));

  return finishRow(row, [dateCell, descCell, amountCell], { catId, row: rowIdx, month });
}

// Letters or an empty cell give 0. A row is dated the first time it gets an
// amount, with today's date whatever sheet it is on, and loses its date with
// its amount.
function commitAmount(amountCell, dateCell, entry, onChange) {
  const amount = typedAmount(amountCell, entry);
  if (amount === null) return;
  onChange('amount', amount);
  amountCell.value = amountText(amount);
  if (amount !== 0 && !entry.date) {
    const today = todayStr();
    entry.date = today;
    showDate(dateCell, today);
    onChange('date', today);
  } else if (amount === 0 && entry.date) {
    entry.date = '';
    showDate(dateCell, '');
    onChange('date', '');
  }
}

const AMOUNT_TOO_LARGE = `Beloppet är för stort: högst ${formatKr(AMOUNT_LIMIT)} kr. Rutan behåller sitt gamla belopp.`;

// The amount typed into the cell, or null when it is refused: the cell then
// shows its old amount again and the status line says why.
function typedAmount(amountCell, entry) {
  const amount = parseAmount(amountCell.value);
  if (isAmountInRange(amount)) return amount;
  amountCell.value = amountText(entry.amount);
  reportStatus({ topic: 'amount', level: 'notice', text: AMOUNT_TOO_LARGE });
  return null;
}

// Click selects everything so typing replaces it; a double-click leaves the
// platform's own caret or word selection so the text can be edited in place.
// Backspace or Delete in a date cell takes the date away (and its tooltip, which
// would name a date the row no longer has).
function onDateCleared(dateCell, entry, after) {
  dateCell.addEventListener('keydown', (event) => {
    if (event.key !== 'Backspace' && event.key !== 'Delete') return;
    event.preventDefault();
    entry.date = '';
    showDate(dateCell, '');
    after();
  });
}

// An amount is committed on every leave of its cell, Enter included, and its
// column then widens to the longest amount it shows.
function onAmountLeft(amountCell, commit) {
  amountCell.addEventListener('blur', () => {
    if (!isLive(amountCell)) return;
    commit();
    fitAmountColumn(amountCell.closest('.category-col'));
  });
  amountCell.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') amountCell.blur();
  });
}

// The rules every cell of a row shares: click-to-replace and double-click
// editing (not for dates, which open their chooser), arrow keys, and selection.
function finishRow(row, [dateCell, descCell, amountCell], ref) {
  applyExcelBehavior(dateCell, true);
  applyExcelBehavior(descCell, false);
  applyExcelBehavior(amountCell, false);
  for (const [cell, field] of [
    [dateCell, 'date'],
    [descCell, 'desc'],
    [amountCell, 'amount'],
  ]) {
    applyArrowNav(cell);
    applySelectionHandlers(cell, { ...ref, field });
  }
  row.append(dateCell, descCell, amountCell);
  return row;
}

export function applyExcelBehavior(input, isDateField) {
  if (isDateField) return;
  let isEditMode = false;
  input.addEventListener('focus', () => {
    if (isEditMode) return;
    setTimeout(() => {
      if (input.isConnected && document.activeElement === input) input.select();
    }, 0);
  });
  // WebKit leaves an existing range alone on a double-click instead of taking
  // the word under the pointer, and the first click has selected everything.
  // Collapsing it at the second press lets the engine select the word.
  input.addEventListener('mousedown', (event) => {
    if (event.detail === 2 && !isEditMode) {
      const end = input.selectionEnd ?? 0;
      input.setSelectionRange(end, end);
    }
  });
  input.addEventListener('mouseup', (event) => {
    if (!isEditMode) event.preventDefault();
    isEditMode = false;
  });
  input.addEventListener('dblclick', () => {
    isEditMode = true;
  });
  input.addEventListener('blur', () => {
    isEditMode = false;
  });
}

export function showDatePicker(trigger, entry, onChange) {
  const picker = document.createElement('input');
  picker.type = 'date';
  picker.className = 'cell cell-date';
  picker.value = textOf(entry.date) || todayStr();
  const box = trigger.getBoundingClientRect();
  picker.style.left = `${box.left + window.scrollX}px`;
  picker.style.top = `${box.top + window.scrollY}px`;

  picker.addEventListener('change', () => {
    if (!picker.isConnected) return;
    entry.date = picker.value;
    showDate(trigger, picker.value);
    onChange('date', picker.value);
    picker.remove();
  });
  picker.addEventListener('blur', () => {
    setTimeout(() => picker.remove(), 100);
  });

  document.body.append(picker);
  picker.focus();
  try {
    picker.showPicker?.();
  } catch {
    // No chooser offered here: the field itself takes the date.
  }
}

export function formatDateShort(isoDate) {
  const text = textOf(isoDate);
  if (text === '') return '';
  const parts = text.split('-');
  if (parts.length !== 3) return text;
  return `${wholeNumber(parts[2])}/${wholeNumber(parts[1])}`;
}

function wholeNumber(part) {
  const value = parseInt(part, 10);
  return Number.isNaN(value) ? part : String(value);
}

function makeCell(kind, field, { catId, catIdx, rowIdx, month }) {
  const input = element('input', `cell ${kind}`);
  input.type = 'text';
  input.spellcheck = false;
  input.dataset.cat = catId;
  input.dataset.catIdx = String(catIdx);
  input.dataset.row = String(rowIdx);
  input.dataset.field = field;
  if (month) input.dataset.month = month;
  return input;
}

function showDate(dateCell, isoDate) {
  const text = textOf(isoDate);
  dateCell.value = formatDateShort(text);
  if (text) dateCell.title = text;
  else dateCell.removeAttribute('title');
}

function amountText(amount) {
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
    ? entries.map((entry) => amountText(entry.amount))
    : [...column.querySelectorAll('input.cell-amount')].map((input) => input.value);
  let chars = AMOUNT_MIN_CHARS;
  for (const text of texts) chars = Math.max(chars, text.length);
  column.style.setProperty('--amount-chars', String(chars));
}

function textOf(value) {
  return value === undefined || value === null ? '' : String(value);
}

// A handler of a drawn element acts only while its sheet is the one shown.
function isLive(input) {
  return !discarding && input.isConnected;
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// ===========================================================================
// Savings sheet

const SPAR_PREFIX = 'spar_';

const SPAR_HEADINGS = Object.freeze({
  staende: 'Stående spar (+)',
  extra_in: 'Extra in (+)',
  insattning: 'Insättning (+)',
  uttag: 'Uttag (-)',
});

export function renderSpar(container, banner, data) {
  if (!data.spar || typeof data.spar !== 'object') data.spar = {};
  const sheet = { container, banner, data };
  const grid = element('div', 'month-grid');
  SPAR_COLUMNS.forEach((colId, position) => grid.append(buildSparColumn(sheet, colId, position)));
  container.append(grid);
  updateSparBanner(banner, data);
}

export function updateSparBanner(banner, data) {
  banner.replaceChildren(summaryItems(calcSparSummary(data.spar), 'KVAR PÅ SPAR: '));
}

function buildSparColumn(sheet, colId, position) {
  const column = element('div', 'category-col');
  const header = element('div', 'cat-header');
  header.append(element('span', null, SPAR_HEADINGS[colId]));
  column.append(header);

  if (!Array.isArray(sheet.data.spar[colId])) sheet.data.spar[colId] = [];
  const entries = sheet.data.spar[colId];
  const shownRows = calcVisibleRows(entries);
  while (entries.length < shownRows) entries.push(createEmptyEntry());

  for (let row = 0; row < shownRows; row += 1) {
    const entry = entries[row];
    const onChange = sparChangeHandler(sheet, entries, entry, row, row === shownRows - 1);
    column.append(createSparEntryRow(entry, colId, position, row, onChange));
  }

  const total = element('div', 'cat-total', formatKr(calcCategoryTotal(entries)));
  total.dataset.catId = SPAR_PREFIX + colId;
  column.append(total);
  fitAmountColumn(column);
  return column;
}

// The savings cells store their value themselves; the sheet then saves,
// refreshes the bar and the four totals in place, and redraws only when the
// last shown row of a column has just been filled.
function sparChangeHandler(sheet, entries, entry, row, isLastShownRow) {
  return () => {
    scheduleSave();
    updateSparBanner(sheet.banner, sheet.data);
    for (const colId of SPAR_COLUMNS) {
      const total = sheet.container.querySelector(
        `.cat-total[data-cat-id="${SPAR_PREFIX}${colId}"]`,
      );
      if (total) total.textContent = formatKr(calcCategoryTotal(sheet.data.spar[colId]));
    }
    if (isLastShownRow && entryHasData(entry)) {
      while (entries.length <= row + 1) entries.push(createEmptyEntry());
      render();
    }
  };
}

export function createSparEntryRow(entry, colId, colIdx, rowIdx, onChange) {
  const catId = SPAR_PREFIX + colId;
  const row = element('div', 'entry-row');
  const identity = { catId, catIdx: colIdx, rowIdx, month: undefined };
  const dateCell = makeCell('cell-date', 'date', identity);
  const descCell = makeCell('cell-desc', 'desc', identity);
  const amountCell = makeCell('cell-amount', 'amount', identity);
  for (const cell of [dateCell, descCell, amountCell]) cell.dataset.sparCol = colId;

  // Date: drawn without a tooltip; the chooser sets one when it sets a date.
  dateCell.value = formatDateShort(textOf(entry.date));
  dateCell.addEventListener('click', () => {
    if (selectionPress !== dateCell) showDatePicker(dateCell, entry, () => onChange());
  });
  onDateCleared(dateCell, entry, () => onChange());

  descCell.value = textOf(entry.desc);
  descCell.addEventListener('change', () => {
    if (!isLive(descCell)) return;
    entry.desc = descCell.value;
    onChange();
  });

  // A savings-sum destination is rewritten from its month row at every
  // redraw, so like link and merge targets it cannot be typed into.
  const isReadOnly =
    isLinkedTarget(catId, rowIdx) || isMergeTarget(catId, rowIdx) || isSparSumTarget(colId, rowIdx);
  amountCell.value = amountText(entry.amount);
  if (isReadOnly) {
    amountCell.readOnly = true;
    amountCell.classList.add('linked');
  } else if (isLinkedSource(catId, rowIdx)) {
    amountCell.classList.add('linked');
  }
  // The savings-sum pick mode ends here, so it is offered the press first.
  amountCell.addEventListener('mousedown', (event) => {
    if (sparSummingState && onSparSumClick(colId, rowIdx)) {
      event.preventDefault();
      return;
    }
    if (linkingState && onAmountClick(catId, rowIdx)) event.preventDefault();
  });
  // Unlike a month cell, focus leaves the selection to the focus rule, so a
  // click into a row of a multi-row selection keeps it.
  amountCell.addEventListener('focus', () => {
    if (!isReadOnly) amountCell.value = rawAmount(entry.amount);
  });
  if (!isReadOnly) {
    onAmountLeft(amountCell, () => commitSparAmount(amountCell, dateCell, entry, onChange));
  }

  return finishRow(row, [dateCell, descCell, amountCell], { catId, row: rowIdx });
}

// A savings row with a description is a standing record (a deposit plan, an
// account), so it keeps its date when its amount goes to zero.
function commitSparAmount(amountCell, dateCell, entry, onChange) {
  const amount = typedAmount(amountCell, entry);
  if (amount === null) return;
  entry.amount = amount;
  amountCell.value = amountText(amount);
  if (amount !== 0 && !entry.date) {
    entry.date = todayStr();
    dateCell.value = formatDateShort(entry.date);
  } else if (amount === 0 && entry.date && textOf(entry.desc) === '') {
    entry.date = '';
    showDate(dateCell, '');
  }
  onChange();
}

// ===========================================================================
// Year overview

const CHECK_MARK = '\u2713';
const TOT_MIN_CHARS = 10;

export function renderTot(container, banner, data) {
  const year = calcYearSummary(data);
  const table = element('div', 'tot-table');
  let longest = TOT_MIN_CHARS;
  const amountCell = (amount, dimZero) => {
    const text = formatKr(amount);
    longest = Math.max(longest, text.length);
    return element('span', dimZero && amount === 0 ? 'tot-cell zero' : 'tot-cell', text);
  };

  const header = element('div', 'tot-row tot-header');
  header.append(element('span', 'tot-cell tot-month-cell'));
  for (const category of data.categories) header.append(element('span', 'tot-cell', category.name));
  table.append(header);

  for (const monthRow of year.rows) {
    const row = element('div', 'tot-row');
    const label = monthRow.month.toUpperCase();
    row.append(
      element(
        'span',
        'tot-cell tot-month-cell',
        isMonthCompleted(monthRow.month) ? `${label} ${CHECK_MARK}` : label,
      ),
    );
    for (const category of data.categories) {
      row.append(amountCell(monthRow.catTotals[category.id] ?? 0, true));
    }
    table.append(row);
  }

  const totalRow = element('div', 'tot-row tot-total-row');
  totalRow.append(element('span', 'tot-cell tot-month-cell', 'TOTALT'));
  for (const category of data.categories) {
    totalRow.append(amountCell(year.yearTotals[category.id] ?? 0, false));
  }
  table.append(totalRow);

  // Like the amount cells: a year total is never cut off; wide numbers widen
  // the columns, and the content area scrolls sideways.
  table.style.setProperty('--tot-chars', String(longest));
  container.append(table);

  banner.replaceChildren(
    summaryItems({ totalIn: year.yearIn, totalUt: year.yearUt, kvar: year.yearKvar }, 'KVAR: '),
  );
}

// ===========================================================================
// Navigation

// On Linux and Windows the Command key of the handbook is Control; Meta is
// accepted too, for keyboards and sessions that send it.
export function isCommandKey(event) {
  return event.ctrlKey || event.metaKey;
}

// Arrow keys, Tab and Enter between the cells of one sheet. A cell is found
// by its place (column position, row, field) among the cells of its own
// sheet: those of its month, or in the savings sheet those without a month.
export function applyArrowNav(input) {
  input.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
    const from = cellPlace(input);
    if (event.key === 'Enter') {
      // Enter always leaves the cell, which commits it; it moves down only
      // within the rows every column has, however many more are shown.
      const moving = from.row + 1 < MAX_ROWS;
      if (moving) event.preventDefault();
      input.blur();
      if (moving) findCell(from.month, { ...from, row: from.row + 1 })?.focus();
      return;
    }
    const target = keyTarget(from, event);
    if (target === undefined) return;
    event.preventDefault();
    if (target === null || !findCell(from.month, target)) return;
    // Leave first, so the commit (and any redraw it starts) is done before
    // the target is looked up in the sheet as it then stands.
    input.blur();
    findCell(from.month, target)?.focus();
  });
}

function cellPlace(input) {
  const month = input.dataset.month ?? null;
  const columns = month ? (getData()?.categories.length ?? 0) : SPAR_COLUMNS.length;
  return {
    month,
    field: input.dataset.field,
    col: Number(input.dataset.catIdx),
    row: Number(input.dataset.row),
    lastCol: columns - 1,
  };
}

// The place a key moves to: undefined for a key left to the platform, null
// for a handled key that stays in the cell.
function keyTarget({ field, col, row, lastCol }, event) {
  switch (keyName(event)) {
    case 'ArrowUp':
      return { field, col, row: row - 1 };
    case 'ArrowDown':
      return { field, col, row: row + 1 };
    case 'ArrowLeft':
      if (field === 'amount') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'date', col, row };
      return col > 0 ? { field: 'amount', col: col - 1, row } : null;
    case 'ArrowRight':
      if (field === 'date') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'amount', col, row };
      return col < lastCol ? { field: 'date', col: col + 1, row } : null;
    case 'Tab': {
      if (field !== 'amount') return undefined;
      const next = event.shiftKey ? col - 1 : col + 1;
      if (next < 0 || next > lastCol) return undefined;
      return { field: 'amount', col: next, row };
    }
    default:
      return undefined;
  }
}

// GTK turns Shift+Tab into a key of its own (ISO_Left_Tab) that WebKitGTK
// reports as "Unidentified"; its physical key is still Tab.
function keyName(event) {
  return event.key === 'Unidentified' && event.code === 'Tab' ? 'Tab' : event.key;
}

function findCell(month, { field, col, row }) {
  if (row < 0 || col < 0) return null;
  const sheet = month ? `[data-month="${CSS.escape(month)}"]` : ':not([data-month])';
  return document.querySelector(
    `#content input[data-cat-idx="${col}"][data-row="${row}"][data-field="${CSS.escape(field)}"]${sheet}`,
  );
}

// The cell whose last press a Shift- or Command-selection took: its click
// must not go on to open the date chooser.
let selectionPress = null;

// Shift- and Command-presses select rows within the anchor's column of the
// same sheet; anywhere else they are plain presses. Gaining the focus makes
// the cell the selection, unless its row is part of a multi-row selection.
export function applySelectionHandlers(input, cellRef) {
  const ref = { ...cellRef, row: Number(cellRef.row) };
  input.addEventListener('mousedown', (event) => {
    selectionPress = null;
    if (event.button !== 0 || event.defaultPrevented || !isLive(input)) return;
    const command = isCommandKey(event);
    if (!event.shiftKey && !command) return;
    const anchor = getAnchorCell();
    if (!anchor || !sameColumn(anchor, ref)) return;
    // Focus and caret stay where they are.
    event.preventDefault();
    selectionPress = input;
    if (event.shiftKey) setSelectedRange(anchor, ref);
    else addSelectedCell(ref);
    updateSelectionUI();
  });
  input.addEventListener('focus', () => {
    if (!isLive(input)) return;
    if (getSelectedCells().length <= 1 || !isRowSelected(ref.catId, ref.row, ref.month)) {
      setSelectedCell(ref);
    }
    updateSelectionUI();
  });
}

function sameColumn(a, b) {
  return a.catId === b.catId && (a.month ?? null) === (b.month ?? null);
}
