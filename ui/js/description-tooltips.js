// A description longer than its cell shows whole as the cell's tooltip when
// the pointer rests on it, and a screen reader gets it whole as the cell's
// description (its name says which field it is). Both are set as the pointer
// or the focus comes to the cell and as its text changes: measuring every
// cell while a sheet is drawn would cost a layout at every drawing, for cells
// nobody points at.

const DESCRIPTION_CELL = 'input.cell-desc';

export function setupDescriptionTooltips(root = document) {
  const update = (event) => {
    const cell = event.target;
    if (cell instanceof HTMLInputElement && cell.matches(DESCRIPTION_CELL)) showWholeText(cell);
  };
  for (const type of ['mouseover', 'focusin', 'input']) root.addEventListener(type, update);
}

// A text that fits says nothing more in a tooltip; a cut one is given whole.
export function showWholeText(cell) {
  const text = cell.value;
  const cut = text !== '' && cell.scrollWidth > cell.clientWidth;
  setOrRemove(cell, 'title', cut ? text : null);
  setOrRemove(cell, 'aria-description', cut ? text : null);
}

// Written only when it changes: every write is work for the engine.
function setOrRemove(element, name, value) {
  if (value === null) {
    if (element.hasAttribute(name)) element.removeAttribute(name);
  } else if (element.getAttribute(name) !== value) {
    element.setAttribute(name, value);
  }
}
