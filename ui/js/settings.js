// The settings record held in memory (backup folder, theme, last view), its
// reading and writing through the host, the theme switch, the folder dialog,
// and the settings and help overlays that the application menu opens.
//
// The record is one object for the life of the page: every change is made to
// it in place and the whole record is saved, so members that only the page
// knows (lastView) survive every save.

import { flushPendingSave } from './store.js';

const PICK_BACKUP_TITLE = 'Välj backup-plats';

let currentSettings = null;

function bridge() {
  const host = globalThis.host;
  if (!host) throw new Error('ingen förbindelse med värdprogrammet');
  return host;
}

function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// ---------------------------------------------------------------------------
// The record

// Resolves to the stored record, or null when there is none. A text that is
// not a JSON object counts as no record, so the first-start overlay asks for a
// folder; the text itself stays on disk untouched until the user presses
// STARTA, and goes to the log so that what it held can still be read.
export async function loadSettings() {
  let text;
  try {
    text = await bridge().invoke('load_settings', {});
  } catch (error) {
    console.error('Kunde inte läsa inställningarna:', error);
    return null;
  }
  if (typeof text !== 'string' || text === '' || text === 'null') return null;
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Inställningarna är inte läsbara och ersätts vid STARTA:', error, text);
    return null;
  }
  if (!isRecord(parsed)) {
    console.error('Inställningarna är inte läsbara och ersätts vid STARTA:', text);
    return null;
  }
  currentSettings = parsed;
  return currentSettings;
}

// The record becomes the held one before the host answers, so a failed save
// still leaves the page working with what the user chose.
export async function saveSettings(settings) {
  currentSettings = settings;
  await bridge().invoke('save_settings', { settings: JSON.stringify(settings) });
}

export function getSettings() {
  return currentSettings;
}

export function applyTheme(theme) {
  document.documentElement.setAttribute('data-theme', theme ? String(theme) : 'light');
}

// Resolves to the chosen folder's path, or null when the user cancelled. A
// dialog that could not open counts as a cancel: nothing is changed.
export async function pickBackupFolder() {
  try {
    const path = await bridge().pickFolder(PICK_BACKUP_TITLE);
    return typeof path === 'string' && path !== '' ? path : null;
  } catch (error) {
    console.error('Mappväljaren kunde inte öppnas:', error);
    return null;
  }
}

// ---------------------------------------------------------------------------
// Settings and help overlays

const PICK_RESTORE_TITLE = 'Välj mapp med Slantfors Backup';
const RESTORED_TEXT = ' fil(er) återställda. Starta om appen.';
const NO_FOLDER_TEXT = 'Ej vald';

let listening = false;
// One dialog or restore at a time, whichever opening of the overlay started it.
let pickingPath = false;
let restoring = false;

// The menu's two events, answered by the two overlays. onRestored runs after
// a successful restore and reloads what the page shows from the restored files.
export function setupSettingsListener(onThemeChange, onRestored) {
  if (listening) return;
  const host = globalThis.host;
  if (!host || typeof host.listen !== 'function') return;
  listening = true;
  host.listen('open-settings', () => openSettingsPanel(onThemeChange, onRestored));
  host.listen('open-help', () => openHelpPanel());
}

// A control replaced by an exact copy of itself loses every handler, so each
// opening leaves exactly one per control however often the overlay opened.
function renewed(id) {
  const old = document.getElementById(id);
  if (!old) return null;
  const copy = old.cloneNode(true);
  // A radio's current state is not an attribute: carry it over by hand.
  if (old instanceof HTMLInputElement) copy.checked = old.checked;
  old.replaceWith(copy);
  return copy;
}

export function openSettingsPanel(onThemeChange, onRestored) {
  const overlay = document.getElementById('settings-overlay');
  if (!overlay) return;
  overlay.classList.remove('hidden');

  const settings = getSettings();
  const pathText = document.getElementById('settings-path');
  if (settings) {
    if (pathText) pathText.textContent = settings.backup_path || NO_FOLDER_TEXT;
    const dark = settings.theme === 'dark';
    const darkRadio = document.getElementById('theme-dark');
    const lightRadio = document.getElementById('theme-light');
    if (darkRadio) darkRadio.checked = dark;
    if (lightRadio) lightRadio.checked = !dark;
  }

  renewed('settings-change-path')?.addEventListener('click', () => changeBackupPath(pathText));
  renewed('settings-close-btn')?.addEventListener('click', () => overlay.classList.add('hidden'));
  for (const id of ['theme-light', 'theme-dark']) {
    const radio = renewed(id);
    radio?.addEventListener('change', () => changeTheme(radio.value, onThemeChange));
  }
  renewed('settings-restore-btn')?.addEventListener('click', () => restoreAndReport(onRestored));
}

async function changeBackupPath(pathText) {
  if (pickingPath) return;
  pickingPath = true;
  try {
    const folder = await pickBackupFolder();
    const settings = getSettings();
    if (folder === null || !settings) return;
    settings.backup_path = folder;
    if (pathText) pathText.textContent = folder;
    await saveSettings(settings);
  } catch (error) {
    console.error('Kunde inte spara inställningarna:', error);
  } finally {
    pickingPath = false;
  }
}

// Applied only once the record is stored, so that what shows is what the
// next start will show.
async function changeTheme(theme, onThemeChange) {
  const settings = getSettings();
  if (!settings) return;
  settings.theme = theme;
  try {
    await saveSettings(settings);
  } catch (error) {
    console.error('Kunde inte spara inställningarna:', error);
    return;
  }
  applyTheme(theme);
  if (typeof onThemeChange === 'function') onThemeChange(theme);
}

async function restoreAndReport(onRestored) {
  if (restoring) return;
  restoring = true;
  try {
    const count = await restoreFromBackup();
    if (count === null) return;
    const status = document.getElementById('settings-restore-status');
    if (status) status.textContent = `${count}${RESTORED_TEXT}`;
    if (typeof onRestored === 'function') await onRestored(count);
  } catch (error) {
    // The status keeps what it said before; the reason goes to the log.
    console.error('Kunde inte återställa från backup:', error);
  } finally {
    restoring = false;
  }
}

// Resolves to the number of year files copied back, or null when the dialog
// was cancelled; rejects with the host's error text. A change still waiting
// to be saved is written first, so that it cannot land on a restored file.
export async function restoreFromBackup() {
  let folder;
  try {
    folder = await bridge().pickFolder(PICK_RESTORE_TITLE);
  } catch (error) {
    console.error('Mappväljaren kunde inte öppnas:', error);
    return null;
  }
  if (typeof folder !== 'string' || folder === '') return null;
  await flushPendingSave();
  const count = await bridge().invoke('restore_from_backup', { backupPath: folder });
  return Number(count);
}

export function openHelpPanel() {
  const overlay = document.getElementById('help-overlay');
  if (!overlay) return;
  overlay.classList.remove('hidden');
  renewed('help-close-btn')?.addEventListener('click', () => overlay.classList.add('hidden'));
}

// The handbook and the undo buttons' hints name the Command key as on a Mac.
// Everywhere else that key is Control, so they say Ctrl there: the keys a
// reader presses here.
export function nameKeysForPlatform() {
  if (isMac()) return;
  const rename = (text) => text.replace(/\bCmd\+/g, 'Ctrl+');
  const help = document.getElementById('help-overlay');
  if (help) {
    const walker = document.createTreeWalker(help, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const renamed = rename(node.nodeValue);
      if (renamed !== node.nodeValue) node.nodeValue = renamed;
    }
  }
  for (const id of ['btn-undo', 'btn-redo']) {
    const button = document.getElementById(id);
    if (button?.title) button.title = rename(button.title);
  }
}

function isMac() {
  const platform = globalThis.navigator?.userAgentData?.platform ?? globalThis.navigator?.platform;
  return /^Mac/i.test(String(platform ?? ''));
}
