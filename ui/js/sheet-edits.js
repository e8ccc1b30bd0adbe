// What the sheet's fields commit: a cell's description, amount or date, a
// column heading's new name or its removal, a new column, and the month's
// completed button. A commit is stored by the store and then shown in place,
// or, when it filled the last row its column shows, drawn again once so that
// the column grows by an empty row. The sheet's input handlers (see
// sheet-input.js) call these.

import {
  addCategory,
  beginCellEdit,
  getData,
  getEntry,
  isDeletableCategory,
  removeCategory,
  renameCategory,
  reportStatus,
  setCellField,
  toggleMonthCompleted,
} from './store.js';
import {
  AMOUNT_LIMIT,
  UNCOUNTED_TEXT,
  formatKr,
  isAmountInRange,
  isUncountedAmount,
  parseAmount,
} from './amounts.js';
import { isLive, sheetCellOf, updateTabs } from './renderer.js';
import { cellRefOf, isLastShownRow } from './sheet-rows.js';
import { closeAddField, showAddField, showCompleted, showNameEditor } from './month-sheet.js';
import { showCommitted, showDatePicker, showStoredAmount } from './commit-display.js';
import { redraw } from './redraw.js';
import { drawnMonth } from './view-state.js';

const AMOUNT_TOO_LARGE = `Beloppet är för stort: högst ${formatKr(AMOUNT_LIMIT)} kr. Rutan behåller sitt gamla belopp.`;

function commitCell(cell, field, value, { titled = false, undoStep = false } = {}) {
  const stored = setCellField(cellRefOf(cell), field, value, { undoStep });
  if (!stored) return;
  if (stored.filled && isLastShownRow(cell)) redraw();
  else showCommitted(cell, { field, dated: stored.dated, titled });
}

// A description is committed as typed, untrimmed, when the platform reports
// a change (leaving the cell, or Enter after an edit).
export function commitOnChange(event) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'desc') commitCell(cell, 'desc', cell.value);
}

// An amount is committed on every leave of its cell, Enter included; letters
// or an empty cell give 0, and an amount out of range is refused: the cell
// shows its old amount again and the status line says why.
export function commitOnLeave(event) {
  const cell = sheetCellOf(event.target);
  if (!cell) {
    finishNameEdit(event.target);
    return;
  }
  if (cell.dataset.field !== 'amount' || cell.readOnly) return;
  if (keepsUncountedAmount(cell)) return;
  const amount = parseAmount(cell.value);
  if (isAmountInRange(amount)) {
    commitCell(cell, 'amount', amount);
    return;
  }
  showStoredAmount(cell);
  reportStatus({ topic: 'amount', level: 'notice', text: AMOUNT_TOO_LARGE });
}

// A cell left as it showed an amount no sum can count keeps that amount: the
// file holds it as written until the user types another.
function keepsUncountedAmount(cell) {
  const { catId, row, month } = cellRefOf(cell);
  if (cell.value !== UNCOUNTED_TEXT || !isUncountedAmount(getEntry(catId, row, month)?.amount)) {
    return false;
  }
  showStoredAmount(cell);
  return true;
}

// Backspace or Delete in a date cell takes the date away, and Space, F4 or
// Alt+Down opens its chooser; Enter and Escape end a name being edited.
export function takeEditKey(event) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'date' && (event.key === 'Backspace' || event.key === 'Delete')) {
    event.preventDefault();
    commitCell(cell, 'date', '');
    return;
  }
  if (cell?.dataset.field === 'date' && opensChooser(event)) {
    event.preventDefault();
    openDateChooser(cell);
    return;
  }
  endNameEditOnKey(event);
}

const opensChooser = (event) =>
  (event.key === ' ' && !event.ctrlKey && !event.metaKey) ||
  event.key === 'F4' ||
  (event.altKey && event.key === 'ArrowDown');

// A date chosen while the row is still drawn is committed as an undo step of
// its own; one chosen after a redraw threw the row away is dropped, like
// anything typed then.
function openDateChooser(cell) {
  const dateOf = () =>
    getEntry(cell.dataset.cat, Number(cell.dataset.row), cell.dataset.month)?.date ?? '';
  showDatePicker(cell, dateOf(), (date) => {
    if (!isLive(cell) || date === dateOf()) return;
    commitCell(cell, 'date', date, { titled: true, undoStep: true });
  });
}

// A click on a date cell opens the date chooser, unless the press was a
// Shift- or Command-selection.
export function takeEditClick(event, selectionPress) {
  const cell = sheetCellOf(event.target);
  if (cell?.dataset.field === 'date') {
    if (cell !== selectionPress) openDateChooser(cell);
    return;
  }
  const target = event.target instanceof Element ? event.target : null;
  const completeButton = target?.closest('.month-complete-btn');
  if (completeButton) {
    toggleShownMonth(completeButton);
    return;
  }
  const addButton = target?.closest('.add-col-btn');
  if (addButton) startAddCategory(addButton.closest('.add-col'));
}

// No redraw: the button and the tab's dot change in place.
function toggleShownMonth(button) {
  const month = drawnMonth();
  if (!month) return;
  const completed = toggleMonthCompleted(month);
  if (completed === undefined) return;
  showCompleted(button, completed);
  updateTabs();
}

// A name field being edited, to its edit: {original, finish(name), done}.
// Enter keeps what was typed and Escape puts `original` back; either way the
// edit ends by leaving the field, which then acts once.
const nameEdits = new WeakMap();

function endNameEditOnKey(event) {
  const edit = nameEdits.get(event.target);
  if (!edit || (event.key !== 'Enter' && event.key !== 'Escape')) return;
  event.preventDefault();
  if (event.key === 'Escape') event.target.value = edit.original;
  event.target.blur();
}

function finishNameEdit(input) {
  const edit = nameEdits.get(input);
  if (!edit || edit.done || !isLive(input)) return;
  edit.done = true;
  edit.finish(input.value.trim());
}

// A double-click on a month column's heading edits its name; the heading
// then offers the delete mark where the column may go. In every case the
// sheet is drawn again, so the heading returns to its usual form.
export function startNameEdit(event) {
  const header = event.target instanceof Element ? event.target.closest('.cat-header') : null;
  if (!header?.dataset.catId || header.querySelector('.cat-header-input')) return;
  const category = getData()?.categories.find((candidate) => candidate.id === header.dataset.catId);
  if (!category) return;
  const input = showNameEditor(header, category.name, isDeletableCategory(category.id));
  nameEdits.set(input, {
    original: category.name,
    done: false,
    finish: (name) => {
      if (name !== '' && name !== category.name) renameCategory(category.id, name);
      redraw();
    },
  });
}

// On press, not click: the name field keeps the focus, so no rename is
// committed first, and the press goes no further into the content area.
export function takeDeletePress(event) {
  const mark = event.target instanceof Element ? event.target.closest('.cat-header-delete') : null;
  const input = mark?.parentElement?.querySelector('.cat-header-input');
  const edit = input ? nameEdits.get(input) : undefined;
  const header = mark?.closest('.cat-header');
  if (!edit || edit.done || !header?.dataset.catId) return false;
  edit.done = true;
  removeCategory(header.dataset.catId);
  redraw();
  return true;
}

function startAddCategory(slot) {
  if (!slot || slot.querySelector('.add-col-input')) return;
  const input = showAddField(slot);
  nameEdits.set(input, {
    original: '',
    done: false,
    finish: (name) => {
      if (name === '') {
        closeAddField(input);
        return;
      }
      addCategory(name);
      redraw();
    },
  });
}

// A cell writes into the document only when it commits, so its visit's undo
// step is taken at its first keystroke (see beginCellEdit). Choices such as
// the theme radios are no document edits and take none. Other fields (a
// column's name, the date chooser) take one at their first input, for the
// life of the field.
const stepTaken = new WeakSet();

export function setupEditSteps() {
  document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement)) return;
    if (target.hasAttribute('data-cat') || target.hasAttribute('data-spar-col')) {
      stepTaken.delete(target);
    }
  });
  document.addEventListener('input', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || stepTaken.has(target)) return;
    // Nor is the search field, which only reads the document.
    if (target.type === 'radio' || target.type === 'checkbox' || target.type === 'search') return;
    beginCellEdit();
    stepTaken.add(target);
  });
}
