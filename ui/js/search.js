// The search panel: a field under the header that lists, as the user types,
// the rows of the shown year that the text names, with the sum of their
// amounts. Enter, F3 or a click on a match shows its sheet and selects its
// cell; Shift+Enter and Shift+F3 go back; Escape closes the panel and gives
// the focus back. Searching only reads the document: no undo step, no save.

import { getData } from './store.js';
import { rowsDrawn } from './deferred-rows.js';
import { getView, isCommandKey } from './view-state.js';
import { formatKr } from './amounts.js';
import { findMatches, matchLabel, matchesTotal } from './year-search.js';
import { fieldOfRow } from './drawn-fields.js';
import { byId, leaveEditedField } from './dom.js';
import { bindKeys } from './keymap.js';

// Matches drawn in the list; the rest are still counted, summed and stepped to.
const LIST_LIMIT = 200;

const search = {
  matches: [],
  // Index of the match last gone to, or -1.
  current: -1,
  // Where the focus goes when the panel closes.
  returnFocus: null,
  // Shows a sheet as a press on its tab does.
  showSheet: () => {},
  // Counts trips to a match, so that a later one wins over one still waiting.
  trip: 0,
};

export function setupSearch({ showSheet }) {
  const input = byId('search-input');
  const results = byId('search-results');
  if (!input || !results) return;
  search.showSheet = showSheet;
  const button = byId('search-btn');
  // The press leaves the focus where it was, so that closing gives it back there.
  button?.addEventListener('mousedown', (event) => event.preventDefault());
  button?.addEventListener('click', () => (isOpen() ? closeSearch() : openSearch()));
  input.addEventListener('input', () => {
    search.matches = findMatches(getData(), input.value);
    search.current = -1;
    drawMatches();
    showClearButton(input);
  });
  setupClearButton(input);
  results.addEventListener('click', (event) => {
    const item = event.target instanceof Element ? event.target.closest('.search-item') : null;
    if (item) goToListed(Number(item.dataset.index));
  });
  bindKeys('search', takeSearchKey);
}

// The field's own clear button, shown while there is text to clear. A press
// leaves the focus in the field, where typing goes on.
function setupClearButton(input) {
  const clear = byId('search-clear');
  clear?.addEventListener('mousedown', (event) => event.preventDefault());
  clear?.addEventListener('click', () => {
    input.value = '';
    input.dispatchEvent(new Event('input'));
    input.focus();
  });
}

function showClearButton(input) {
  byId('search-clear')?.classList.toggle('hidden', input.value === '');
}

function isOpen() {
  return !byId('search-panel')?.classList.contains('hidden');
}

// An open overlay is a question the user is answering; the search waits.
function overlayShown() {
  return document.querySelector('.overlay:not(.hidden)') !== null;
}

// True when the key was the search's.
function takeSearchKey(event) {
  const key = String(event.key);
  const inPanel = byId('search-panel')?.contains(document.activeElement) ?? false;
  let act = null;
  if (isCommandKey(event) && !event.altKey && key.toLowerCase() === 'f') act = openSearch;
  else if (key === 'F3') act = () => step(event.shiftKey ? -1 : 1);
  else if (key === 'Enter' && inPanel && event.target === byId('search-input')) {
    act = () => step(event.shiftKey ? -1 : 1);
  } else if (key === 'Escape' && isOpen() && (inPanel || isSheetCell(event.target))) {
    act = closeSearch;
  }
  if (act === null || overlayShown()) return false;
  event.preventDefault();
  event.stopPropagation();
  act();
  return true;
}

// A cell of the sheet, where the panel's matches are landed on.
function isSheetCell(target) {
  return target instanceof HTMLInputElement && target.dataset.cat !== undefined;
}

function openSearch() {
  const panel = byId('search-panel');
  const input = byId('search-input');
  if (!panel || !input) return;
  if (!isOpen()) {
    const active = document.activeElement;
    search.returnFocus = active && active !== document.body ? active : null;
    panel.classList.remove('hidden');
    byId('search-btn')?.setAttribute('aria-expanded', 'true');
  }
  // The year may have changed, or been edited, since the panel was last open.
  refresh();
  input.focus();
  input.select();
}

function closeSearch() {
  byId('search-panel')?.classList.add('hidden');
  byId('search-btn')?.setAttribute('aria-expanded', 'false');
  search.trip += 1;
  const back = search.returnFocus;
  search.returnFocus = null;
  if (back?.isConnected) back.focus();
  else if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

const sameRow = (a, b) =>
  a.view === b.view && a.catId === b.catId && a.row === b.row && a.field === b.field;

// Finds the matches again in the document as it stands, keeping the current
// one where it is still found.
function refresh() {
  const was = search.matches[search.current];
  const input = byId('search-input');
  search.matches = findMatches(getData(), input?.value ?? '');
  search.current = was ? search.matches.findIndex((match) => sameRow(match, was)) : -1;
  drawMatches();
  if (input) showClearButton(input);
}

// To the next match (or the one before), round the end of the list. From
// none, forward is the first and back the last.
function step(delta) {
  if (!isOpen()) openSearch();
  refresh();
  const count = search.matches.length;
  if (count === 0) return;
  const from = search.current === -1 ? (delta > 0 ? -1 : count) : search.current;
  goTo((((from + delta) % count) + count) % count);
}

// A match as the list shows it, which may be older than the document (a
// change of year, an edit): found again first, and gone to only if it is.
function goToListed(index) {
  const listed = search.matches[index];
  refresh();
  const found = listed ? search.matches.findIndex((match) => sameRow(match, listed)) : -1;
  if (found >= 0) goTo(found);
}

function goTo(index) {
  const match = search.matches[index];
  if (!match) return;
  search.current = index;
  drawMatches();
  land(match);
}

// Shows the match's sheet and puts the focus in its cell, which selects it as
// a click does. A cell still being edited is left first, so that it commits.
async function land(match) {
  const trip = ++search.trip;
  leaveEditedField();
  if (getView() !== match.view) search.showSheet(match.view);
  const cell = await drawnCell(match, trip);
  if (!cell || trip !== search.trip) return;
  cell.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  cell.focus();
  search.returnFocus = cell;
}

// The match's cell once it is drawn: rows far down a long column are added
// a moment after the sheet. Looked for again whenever the rows left to draw
// are drawn, or the sheet is drawn anew; null when it is not among them, or
// a later trip began.
async function drawnCell(match, trip) {
  for (;;) {
    const cell = fieldOfRow(match);
    if (cell) return cell;
    if (!(await rowsDrawn()) || trip !== search.trip) return null;
  }
}

function summaryText() {
  const { matches, current } = search;
  const count = matches.length;
  if (count === 0) return byId('search-input')?.value.trim() ? 'Inga träffar' : '';
  const found = count === 1 ? '1 träff' : `${count} träffar`;
  const at = current >= 0 ? `${current + 1} av ${found}` : found;
  const shown = count > LIST_LIMIT ? ` · visar de första ${LIST_LIMIT}` : '';
  return `${at} · summa ${formatKr(matchesTotal(matches))}${shown}`;
}

function drawMatches() {
  const results = byId('search-results');
  const summary = byId('search-summary');
  if (!results || !summary) return;
  summary.textContent = summaryText();
  const items = search.matches.slice(0, LIST_LIMIT).map((match, index) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = 'search-item';
    item.id = `search-item-${index}`;
    item.tabIndex = -1;
    item.setAttribute('role', 'option');
    item.setAttribute('aria-selected', String(index === search.current));
    item.dataset.index = String(index);
    item.textContent = matchLabel(match);
    return item;
  });
  results.replaceChildren(...items);
  const current = items[search.current];
  const input = byId('search-input');
  if (current) {
    current.scrollIntoView({ block: 'nearest' });
    input?.setAttribute('aria-activedescendant', current.id);
  } else {
    input?.removeAttribute('aria-activedescendant');
  }
}
