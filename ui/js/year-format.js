// The year document's format: its constants, the savings cells' names, new
// documents, the rows a column shows, and the migration of older layouts and
// normalisation at load. Only migration and normalisation change what they
// are given, in place.

import { amountOf, isUncountedAmount } from './amounts.js';
import { isRecord, own, removeWhere, textOf } from './records.js';

// ---------------------------------------------------------------------------
// Format constants

// The month keys in calendar order. Every walk over the months, in the sums
// and in the store, uses this order so that sums add up in the same sequence.
export const MONTHS = Object.freeze([
  'jan',
  'feb',
  'mar',
  'apr',
  'maj',
  'jun',
  'jul',
  'aug',
  'sep',
  'okt',
  'nov',
  'dec',
]);

export const MONTH_NAMES = Object.freeze({
  jan: 'Januari',
  feb: 'Februari',
  mar: 'Mars',
  apr: 'April',
  maj: 'Maj',
  jun: 'Juni',
  jul: 'Juli',
  aug: 'Augusti',
  sep: 'September',
  okt: 'Oktober',
  nov: 'November',
  dec: 'December',
});

// Rows of a new column; no column has fewer after a load.
export const MAX_ROWS = 25;

// Frozen so that a document's categories can never be an alias of these.
export const DEFAULT_CATEGORIES = Object.freeze([
  Object.freeze({ id: 'inkomst', name: 'Inkomst', type: 'income' }),
  Object.freeze({ id: 'spar', name: 'Spar', type: 'expense' }),
  Object.freeze({ id: 'fasta_utgifter', name: 'Fasta utgifter', type: 'expense' }),
  Object.freeze({ id: 'mat_tobak', name: 'Mat/Tobak', type: 'expense' }),
  Object.freeze({ id: 'stora_inkop', name: 'Stora inköp', type: 'expense' }),
  Object.freeze({ id: 'sma_inkop', name: 'Små inköp', type: 'expense' }),
]);

// Category ids of the first layout; migration replaces them by the defaults.
export const OLD_CATS = Object.freeze([
  'huslan',
  'abonemang',
  'rakningar',
  'snus',
  'hobby',
  'inkop',
  'friskvard',
  'ovrigt',
  'mat',
  'tobak',
]);

// The savings sheet's columns, in display order.
export const SPAR_COLUMNS = Object.freeze(['staende', 'extra_in', 'insattning', 'uttag']);

// The savings columns' headings, as the sheet and everything printed or
// exported from it name them.
export const SPAR_HEADINGS = Object.freeze({
  staende: 'Stående spar (+)',
  extra_in: 'Extra in (+)',
  insattning: 'Insättning (+)',
  uttag: 'Uttag (-)',
});

// A savings cell is named by this prefix and its column; category ids never
// begin with it (the default category "spar" has no underscore).
export const SPAR_PREFIX = 'spar_';

export function isSparId(catId) {
  return typeof catId === 'string' && catId.startsWith(SPAR_PREFIX);
}

// The savings column a cell id names, or null for a month category.
export function sparColumnOf(catId) {
  return isSparId(catId) ? catId.slice(SPAR_PREFIX.length) : null;
}

// ---------------------------------------------------------------------------
// New documents

// A row holds data when it has a description or an amount, an uncounted one
// included; a date alone does not count.
export function entryHasData(entry) {
  if (!isRecord(entry)) return false;
  const hasText = entry.desc !== undefined && entry.desc !== null && entry.desc !== '';
  return hasText || amountOf(entry) !== 0 || isUncountedAmount(entry.amount);
}

export function createEmptyEntry() {
  return { desc: '', amount: 0, date: '' };
}

function emptyRows(count) {
  return Array.from({ length: count }, createEmptyEntry);
}

export function createEmptyMonth(categories) {
  const month = {};
  for (const category of categories) month[category.id] = emptyRows(MAX_ROWS);
  return month;
}

function createEmptySpar() {
  const spar = {};
  for (const column of SPAR_COLUMNS) spar[column] = emptyRows(MAX_ROWS);
  return spar;
}

function allMonthsOpen() {
  const marks = {};
  for (const month of MONTHS) marks[month] = false;
  return marks;
}

export function createDefaultData(year) {
  const categories = DEFAULT_CATEGORIES.map((category) => ({ ...category }));
  const months = {};
  const completedMonths = {};
  for (const month of MONTHS) {
    months[month] = createEmptyMonth(categories);
    completedMonths[month] = false;
  }
  return {
    version: 2,
    year,
    categories,
    months,
    completedMonths,
    templates: {},
    links: [],
    merges: [],
    sparSums: [],
    spar: createEmptySpar(),
  };
}

// ---------------------------------------------------------------------------
// Rows shown

// The fewest rows a column of a sheet shows.
export const MIN_VISIBLE_ROWS = 25;

// A column shows its last filled row and one empty row below it, never fewer
// than MIN_VISIBLE_ROWS. A row holding only a date does not count as filled.
export function calcVisibleRows(entries) {
  const list = Array.isArray(entries) ? entries : [];
  for (let i = list.length - 1; i >= 0; i -= 1) {
    if (entryHasData(list[i])) return Math.max(MIN_VISIBLE_ROWS, i + 2);
  }
  return MIN_VISIBLE_ROWS;
}

// ---------------------------------------------------------------------------
// Migration and load-time normalisation
//
// Both work in place and keep every key they do not know. Where a stored
// value cannot be made sense of without dropping it, they throw instead: the
// load then fails and the stored text is set aside rather than overwritten.

function shapeError(what) {
  return new Error(`årsdokumentet kan inte läsas: ${what}`);
}

function assertMigratable(data) {
  if (!isRecord(data)) throw shapeError('inte ett objekt');
  if (!Array.isArray(data.categories)) throw shapeError('"categories" saknas');
  if (!data.categories.every(isRecord)) throw shapeError('ogiltig kategori');
  if (!isRecord(data.months)) throw shapeError('"months" saknas');
  if (!isRecord(data.spar)) throw shapeError('"spar" saknas');
}

function addMissingDates(data) {
  for (const month of MONTHS) {
    const monthData = own(data.months, month);
    for (const category of data.categories) {
      const rows = own(monthData, category.id);
      if (!Array.isArray(rows)) continue;
      for (const entry of rows) {
        if (isRecord(entry) && !Object.hasOwn(entry, 'date')) entry.date = '';
      }
    }
  }
}

function replaceOldCategories(data) {
  const isOld = (category) => OLD_CATS.includes(category.id);
  if (!data.categories.some(isOld)) return;
  removeWhere(data.categories, isOld);
  for (const fallback of DEFAULT_CATEGORIES) {
    if (!data.categories.some((category) => category.id === fallback.id)) {
      data.categories.push({ ...fallback });
    }
  }
  for (const month of MONTHS) {
    const monthData = own(data.months, month);
    if (!isRecord(monthData)) continue;
    for (const oldId of OLD_CATS) delete monthData[oldId];
  }
}

function isNonZeroAmount(value) {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0;
}

// The first savings layout kept one list of rows with a deposit and a
// withdrawal each; they become the deposit and withdrawal columns. A record
// that already holds any of the columns is the current layout with a column
// missing, and keeps what it holds.
function isOldSparRecord(spar) {
  if (spar.staende !== undefined && spar.staende !== null) return false;
  return !SPAR_COLUMNS.some((column) => Array.isArray(spar[column]));
}

function replaceOldSparRecord(data) {
  const old = data.spar;
  if (!isOldSparRecord(old)) return;
  const spar = createEmptySpar();
  const rows = Array.isArray(old.rows) ? old.rows : [];
  for (let i = 0; i < rows.length && i < MAX_ROWS; i += 1) {
    const row = rows[i];
    if (!isRecord(row)) continue;
    if (isNonZeroAmount(row.insattning)) {
      spar.insattning[i] = { desc: textOf(row.month), amount: row.insattning, date: '' };
    }
    if (isNonZeroAmount(row.ut_amount)) {
      spar.uttag[i] = { desc: textOf(row.ut_desc), amount: row.ut_amount, date: '' };
    }
  }
  data.spar = spar;
}

function padRows(rows, where) {
  if (!rows.every(isRecord)) throw shapeError(`ogiltig rad i ${where}`);
  while (rows.length < MAX_ROWS) rows.push(createEmptyEntry());
}

function padSparColumns(data) {
  for (const column of SPAR_COLUMNS) {
    const rows = data.spar[column];
    if (rows === undefined || rows === null) data.spar[column] = [];
    else if (!Array.isArray(rows)) throw shapeError(`"spar.${column}" är ingen lista`);
    padRows(data.spar[column], `spar.${column}`);
  }
}

export function migrateData(data) {
  assertMigratable(data);
  if (data.completedMonths == null) data.completedMonths = allMonthsOpen();
  if (data.templates == null) data.templates = {};
  if (data.links == null) data.links = [];
  if (data.merges == null) data.merges = [];
  if (data.sparSums == null) data.sparSums = [];
  addMissingDates(data);
  replaceOldCategories(data);
  replaceOldSparRecord(data);
  padSparColumns(data);
  data.version = 2;
  return data;
}

// The store's operations rely on these shapes; a document without them
// cannot be worked on.
function assertRecordShapes(data) {
  if (!isRecord(data.completedMonths)) throw shapeError('"completedMonths" är inget objekt');
  if (!isRecord(data.templates)) throw shapeError('"templates" är inget objekt');
  for (const key of ['links', 'merges', 'sparSums']) {
    const list = data[key];
    if (!Array.isArray(list) || !list.every(isRecord)) throw shapeError(`"${key}" är ogiltig`);
  }
}

// Gives every month every column, at least MAX_ROWS rows long and ending in
// an empty row, so the sheet always has a row to type into.
export function normalizeData(data) {
  assertRecordShapes(data);
  for (const month of MONTHS) {
    let monthData = own(data.months, month);
    if (monthData === undefined || monthData === null) {
      monthData = createEmptyMonth(data.categories);
      data.months[month] = monthData;
    } else if (!isRecord(monthData)) {
      throw shapeError(`"months.${month}" är inget objekt`);
    }
    for (const category of data.categories) {
      let rows = own(monthData, category.id);
      if (rows === undefined || rows === null) {
        rows = [];
        monthData[category.id] = rows;
      } else if (!Array.isArray(rows)) {
        throw shapeError(`"months.${month}.${category.id}" är ingen lista`);
      }
      padRows(rows, `months.${month}.${category.id}`);
      if (entryHasData(rows[rows.length - 1])) rows.push(createEmptyEntry());
    }
  }
  return data;
}
