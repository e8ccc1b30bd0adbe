// The document store: the one current year document, its loading and saving
// through the host, the undo and redo history, the records that derive
// amounts (templates, links, merges, savings sums), the categories and the
// selection. Every call to the host goes through this module.
//
// Only this module changes the year document. Each change is a command that
// takes the undo step it needs, schedules the save and answers what the
// caller must know to draw the result once (a column that now shows more
// rows, say); nothing it hands out is meant to be written by its callers.
//
// The host bridge (globalThis.host) and the timer functions are looked up at
// the moment they are used, never captured at import, so that the page's
// bridge may arrive late and tests may install their own.

import {
  MONTHS,
  MONTH_NAMES,
  MAX_ROWS,
  DEFAULT_CATEGORIES,
  OLD_CATS,
  SPAR_COLUMNS,
  amountOf,
  calcVisibleRows,
  createEmptyEntry,
  createEmptyMonth,
  createDefaultData,
  dateForAmount,
  entryHasData,
  isAmountInRange,
  isRecord,
  isSparId,
  migrateData,
  normalizeData,
  own,
  readPastedLine,
  removeWhere,
  roundTwoDecimals,
  sparColumnOf,
  textOf,
  todayStr,
  calcYearSummary,
  SPAR_HEADINGS,
  readYearText,
  uncountedCells,
  writeYearText,
} from './calculator.js';
import { buildExportModel } from './export-model.js';
import { nextYearFrom, savingsLeft } from './next-year.js';

// The year document's format lives with the other pure functions; the rest
// of the interface reaches it through the store.
export {
  MONTHS,
  MONTH_NAMES,
  MAX_ROWS,
  DEFAULT_CATEGORIES,
  OLD_CATS,
  SPAR_COLUMNS,
  createEmptyEntry,
  createEmptyMonth,
  createDefaultData,
  migrateData,
  normalizeData,
  todayStr,
};

// ---------------------------------------------------------------------------
// Constants

export const MAX_UNDO = 50;

const SAVE_DELAY_MS = 500;
const LOAD_ERROR = 'Kunde inte ladda data:';
const SAVE_ERROR = 'Kunde inte spara:';

// ---------------------------------------------------------------------------
// Module state

let currentData = null;
let saveTimeout = null;
const undoStack = [];
const redoStack = [];
const selectedCells = [];
let anchorCell = null;

// Saves under way, so that a flush at close can wait for all of them.
const savesInFlight = new Set();
// Years whose stored text failed to load and has not yet been set aside:
// nothing may be written for them until it has been.
const yearsToSetAside = new Set();
// One set-aside request per year at a time.
const setAsideRuns = new Map();

// ---------------------------------------------------------------------------
// Small helpers

function sameRow(a, b) {
  return Number(a) === Number(b);
}

// The entry at `row` of `rows`, or null when there is none.
function rowOf(rows, row) {
  const index = Number(row);
  if (!Array.isArray(rows) || !Number.isInteger(index)) return null;
  if (index < 0 || index >= rows.length) return null;
  return isRecord(rows[index]) ? rows[index] : null;
}

function monthRow(month, catId, row) {
  if (!currentData) return null;
  return rowOf(own(own(currentData.months, month), catId), row);
}

function sparRow(column, row) {
  if (!currentData || !SPAR_COLUMNS.includes(column)) return null;
  return rowOf(own(currentData.spar, column), row);
}

// ---------------------------------------------------------------------------
// Status reports: what the user must know, for the page's status line
//
// A report is {topic, level, text, action}; level 'error' stays until a later
// report of the same topic clears it (level 'clear'), 'notice' is shown once.
// `action`, when given, is {label, run}: a button on the line.

const statusListeners = new Set();

export function onStatus(listener) {
  statusListeners.add(listener);
  return () => statusListeners.delete(listener);
}

export function reportStatus(report) {
  for (const listener of [...statusListeners]) {
    try {
      listener(report);
    } catch (error) {
      console.error(error);
    }
  }
}

// ---------------------------------------------------------------------------
// Host bridge

const NO_HOST = 'ingen förbindelse med värdprogrammet';

// The page's bridge object with `method`, or an error saying there is none.
function hostWith(method) {
  const bridge = globalThis.host;
  if (!bridge || typeof bridge[method] !== 'function') throw new Error(NO_HOST);
  return bridge;
}

export async function invokeHost(command, args) {
  return hostWith('invoke').invoke(command, args);
}

// The folder the user chose in the host's dialog, or null when cancelled.
export async function pickFolder(title) {
  return hostWith('pickFolder').pickFolder(title);
}

// Runs `handler` for every host event of that name. Answers the host's
// promise of a function that stops it, or null when there is no bridge.
export function listenToHost(event, handler) {
  if (typeof globalThis.host?.listen !== 'function') return null;
  return globalThis.host.listen(event, handler);
}

// Hands the backdrop's look to the host, which draws it. Nothing without a
// bridge: the page then shows no backdrop.
export function showBackdrop(look) {
  if (typeof globalThis.host?.setBackdrop !== 'function') return Promise.resolve(null);
  return globalThis.host.setBackdrop(look);
}

// The page's last word before the window closes; the host waits for the
// promise `fn` returns. False when there is no bridge to register with.
export function beforeHostCloses(fn) {
  if (typeof globalThis.host?.onBeforeClose !== 'function') return false;
  globalThis.host.onBeforeClose(fn);
  return true;
}

// A rejection as the text the user is shown.
export function errorText(error) {
  if (typeof error === 'string') return error;
  return error && typeof error.message === 'string' ? error.message : String(error);
}

// Moves the year file aside. The host answers {setAside, backupKept}: the
// file's new name (null when there was none) and where the backup copy of
// the year was kept before any later save could mirror over it. Until this
// succeeds the year stays in yearsToSetAside, which holds back every save.
function setAsideYearFile(year) {
  if (setAsideRuns.has(year)) return setAsideRuns.get(year);
  const run = invokeHost('set_aside_year_file', { year })
    .then(
      (answer) => {
        yearsToSetAside.delete(year);
        return {
          name: typeof answer?.setAside === 'string' ? answer.setAside : null,
          backupKept: typeof answer?.backupKept === 'string' ? answer.backupKept : null,
        };
      },
      (error) => ({ error: errorText(error) }),
    )
    .finally(() => setAsideRuns.delete(year));
  setAsideRuns.set(year, run);
  return run;
}

function describeSetAside(result) {
  if (result.error !== undefined) {
    return `den sparade texten kunde inte läggas undan (${result.error}); året sparas inte förrän det gått`;
  }
  if (result.name === null) return 'ingen årsfil fanns att lägga undan';
  return `den sparade texten ligger kvar som "${result.name}"`;
}

// ---------------------------------------------------------------------------
// Load

// The stored text as a document of `year`, or null when there is none: the
// host answers the text "null" for a year without a file. Every other text
// that is not a year document throws, so that it is set aside like text that
// does not parse; a file holding 0 or false is damaged, not empty.
function documentFrom(text, year) {
  const parsed = readYearText(text);
  if (parsed === null) return null;
  normalizeData(migrateData(parsed));
  // A file copied from another year must never overwrite that year.
  parsed.year = year;
  return parsed;
}

function adopt(data) {
  currentData = data;
  applyTemplates();
  applySparSums();
}

// Forgets changes whose writes failed: the document they belonged to is
// being replaced (the caller has flushed what it wanted kept). A save timer
// still running writes whichever document is current when it fires.
function forgetPendingChanges() {
  savedCount = changeCount;
  failedSaves = 0;
  if (lastSaveError !== null) reportStatus({ topic: 'save', level: 'clear' });
  lastSaveError = null;
}

export async function loadData(year) {
  leaveKeptOffers(year);
  forgetPendingChanges();
  shownYearUnstored = false;
  previousYear = null;
  try {
    const stored = documentFrom(await invokeHost('load_data', { year }), year);
    if (stored) adopt(stored);
    else currentData = createDefaultData(year);
    shownYearUnstored = stored === null;
    // What is stored for the year could be read (or there is nothing), so a
    // save can no longer destroy anything unread.
    yearsToSetAside.delete(year);
    reportStatus({ topic: `year-${year}`, level: 'clear' });
    if (stored) tellUncountedAmounts(stored);
  } catch (error) {
    // Guard the year before any await: a save may run while we wait.
    yearsToSetAside.add(year);
    currentData = createDefaultData(year);
    const result = await setAsideYearFile(year);
    console.error(LOAD_ERROR, error, `(${describeSetAside(result)})`);
    await reportUnreadableYear(year, result);
  }
  return currentData;
}

// Amounts a file holds that no sum can count are shown as "?"; the user is
// told where, by the first few cells.
const UNCOUNTED_NAMED = 3;

function uncountedCellName(data, { month, catId, row }) {
  if (month === null) return `${SPAR_HEADINGS[sparColumnOf(catId)]}, rad ${row + 1} (sparande)`;
  const category = data.categories.find((candidate) => candidate.id === catId);
  return `${textOf(category?.name)}, rad ${row + 1} (${MONTH_NAMES[month].toLowerCase()})`;
}

function tellUncountedAmounts(data) {
  const cells = uncountedCells(data);
  if (cells.length === 0) return;
  const named = cells.slice(0, UNCOUNTED_NAMED).map((cell) => uncountedCellName(data, cell));
  const more = cells.length - named.length;
  reportStatus({
    topic: 'uncounted',
    level: 'notice',
    text: `Belopp som inte kan räknas visas som ?: ${named.join('; ')}${more > 0 ? ` och ${more} till` : ''}.`,
  });
}

// A readable backup copy of the year, as a document; null when there is none.
async function backupDocument(year) {
  try {
    return documentFrom(await invokeHost('load_backup_copy', { year }), year);
  } catch {
    return null;
  }
}

async function reportUnreadableYear(year, result) {
  const where =
    result.error !== undefined
      ? `Den kunde inte läggas undan (${result.error}), så året sparas inte.`
      : result.name !== null
        ? `Den ligger kvar som "${result.name}".`
        : '';
  const backup = await backupDocument(year);
  const text =
    `Årsfilen för ${year} kunde inte läsas. ${where}${backup ? ' En läsbar backup finns.' : ''}`.trim();
  if (backup) offerKeptYear(year, text);
  else reportStatus({ topic: `year-${year}`, level: 'error', text, action: null });
}

// Puts the backup copy of the shown year in place of what is shown, as one
// undo step, and writes it at once. Resolves to true when it was restored.
export async function restoreYearFromBackup(year) {
  const backup = await backupDocument(year);
  if (!backup || !currentData || currentData.year !== year) return false;
  snapshot();
  adopt(backup);
  noteChange();
  reportStatus({ topic: `year-${year}`, level: 'clear' });
  reportStatus({ topic: 'restore', level: 'notice', text: `${year} återställt från backup.` });
  await saveData();
  return true;
}

// ---------------------------------------------------------------------------
// Kept copies
//
// Before a year file that cannot be read is set aside, the host keeps the
// year's backup copy as "slantfors-<år>.json.kept-<stamp>", out of reach of
// the mirror. While one is kept, every load of the year offers it back until
// the user chooses: restore the year from it, or keep the new year. Either
// choice settles the kept copies into the dated history, where they can
// still be restored, so the offer does not come back.

const RESTORE_KEPT_LABEL = 'ÅTERSTÄLL';
const KEEP_NEW_LABEL = 'BEHÅLL DET NYA ÅRET';
const KEPT_TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', {
  dateStyle: 'medium',
  timeStyle: 'short',
});

// Years whose kept copy the status line offers now.
const keptOffers = new Set();
// The year whose load just offered its backup as unreadable: its offer is
// already on the line, with the reason.
let offeredAtLoad = null;

// A load starts: the offer of a year that will no longer be shown goes, since
// its choices act on the shown year.
function leaveKeptOffers(year) {
  offeredAtLoad = null;
  for (const offered of keptOffers) {
    if (offered === year) continue;
    keptOffers.delete(offered);
    reportStatus({ topic: `year-${offered}`, level: 'clear' });
  }
}

// An error that only a choice puts away.
function offerKeptYear(year, text) {
  keptOffers.add(year);
  offeredAtLoad = year;
  reportStatus({
    topic: `year-${year}`,
    level: 'error',
    text,
    dismissable: false,
    actions: [
      { label: RESTORE_KEPT_LABEL, run: () => restoreKeptYear(year) },
      { label: KEEP_NEW_LABEL, run: () => settleKeptCopies(year) },
    ],
  });
}

async function restoreKeptYear(year) {
  if (!(await restoreYearFromBackup(year))) {
    throw new Error(`ingen läsbar kopia av ${year} att återställa`);
  }
  await settleKeptCopies(year);
}

// Moves the year's kept copies into its dated history; rejects with the
// host's reason, and the offer then stays.
export async function settleKeptCopies(year) {
  await invokeHost('settle_kept_copies', { year });
  keptOffers.delete(year);
  reportStatus({ topic: `year-${year}`, level: 'clear' });
}

// Offers the shown year's newest kept copy when there is one that reads.
// Asked once the year is drawn, so that the sheet never waits for it; never
// rejects. Resolves to whether the offer was made.
export async function offerKeptCopy(year) {
  if (currentData?.year !== year || offeredAtLoad === year) return false;
  let versions;
  try {
    versions = await invokeHost('list_year_versions', { year });
  } catch (error) {
    console.warn(`Sparade kopior av ${year} kunde inte listas:`, error);
    return false;
  }
  const kept = (Array.isArray(versions) ? versions : []).filter((version) => version?.kept);
  if (kept.length === 0) return false;
  const newest = Math.max(...kept.map((version) => Number(version.time)));
  if (!(await backupDocument(year)) || currentData?.year !== year) return false;
  const where = Number.isFinite(newest)
    ? `sparades undan ${KEPT_TIME_FORMAT.format(newest * 1000)} och finns kvar`
    : 'finns kvar';
  offerKeptYear(
    year,
    `Årsfilen för ${year} kunde inte läsas vid en tidigare start. Backupen av året ${where}.`,
  );
  return true;
}

// ---------------------------------------------------------------------------
// A new year from the one before

// True while the shown year is the default document of a year that has no
// file: nothing was stored for it and nothing has been written since.
let shownYearUnstored = false;
// The year before the shown one as read for an offer: {year, previous}, where
// `year` is the shown year it was read for.
let previousYear = null;

// What the shown year can start from, or null: only a year without a file of
// its own, whose previous year has a file that reads. Answers {year,
// fromYear, savingsLeft}, the last being that year's KVAR PÅ SPAR. The
// previous year's file is only read.
export async function newYearOffer() {
  previousYear = null;
  const year = currentData?.year;
  if (!shownYearUnstored || !Number.isInteger(year)) return null;
  let previous;
  try {
    previous = documentFrom(await invokeHost('load_data', { year: year - 1 }), year - 1);
  } catch (error) {
    // An unreadable year is set aside and told about when it is shown itself.
    console.warn(`Året ${year - 1} kunde inte läsas som grund för ${year}:`, error);
    return null;
  }
  // The shown year may have changed, or been written, while we waited.
  if (!previous || !shownYearUnstored || currentData?.year !== year) return null;
  previousYear = { year, previous };
  return { year, fromYear: year - 1, savingsLeft: savingsLeft(previous) };
}

// Starts the shown year once: from the year before that newYearOffer read
// (`fromPrevious`), with its KVAR PÅ SPAR as the first deposit when
// `openingBalance`, or else as the empty year it is. Either way the year is
// written at once, so that its file exists and nothing is offered again. No
// undo step: there is nothing before it to go back to. Resolves to whether
// the year was written; false when there was nothing to start.
export async function startNewYear({ fromPrevious = false, openingBalance = false } = {}) {
  const year = currentData?.year;
  if (!shownYearUnstored) return false;
  shownYearUnstored = false;
  if (fromPrevious && previousYear?.year === year) {
    const { previous } = previousYear;
    const balance = openingBalance ? savingsLeft(previous) : 0;
    adopt(nextYearFrom(previous, year, { openingBalance: balance }));
  }
  previousYear = null;
  noteChange();
  return saveData();
}

// ---------------------------------------------------------------------------
// Save
//
// A change is written SAVE_DELAY_MS after the last one, and never later than
// SAVE_MAX_WAIT_MS after the first one not yet written, however long the
// typing goes on. A failed write keeps the change pending and tries again
// later, sooner when the user changes something or the host says the folders
// may take writes again.

const SAVE_MAX_WAIT_MS = 2000;
// The pauses before each retry, the last repeating: a disk mended a moment
// ago should not leave a change waiting much longer than that.
const RETRY_DELAYS_MS = [1000, 2000, 5000];

// Counts changes, so that a save knows whether what it wrote is the latest.
let changeCount = 0;
let savedCount = 0;
// Runs from the first change not yet written until a save starts.
let maxWaitTimeout = null;
let failedSaves = 0;
let lastSaveError = null;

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

function noteChange() {
  changeCount += 1;
  holdPendingChangeSoon();
}

export function scheduleSave() {
  noteChange();
  setSaveTimer(SAVE_DELAY_MS);
  if (maxWaitTimeout === null) maxWaitTimeout = globalThis.setTimeout(onMaxWait, SAVE_MAX_WAIT_MS);
}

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

function saveSucceeded(count) {
  if (count > savedCount) savedCount = count;
  if (lastSaveError !== null) {
    lastSaveError = null;
    failedSaves = 0;
    reportStatus({ topic: 'save', level: 'clear' });
  }
}

function saveFailed(error, count) {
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
  const text = writeYearText(currentData);
  const count = changeCount;
  try {
    if (yearsToSetAside.has(year)) {
      const result = await setAsideYearFile(year);
      if (result.error !== undefined) throw new Error(describeSetAside(result));
      console.warn(`Året ${year}: ${describeSetAside(result)}`);
    }
    reportBackup(await invokeHost('save_data', { year, data: text }));
    if (currentData?.year === year) shownYearUnstored = false;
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
  if (!currentData) return Promise.resolve(true);
  // What is written now is the latest state: the longest wait starts over.
  if (maxWaitTimeout !== null) globalThis.clearTimeout(maxWaitTimeout);
  maxWaitTimeout = null;
  const run = writeYear(currentData.year);
  savesInFlight.add(run);
  run.finally(() => savesInFlight.delete(run));
  return run;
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

async function savesUnderWay() {
  while (savesInFlight.size > 0) await Promise.all([...savesInFlight]);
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
  if (typeof globalThis.host?.invoke !== 'function') return;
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
  if (!currentData || !hasUnsavedChanges() || heldCount === changeCount) return;
  heldCount = changeCount;
  const held = { year: currentData.year, data: writeYearText(currentData) };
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

// Puts the held document in place of the shown year, as one undo step, and
// writes it at once (a write that fails is told and retried as any save).
// Resolves to whether it was put back; throws when the held text cannot be
// read.
export async function restoreHeldChange({ year, data }) {
  if (!currentData || currentData.year !== year) return false;
  const held = documentFrom(data, year);
  if (!held) return false;
  snapshot();
  adopt(held);
  noteChange();
  await saveData();
  return true;
}

// ---------------------------------------------------------------------------
// Undo and redo

export function snapshot() {
  if (!currentData) return;
  undoStack.push(historyStep(currentData, undoStack.at(-1)));
  if (undoStack.length > MAX_UNDO) undoStack.shift();
  redoStack.length = 0;
}

function stepHistory(from, to) {
  if (!currentData || from.length === 0) return false;
  to.push(historyStep(currentData, from.at(-1)));
  currentData = documentOf(from.pop());
  noteChange();
  saveData();
  return true;
}

// A step of the history is the document as JSON text, kept in parts: each
// field of the document, and each month on its own. A part that reads as the
// same part of the step before keeps that step's text, so that fifty steps
// of a large year hold a month they did not change once, not fifty times.
function historyStep(data, before) {
  return textParts(data, before, 'months');
}

// `split` names the field whose own fields are parts of their own.
function textParts(object, before, split = null) {
  const earlier = new Map(Array.isArray(before) ? before : []);
  const parts = [];
  for (const key of Object.keys(object)) {
    const value = object[key];
    if (key === split && isRecord(value)) {
      parts.push([key, textParts(value, earlier.get(key))]);
      continue;
    }
    // What JSON leaves out of an object (an undefined field) stays out.
    const text = JSON.stringify(value);
    const previous = earlier.get(key);
    if (text !== undefined) parts.push([key, text === previous ? previous : text]);
  }
  return parts;
}

// The document a step holds. Read part by part: a large year parses in a
// third of the time its whole text takes. Each field is the step's own, as
// JSON reading makes it, even one named like the prototype.
function documentOf(parts) {
  return Object.fromEntries(
    parts.map(([key, part]) => [
      key,
      typeof part === 'string' ? JSON.parse(part) : documentOf(part),
    ]),
  );
}

export function undo() {
  return stepHistory(undoStack, redoStack);
}

export function redo() {
  return stepHistory(redoStack, undoStack);
}

export function clearUndoHistory() {
  undoStack.length = 0;
  redoStack.length = 0;
}

// ---------------------------------------------------------------------------
// Document access

export function getData() {
  return currentData;
}

export function getEntry(catId, rowIndex, month) {
  if (!currentData) return null;
  if (isSparId(catId)) return sparRow(sparColumnOf(catId), rowIndex);
  if (!month) return null;
  return monthRow(month, catId, rowIndex);
}

// ---------------------------------------------------------------------------
// Paste: spreadsheet lines written downwards from one cell

// More lines than this at once is a mistake (a whole sheet on the clipboard),
// not a month of entries; the rest is left out and the caller says so.
export const PASTE_LINE_LIMIT = 1000;

// The column a paste at `target` writes into, or null.
function pasteColumn(target) {
  if (isSparId(target.catId)) {
    const column = sparColumnOf(target.catId);
    return SPAR_COLUMNS.includes(column) ? own(currentData.spar, column) : null;
  }
  return own(own(currentData.months, target.month), target.catId) ?? null;
}

// False when the line's amount is out of range; the entry keeps its amount.
function writePastedLine(entry, field, line) {
  const taken = readPastedLine(field, line);
  if (taken.desc !== undefined) entry.desc = taken.desc;
  if (taken.amount !== undefined) entry.amount = taken.amount;
  return taken.refused !== true;
}

// Writes `lines` into the rows from target.row down, as one undo step; the
// column grows by as many rows as the lines need, as typing grows it.
// Answers {pasted, leftOut, refused}: lines written, lines past the limit,
// and lines whose amount was out of range.
export function pasteLines(target, field, lines) {
  const column = currentData ? pasteColumn(target) : null;
  const first = Number(target.row);
  if (!Array.isArray(column) || !Number.isInteger(first) || first < 0) {
    return { pasted: 0, leftOut: 0, refused: 0 };
  }
  const taken = lines.slice(0, PASTE_LINE_LIMIT);
  snapshot();
  while (column.length < first + taken.length) column.push(createEmptyEntry());
  let refused = 0;
  taken.forEach((line, offset) => {
    const entry = rowOf(column, first + offset);
    if (entry && !writePastedLine(entry, field, line)) refused += 1;
  });
  scheduleSave();
  return { pasted: taken.length, leftOut: lines.length - taken.length, refused };
}

// ---------------------------------------------------------------------------
// Cell edits
//
// A cell names its row as the selection does: {catId, row, month}, a savings
// cell by its spar_ id alone.

const CELL_FIELDS = Object.freeze(['desc', 'amount', 'date']);

// The list a cell's row belongs to, or null.
function cellColumn(ref) {
  if (!currentData) return null;
  if (isSparId(ref.catId)) {
    const column = sparColumnOf(ref.catId);
    return SPAR_COLUMNS.includes(column) ? (own(currentData.spar, column) ?? null) : null;
  }
  const rows = own(own(currentData.months, ref.month), ref.catId);
  return Array.isArray(rows) ? rows : null;
}

// A drawn row always exists in the document; one past the end of a shorter
// list is made on its first edit, with the rows before it.
function cellEntry(column, row) {
  const index = Number(row);
  if (!Array.isArray(column) || !Number.isInteger(index) || index < 0) return null;
  while (column.length <= index) column.push(createEmptyEntry());
  return rowOf(column, index);
}

// What a cell commits: a description or a date as given, an amount with the
// automatic date (see dateForAmount). Takes no undo step of its own: the
// page takes one at the first keystroke of a visit to the cell. Answers
// {dated, filled}: whether the row's date changed with its amount, and
// whether the row now holds a description or an amount (a filled last row
// makes its column grow by one at the next drawing); null when nothing was
// stored (no such cell, or an amount out of range).
export function setCellField(ref, field, value) {
  const entry = cellEntry(cellColumn(ref), ref.row);
  if (!entry || !CELL_FIELDS.includes(field)) return null;
  if (field === 'amount' && !isAmountInRange(value)) return null;
  entry[field] = value;
  let dated = false;
  if (field === 'amount') {
    const date = dateForAmount(entry, value, todayStr(), isSparId(ref.catId));
    if (date !== null) {
      entry.date = date;
      dated = true;
    }
  }
  scheduleSave();
  return { dated, filled: entryHasData(entry) };
}

// Empties description, date and amount of every row of `cells` that exists,
// as one undo step. Templates, links and savings sums stay. False when there
// was nothing to clear.
export function clearRows(cells) {
  if (!currentData || cells.length === 0) return false;
  snapshot();
  for (const cell of cells) {
    const entry = getEntry(cell.catId, cell.row, cell.month);
    if (!entry) continue;
    entry.desc = '';
    entry.date = '';
    entry.amount = 0;
  }
  scheduleSave();
  return true;
}

// The lists a view's sheet draws, each made where it is missing.
function sheetColumns(view) {
  if (view === 'tot') return [];
  if (view === 'spar') {
    if (!isRecord(currentData.spar)) currentData.spar = {};
    return SPAR_COLUMNS.map((column) => ownList(currentData.spar, column));
  }
  // A key that names no month is drawn as the first month.
  const monthData = own(currentData.months, MONTHS.includes(view) ? view : MONTHS[0]);
  if (!isRecord(monthData)) return [];
  return currentData.categories.map((category) => ownList(monthData, category.id));
}

function ownList(record, key) {
  if (!Array.isArray(own(record, key))) record[key] = [];
  return record[key];
}

// Readies the document for drawing `view`: the savings sums are written again
// from their month rows, and every column of the sheet holds each row it
// shows (its last filled row and one empty row), so that a filled last row
// has a row to grow into. Neither takes an undo step or a save of its own;
// the next save writes them.
export function prepareSheet(view) {
  if (!currentData) return;
  applySparSums();
  for (const column of sheetColumns(view)) {
    const shown = calcVisibleRows(column);
    while (column.length < shown) column.push(createEmptyEntry());
  }
}

export function toggleMonthCompleted(month) {
  if (!currentData) return undefined;
  snapshot();
  const completed = !isMonthCompleted(month);
  currentData.completedMonths[month] = completed;
  scheduleSave();
  return completed;
}

export function isMonthCompleted(month) {
  return own(currentData?.completedMonths, month) === true;
}

// ---------------------------------------------------------------------------
// Templates: a description repeated in the same row of every month

// Keys of a category's templates that name `row` (keys are decimal texts).
function templateKeys(rows, row) {
  return Object.keys(rows).filter((key) => parseInt(key, 10) === Number(row));
}

export function addTemplate(catId, rowIndex, desc) {
  if (!currentData) return;
  snapshot();
  const templates = currentData.templates;
  if (!isRecord(own(templates, catId))) templates[catId] = {};
  const rows = templates[catId];
  const key = String(Number(rowIndex));
  for (const other of templateKeys(rows, rowIndex)) if (other !== key) delete rows[other];
  rows[key] = desc;
  applyTemplates();
  scheduleSave();
}

export function removeTemplate(catId, rowIndex) {
  if (!currentData) return;
  snapshot();
  const rows = own(currentData.templates, catId);
  // The emptied object stays: it is part of the stored document.
  if (isRecord(rows)) for (const key of templateKeys(rows, rowIndex)) delete rows[key];
  scheduleSave();
}

// Fills template texts into empty descriptions only; what the user wrote
// is never overwritten, and amounts and dates are never touched.
export function applyTemplates() {
  if (!currentData || !isRecord(currentData.templates)) return;
  for (const [catId, rows] of Object.entries(currentData.templates)) {
    if (!isRecord(rows)) continue;
    for (const [key, text] of Object.entries(rows)) {
      if (typeof text !== 'string' || text === '') continue;
      const row = parseInt(key, 10);
      for (const month of MONTHS) {
        const entry = monthRow(month, catId, row);
        if (entry && (entry.desc === undefined || entry.desc === null || entry.desc === '')) {
          entry.desc = text;
        }
      }
    }
  }
}

// Takes the row's template away and, in the other months, the copies it
// left: descriptions equal to the one the cell's own month shows, on rows
// without an amount. Runs right after removeTemplate's snapshot, so the
// clean-up belongs to that undo step.
function removeTemplateAndCopies(cell) {
  const ownEntry = monthRow(cell.month, cell.catId, cell.row);
  const taken = ownEntry ? textOf(ownEntry.desc) : '';
  removeTemplate(cell.catId, cell.row);
  for (const month of MONTHS) {
    if (month === cell.month) continue;
    const entry = monthRow(month, cell.catId, cell.row);
    if (entry && textOf(entry.desc) === taken && entry.amount === 0) entry.desc = '';
  }
}

// Templates belong to the month categories: a savings row is never one.
function templateRows(cells) {
  return [...cells].filter((cell) => !isSparId(cell.catId));
}

// Toggles the template of each row of `cells`: a template row loses it (and
// its copies), a row with a description becomes one. Each row that changes
// is an undo step of its own. False when there were no rows to toggle.
export function toggleTemplates(cells) {
  if (!currentData || cells.length === 0) return false;
  for (const cell of templateRows(cells)) {
    if (isTemplate(cell.catId, cell.row)) {
      removeTemplateAndCopies(cell);
      continue;
    }
    const entry = monthRow(cell.month, cell.catId, cell.row);
    const desc = entry ? textOf(entry.desc) : '';
    if (desc !== '') addTemplate(cell.catId, cell.row, desc);
  }
  scheduleSave();
  return true;
}

// Takes the templates (and their copies) of the rows of `cells` that have
// one; true when any was taken.
export function removeTemplates(cells) {
  if (!currentData) return false;
  let removed = false;
  for (const cell of templateRows(cells)) {
    if (!isTemplate(cell.catId, cell.row)) continue;
    removeTemplateAndCopies(cell);
    removed = true;
  }
  if (removed) scheduleSave();
  return removed;
}

export function isTemplate(catId, rowIndex) {
  const rows = own(currentData?.templates, catId);
  if (!isRecord(rows)) return false;
  return templateKeys(rows, rowIndex).some(
    (key) => typeof rows[key] === 'string' && rows[key] !== '',
  );
}

// ---------------------------------------------------------------------------
// Links: the amount of one cell copied into another

function linkTargets(link, catId, row) {
  return link.targetCat === catId && sameRow(link.targetRow, row);
}

function linkSources(link, catId, row) {
  return link.sourceCat === catId && sameRow(link.sourceRow, row);
}

function copyAmount(source, target) {
  if (source && target) target.amount = amountOf(source);
}

function applyLink(link) {
  const fromSpar = isSparId(link.sourceCat);
  if (isSparId(link.targetCat)) {
    // A month source feeds a savings cell from the month it was picked in.
    const source = fromSpar
      ? getEntry(link.sourceCat, link.sourceRow)
      : monthRow(link.sourceMonth ?? 'jan', link.sourceCat, link.sourceRow);
    copyAmount(source, getEntry(link.targetCat, link.targetRow));
    return;
  }
  for (const month of MONTHS) {
    const source = fromSpar
      ? getEntry(link.sourceCat, link.sourceRow)
      : monthRow(month, link.sourceCat, link.sourceRow);
    copyAmount(source, monthRow(month, link.targetCat, link.targetRow));
  }
}

// In list order, so a later link sees what the earlier ones copied.
export function applyLinks() {
  if (!currentData || !Array.isArray(currentData.links)) return;
  for (const link of currentData.links) applyLink(link);
}

function zeroLinkTarget(catId, row) {
  const targets = isSparId(catId)
    ? [getEntry(catId, row)]
    : MONTHS.map((month) => monthRow(month, catId, row));
  for (const entry of targets) if (entry) entry.amount = 0;
}

export function addLink(sourceCat, sourceRow, targetCat, targetRow, sourceMonth) {
  if (!currentData) return;
  snapshot();
  const links = currentData.links;
  removeWhere(links, (link) => linkTargets(link, targetCat, targetRow));
  links.push({
    sourceCat,
    sourceRow: Number(sourceRow),
    targetCat,
    targetRow: Number(targetRow),
    sourceMonth: sourceMonth ?? null,
  });
  applyLinks();
  scheduleSave();
}

export function removeLink(targetCat, targetRow) {
  if (!currentData) return;
  snapshot();
  zeroLinkTarget(targetCat, targetRow);
  removeWhere(currentData.links, (link) => linkTargets(link, targetCat, targetRow));
  scheduleSave();
}

export function removeLinkBySource(catId, rowIndex) {
  if (!currentData) return;
  snapshot();
  const links = currentData.links;
  for (const link of links) {
    if (linkSources(link, catId, rowIndex)) zeroLinkTarget(link.targetCat, link.targetRow);
  }
  removeWhere(links, (link) => linkSources(link, catId, rowIndex));
  scheduleSave();
}

export function isLinkedTarget(catId, rowIndex) {
  return (currentData?.links ?? []).some((link) => linkTargets(link, catId, rowIndex));
}

export function isLinkedSource(catId, rowIndex) {
  return (currentData?.links ?? []).some((link) => linkSources(link, catId, rowIndex));
}

// ---------------------------------------------------------------------------
// Merges: come only from stored documents and are never computed

export function isMergeTarget(catId, rowIndex) {
  return (currentData?.merges ?? []).some(
    (merge) => merge.targetCat === catId && sameRow(merge.targetRow, rowIndex),
  );
}

// ---------------------------------------------------------------------------
// Savings sums: a month row's year total written into a savings cell

function sumTargets(sum, column, row) {
  return sum.targetCol === column && sameRow(sum.targetRow, row);
}

function sumSources(sum, catId, row) {
  return sum.sourceCat === catId && sameRow(sum.sourceRow, row);
}

function zeroSparCell(column, row) {
  const entry = sparRow(column, row);
  if (entry) entry.amount = 0;
}

export function addSparSum(sourceCat, sourceRow, targetCol, targetRow) {
  if (!currentData) return;
  snapshot();
  const sums = currentData.sparSums;
  removeWhere(sums, (sum) => sumTargets(sum, targetCol, targetRow));
  sums.push({ sourceCat, sourceRow: Number(sourceRow), targetCol, targetRow: Number(targetRow) });
  applySparSums();
  scheduleSave();
}

// Rounded to two decimals so that twelve times 0.1 is 1.2, as the user
// would add it, and not the double sum 1.2000000000000002.
export function applySparSums() {
  if (!currentData || !Array.isArray(currentData.sparSums)) return;
  for (const sum of currentData.sparSums) {
    let total = 0;
    for (const month of MONTHS) {
      const amount = amountOf(monthRow(month, sum.sourceCat, sum.sourceRow));
      if (amount !== 0) total += amount;
    }
    const target = sparRow(sum.targetCol, sum.targetRow);
    if (target) target.amount = roundTwoDecimals(total);
  }
}

export function removeSparSum(targetCol, targetRow) {
  if (!currentData) return;
  snapshot();
  zeroSparCell(targetCol, targetRow);
  removeWhere(currentData.sparSums, (sum) => sumTargets(sum, targetCol, targetRow));
  scheduleSave();
}

export function removeSparSumBySource(catId, rowIndex) {
  if (!currentData) return;
  snapshot();
  const sums = currentData.sparSums;
  for (const sum of sums) {
    if (sumSources(sum, catId, rowIndex)) zeroSparCell(sum.targetCol, sum.targetRow);
  }
  removeWhere(sums, (sum) => sumSources(sum, catId, rowIndex));
  scheduleSave();
}

export function isSparSumTarget(colId, rowIndex) {
  return (currentData?.sparSums ?? []).some((sum) => sumTargets(sum, colId, rowIndex));
}

export function isSparSumSource(catId, rowIndex) {
  return (currentData?.sparSums ?? []).some((sum) => sumSources(sum, catId, rowIndex));
}

// ---------------------------------------------------------------------------
// Selection: rows of one sheet, independent of the document

// Two references name the same row when category, row and month agree; the
// field does not matter, and savings cells have no month.
function sameCellRow(a, b) {
  return a.catId === b.catId && sameRow(a.row, b.row) && (a.month ?? null) === (b.month ?? null);
}

export function setSelectedCell(cell) {
  const copy = { ...cell };
  selectedCells.length = 0;
  selectedCells.push(copy);
  anchorCell = copy;
}

export function getSelectedCell() {
  return selectedCells.length > 0 ? selectedCells[0] : null;
}

export function getSelectedCells() {
  return selectedCells;
}

export function getAnchorCell() {
  return anchorCell;
}

export function addSelectedCell(cell) {
  const index = selectedCells.findIndex((selected) => sameCellRow(selected, cell));
  if (index >= 0) selectedCells.splice(index, 1);
  else selectedCells.push({ ...cell });
}

// Only the row comes from `toCell`; everything else from `fromCell`.
export function setSelectedRange(fromCell, toCell) {
  const from = Number(fromCell.row);
  const to = Number(toCell.row);
  selectedCells.length = 0;
  for (let row = Math.min(from, to); row <= Math.max(from, to); row += 1) {
    selectedCells.push({ ...fromCell, row });
  }
}

export function isRowSelected(catId, row, month) {
  const wanted = { catId, row, month };
  return selectedCells.some((selected) => sameCellRow(selected, wanted));
}

export function clearSelection() {
  selectedCells.length = 0;
  anchorCell = null;
}

// ---------------------------------------------------------------------------
// Categories: the columns of every month sheet

export function isDeletableCategory(catId) {
  return catId !== 'inkomst';
}

// Time-based like every custom id, but never one already in use: two columns
// sharing an id would share their rows.
function newCategoryId() {
  const taken = (id) =>
    currentData.categories.some((category) => category.id === id) ||
    MONTHS.some((month) => own(own(currentData.months, month), id) !== undefined);
  let time = Date.now();
  while (taken(`custom_${time}`)) time += 1;
  return `custom_${time}`;
}

export function addCategory(name) {
  if (!currentData) return null;
  snapshot();
  const category = { id: newCategoryId(), name, type: 'expense' };
  currentData.categories.push(category);
  for (const month of MONTHS) {
    const monthData = own(currentData.months, month);
    if (isRecord(monthData))
      monthData[category.id] = Array.from({ length: MAX_ROWS }, createEmptyEntry);
  }
  scheduleSave();
  return category;
}

export function renameCategory(catId, newName) {
  if (!currentData) return;
  snapshot();
  const category = currentData.categories.find((candidate) => candidate.id === catId);
  if (!category) return;
  category.name = newName;
  scheduleSave();
}

// A merge loses the sources in the removed column; one left without any is
// dropped. Merges that never had sources are not this removal's business.
function purgeMerges(catId) {
  removeWhere(currentData.merges, (merge) => {
    if (merge.targetCat === catId) return true;
    if (!Array.isArray(merge.sources) || merge.sources.length === 0) return false;
    removeWhere(merge.sources, (source) => isRecord(source) && source.catId === catId);
    return merge.sources.length === 0;
  });
}

// Amounts that links and savings sums gave other cells stay; only the
// records naming the column go.
export function removeCategory(catId) {
  if (!currentData || !isDeletableCategory(catId)) return;
  snapshot();
  removeWhere(currentData.categories, (category) => category.id === catId);
  for (const month of MONTHS) {
    const monthData = own(currentData.months, month);
    if (isRecord(monthData)) delete monthData[catId];
  }
  if (Object.hasOwn(currentData.templates, catId)) delete currentData.templates[catId];
  removeWhere(currentData.links, (link) => link.sourceCat === catId || link.targetCat === catId);
  purgeMerges(catId);
  removeWhere(currentData.sparSums, (sum) => sum.sourceCat === catId);
  scheduleSave();
}

// ---------------------------------------------------------------------------
// Backup history: dated copies of each year that the host keeps in the backup

// {folder, problem, lastBackup, lastSave, copies, bytes}; times in seconds.
export function backupStatus() {
  return invokeHost('backup_status', {});
}

// The year's dated copies, newest first, each with its year totals so that
// the user can tell them apart: {name, time, totals, kept, future} where
// totals is {yearIn, yearUt, yearKvar}, or null for a copy that cannot be
// read; kept marks the backup copy kept when the year file was set aside,
// future a copy dated more than a day ahead of the clock.
export async function yearVersions(year) {
  const versions = await invokeHost('list_year_versions', { year });
  return Promise.all(
    versions.map(async ({ name, time, kept, future }) => {
      const version = { name, time, kept: kept === true, future: future === true };
      try {
        const data = documentFrom(await invokeHost('load_year_version', { year, name }), year);
        const { yearIn, yearUt, yearKvar } = calcYearSummary(data);
        return { ...version, totals: { yearIn, yearUt, yearKvar } };
      } catch {
        return { ...version, totals: null };
      }
    }),
  );
}

// Puts a dated copy in place of the year file; the host first keeps the file
// as it is now as a copy of its own, so this too can be taken back. A change
// not yet written goes first, or it would land on the restored year. The
// year is then read again from disk, and the history of the old one is gone.
export async function restoreYearVersion(year, name) {
  const unsaved = await flushPendingSave();
  if (unsaved !== null) throw new Error(`${SAVE_ERROR} ${unsaved}`);
  await invokeHost('restore_year_version', { year, name });
  // A kept copy put back is the choice its offer waits for. Should settling
  // fail, the year is restored all the same and the offer comes back.
  if (name.includes('.kept-')) {
    await settleKeptCopies(year).catch((error) =>
      console.warn(`Sparade kopior av ${year} kunde inte flyttas till historiken:`, error),
    );
  }
  clearUndoHistory();
  await loadData(year);
}

// ---------------------------------------------------------------------------
// Print and export
//
// Both take the year as it stands in the page, changes not yet written
// included, so nothing that leaves the app is older than the screen.

// The year's sheets for the printout and the export, savings sums brought up
// to date as a drawing brings them; null without a document.
export function exportModel() {
  if (!currentData) return null;
  applySparSums();
  return buildExportModel(currentData);
}

// The host asks where to save and writes the year there. Resolves to
// {path, format}, or null when the dialog was cancelled; rejects with the
// reason a write failed.
export async function exportYear() {
  const model = exportModel();
  if (!model) return null;
  return hostWith('exportYear').exportYear(model.year, JSON.stringify(model));
}

// The host's print dialog over the printout the page has laid out. Resolves
// to true when it was printed, false when the dialog was cancelled.
export async function printPage() {
  return hostWith('print').print();
}
