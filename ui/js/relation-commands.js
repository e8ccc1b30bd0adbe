// The document commands on what ties rows together: templates (a row's
// description in every month), links (one cell's amount copied into
// another), savings sums (a month row's year total in a savings cell) and
// merges. Each change is one call of the change gateway; the amounts they
// derive are worked out there (derived-amounts.js). The page takes these
// from the store (store.js).

import { isRecord, own, textOf } from './records.js';
import { MONTHS, isSparId } from './year-format.js';
import { SAVE_NONE, change } from './change-gateway.js';
import { LINKS, SPAR_SUMS } from './derived-amounts.js';
import { monthRow, sameRow } from './document-cells.js';
import { liveDocument } from './year-document.js';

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
