// The year as stored: loading it (a file that cannot be read is set aside
// and its backup offered), restoring it from the backup, the kept copies of
// a damaged year, the change the host held, and a new year started from the
// one before. Every document put in place goes through the change gateway.

import { textOf } from './records.js';
import { uncountedCells } from './sums.js';
import {
  MONTH_NAMES,
  SPAR_HEADINGS,
  createDefaultData,
  migrateData,
  normalizeData,
  sparColumnOf,
} from './year-format.js';
import { readYearText, writeYearText } from './year-text.js';
import { SAVE_NONE, change, changeAndWrite } from './change-gateway.js';
import { errorText, invokeHost } from './host-adapter.js';
import { nextYearFrom, savingsLeft } from './next-year.js';
import { forgetPendingChanges, hasUnsavedChanges } from './save-scheduler.js';
import {
  adoptLoadedRevision,
  headRevision,
  keepRevision,
  noteReadText,
  rememberReadYear,
} from './revision-head.js';
import { reportStatus } from './status-hub.js';
import { bindYearLoading, bindYearReading, offerYearFoundElsewhere } from './year-gone.js';
import { clearUndoHistory } from './undo-history.js';
import {
  getData,
  isShownYearUnstored,
  liveDocument,
  setShownYearUnstored,
} from './year-document.js';
import {
  describeSetAside,
  guardYear,
  holdUnread,
  isYearFolderProblem,
  releaseYear,
  setAsideYearFile,
} from './year-set-aside.js';

const LOAD_ERROR = 'Kunde inte ladda data:';

// What a stored document needs worked out once it is in place: template
// texts in empty descriptions, and the savings sums. Links are not: they
// follow their sources only when some link is added.
const ON_ADOPT = Object.freeze(['templates', 'sparSums']);

// The stored text as a document of `year`, or null when there is none: the
// host answers the text "null" for a year without a file. Every other text
// that is not a year document throws, so that it is set aside like text that
// does not parse; a file holding 0 or false is damaged, not empty.
export function documentFrom(text, year) {
  const parsed = readYearText(text);
  if (parsed === null) return null;
  normalizeData(migrateData(parsed));
  // A file copied from another year must never overwrite that year.
  parsed.year = year;
  return parsed;
}

// The shown year's text as a write would store it, without its revision.
export function plainYearText() {
  return writeYearText({ ...liveDocument(), revision: undefined });
}

// A load puts the year in place as it is: no undo step, nothing to write.
function putLoaded(document, derive = []) {
  change('loadData', null, { undoStep: false, document, derive, save: SAVE_NONE });
}

export async function loadData(year) {
  leaveKeptOffers(year);
  forgetPendingChanges();
  setShownYearUnstored(false);
  previousYear = null;
  // The year shown before has nothing to say about this one's revisions.
  adoptLoadedRevision(null);
  try {
    const text = await invokeHost('load_data', { year });
    const stored = documentFrom(text, year);
    adoptLoadedRevision(stored);
    if (stored) putLoaded(stored, ON_ADOPT);
    else putLoaded(createDefaultData(year));
    if (stored) keepRevision(year, headRevision(), text);
    rememberReadYear(plainYearText, () => !hasUnsavedChanges());
    noteReadText(stored ? text : null);
    setShownYearUnstored(stored === null);
    // Not waited for: the empty year is drawn, and the offer comes as it comes.
    if (stored === null) offerYearFoundElsewhere(year);
    // What is stored for the year could be read (or there is nothing), so a
    // save can no longer destroy anything unread.
    releaseYear(year);
    reportStatus({ topic: `year-${year}`, level: 'clear' });
    if (stored) tellUncountedAmounts(stored);
  } catch (error) {
    // Guard the year before any await: a save may run while we wait.
    guardYear(year);
    putLoaded(createDefaultData(year));
    if (isYearFolderProblem(error)) {
      holdUnread(year, errorText(error));
      reportYearFolderMissing(year, errorText(error));
      return getData();
    }
    const result = await setAsideYearFile(year);
    console.error(LOAD_ERROR, error, `(${describeSetAside(result)})`);
    await reportUnreadableYear(year, result);
  }
  return getData();
}

const READ_AGAIN_LABEL = 'LÄS IN IGEN';

// The year is not damaged, only out of reach: it is read again on the
// user's word, once the folder is back.
function reportYearFolderMissing(year, reason) {
  console.error(LOAD_ERROR, reason);
  reportStatus({
    topic: `year-${year}`,
    level: 'error',
    text: `Året ${year} kunde inte läsas: ${reason}. Inget sparas förrän året lästs in.`,
    action: { label: READ_AGAIN_LABEL, run: () => readAgain(year) },
  });
}

// Nothing of the empty year shown meanwhile may come back by undo and be
// written over the year as stored.
async function readAgain(year) {
  if (!isShown(year)) return;
  clearUndoHistory();
  await loadData(year);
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

const isShown = (year) => liveDocument()?.year === year;

// Puts the backup copy of the shown year in place of what is shown, as one
// undo step, and writes it at once. Resolves to true when it was restored.
export async function restoreYearFromBackup(year) {
  const backup = await backupDocument(year);
  if (!backup || !isShown(year)) return false;
  const saving = changeAndWrite('restoreYearFromBackup', null, {
    document: backup,
    derive: ON_ADOPT,
  });
  reportStatus({ topic: `year-${year}`, level: 'clear' });
  reportStatus({ topic: 'restore', level: 'notice', text: `${year} återställt från backup.` });
  await saving;
  return true;
}

// Puts the held document in place of the shown year, as one undo step, and
// writes it at once (a write that fails is told and retried as any save).
// Resolves to whether it was put back; throws when the held text cannot be
// read.
export async function restoreHeldChange({ year, data }) {
  if (!isShown(year)) return false;
  const held = documentFrom(data, year);
  if (!held) return false;
  await changeAndWrite('restoreHeldChange', null, { document: held, derive: ON_ADOPT });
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
  if (!isShown(year) || offeredAtLoad === year) return false;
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
  if (!(await backupDocument(year)) || !isShown(year)) return false;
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
// Another year, only read

// Another year's document, read but never put in place: {document}, null
// when the year has no file, or {error} when its file cannot be read. Nothing
// is set aside here; that is done when that year itself is shown.
export async function readOtherYear(year) {
  try {
    return { document: documentFrom(await invokeHost('load_data', { year }), year) };
  } catch (error) {
    return { error };
  }
}

// ---------------------------------------------------------------------------
// A new year from the one before

// The year before the shown one as read for an offer: {year, previous}, where
// `year` is the shown year it was read for.
let previousYear = null;

// What the shown year can start from, or null: only a year without a file of
// its own, whose previous year has a file that reads. Answers {year,
// fromYear, savingsLeft}, the last being that year's KVAR PÅ SPAR. The
// previous year's file is only read.
export async function newYearOffer() {
  previousYear = null;
  const year = liveDocument()?.year;
  if (!isShownYearUnstored() || !Number.isInteger(year)) return null;
  let previous;
  try {
    previous = documentFrom(await invokeHost('load_data', { year: year - 1 }), year - 1);
  } catch (error) {
    // An unreadable year is set aside and told about when it is shown itself.
    console.warn(`Året ${year - 1} kunde inte läsas som grund för ${year}:`, error);
    return null;
  }
  // The shown year may have changed, or been written, while we waited.
  if (!previous || !isShownYearUnstored() || !isShown(year)) return null;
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
  const year = liveDocument()?.year;
  if (!isShownYearUnstored()) return false;
  setShownYearUnstored(false);
  let started;
  if (fromPrevious && previousYear?.year === year) {
    const { previous } = previousYear;
    const balance = openingBalance ? savingsLeft(previous) : 0;
    started = nextYearFrom(previous, year, { openingBalance: balance });
  }
  previousYear = null;
  return changeAndWrite('startNewYear', null, {
    undoStep: false,
    document: started,
    derive: started ? ON_ADOPT : [],
  });
}

bindYearReading(documentFrom);
bindYearLoading(async (year) => {
  clearUndoHistory();
  await loadData(year);
});
