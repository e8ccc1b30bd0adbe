// Adding up columns, months, the year and the savings sheet, and finding the
// amounts no sum counts. Nothing here keeps state or changes what it is given.

import { amountOf, isUncountedAmount } from './amounts.js';
import { isRecord, own } from './records.js';
import { MONTHS, SPAR_COLUMNS, SPAR_PREFIX } from './year-format.js';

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
