// The one current year document.
//
// The store's own modules read and write the live document; only the change
// gateway puts a new one in its place. Every other module gets a read-only
// view (getData, getEntry), so the document changes only through the store's
// commands, each with its undo step and its save.

import { entryAt } from './document-cells.js';
import { readOnlyView } from './read-only-view.js';

let current = null;
// Reading through a view costs: a large year's month sheet took twice as
// long to draw, its overview ten times. So the views are handed out where a
// write through them must be caught, in the unit tests (no navigator) and in
// every run driven by automation (navigator.webdriver), the end-to-end tests
// among them; a user's page gets the document itself.
let viewsHandedOut = globalThis.navigator?.webdriver !== false;
// True while the shown year is the default document of a year that has no
// file: nothing was stored for it and nothing has been written since.
let unstored = false;

// The live document, for the store's modules only; null before a load.
export function liveDocument() {
  return current;
}

// For the change gateway only: every replacement is a change it reports.
export function putDocument(data) {
  current = data;
}

// What a reader outside the store gets of a part of the document.
export function handOut(value) {
  return viewsHandedOut ? readOnlyView(value) : value;
}

// For the benchmarks, which measure what a user's page does: whether
// getData and getEntry hand out read-only views.
export function handOutReadOnlyViews(on) {
  viewsHandedOut = on;
}

export function getData() {
  return handOut(current);
}

export function getEntry(catId, rowIndex, month) {
  return handOut(entryAt(current, catId, rowIndex, month));
}

// Whether `year` is the year whose document is in place.
export function isShownYear(year) {
  return current?.year === year;
}

export function isShownYearUnstored() {
  return unstored;
}

export function setShownYearUnstored(value) {
  unstored = value;
}

// A write of `year` landed: if it is the shown year, it has a file now.
export function noteYearWritten(year) {
  if (current?.year === year) unstored = false;
}
