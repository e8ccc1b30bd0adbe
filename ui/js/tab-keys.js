// The tabs by keyboard. Tab reaches the shown tab; inside the list Left and
// Right (Home and End) go to the neighbouring (first, last) tab and show it;
// Ctrl+PageUp and Ctrl+PageDown show the previous or next tab from anywhere,
// as in a browser, wrapping at the ends. What showing a view does is the
// caller's (app.js): the keys only choose.

import { getView, isCommandKey } from './view-state.js';
import { leaveEditedField } from './dom.js';
import { bindKeys } from './keymap.js';

const listTabs = () => [...document.querySelectorAll('.tab-list [role="tab"]')];

const LIST_STEPS = Object.freeze({ ArrowLeft: -1, ArrowRight: 1 });
const PAGE_STEPS = Object.freeze({ PageUp: -1, PageDown: 1 });

let bound = false;

export function setupTabKeys(showView) {
  if (bound) return;
  bound = true;
  document.querySelector('.tab-list')?.addEventListener('keydown', (event) => {
    const target = listTarget(event);
    if (!target) return;
    event.preventDefault();
    go(target, showView);
  });
  bindKeys('tabs', (event) => takePageKey(event, showView));
}

// Ctrl+PageUp and Ctrl+PageDown, from anywhere but an open overlay.
function takePageKey(event, showView) {
  const step = PAGE_STEPS[event.key];
  if (!step || !isCommandKey(event) || event.shiftKey || event.altKey) return false;
  if (document.querySelector('.overlay:not(.hidden)')) return false;
  event.preventDefault();
  event.stopPropagation();
  go(neighbour(step), showView);
  return true;
}

function listTarget(event) {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  const tabs = listTabs();
  if (event.key === 'Home') return tabs[0];
  if (event.key === 'End') return tabs.at(-1);
  const step = LIST_STEPS[event.key];
  return step ? neighbour(step, tabs) : null;
}

// The tab `step` places away from the shown one, round the ends.
function neighbour(step, tabs = listTabs()) {
  const at = tabs.findIndex((tab) => tab.dataset.view === getView());
  return tabs[(at + step + tabs.length) % tabs.length];
}

// A field being edited is left first, so that it commits before its sheet goes.
function go(tab, showView) {
  if (!tab) return;
  leaveEditedField();
  if (tab.dataset.view !== getView()) showView(tab.dataset.view);
  tab.focus();
}
