// The pure half of the budget model: the year document's format (constants,
// new documents, migration of older layouts, normalisation at load), reading
// typed amounts, writing them for display and for editing, and adding up
// columns, months, the year and the savings sheet. Nothing here keeps state;
// only migration and normalisation change what they are given, in place.

import { keptNumberText } from './year-text.js';

export { readYearText, writeYearText } from './year-text.js';

// ---------------------------------------------------------------------------
// Format constants

// The month keys in calendar order. Every walk over the months, here and in
// the store, uses this order so that sums add up in the same sequence.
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
// Helpers shared by every module that walks a document

export function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// A member of a record that the record itself holds, never one it inherits.
export function own(record, key) {
  return isRecord(record) && Object.hasOwn(record, key) ? record[key] : undefined;
}

// Removes the matching items in place: other modules may hold the array.
export function removeWhere(items, predicate) {
  for (let i = items.length - 1; i >= 0; i -= 1) {
    if (predicate(items[i])) items.splice(i, 1);
  }
}

// A stored text field as text; a missing one is empty.
export function textOf(value) {
  return value === undefined || value === null ? '' : String(value);
}

// ---------------------------------------------------------------------------
// Rounding

// Brings an amount to two decimals the way typed amounts and savings sums are
// stored: on the double's own value (1.005 is a little below 1.005 and so
// becomes 1), halves toward positive infinity (Math.round). A value without a
// finite worth has no place in the document and counts as no amount.
export function roundTwoDecimals(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  const scaled = value * 100;
  // Beyond ~1.8e306 the scaling overflows; such doubles have no fraction
  // anyway, so they are already "rounded".
  if (!Number.isFinite(scaled)) return value;
  return Math.round(scaled) / 100;
}

// ---------------------------------------------------------------------------
// Amount texts

// Every character JavaScript counts as white space (U+0009–U+000D, U+0020,
// U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000,
// U+FEFF). U+200B is deliberately not in it.
const WHITE_SPACE = /[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]/g;

// The longest leading decimal number: ASCII sign, digits with an optional
// point (at least one digit), optional exponent with at least one digit.
const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

// The minus sign the app itself shows; a text copied from a total carries it.
const MINUS_SIGN = '\u2212';

// With several commas the last one is the decimal mark and the others are
// digit-group marks; a single comma is the decimal mark. Points stay as typed.
function commasToPoint(text) {
  const last = text.lastIndexOf(',');
  if (last < 0) return text;
  const head = text.slice(0, last).replaceAll(',', '');
  return head + '.' + text.slice(last + 1);
}

// "12,345.67" and "1.234,56" both come from spreadsheets: where a text holds
// both marks, the rightmost is the decimal mark and the other groups digits.
function separatorsToPoint(text) {
  const comma = text.lastIndexOf(',');
  const point = text.lastIndexOf('.');
  if (comma < 0 || point < 0) return commasToPoint(text);
  const [decimal, group] = comma > point ? [',', '.'] : ['.', ','];
  const at = text.lastIndexOf(decimal);
  const grouped = (part) => part.replaceAll(group, '');
  return grouped(text.slice(0, at)).replaceAll(decimal, '') + '.' + grouped(text.slice(at + 1));
}

// Typed or pasted text → amount with at most two decimals. Text without a
// usable leading number (including one too large for a double, "1e400")
// gives 0, so the document never holds an infinite amount.
export function parseAmount(str) {
  if (str === undefined || str === null) return 0;
  let text = String(str).replace(WHITE_SPACE, '');
  if (text.startsWith(MINUS_SIGN)) text = '-' + text.slice(1);
  const match = LEADING_NUMBER.exec(separatorsToPoint(text));
  if (!match) return 0;
  return roundTwoDecimals(Number(match[0]));
}

// Amounts beyond this many kronor are refused where the user enters them: a
// household budget never holds them, and sums of such amounts would leave the
// range where doubles still count whole öre (and at 1e308, even overflow).
export const AMOUNT_LIMIT = 1e12;

export function isAmountInRange(amount) {
  return typeof amount === 'number' && Math.abs(amount) <= AMOUNT_LIMIT;
}

// A file may still hold such an amount (written by hand, or by another
// program), or one too large for a double, which reading keeps as its text.
// It stays in the file as written, counts as nothing in every sum and shows
// as UNCOUNTED_TEXT, so that no total turns into an overflow.
export const UNCOUNTED_TEXT = '?';

export function isUncountedAmount(amount) {
  if (typeof amount === 'number') return !isAmountInRange(amount);
  return keptNumberText(amount) !== null;
}

// Swedish digit groups (U+00A0), decimal comma and U+2212 minus come from the
// engine's CLDR data. Rounding works on the shortest decimal form, so 1.005
// shows as 1,01 although it is stored as a little less.
const KR_FORMAT = new Intl.NumberFormat('sv-SE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});

// Amount → display text without currency; not-a-number → empty text. A
// negative amount that rounds to zero still shows its sign ("−0"), so a tiny
// negative remainder is not mistaken for an exact zero.
export function formatKr(amount) {
  if (typeof amount !== 'number' || Number.isNaN(amount)) return '';
  const text = KR_FORMAT.format(amount);
  const negative = amount < 0 || Object.is(amount, -0);
  if (negative && !text.startsWith(MINUS_SIGN) && !text.startsWith('-')) {
    return MINUS_SIGN + text;
  }
  return text;
}

// Amount → the text the user edits: plain digits, ASCII minus, decimal comma,
// no digit groups. Zero shows as an empty cell.
export function rawAmount(amount) {
  if (typeof amount !== 'number' || Number.isNaN(amount) || amount === 0) return '';
  return String(amount).replace('.', ',');
}

// ---------------------------------------------------------------------------
// Sums

// Only numbers in range count; a stored null, a missing amount, one out of
// range or anything else adds nothing (and never turns a total into text, an
// overflow or a copied amount into NaN).
export function amountOf(entry) {
  const amount = entry ? entry.amount : undefined;
  // In range is finite too: NaN and the infinities fail the comparison.
  return isAmountInRange(amount) ? amount : 0;
}

// The cells whose amount is uncounted, in the order the sheets show them:
// months in calendar order, columns in category order, then the savings
// columns. Each is {month, catId, row}; a savings cell has month null and its
// spar_ id.
export function uncountedCells(data) {
  const cells = [];
  const collect = (rows, month, catId) => {
    if (!Array.isArray(rows)) return;
    rows.forEach((entry, row) => {
      if (isRecord(entry) && isUncountedAmount(entry.amount)) cells.push({ month, catId, row });
    });
  };
  for (const month of MONTHS) {
    for (const category of data.categories) {
      collect(own(own(data.months, month), category.id), month, category.id);
    }
  }
  for (const column of SPAR_COLUMNS) collect(own(data.spar, column), null, SPAR_PREFIX + column);
  return cells;
}

// The month row's amount in one column. Used by the savings sums too.
export function calcCategoryTotal(entries) {
  let total = 0;
  if (!Array.isArray(entries)) return total;
  for (const entry of entries) {
    const amount = amountOf(entry);
    if (amount !== 0) total += amount;
  }
  return total;
}

function ownArray(record, key) {
  if (!record || !Object.hasOwn(record, key)) return [];
  const value = record[key];
  return Array.isArray(value) ? value : [];
}

// Totals of one month sheet. Only the listed categories count: arrays under
// other ids are carried along in the document but belong to no column.
export function calcMonthSummary(monthData, categories) {
  const catTotals = {};
  let totalIn = 0;
  let totalUt = 0;
  for (const category of categories || []) {
    const total = calcCategoryTotal(ownArray(monthData, category.id));
    catTotals[category.id] = total;
    if (category.type === 'income') totalIn += total;
    else totalUt += total;
  }
  return { catTotals, totalIn, totalUt, kvar: totalIn - totalUt };
}

export function calcYearSummary(data) {
  const rows = [];
  const yearTotals = {};
  let yearIn = 0;
  let yearUt = 0;
  for (const category of data.categories) yearTotals[category.id] = 0;
  for (const month of MONTHS) {
    const summary = calcMonthSummary(data.months[month], data.categories);
    rows.push({ month, ...summary });
    // Per id, not per category, so a duplicated id is not counted twice.
    for (const [id, total] of Object.entries(summary.catTotals)) {
      yearTotals[id] += total;
    }
    yearIn += summary.totalIn;
    yearUt += summary.totalUt;
  }
  return { rows, yearTotals, yearIn, yearUt, yearKvar: yearIn - yearUt };
}

// The savings sheet counts in neither the month nor the year summaries: it has
// its own, with standing savings, extra deposits and deposits counted in.
export function calcSparSummary(spar) {
  const totalStaende = calcCategoryTotal(ownArray(spar, 'staende'));
  const totalExtraIn = calcCategoryTotal(ownArray(spar, 'extra_in'));
  const totalInsattning = calcCategoryTotal(ownArray(spar, 'insattning'));
  const totalUttag = calcCategoryTotal(ownArray(spar, 'uttag'));
  const totalIn = totalStaende + totalExtraIn + totalInsattning;
  return {
    totalStaende,
    totalExtraIn,
    totalInsattning,
    totalUttag,
    totalIn,
    totalUt: totalUttag,
    kvar: totalIn - totalUttag,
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
// Dates

function twoDigits(n) {
  return String(n).padStart(2, '0');
}

// A calendar day as YYYY-MM-DD; `month` counts from 1.
export function isoDate(year, month, day) {
  return `${String(year).padStart(4, '0')}-${twoDigits(month)}-${twoDigits(day)}`;
}

// The local calendar date as YYYY-MM-DD.
export function todayStr(now = new Date()) {
  return isoDate(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysIn(year, month) {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
}

// {year, month, day} of a YYYY-MM-DD that names a real calendar day (month
// counted from 1), or null for any other value.
export function calendarDateOf(value) {
  const match = ISO_DATE.exec(textOf(value));
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const real = month >= 1 && month <= 12 && day >= 1 && day <= daysIn(year, month);
  return real ? { year, month, day } : null;
}

// A stored YYYY-MM-DD as day/month without leading zeros; a text of another
// shape is shown as it is stored.
export function formatDateShort(isoDate) {
  const text = textOf(isoDate);
  if (text === '') return '';
  const parts = text.split('-');
  if (parts.length !== 3) return text;
  return `${wholeNumber(parts[2])}/${wholeNumber(parts[1])}`;
}

function wholeNumber(part) {
  const value = parseInt(part, 10);
  return Number.isNaN(value) ? part : String(value);
}

const DAY_MS = 24 * 60 * 60 * 1000;

// ISO-8601 week of the date's local calendar day. Counted on UTC midnights,
// so that no time zone or daylight-saving shift moves a day.
export function getWeekNumber(date) {
  const day = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  const weekday = new Date(day).getUTCDay() || 7;
  const thursday = new Date(day + (4 - weekday) * DAY_MS);
  const yearStart = Date.UTC(thursday.getUTCFullYear(), 0, 1);
  return Math.ceil(((thursday.getTime() - yearStart) / DAY_MS + 1) / 7);
}

// The date a row takes when its amount becomes `amount`, or null when its
// date stays. A row is dated the first time it gets an amount, with today's
// date whatever sheet it is on, and loses its date with its amount; a savings
// row with a description is a standing record (a deposit plan, an account)
// and keeps its date (`keepsDateWithDescription`).
export function dateForAmount(entry, amount, today, keepsDateWithDescription) {
  if (amount !== 0) return entry.date ? null : today;
  if (!entry.date) return null;
  if (keepsDateWithDescription && textOf(entry.desc) !== '') return null;
  return '';
}

// ---------------------------------------------------------------------------
// Keys between cells

// The place a key moves to from the cell at `place` ({field, col, row,
// lastCol}): undefined for a key left to the platform, null for a handled
// key that stays in the cell. Enter is the caller's own.
export function keyTarget({ field, col, row, lastCol }, event) {
  switch (keyName(event)) {
    case 'ArrowUp':
      return { field, col, row: row - 1 };
    case 'ArrowDown':
      return { field, col, row: row + 1 };
    case 'ArrowLeft':
      if (field === 'amount') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'date', col, row };
      return col > 0 ? { field: 'amount', col: col - 1, row } : null;
    case 'ArrowRight':
      if (field === 'date') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'amount', col, row };
      return col < lastCol ? { field: 'date', col: col + 1, row } : null;
    case 'Tab': {
      if (field !== 'amount') return undefined;
      const next = event.shiftKey ? col - 1 : col + 1;
      if (next < 0 || next > lastCol) return undefined;
      return { field: 'amount', col: next, row };
    }
    default:
      return undefined;
  }
}

// GTK turns Shift+Tab into a key of its own (ISO_Left_Tab) that WebKitGTK
// reports as "Unidentified"; its physical key is still Tab.
function keyName(event) {
  return event.key === 'Unidentified' && event.code === 'Tab' ? 'Tab' : event.key;
}

// ---------------------------------------------------------------------------
// Copy and paste texts

// Plain number, full stop, no grouping: what a spreadsheet and parseAmount
// both read back unchanged. Zero is left empty, like an empty cell.
function copyAmountText(amount) {
  return typeof amount === 'number' && Number.isFinite(amount) && amount !== 0
    ? String(amount)
    : '';
}

// One copied row: description TAB amount; a row that does not exist is an
// empty line.
export function copyLine(entry) {
  return entry ? `${textOf(entry.desc)}\t${copyAmountText(entry.amount)}` : '';
}

// Pasted text as lines; empty lines leave no gaps.
export function splitPastedText(text) {
  return text.split(/\r?\n/).filter((line) => line !== '');
}

// What one pasted spreadsheet line gives the row it lands on, by the field
// the paste started in: {desc, amount}, each only when the line sets it, and
// `refused` when its amount is out of range (the row keeps its amount). A
// date cell takes nothing; its lines only move the row on.
export function readPastedLine(field, line) {
  const columns = line.split('\t');
  const taken = {};
  let amountText;
  if (field === 'desc') {
    taken.desc = columns[0] ?? '';
    if (columns[1] !== undefined && columns[1] !== '') amountText = columns[1];
  } else if (field === 'amount') {
    amountText = columns[0];
  }
  if (amountText === undefined) return taken;
  const amount = parseAmount(amountText);
  if (isAmountInRange(amount)) taken.amount = amount;
  else taken.refused = true;
  return taken;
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
