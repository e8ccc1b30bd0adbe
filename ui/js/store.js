// The document commands: everything the page can do to the year document,
// each a change through the change gateway (change-gateway.js), which takes
// the command's undo step, works out the derived amounts it names, schedules
// the save and tells the listeners. A command answers what its caller must
// know to draw the result once (a column that now shows more rows, say).
// The commands on templates, links, savings sums and merges stand in
// relation-commands.js and are offered from here with the rest.
//
// The store's other modules stand beside this one: the document and its
// read-only views (year-document.js), the history (undo-history.js), saving
// (save-scheduler.js), the year's files (year-files.js, year-reading.js,
// kept-copies.js, new-year-offer.js, year-versions.js, year-output.js), the
// host (host-adapter.js), the status line's reports (status-hub.js), the
// selection (selection.js) and the sync (year-sync.js). The page takes from
// here what most of its modules need of them; what only one or two need,
// they import from the module that holds it. No write of the year file is
// offered here: the save scheduler writes what the gateway counted, and
// otherwise only a flush, or a year left for another, has it written.

import { isAmountInRange } from './amounts.js';
import { readPastedLine } from './clipboard-lines.js';
import { dateForAmount, todayStr } from './dates.js';
import { isRecord, own, removeWhere } from './records.js';
import {
  MONTHS,
  MAX_ROWS,
  SPAR_COLUMNS,
  calcVisibleRows,
  createEmptyEntry,
  entryHasData,
  isSparId,
  sparColumnOf,
} from './year-format.js';
import { SAVE_NONE, change, takeUndoStep, unchanged } from './change-gateway.js';
import { SPAR_SUMS } from './derived-amounts.js';
import { entryAt, rowOf } from './document-cells.js';
import { handOut, liveDocument } from './year-document.js';

// ---------------------------------------------------------------------------
// What the page takes from the store's other modules

export { getData, getEntry } from './year-document.js';
export { onDocumentChange, redo, undo } from './change-gateway.js';
export {
  addSelectedCell,
  clearSelection,
  getAnchorCell,
  getSelectedCell,
  getSelectedCells,
  isRowSelected,
  setSelectedCell,
  setSelectedRange,
} from './selection.js';
export { flushPendingSave } from './save-scheduler.js';
export { reportStatus } from './status-hub.js';
export { leaveYear, loadData } from './year-files.js';
export { offerKeptCopy } from './kept-copies.js';
export { newYearOffer, startNewYear } from './new-year-offer.js';
export { shownYearConflicts } from './year-sync.js';
export {
  addLink,
  addSparSum,
  addTemplate,
  applyLinks,
  applySparSums,
  applyTemplates,
  isLinkedSource,
  isLinkedTarget,
  isMergeTarget,
  isSparSumSource,
  isSparSumTarget,
  isTemplate,
  removeLink,
  removeLinkBySource,
  removeSparSum,
  removeSparSumBySource,
  removeTemplate,
  removeTemplates,
  toggleTemplates,
} from './relation-commands.js';

// Taken from here by settings.js alone, until it imports them from the
// modules that hold them; no other module may (module-layers.test.mjs).
export { errorText, invokeHost, listenToHost, pickFolder } from './host-adapter.js';
export { recreateBackupFolder, reportBackup } from './save-scheduler.js';
export { onStatus } from './status-hub.js';
export { backupStatus, restoreYearVersion, yearVersions } from './year-versions.js';

// ---------------------------------------------------------------------------
// Cell edits
//
// A cell names its row as the selection does: {catId, row, month}, a savings
// cell by its spar_ id alone.

const CELL_FIELDS = Object.freeze(['desc', 'amount', 'date']);

// The undo step of a visit to a cell, taken at its first keystroke: the cell
// writes into the document only when it commits, so the step holds the
// document as it was before the edit, one step per visit however many keys
// it took. No save: nothing has changed yet.
export function beginCellEdit() {
  takeUndoStep();
}

// The list a cell's row belongs to, or null.
function cellColumn(data, ref) {
  if (isSparId(ref.catId)) {
    const column = sparColumnOf(ref.catId);
    return SPAR_COLUMNS.includes(column) ? (own(data.spar, column) ?? null) : null;
  }
  const rows = own(own(data.months, ref.month), ref.catId);
  return Array.isArray(rows) ? rows : null;
}

// A drawn row always exists in the document; one past the end of a shorter
// list is made on its first edit, with the rows before it.
function cellEntry(column, row) {
  const index = Number(row);
  if (!Array.isArray(column) || !Number.isInteger(index) || index < 0) return null;
  while (column.length <= index) column.push(createEmptyEntry());
  return rowOf(column, index);
}

// What a cell commits: a description or a date as given, an amount with the
// automatic date (see dateForAmount). Takes no undo step unless `undoStep`
// (a date chosen in the date chooser is a step of its own); a typed value's
// step is its visit's, see beginCellEdit. Answers {dated, filled}: whether
// the row's date changed with its amount, and whether the row now holds a
// description or an amount (a filled last row makes its column grow by one
// at the next drawing); null when nothing was stored (no such cell, or an
// amount out of range).
export function setCellField(ref, field, value, { undoStep = false } = {}) {
  if (!liveDocument()) return null;
  return change(
    'setCellField',
    (data) => {
      const entry = cellEntry(cellColumn(data, ref), ref.row);
      if (!entry || !CELL_FIELDS.includes(field)) return unchanged(null);
      if (field === 'amount' && !isAmountInRange(value)) return unchanged(null);
      entry[field] = value;
      let dated = false;
      if (field === 'amount') {
        const date = dateForAmount(entry, value, todayStr(), isSparId(ref.catId));
        if (date !== null) {
          entry.date = date;
          dated = true;
        }
      }
      return { dated, filled: entryHasData(entry) };
    },
    { undoStep },
  );
}

// Empties description, date and amount of every row of `cells` that exists,
// as one undo step. Templates, links and savings sums stay. False when there
// was nothing to clear.
export function clearRows(cells) {
  if (!liveDocument() || cells.length === 0) return false;
  return change('clearRows', (data) => {
    for (const cell of cells) {
      const entry = entryAt(data, cell.catId, cell.row, cell.month);
      if (!entry) continue;
      entry.desc = '';
      entry.date = '';
      entry.amount = 0;
    }
    return true;
  });
}

// ---------------------------------------------------------------------------
// Paste: spreadsheet lines written downwards from one cell

// More lines than this at once is a mistake (a whole sheet on the clipboard),
// not a month of entries; the rest is left out and the caller says so.
export const PASTE_LINE_LIMIT = 1000;

// The column a paste at `target` writes into, or null.
function pasteColumn(data, target) {
  if (isSparId(target.catId)) {
    const column = sparColumnOf(target.catId);
    return SPAR_COLUMNS.includes(column) ? own(data.spar, column) : null;
  }
  return own(own(data.months, target.month), target.catId) ?? null;
}

// False when the line's amount is out of range; the entry keeps its amount.
function writePastedLine(entry, field, line) {
  const taken = readPastedLine(field, line);
  if (taken.desc !== undefined) entry.desc = taken.desc;
  if (taken.amount !== undefined) entry.amount = taken.amount;
  return taken.refused !== true;
}

// Writes `lines` into the rows from target.row down, as one undo step; the
// column grows by as many rows as the lines need, as typing grows it.
// Answers {pasted, leftOut, refused}: lines written, lines past the limit,
// and lines whose amount was out of range.
export function pasteLines(target, field, lines) {
  const data = liveDocument();
  const column = data ? pasteColumn(data, target) : null;
  const first = Number(target.row);
  if (!Array.isArray(column) || !Number.isInteger(first) || first < 0) {
    return { pasted: 0, leftOut: 0, refused: 0 };
  }
  const taken = lines.slice(0, PASTE_LINE_LIMIT);
  return change('pasteLines', () => {
    while (column.length < first + taken.length) column.push(createEmptyEntry());
    let refused = 0;
    taken.forEach((line, offset) => {
      const entry = rowOf(column, first + offset);
      if (entry && !writePastedLine(entry, field, line)) refused += 1;
    });
    return { pasted: taken.length, leftOut: lines.length - taken.length, refused };
  });
}

// ---------------------------------------------------------------------------
// Readying a sheet for drawing

// The lists a view's sheet draws, each made where it is missing.
function sheetColumns(data, view) {
  if (view === 'tot') return [];
  if (view === 'spar') {
    if (!isRecord(data.spar)) data.spar = {};
    return SPAR_COLUMNS.map((column) => ownList(data.spar, column));
  }
  // A key that names no month is drawn as the first month.
  const monthData = own(data.months, MONTHS.includes(view) ? view : MONTHS[0]);
  if (!isRecord(monthData)) return [];
  return data.categories.map((category) => ownList(monthData, category.id));
}

function ownList(record, key) {
  if (!Array.isArray(own(record, key))) record[key] = [];
  return record[key];
}

// Readies the document for drawing `view`: the savings sums are written again
// from their month rows, and every column of the sheet holds each row it
// shows (its last filled row and one empty row), so that a filled last row
// has a row to grow into. Neither takes an undo step or a save of its own;
// the next save writes them. The sums come first, as the rows they see.
export function prepareSheet(view) {
  if (!liveDocument()) return;
  change(
    'prepareSheet',
    (data) => {
      SPAR_SUMS.apply(data);
      for (const column of sheetColumns(data, view)) {
        const shown = calcVisibleRows(column);
        while (column.length < shown) column.push(createEmptyEntry());
      }
    },
    { undoStep: false, save: SAVE_NONE },
  );
}

// ---------------------------------------------------------------------------
// Completed months

export function toggleMonthCompleted(month) {
  if (!liveDocument()) return undefined;
  return change('toggleMonthCompleted', (data) => {
    const completed = !isMonthCompleted(month);
    data.completedMonths[month] = completed;
    return completed;
  });
}

export function isMonthCompleted(month) {
  return own(liveDocument()?.completedMonths, month) === true;
}

// ---------------------------------------------------------------------------
// Categories: the columns of every month sheet

export function isDeletableCategory(catId) {
  return catId !== 'inkomst';
}

// Time-based like every custom id, but never one already in use: two columns
// sharing an id would share their rows.
function newCategoryId(data) {
  const taken = (id) =>
    data.categories.some((category) => category.id === id) ||
    MONTHS.some((month) => own(own(data.months, month), id) !== undefined);
  let time = Date.now();
  while (taken(`custom_${time}`)) time += 1;
  return `custom_${time}`;
}

// Answers the new category, as every reader outside the store sees it.
export function addCategory(name) {
  if (!liveDocument()) return null;
  return change('addCategory', (data) => {
    const category = { id: newCategoryId(data), name, type: 'expense' };
    data.categories.push(category);
    for (const month of MONTHS) {
      const monthData = own(data.months, month);
      if (isRecord(monthData))
        monthData[category.id] = Array.from({ length: MAX_ROWS }, createEmptyEntry);
    }
    return handOut(category);
  });
}

// An unknown id changes nothing, but the undo step it took stays.
export function renameCategory(catId, newName) {
  if (!liveDocument()) return;
  change('renameCategory', (data) => {
    const category = data.categories.find((candidate) => candidate.id === catId);
    if (!category) return unchanged(undefined);
    category.name = newName;
  });
}

// A merge loses the sources in the removed column; one left without any is
// dropped. Merges that never had sources are not this removal's business.
function purgeMerges(data, catId) {
  removeWhere(data.merges, (merge) => {
    if (merge.targetCat === catId) return true;
    if (!Array.isArray(merge.sources) || merge.sources.length === 0) return false;
    removeWhere(merge.sources, (source) => isRecord(source) && source.catId === catId);
    return merge.sources.length === 0;
  });
}

// Amounts that links and savings sums gave other cells stay; only the
// records naming the column go.
export function removeCategory(catId) {
  if (!liveDocument() || !isDeletableCategory(catId)) return;
  change('removeCategory', (data) => {
    removeWhere(data.categories, (category) => category.id === catId);
    for (const month of MONTHS) {
      const monthData = own(data.months, month);
      if (isRecord(monthData)) delete monthData[catId];
    }
    if (Object.hasOwn(data.templates, catId)) delete data.templates[catId];
    removeWhere(data.links, (link) => link.sourceCat === catId || link.targetCat === catId);
    purgeMerges(data, catId);
    removeWhere(data.sparSums, (sum) => sum.sourceCat === catId);
  });
}
