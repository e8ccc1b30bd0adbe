// Shared set-up for the store tests: a fresh fake host, fake timers and a
// captured console per test, and a way to open a year from stored text.
import { beforeEach, afterEach } from 'node:test';
import { readFileSync } from 'node:fs';
import { store, undoHistory, yearFormat, yearSync } from './ui-modules.mjs';
import { installFakeHost, captureConsole, yearFile } from './fake-host.mjs';
import { installFakeTimers } from './fake-timers.mjs';

// The store's own module holding the live document: the store's tests may
// reach past the read-only view to arrange what no command makes.
const yearDocument = await import('../../ui/js/year-document.js');
const { entryAt } = await import('../../ui/js/document-cells.js');

export const env = { timers: null, output: null };

export function useFakeEnvironment() {
  beforeEach(() => {
    env.timers = installFakeTimers();
    env.output = captureConsole();
  });
  afterEach(() => {
    env.timers.uninstall();
    env.output.restore();
  });
}

export function fixture(name) {
  return readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');
}

// Loads `year` from a fake host whose year file holds `storedText` (no file
// when undefined), then starts from an empty history, selection and call log.
export async function openYear(year, storedText) {
  await store.flushPendingSave();
  const files = storedText === undefined ? {} : { [yearFile(year)]: storedText };
  const host = installFakeHost(files);
  await store.loadData(year);
  undoHistory.clearUndoHistory();
  store.clearSelection();
  // Conflicts stay listed until seen: a test starts with none.
  yearSync.conflictsSeen();
  host.calls.length = 0;
  return host;
}

// A stored document of the current layout, changed by `edit` before it is
// written as text.
export function storedText(year, edit = () => {}) {
  const data = yearFormat.createDefaultData(year);
  edit(data);
  return JSON.stringify(data);
}

export function documentText() {
  return JSON.stringify(store.getData());
}

// Arranges a state of the document that no command makes (an amount no cell
// takes, a field of any shape), straight in the live document: no undo step,
// no save, nothing told. Only the store's own tests reach it.
export function arrange(edit) {
  edit(yearDocument.liveDocument());
}

// Sets fields of one row as arrange() does; the row is named as getEntry
// names it.
export function arrangeCell(catId, row, month, fields) {
  arrange((data) => Object.assign(entryAt(data, catId, row, month), fields));
}

// The live document itself, to show that what a reader was handed belongs to
// a document since replaced.
export function liveDocument() {
  return yearDocument.liveDocument();
}
