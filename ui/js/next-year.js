// A new year started from the year before it: the same columns, templates,
// links, merges and savings sums, and the standing-savings rows' descriptions,
// but none of the old year's amounts, dates or completed months. Pure: the
// previous year's document is only read.

import { amountOf, roundTwoDecimals } from './amounts.js';
import { isRecord, own, textOf } from './records.js';
import { calcSparSummary } from './sums.js';
import {
  MAX_ROWS,
  MONTHS,
  SPAR_COLUMNS,
  createDefaultData,
  createEmptyEntry,
  normalizeData,
} from './year-format.js';

export function openingBalanceText(fromYear) {
  return `Ingående från ${fromYear}`;
}

function rowIndex(value) {
  const row = typeof value === 'string' ? parseInt(value, 10) : value;
  return Number.isInteger(row) && row >= 0 ? row : null;
}

function listOf(value) {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

// Every cell the records name, as [column, row]: a category id or a savings
// cell id (spar_…) with a row index.
function namedCells(data) {
  const cells = [];
  const add = (column, row) => {
    const index = rowIndex(row);
    if (typeof column === 'string' && index !== null) cells.push([column, index]);
  };
  for (const [catId, rows] of Object.entries(isRecord(data.templates) ? data.templates : {})) {
    if (isRecord(rows)) for (const key of Object.keys(rows)) add(catId, key);
  }
  for (const link of listOf(data.links)) {
    add(link.sourceCat, link.sourceRow);
    add(link.targetCat, link.targetRow);
  }
  for (const merge of listOf(data.merges)) {
    add(merge.targetCat, merge.targetRow);
    for (const source of listOf(merge.sources)) add(source.catId, source.row);
  }
  for (const sum of listOf(data.sparSums)) {
    add(sum.sourceCat, sum.sourceRow);
    if (typeof sum.targetCol === 'string') add(`spar_${sum.targetCol}`, sum.targetRow);
  }
  return cells;
}

// Rows each column needs so that every row a record names exists: at least
// MAX_ROWS, more where a record names a row further down.
function rowsNeeded(data) {
  const needed = new Map();
  for (const [column, row] of namedCells(data)) {
    needed.set(column, Math.max(needed.get(column) ?? MAX_ROWS, row + 1));
  }
  return (column) => needed.get(column) ?? MAX_ROWS;
}

function emptyRows(count) {
  return Array.from({ length: count }, createEmptyEntry);
}

// The standing-savings rows keep their descriptions, down to the last one
// that has a description.
function standingRows(previous, count) {
  const old = own(previous.spar, 'staende');
  const descs = Array.isArray(old) ? old.map((entry) => textOf(own(entry, 'desc'))) : [];
  const last = descs.findLastIndex((desc) => desc !== '');
  const rows = emptyRows(Math.max(count, last + 1));
  for (let row = 0; row <= last; row += 1) rows[row].desc = descs[row];
  return rows;
}

// Whether a record fills the savings cell from elsewhere: a row so written
// would lose whatever is typed into it.
function isDerivedSparCell(data, column, row) {
  const id = `spar_${column}`;
  const same = (cat, index) => cat === id && rowIndex(index) === row;
  return (
    listOf(data.sparSums).some(
      (sum) => sum.targetCol === column && rowIndex(sum.targetRow) === row,
    ) ||
    listOf(data.links).some((link) => same(link.targetCat, link.targetRow)) ||
    listOf(data.merges).some((merge) => same(merge.targetCat, merge.targetRow))
  );
}

// The first deposit row that nothing else fills.
function openingRow(data) {
  const rows = data.spar.insattning;
  for (let row = 0; ; row += 1) {
    if (row >= rows.length) rows.push(createEmptyEntry());
    if (!isDerivedSparCell(data, 'insattning', row)) return rows[row];
  }
}

// The year `year` from `previous`, the year before it. With a non-zero
// `openingBalance`, the first free deposit row carries it in, described as
// coming from the previous year and dated the new year's first day. The
// result is normalised as a load leaves a document; its templates are not
// yet filled into the months.
export function nextYearFrom(previous, year, { openingBalance = 0 } = {}) {
  const data = createDefaultData(year);
  const rows = rowsNeeded(previous);
  data.categories = listOf(previous.categories).map((category) => structuredClone(category));
  for (const month of MONTHS) {
    data.months[month] = {};
    for (const category of data.categories) {
      data.months[month][category.id] = emptyRows(rows(category.id));
    }
  }
  data.templates = isRecord(previous.templates) ? structuredClone(previous.templates) : {};
  data.links = structuredClone(listOf(previous.links));
  data.merges = structuredClone(listOf(previous.merges));
  data.sparSums = structuredClone(listOf(previous.sparSums));
  for (const column of SPAR_COLUMNS) data.spar[column] = emptyRows(rows(`spar_${column}`));
  data.spar.staende = standingRows(previous, rows('spar_staende'));
  const balance = roundTwoDecimals(openingBalance);
  if (balance !== 0) {
    Object.assign(openingRow(data), {
      desc: openingBalanceText(year - 1),
      amount: balance,
      date: `${String(year).padStart(4, '0')}-01-01`,
    });
  }
  return normalizeData(data);
}

// The year total of a month row that a savings sum writes into the savings
// sheet.
function sparSumTotal(data, sum) {
  let total = 0;
  for (const month of MONTHS) {
    const rows = own(own(data.months, month), sum.sourceCat);
    const row = rowIndex(sum.sourceRow);
    if (Array.isArray(rows) && row !== null) total += amountOf(rows[row]);
  }
  return roundTwoDecimals(total);
}

// KVAR PÅ SPAR of a year as its savings sheet shows it: with every savings
// sum written from its month row first.
export function savingsLeft(data) {
  const spar = {};
  for (const column of SPAR_COLUMNS) {
    const rows = own(data.spar, column);
    spar[column] = Array.isArray(rows) ? rows.map((entry) => ({ amount: amountOf(entry) })) : [];
  }
  for (const sum of listOf(data.sparSums)) {
    const target = own(spar, sum.targetCol)?.[rowIndex(sum.targetRow) ?? -1];
    if (target) target.amount = sparSumTotal(data, sum);
  }
  return roundTwoDecimals(calcSparSummary(spar).kvar);
}
