// The render cycle: what is drawn, and when. A render draws the shown view
// from the year document as it stands: the month sheet (month-sheet.js), the
// savings sheet (savings-sheet.js) or the year overview (overview-sheet.js);
// a long column's later rows follow between frames (deferred-rows.js). It
// changes nothing in the year document and handles no input: the sheet's
// events are sheet-input.js's, and what a commit stored is shown in place by
// commit-display.js.
//
// A redraw builds the sheet again from the document; a month drawn over a
// month with the same columns writes into the fields already drawn instead
// (see Drawn in place, month-sheet.js).

import { MONTHS } from './year-format.js';
import { getData, isMonthCompleted } from './store.js';
import { drawnMonth, getView, setView as setShownView } from './view-state.js';
import { drawSelectionMarks } from './selection-marks.js';
import { noteMarksDrawn, startDrawing } from './deferred-rows.js';
import { forgetShownRows } from './sheet-rows.js';
import {
  canDrawMonthInPlace,
  forgetMonthSheet,
  redrawMonthInPlace,
  renderMonth,
} from './month-sheet.js';
import { renderSpar } from './savings-sheet.js';
import { renderTot } from './overview-sheet.js';

// True while a redraw throws the drawn sheet away. Whatever was being typed
// then is dropped, not committed: a blur that the removal may cause must not
// store anything or start a second redraw.
let discarding = false;

// Shows `view`, drawn at once unless the caller draws it itself.
export function setView(view, skipRender) {
  setShownView(view);
  if (!skipRender) render();
}

// Draws the current view from the document as it stands; it writes nothing
// into it (the store readies the document first, see prepareSheet).
export function render() {
  const data = getData();
  if (!data) return;
  const content = document.getElementById('content');
  const banner = document.getElementById('bottom-banner');
  if (!content || !banner) return;

  updateTabs();
  const view = getView();
  if (view !== 'spar' && view !== 'tot' && canDrawMonthInPlace(content, data)) {
    dropFocusIn(content);
    startSheet({ deferRows: content.scrollTop === 0 });
    redrawMonthInPlace(content, banner, data, drawnMonth());
    return;
  }
  forgetMonthSheet();
  const { scrollTop, scrollLeft } = content;
  // A sheet drawn from its top shows its first rows at once and the rest of a
  // long column a moment later; one that must come back to a scrolled place is
  // drawn whole, since the offset needs the full height.
  startSheet({ deferRows: scrollTop === 0 });
  discarding = true;
  try {
    content.replaceChildren();
  } finally {
    discarding = false;
  }

  if (view === 'tot') renderTot(content, banner, data);
  else if (view === 'spar') renderSpar(content, banner, data);
  else renderMonth(content, banner, data, drawnMonth());

  // Setting an offset forces a layout of the new sheet inside the redraw; at the
  // top-left corner there is nothing to restore and the layout waits for the frame.
  if (scrollTop) content.scrollTop = scrollTop;
  if (scrollLeft) content.scrollLeft = scrollLeft;
}

function startSheet({ deferRows }) {
  startDrawing({ deferRows });
  forgetShownRows();
}

// The shown tab is the selected one and the one Tab reaches; the arrow keys
// move between the others (see tab-keys.js).
export function updateTabs() {
  for (const tab of document.querySelectorAll('.tab')) {
    const view = tab.dataset.view;
    const shown = view === getView();
    tab.classList.toggle('active', shown);
    tab.classList.toggle('month-completed', MONTHS.includes(view) && isMonthCompleted(view));
    tab.setAttribute('aria-selected', String(shown));
    tab.tabIndex = shown ? 0 : -1;
    if (shown && tab.id)
      document.getElementById('content')?.setAttribute('aria-labelledby', tab.id);
  }
}

// Marks the selected rows on the sheet shown (see selection-marks.js); rows
// of a long column drawn later carry the marks too.
export function updateSelectionUI() {
  noteMarksDrawn();
  drawSelectionMarks();
}

// A drawn element acts only while its sheet is the one shown. A row of a
// month sheet that still holds the month shown before (see Drawn in place,
// month-sheet.js) is not yet part of the month shown.
export function isLive(element) {
  if (discarding || !element.isConnected) return false;
  const month = element.dataset?.month;
  return month === undefined || month === drawnMonth();
}

// A cell of the drawn sheet, or null.
export function sheetCellOf(target) {
  if (!(target instanceof HTMLInputElement)) return null;
  if (target.dataset.cat === undefined || target.dataset.field === undefined) return null;
  return isLive(target) ? target : null;
}

function dropFocusIn(content) {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !content.contains(focused)) return;
  discarding = true;
  try {
    focused.blur();
  } finally {
    discarding = false;
  }
}
