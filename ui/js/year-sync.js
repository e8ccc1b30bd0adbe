// The shown year kept in step with other computers through the year folder
// that a sync engine shares.
//
// The host tells when a year file or a sync engine's conflict copy landed.
// A year that goes on from this computer's newest revision, with nothing of
// ours waiting to be written, is taken in as it is; anything else is merged
// three ways with the version both sides started from, found by revision id.
// A merge and a reload are changes like any other: an undo step, a report,
// and (for a merge) a write. A merged conflict copy leaves the year folder
// for the backup history; conflict copies of a year not shown wait for it to
// be opened.

import { readYearText, writeYearText } from './calculator.js';
import { SAVE_NONE, change, changeAndWrite, onDocumentChange } from './change-gateway.js';
import { errorText, invokeHost, listenToHost } from './host-adapter.js';
import {
  adoptLoadedRevision,
  adoptMergedRevision,
  headRevision,
  isUnwritten,
  freshRevision,
  keepRevision,
  lastReadText,
  newRevisionFor,
  noteReadText,
  rememberReadYear,
  revisionForSave,
  withRevision,
} from './revision-head.js';
import { hasUnsavedChanges, saveData } from './save-scheduler.js';
import { reportStatus } from './status-hub.js';
import { liveDocument } from './year-document.js';
import { documentFrom, plainYearText } from './year-files.js';
import { mergeYears } from './year-merge.js';
import { commonBase, descendsFrom, laterOf, mergedRevision, revisionOf } from './year-revision.js';

// What a taken-in year needs worked out, as after a load; a merge works out
// every derived amount again rather than merging them.
const ON_RELOAD = Object.freeze(['templates', 'sparSums']);
const ON_MERGE = Object.freeze(['templates', 'links', 'sparSums']);

export const RELOADED_TEXT = 'Året uppdaterades från en annan dator';
export const SHOW_CONFLICTS_LABEL = 'VISA KONFLIKTER';
export const MERGED_TEXT = 'Året slogs ihop med ändringar från en annan dator';

const TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', { hour: '2-digit', minute: '2-digit' });

// Conflict copies of years not shown: year → names.
const waitingCopies = new Map();
// The conflicts of the last merge of the shown year, for the panel.
let shownConflicts = [];
const newsListeners = new Set();
let work = Promise.resolve();
let conflictViewer = null;
let commitTyping = () => {};

// `listener()` runs when the waiting copies or the shown year's conflicts
// change.
export function onSyncNews(listener) {
  newsListeners.add(listener);
  return () => newsListeners.delete(listener);
}

function tellNews() {
  for (const listener of [...newsListeners]) listener();
}

export function yearsWithWaitingCopies() {
  return [...waitingCopies.keys()].sort((a, b) => a - b);
}

export function shownYearConflicts() {
  return shownConflicts;
}

// Bound once, before the first year is loaded: the host looks at the year
// folder when the first load has been answered. `showConflicts` opens the
// list of conflicts, from the report of a merge.
// `leaveEditedField` commits what is being typed into the sheet, so that it
// counts as a change of ours before anything from elsewhere is weighed
// against it (the sheet drawn again would drop it).
export function startYearSync({ showConflicts = null, leaveEditedField = () => {} } = {}) {
  conflictViewer = showConflicts;
  commitTyping = leaveEditedField;
  listenToHost('year-files-arrived', takeYearArrivals);
}

// What the host has noticed in the year folder, taken in turn; resolves
// when it is handled.
export function takeYearArrivals() {
  return queue(takeArrivals);
}

// A year opened takes in the conflict copies that waited for it.
onDocumentChange(({ command }) => {
  if (command !== 'loadData') return;
  const year = liveDocument()?.year;
  shownConflicts = [];
  tellNews();
  if (waitingCopies.has(year)) queue(() => takeWaitingCopies(year));
});

// One arrival at a time: each is weighed against what the one before left.
function queue(job) {
  work = work.then(job).catch((error) => {
    console.error(error);
    reportStatus({
      topic: 'sync',
      level: 'error',
      text: `Ändringar från en annan dator kunde inte tas in: ${errorText(error)}`,
    });
  });
  return work;
}

// For tests and the close: resolves when every arrival so far is handled.
export function syncSettled() {
  return work;
}

async function takeArrivals() {
  const { arrivals } = await invokeHost('take_year_arrivals', {});
  for (const arrival of arrivals) await takeArrival(arrival);
}

async function takeWaitingCopies(year) {
  const names = waitingCopies.get(year) ?? new Set();
  waitingCopies.delete(year);
  tellNews();
  for (const name of names) await takeArrival({ name, year, conflict: true });
}

async function takeArrival({ name, year, conflict }) {
  if (year !== liveDocument()?.year) {
    if (conflict) noteWaitingCopy(year, name);
    return;
  }
  const read = await readArrival(name, year);
  if (read === null) {
    if (conflict && (await copyStillThere(name))) await reportUnreadableCopy(name, year);
    return;
  }
  const { incoming, text } = read;
  const theirs = revisionOf(incoming);
  const ours = headRevision();
  if (theirs && ours && descendsFrom(ours, theirs.id)) {
    // Nothing new: this computer's own, or older than what it has.
    if (conflict) await settleCopy(name);
    else if (theirs.id !== ours.id) await saveData();
    return;
  }
  commitTyping();
  const goesOnFromOurs = ours === null || (theirs !== null && descendsFrom(theirs, ours.id));
  if (!conflict && goesOnFromOurs && !oursWaiting()) {
    await reload(year, incoming, text);
    return;
  }
  await merge(year, incoming, text);
  if (conflict) await settleCopy(name);
}

function noteWaitingCopy(year, name) {
  if (!waitingCopies.has(year)) waitingCopies.set(year, new Set());
  waitingCopies.get(year).add(name);
  tellNews();
}

// The arrival as a document, or null when it is not a readable year.
async function readArrival(name, year) {
  try {
    const { data } = await invokeHost('read_year_arrival', { name });
    const incoming = documentFrom(data, year);
    return incoming ? { incoming, text: data } : null;
  } catch (error) {
    console.warn(`"${name}" kunde inte läsas:`, error);
    return null;
  }
}

// A copy the other computer merged first is gone from here too by the time
// it is read: nothing to report.
async function copyStillThere(name) {
  try {
    const { copies } = await invokeHost('list_conflict_copies', {});
    return copies.some((copy) => copy.name === name);
  } catch {
    return true;
  }
}

// A conflict copy that is no readable year is never merged: it is moved to
// the history like every settled copy, and the user is told where.
async function reportUnreadableCopy(name, year) {
  const where = await settleCopy(name);
  reportStatus({
    topic: `sync-unreadable-${name}`,
    level: 'error',
    text: `Konfliktkopian "${name}" av ${year} kunde inte läsas och slogs inte ihop.${where ? ` Den ligger nu i ${where}.` : ''}`,
  });
}

async function settleCopy(name) {
  try {
    const { movedTo } = await invokeHost('settle_conflict_copy', { name });
    return movedTo;
  } catch (error) {
    reportStatus({
      topic: `sync-settle-${name}`,
      level: 'error',
      text: `Konfliktkopian "${name}" kunde inte flyttas från årsmappen: ${errorText(error)}`,
    });
    return null;
  }
}

function atTime(date = new Date()) {
  return `kl. ${TIME_FORMAT.format(date)}`;
}

async function reload(year, incoming, text) {
  change('syncReload', null, { document: incoming, derive: [...ON_RELOAD], save: SAVE_NONE });
  adoptLoadedRevision(incoming);
  rememberReadYear(plainYearText, () => !hasUnsavedChanges());
  noteReadText(text);
  shownConflicts = [];
  tellNews();
  await keepRevision(year, headRevision(), text);
  reportStatus({ topic: 'sync', level: 'notice', text: `${RELOADED_TEXT} ${atTime()}.` });
}

// This computer's side of a merge: the live document, with what is not yet
// written given a revision of its own (kept here, never written alone).
async function ourSide(year) {
  const plain = plainYearText();
  const document = readYearText(plain);
  const written = isUnwritten(plain) ? null : revisionForSave(plain);
  document.revision = written ?? newRevisionFor(plain);
  if (written === null) {
    await keepRevision(year, document.revision, withRevision(plain, document.revision));
  }
  return document;
}

// Whether this computer holds a change of the year not yet written: one
// counted and not saved, whose text differs from the last one written (a
// cell left as it was counts as a change, but changes nothing).
function oursWaiting() {
  return hasUnsavedChanges() && isUnwritten(plainYearText());
}

// The version both sides started from. A year that names no revision (saved
// by an older Slantfors, or edited by hand) can only have started from the
// year as this computer last wrote or read it; with no common revision kept,
// the year as last read from the folder is the best guess there is.
async function commonVersion(year, ours, theirs, lastKnown) {
  let id = null;
  if (ours && theirs) {
    const { ids } = await invokeHost('list_revisions', { year });
    const kept = new Set(ids);
    id = commonBase(ours, theirs, (candidate) => kept.has(candidate));
  } else if (!theirs && lastKnown) {
    id = lastKnown.id;
  }
  const data = id === null ? null : (await invokeHost('load_revision', { year, id })).data;
  const text = data ?? lastReadText();
  return text === null ? null : documentFrom(text, year);
}

async function merge(year, incoming, text) {
  const lastKnown = headRevision();
  const ourDocument = await ourSide(year);
  const ours = revisionOf(ourDocument);
  const theirs = revisionOf(incoming);
  const base = await commonVersion(year, ours, theirs, lastKnown);
  const { merged, conflicts } = mergeYears({ base, ours: ourDocument, theirs: incoming });
  const revision = ours && theirs ? mergedRevision(ours, theirs) : freshRevision();
  merged.revision = revision;
  adoptMergedRevision(revision);
  await keepRevision(year, theirs, text);
  if (conflicts.length > 0) await keepLosingSide(year, ours, theirs, ourDocument, text);
  const written = await changeAndWrite('syncMerge', null, {
    document: merged,
    derive: [...ON_MERGE],
  });
  shownConflicts = conflicts;
  tellNews();
  const conflictText =
    conflicts.length === 0
      ? ''
      : ` ${conflicts.length === 1 ? 'En cell' : `${conflicts.length} celler`} hade ändrats på båda datorerna.`;
  reportStatus({
    topic: 'sync',
    level: 'notice',
    text: `${MERGED_TEXT} ${atTime()}.${conflictText}`,
    ...(conflicts.length > 0 && conflictViewer
      ? { actions: [{ label: SHOW_CONFLICTS_LABEL, run: conflictViewer }] }
      : {}),
  });
  return written;
}

// The side whose values lost is kept whole as a dated version, so that
// nothing is lost even when the list of conflicts is never read.
async function keepLosingSide(year, ours, theirs, ourDocument, theirText) {
  const losingText =
    ours && theirs && laterOf(ours, theirs) === ours ? theirText : writeYearText(ourDocument);
  try {
    await invokeHost('keep_year_version', { year, data: losingText });
  } catch (error) {
    reportStatus({
      topic: 'sync-kept',
      level: 'error',
      text: `Den ena datorns version av ${year} kunde inte sparas som en version: ${errorText(error)}`,
    });
  }
}
