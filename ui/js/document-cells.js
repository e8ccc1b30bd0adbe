// Finding a row of a year document: a month row by month, category and row,
// a savings row by column and row. Pure lookups over the document given;
// none of them makes a row that is missing.
import { isRecord, own } from './records.js';
import { SPAR_COLUMNS, isSparId, sparColumnOf } from './year-format.js';

// Rows are named by numbers that may arrive as text ("3" from a data-row).
export function sameRow(a, b) {
  return Number(a) === Number(b);
}

// The entry at `row` of `rows`, or null when there is none.
export function rowOf(rows, row) {
  const index = Number(row);
  if (!Array.isArray(rows) || !Number.isInteger(index)) return null;
  if (index < 0 || index >= rows.length) return null;
  return isRecord(rows[index]) ? rows[index] : null;
}

export function monthRow(data, month, catId, row) {
  if (!data) return null;
  return rowOf(own(own(data.months, month), catId), row);
}

export function sparRow(data, column, row) {
  if (!data || !SPAR_COLUMNS.includes(column)) return null;
  return rowOf(own(data.spar, column), row);
}

// The row a cell names: {catId, row, month} in a month sheet, a savings
// cell by its spar_ id alone. Null when the document holds no such row.
export function entryAt(data, catId, row, month) {
  if (!data) return null;
  if (isSparId(catId)) return sparRow(data, sparColumnOf(catId), row);
  if (!month) return null;
  return monthRow(data, month, catId, row);
}
