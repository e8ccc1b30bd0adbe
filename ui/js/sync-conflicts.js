// What the sync has to tell the user and keeps until it has been seen: the
// conflicts decided for each year, and the conflict copies of years not
// shown that wait for their year to be opened.
//
// A year's conflicts stay listed until the user closes the list: a reload
// or a merge that follows adds to them and never empties them, so that a
// notice can not vanish before it was read, on either computer.

import { liveDocument } from './year-document.js';

// year → the conflicts not yet seen, one per cell (the newest decision).
const conflictsByYear = new Map();
// year → names of conflict copies waiting for it.
const waitingCopies = new Map();
const newsListeners = new Set();

// `listener()` runs when the waiting copies or the shown year's conflicts
// change.
export function onSyncNews(listener) {
  newsListeners.add(listener);
  return () => newsListeners.delete(listener);
}

export function tellNews() {
  for (const listener of [...newsListeners]) listener();
}

export function yearsWithWaitingCopies() {
  return [...waitingCopies.keys()].sort((a, b) => a - b);
}

export function noteWaitingCopy(year, name) {
  if (!waitingCopies.has(year)) waitingCopies.set(year, new Set());
  waitingCopies.get(year).add(name);
  tellNews();
}

// The copies that waited for `year`, no longer waiting.
export function takeWaitingCopyNames(year) {
  const names = waitingCopies.get(year) ?? new Set();
  waitingCopies.delete(year);
  if (names.size > 0) tellNews();
  return [...names];
}

export function hasWaitingCopies(year) {
  return waitingCopies.has(year);
}

const cellKey = ({ kind, month, catId, row, field }) =>
  JSON.stringify([kind, month ?? null, catId ?? null, row ?? null, field]);

// Adds what a merge of `year` decided; a cell listed already takes the
// newer decision in its place.
export function noteConflicts(year, conflicts) {
  if (!Array.isArray(conflicts) || conflicts.length === 0) return;
  const listed = conflictsByYear.get(year) ?? [];
  const byCell = new Map(listed.map((conflict) => [cellKey(conflict), conflict]));
  for (const conflict of conflicts) byCell.set(cellKey(conflict), conflict);
  conflictsByYear.set(year, [...byCell.values()]);
  tellNews();
}

export function shownYearConflicts() {
  return conflictsByYear.get(liveDocument()?.year) ?? [];
}

// The user closed the list: the shown year's conflicts have been seen.
export function conflictsSeen() {
  const year = liveDocument()?.year;
  if (!conflictsByYear.has(year)) return;
  conflictsByYear.delete(year);
  tellNews();
}
