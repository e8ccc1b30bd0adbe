// The settings overlay's row for the folder the year files live in, and
// moving them: the host copies every year file into the chosen folder and
// reads each copy back; only then is the new folder named in the settings,
// and the shown year is read again from there. The old files stay where they
// were, and the user is told where.
//
// The settings record is the settings module's: it hands over how to reach
// it, so that this module need not import the one that shows it.

import { flushPendingSave, reportStatus } from './store.js';
import { errorText, invokeHost, pickFolder } from './host-adapter.js';
import { byId, renewed } from './dom.js';

const PICK_YEAR_FOLDER_TITLE = 'Välj mapp för årsfilerna';
const MOVE_FAILED = 'Årsfilerna kunde inte flyttas:';

// One move at a time, whichever opening of the overlay started it.
let moving = false;

// Binds the row at each opening of the overlay. `record` is
// {getSettings, saveSettings}; `onMoved` reads the shown year again.
export function setupYearFolderRow(record, onMoved) {
  renewed('settings-change-year-folder')?.addEventListener('click', () =>
    chooseYearFolder(record, onMoved),
  );
  showNote('', false);
  return showYearFolder();
}

function showNote(text, problem) {
  const note = byId('settings-year-folder-note');
  if (!note) return;
  note.textContent = text;
  note.classList.toggle('settings-problem', problem);
}

// Where the years are now, as the host reads the settings file.
async function showYearFolder() {
  const value = byId('settings-year-folder');
  if (!value) return;
  let status;
  try {
    status = await invokeHost('year_folder_status', {});
  } catch (error) {
    showNote(`Årsmappen kunde inte läsas: ${errorText(error)}`, true);
    return;
  }
  value.textContent = status.named ? status.folder : `Appens datamapp (${status.folder})`;
  value.title = status.folder;
  if (status.problem) showNote(`Årsfilerna kan inte läsas eller sparas: ${status.problem}`, true);
}

async function chooseYearFolder(record, onMoved) {
  if (moving) return;
  moving = true;
  try {
    const to = await pickYearFolder();
    if (to === null) return;
    const text = await moveYearFiles(to, record, onMoved);
    showNote(text, false);
    reportStatus({ topic: 'year-folder', level: 'notice', text });
  } catch (error) {
    const text = `${MOVE_FAILED} ${errorText(error)}`;
    showNote(text, true);
    reportStatus({ topic: 'year-folder', level: 'notice', text });
  } finally {
    moving = false;
    await showYearFolder();
  }
}

// The chosen folder, or null when cancelled. A dialog that could not open
// counts as a cancel: nothing is changed.
async function pickYearFolder() {
  try {
    const path = await pickFolder(PICK_YEAR_FOLDER_TITLE);
    return typeof path === 'string' && path !== '' ? path : null;
  } catch (error) {
    console.error('Mappväljaren kunde inte öppnas:', error);
    return null;
  }
}

// Copies, switches and reads the shown year again; resolves to what the user
// is told. Rejects with why when nothing switched. A change still waiting is
// written first, into the old folder, so that the copy carries it.
export async function moveYearFiles(to, { getSettings, saveSettings }, onMoved) {
  const settings = getSettings();
  if (!settings) throw new Error('inställningarna är inte lästa');
  const unsaved = await flushPendingSave();
  if (unsaved !== null) throw new Error(`ändringarna är inte sparade (${unsaved})`);
  const copied = await invokeHost('move_year_folder', { to });
  const hadPath = Object.hasOwn(settings, 'year_path');
  const before = settings.year_path;
  settings.year_path = to;
  try {
    await saveSettings(settings);
  } catch (error) {
    // The settings on disk still name the old folder: so must the record.
    if (hadPath) settings.year_path = before;
    else delete settings.year_path;
    throw error;
  }
  if (typeof onMoved === 'function') await onMoved();
  return movedText(copied, to);
}

function movedText(copied, to) {
  if (!Array.isArray(copied?.years) || copied.years.length === 0) {
    return `Årsfilerna sparas nu i ${to}.`;
  }
  return `Årsfilerna kopierades till ${to}. De gamla filerna finns kvar i ${copied.from}.`;
}
