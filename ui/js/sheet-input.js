// The sheet's input: every event on the content area has one handler here,
// which offers it to each part in a fixed order. What a cell does that
// changes nothing in the document stands here too: click-to-replace and
// double-click editing (not for dates, which open their chooser), the plain
// form of an amount being edited, the arrow keys, and selection by press and
// focus. What a field commits is sheet-edits.js's, the pick modes' presses
// the toolbar's.

import { MAX_ROWS, SPAR_COLUMNS } from './year-format.js';
import {
  addSelectedCell,
  clearSelection,
  getAnchorCell,
  getData,
  getSelectedCells,
  isRowSelected,
  setSelectedCell,
  setSelectedRange,
} from './store.js';
import { keyTarget } from './grid-keys.js';
import { sheetCellOf, updateSelectionUI } from './renderer.js';
import { cellRefOf, focusSelectsRow } from './sheet-rows.js';
import { showPlainAmount, showStoredAmount } from './commit-display.js';
import { fieldAt } from './drawn-fields.js';
import { isCommandKey } from './view-state.js';
import {
  commitOnChange,
  commitOnLeave,
  startNameEdit,
  takeDeletePress,
  takeEditClick,
  takeEditKey,
} from './sheet-edits.js';
import { takePickPress } from './toolbar.js';

let bound = false;

// Bound once, at start-up.
export function setupSheetInput() {
  const content = document.getElementById('content');
  if (!content || bound) return;
  bound = true;
  // Captured, so that a pick mode or the delete mark sees the press before
  // anything inside the content area does.
  content.addEventListener('mousedown', onPress, true);
  content.addEventListener('mouseup', onCellRelease);
  content.addEventListener('focusin', onCellFocus);
  content.addEventListener('focusout', onLeave);
  content.addEventListener('change', commitOnChange);
  content.addEventListener('keydown', onKey);
  content.addEventListener('click', (event) => takeEditClick(event, selectionPress));
  content.addEventListener('dblclick', onDoubleClick);
}

// A pick mode or the delete mark may take a press whole; otherwise it may
// select rows, and a press beside the fields (not in one) puts the selection
// away. Presses outside the content area (toolbar included) keep the
// selection, so that the toolbar's commands still find it.
function onPress(event) {
  if (takePickPress(event) || takeDeletePress(event)) {
    event.preventDefault();
    event.stopPropagation();
    return;
  }
  onCellPress(event);
  if (event.target instanceof HTMLInputElement) return;
  clearSelection();
  updateSelectionUI();
}

function onLeave(event) {
  onCellLeave(event);
  commitOnLeave(event);
}

// The cells' own keys first (Enter leaves an amount cell, which commits it),
// then the keys of the fields' edits.
function onKey(event) {
  onCellKey(event);
  takeEditKey(event);
}

function onDoubleClick(event) {
  onCellDoubleClick(event);
  startNameEdit(event);
}

// The description or amount cell in edit mode: double-clicked, so that the
// platform's caret and word selection stand instead of the whole text. The
// next release over it, or leaving it, ends the mode.
let editingCell = null;

// The cell whose last press a Shift- or Command-selection took: its click
// must not go on to open the date chooser.
let selectionPress = null;

// An amount is edited in its plain form; a month sheet's amount cell takes
// the selection. Then a click selects everything, so typing replaces it, and
// the focus rule of the selection runs.
function onCellFocus(event) {
  const cell = sheetCellOf(event.target);
  if (!cell) return;
  const { field } = cell.dataset;
  const ref = cellRefOf(cell);
  if (field === 'amount') {
    showPlainAmount(cell);
    if (focusSelectsRow(cell)) {
      setSelectedCell({ ...ref, field });
      updateSelectionUI();
    }
  }
  if (field !== 'date' && editingCell !== cell) {
    // A key typed before the timer (a fast typist, keys queued behind a
    // redraw) is kept: selecting it would let the next key replace it.
    const shown = cell.value;
    setTimeout(() => {
      if (cell.isConnected && document.activeElement === cell && cell.value === shown) {
        cell.select();
      }
    }, 0);
  }
  // Gaining the focus makes the cell the selection, unless its row is part of
  // a multi-row selection.
  if (getSelectedCells().length <= 1 || !isRowSelected(ref.catId, ref.row, ref.month)) {
    setSelectedCell({ ...ref, field });
  }
  updateSelectionUI();
}

function onCellLeave(event) {
  if (event.target === editingCell) editingCell = null;
}

// WebKit leaves an existing range alone on a double-click instead of taking
// the word under the pointer, and the first click has selected everything:
// collapsing it at the second press lets the engine select the word.
// Shift- and Command-presses select rows within the anchor's column of the
// same sheet; anywhere else they are plain presses.
function onCellPress(event) {
  const cell = sheetCellOf(event.target);
  if (!cell) return;
  selectionPress = null;
  if (cell.dataset.field !== 'date' && event.detail === 2 && editingCell !== cell) {
    const end = cell.selectionEnd ?? 0;
    cell.setSelectionRange(end, end);
  }
  if (event.button !== 0 || event.defaultPrevented) return;
  if (selectRowsByPress(event, cell)) return;
  // The press goes on to focus the cell. A cell being edited keeps its text.
  if (document.activeElement !== cell) showPlainAmountBeforeFocus(cell);
}

function selectRowsByPress(event, cell) {
  if (!event.shiftKey && !isCommandKey(event)) return false;
  const anchor = getAnchorCell();
  const ref = { ...cellRefOf(cell), field: cell.dataset.field };
  if (!anchor || !sameColumn(anchor, ref)) return false;
  // Focus and caret stay where they are.
  event.preventDefault();
  selectionPress = cell;
  if (event.shiftKey) setSelectedRange(anchor, ref);
  else addSelectedCell(ref);
  updateSelectionUI();
  return true;
}

// Should the focus not come after all, the cell shows its amount again.
function showPlainAmountBeforeFocus(cell) {
  if (!showPlainAmount(cell)) return;
  setTimeout(() => {
    if (document.activeElement !== cell) showStoredAmount(cell);
  }, 0);
}

function focusCell(cell) {
  if (!cell) return;
  showPlainAmountBeforeFocus(cell);
  cell.focus();
}

// Outside edit mode a release would undo the selection the focus made.
function onCellRelease(event) {
  const cell = sheetCellOf(event.target);
  if (!cell || cell.dataset.field === 'date') return;
  if (editingCell === cell) editingCell = null;
  else event.preventDefault();
}

function onCellDoubleClick(event) {
  const cell = sheetCellOf(event.target);
  if (cell && cell.dataset.field !== 'date') editingCell = cell;
}

function sameColumn(a, b) {
  return a.catId === b.catId && (a.month ?? null) === (b.month ?? null);
}

// Arrow keys, Tab and Enter between the cells of one sheet. A cell is found
// by its place (column position, row, field) among the cells of its own
// sheet: those of its month, or in the savings sheet those without a month.
function onCellKey(event) {
  const cell = sheetCellOf(event.target);
  if (!cell) return;
  // Enter leaves an amount cell, which commits it, whatever else is held.
  if (event.key === 'Enter' && cell.dataset.field === 'amount') cell.blur();
  if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
  const from = cellPlace(cell);
  if (event.key === 'Enter') {
    // Enter always leaves the cell, which commits it; it moves down only
    // within the rows every column has, however many more are shown.
    const moving = from.row + 1 < MAX_ROWS;
    if (moving) event.preventDefault();
    cell.blur();
    if (moving) focusCell(fieldAt(from.month, { ...from, row: from.row + 1 }));
    return;
  }
  const target = keyTarget(from, event);
  if (target === undefined) return;
  event.preventDefault();
  if (target === null || !fieldAt(from.month, target)) return;
  // Leave first, so the commit (and any redraw it starts) is done before
  // the target is looked up in the sheet as it then stands.
  cell.blur();
  focusCell(fieldAt(from.month, target));
}

function cellPlace(input) {
  const month = input.dataset.month ?? null;
  const columns = month ? (getData()?.categories.length ?? 0) : SPAR_COLUMNS.length;
  return {
    month,
    field: input.dataset.field,
    col: Number(input.dataset.catIdx),
    row: Number(input.dataset.row),
    lastCol: columns - 1,
  };
}
