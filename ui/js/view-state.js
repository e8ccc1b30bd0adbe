// Which sheet the page shows, and which key is the command key. Drawing the
// view is the renderer's; the modules beside the app (the tabs' keys, the
// search, printing) only read it here.

import { MONTHS } from './year-format.js';

const VIEW_KEYS = Object.freeze([...MONTHS, 'spar', 'tot']);

// A month key, 'spar' (the savings sheet) or 'tot' (the year overview).
let currentView = 'jan';

export function isViewKey(view) {
  return VIEW_KEYS.includes(view);
}

// Sets the view only: whoever sets it draws it (the renderer's setView does
// both).
export function setView(view) {
  currentView = view;
}

export function getView() {
  return currentView;
}

// The month a month sheet shows, or null for the savings sheet and the year
// overview. setView takes any text; a key that names no month must not break
// the drawing, so it shows the first month.
export function drawnMonth() {
  if (currentView === 'spar' || currentView === 'tot') return null;
  return MONTHS.includes(currentView) ? currentView : MONTHS[0];
}

// On Linux and Windows the Command key of the handbook is Control; Meta is
// accepted too, for keyboards and sessions that send it.
export function isCommandKey(event) {
  return event.ctrlKey || event.metaKey;
}
