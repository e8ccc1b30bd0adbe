// The figures of the overview's charts: the overview's own sums to the öre,
// a partial year as the months so far, the year before set against the
// same months, categories of one year only, KVAR below zero and a year of
// nothing at all.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { amounts, sums, yearFormat } from './ui-modules.mjs';

const { buildChartModel, monthsSoFar } = await import('../../ui/js/chart-model.js');
const { formatKr } = amounts;
const { calcSparSummary, calcYearSummary } = sums;
const { MONTHS, createDefaultData } = yearFormat;

const entry = (amount, date = '') => ({ desc: 'x', amount, date });
// A day in a year long past, so every month of these years counts as shown.
const LATER = new Date(2030, 5, 1);

function put(data, month, catId, amounts) {
  data.months[month][catId] = amounts.map((amount) => entry(amount));
}

// 2026: a salary every month, rent, food in two rows with öre that a float
// sum carries crumbs of, and a travel column of its own; March overspends.
function thisYear() {
  const data = createDefaultData(2026);
  data.categories.push({ id: 'resor', name: 'Resor', type: 'expense' });
  MONTHS.forEach((month, index) => {
    put(data, month, 'inkomst', [31250.5]);
    put(data, month, 'fasta_utgifter', [12000 + index * 10.25]);
    put(data, month, 'mat_tobak', [0.1, 0.2]);
    data.months[month].resor = [];
  });
  put(data, 'mar', 'stora_inkop', [45000]);
  put(data, 'jun', 'resor', [8000]);
  return data;
}

// 2025: the same columns but travel, and one that 2026 no longer has.
function yearBefore() {
  const data = createDefaultData(2025);
  data.categories.push({ id: 'hobby', name: 'Hobby', type: 'expense' });
  MONTHS.forEach((month) => {
    put(data, month, 'inkomst', [30000]);
    put(data, month, 'fasta_utgifter', [11000]);
    put(data, month, 'mat_tobak', [0.3]);
    data.months[month].hobby = [entry(100)];
  });
  return data;
}

describe('monthsSoFar', () => {
  const cases = [
    [2025, new Date(2026, 2, 15), 12, 'a past year'],
    [2026, new Date(2026, 0, 1), 1, 'the first of January'],
    [2026, new Date(2026, 2, 15), 3, 'mid-March'],
    [2026, new Date(2026, 11, 31), 12, 'New Year’s Eve'],
    [2027, new Date(2026, 2, 15), 0, 'a year to come'],
  ];
  for (const [year, today, expected, what] of cases) {
    test(`${what}: ${expected}`, () => assert.equal(monthsSoFar(year, today), expected));
  }
});

describe('a full year', () => {
  const data = thisYear();
  const model = buildChartModel(data, yearBefore(), { today: LATER });
  const summary = calcYearSummary(data);

  test('each month is the overview’s row: IN, UT and KVAR to the öre', () => {
    assert.equal(model.shownMonths, 12);
    assert.deepEqual(
      model.months.map(({ month, totalIn, totalUt, kvar }) => [month, totalIn, totalUt, kvar]),
      summary.rows.map(({ month, totalIn, totalUt, kvar }) => [month, totalIn, totalUt, kvar]),
    );
    // Spelled out, so the sums are not their own witness.
    assert.equal(formatKr(model.months[0].totalUt), formatKr(12000.3));
    assert.equal(formatKr(model.months[2].kvar), formatKr(31250.5 - 12020.5 - 0.3 - 45000));
  });

  test('spending: the expense columns’ year totals, largest first, shares of TOTAL UT', () => {
    const { spending } = model;
    assert.equal(spending.total, summary.yearUt);
    assert.deepEqual(
      spending.categories.map((c) => [c.id, c.amount]),
      [
        ['fasta_utgifter', summary.yearTotals.fasta_utgifter],
        ['stora_inkop', 45000],
        ['resor', 8000],
        ['mat_tobak', summary.yearTotals.mat_tobak],
        ['spar', 0],
        ['sma_inkop', 0],
      ],
    );
    assert.equal(formatKr(spending.categories[3].amount), '3,6');
    const shares = spending.categories.reduce((sum, c) => sum + c.share, 0);
    assert.ok(Math.abs(shares - 100) < 1e-9, `the shares add up to ${shares}`);
    assert.ok(spending.categories.every((c) => c.id !== 'inkomst'));
  });

  test('the comparison: every category, kronor and per cent against the whole year before', () => {
    const { comparison } = model;
    assert.equal(comparison.year, 2025);
    assert.equal(comparison.months, 12);
    const byId = Object.fromEntries(comparison.categories.map((c) => [c.id, c]));
    assert.equal(byId.inkomst.now, summary.yearTotals.inkomst);
    assert.equal(byId.inkomst.before, 360000);
    assert.equal(byId.inkomst.difference, 375006 - 360000);
    assert.ok(Math.abs(byId.inkomst.percent - (15006 / 360000) * 100) < 1e-9);
    assert.equal(byId.inkomst.income, true);
    assert.equal(byId.stora_inkop.percent, null, 'nothing last year to set it against');
    assert.equal(byId.stora_inkop.difference, 45000);
  });
});

describe('categories of one year only', () => {
  const model = buildChartModel(thisYear(), yearBefore(), { today: LATER });
  const { categories } = model.comparison;

  test('this year’s columns in their order, then the ones only last year had', () => {
    assert.deepEqual(
      categories.map((c) => [c.id, c.onlyIn]),
      [
        ['inkomst', null],
        ['spar', null],
        ['fasta_utgifter', null],
        ['mat_tobak', null],
        ['stora_inkop', null],
        ['sma_inkop', null],
        ['resor', 'now'],
        ['hobby', 'before'],
      ],
    );
  });

  test('one year’s amount against nothing, and no per cent', () => {
    const resor = categories.find((c) => c.id === 'resor');
    const hobby = categories.find((c) => c.id === 'hobby');
    assert.deepEqual(
      [resor.now, resor.before, resor.difference, resor.percent],
      [8000, 0, 8000, null],
    );
    assert.deepEqual(
      [hobby.now, hobby.before, hobby.difference, hobby.percent],
      [0, 1200, -1200, null],
    );
    assert.equal(hobby.name, 'Hobby');
  });
});

describe('a partial year', () => {
  const data = thisYear();
  // Planned ahead: an amount in a month still to come shows nowhere yet.
  put(data, 'maj', 'sma_inkop', [999]);
  data.spar.staende[0] = entry(500, '2026-02-10');
  data.spar.staende[1] = entry(700, '2026-06-01');
  const model = buildChartModel(data, yearBefore(), { today: new Date(2026, 2, 15) });
  const summary = calcYearSummary(data);

  test('the months so far carry figures, the rest are empty', () => {
    assert.equal(model.shownMonths, 3);
    assert.deepEqual(
      model.months.map((m) => m.shown),
      MONTHS.map((_, index) => index < 3),
    );
    assert.deepEqual(model.months[1].totalIn, summary.rows[1].totalIn);
    for (const month of model.months.slice(3)) {
      assert.deepEqual([month.totalIn, month.totalUt, month.kvar], [null, null, null]);
    }
    assert.deepEqual(
      model.savings.map((m) => m.balance),
      [0, 500, 500, ...Array(9).fill(null)],
    );
  });

  test('set against the same months of the year before', () => {
    const { comparison } = model;
    assert.equal(comparison.months, 3);
    const inkomst = comparison.categories.find((c) => c.id === 'inkomst');
    assert.deepEqual([inkomst.now, inkomst.before], [31250.5 * 3, 90000]);
    const hobby = comparison.categories.find((c) => c.id === 'hobby');
    assert.equal(hobby.before, 300);
  });
});

describe('no year before', () => {
  test('no comparison; the other charts as ever', () => {
    const model = buildChartModel(thisYear(), null, { today: LATER });
    assert.equal(model.comparison, null);
    assert.equal(model.months.length, 12);
    assert.equal(model.spending.categories.length, 6);
  });
});

describe('KVAR below zero', () => {
  test('a month that spends more than it takes in keeps its negative KVAR', () => {
    const model = buildChartModel(thisYear(), null, { today: LATER });
    const march = model.months[2];
    assert.ok(march.kvar < 0);
    assert.equal(formatKr(march.kvar), `\u221225${'\u00a0'}770,3`);
    assert.ok(model.months.filter((m) => m.kvar < 0).length === 1);
  });
});

describe('all zeros', () => {
  const empty = createDefaultData(2025);
  const model = buildChartModel(empty, createDefaultData(2024), { today: LATER });

  test('every figure is zero, no share or per cent is a number it cannot be', () => {
    assert.ok(model.months.every((m) => m.totalIn === 0 && m.totalUt === 0 && m.kvar === 0));
    assert.ok(model.spending.categories.every((c) => c.amount === 0 && c.share === 0));
    assert.ok(model.comparison.categories.every((c) => c.difference === 0 && c.percent === null));
    assert.ok(model.savings.every((m) => m.balance === 0));
  });
});

describe('the savings balance month by month', () => {
  // A row without a date counts from January, one dated last year from
  // January too, one dated next year from December.
  const data = createDefaultData(2026);
  data.spar.staende[0] = entry(1000);
  data.spar.extra_in[0] = entry(250.25, '2026-03-05');
  data.spar.insattning[0] = entry(400, '2025-12-31');
  data.spar.uttag[0] = entry(300.5, '2026-03-20');
  data.spar.uttag[1] = entry(100, '2027-01-02');
  data.spar.insattning[1] = entry(0.1, '2026-13-40');
  const model = buildChartModel(data, null, { today: LATER });

  test('each month the sheet’s own sum of the rows dated up to then', () => {
    const balances = model.savings.map((m) => m.balance);
    const jan = 1000 + 400 + 0.1;
    const mar = 1000 + 250.25 + 400 + 0.1 - 300.5;
    assert.deepEqual(
      balances.map(formatKr),
      [jan, jan, ...Array(9).fill(mar), mar - 100].map(formatKr),
    );
    assert.equal(balances[11], calcSparSummary(data.spar).kvar, 'December is KVAR PÅ SPAR');
  });
});
