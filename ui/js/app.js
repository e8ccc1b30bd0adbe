// The interface's entry: reads the settings, runs the first start or the
// start-up sequence, and decides what the user's actions do: what a cell or a
// column heading commits, the tabs, the toolbar and its pick modes, the
// clipboard and the global keys, the header and the year selector. Changes go
// to the store, which alone writes the document; drawing is the renderer's.
//
// Sections: start-up, status line, first start, sheet edits, toolbar and pick
// modes, clipboard and global keys, header and year selector.

import {
  MONTHS,
  addCategory,
  addLink,
  addSparSum,
  beforeHostCloses,
  clearRows,
  clearSelection,
  clearUndoHistory,
  flushPendingSave,
  getData,
  getEntry,
  getSelectedCell,
  getSelectedCells,
  isDeletableCategory,
  isLinkedSource,
  isLinkedTarget,
  isSparSumSource,
  isSparSumTarget,
  loadData,
  offerKeptCopy,
  PASTE_LINE_LIMIT,
  pasteLines,
  prepareSheet,
  redo,
  removeCategory,
  removeLink,
  removeLinkBySource,
  removeSparSum,
  removeSparSumBySource,
  removeTemplates,
  renameCategory,
  reportStatus,
  saveData,
  setCellField,
  showBackdrop,
  snapshot,
  toggleMonthCompleted,
  toggleTemplates,
  undo,
} from './store.js';
import {
  AMOUNT_LIMIT,
  UNCOUNTED_TEXT,
  copyLine,
  formatKr,
  getWeekNumber,
  isAmountInRange,
  isSparId,
  isUncountedAmount,
  parseAmount,
  sparColumnOf,
  splitPastedText,
} from './calculator.js';
import {
  cellRefOf,
  closeAddField,
  isLastShownRow,
  isLive,
  render,
  setupSheet,
  sheetCellOf,
  showAddField,
  showCommitted,
  showCompleted,
  showDatePicker,
  showNameEditor,
  showStoredAmount,
  updateSelectionUI,
  updateTabs,
  wasSelectionPress,
} from './renderer.js';
import { drawnMonth, getView, isCommandKey, isViewKey, setView } from './view-state.js';
import {
  applyTheme,
  getSettings,
  loadSettings,
  nameKeysForPlatform,
  saveSettings,
  setupBackupWarning,
  setupSettingsListener,
} from './settings.js';
import { initRain } from './rain.js';
import { setupPrintAndExport } from './print-export.js';
import { offerNewYear } from './new-year.js';
import { setupSearch } from './search.js';
import { setupTabKeys } from './tab-keys.js';
import { setupStatusLine } from './status-line.js';
import { offerHeldChange, tellIfRecovered } from './page-recovery.js';
import { showSetupOverlay } from './first-start.js';

// The year whose document is shown; only the year selector changes it.
export let currentYear = new Date().getFullYear();

// ===========================================================================
// Start-up

let initStarted = false;
let appStarted = false;

export async function init() {
  if (initStarted) return;
  initStarted = true;
  setupStatusLine({ afterAction: redraw });
  tellIfRecovered();
  nameKeysForPlatform();
  const settings = await loadSettings();
  if (!settings || !hasBackupFolder(settings)) {
    // No theme on this road: the overlay shows in the light palette.
    showSetupOverlay(initApp);
    return;
  }
  applyTheme(settings.theme || 'light');
  await initApp();
}

function hasBackupFolder(settings) {
  return typeof settings.backup_path === 'string' && settings.backup_path !== '';
}

// Runs once per page load; only the document load is waited for.
export async function initApp() {
  if (appStarted) return;
  appStarted = true;

  await loadData(currentYear);
  updateDashDate();
  setupYearSelector();

  // A lastView that names no view (only a hand-edited file holds one) is
  // passed over: the first month shows.
  const settings = getSettings();
  if (settings && isViewKey(settings.lastView)) setView(settings.lastView, true);

  setupTabs();
  setupToolbar();
  setupSheet();
  setupSheetEdits();
  setupGlobalHandlers();
  setupSearch({ showSheet: showView });

  restartRain();
  setupSettingsListener(restartRain, reloadShownYear);
  setupPrintAndExport();
  setupBackupWarning();

  redraw();
  markFirstSheet();
  // Not waited for: the sheet is drawn already, and the offer comes as it comes.
  offerKeptCopy(currentYear);
  offerHeldChange(showYear);
  await offerNewYear(redraw);
}

// Every drawing after the start or a user action: the store readies the
// document for the view (savings sums, a row to grow into), then the sheet
// is drawn from it.
function redraw() {
  prepareSheet(getView());
  render();
}

// Attached once at start-up. The press on a tab has already taken the focus
// from a cell being edited, so its value is committed before the view changes.
function setupTabs() {
  for (const tab of document.querySelectorAll('.tab')) {
    tab.addEventListener('click', () => showView(tab.dataset.view));
  }
  setupTabKeys(showView);
}

function showView(view) {
  setView(view, true);
  redraw();
  const settings = getSettings();
  if (!settings) return;
  settings.lastView = view;
  saveSettings(settings).catch((error) =>
    console.error('Kunde inte spara inställningarna:', error),
  );
}

// The start-up benchmark starts the app with ?mark-first-sheet and times the moment
// the first sheet has been painted: two frames after the first render.
function markFirstSheet() {
  if (!new URLSearchParams(location.search).has('mark-first-sheet')) return;
  requestAnimationFrame(() =>
    requestAnimationFrame(() =>
      console.log(
        `slantfors: first sheet drawn ${Math.round(performance.now())} ms after the page began`,
      ),
    ),
  );
}

// The frame is opaque down to the toolbar; the rain shows only below it.
function restartRain() {
  initRain(document.getElementById('toolbar'), showBackdrop);
}

// ===========================================================================
// Sheet edits
//
// What a cell, a column heading, the add control and the completed button
// commit. Bound once to the content area, beside the renderer's own handling
// of the same cells; a commit is stored by the store and then shown in place,
// or, when it filled the last row its column shows, drawn again once so that
// the column grows by an empty row.

const AMOUNT_TOO_LARGE = `Beloppet är för stort: högst ${formatKr(AMOUNT_LIMIT)} kr. Rutan behåller sitt gamla belopp.`;

function setupSheetEdits() {
  const content = document.getElementById('content');
  if (!content) return;
  // Before anything else sees the press: a pick mode or the delete mark may
  // take it whole.
  content.addEventListener('mousedown', onSheetPressFirst, true);
  content.addEventListener('change', onSheetChange);
  content.addEventListener('focusout', onSheetLeave);
  content.addEventListener('keydown', onSheetKey);
  content.addEventListener('click', onSheetClick);
  content.addEventListener('dblclick', onSheetDoubleClick);
}

function commitCell(cell, field, value, { titled = false } = {}) {
  const stored = setCellField(cellRefOf(cell), field, value);
  if (!stored) return;
  if (stored.filled && isLastShownRow(cell)) redraw();
  else showCommitted(cell, { field, dated: stored.dated, titled });
}

// A description is committed as typed, untrimmed, when the platform reports
// a change (leaving the cell, or Enter after an edit).
function onSheetChange(event) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'desc') commitCell(cell, 'desc', cell.value);
}

// An amount is committed on every leave of its cell, Enter included; letters
// or an empty cell give 0, and an amount out of range is refused: the cell
// shows its old amount again and the status line says why.
function onSheetLeave(event) {
  const cell = sheetCellOf(event.target);
  if (!cell) {
    finishNameEdit(event.target);
    return;
  }
  if (cell.dataset.field !== 'amount' || cell.readOnly) return;
  if (keepsUncountedAmount(cell)) return;
  const amount = parseAmount(cell.value);
  if (isAmountInRange(amount)) {
    commitCell(cell, 'amount', amount);
    return;
  }
  showStoredAmount(cell);
  reportStatus({ topic: 'amount', level: 'notice', text: AMOUNT_TOO_LARGE });
}

// A cell left as it showed an amount no sum can count keeps that amount: the
// file holds it as written until the user types another.
function keepsUncountedAmount(cell) {
  const { catId, row, month } = cellRefOf(cell);
  if (cell.value !== UNCOUNTED_TEXT || !isUncountedAmount(getEntry(catId, row, month)?.amount)) {
    return false;
  }
  showStoredAmount(cell);
  return true;
}

// Backspace or Delete in a date cell takes the date away, and Space, F4 or
// Alt+Down opens its chooser; Enter and Escape end a name being edited.
function onSheetKey(event) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'date' && (event.key === 'Backspace' || event.key === 'Delete')) {
    event.preventDefault();
    commitCell(cell, 'date', '');
    return;
  }
  if (cell?.dataset.field === 'date' && opensChooser(event)) {
    event.preventDefault();
    openDateChooser(cell);
    return;
  }
  endNameEditOnKey(event);
}

const opensChooser = (event) =>
  (event.key === ' ' && !event.ctrlKey && !event.metaKey) ||
  event.key === 'F4' ||
  (event.altKey && event.key === 'ArrowDown');

// A date chosen while the row is still drawn is committed as an undo step of
// its own; one chosen after a redraw threw the row away is dropped, like
// anything typed then.
function openDateChooser(cell) {
  const dateOf = () =>
    getEntry(cell.dataset.cat, Number(cell.dataset.row), cell.dataset.month)?.date ?? '';
  showDatePicker(cell, dateOf(), (date) => {
    if (!isLive(cell) || date === dateOf()) return;
    snapshot();
    commitCell(cell, 'date', date, { titled: true });
  });
}

// A click on a date cell opens the date chooser, unless the press was a
// Shift- or Command-selection.
function onSheetClick(event) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'date') {
    if (!wasSelectionPress(cell)) openDateChooser(cell);
    return;
  }
  const target = event.target instanceof Element ? event.target : null;
  const completeButton = target?.closest('.month-complete-btn');
  if (completeButton) {
    toggleShownMonth(completeButton);
    return;
  }
  const addButton = target?.closest('.add-col-btn');
  if (addButton) startAddCategory(addButton.closest('.add-col'));
}

function onSheetPressFirst(event) {
  if (takePickPress(event) || takeDeletePress(event)) {
    event.preventDefault();
    event.stopPropagation();
  }
}

// No redraw: the button and the tab's dot change in place.
function toggleShownMonth(button) {
  const month = drawnMonth();
  if (!month) return;
  const completed = toggleMonthCompleted(month);
  if (completed === undefined) return;
  showCompleted(button, completed);
  updateTabs();
}

// A name field being edited, to its edit: {original, finish(name), done}.
// Enter keeps what was typed and Escape puts `original` back; either way the
// edit ends by leaving the field, which then acts once.
const nameEdits = new WeakMap();

function endNameEditOnKey(event) {
  const edit = nameEdits.get(event.target);
  if (!edit || (event.key !== 'Enter' && event.key !== 'Escape')) return;
  event.preventDefault();
  if (event.key === 'Escape') event.target.value = edit.original;
  event.target.blur();
}

function finishNameEdit(input) {
  const edit = nameEdits.get(input);
  if (!edit || edit.done || !isLive(input)) return;
  edit.done = true;
  edit.finish(input.value.trim());
}

// A double-click on a month column's heading edits its name; the heading
// then offers the delete mark where the column may go. In every case the
// sheet is drawn again, so the heading returns to its usual form.
function onSheetDoubleClick(event) {
  const header = event.target instanceof Element ? event.target.closest('.cat-header') : null;
  if (!header?.dataset.catId || header.querySelector('.cat-header-input')) return;
  const category = getData()?.categories.find((candidate) => candidate.id === header.dataset.catId);
  if (!category) return;
  const input = showNameEditor(header, category.name, isDeletableCategory(category.id));
  nameEdits.set(input, {
    original: category.name,
    done: false,
    finish: (name) => {
      if (name !== '' && name !== category.name) renameCategory(category.id, name);
      redraw();
    },
  });
}

// On press, not click: the name field keeps the focus, so no rename is
// committed first, and the press goes no further into the content area.
function takeDeletePress(event) {
  const mark = event.target instanceof Element ? event.target.closest('.cat-header-delete') : null;
  const input = mark?.parentElement?.querySelector('.cat-header-input');
  const edit = input ? nameEdits.get(input) : undefined;
  const header = mark?.closest('.cat-header');
  if (!edit || edit.done || !header?.dataset.catId) return false;
  edit.done = true;
  removeCategory(header.dataset.catId);
  redraw();
  return true;
}

function startAddCategory(slot) {
  if (!slot || slot.querySelector('.add-col-input')) return;
  const input = showAddField(slot);
  nameEdits.set(input, {
    original: '',
    done: false,
    finish: (name) => {
      if (name === '') {
        closeAddField(input);
        return;
      }
      addCategory(name);
      redraw();
    },
  });
}

// ===========================================================================
// Toolbar and pick modes

const LINK_LABEL = '+ KOPPLA SUMMA';
const LINK_PICKING_LABEL = 'VÄLJ DESTINATION';
const LINK_STATUS = 'Klicka på en belopps-ruta (även i annan flik)';
const SPAR_SUM_LABEL = '+ SUMMA TILL SPAR';
const SPAR_SUM_PICKING_LABEL = 'VÄLJ DESTINATION I SPAR';
const SPAR_SUM_STATUS = 'Gå till SPAR-fliken och klicka på en belopps-ruta';

// Link pick mode: {catId, row, month} of the source waiting for its
// destination, or null. Savings-sum pick mode: {catId, row}, or null.
// Neither is stored; both outlive tab switches, year switches and undo.
export let linkingState = null;
export let sparSummingState = null;

const TOOLBAR_ACTIONS = [
  ['btn-template', handleTemplate],
  ['btn-remove-template', handleRemoveTemplate],
  ['btn-link', handleLink],
  ['btn-remove-link', handleRemoveLink],
  ['btn-spar-sum', handleSparSum],
  ['btn-remove-spar-sum', handleRemoveSparSum],
  ['btn-clear', handleClear],
  ['btn-undo', handleUndo],
  ['btn-redo', handleRedo],
];

function setupToolbar() {
  for (const [id, action] of TOOLBAR_ACTIONS) {
    document.getElementById(id)?.addEventListener('click', () => action());
  }
}

// A toggle per selected row, each row that changes an undo step of its own;
// the sheet is drawn again even when no row changed.
export function handleTemplate() {
  if (toggleTemplates(getSelectedCells())) redraw();
}

export function handleRemoveTemplate() {
  if (removeTemplates(getSelectedCells())) redraw();
}

export function handleLink() {
  if (linkingState) {
    linkingState = null;
    updateToolbarUI();
    return;
  }
  const cell = getSelectedCell();
  if (!cell || cell.field !== 'amount') return;
  linkingState = {
    catId: cell.catId,
    row: Number(cell.row),
    month: isSparId(cell.catId) ? null : (cell.month ?? null),
  };
  updateToolbarUI();
}

// A press on an amount cell while a pick mode is on, read-only cells
// included, is offered to the mode first: the savings-sum mode takes presses
// on savings cells, the link mode (when the savings-sum mode did not take
// it) presses on any amount cell. True when the press was taken; the cell
// then does not take the focus.
function takePickPress(event) {
  const cell = sheetCellOf(event.target);
  if (!cell || cell.dataset.field !== 'amount') return false;
  const { catId, row } = cellRefOf(cell);
  const column = sparColumnOf(catId);
  if (column !== null && sparSummingState && onSparSumClick(column, row)) return true;
  return linkingState !== null && onAmountClick(catId, row);
}

// Offered every press on an amount cell while link pick mode is on; true
// when it took the press, and the caller then keeps the focus where it was.
export function onAmountClick(catId, row) {
  if (!linkingState) return false;
  // The source's own row, in whatever month: no link, the press goes on.
  if (catId === linkingState.catId && Number(row) === linkingState.row) return false;
  addLink(linkingState.catId, linkingState.row, catId, Number(row), linkingState.month);
  linkingState = null;
  updateToolbarUI();
  redraw();
  return true;
}

export function handleRemoveLink() {
  const cell = getSelectedCell();
  if (!cell) return;
  let removed = false;
  if (isLinkedTarget(cell.catId, cell.row)) {
    removeLink(cell.catId, cell.row);
    removed = true;
  }
  if (isLinkedSource(cell.catId, cell.row)) {
    removeLinkBySource(cell.catId, cell.row);
    removed = true;
  }
  if (removed) redraw();
}

export function handleSparSum() {
  if (sparSummingState) {
    sparSummingState = null;
    updateSparSumUI();
    return;
  }
  const cell = getSelectedCell();
  if (!cell || cell.field !== 'amount' || isSparId(cell.catId)) return;
  sparSummingState = { catId: cell.catId, row: Number(cell.row) };
  updateSparSumUI();
}

// Offered presses on savings amount cells while savings-sum pick mode is on,
// before onAmountClick; link pick mode, if on, waits for a later press.
export function onSparSumClick(colId, row) {
  if (!sparSummingState) return false;
  addSparSum(sparSummingState.catId, sparSummingState.row, colId, Number(row));
  sparSummingState = null;
  updateSparSumUI();
  redraw();
  return true;
}

export function handleRemoveSparSum() {
  const cell = getSelectedCell();
  if (!cell) return;
  let removed = false;
  const column = sparColumnOf(cell.catId);
  if (column !== null) {
    if (isSparSumTarget(column, cell.row)) {
      removeSparSum(column, cell.row);
      removed = true;
    }
  } else if (isSparSumSource(cell.catId, cell.row)) {
    removeSparSumBySource(cell.catId, cell.row);
    removed = true;
  }
  if (removed) redraw();
}

// One undo step for all rows. Templates, links and savings sums stay; the
// redraw writes the sums again at once.
export function handleClear() {
  if (clearRows(getSelectedCells())) redraw();
}

export function handleUndo() {
  if (undo()) redraw();
}

export function handleRedo() {
  if (redo()) redraw();
}

function setToolbarStatus(text) {
  const status = document.getElementById('toolbar-status');
  if (status) status.textContent = text;
}

function showPickMode(buttonId, on, onLabel, offLabel) {
  const button = document.getElementById(buttonId);
  if (!button) return;
  button.classList.toggle('active', on);
  button.textContent = on ? onLabel : offLabel;
}

// The link side owns the status line: leaving link mode empties it even
// while savings-sum mode is still on.
function updateToolbarUI() {
  showPickMode('btn-link', linkingState !== null, LINK_PICKING_LABEL, LINK_LABEL);
  setToolbarStatus(linkingState ? LINK_STATUS : '');
}

// Leaving savings-sum mode leaves the line alone while link mode is on.
function updateSparSumUI() {
  showPickMode('btn-spar-sum', sparSummingState !== null, SPAR_SUM_PICKING_LABEL, SPAR_SUM_LABEL);
  if (sparSummingState) setToolbarStatus(SPAR_SUM_STATUS);
  else if (!linkingState) setToolbarStatus('');
}

// ===========================================================================
// Clipboard and global keys

function setupGlobalHandlers() {
  setupCopyHandler();
  setupClickClearHandler();
  setupPasteHandler();
  setupUndoKeys();
  setupEngineUndoRelease();
  setupCellSnapshotHandler();
}

function buildCopyText(cells) {
  return cells.map((cell) => copyLine(getEntry(cell.catId, cell.row, cell.month))).join('\n');
}

// A single selected cell keeps the web view's own copying of the text
// selected in the field.
function setupCopyHandler() {
  document.addEventListener('copy', (event) => {
    const cells = getSelectedCells();
    if (cells.length < 2 || !event.clipboardData) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', buildCopyText(cells));
  });
}

// Presses outside the content area (toolbar included) keep the selection,
// so that the toolbar's commands still find it.
function setupClickClearHandler() {
  const content = document.getElementById('content');
  if (!content) return;
  content.addEventListener('mousedown', (event) => {
    if (event.target instanceof HTMLInputElement) return;
    clearSelection();
    updateSelectionUI();
  });
}

function describePaste({ leftOut, refused }) {
  const parts = [];
  if (leftOut > 0) {
    parts.push(`${leftOut} rader klistrades inte in: högst ${PASTE_LINE_LIMIT} åt gången.`);
  }
  if (refused > 0) parts.push(`${refused} belopp var för stora och lämnades orörda.`);
  return parts.join(' ');
}

// Several spreadsheet lines go downwards from the focused cell as one undo
// step, the column growing as far as they reach; a single line is the web
// view's ordinary paste into the field.
function setupPasteHandler() {
  document.addEventListener('paste', (event) => {
    const focused = document.activeElement;
    if (!(focused instanceof HTMLInputElement)) return;
    const { cat, row, field, month } = focused.dataset;
    if (!cat || !row || !field) return;
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (text === '') return;
    const lines = splitPastedText(text);
    if (lines.length <= 1 || !getData()) return;

    event.preventDefault();
    const result = pasteLines({ catId: cat, row: parseInt(row, 10), month }, field, lines);
    const told = describePaste(result);
    if (told) reportStatus({ topic: 'paste', level: 'notice', text: told });
    redraw();
  });
}

// Captured at the document, ahead of the cells: inside a field these keys
// are the document's undo and redo, never the field's own text undo.
function setupUndoKeys() {
  document.addEventListener(
    'keydown',
    (event) => {
      if (!isCommandKey(event) || String(event.key).toLowerCase() !== 'z') return;
      event.preventDefault();
      event.stopPropagation();
      if (event.shiftKey) handleRedo();
      else handleUndo();
    },
    true,
  );
}

// Since those keys never reach it, the engine's own text undo serves nothing
// here; yet it keeps a step for every field typed into (some 2 KB each, with
// the text it replaced) for as long as the page lives. Only a new frame's
// first load empties that list, so a second after typing a frame is made and
// dropped again.
const ENGINE_UNDO_RELEASE_MS = 1000;
let engineUndoRelease = null;

function setupEngineUndoRelease() {
  document.addEventListener('input', () => {
    engineUndoRelease ??= setTimeout(releaseEngineUndo, ENGINE_UNDO_RELEASE_MS);
  });
}

function releaseEngineUndo() {
  engineUndoRelease = null;
  const frame = document.createElement('iframe');
  frame.hidden = true;
  document.body.append(frame);
  frame.remove();
}

// A cell writes into the document only when it commits, so the snapshot at
// its first keystroke holds the document as it was before the edit: one undo
// step per visit, however many keys it took. Choices such as the theme
// radios are no document edits and take none. Other fields (a column's name,
// the date chooser) take one at their first input, for the life of the field.
const snapshotTaken = new WeakSet();

function setupCellSnapshotHandler() {
  document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement)) return;
    if (target.hasAttribute('data-cat') || target.hasAttribute('data-spar-col')) {
      snapshotTaken.delete(target);
    }
  });
  document.addEventListener('input', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || snapshotTaken.has(target)) return;
    // Nor is the search field, which only reads the document.
    if (target.type === 'radio' || target.type === 'checkbox' || target.type === 'search') return;
    snapshot();
    snapshotTaken.add(target);
  });
}

// ===========================================================================
// Header and year selector

export const DAYS_SV = Object.freeze(['SÖN', 'MÅN', 'TIS', 'ONS', 'TOR', 'FRE', 'LÖR']);
const YEARS_AROUND = 5;

function setText(id, text) {
  const node = document.getElementById(id);
  if (node) node.textContent = text;
}

// Filled once per page load: a window left open past midnight keeps its day.
export function updateDashDate(now = new Date()) {
  setText('dash-day', DAYS_SV[now.getDay()]);
  setText('dash-date', String(now.getDate()).padStart(2, '0'));
  setText('dash-month', MONTHS[now.getMonth()].toUpperCase());
  setText('dash-year-static', String(now.getFullYear()));
  setText('dash-week', `VECKA ${getWeekNumber(now)}`);
}

function setupYearSelector() {
  const display = document.getElementById('year-display');
  if (!display) return;
  const select = document.createElement('select');
  select.className = 'year-select';
  select.id = 'year-select';
  select.setAttribute('aria-label', 'År');
  const thisYear = new Date().getFullYear();
  for (let year = thisYear - YEARS_AROUND; year <= thisYear + YEARS_AROUND; year += 1) {
    const option = document.createElement('option');
    option.value = String(year);
    option.textContent = String(year);
    option.selected = year === currentYear;
    select.append(option);
  }
  select.addEventListener('change', () => switchYear(select));
  display.replaceWith(select);
}

// The list stays disabled until the other year is drawn, so that a second
// choice cannot overtake the first: the document shown, currentYear and the
// list's choice agree whenever the list can be used.
// Shows `year` through the year selector, as a choice there would.
async function showYear(year) {
  const select = document.getElementById('year-select');
  if (year === currentYear || !select) return;
  select.value = String(year);
  await switchYear(select);
}

async function switchYear(select) {
  const year = parseInt(select.value, 10);
  if (!Number.isInteger(year) || year === currentYear) return;
  select.disabled = true;
  try {
    // A change still waiting for its timer belongs to the old year; while it
    // cannot be written the old year stays, or the change would be lost.
    if ((await flushPendingSave()) !== null) return;
    await saveData();
    clearUndoHistory();
    currentYear = year;
    await loadData(year);
    redraw();
    offerKeptCopy(year);
    await offerNewYear(redraw);
  } finally {
    select.value = String(currentYear);
    select.disabled = false;
  }
}

// After a restore the shown year is read again from the restored file: the
// document held before must never be written over it, nor come back by undo.
async function reloadShownYear() {
  clearUndoHistory();
  await loadData(currentYear);
  redraw();
  offerKeptCopy(currentYear);
}

// ===========================================================================

// Nothing typed may be lost when the window closes: the field being edited
// is left first, which commits it by its own rules, and then the pending save
// is written. The host waits for this before it lets the window go; when the
// change could not be written it hears why, and asks the user before it quits.
async function beforeClose() {
  const active = typeof document !== 'undefined' ? document.activeElement : null;
  if (active && active.tagName === 'INPUT') active.blur();
  return (await flushPendingSave()) ?? true;
}

beforeHostCloses(beforeClose);

if (typeof document !== 'undefined') {
  const start = () => init().catch((error) => console.error('Start misslyckades:', error));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
