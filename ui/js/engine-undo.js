// A workaround for the engine. Ctrl+Z and Ctrl+Shift+Z are the document's
// undo and redo and never reach a field, so the engine's own text undo serves
// nothing here; yet it keeps a step for every field typed into (some 2 KB each, with
// the text it replaced) for as long as the page lives. Only a new frame's
// first load empties that list, so a second after typing a frame is made and
// dropped again.
const ENGINE_UNDO_RELEASE_MS = 1000;
let engineUndoRelease = null;

export function setupEngineUndoRelease() {
  document.addEventListener('input', () => {
    engineUndoRelease ??= setTimeout(releaseEngineUndo, ENGINE_UNDO_RELEASE_MS);
  });
}

function releaseEngineUndo() {
  engineUndoRelease = null;
  const frame = document.createElement('iframe');
  frame.hidden = true;
  document.body.append(frame);
  frame.remove();
}
