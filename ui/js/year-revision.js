// The revision record a saved year carries, so that two computers sharing a
// year folder can tell which saves they have in common and merge from there.
// Pure: ids and times come from the caller, nothing here reads a clock.
//
// A record: { id, gen, savedAt, computer, lineage }, lineage being the
// ancestors as [id, gen, settled] newest first (gen descending, then id
// ascending), never the revision itself. Optional members: `computerId`, the
// install that saved it (two computers may share a name); `hash`, the
// year's text without its revision (contentHash), so that a file edited
// outside the app but still naming the revision is known for a change; and
// `conflicts`, what the merge that made it decided, so that the computer
// that takes the merge in as it is can list them too. An ancestor is settled (1) when the
// user left it alone for a while before saving again, or when it joined two
// computers' work: only such ancestors are worth keeping as merge bases once
// they are old, since a burst of saves seconds apart leaves nothing the other
// computer could have started from.

export const SETTLE_MS = 10_000;
// The newest ancestors are kept whatever they are: a fork is most likely
// there.
export const RECENT = 16;
// Older ancestors kept beyond the recent ones, settled ones only.
export const SETTLED_KEPT = 64;

const ID = /^[0-9a-f]{16}$/;
// A merge of two very different years lists at most this many conflicts in
// its record; the merging computer's own list holds them all.
export const CONFLICTS_CARRIED = 200;
const SAVED_AT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function isRecordValue(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function isGen(value) {
  return Number.isSafeInteger(value) && value >= 1;
}

function isSavedAt(value) {
  return typeof value === 'string' && SAVED_AT.test(value) && !Number.isNaN(Date.parse(value));
}

function newestFirst(a, b) {
  if (a[1] !== b[1]) return b[1] - a[1];
  if (a[0] === b[0]) return 0;
  return a[0] < b[0] ? -1 : 1;
}

function lineageEntryOf(value, headGen) {
  if (!Array.isArray(value) || value.length !== 3) return null;
  const [id, gen, settled] = value;
  if (typeof id !== 'string' || !ID.test(id)) return null;
  if (!isGen(gen) || gen >= headGen) return null;
  if (settled !== 0 && settled !== 1) return null;
  return [id, gen, settled];
}

// A fresh, ordered copy of a lineage as stored, or null when any part of
// it is not what a save writes.
function lineageOf(value, head) {
  if (!Array.isArray(value)) return null;
  const seen = new Set([head.id]);
  const lineage = [];
  for (const item of value) {
    const entry = lineageEntryOf(item, head.gen);
    if (!entry || seen.has(entry[0])) return null;
    seen.add(entry[0]);
    lineage.push(entry);
  }
  return lineage.sort(newestFirst);
}

// The record as stored, copied, or null. A join mark is never read from a
// file: it lives only in the record the caller holds (see joinedRevision).
function wellFormed(value) {
  if (!isRecordValue(value)) return null;
  const { id, gen, savedAt, computer } = value;
  if (typeof id !== 'string' || !ID.test(id) || !isGen(gen)) return null;
  if (!isSavedAt(savedAt) || typeof computer !== 'string') return null;
  const lineage = lineageOf(value.lineage, { id, gen });
  if (!lineage) return null;
  const record = { id, gen, savedAt, computer, lineage };
  // A member of the wrong shape is left out, never a reason to doubt the rest.
  if (typeof value.computerId === 'string' && ID.test(value.computerId)) {
    record.computerId = value.computerId;
  }
  if (typeof value.hash === 'string' && ID.test(value.hash)) record.hash = value.hash;
  const conflicts = carriedConflicts(value.conflicts);
  if (conflicts) record.conflicts = conflicts;
  return record;
}

function carriedConflicts(value) {
  if (!Array.isArray(value) || value.length === 0) return null;
  const kept = value.filter(isRecordValue).slice(0, CONFLICTS_CARRIED);
  return kept.length > 0 ? JSON.parse(JSON.stringify(kept)) : null;
}

export function revisionOf(doc) {
  if (!isRecordValue(doc) || !Object.hasOwn(doc, 'revision')) return null;
  return wellFormed(doc.revision);
}

function required(rev, what) {
  const record = wellFormed(rev);
  if (!record) throw new TypeError(`${what}: not a revision record`);
  return record;
}

// Keeps the recent ancestors and, older than them, settled ones up to the
// cap; `lineage` is newest first. Depends on the lineage alone, so both
// computers thin a shared history alike.
function thinned(lineage) {
  const kept = lineage.slice(0, RECENT);
  let settledKept = 0;
  for (const entry of lineage.slice(RECENT)) {
    if (settledKept === SETTLED_KEPT) break;
    if (entry[2] === 1) {
      kept.push(entry);
      settledKept += 1;
    }
  }
  return kept;
}

function msOf(now) {
  const ms = now instanceof Date ? now.getTime() : now;
  if (!Number.isFinite(ms)) throw new TypeError('nextRevision: now is no time');
  return ms;
}

// Whether `rev` was saved by the computer named `computer` (with install
// id `computerId`): by id when both are known, since two computers may
// share a name, else by name.
export function savedBy(rev, computer, computerId = null) {
  if (computerId && rev.computerId) return rev.computerId === computerId;
  return rev.computer === computer;
}

// A revision another computer saved, or a merge, is where two lines of work
// met; the record held for it says so. Work continued from another
// computer's save is such a join even when the mark was not kept.
function isJoin(previous, computer, computerId) {
  return previous.joined === true || !savedBy(previous, computer, computerId);
}

// `now` is this computer's clock; `computerId` and `hash` are written when
// given. A save is never dated before the one it goes on from: a computer
// whose clock runs behind the other's dates its saves just after them (a
// hybrid clock), so that the order of saves is the order of the lineage.
export function nextRevision(previous, { id, now, computer, computerId = null, hash = null }) {
  if (typeof id !== 'string' || !ID.test(id)) throw new TypeError('nextRevision: id is no 16 hex');
  if (typeof computer !== 'string') throw new TypeError('nextRevision: computer is no name');
  const clock = msOf(now);
  const prior =
    previous === null || previous === undefined ? null : required(previous, 'nextRevision');
  const ms = prior ? Math.max(clock, Date.parse(prior.savedAt) + 1) : clock;
  const record = { id, gen: 1, savedAt: new Date(ms).toISOString(), computer, lineage: [] };
  if (computerId) record.computerId = computerId;
  if (hash) record.hash = hash;
  if (!prior) return record;
  const settled =
    isJoin(previous, computer, computerId) || clock - Date.parse(prior.savedAt) >= SETTLE_MS;
  const head = [prior.id, prior.gen, settled ? 1 : 0];
  record.gen = prior.gen + 1;
  record.lineage = thinned([head, ...prior.lineage.filter(([ancestor]) => ancestor !== id)]);
  return record;
}

// The record as written with a year's text: its hash of that text, and, in a
// merge's record, the conflicts it decided.
export function sealedRevision(rev, { hash, conflicts = [] }) {
  const record = { ...required(rev, 'sealedRevision'), hash };
  delete record.conflicts;
  if (conflicts.length > 0)
    record.conflicts = JSON.parse(JSON.stringify(conflicts.slice(0, CONFLICTS_CARRIED)));
  return record;
}

// The record to hold for a revision taken as it is from another computer,
// or for a merge just written: the next save lists it as settled. The mark
// is a member of the held copy only; the document keeps the record it was
// loaded or written with, so its bytes do not change until the next save,
// and no save writes the mark (nextRevision builds a new record).
export function joinedRevision(rev) {
  return { ...required(rev, 'joinedRevision'), joined: true };
}

// The winner of two revisions: the later save, a tie going to the larger id.
export function laterOf(a, b) {
  const aMs = Date.parse(a.savedAt);
  const bMs = Date.parse(b.savedAt);
  if (aMs !== bMs) return aMs > bMs ? a : b;
  return a.id >= b.id ? a : b;
}

const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;
const MASK_64 = (1n << 64n) - 1n;

// 64-bit FNV-1a over text that is ASCII (ids are hex).
function fnv1a64(text) {
  let hash = FNV_OFFSET;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= BigInt(text.charCodeAt(i));
    hash = (hash * FNV_PRIME) & MASK_64;
  }
  return hash.toString(16).padStart(16, '0');
}

// Both computers merging the same pair must write the same record, so the
// merge's id comes from the two ids, never from chance.
export function mergedRevisionId(idA, idB) {
  const [low, high] = idA <= idB ? [idA, idB] : [idB, idA];
  return fnv1a64(`merge\n${low}\n${high}`);
}

// Ancestors of a revision with itself first, as lineage entries; the head
// counts as settled, since a merge is a join of both heads.
function withHead(rev) {
  return [[rev.id, rev.gen, 1], ...rev.lineage];
}

// The union of both histories: an ancestor both list is one entry, settled
// when either side settled it.
function unitedLineage(a, b, exceptId) {
  const byId = new Map();
  for (const [id, gen, settled] of [...withHead(a), ...withHead(b)]) {
    if (id === exceptId) continue;
    const known = byId.get(id);
    byId.set(
      id,
      known ? [id, Math.max(known[1], gen), Math.max(known[2], settled)] : [id, gen, settled],
    );
  }
  return [...byId.values()].sort(newestFirst);
}

export function mergedRevision(a, b) {
  const left = required(a, 'mergedRevision');
  const right = required(b, 'mergedRevision');
  const winner = laterOf(left, right);
  const id = mergedRevisionId(left.id, right.id);
  const record = {
    id,
    gen: Math.max(left.gen, right.gen) + 1,
    savedAt: winner.savedAt,
    computer: winner.computer,
    lineage: thinned(unitedLineage(left, right, id)),
  };
  if (winner.computerId) record.computerId = winner.computerId;
  return record;
}

// A hash of a year's text: 64 bits as 16 hexadecimal digits, from two
// 32-bit FNV-1a lanes with different seeds and a final mix. Not a defence
// against anyone; it tells a year edited outside the app from the year its
// revision names, and a large year's text takes a few milliseconds.
export function contentHash(text) {
  let a = 0x811c9dc5;
  let b = 0x01000193 ^ 0x5bd1e995;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    a = Math.imul(a ^ code, 0x01000193);
    b = Math.imul(b ^ code, 0x5bd1e995);
    b ^= b >>> 15;
  }
  a = Math.imul(a ^ (a >>> 16), 0x85ebca6b) ^ text.length;
  b = Math.imul(b ^ (b >>> 13), 0xc2b2ae35);
  const hex = (n) => (n >>> 0).toString(16).padStart(8, '0');
  return hex(a) + hex(b);
}

const REVISION_MEMBER = ',"revision":';

// The part of a year file's text before its revision, as the save that
// wrote it hashed it; null when the revision is not the text's last member.
function textBeforeRevision(text) {
  const at = text.lastIndexOf(REVISION_MEMBER);
  if (at < 0 || !/}\s*}\s*$/.test(text)) return null;
  return `${text.slice(0, at)}}`;
}

// Whether a year file's text is the year its revision names: true when the
// revision carries no hash (an older Slantfors wrote it); false when the
// text was changed since (by hand, a script, or a copy put back) while its
// revision member was kept.
export function textMatchesRevision(text, rev) {
  if (!rev?.hash) return true;
  const before = textBeforeRevision(text);
  return before !== null && contentHash(before) === rev.hash;
}

// The newest revision both histories share that the caller still holds the
// contents of (`has(id)`); null when there is none.
export function commonBase(a, b, has = () => true) {
  const genOfA = new Map(withHead(a).map(([id, gen]) => [id, gen]));
  const shared = withHead(b)
    .filter(([id]) => genOfA.has(id))
    .map(([id, gen]) => [id, Math.max(gen, genOfA.get(id))])
    .sort(newestFirst);
  const found = shared.find(([id]) => has(id));
  return found ? found[0] : null;
}

export function descendsFrom(rev, id) {
  if (!rev) return false;
  return rev.id === id || rev.lineage.some(([ancestor]) => ancestor === id);
}

// Every revision whose contents a merge could want: what the store of old
// revisions keeps for this one.
export function lineageIds(rev) {
  if (!rev) return [];
  return [rev.id, ...rev.lineage.map(([id]) => id)];
}
