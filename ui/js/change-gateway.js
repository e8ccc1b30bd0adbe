// The one way the year document changes.
//
// Every change, a command's edit as well as a whole document put in place
// (a load, a restore, undo and redo), goes through applyChange, which
//   1. takes the undo step, unless told not to,
//   2. applies the change,
//   3. works out again the derived amounts the change names,
//   4. has the save scheduled (or written at once, or, for what only readies
//      the document for drawing, not at all),
//   5. tells the listeners what changed; the command answers its caller.
// Only this module puts a document in place, takes undo steps and tells the
// save scheduler that a change happened, so that no change can miss its
// undo step or its save.

import { DERIVED } from './derived-amounts.js';
import { changeHappened } from './save-scheduler.js';
import { stepBack, stepForward, takeStep } from './undo-history.js';
import { liveDocument, putDocument } from './year-document.js';

// When a change is written: after the save's delay, at once, or not on its
// own account (the next save writes it).
export const SAVE_SOON = 'soon';
export const SAVE_NOW = 'now';
export const SAVE_NONE = 'none';

const changeListeners = new Set();

// `listener({command, replaced, derived, save})` runs after every change:
// the command's name, whether a whole document was put in place, the derived
// amounts worked out again, and when the change is written. Answers a
// function that stops it.
export function onDocumentChange(listener) {
  changeListeners.add(listener);
  return () => changeListeners.delete(listener);
}

function tell(report) {
  for (const listener of [...changeListeners]) {
    try {
      listener(report);
    } catch (error) {
      console.error(error);
    }
  }
}

const UNCHANGED = Symbol('unchanged');

// What an edit answers when it found nothing to change: the command answers
// `answer`, and there is nothing to work out, write or tell. An undo step
// already taken stays.
export function unchanged(answer) {
  return { [UNCHANGED]: true, answer };
}

// The step an undo goes back to: the document as it is now. Nothing without
// a document.
export function takeUndoStep() {
  const data = liveDocument();
  if (data) takeStep(data);
}

// `edit(data)` changes the live document and answers what the command
// answers; `document`, when given, is put in place before it.
function applyChange(
  command,
  edit,
  { undoStep = true, document, derive = [], save = SAVE_SOON } = {},
) {
  if (undoStep) takeUndoStep();
  if (document !== undefined) putDocument(document);
  const answer = edit ? edit(liveDocument()) : undefined;
  if (answer?.[UNCHANGED] === true) return { answer: answer.answer, saving: null };
  const data = liveDocument();
  for (const name of derive) DERIVED[name](data);
  const saving = save === SAVE_NONE ? null : changeHappened({ writeNow: save === SAVE_NOW });
  tell({ command, replaced: document !== undefined, derived: [...derive], save });
  return { answer, saving };
}

// Changes the document and answers what the edit answers. Options:
// `undoStep` (true), `document` (none), `derive` (names of DERIVED: none),
// `save` (SAVE_SOON).
export function change(command, edit, options) {
  return applyChange(command, edit, options).answer;
}

// Changes the document like change() and writes it at once; resolves to
// whether it was written.
export function changeAndWrite(command, edit, options) {
  return (
    applyChange(command, edit, { ...options, save: SAVE_NOW }).saving ?? Promise.resolve(false)
  );
}

// Undo and redo put the document of a step in place; the history keeps the
// document they replace, so they take no step of their own. Each is written
// at once. False when there was no step to move to.
export function undo() {
  return moveThroughHistory('undo', stepBack);
}

export function redo() {
  return moveThroughHistory('redo', stepForward);
}

function moveThroughHistory(command, move) {
  const data = liveDocument();
  if (!data) return false;
  const other = move(data);
  if (other === null) return false;
  changeAndWrite(command, null, { undoStep: false, document: other });
  return true;
}
