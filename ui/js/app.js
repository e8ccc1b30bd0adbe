// The interface's entry: reads the settings, runs the first start or the
// start-up sequence, and owns what sits around the grid: the toolbar's pick
// modes, the document-wide input handlers, the header and the year selector.
//
// Sections: start-up, status line, first start, toolbar and pick modes,
// clipboard and global keys, header and year selector.

import {
  MONTHS,
  addLink,
  addSparSum,
  addTemplate,
  clearSelection,
  clearUndoHistory,
  flushPendingSave,
  getData,
  getEntry,
  getSelectedCell,
  getSelectedCells,
  isLinkedSource,
  isLinkedTarget,
  isSparSumSource,
  isSparSumTarget,
  isTemplate,
  loadData,
  onStatus,
  PASTE_LINE_LIMIT,
  pasteLines,
  redo,
  reportStatus,
  removeLink,
  removeLinkBySource,
  removeSparSum,
  removeSparSumBySource,
  removeTemplate,
  saveData,
  scheduleSave,
  snapshot,
  undo,
} from './store.js';
import {
  isCommandKey,
  isViewKey,
  render,
  setView,
  setupTabs,
  updateSelectionUI,
} from './renderer.js';
import {
  applyTheme,
  getSettings,
  loadSettings,
  nameKeysForPlatform,
  pickBackupFolder,
  reportSettingsSaveError,
  saveSettings,
  setupSettingsListener,
} from './settings.js';
import { initRain } from './rain.js';

// The year whose document is shown; only the year selector changes it.
export let currentYear = new Date().getFullYear();

// ===========================================================================
// Start-up

let initStarted = false;
let appStarted = false;

export async function init() {
  if (initStarted) return;
  initStarted = true;
  setupStatusLine();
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
  setupGlobalHandlers();

  const canvas = document.getElementById('rain-canvas');
  if (canvas) initRain(canvas);
  setupSettingsListener(restartRain, reloadShownYear);

  render();
  markFirstSheet();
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

function restartRain() {
  const canvas = document.getElementById('rain-canvas');
  if (canvas) initRain(canvas);
}

// ===========================================================================
// Status line
//
// Errors (a save or backup copy that fails, a year file set aside) stay until
// their topic is cleared; several at once show the newest. A notice shows
// for a while when no error does. A save or backup failure that clears
// leaves a short "Sparat" behind.

const SAVED_TEXT = 'Sparat';
const SAVED_SHOWN_MS = 2500;
const NOTICE_SHOWN_MS = 10000;
const TOPICS_WITH_SAVED = new Set(['save', 'backup']);

const statusErrors = new Map();
let statusNotice = null;
let noticeTimer = null;
let statusRun = false;

function setupStatusLine() {
  onStatus(onStatusReport);
  document.getElementById('status-dismiss')?.addEventListener('click', dismissStatus);
  document.getElementById('status-action')?.addEventListener('click', runStatusAction);
}

function onStatusReport(report) {
  if (report.level === 'clear') {
    if (!statusErrors.delete(report.topic)) return;
    if (TOPICS_WITH_SAVED.has(report.topic) && statusErrors.size === 0) {
      showNotice({ topic: 'saved', level: 'notice', text: SAVED_TEXT }, SAVED_SHOWN_MS);
      return;
    }
  } else if (report.level === 'error') {
    // Re-inserted, so that the newest error is the one shown.
    statusErrors.delete(report.topic);
    statusErrors.set(report.topic, report);
  } else {
    showNotice(report, NOTICE_SHOWN_MS);
    return;
  }
  drawStatus();
}

function showNotice(report, ms) {
  statusNotice = report;
  if (noticeTimer !== null) clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    noticeTimer = null;
    statusNotice = null;
    drawStatus();
  }, ms);
  drawStatus();
}

function shownStatus() {
  return [...statusErrors.values()].at(-1) ?? statusNotice;
}

// Save and backup failures stay in sight until they are mended; anything
// else can be put away.
function isDismissable(report) {
  return report.level !== 'error' || !TOPICS_WITH_SAVED.has(report.topic);
}

function drawStatus() {
  const line = document.getElementById('status-line');
  if (!line) return;
  const report = shownStatus();
  line.classList.toggle('hidden', !report);
  if (!report) return;
  line.dataset.level = report.level;
  line.dataset.topic = report.topic;
  line.setAttribute('role', report.level === 'error' ? 'alert' : 'status');
  document.getElementById('status-text').textContent = report.text;
  const action = document.getElementById('status-action');
  action.classList.toggle('hidden', !report.action);
  action.textContent = report.action ? report.action.label : '';
  action.disabled = statusRun;
  document.getElementById('status-dismiss').classList.toggle('hidden', !isDismissable(report));
}

function dismissStatus() {
  const report = shownStatus();
  if (!report || !isDismissable(report)) return;
  if (report === statusNotice) statusNotice = null;
  else statusErrors.delete(report.topic);
  drawStatus();
}

// One action at a time; the sheet is drawn again from what it changed.
async function runStatusAction() {
  const report = shownStatus();
  if (!report?.action || statusRun) return;
  statusRun = true;
  drawStatus();
  try {
    await report.action.run();
  } catch (error) {
    reportStatus({
      topic: report.topic,
      level: 'error',
      text: `${report.text} (${String(error)})`,
    });
  } finally {
    statusRun = false;
    drawStatus();
    render();
  }
}

// The host reloads the page when its web process ended; the page says so.
const RECOVERED_TEXT =
  'Fönstrets innehåll avbröts oväntat och har laddats om från de sparade filerna.';

function tellIfRecovered() {
  const reason = new URLSearchParams(location.search).get('recovered');
  if (reason === null) return;
  console.warn(`Sidan laddades om efter att dess process avslutats (${reason}).`);
  reportStatus({ topic: 'recovered', level: 'notice', text: RECOVERED_TEXT });
}

// ===========================================================================
// First start

export function showSetupOverlay(onComplete) {
  const overlay = document.getElementById('setup-overlay');
  const pickButton = document.getElementById('setup-pick-btn');
  const pathText = document.getElementById('setup-path');
  const startButton = document.getElementById('setup-start-btn');
  overlay.classList.remove('hidden');

  let chosenPath = null;
  let picking = false;
  let starting = false;

  pickButton.addEventListener('click', async () => {
    // One dialog at a time, and no new choice while the record is saved.
    if (picking || starting) return;
    picking = true;
    try {
      const folder = await pickBackupFolder();
      if (folder === null || starting) return;
      chosenPath = folder;
      pathText.textContent = folder;
      startButton.classList.remove('hidden');
    } finally {
      picking = false;
    }
  });

  // The start-up sequence runs once per page: STARTA is held disabled while
  // its save is under way and is released only if the save fails.
  startButton.addEventListener('click', async () => {
    if (starting || chosenPath === null) return;
    starting = true;
    startButton.disabled = true;
    pickButton.disabled = true;
    try {
      await saveSettings({ backup_path: chosenPath, theme: 'light' });
    } catch (error) {
      reportSettingsSaveError(error);
      starting = false;
      startButton.disabled = false;
      pickButton.disabled = false;
      return;
    }
    applyTheme('light');
    overlay.classList.add('hidden');
    Promise.resolve(onComplete()).catch((error) => console.error('Start misslyckades:', error));
  });
}

// ===========================================================================
// Toolbar and pick modes

const SPAR_PREFIX = 'spar_';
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

function isSparCell(catId) {
  return typeof catId === 'string' && catId.startsWith(SPAR_PREFIX);
}

function textOf(value) {
  return value === undefined || value === null ? '' : String(value);
}

// Removes the row's template and, in the other months, the copies it left:
// descriptions equal to the one the cell's own month shows, on rows without
// an amount. Runs right after removeTemplate's snapshot, so the clean-up
// belongs to that undo step.
function removeTemplateWithCopies(cell) {
  const own = getEntry(cell.catId, cell.row, cell.month);
  const taken = own ? textOf(own.desc) : '';
  removeTemplate(cell.catId, cell.row);
  for (const month of MONTHS) {
    if (month === cell.month) continue;
    const entry = getEntry(cell.catId, cell.row, month);
    if (entry && textOf(entry.desc) === taken && entry.amount === 0) entry.desc = '';
  }
}

// A toggle per selected row: each row that changes is an undo step of its own.
export function handleTemplate() {
  const cells = [...getSelectedCells()];
  if (cells.length === 0) return;
  for (const cell of cells) {
    if (isTemplate(cell.catId, cell.row)) {
      removeTemplateWithCopies(cell);
      continue;
    }
    const entry = getEntry(cell.catId, cell.row, cell.month);
    const desc = entry ? textOf(entry.desc) : '';
    if (desc !== '') addTemplate(cell.catId, cell.row, desc);
  }
  scheduleSave();
  render();
}

export function handleRemoveTemplate() {
  let removed = false;
  for (const cell of [...getSelectedCells()]) {
    if (!isTemplate(cell.catId, cell.row)) continue;
    removeTemplateWithCopies(cell);
    removed = true;
  }
  if (!removed) return;
  scheduleSave();
  render();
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
    month: isSparCell(cell.catId) ? null : (cell.month ?? null),
  };
  updateToolbarUI();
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
  render();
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
  if (removed) render();
}

export function handleSparSum() {
  if (sparSummingState) {
    sparSummingState = null;
    updateSparSumUI();
    return;
  }
  const cell = getSelectedCell();
  if (!cell || cell.field !== 'amount' || isSparCell(cell.catId)) return;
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
  render();
  return true;
}

export function handleRemoveSparSum() {
  const cell = getSelectedCell();
  if (!cell) return;
  let removed = false;
  if (isSparCell(cell.catId)) {
    const column = cell.catId.slice(SPAR_PREFIX.length);
    if (isSparSumTarget(column, cell.row)) {
      removeSparSum(column, cell.row);
      removed = true;
    }
  } else if (isSparSumSource(cell.catId, cell.row)) {
    removeSparSumBySource(cell.catId, cell.row);
    removed = true;
  }
  if (removed) render();
}

// One snapshot for all rows, so one undo brings them all back. Templates,
// links and savings sums stay; the redraw writes the sums again at once.
export function handleClear() {
  const cells = getSelectedCells();
  if (cells.length === 0) return;
  snapshot();
  for (const cell of cells) {
    const entry = getEntry(cell.catId, cell.row, cell.month);
    if (!entry) continue;
    entry.desc = '';
    entry.date = '';
    entry.amount = 0;
  }
  scheduleSave();
  render();
}

export function handleUndo() {
  if (undo()) render();
}

export function handleRedo() {
  if (redo()) render();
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
  setupCellSnapshotHandler();
}

// Plain number, full stop, no grouping: what a spreadsheet and parseAmount
// both read back unchanged. Zero is left empty, like an empty cell.
function copyAmountText(amount) {
  return typeof amount === 'number' && Number.isFinite(amount) && amount !== 0
    ? String(amount)
    : '';
}

function buildCopyText(cells) {
  return cells
    .map((cell) => {
      const entry = getEntry(cell.catId, cell.row, cell.month);
      return entry ? `${textOf(entry.desc)}\t${copyAmountText(entry.amount)}` : '';
    })
    .join('\n');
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

function splitPastedText(text) {
  return text.split(/\r?\n/).filter((line) => line !== '');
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
    render();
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

// A cell writes into the document only when it commits, so the snapshot at
// its first keystroke holds the document as it was before the edit: one undo
// step per visit, however many keys it took. Choices such as the theme
// radios are no document edits and take none.
function setupCellSnapshotHandler() {
  document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement)) return;
    if (target.hasAttribute('data-cat') || target.hasAttribute('data-spar-col')) {
      target._snapshotTaken = false;
    }
  });
  document.addEventListener('input', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || target._snapshotTaken === true) return;
    if (target.type === 'radio' || target.type === 'checkbox') return;
    snapshot();
    target._snapshotTaken = true;
  });
}

// ===========================================================================
// Header and year selector

export const DAYS_SV = Object.freeze(['SÖN', 'MÅN', 'TIS', 'ONS', 'TOR', 'FRE', 'LÖR']);
export const MONTHS_SV = Object.freeze([
  'JAN',
  'FEB',
  'MAR',
  'APR',
  'MAJ',
  'JUN',
  'JUL',
  'AUG',
  'SEP',
  'OKT',
  'NOV',
  'DEC',
]);
const DAY_MS = 24 * 60 * 60 * 1000;
const YEARS_AROUND = 5;

function setText(id, text) {
  const node = document.getElementById(id);
  if (node) node.textContent = text;
}

// Filled once per page load: a window left open past midnight keeps its day.
export function updateDashDate(now = new Date()) {
  setText('dash-day', DAYS_SV[now.getDay()]);
  setText('dash-date', String(now.getDate()).padStart(2, '0'));
  setText('dash-month', MONTHS_SV[now.getMonth()]);
  setText('dash-year-static', String(now.getFullYear()));
  setText('dash-week', `VECKA ${getWeekNumber(now)}`);
}

// ISO-8601 week of the date's local calendar day. Counted on UTC midnights,
// so that no time zone or daylight-saving shift moves a day.
export function getWeekNumber(date) {
  const day = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  const weekday = new Date(day).getUTCDay() || 7;
  const thursday = new Date(day + (4 - weekday) * DAY_MS);
  const yearStart = Date.UTC(thursday.getUTCFullYear(), 0, 1);
  return Math.ceil(((thursday.getTime() - yearStart) / DAY_MS + 1) / 7);
}

function setupYearSelector() {
  const display = document.getElementById('year-display');
  if (!display) return;
  const select = document.createElement('select');
  select.className = 'year-select';
  select.id = 'year-select';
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
    render();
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
  render();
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

globalThis.host?.onBeforeClose(beforeClose);

if (typeof document !== 'undefined') {
  const start = () => init().catch((error) => console.error('Start misslyckades:', error));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
