// The model the printout and the exported files are drawn from: only rows
// with data, the page's own totals, dates that are real days, and every
// sheet of the year in the order of the tabs.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { yearFormat } from './ui-modules.mjs';

const { buildExportModel, exportDate, SAVINGS_SHEET, OVERVIEW_SHEET } =
  await import('../../ui/js/export-model.js');
const { MONTH_NAMES, MONTHS, createDefaultData } = yearFormat;

const entry = (desc, amount, date = '') => ({ desc, amount, date });

// A small year: income and two expenses in March (one row only a date, one
// row only a description), a withdrawal from savings and a custom category.
function fixture() {
  const data = createDefaultData(2026);
  data.categories.push({ id: 'custom_1', name: 'Resor', type: 'expense' });
  for (const month of MONTHS) data.months[month].custom_1 = [entry('', 0)];
  const mar = data.months.mar;
  mar.inkomst[0] = entry('Lön', 31250.5, '2026-03-25');
  mar.mat_tobak[0] = entry('ICA', 1243.9, '2026-03-02');
  mar.mat_tobak[1] = entry('', 0, '2026-03-03'); // a date alone is no data
  mar.mat_tobak[4] = entry('Coop', 100.1, '2026-02-30'); // no such day
  mar.fasta_utgifter[2] = entry('Hyra (ej betald)', 0);
  data.months.jun.custom_1[0] = entry('Tåg', 0.1 + 0.2, '2026-06-01');
  data.spar.staende[0] = entry('Buffert', 500, '2026-01-01');
  data.spar.uttag[3] = entry('Semester', 2000, '2026-07-01');
  return data;
}

describe('exportDate', () => {
  const cases = [
    ['2026-03-05', '2026-03-05'],
    ['2024-02-29', '2024-02-29'], // leap year
    ['2026-02-29', ''],
    ['1900-02-29', ''], // not a leap year, whatever some spreadsheets say
    ['2000-02-29', '2000-02-29'],
    ['2026-13-01', ''],
    ['2026-04-31', ''],
    ['2026-00-10', ''],
    ['2026-3-5', ''],
    [' 2026-03-05', ''],
    ['', ''],
    [null, ''],
    [20260305, ''],
  ];
  for (const [stored, exported] of cases) {
    test(`${JSON.stringify(stored)} → ${JSON.stringify(exported)}`, () => {
      assert.equal(exportDate(stored), exported);
    });
  }
});

describe('buildExportModel', () => {
  const model = buildExportModel(fixture());

  test('twelve month sheets named by month, then savings and overview', () => {
    assert.equal(model.year, 2026);
    assert.equal(model.title, 'Slantfors 2026');
    assert.deepEqual(
      model.months.map((sheet) => sheet.name),
      MONTHS.map((month) => MONTH_NAMES[month]),
    );
    assert.equal(model.savings.name, SAVINGS_SHEET);
    assert.equal(model.overview.name, OVERVIEW_SHEET);
  });

  test('a month keeps only rows with data, in order, with real dates only', () => {
    const march = model.months[2];
    assert.deepEqual(
      march.columns.map((column) => [column.name, column.income, column.rows]),
      [
        ['Inkomst', true, [{ date: '2026-03-25', desc: 'Lön', amount: 31250.5 }]],
        ['Spar', false, []],
        ['Fasta utgifter', false, [{ date: '', desc: 'Hyra (ej betald)', amount: 0 }]],
        [
          'Mat/Tobak',
          false,
          [
            { date: '2026-03-02', desc: 'ICA', amount: 1243.9 },
            { date: '', desc: 'Coop', amount: 100.1 },
          ],
        ],
        ['Stora inköp', false, []],
        ['Små inköp', false, []],
        ['Resor', false, []],
      ],
    );
  });

  test('month totals and summary are the sums’, unrounded', () => {
    const march = model.months[2];
    assert.deepEqual(
      march.columns.map((column) => column.total),
      [31250.5, 0, 0, 1243.9 + 100.1, 0, 0, 0],
    );
    assert.deepEqual(march.summary, {
      totalIn: 31250.5,
      totalUt: 1243.9 + 100.1,
      kvar: 31250.5 - (1243.9 + 100.1),
      kvarLabel: 'KVAR',
    });
    assert.equal(model.months[5].columns[6].total, 0.1 + 0.2);
  });

  test('savings: four fixed columns, withdrawals counted out', () => {
    const { columns, summary } = model.savings;
    assert.deepEqual(
      columns.map((column) => [column.name, column.income, column.rows.length, column.total]),
      [
        ['Stående spar (+)', true, 1, 500],
        ['Extra in (+)', true, 0, 0],
        ['Insättning (+)', true, 0, 0],
        ['Uttag (-)', false, 1, 2000],
      ],
    );
    assert.deepEqual(summary, {
      totalIn: 500,
      totalUt: 2000,
      kvar: -1500,
      kvarLabel: 'Kvar på spar',
    });
  });

  test('overview: month × category totals and the year totals', () => {
    const { categories, months, totals, summary } = model.overview;
    assert.equal(categories.length, 7);
    assert.deepEqual(categories[0], { name: 'Inkomst', income: true });
    assert.deepEqual(months[2], {
      name: 'Mars',
      totals: [31250.5, 0, 0, 1243.9 + 100.1, 0, 0, 0],
    });
    assert.deepEqual(totals, [31250.5, 0, 0, 1243.9 + 100.1, 0, 0, 0.1 + 0.2]);
    assert.equal(summary.totalIn, 31250.5);
    assert.equal(summary.kvar, 31250.5 - (1243.9 + 100.1 + 0.1 + 0.2));
  });

  test('text that would be markup or a formula is carried as it is', () => {
    const data = fixture();
    data.categories[1].name = '<b>Spar</b>';
    data.months.jan.spar[0] = entry('=1+1', 5);
    const jan = buildExportModel(data).months[0];
    assert.equal(jan.columns[1].name, '<b>Spar</b>');
    assert.equal(jan.columns[1].rows[0].desc, '=1+1');
  });

  test('the document is left unchanged', () => {
    const data = fixture();
    const before = JSON.stringify(data);
    buildExportModel(data);
    assert.equal(JSON.stringify(data), before);
  });
});
