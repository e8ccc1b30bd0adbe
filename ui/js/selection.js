// The selection: rows of one sheet, independent of the document. A cell
// names its row as {catId, row, month, field}, a savings cell without month.

import { sameRow } from './document-cells.js';

const selectedCells = [];
let anchorCell = null;

// Two references name the same row when category, row and month agree; the
// field does not matter, and savings cells have no month.
function sameCellRow(a, b) {
  return a.catId === b.catId && sameRow(a.row, b.row) && (a.month ?? null) === (b.month ?? null);
}

export function setSelectedCell(cell) {
  const copy = { ...cell };
  selectedCells.length = 0;
  selectedCells.push(copy);
  anchorCell = copy;
}

export function getSelectedCell() {
  return selectedCells.length > 0 ? selectedCells[0] : null;
}

export function getSelectedCells() {
  return selectedCells;
}

export function getAnchorCell() {
  return anchorCell;
}

export function addSelectedCell(cell) {
  const index = selectedCells.findIndex((selected) => sameCellRow(selected, cell));
  if (index >= 0) selectedCells.splice(index, 1);
  else selectedCells.push({ ...cell });
}

// Only the row comes from `toCell`; everything else from `fromCell`.
export function setSelectedRange(fromCell, toCell) {
  const from = Number(fromCell.row);
  const to = Number(toCell.row);
  selectedCells.length = 0;
  for (let row = Math.min(from, to); row <= Math.max(from, to); row += 1) {
    selectedCells.push({ ...fromCell, row });
  }
}

export function isRowSelected(catId, row, month) {
  const wanted = { catId, row, month };
  return selectedCells.some((selected) => sameCellRow(selected, wanted));
}

export function clearSelection() {
  selectedCells.length = 0;
  anchorCell = null;
}
