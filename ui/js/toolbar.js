// The toolbar's commands on the selected rows: templates, links and savings
// sums with their pick modes, clearing, undo and redo. A pick mode waits for
// the press on its destination cell (see takePickPress); the sheet is drawn
// again after each command that changed the document.

import {
  addLink,
  addSparSum,
  clearRows,
  getSelectedCell,
  getSelectedCells,
  isLinkedSource,
  isLinkedTarget,
  isSparSumSource,
  isSparSumTarget,
  redo,
  removeLink,
  removeLinkBySource,
  removeSparSum,
  removeSparSumBySource,
  removeTemplates,
  toggleTemplates,
  undo,
} from './store.js';
import { isSparId, sparColumnOf } from './year-format.js';
import { listenToHost } from './host-adapter.js';
import { sheetCellOf } from './renderer.js';
import { cellRefOf } from './sheet-rows.js';
import { redraw } from './redraw.js';
import { bindKeys } from './keymap.js';
import { isCommandKey } from './view-state.js';

const LINK_LABEL = '+ KOPPLA SUMMA';
const LINK_PICKING_LABEL = 'VÄLJ DESTINATION';
const LINK_STATUS = 'Klicka på en beloppsruta (även i annan flik)';
const SPAR_SUM_LABEL = '+ SUMMA TILL SPAR';
const SPAR_SUM_PICKING_LABEL = 'VÄLJ DESTINATION I SPAR';
const SPAR_SUM_STATUS = 'Gå till SPAR-fliken och klicka på en beloppsruta';

// Link pick mode: {catId, row, month} of the source waiting for its
// destination, or null. Savings-sum pick mode: {catId, row}, or null.
// Neither is stored; both outlive tab switches, year switches and undo.
export let linkingState = null;
export let sparSummingState = null;

const TOOLBAR_ACTIONS = [
  ['btn-template', handleTemplate],
  ['btn-remove-template', handleRemoveTemplate],
  ['btn-link', handleLink],
  ['btn-remove-link', handleRemoveLink],
  ['btn-spar-sum', handleSparSum],
  ['btn-remove-spar-sum', handleRemoveSparSum],
  ['btn-clear', handleClear],
  ['btn-undo', handleUndo],
  ['btn-redo', handleRedo],
];

export function setupToolbar() {
  for (const [id, action] of TOOLBAR_ACTIONS) {
    document.getElementById(id)?.addEventListener('click', () => action());
  }
  bindKeys('undo', takeUndoKey);
  // Redigera → Ångra and Gör om: the same steps as the keys.
  listenToHost('undo', handleUndo);
  listenToHost('redo', handleRedo);
}

// Inside a field these keys are the document's undo and redo, never the
// field's own text undo.
function takeUndoKey(event) {
  if (!isCommandKey(event) || String(event.key).toLowerCase() !== 'z') return false;
  event.preventDefault();
  event.stopPropagation();
  if (event.shiftKey) handleRedo();
  else handleUndo();
  return true;
}

// A toggle per selected row, each row that changes an undo step of its own;
// the sheet is drawn again even when no row changed.
export function handleTemplate() {
  if (toggleTemplates(getSelectedCells())) redraw();
}

export function handleRemoveTemplate() {
  if (removeTemplates(getSelectedCells())) redraw();
}

export function handleLink() {
  if (linkingState) {
    linkingState = null;
    updateToolbarUI();
    return;
  }
  const cell = getSelectedCell();
  if (!cell || cell.field !== 'amount') return;
  linkingState = {
    catId: cell.catId,
    row: Number(cell.row),
    month: isSparId(cell.catId) ? null : (cell.month ?? null),
  };
  updateToolbarUI();
}

// A press on an amount cell while a pick mode is on, read-only cells
// included, is offered to the mode first: the savings-sum mode takes presses
// on savings cells, the link mode (when the savings-sum mode did not take
// it) presses on any amount cell. True when the press was taken; the cell
// then does not take the focus.
export function takePickPress(event) {
  const cell = sheetCellOf(event.target);
  if (!cell || cell.dataset.field !== 'amount') return false;
  const { catId, row } = cellRefOf(cell);
  const column = sparColumnOf(catId);
  if (column !== null && sparSummingState && onSparSumClick(column, row)) return true;
  return linkingState !== null && onAmountClick(catId, row);
}

// Offered every press on an amount cell while link pick mode is on; true
// when it took the press, and the caller then keeps the focus where it was.
export function onAmountClick(catId, row) {
  if (!linkingState) return false;
  // The source's own row, in whatever month: no link, the press goes on.
  if (catId === linkingState.catId && Number(row) === linkingState.row) return false;
  addLink(linkingState.catId, linkingState.row, catId, Number(row), linkingState.month);
  linkingState = null;
  updateToolbarUI();
  redraw();
  return true;
}

// What removing a relation takes from the selected row: [whether the row
// is such an end, its removal], tried in turn, each removal an undo step of
// its own. A row can be a link's target and another link's source at once.
const LINK_REMOVALS = Object.freeze([
  [(cell) => isLinkedTarget(cell.catId, cell.row), (cell) => removeLink(cell.catId, cell.row)],
  [
    (cell) => isLinkedSource(cell.catId, cell.row),
    (cell) => removeLinkBySource(cell.catId, cell.row),
  ],
]);

// A savings cell is only ever a sum's target, a month row only its source.
const SPAR_SUM_REMOVALS = Object.freeze([
  [
    (cell) =>
      sparColumnOf(cell.catId) !== null && isSparSumTarget(sparColumnOf(cell.catId), cell.row),
    (cell) => removeSparSum(sparColumnOf(cell.catId), cell.row),
  ],
  [
    (cell) => sparColumnOf(cell.catId) === null && isSparSumSource(cell.catId, cell.row),
    (cell) => removeSparSumBySource(cell.catId, cell.row),
  ],
]);

function removeFromSelectedRow(removals) {
  const cell = getSelectedCell();
  if (!cell) return;
  let removed = false;
  for (const [holds, remove] of removals) {
    if (!holds(cell)) continue;
    remove(cell);
    removed = true;
  }
  if (removed) redraw();
}

export function handleRemoveLink() {
  removeFromSelectedRow(LINK_REMOVALS);
}

export function handleSparSum() {
  if (sparSummingState) {
    sparSummingState = null;
    updateSparSumUI();
    return;
  }
  const cell = getSelectedCell();
  if (!cell || cell.field !== 'amount' || isSparId(cell.catId)) return;
  sparSummingState = { catId: cell.catId, row: Number(cell.row) };
  updateSparSumUI();
}

// Offered presses on savings amount cells while savings-sum pick mode is on,
// before onAmountClick; link pick mode, if on, waits for a later press.
export function onSparSumClick(colId, row) {
  if (!sparSummingState) return false;
  addSparSum(sparSummingState.catId, sparSummingState.row, colId, Number(row));
  sparSummingState = null;
  updateSparSumUI();
  redraw();
  return true;
}

export function handleRemoveSparSum() {
  removeFromSelectedRow(SPAR_SUM_REMOVALS);
}

// One undo step for all rows. Templates, links and savings sums stay; the
// redraw writes the sums again at once.
export function handleClear() {
  if (clearRows(getSelectedCells())) redraw();
}

export function handleUndo() {
  if (undo()) redraw();
}

export function handleRedo() {
  if (redo()) redraw();
}

function setToolbarStatus(text) {
  const status = document.getElementById('toolbar-status');
  if (status) status.textContent = text;
}

function showPickMode(buttonId, on, onLabel, offLabel) {
  const button = document.getElementById(buttonId);
  if (!button) return;
  button.classList.toggle('active', on);
  button.textContent = on ? onLabel : offLabel;
}

// The link side owns the status line: leaving link mode empties it even
// while savings-sum mode is still on.
function updateToolbarUI() {
  showPickMode('btn-link', linkingState !== null, LINK_PICKING_LABEL, LINK_LABEL);
  setToolbarStatus(linkingState ? LINK_STATUS : '');
}

// Leaving savings-sum mode leaves the line alone while link mode is on.
function updateSparSumUI() {
  showPickMode('btn-spar-sum', sparSummingState !== null, SPAR_SUM_PICKING_LABEL, SPAR_SUM_LABEL);
  if (sparSummingState) setToolbarStatus(SPAR_SUM_STATUS);
  else if (!linkingState) setToolbarStatus('');
}
