// The document commands: everything the page can do to the year document,
// each a change through the change gateway (change-gateway.js), which takes
// the command's undo step, works out the derived amounts it names, schedules
// the save and tells the listeners. A command answers what its caller must
// know to draw the result once (a column that now shows more rows, say).
//
// The rest of the store stands in modules of its own beside this one: the
// document and its read-only views (year-document.js), the history
// (undo-history.js), saving (save-scheduler.js), the year's files
// (year-files.js, year-versions.js, year-output.js), the host
// (host-adapter.js), the status line's reports (status-hub.js) and the
// selection (selection.js).

import { isAmountInRange } from './amounts.js';
import { readPastedLine } from './clipboard-lines.js';
import { dateForAmount, todayStr } from './dates.js';
import { isRecord, own, removeWhere, textOf } from './records.js';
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
import { LINKS, SPAR_SUMS } from './derived-amounts.js';
import { entryAt, monthRow, rowOf, sameRow } from './document-cells.js';
import { handOut, liveDocument } from './year-document.js';

// ---------------------------------------------------------------------------
// Re-exports: the names the page's modules import from the store today. They
// will import each from the module that holds it; until then this block
// keeps every one of them working.

export { todayStr } from './dates.js';
export {
  MONTHS,
  MONTH_NAMES,
  MAX_ROWS,
  DEFAULT_CATEGORIES,
  OLD_CATS,
  SPAR_COLUMNS,
  createEmptyEntry,
  createEmptyMonth,
  createDefaultData,
  migrateData,
  normalizeData,
} from './year-format.js';
export { onDocumentChange, redo, undo } from './change-gateway.js';
export {
  beforeHostCloses,
  errorText,
  invokeHost,
  listenToHost,
  pickFolder,
  showBackdrop,
} from './host-adapter.js';
export {
  RECREATE_BACKUP_LABEL,
  flushPendingSave,
  hasUnsavedChanges,
  heldChangeIsMissing,
  recreateBackupFolder,
  reportBackup,
  saveData,
  takeHeldChange,
  unsavedReason,
} from './save-scheduler.js';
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
export { onStatus, reportStatus } from './status-hub.js';
export { MAX_UNDO, clearUndoHistory } from './undo-history.js';
export { getData, getEntry } from './year-document.js';
export {
  loadData,
  newYearOffer,
  offerKeptCopy,
  readOtherYear,
  restoreHeldChange,
  restoreYearFromBackup,
  settleKeptCopies,
  startNewYear,
} from './year-files.js';
export { exportModel, exportYear, printPage } from './year-output.js';
export { backupStatus, restoreYearVersion, yearVersions } from './year-versions.js';
export { computerName, learnComputerName } from './revision-head.js';
export {
  conflictsSeen,
  onSyncNews,
  shownYearConflicts,
  startYearSync,
  syncSettled,
  takeYearArrivals,
  yearsWithWaitingCopies,
} from './year-sync.js';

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
// Templates: a description repeated in the same row of every month

// Keys of a category's templates that name `row` (keys are decimal texts).
function templateKeys(rows, row) {
  return Object.keys(rows).filter((key) => parseInt(key, 10) === Number(row));
}

export function addTemplate(catId, rowIndex, desc) {
  if (!liveDocument()) return;
  change(
    'addTemplate',
    (data) => {
      const templates = data.templates;
      if (!isRecord(own(templates, catId))) templates[catId] = {};
      const rows = templates[catId];
      const key = String(Number(rowIndex));
      for (const other of templateKeys(rows, rowIndex)) if (other !== key) delete rows[other];
      rows[key] = desc;
    },
    { derive: ['templates'] },
  );
}

// The emptied object stays: it is part of the stored document.
function dropTemplate(data, catId, rowIndex) {
  const rows = own(data.templates, catId);
  if (isRecord(rows)) for (const key of templateKeys(rows, rowIndex)) delete rows[key];
}

export function removeTemplate(catId, rowIndex) {
  if (!liveDocument()) return;
  change('removeTemplate', (data) => dropTemplate(data, catId, rowIndex));
}

// Fills template texts into empty descriptions of the rows there are; no
// undo step, no save of its own.
export function applyTemplates() {
  if (!liveDocument()) return;
  change('applyTemplates', null, { undoStep: false, derive: ['templates'], save: SAVE_NONE });
}

// Takes the row's template away and, in the other months, the copies it
// left: descriptions equal to the one the cell's own month shows, on rows
// without an amount. One undo step.
function removeTemplateAndCopies(cell) {
  change('removeTemplate', (data) => {
    const ownEntry = monthRow(data, cell.month, cell.catId, cell.row);
    const taken = ownEntry ? textOf(ownEntry.desc) : '';
    dropTemplate(data, cell.catId, cell.row);
    for (const month of MONTHS) {
      if (month === cell.month) continue;
      const entry = monthRow(data, month, cell.catId, cell.row);
      if (entry && textOf(entry.desc) === taken && entry.amount === 0) entry.desc = '';
    }
  });
}

// Templates belong to the month categories: a savings row is never one.
function templateRows(cells) {
  return [...cells].filter((cell) => !isSparId(cell.catId));
}

// Toggles the template of each row of `cells`: a template row loses it (and
// its copies), a row with a description becomes one. Each row that changes
// is an undo step of its own; the year is written after a press whatever it
// changed. False when there were no rows to toggle.
export function toggleTemplates(cells) {
  if (!liveDocument() || cells.length === 0) return false;
  for (const cell of templateRows(cells)) {
    if (isTemplate(cell.catId, cell.row)) {
      removeTemplateAndCopies(cell);
      continue;
    }
    const entry = monthRow(liveDocument(), cell.month, cell.catId, cell.row);
    const desc = entry ? textOf(entry.desc) : '';
    if (desc !== '') addTemplate(cell.catId, cell.row, desc);
  }
  change('toggleTemplates', null, { undoStep: false });
  return true;
}

// Takes the templates (and their copies) of the rows of `cells` that have
// one, each an undo step of its own; true when any was taken.
export function removeTemplates(cells) {
  if (!liveDocument()) return false;
  let removed = false;
  for (const cell of templateRows(cells)) {
    if (!isTemplate(cell.catId, cell.row)) continue;
    removeTemplateAndCopies(cell);
    removed = true;
  }
  return removed;
}

export function isTemplate(catId, rowIndex) {
  const rows = own(liveDocument()?.templates, catId);
  if (!isRecord(rows)) return false;
  return templateKeys(rows, rowIndex).some(
    (key) => typeof rows[key] === 'string' && rows[key] !== '',
  );
}

// ---------------------------------------------------------------------------
// Links: the amount of one cell copied into another. A target has one
// source; a removed link leaves its target at zero.

export function addLink(sourceCat, sourceRow, targetCat, targetRow, sourceMonth) {
  if (!liveDocument()) return;
  const link = {
    sourceCat,
    sourceRow: Number(sourceRow),
    targetCat,
    targetRow: Number(targetRow),
    sourceMonth: sourceMonth ?? null,
  };
  change('addLink', (data) => LINKS.add(data, link), { derive: ['links'] });
}

export function removeLink(targetCat, targetRow) {
  if (!liveDocument()) return;
  change('removeLink', (data) => LINKS.removeAtTarget(data, targetCat, targetRow));
}

export function removeLinkBySource(catId, rowIndex) {
  if (!liveDocument()) return;
  change('removeLinkBySource', (data) => LINKS.removeBySource(data, catId, rowIndex));
}

// Copies every link's amount, in list order; no undo step, no save of its own.
export function applyLinks() {
  if (!liveDocument()) return;
  change('applyLinks', null, { undoStep: false, derive: ['links'], save: SAVE_NONE });
}

export function isLinkedTarget(catId, rowIndex) {
  return LINKS.isTarget(liveDocument(), catId, rowIndex);
}

export function isLinkedSource(catId, rowIndex) {
  return LINKS.isSource(liveDocument(), catId, rowIndex);
}

// ---------------------------------------------------------------------------
// Merges: come only from stored documents and are never computed

export function isMergeTarget(catId, rowIndex) {
  return (liveDocument()?.merges ?? []).some(
    (merge) => merge.targetCat === catId && sameRow(merge.targetRow, rowIndex),
  );
}

// ---------------------------------------------------------------------------
// Savings sums: a month row's year total written into a savings cell

export function addSparSum(sourceCat, sourceRow, targetCol, targetRow) {
  if (!liveDocument()) return;
  const sum = { sourceCat, sourceRow: Number(sourceRow), targetCol, targetRow: Number(targetRow) };
  change('addSparSum', (data) => SPAR_SUMS.add(data, sum), { derive: ['sparSums'] });
}

// Writes every sum's total again; no undo step, no save of its own.
export function applySparSums() {
  if (!liveDocument()) return;
  change('applySparSums', null, { undoStep: false, derive: ['sparSums'], save: SAVE_NONE });
}

export function removeSparSum(targetCol, targetRow) {
  if (!liveDocument()) return;
  change('removeSparSum', (data) => SPAR_SUMS.removeAtTarget(data, targetCol, targetRow));
}

export function removeSparSumBySource(catId, rowIndex) {
  if (!liveDocument()) return;
  change('removeSparSumBySource', (data) => SPAR_SUMS.removeBySource(data, catId, rowIndex));
}

export function isSparSumTarget(colId, rowIndex) {
  return SPAR_SUMS.isTarget(liveDocument(), colId, rowIndex);
}

export function isSparSumSource(catId, rowIndex) {
  return SPAR_SUMS.isSource(liveDocument(), catId, rowIndex);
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
