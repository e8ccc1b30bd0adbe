// The interface's entry: reads the settings, runs the first start or the
// start-up sequence that binds every part of the page once, and keeps the
// shown view and year: the tabs, the header and the year selector, and what
// must be written before the window closes. What each part does is its own
// module's (sheet input and edits, toolbar, clipboard, search, printing);
// changes go to the store, which alone writes the document.
//
// Sections: start-up, header and year selector, closing.

import { flushPendingSave, leaveYear, loadData, offerKeptCopy, onDocumentChange } from './store.js';
import { MONTHS } from './year-format.js';
import { beforeHostCloses, showBackdrop } from './host-adapter.js';
import { clearUndoHistory } from './undo-history.js';
import { learnComputerName } from './revision-head.js';
import { startYearSync } from './year-sync.js';
import { setupConflictPanel, showConflicts } from './conflict-panel.js';
import { getWeekNumber } from './dates.js';
import { isViewKey, setView } from './view-state.js';
import {
  applyTheme,
  getSettings,
  loadSettings,
  saveSettings,
  setupBackupWarning,
  setupSettingsListener,
  setupZoomKeeping,
} from './settings.js';
import { initRain } from './rain.js';
import { setupPrintAndExport } from './print-export.js';
import { offerNewYear } from './new-year.js';
import { setupSearch } from './search.js';
import { setupTabKeys } from './tab-keys.js';
import { setupStatusLine } from './status-line.js';
import { setupSheetInput } from './sheet-input.js';
import { setupEditSteps } from './sheet-edits.js';
import { setupToolbar } from './toolbar.js';
import { setupClipboard } from './clipboard.js';
import { setupEngineUndoRelease } from './engine-undo.js';
import { redraw } from './redraw.js';
import { leaveEditedField } from './dom.js';
import { TYPING, drawWhenNotTyping, setupTypingWatch } from './typing-watch.js';
import { fieldOfRow } from './drawn-fields.js';
import { offerHeldChange, tellIfRecovered } from './page-recovery.js';
import { tellIfDataMoved } from './data-folder-setting.js';
import { showSetupOverlay } from './first-start.js';
import { setupDescriptionTooltips } from './description-tooltips.js';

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
  tellIfDataMoved();
  setupZoomKeeping();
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

// Changes that came from another computer: the sheet shows them at once.
const SYNC_CHANGES = new Set(['syncReload', 'syncMerge']);

// Runs once per page load; only the document load is waited for.
export async function initApp() {
  if (appStarted) return;
  appStarted = true;

  // The year folder is watched from the first load on: what another
  // computer left there is taken in as soon as the page can show it.
  await learnComputerName();
  startYearSync({ showConflicts, typing: TYPING });
  await loadData(currentYear);
  updateDashDate();
  setupYearSelector();

  // A lastView that names no view (only a hand-edited file holds one) is
  // passed over: the first month shows.
  const settings = getSettings();
  if (settings && isViewKey(settings.lastView)) setView(settings.lastView);

  setupTabs();
  setupToolbar();
  setupSheetInput();
  setupEditSteps();
  setupClipboard();
  setupEngineUndoRelease();
  setupSearch({ showSheet: showView });
  setupDescriptionTooltips();

  restartRain();
  setupSettingsListener(restartRain, reloadShownYear);
  setupPrintAndExport();
  setupBackupWarning();
  setupConflictPanel({ redraw });
  setupTypingWatch();
  onDocumentChange(({ command }) => {
    if (SYNC_CHANGES.has(command)) drawWhenNotTyping(redrawKeepingFocus);
  });

  redraw();
  markFirstSheet();
  // Not waited for: the sheet is drawn already, and the offer comes as it comes.
  offerKeptCopy(currentYear);
  offerHeldChange(showYear);
  await offerNewYear(redraw);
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
  setView(view);
  redraw();
  const settings = getSettings();
  if (!settings) return;
  settings.lastView = view;
  saveSettings(settings).catch((error) =>
    console.error('Kunde inte spara inställningarna:', error),
  );
}

// A year from elsewhere is drawn with the focus where it was: the next key
// the user presses goes to the field it was meant for.
function redrawKeepingFocus() {
  const focused = document.activeElement;
  const inSheet = focused instanceof HTMLInputElement && focused.closest('#content');
  const ref = inSheet && focused.dataset.cat ? { ...focused.dataset } : null;
  redraw();
  if (!ref) return;
  const month = ref.month ?? null;
  const again = fieldOfRow({ catId: ref.cat, row: ref.row, month, field: ref.field });
  if (again && document.activeElement !== again) again.focus();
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

// Shows `year` through the year selector, as a choice there would.
async function showYear(year) {
  const select = document.getElementById('year-select');
  if (year === currentYear || !select) return;
  select.value = String(year);
  await switchYear(select);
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
    if ((await leaveYear()) !== null) return;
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
// Closing

// Nothing typed may be lost when the window closes: the field being edited
// is left first, which commits it by its own rules, and then the pending save
// is written. The host waits for this before it lets the window go; when the
// change could not be written it hears why, and asks the user before it quits.
async function beforeClose() {
  leaveEditedField();
  return (await flushPendingSave()) ?? true;
}

beforeHostCloses(beforeClose);

if (typeof document !== 'undefined') {
  const start = () => init().catch((error) => console.error('Start misslyckades:', error));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
