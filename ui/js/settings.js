// The settings record held in memory (backup folder, theme, last view, zoom),
// its reading and writing through the host, the theme switch, the folder
// dialog, and the settings and help overlays that the application menu opens.
//
// The record is one object for the life of the page: every change is made to
// it in place and the whole record is saved, so members that only the page
// knows (lastView) survive every save.

import {
  backupStatus,
  errorText,
  flushPendingSave,
  getData,
  invokeHost,
  listenToHost,
  onStatus,
  pickFolder,
  recreateBackupFolder,
  reportBackup,
  reportStatus,
  restoreYearVersion,
  yearVersions,
} from './store.js';
import { formatKr } from './amounts.js';
import { isRecord } from './records.js';
import { hideDialog, showDialog } from './dialogs.js';
import { byId, renewed } from './dom.js';
import { setupYearFolderRow } from './year-folder.js';
import { setupComputerNameRow } from './computer-name-setting.js';
import { setupDataFolderRow } from './data-folder-setting.js';

const PICK_BACKUP_TITLE = 'Välj backup-plats';
const SETTINGS_UNREADABLE =
  'Inställningarna kunde inte läsas. Välj backup-plats igen; den gamla filen sparas undan först.';

let currentSettings = null;
// A stored settings text that could not be read: it is moved aside before a
// new record is written over it, so that what it held can still be found.
let unreadableStored = false;

function reportUnreadable(...details) {
  console.error('Inställningarna är inte läsbara och läggs undan vid STARTA:', ...details);
  unreadableStored = true;
  reportStatus({ topic: 'settings', level: 'error', text: SETTINGS_UNREADABLE });
}

// ---------------------------------------------------------------------------
// The record

// Resolves to the stored record, or null when there is none. A text that
// cannot be read, or is not a JSON object, counts as no record, so the
// first-start overlay asks for a folder; the text itself stays on disk until
// the user presses STARTA, and is then moved aside, not overwritten.
export async function loadSettings() {
  let text;
  try {
    text = await invokeHost('load_settings', {});
  } catch (error) {
    reportUnreadable(error);
    return null;
  }
  if (typeof text !== 'string' || text === '' || text === 'null') return null;
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    reportUnreadable(error, text);
    return null;
  }
  if (!isRecord(parsed)) {
    reportUnreadable(text);
    return null;
  }
  currentSettings = parsed;
  return currentSettings;
}

async function setAsideUnreadable() {
  if (!unreadableStored) return;
  const answer = await invokeHost('set_aside_settings_file', {});
  unreadableStored = false;
  reportStatus({ topic: 'settings', level: 'clear' });
  if (typeof answer?.setAside === 'string') {
    reportStatus({
      topic: 'settings-aside',
      level: 'notice',
      text: `De gamla inställningarna ligger kvar som "${answer.setAside}".`,
    });
  }
}

// The record becomes the held one before the host answers, so a failed save
// still leaves the page working with what the user chose.
export async function saveSettings(settings) {
  if (zoomBeforeRecord !== null) {
    setZoom(settings, zoomBeforeRecord);
    zoomBeforeRecord = null;
  }
  currentSettings = settings;
  await setAsideUnreadable();
  reportBackup(await invokeHost('save_settings', { settings: JSON.stringify(settings) }));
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
    const path = await pickFolder(PICK_BACKUP_TITLE);
    return typeof path === 'string' && path !== '' ? path : null;
  } catch (error) {
    console.error('Mappväljaren kunde inte öppnas:', error);
    return null;
  }
}

// ---------------------------------------------------------------------------
// Zoom

// The host zooms the page from its "Visa" menu and says the level it took, as
// the engine's factor; the record keeps it for the next start. At the normal
// size the member goes, since a record without it means 100 %. A level set
// before any record is stored (at the first start) waits for the first one.
let zoomBeforeRecord = null;

export function setupZoomKeeping() {
  listenToHost('zoom-changed', (factor) => {
    if (typeof factor !== 'number' || !Number.isFinite(factor) || factor <= 0) return;
    const settings = getSettings();
    if (!settings) {
      zoomBeforeRecord = factor;
      return;
    }
    setZoom(settings, factor);
    saveSettings(settings).catch(reportSettingsSaveError);
  });
}

function setZoom(settings, factor) {
  if (factor === 1) delete settings.zoom;
  else settings.zoom = factor;
}

// ---------------------------------------------------------------------------
// Settings and help overlays

const PICK_RESTORE_TITLE = 'Välj mapp med Slantfors Backup';
const RESTORED_TEXT = ' fil(er) återställda. Starta om appen.';
const NO_FOLDER_TEXT = 'Ej vald';

let listening = false;
// Opens the settings overlay with the handlers the menu's opening uses.
let openSettings = () => {};

// One dialog or restore at a time, whichever opening of the overlay started it.
let pickingPath = false;
let restoring = false;

// The menu's two events, answered by the two overlays. onRestored runs after
// a successful restore and reloads what the page shows from the restored files.
export function setupSettingsListener(onThemeChange, onRestored) {
  if (listening) return;
  openSettings = () => openSettingsPanel(onThemeChange, onRestored);
  const opened = listenToHost('open-settings', openSettings);
  if (opened === null) return;
  listening = true;
  listenToHost('open-help', () => openHelpPanel());
}

export function openSettingsPanel(onThemeChange, onRestored) {
  const overlay = byId('settings-overlay');
  if (!overlay) return;

  const settings = getSettings();
  const pathText = byId('settings-path');
  if (settings) {
    if (pathText) pathText.textContent = settings.backup_path || NO_FOLDER_TEXT;
    const dark = settings.theme === 'dark';
    const darkRadio = byId('theme-dark');
    const lightRadio = byId('theme-light');
    if (darkRadio) darkRadio.checked = dark;
    if (lightRadio) lightRadio.checked = !dark;
  }

  renewed('settings-change-path')?.addEventListener('click', () => changeBackupPath(pathText));
  setupYearFolderRow({ getSettings, saveSettings }, onRestored);
  setupComputerNameRow({ getSettings, saveSettings }, reportSettingsSaveError);
  setupDataFolderRow();
  renewed('settings-close-btn')?.addEventListener('click', () => hideDialog(overlay));
  for (const id of ['theme-light', 'theme-dark']) {
    const radio = renewed(id);
    radio?.addEventListener('change', () => changeTheme(radio.value, onThemeChange));
  }
  renewed('settings-restore-btn')?.addEventListener('click', () => restoreAndReport(onRestored));
  renewed('settings-versions-btn')?.addEventListener('click', () => showVersions(onRestored));
  renewed('settings-recreate-backup')?.addEventListener('click', recreateAndShow);
  hideVersions();
  showBackupHealth();
  // Last, so that the focus goes to the controls as they now stand.
  showDialog(overlay);
}

export function reportSettingsSaveError(error) {
  console.error('Kunde inte spara inställningarna:', error);
  reportStatus({
    topic: 'settings-save',
    level: 'error',
    text: `Kunde inte spara inställningarna: ${errorText(error)}`,
  });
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
    reportSettingsSaveError(error);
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
    reportSettingsSaveError(error);
    return;
  }
  applyTheme(theme);
  if (typeof onThemeChange === 'function') onThemeChange(theme);
}

async function restoreAndReport(onRestored) {
  if (restoring) return;
  restoring = true;
  const status = byId('settings-restore-status');
  try {
    const count = await restoreFromBackup();
    if (count === null) return;
    if (status) status.textContent = `${count}${RESTORED_TEXT}`;
    if (typeof onRestored === 'function') await onRestored(count);
  } catch (error) {
    console.error('Kunde inte återställa från backup:', error);
    const text = `Återställningen misslyckades: ${errorText(error)}`;
    if (status) status.textContent = text;
    reportStatus({ topic: 'restore', level: 'notice', text });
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
    folder = await pickFolder(PICK_RESTORE_TITLE);
  } catch (error) {
    console.error('Mappväljaren kunde inte öppnas:', error);
    return null;
  }
  if (typeof folder !== 'string' || folder === '') return null;
  await flushPendingSave();
  const count = await invokeHost('restore_from_backup', { backupPath: folder });
  return Number(count);
}

export function openHelpPanel() {
  const overlay = byId('help-overlay');
  if (!overlay) return;
  renewed('help-close-btn')?.addEventListener('click', () => hideDialog(overlay));
  showDialog(overlay);
}

// ---------------------------------------------------------------------------
// Backup health and earlier versions of a year

const DAY_SECONDS = 24 * 60 * 60;
const KEPT_MARK = '(sparad innan filen lades undan)';
const FUTURE_MARK = '(framtida tid)';
const TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', { dateStyle: 'medium', timeStyle: 'short' });
const SIZE_FORMAT = new Intl.NumberFormat('sv-SE', { maximumFractionDigits: 1 });

// Why the backup cannot be trusted now, as the last save told it; null when
// its last copy was written.
let lastBackupFailure = null;
let backupStale = false;

const timeText = (seconds) => TIME_FORMAT.format(new Date(seconds * 1000));

function sizeText(bytes) {
  if (bytes < 1024 * 1024) return `${SIZE_FORMAT.format(bytes / 1024)} kB`;
  return `${SIZE_FORMAT.format(bytes / (1024 * 1024))} MB`;
}

// A backup is stale when it cannot be made, or when the newest copy is more
// than a day older than the newest save.
function isStale(status) {
  if (!status) return false;
  if (status.problem) return true;
  if (status.lastSave === null) return false;
  return status.lastBackup === null || status.lastSave - status.lastBackup > DAY_SECONDS;
}

function drawBackupWarning() {
  const mark = byId('backup-warning');
  mark?.classList.toggle('hidden', lastBackupFailure === null && !backupStale);
}

// The header's warning mark: shown while the last backup copy failed or the
// backup lags a day behind the saves; a press opens the settings.
export async function setupBackupWarning() {
  byId('backup-warning')?.addEventListener('click', () => openSettings());
  onStatus((report) => {
    if (report.topic !== 'backup') return;
    lastBackupFailure = report.level === 'error' ? report.text : null;
    // A copy was just written: whatever lagged has caught up.
    if (lastBackupFailure === null) backupStale = false;
    drawBackupWarning();
  });
  try {
    backupStale = isStale(await backupStatus());
  } catch (error) {
    console.error('Kunde inte läsa backupens läge:', error);
  }
  drawBackupWarning();
}

async function showBackupHealth() {
  const health = byId('settings-backup-health');
  if (!health) return;
  let status;
  try {
    status = await backupStatus();
  } catch (error) {
    health.textContent = `Backupens läge kunde inte läsas: ${errorText(error)}`;
    return;
  }
  backupStale = isStale(status);
  drawBackupWarning();
  health.classList.toggle('settings-problem', Boolean(status.problem || lastBackupFailure));
  showRecreate(Boolean(status.problem) && status.recreate === true);
  byId('settings-shared')?.classList.toggle('hidden', status.shared !== true);
  if (status.problem) {
    health.textContent = `Backupen fungerar inte: ${status.problem}`;
    return;
  }
  const last = status.lastBackup === null ? 'ingen än' : timeText(status.lastBackup);
  const copies = `${status.copies} daterade kopior, ${sizeText(status.bytes)}`;
  const failing = lastBackupFailure ? ` · ${lastBackupFailure}` : '';
  health.textContent = `Senaste backup: ${last} · ${copies}${failing}`;
}

function showRecreate(shown) {
  const button = byId('settings-recreate-backup');
  if (!button) return;
  button.classList.toggle('hidden', !shown);
  button.disabled = false;
}

// Only on the user's word; the health then says how it went.
async function recreateAndShow() {
  const button = byId('settings-recreate-backup');
  if (button) button.disabled = true;
  try {
    await recreateBackupFolder();
  } catch (error) {
    showRecreate(true);
    const health = byId('settings-backup-health');
    if (health) health.textContent = `Backupmappen kunde inte skapas: ${errorText(error)}`;
    return;
  }
  await showBackupHealth();
}

function hideVersions() {
  byId('settings-versions')?.classList.add('hidden');
  byId('versions-confirm')?.classList.add('hidden');
}

function totalsText(totals) {
  if (!totals) return 'kan inte läsas';
  const kr = (amount) => `${formatKr(amount)} kr`;
  return `IN ${kr(totals.yearIn)} · UT ${kr(totals.yearUt)} · KVAR ${kr(totals.yearKvar)}`;
}

// Lists the shown year's dated copies, newest first, each with its totals.
async function showVersions(onRestored) {
  const panel = byId('settings-versions');
  const list = byId('versions-list');
  const year = getData()?.year;
  if (!panel || !list || year === undefined) return;
  panel.classList.remove('hidden');
  byId('versions-confirm')?.classList.add('hidden');
  const title = byId('versions-title');
  if (title) title.textContent = `Versioner av ${year}`;
  list.replaceChildren(versionNote('Hämtar versioner…'));
  let versions;
  try {
    versions = await yearVersions(year);
  } catch (error) {
    list.replaceChildren(versionNote(`Versionerna kunde inte läsas: ${errorText(error)}`));
    return;
  }
  if (versions.length === 0) {
    list.replaceChildren(versionNote(`Inga daterade kopior av ${year} än.`));
    return;
  }
  list.replaceChildren(...versions.map((version) => versionButton(year, version, onRestored)));
}

function versionNote(text) {
  const note = document.createElement('div');
  note.className = 'versions-note';
  note.textContent = text;
  return note;
}

function versionButton(year, version, onRestored) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'versions-item';
  button.dataset.version = version.name;
  button.disabled = version.totals === null;
  const when = document.createElement('span');
  when.className = 'versions-time';
  when.textContent = [timeText(version.time), ...versionMarks(version)].join(' ');
  const totals = document.createElement('span');
  totals.className = 'versions-totals';
  totals.textContent = totalsText(version.totals);
  button.append(when, versionComputer(version), totals);
  button.addEventListener('click', () => confirmVersion(year, version, onRestored));
  return button;
}

// Which computer wrote the version; empty for a copy whose name does not say,
// so that the totals stay in their column.
function versionComputer(version) {
  const computer = document.createElement('span');
  computer.className = 'versions-computer';
  computer.textContent = version.computer ?? '';
  return computer;
}

// What sets a version apart from the dated copies the backup makes.
function versionMarks(version) {
  const marks = [];
  if (version.kept) marks.push(KEPT_MARK);
  if (version.future) marks.push(FUTURE_MARK);
  return marks;
}

// Replacing the year is asked for once more, with what it means.
function confirmVersion(year, version, onRestored) {
  const confirm = byId('versions-confirm');
  const text = byId('versions-confirm-text');
  if (!confirm || !text) return;
  text.textContent = `Ersätt ${year} med versionen från ${timeText(version.time)}? Det nuvarande året sparas först som en egen version.`;
  confirm.classList.remove('hidden');
  renewed('versions-confirm-no')?.addEventListener('click', () => confirm.classList.add('hidden'));
  renewed('versions-confirm-yes')?.addEventListener('click', () =>
    restoreVersion(year, version, onRestored),
  );
}

async function restoreVersion(year, version, onRestored) {
  if (restoring) return;
  restoring = true;
  try {
    await restoreYearVersion(year, version.name);
    byId('versions-confirm')?.classList.add('hidden');
    reportStatus({
      topic: 'restore',
      level: 'notice',
      text: `${year} återställt till versionen från ${timeText(version.time)}.`,
    });
    if (typeof onRestored === 'function') await onRestored();
    // The year as it was before the restore is a version of its own now.
    await showVersions(onRestored);
    showBackupHealth();
  } catch (error) {
    reportStatus({
      topic: 'restore',
      level: 'notice',
      text: `Återställningen misslyckades: ${errorText(error)}`,
    });
  } finally {
    restoring = false;
  }
}
