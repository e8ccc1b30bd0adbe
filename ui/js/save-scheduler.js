// Writing the year document: when a change is written, what a failed write
// does, the backup copy's reports, and the change the host holds until its
// save lands.
//
// Longer than most modules on purpose: the write, its retries, its refusal
// by a year changed elsewhere and the held change all decide together
// whether a change is written, and split apart they would share that state.
//
// A change is written SAVE_DELAY_MS after the last one, and never later than
// SAVE_MAX_WAIT_MS after the first one not yet written, however long the
// typing goes on. A failed write keeps the change pending and tries again
// later, sooner when the user changes something or the host says the folders
// may take writes again.
//
// Only the change gateway says that a change happened (changeHappened):
// every change then has its undo step and its report, and none is written
// without being counted. Anyone may ask for what is there to be written now.
//
// The timer functions are looked up at the moment they are used, never
// captured at import, so that tests may install their own.

import { isRecord } from './records.js';
import { writeYearText } from './year-text.js';
import { errorText, hostTakesCommands, invokeHost, listenToHost } from './host-adapter.js';
import { keepRevision, revisionForSave, withRevision } from './revision-head.js';
import { reportStatus } from './status-hub.js';
import { liveDocument, noteYearWritten } from './year-document.js';
import {
  choiceReason,
  describeSetAside,
  mustSetAside,
  setAsideYearFile,
  unreadReason,
} from './year-set-aside.js';

const SAVE_DELAY_MS = 500;
const SAVE_MAX_WAIT_MS = 2000;
// The pauses before each retry, the last repeating: a disk mended a moment
// ago should not leave a change waiting much longer than that.
const RETRY_DELAYS_MS = [1000, 2000, 5000];
export const SAVE_ERROR = 'Kunde inte spara:';

// Counts changes, so that a save knows whether what it wrote is the latest.
let changeCount = 0;
let savedCount = 0;
let saveTimeout = null;
// Runs from the first change not yet written until a save starts.
let maxWaitTimeout = null;
let failedSaves = 0;
let lastSaveError = null;
// Saves under way, so that a flush at close can wait for all of them.
const savesInFlight = new Set();

// The host refuses to replace a year file that changed since the page last
// read it: a year from another computer landed. The sync then takes it in
// and writes the merge, which carries what waited here.
export const YEAR_CHANGED_TEXT = 'Årsfilen har ändrats sedan den lästes';
let onYearChanged = () => Promise.resolve();
export function whenYearChanged(handler) {
  onYearChanged = handler;
}

// Holds on saves: while the sync takes a year in, no save may write the
// document it is about to replace or the file it has not yet read. A save
// asked for meanwhile waits, and then writes the document as it is.
let holds = 0;
let freed = [];

// Answers the function that lets go; calling it again does nothing.
export function holdSaves() {
  holds += 1;
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    holds -= 1;
    if (holds === 0) for (const resume of freed.splice(0)) resume();
  };
}

function whenSavesFree() {
  return holds === 0 ? null : new Promise((resume) => freed.push(resume));
}

export function hasUnsavedChanges() {
  return changeCount !== savedCount;
}

// The reason the latest change could not be written, or null.
export function unsavedReason() {
  return hasUnsavedChanges() ? lastSaveError : null;
}

function setSaveTimer(delay) {
  if (saveTimeout !== null) globalThis.clearTimeout(saveTimeout);
  saveTimeout = globalThis.setTimeout(onSaveTimer, delay);
}

function onSaveTimer() {
  saveTimeout = null;
  saveData();
}

function onMaxWait() {
  maxWaitTimeout = null;
  if (saveTimeout !== null) globalThis.clearTimeout(saveTimeout);
  saveTimeout = null;
  saveData();
}

// For the change gateway only: the document has changed. The change is
// written after the save's delay, or with `writeNow` at once; then the
// answer is the promise saveData gives.
export function changeHappened({ writeNow = false } = {}) {
  changeCount += 1;
  holdPendingChangeSoon();
  if (writeNow) return saveData();
  setSaveTimer(SAVE_DELAY_MS);
  if (maxWaitTimeout === null) maxWaitTimeout = globalThis.setTimeout(onMaxWait, SAVE_MAX_WAIT_MS);
  return null;
}

// Forgets changes whose writes failed: the document they belonged to is
// being replaced (the caller has flushed what it wanted kept). A save timer
// still running writes whichever document is current when it fires.
export function forgetPendingChanges() {
  savedCount = changeCount;
  failedSaves = 0;
  if (lastSaveError !== null) reportStatus({ topic: 'save', level: 'clear' });
  lastSaveError = null;
}

// ---------------------------------------------------------------------------
// The backup copy

function describeBackup(answer) {
  if (answer?.backup !== 'failed') return null;
  return `Backupkopian kunde inte skrivas: ${answer.reason ?? 'okänt fel'}`;
}

// True while the last backup copy failed: a retry then writes again even
// when nothing is pending, so that a copy lands.
let backupFailing = false;

export function reportBackup(answer) {
  const text = describeBackup(answer);
  backupFailing = text !== null;
  if (text) {
    listenForStorage();
    const recreate = answer.recreate === true ? { actions: [RECREATE_BACKUP_ACTION] } : {};
    reportStatus({ topic: 'backup', level: 'error', text, ...recreate });
  } else reportStatus({ topic: 'backup', level: 'clear' });
}

// A backup folder gone from the drive its copies were written to (a drive
// not connected, say) is never made again unasked: an empty folder made on
// whatever now stands there would pass for the backup.
export const RECREATE_BACKUP_LABEL = 'SKAPA BACKUPMAPPEN IGEN';
const RECREATE_BACKUP_ACTION = Object.freeze({
  label: RECREATE_BACKUP_LABEL,
  run: () => recreateBackupFolder(),
});

// Makes "Slantfors Backup" in the chosen folder again, then writes the shown
// year so that a copy lands; the failure is said until one does. Rejects
// with the host's reason when the folder cannot be made.
export async function recreateBackupFolder() {
  await invokeHost('recreate_backup_folder', {});
  return saveData();
}

// The bridge listened to for "storage-ready", which the host sends after a
// failed write once the data or backup folder may take writes again.
let storageBridge = null;

function listenForStorage() {
  const bridge = globalThis.host;
  if (storageBridge === bridge) return;
  if (listenToHost('storage-ready', retryNow) !== null) storageBridge = bridge;
}

// What waits for a retry is written at once, not after the pause.
function retryNow() {
  if (!hasUnsavedChanges() && !backupFailing) return;
  if (saveTimeout !== null) globalThis.clearTimeout(saveTimeout);
  saveTimeout = null;
  saveData();
}

// A year file that was no plain file (a link, a device) was moved out of
// the year folder before the save, never written through.
function reportSetAsideEntry(year, answer) {
  const entry = answer?.setAside;
  if (!entry || typeof entry.name !== 'string') return;
  reportStatus({
    topic: `set-aside-entry-${year}`,
    level: 'error',
    text: `Årsfilen för ${year} var ingen vanlig fil (en länk eller en enhet) och skrevs inte igenom. Den flyttades till ${entry.movedTo}, och året sparades som en vanlig fil.`,
  });
}

// ---------------------------------------------------------------------------
// Writing

function saveSucceeded(count) {
  changedRefusals = 0;
  if (count > savedCount) savedCount = count;
  if (lastSaveError !== null) {
    lastSaveError = null;
    failedSaves = 0;
    reportStatus({ topic: 'save', level: 'clear' });
  }
}

// The arrivals taken in after a refusal, each with the write that follows.
const yearChangesTaken = new Set();

// Refusals in a row of a file that changed since read; a few are a year
// landing at the moment of the save, more would be a fault that must show.
let changedRefusals = 0;
const CHANGED_REFUSALS_TAKEN = 3;

function saveFailed(error, count) {
  if (errorText(error) === YEAR_CHANGED_TEXT && changedRefusals < CHANGED_REFUSALS_TAKEN) {
    changedRefusals += 1;
    const handling = onYearChanged().then(() => (hasUnsavedChanges() ? saveData() : true));
    yearChangesTaken.add(handling);
    handling.finally(() => yearChangesTaken.delete(handling));
    return;
  }
  console.error(SAVE_ERROR, error);
  // A write of what is already stored loses nothing when it fails.
  if (count === savedCount) return;
  lastSaveError = errorText(error);
  listenForStorage();
  const delay = RETRY_DELAYS_MS[Math.min(failedSaves, RETRY_DELAYS_MS.length - 1)];
  failedSaves += 1;
  reportStatus({
    topic: 'save',
    level: 'error',
    text: `${SAVE_ERROR} ${lastSaveError}. Ändringarna finns kvar här och sparas så snart det går.`,
  });
  // A change made meanwhile has its own timer; only an idle failure waits.
  if (saveTimeout === null && hasUnsavedChanges()) setSaveTimer(delay);
}

async function writeYear(year) {
  // Taken before the first wait, so the text is the document as it is now.
  // The revision goes into the text only: the document keeps what it was
  // loaded with, so that undo steps and comparisons see the user's changes.
  const plain = writeYearText({ ...liveDocument(), revision: undefined });
  const revision = revisionForSave(plain);
  const text = withRevision(plain, revision);
  const count = changeCount;
  try {
    const awaiting = choiceReason(year);
    if (awaiting !== null) {
      lastSaveError = awaiting;
      return false;
    }
    const unread = unreadReason(year);
    if (unread !== null) throw new Error(unread);
    if (mustSetAside(year)) {
      const result = await setAsideYearFile(year);
      if (result.error !== undefined) throw new Error(describeSetAside(result));
      console.warn(`Året ${year}: ${describeSetAside(result)}`);
    }
    const replacing = replaceChanged ? { replaceChanged: true } : {};
    replaceChanged = false;
    const answer = await invokeHost('save_data', { year, data: text, ...replacing });
    reportBackup(answer);
    reportSetAsideEntry(year, answer);
    noteYearWritten(year);
    keepRevision(year, revision, text);
    saveSucceeded(count);
    if (!hasUnsavedChanges()) dropPendingChange(year);
    return true;
  } catch (error) {
    saveFailed(error, count);
    return false;
  }
}

// Writes the whole current document now; never rejects, resolves to whether
// it was written. The text is taken at the call, so of two saves under way
// the later one carries the newer state.
export function saveData() {
  const data = liveDocument();
  if (!data) return Promise.resolve(true);
  const free = whenSavesFree();
  if (free !== null) {
    const waiting = free.then(() => saveData());
    savesInFlight.add(waiting);
    waiting.finally(() => savesInFlight.delete(waiting));
    return waiting;
  }
  // What is written now is the latest state: the longest wait starts over.
  if (maxWaitTimeout !== null) globalThis.clearTimeout(maxWaitTimeout);
  maxWaitTimeout = null;
  const run = writeYear(data.year);
  savesInFlight.add(run);
  run.finally(() => savesInFlight.delete(run));
  return run;
}

// Writes what is pending now, its timers stopped: the sync's own write.
export function writeNow() {
  if (saveTimeout !== null) globalThis.clearTimeout(saveTimeout);
  saveTimeout = null;
  return saveData();
}

// The next write replaces whatever the year folder holds, changed since it
// was read or gone: the user chose to write the year as shown back.
let replaceChanged = false;
export function writeOverChanged() {
  replaceChanged = true;
  return writeNow();
}

// Forgets a change that a year taken in as it is made moot: the document it
// belonged to is replaced, and what it held is in the year taken in (a
// change of ours not yet written is merged, never reloaded over).
export function dropMootChanges() {
  if (saveTimeout !== null) globalThis.clearTimeout(saveTimeout);
  if (maxWaitTimeout !== null) globalThis.clearTimeout(maxWaitTimeout);
  saveTimeout = null;
  maxWaitTimeout = null;
  forgetPendingChanges();
}

// Writes a pending change at once and waits for every save under way, so
// that closing the window, a restore or a year switch loses nothing.
// Resolves to null when everything is written, or to the reason it is not.
export async function flushPendingSave() {
  if (saveTimeout !== null) {
    globalThis.clearTimeout(saveTimeout);
    saveTimeout = null;
    saveData();
  }
  await savesUnderWay();
  // A change whose write failed waits for its retry: try it once more now.
  if (hasUnsavedChanges()) {
    saveData();
    await savesUnderWay();
  }
  return unsavedReason();
}

// Every save under way, and every year taken in after a refusal with the
// write that carries what waited here.
async function savesUnderWay() {
  while (savesInFlight.size > 0 || yearChangesTaken.size > 0) {
    await Promise.all([...savesInFlight, ...yearChangesTaken]);
  }
}

// ---------------------------------------------------------------------------
// The change not yet saved, held by the host
//
// A save waits up to SAVE_MAX_WAIT_MS. Should the page's process end
// meanwhile, the host still holds the latest change, and the page loaded
// again offers it back. The text is handed over a moment after the frame
// that shows the change, once for all the changes made until then: taking a
// large year's text costs as much as a frame, and neither the commit, its
// frame nor the next keys wait for it.
const HOLD_DELAY_MS = 100;

// The change count whose text the host holds, or null when it holds none.
let heldCount = null;
// The hand-over waiting for the frame, then for the frame to be out.
let holdFrame = null;
let holdTimer = null;

// Changes made in one frame are handed over once, after the last of them.
function holdPendingChangeSoon() {
  if (!hostTakesCommands()) return;
  cancelHold();
  const afterFrame = () => {
    holdFrame = null;
    holdTimer = globalThis.setTimeout(holdPendingChange, HOLD_DELAY_MS);
  };
  if (typeof globalThis.requestAnimationFrame === 'function') {
    holdFrame = globalThis.requestAnimationFrame(afterFrame);
  } else {
    afterFrame();
  }
}

function cancelHold() {
  if (holdFrame !== null) globalThis.cancelAnimationFrame(holdFrame);
  if (holdTimer !== null) globalThis.clearTimeout(holdTimer);
  holdFrame = null;
  holdTimer = null;
}

function holdPendingChange() {
  holdTimer = null;
  const data = liveDocument();
  if (!data || !hasUnsavedChanges() || heldCount === changeCount) return;
  heldCount = changeCount;
  const held = { year: data.year, data: writeYearText(data) };
  invokeHost('hold_pending_change', held).catch((error) => {
    console.warn('Ändringen kunde inte lämnas till värdprogrammet:', errorText(error));
  });
}

// Every change is written: the host holds nothing of the year any longer.
function dropPendingChange(year) {
  cancelHold();
  if (heldCount === null) return;
  heldCount = null;
  invokeHost('drop_pending_change', { year }).catch(() => {});
}

// What the host held when the page's process ended, asked once at a start
// after that: {year, data}, or null when it held nothing. The host forgets it
// with the answer.
export async function takeHeldChange() {
  try {
    const held = await invokeHost('take_pending_change', {});
    if (!isRecord(held) || !Number.isInteger(held.year) || typeof held.data !== 'string') {
      return null;
    }
    return { year: held.year, data: held.data };
  } catch {
    return null;
  }
}

// True when the held change is not what its year's file holds: its save did
// not land.
export async function heldChangeIsMissing({ year, data }) {
  try {
    return (await invokeHost('load_data', { year })) !== data;
  } catch {
    return true;
  }
}
