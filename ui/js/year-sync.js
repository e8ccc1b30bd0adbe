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

import { readYearText, writeYearText } from './year-text.js';
import { SAVE_NONE, SAVE_SOON, change, onDocumentChange } from './change-gateway.js';
import { errorText, invokeHost, listenToHost } from './host-adapter.js';
import {
  adoptLoadedRevision,
  adoptMergedRevision,
  adoptReadText,
  headRevision,
  isOwnRevision,
  isUnwritten,
  freshRevision,
  keepRevision,
  lastReadText,
  newRevisionFor,
  noteReadText,
  revisionForSave,
  withRevision,
} from './revision-head.js';
import {
  dropMootChanges,
  hasUnsavedChanges,
  holdSaves,
  saveData,
  whenYearChanged,
  writeNow,
} from './save-scheduler.js';
import { reportStatus } from './status-hub.js';
import { liveDocument } from './year-document.js';
import { plainYearText } from './year-files.js';
import { documentFrom } from './year-reading.js';
import { damagedArrival, yearFileRemoved } from './year-gone.js';
import { mergeYears } from './year-merge.js';
import {
  commonBase,
  descendsFrom,
  laterOf,
  mergedRevision,
  revisionOf,
  textMatchesRevision,
} from './year-revision.js';
import {
  hasWaitingCopies,
  noteConflicts,
  noteWaitingCopy,
  takeWaitingCopyNames,
} from './sync-conflicts.js';
import { noteClockOf } from './sync-clock.js';

export {
  conflictsSeen,
  onSyncNews,
  shownYearConflicts,
  yearsWithWaitingCopies,
} from './sync-conflicts.js';

// What a taken-in year needs worked out, as after a load; a merge works out
// every derived amount again rather than merging them.
const ON_RELOAD = Object.freeze(['templates', 'sparSums']);
const ON_MERGE = Object.freeze(['templates', 'links', 'sparSums']);

export const RELOADED_TEXT = 'Året uppdaterades från en annan dator';
export const SHOW_CONFLICTS_LABEL = 'VISA KONFLIKTER';
export const MERGED_TEXT = 'Året slogs ihop med ändringar från en annan dator';

// A field being typed in holds an arrival at most this long; then the year
// is taken in around it (the sheet is drawn again once the field is left).
export const TYPING_WAIT_MS = 10_000;

const TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', { hour: '2-digit', minute: '2-digit' });

let work = Promise.resolve();
let conflictViewer = null;
// Whether a field of the sheet is being typed in, and a promise of the
// moment it is left; the input layer's, handed over at start.
let typing = { active: () => false, left: () => Promise.resolve() };

// Bound once, before the first year is loaded: the host looks at the year
// folder when the first load has been answered. `showConflicts` opens the
// list of conflicts, from the report of a merge. `typing` tells whether a
// field is being typed in ({active(), left()}): an arrival waits for it,
// since the sheet drawn again would drop what was typed, and nothing here
// commits a value half typed.
export function startYearSync({ showConflicts = null, typing: typingWatch = null } = {}) {
  conflictViewer = showConflicts;
  if (typingWatch) typing = typingWatch;
  listenToHost('year-files-arrived', takeYearArrivals);
  whenYearChanged(takeYearArrivals);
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
  if (hasWaitingCopies(year)) queue(() => takeWaitingCopies(year));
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

// Saves are held from the moment the host is asked what landed: a save
// meanwhile would be refused over a file not yet read.
async function takeArrivals() {
  const letGo = holdSaves();
  let arrivals;
  try {
    ({ arrivals } = await invokeHost('take_year_arrivals', {}));
  } finally {
    letGo();
  }
  for (const arrival of arrivals) await takeArrival(arrival);
}

async function takeWaitingCopies(year) {
  for (const name of takeWaitingCopyNames(year)) await takeArrival({ name, year, conflict: true });
}

// Saves wait while an arrival is weighed: none may write the document the
// arrival is about to replace. The hold is let go before the sync's own
// write, and whatever happens.
async function takeArrival(arrival) {
  const letGo = holdSaves();
  try {
    await weighArrival(arrival, letGo);
  } finally {
    letGo();
  }
}

async function weighArrival(arrival, letGo) {
  const { name, year, conflict, kind } = arrival;
  if (kind === 'removed') {
    if (!conflict) yearFileRemoved(year);
    return;
  }
  if (kind === 'damaged') {
    letGo();
    await damagedArrival(arrival);
    return;
  }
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
  const theirs = trustedRevision(incoming, text);
  const ours = headRevision();
  if (theirs && !isOwnRevision(theirs)) noteClockOf(theirs);
  if (theirs && ours && descendsFrom(ours, theirs.id)) {
    // Nothing new: this computer's own, or older than what it has. An older
    // one in the year file's place is written over with ours again.
    letGo();
    if (conflict) await settleCopy(name);
    else if (theirs.id !== ours.id) await saveData();
    return;
  }
  await typedFieldLeft();
  if (year !== liveDocument()?.year) return;
  const goesOnFromOurs = ours === null || (theirs !== null && descendsFrom(theirs, ours.id));
  if (!conflict && goesOnFromOurs && !oursWaiting()) {
    await reload(year, incoming, text);
    return;
  }
  await merge({ year, incoming, text, lastKnown: ours, letGo });
  if (conflict) await settleCopy(name);
}

// The revision a year file names, when its text is that revision's year. A
// file changed outside the app (by hand, a script, a copy put back) that
// kept its revision member is a change from elsewhere like one without any:
// its revision is dropped, and it is merged with the year as last read.
function trustedRevision(incoming, text) {
  const named = revisionOf(incoming);
  if (named === null || textMatchesRevision(text, named)) return named;
  delete incoming.revision;
  return null;
}

// A field being typed in is left by the user, or after TYPING_WAIT_MS the
// year is taken in around it: its sheet is drawn again once it is left.
function typedFieldLeft() {
  if (!typing.active()) return Promise.resolve();
  return new Promise((resume) => {
    const timer = globalThis.setTimeout(resume, TYPING_WAIT_MS);
    typing.left().then(() => {
      globalThis.clearTimeout(timer);
      resume();
    });
  });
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

// Taken in as it is, in one step with the decision that it may be: nothing
// of ours waits. What a change counted and left unwritten held is in it.
async function reload(year, incoming, text) {
  change('syncReload', null, { document: incoming, derive: [...ON_RELOAD], save: SAVE_NONE });
  dropMootChanges();
  adoptLoadedRevision(incoming);
  adoptReadText(plainYearText());
  noteReadText(text);
  const theirs = revisionOf(incoming);
  noteConflicts(year, theirs?.conflicts ?? []);
  reportStatus({
    topic: 'sync',
    level: 'notice',
    text: `${RELOADED_TEXT} ${atTime()}.${conflictsText(theirs?.conflicts ?? [])}`,
    ...conflictActions(theirs?.conflicts ?? []),
  });
  await keepRevision(year, headRevision(), text);
}

// This computer's side of a merge: the live document as it is at this
// moment, with what is not yet written given a revision of its own (kept,
// never written alone). Answers the document and, for that revision, the
// text to keep.
function ourSide() {
  const plain = plainYearText();
  const document = readYearText(plain);
  const written = isUnwritten(plain) ? null : revisionForSave(plain);
  document.revision = written ?? newRevisionFor(plain);
  const keep = written === null ? withRevision(plain, document.revision) : null;
  return { document, keep };
}

// Whether this computer holds a change of the year not yet written: one
// counted and not saved, whose text differs from the last one written (a
// cell left as it was counts as a change, but changes nothing).
function oursWaiting() {
  return hasUnsavedChanges() && isUnwritten(plainYearText());
}

// The version both sides started from. A year that names no revision (saved
// by an older Slantfors, edited by hand, or changed outside the app) can
// only have started from the year as this computer last wrote or read it;
// with no common revision kept, the year as last read from the folder is
// the best guess there is. `ours` is the head as it will be merged: saves
// are held, so only the merge itself moves it.
async function commonVersion(year, ours, theirs) {
  let id = null;
  if (ours && theirs) {
    const { ids } = await invokeHost('list_revisions', { year });
    const kept = new Set(ids);
    // Our side's revision goes on from the head; the head is its newest
    // ancestor that can be kept.
    id = commonBase(ours, theirs, (candidate) => kept.has(candidate));
  } else if (!theirs && ours) {
    id = ours.id;
  }
  const data = id === null ? null : (await invokeHost('load_revision', { year, id })).data;
  const text = data ?? lastReadText();
  return text === null ? null : documentFrom(text, year);
}

// Everything that must be read is read first; then our side is taken, the
// merge worked out and put in place in one step, against the document as it
// is at that moment, so that no edit made meanwhile is lost; then it is
// written.
async function merge({ year, incoming, text, lastKnown, letGo }) {
  const theirs = revisionOf(incoming);
  const base = await commonVersion(year, lastKnown, theirs);
  if (year !== liveDocument()?.year) return false;

  const { document: ourDocument, keep } = ourSide();
  const ours = revisionOf(ourDocument);
  const { merged, conflicts } = mergeYears({ base, ours: ourDocument, theirs: incoming });
  const revision = ours && theirs ? mergedRevision(ours, theirs) : freshRevision();
  merged.revision = revision;
  adoptMergedRevision(revision, conflicts);
  change('syncMerge', null, { document: merged, derive: [...ON_MERGE], save: SAVE_SOON });
  noteConflicts(year, conflicts);
  reportStatus({
    topic: 'sync',
    level: 'notice',
    text: `${MERGED_TEXT} ${atTime()}.${conflictsText(conflicts)}`,
    ...conflictActions(conflicts),
  });

  letGo();
  if (keep !== null) await keepRevision(year, ours, keep);
  await keepRevision(year, theirs, text);
  if (conflicts.length > 0) await keepLosingSide(year, ours, theirs, ourDocument, text);
  return writeNow();
}

function conflictsText(conflicts) {
  if (conflicts.length === 0) return '';
  const cells = conflicts.length === 1 ? 'En cell' : `${conflicts.length} celler`;
  return ` ${cells} hade ändrats på båda datorerna.`;
}

function conflictActions(conflicts) {
  if (conflicts.length === 0 || !conflictViewer) return {};
  return { actions: [{ label: SHOW_CONFLICTS_LABEL, run: conflictViewer }] };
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
