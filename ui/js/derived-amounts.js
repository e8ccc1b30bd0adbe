// What the document's records write into its rows: template texts into empty
// descriptions, links' amounts into their targets, savings sums' year totals
// into savings cells. Pure functions over the document given; the change
// gateway runs them again after the changes that need it.

import { amountOf, roundTwoDecimals } from './amounts.js';
import { isRecord } from './records.js';
import { MONTHS, isSparId } from './year-format.js';
import { entryAt, monthRow, sparRow } from './document-cells.js';
import { relationKind } from './relations.js';

// Fills template texts into empty descriptions only; what the user wrote
// is never overwritten, and amounts and dates are never touched.
export function applyTemplates(data) {
  if (!data || !isRecord(data.templates)) return;
  for (const [catId, rows] of Object.entries(data.templates)) {
    if (!isRecord(rows)) continue;
    for (const [key, text] of Object.entries(rows)) {
      if (typeof text !== 'string' || text === '') continue;
      const row = parseInt(key, 10);
      for (const month of MONTHS) {
        const entry = monthRow(data, month, catId, row);
        if (entry && (entry.desc === undefined || entry.desc === null || entry.desc === '')) {
          entry.desc = text;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Links: the amount of one cell copied into another

function copyAmount(source, target) {
  if (source && target) target.amount = amountOf(source);
}

function applyLink(data, link) {
  const fromSpar = isSparId(link.sourceCat);
  if (isSparId(link.targetCat)) {
    // A month source feeds a savings cell from the month it was picked in.
    const source = fromSpar
      ? entryAt(data, link.sourceCat, link.sourceRow)
      : monthRow(data, link.sourceMonth ?? 'jan', link.sourceCat, link.sourceRow);
    copyAmount(source, entryAt(data, link.targetCat, link.targetRow));
    return;
  }
  for (const month of MONTHS) {
    const source = fromSpar
      ? entryAt(data, link.sourceCat, link.sourceRow)
      : monthRow(data, month, link.sourceCat, link.sourceRow);
    copyAmount(source, monthRow(data, month, link.targetCat, link.targetRow));
  }
}

function zeroLinkTarget(data, catId, row) {
  const targets = isSparId(catId)
    ? [entryAt(data, catId, row)]
    : MONTHS.map((month) => monthRow(data, month, catId, row));
  for (const entry of targets) if (entry) entry.amount = 0;
}

// A link names its target by targetCat (a month category or a spar_ id).
export const LINKS = relationKind({
  list: 'links',
  targetKey: 'targetCat',
  zeroTarget: zeroLinkTarget,
  applyOne: applyLink,
});

// ---------------------------------------------------------------------------
// Savings sums: a month row's year total written into a savings cell

// Rounded to two decimals so that twelve times 0.1 is 1.2, as the user
// would add it, and not the double sum 1.2000000000000002.
function applySparSum(data, sum) {
  let total = 0;
  for (const month of MONTHS) {
    const amount = amountOf(monthRow(data, month, sum.sourceCat, sum.sourceRow));
    if (amount !== 0) total += amount;
  }
  const target = sparRow(data, sum.targetCol, sum.targetRow);
  if (target) target.amount = roundTwoDecimals(total);
}

function zeroSparCell(data, column, row) {
  const entry = sparRow(data, column, row);
  if (entry) entry.amount = 0;
}

// A savings sum names its target by targetCol (a savings column's name).
export const SPAR_SUMS = relationKind({
  list: 'sparSums',
  targetKey: 'targetCol',
  zeroTarget: zeroSparCell,
  applyOne: applySparSum,
});

// What the change gateway can work out again, by name.
export const DERIVED = Object.freeze({
  templates: applyTemplates,
  links: LINKS.apply,
  sparSums: SPAR_SUMS.apply,
});
