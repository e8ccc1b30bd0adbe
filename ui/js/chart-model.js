// The figures the year overview's charts show, worked out from the year
// documents alone: month by month in and out, where the money went, this
// year against the one before, and the savings balance. Every figure comes
// from the same sums as the overview's table, so a bar and the table can
// never disagree by an öre.
//
// Pure: reads the documents it is given, keeps nothing, changes nothing.

import { calendarDateOf } from './dates.js';
import { isRecord, own, textOf } from './records.js';
import { calcCategoryTotal, calcYearSummary } from './sums.js';
import { MONTHS, MONTH_NAMES } from './year-format.js';

// How many months of `year` have begun by `today`: all twelve of a past
// year, none of a year still to come.
export function monthsSoFar(year, today = new Date()) {
  const thisYear = today.getFullYear();
  if (year < thisYear) return MONTHS.length;
  if (year > thisYear) return 0;
  return today.getMonth() + 1;
}

// The months as the overview's rows give them; a month still to come is
// empty (`shown` false, no figures), whatever its sheet may hold already.
function monthFigures(summary, shownMonths) {
  return summary.rows.map((row, index) => {
    const shown = index < shownMonths;
    return {
      month: row.month,
      name: MONTH_NAMES[row.month],
      shown,
      totalIn: shown ? row.totalIn : null,
      totalUt: shown ? row.totalUt : null,
      kvar: shown ? row.kvar : null,
    };
  });
}

function share(amount, total) {
  return total > 0 ? (amount / total) * 100 : 0;
}

// The year's spending by expense category, largest first; the amounts are
// the overview's year totals and `total` its TOTAL UT. Ties keep the order
// of the columns.
function spendingFigures(data, summary) {
  const total = summary.yearUt;
  const categories = data.categories
    .filter((category) => category.type !== 'income')
    .map((category, position) => ({
      id: category.id,
      name: textOf(category.name),
      amount: summary.yearTotals[category.id] ?? 0,
      position,
    }))
    .sort((a, b) => b.amount - a.amount || a.position - b.position)
    .map(({ id, name, amount }) => ({ id, name, amount, share: share(amount, total) }));
  return { total, categories };
}

// A category's total over the first `count` months, added in month order as
// the overview adds its year totals.
function totalOver(summary, id, count) {
  let total = 0;
  for (const row of summary.rows.slice(0, count)) total += row.catTotals[id] ?? 0;
  return total;
}

function categoriesOf(data) {
  return Array.isArray(data?.categories) ? data.categories.filter(isRecord) : [];
}

// This year's categories in their order, then those only last year had; a
// category is the same one in both years when its id is (a new year takes
// its columns, ids and all, from the year before). A partial year is set
// against the same months of the year before, not against all of it.
function comparisonFigures(data, summary, previous, shownMonths) {
  const before = calcYearSummary(previous);
  const count = shownMonths;
  const previousIds = new Set(categoriesOf(previous).map((category) => category.id));
  const currentIds = new Set(data.categories.map((category) => category.id));
  const figure = (category, onlyIn) => {
    const now = onlyIn === 'before' ? 0 : totalOver(summary, category.id, count);
    const then = onlyIn === 'now' ? 0 : totalOver(before, category.id, count);
    const difference = now - then;
    return {
      id: category.id,
      name: textOf(category.name),
      income: category.type === 'income',
      now,
      before: then,
      difference,
      percent: onlyIn === null && then !== 0 ? (difference / Math.abs(then)) * 100 : null,
      onlyIn,
    };
  };
  const categories = [
    ...data.categories.map((category) =>
      figure(category, previousIds.has(category.id) ? null : 'now'),
    ),
    ...categoriesOf(previous)
      .filter((category) => !currentIds.has(category.id))
      .map((category) => figure(category, 'before')),
  ];
  return { year: previous.year, months: count, categories };
}

// The month a savings row counts from. A row without a real date has been
// there as far as the sheet knows, so from January; one dated outside the
// year counts from its nearer end.
function savingsMonthOf(entry, year) {
  const date = calendarDateOf(entry?.date);
  if (!date || date.year < year) return 0;
  if (date.year > year) return MONTHS.length - 1;
  return date.month - 1;
}

function savingsColumn(data, column, upTo) {
  const rows = own(data.spar, column);
  if (!Array.isArray(rows)) return 0;
  return calcCategoryTotal(rows.filter((entry) => savingsMonthOf(entry, data.year) <= upTo));
}

// "Kvar på spar" at the end of each month: the savings sheet's own sum over
// the rows dated up to then, added as the sheet adds them, so December's is
// the sheet's KVAR PÅ SPAR exactly.
function savingsFigures(data, shownMonths) {
  return MONTHS.map((month, index) => {
    const shown = index < shownMonths;
    let balance = null;
    if (shown) {
      const total =
        savingsColumn(data, 'staende', index) +
        savingsColumn(data, 'extra_in', index) +
        savingsColumn(data, 'insattning', index);
      balance = total - savingsColumn(data, 'uttag', index);
    }
    return { month, name: MONTH_NAMES[month], shown, balance };
  });
}

// {year, shownMonths, months, spending, comparison, savings}:
// - months: [{month, name, shown, totalIn, totalUt, kvar}], twelve of them;
// - spending: {total, categories: [{id, name, amount, share}]}, share in per cent;
// - comparison: null without `previous`, else {year, months, categories:
//   [{id, name, income, now, before, difference, percent, onlyIn}]}, where
//   onlyIn is 'now' or 'before' for a category of one year only, and
//   percent is null where there is nothing to set it against;
// - savings: [{month, name, shown, balance}], twelve of them.
// `previous` is the year before's document, or null when it has none.
export function buildChartModel(data, previous = null, { today = new Date() } = {}) {
  const summary = calcYearSummary(data);
  const shownMonths = monthsSoFar(data.year, today);
  return {
    year: data.year,
    shownMonths,
    months: monthFigures(summary, shownMonths),
    spending: spendingFigures(data, summary),
    comparison: previous ? comparisonFigures(data, summary, previous, shownMonths) : null,
    savings: savingsFigures(data, shownMonths),
  };
}
