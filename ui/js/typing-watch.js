// Whether the user is typing into a field of the sheet: an amount, a
// description, a date or a category's name that took a key since it got the
// focus, or the date chooser open on a cell. Drawing the sheet again would
// drop what such a field holds, so a year from another computer waits for
// it to be left, and a sheet to be drawn again waits with it.

import { isDatePickerOpen } from './date-picker.js';

let typedField = null;
let waiting = [];
let bound = false;

// Bound once, at start-up, on the content area.
export function setupTypingWatch() {
  const content = document.getElementById('content');
  if (!content || bound) return;
  bound = true;
  content.addEventListener('input', (event) => {
    if (event.target instanceof HTMLInputElement) typedField = event.target;
  });
  // After the field's own handlers: it commits on leaving (a description
  // also on Enter), and what waited must see the committed value.
  const settleSoon = () => globalThis.setTimeout(settle, 0);
  content.addEventListener('focusout', settleSoon);
  content.addEventListener('change', (event) => {
    if (event.target === typedField) typedField = null;
    settleSoon();
  });
}

export function isTyping() {
  if (isDatePickerOpen()) return true;
  if (typedField === null) return false;
  if (typedField.isConnected && document.activeElement === typedField) return true;
  typedField = null;
  return false;
}

// Resolves once no field is being typed in.
export function typingLeft() {
  if (!isTyping()) return Promise.resolve();
  // The date chooser closes without an event of the content area: looked at
  // now and then while anything waits.
  if (poll === null) poll = globalThis.setInterval(settle, POLL_MS);
  return new Promise((resume) => waiting.push(resume));
}

const POLL_MS = 250;
let poll = null;

function settle() {
  if (isTyping()) return;
  if (poll !== null) globalThis.clearInterval(poll);
  poll = null;
  for (const resume of waiting.splice(0)) resume();
}

// What the sync is handed: whether a field is typed in, and when it is left.
export const TYPING = Object.freeze({ active: isTyping, left: typingLeft });

// Calls `draw` now, or, while a field is being typed in, once it is left;
// several asked for meanwhile draw once.
let drawWaiting = false;
export function drawWhenNotTyping(draw) {
  if (!isTyping()) {
    draw();
    return;
  }
  if (drawWaiting) return;
  drawWaiting = true;
  typingLeft().then(() => {
    drawWaiting = false;
    draw();
  });
}
