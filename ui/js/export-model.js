// The year as it leaves the app, on paper or in a file: every sheet with its
// columns, the rows that hold data and the totals the page shows. The
// printout and the exported workbook and CSV are all drawn from this one
// model, so they cannot disagree with each other or with the screen.
//
// Pure: reads the year document it is given, keeps nothing, changes nothing.
// Savings sums must be applied to the document before (the store does).

import {
  MONTHS,
  MONTH_NAMES,
  SPAR_COLUMNS,
  amountOf,
  calcCategoryTotal,
  calcMonthSummary,
  calcSparSummary,
  calcYearSummary,
  entryHasData,
  own,
  textOf,
} from './calculator.js';

export const SAVINGS_SHEET = 'Sparande';
export const OVERVIEW_SHEET = 'Översikt';

// The savings sheet's headings, as its columns show them.
export const SAVINGS_HEADINGS = Object.freeze({
  staende: 'Stående spar (+)',
  extra_in: 'Extra in (+)',
  insattning: 'Insättning (+)',
  uttag: 'Uttag (-)',
});

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysIn(year, month) {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
}

// A stored date that names a real calendar day, as YYYY-MM-DD; empty text
// for anything else, so that no file ever carries a date that is none.
export function exportDate(value) {
  const match = ISO_DATE.exec(textOf(value));
  if (!match) return '';
  const [year, month, day] = match.slice(1).map(Number);
  const real = month >= 1 && month <= 12 && day >= 1 && day <= daysIn(year, month);
  return real ? match[0] : '';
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
        name: SAVINGS_HEADINGS[column],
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
