// The year as it leaves the app, on paper or in a file: every sheet with its
// columns, the rows that hold data and the totals the page shows. The
// printout and the exported workbook and CSV are all drawn from this one
// model, so they cannot disagree with each other or with the screen.
//
// Pure: reads the year document it is given, keeps nothing, changes nothing.
// Savings sums must be applied to the document before (the store does).

import { amountOf } from './amounts.js';
import { calendarDateOf } from './dates.js';
import { own, textOf } from './records.js';
import { calcCategoryTotal, calcMonthSummary, calcSparSummary, calcYearSummary } from './sums.js';
import { MONTHS, MONTH_NAMES, SPAR_COLUMNS, SPAR_HEADINGS, entryHasData } from './year-format.js';

export const SAVINGS_SHEET = 'Sparande';
export const OVERVIEW_SHEET = 'Översikt';

// A stored date that names a real calendar day, as YYYY-MM-DD; empty text
// for anything else, so that no file ever carries a date that is none.
export function exportDate(value) {
  return calendarDateOf(value) ? textOf(value) : '';
}

function listOf(record, key) {
  const value = own(record, key);
  return Array.isArray(value) ? value : [];
}

// The rows of a column that hold data, in order; empty rows are left out.
function rowsOf(entries) {
  return entries.filter(entryHasData).map((entry) => ({
    date: exportDate(entry.date),
    desc: textOf(entry.desc),
    amount: amountOf(entry),
  }));
}

function summaryOf({ totalIn, totalUt, kvar }, kvarLabel) {
  return { totalIn, totalUt, kvar, kvarLabel };
}

function monthSheet(data, month) {
  const monthData = own(data.months, month);
  const summary = calcMonthSummary(monthData, data.categories);
  return {
    name: MONTH_NAMES[month],
    columns: data.categories.map((category) => ({
      name: textOf(category.name),
      income: category.type === 'income',
      rows: rowsOf(listOf(monthData, category.id)),
      total: summary.catTotals[category.id] ?? 0,
    })),
    summary: summaryOf(summary, 'KVAR'),
  };
}

function savingsSheet(data) {
  return {
    name: SAVINGS_SHEET,
    columns: SPAR_COLUMNS.map((column) => {
      const entries = listOf(data.spar, column);
      return {
        name: SPAR_HEADINGS[column],
        income: column !== 'uttag',
        rows: rowsOf(entries),
        total: calcCategoryTotal(entries),
      };
    }),
    summary: summaryOf(calcSparSummary(data.spar), 'Kvar på spar'),
  };
}

function overviewSheet(data) {
  const year = calcYearSummary(data);
  return {
    name: OVERVIEW_SHEET,
    categories: data.categories.map((category) => ({
      name: textOf(category.name),
      income: category.type === 'income',
    })),
    months: year.rows.map((row) => ({
      name: MONTH_NAMES[row.month],
      totals: data.categories.map((category) => row.catTotals[category.id] ?? 0),
    })),
    totals: data.categories.map((category) => year.yearTotals[category.id] ?? 0),
    summary: summaryOf({ totalIn: year.yearIn, totalUt: year.yearUt, kvar: year.yearKvar }, 'KVAR'),
  };
}

// {year, title, months: [twelve sheets], savings: sheet, overview}. A sheet
// is {name, columns: [{name, income, rows: [{date, desc, amount}], total}],
// summary: {totalIn, totalUt, kvar, kvarLabel}}; the overview holds
// {name, categories: [{name, income}], months: [{name, totals}], totals,
// summary}, totals in category order.
export function buildExportModel(data) {
  return {
    year: data.year,
    title: `Slantfors ${data.year}`,
    months: MONTHS.map((month) => monthSheet(data, month)),
    savings: savingsSheet(data),
    overview: overviewSheet(data),
  };
}
