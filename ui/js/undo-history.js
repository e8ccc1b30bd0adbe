// The undo and redo history of the year document.
//
// Only the change gateway takes steps and moves through them: a step is taken
// before a command changes the document, and undo and redo put the document
// of a step in place through the gateway like any other change.

import { isRecord } from './records.js';

export const MAX_UNDO = 50;

const undoStack = [];
const redoStack = [];

// Keeps `data` as it is now as the step an undo goes back to; a new step
// leaves nothing to redo.
export function takeStep(data) {
  undoStack.push(historyStep(data, undoStack.at(-1)));
  if (undoStack.length > MAX_UNDO) undoStack.shift();
  redoStack.length = 0;
}

// The document one step back, with `data` kept for a redo; null when there
// is no step to go back to.
export function stepBack(data) {
  return moveStep(undoStack, redoStack, data);
}

// The document one step forward, with `data` kept for an undo; null when
// there is nothing to redo.
export function stepForward(data) {
  return moveStep(redoStack, undoStack, data);
}

function moveStep(from, to, data) {
  if (from.length === 0) return null;
  to.push(historyStep(data, from.at(-1)));
  return documentOf(from.pop());
}

export function clearUndoHistory() {
  undoStack.length = 0;
  redoStack.length = 0;
}

// A step of the history is the document as JSON text, kept in parts: each
// field of the document, and each month on its own. A part that reads as the
// same part of the step before keeps that step's text, so that fifty steps
// of a large year hold a month they did not change once, not fifty times.
export function historyStep(data, before) {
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
export function documentOf(parts) {
  return Object.fromEntries(
    parts.map(([key, part]) => [
      key,
      typeof part === 'string' ? JSON.parse(part) : documentOf(part),
    ]),
  );
}
