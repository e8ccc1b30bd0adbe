// This computer's newest revision of the shown year: what its next save
// descends from. The year file says which revision it is, so that a computer
// that gets it through a sync engine knows what both sides started from; the
// texts of the revisions that a merge may still need are kept in the local
// data folder, by id.
//
// The head is kept here, not read from the document: undo puts back older
// documents with older revision members, and a save after it still goes on
// from the newest revision this computer wrote or took in.

import { invokeHost } from './host-adapter.js';
import {
  contentHash,
  joinedRevision,
  lineageIds,
  nextRevision,
  revisionOf,
  savedBy,
  sealedRevision,
} from './year-revision.js';

const UNKNOWN_COMPUTER = 'okänd dator';

let head = null;
// A merge's revision while it waits for its write, which carries it as it
// is, so that both computers write the same bytes. The head holds it marked
// as a meeting point, a mark no file ever carries.
let waitingWrite = null;
// The conflicts that merge decided, written into its record.
let waitingConflicts = [];
let computer = UNKNOWN_COMPUTER;
// This install's own id (16 hex digits), or null from a host without one.
let computerId = null;

// The text of the year as last written, without its revision: a write of
// the same year again (a cell left as it was is saved too) keeps its
// revision, so that its time still says when the year last changed. The
// later save wins a conflict, and a mere rewrite must not pass for one.
let writtenText = null;
// The record that text was written with (never the head's marked copy).
let writtenRevision = null;

// Asked once at start; a host without the command leaves a name that says so.
export async function learnComputerName() {
  try {
    const answer = await invokeHost('computer_name', {});
    if (typeof answer?.name === 'string' && answer.name !== '') computer = answer.name;
    if (typeof answer?.id === 'string' && /^[0-9a-f]{16}$/.test(answer.id)) computerId = answer.id;
  } catch {
    computer = UNKNOWN_COMPUTER;
  }
  return computer;
}

// Whether `rev` is this computer's own save.
export function isOwnRevision(rev) {
  return rev !== null && savedBy(rev, computer, computerId);
}

export function computerName() {
  return computer;
}

export function headRevision() {
  return head;
}

// The year as loaded from the year folder: its revision is the head. One
// another computer wrote is a meeting point of the two, kept in every later
// revision's lineage.
export function adoptLoadedRevision(document) {
  const revision = revisionOf(document);
  head = revision && !isOwnRevision(revision) ? joinedRevision(revision) : revision;
  waitingWrite = null;
  writtenText = null;
  writtenRevision = revision;
  readings += 1;
}

// A merge's revision becomes the head and is written as it is, with the
// conflicts it decided.
export function adoptMergedRevision(revision, conflicts = []) {
  head = joinedRevision(revision);
  waitingWrite = revision;
  waitingConflicts = conflicts;
  writtenText = null;
  writtenRevision = null;
}

// A year just taken in as it is from the year folder: its text is what was
// last written, at once, so that no save follows unless the user changes
// something (a rewrite would keep the revision anyway, but a save timer of
// a change taken over by the reload must not make a new one).
export function adoptReadText(plainText) {
  readings += 1;
  writtenText = plainText;
}

// A year just read is, to the merge, as good as written: a cell left as it
// was must not count as a change of ours. Its text is taken when the page is
// idle, off the way of the first drawing (a large year's text takes some
// 20 ms), and only if nothing changed meanwhile; `read()` answers it,
// `unchanged()` whether the year is still as read. Where there is no idle
// time to wait for, it is taken at once.
let readings = 0;
// The revision kept last, as "<year>/<id>".
let keptLast = null;
export function rememberReadYear(read, unchanged) {
  const reading = ++readings;
  const revision = writtenRevision;
  const remember = () => {
    if (reading !== readings || !unchanged()) return;
    writtenText = read();
    writtenRevision = revision;
  };
  if (typeof globalThis.requestIdleCallback === 'function') {
    globalThis.requestIdleCallback(remember, { timeout: 1000 });
  } else remember();
}

// The year's text as this computer last read it from the year folder: the
// common version of last resort, for a merge with a year whose revisions say
// nothing of ours (one saved by an older Slantfors, or before either
// computer wrote a revision).
let readText = null;

export function noteReadText(text) {
  readText = text;
}

export function lastReadText() {
  return readText;
}

// Whether `plainText` (a year's text without revision) differs from what
// was last written.
export function isUnwritten(plainText) {
  return plainText !== writtenText;
}

// The revision a write of `plainText` carries: a merge's waiting one, the
// one it was written or read with for the same text (null for a year read
// without one), or a new one that goes on from the head.
export function revisionForSave(plainText, now = Date.now()) {
  if (waitingWrite !== null) {
    const revision = sealedRevision(waitingWrite, {
      hash: contentHash(plainText),
      conflicts: waitingConflicts,
    });
    waitingWrite = null;
    waitingConflicts = [];
    return noteWritten(plainText, revision);
  }
  // The same text again is written as it stands, with the revision it had
  // or none: a year only looked at (and saved on leaving it) keeps its bytes.
  if (writtenText !== null && plainText === writtenText) return writtenRevision;
  return newRevisionFor(plainText, now);
}

// A new revision that goes on from the head, for `plainText`.
export function newRevisionFor(plainText, now = Date.now()) {
  head = freshRevision(now, contentHash(plainText));
  return noteWritten(plainText, head);
}

// A new revision that goes on from the head, not yet the head.
export function freshRevision(now = Date.now(), hash = null) {
  return nextRevision(head, { id: randomRevisionId(), now, computer, computerId, hash });
}

function noteWritten(plainText, revision) {
  writtenText = plainText;
  writtenRevision = revision;
  return revision;
}

// A year's text with its revision, which always comes last; without one,
// the text as it is.
export function withRevision(plainText, revision) {
  if (revision === null) return plainText;
  return `${plainText.slice(0, -1)},"revision":${JSON.stringify(revision)}}`;
}

// Sixteen hexadecimal digits from the platform's random source.
export function randomRevisionId() {
  const bytes = new Uint8Array(8);
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// After a revision's text landed or was taken in: it is kept by id, and
// every kept revision the head no longer names goes. A failure costs only a
// nearer common version at a later merge, so it is not the user's business.
export async function keepRevision(year, revision, text) {
  // A rewrite of the same text keeps its revision, which is kept already:
  // the year's text need not cross to the host a second time.
  if (!revision || keptLast === `${year}/${revision.id}`) return;
  keptLast = `${year}/${revision.id}`;
  try {
    await invokeHost('keep_revision', { year, id: revision.id, data: text });
    if (head) await invokeHost('prune_revisions', { year, keep: lineageIds(head) });
  } catch (error) {
    console.warn('Revisionen kunde inte sparas:', error);
  }
}
