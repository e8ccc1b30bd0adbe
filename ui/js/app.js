// The interface's entry: reads the settings, runs the first start or the
// start-up sequence, and owns what sits around the grid: the toolbar's pick
// modes, the document-wide input handlers, the header and the year selector.
//
// Sections: start-up, first start, toolbar and pick modes, clipboard and
// global keys, header and year selector.

import { flushPendingSave, loadData } from './store.js';
import { isViewKey, render, setView, setupTabs } from './renderer.js';
import {
  applyTheme,
  getSettings,
  loadSettings,
  pickBackupFolder,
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
  setupSettingsListener(restartRain);

  render();
  markFirstSheet();
}

// The start-up benchmark starts the app with ?mark-first-sheet and times the moment
// the first sheet has been painted: two frames after the first render.
function markFirstSheet() {
  if (!new URLSearchParams(location.search).has('mark-first-sheet')) return;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => console.log('slantfors: first sheet drawn')),
  );
}

function restartRain() {
  const canvas = document.getElementById('rain-canvas');
  if (canvas) initRain(canvas);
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
      console.error('Kunde inte spara inställningarna:', error);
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

// Link pick mode: {catId, row, month} of the source waiting for its
// destination, or null. Savings-sum pick mode: {catId, row}, or null.
export let linkingState = null;
export let sparSummingState = null;

// Wires the nine toolbar buttons. Not written yet: the buttons are in the
// document but do nothing.
function setupToolbar() {}

// Offered every press on an amount cell while link pick mode is on; true
// when it took the press. The mode cannot be turned on yet.
export function onAmountClick(catId, row) {
  void catId;
  void row;
  return false;
}

// Offered presses on savings amount cells while savings-sum pick mode is on.
export function onSparSumClick(colId, row) {
  void colId;
  void row;
  return false;
}

// ===========================================================================
// Clipboard and global keys

// Copy of selected rows, clearing the selection from the content area, paste
// of spreadsheet lines, the undo and redo keys and the undo snapshot at a
// cell's first input, installed in that order. Not written yet.
function setupGlobalHandlers() {}

// ===========================================================================
// Header and year selector

// Today's weekday, date and week in the header. Not written yet: the
// header keeps its placeholder texts.
function updateDashDate() {}

// Puts the year selector where the year display is. Not written yet.
function setupYearSelector() {}

// ===========================================================================

// Nothing typed may be lost when the window closes: the field being edited
// is left first, which commits it by its own rules, and then the pending save
// is written. The host waits for this before it lets the window go.
async function beforeClose() {
  const active = typeof document !== 'undefined' ? document.activeElement : null;
  if (active && active.tagName === 'INPUT') active.blur();
  await flushPendingSave();
}

globalThis.host?.onBeforeClose(beforeClose);

if (typeof document !== 'undefined') {
  const start = () => init().catch((error) => console.error('Start misslyckades:', error));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
