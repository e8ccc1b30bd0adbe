// Small helpers over the page's elements that the drawing modules and the
// overlays share. Text goes in as text (textContent), never as markup.

// An element with its class and its text, each only when given.
export function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export const byId = (id) => document.getElementById(id);

// A control replaced by an exact copy of itself loses every handler, so an
// overlay that binds its controls at each opening leaves exactly one per
// control however often it opened. Null when there is no such control.
export function renewed(id) {
  const old = byId(id);
  if (!old) return null;
  const copy = old.cloneNode(true);
  // A radio's or a box's current state is not an attribute: carry it over by hand.
  if (old instanceof HTMLInputElement) copy.checked = old.checked;
  old.replaceWith(copy);
  return copy;
}

// The field being edited is left first, so that it commits by its own rules
// before anything reads the year or the sheet goes. Only the sheet's fields
// commit on leaving; whatever else has the focus there (a button) loses it
// as well, and nothing outside the sheet is touched.
// Safe to call where there is no page (the app's module under node).
export function leaveEditedField() {
  const active = globalThis.document?.activeElement;
  if (active?.closest?.('#content')) active.blur();
}
