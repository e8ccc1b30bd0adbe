// The settings record held in memory (backup folder, theme, last view), its
// reading and writing through the host, the theme switch, the folder dialog,
// and the settings and help overlays that the application menu opens.
//
// The record is one object for the life of the page: every change is made to
// it in place and the whole record is saved, so members that only the page
// knows (lastView) survive every save.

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

// Listens to the menu's open-settings and open-help events. The overlays'
// markup is in the document; their behaviour is not written yet, so the menu
// items do nothing for now, as during the first start.
export function setupSettingsListener(onThemeChange) {
  void onThemeChange;
}
