// The year overview in the real app against the month sheets it sums up,
// and amounts that stay whole on screen however long they are.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, makeHomeWith, waitFor } from './harness.js';
import { MINUS, NBSP, YEAR, readYear, showView, yearFile } from './ui-page.js';
import { formatKr } from '../../ui/js/amounts.js';
import { MONTHS, createDefaultData } from '../../ui/js/year-format.js';

const CHECK = '\u2713';

// Several categories (one named with markup), amounts spread over the
// year, a completed month, and a cell whose amounts cancel out.
function yearDocument() {
  const data = createDefaultData(YEAR);
  data.categories.push({ id: 'resor', name: '<b>Resor</b> & co', type: 'expense' });
  for (const month of MONTHS) {
    data.months[month].resor = Array.from({ length: 25 }, () => ({
      desc: '',
      amount: 0,
      date: '',
    }));
  }
  const put = (month, cat, row, amount) => {
    data.months[month][cat][row] = { desc: 'x', amount, date: `${YEAR}-01-15` };
  };
  MONTHS.forEach((month, i) => {
    put(month, 'inkomst', 0, 31250.5);
    put(month, 'fasta_utgifter', 0, 12000 + i * 10.25);
  });
  put('jan', 'mat_tobak', 0, 1243.9);
  put('jan', 'mat_tobak', 1, 1184.5);
  put('mar', 'resor', 0, 123456.78);
  put('apr', 'sma_inkop', 0, 250);
  put('apr', 'sma_inkop', 1, -250);
  put('jun', 'stora_inkop', 0, 400000);
  put('jun', 'spar', 0, -99.95);
  data.completedMonths.jan = true;
  return data;
}

const DOCUMENT = yearDocument();

let app;

// The overview as text: one array per row, a cell as [text, classes].
const overview = () =>
  app.script(`return [...document.querySelectorAll('#content .tot-table > .tot-row')].map((row) =>
    [row.className, [...row.children].map((c) => [c.textContent, c.className])])`);

describe('year overview', () => {
  before(async () => {
    const settings = JSON.stringify({
      backup_path: '/nonexistent-backup',
      theme: 'light',
      lastView: 'tot',
    });
    app = await launchApp({
      home: makeHomeWith({ 'settings.json': settings, [yearFile()]: JSON.stringify(DOCUMENT) }),
      ready: "return !!document.querySelector('#content .tot-table')",
    });
  });

  after(async () => {
    await app?.quit();
  });

  test('header, month rows with the completed mark, total row; nothing to edit', async () => {
    const rows = await overview();
    assert.equal(rows.length, 14);
    assert.deepEqual(rows[0], [
      'tot-row tot-header',
      [['', 'tot-cell tot-month-cell'], ...DOCUMENT.categories.map((c) => [c.name, 'tot-cell'])],
    ]);
    assert.deepEqual(
      rows.slice(1, 13).map(([className, cells]) => [className, cells[0][0]]),
      MONTHS.map((m) => ['tot-row', m === 'jan' ? `JAN ${CHECK}` : m.toUpperCase()]),
    );
    assert.deepEqual(rows[13][0], 'tot-row tot-total-row');
    assert.deepEqual(rows[13][1][0], ['TOTALT', 'tot-cell tot-month-cell']);
    assert.equal(
      await app.script('return document.querySelectorAll("#content input, #content b").length'),
      0,
    );
  });

  test('each month row matches the totals of its month sheet', async () => {
    const rows = await overview();
    for (const [i, month] of MONTHS.entries()) {
      await showView(app, month);
      const sheetTotals = await app.script(
        "return [...document.querySelectorAll('#content .cat-total')].map((t) => t.textContent)",
      );
      assert.deepEqual(
        rows[i + 1][1].slice(1).map(([text]) => text),
        sheetTotals,
        `the ${month} row`,
      );
    }
    await showView(app, 'tot');
  });

  test('the total row and the summary bar sum the year', async () => {
    const rows = await overview();
    const yearTotal = (id) =>
      MONTHS.reduce((sum, m) => sum + DOCUMENT.months[m][id].reduce((s, e) => s + e.amount, 0), 0);
    assert.deepEqual(
      rows[13][1].slice(1),
      DOCUMENT.categories.map((c) => [formatKr(yearTotal(c.id)), 'tot-cell']),
    );
    // Spelled out for two of them, so the formatter is not its own witness.
    assert.equal(rows[13][1][1][0], `375${NBSP}006`);
    assert.equal(rows[13][1][7][0], `123${NBSP}456,78`);

    const yearIn = yearTotal('inkomst');
    const yearUt = DOCUMENT.categories
      .filter((c) => c.type !== 'income')
      .reduce((sum, c) => sum + yearTotal(c.id), 0);
    const banner = await app.script(
      "const b = document.getElementById('bottom-banner'); const k = b.querySelector('.kvar'); return [b.textContent, k.className, getComputedStyle(k.querySelector('strong')).color]",
    );
    assert.deepEqual(banner, [
      `TOTAL IN: ${formatKr(yearIn)} krTOTAL UT: ${formatKr(yearUt)} krKVAR: ${formatKr(yearIn - yearUt)} kr`,
      'summary-item kvar negative',
      'rgb(255, 107, 107)',
    ]);
    assert.ok(formatKr(yearIn - yearUt).startsWith(MINUS));
  });

  test('zero totals are dimmed in the month rows, not in the total row', async () => {
    const rows = await overview();
    const col = (id) => 1 + DOCUMENT.categories.findIndex((c) => c.id === id);
    const apr = rows[1 + MONTHS.indexOf('apr')][1];
    assert.deepEqual(apr[col('sma_inkop')], ['0', 'tot-cell zero'], 'amounts that cancel out');
    assert.deepEqual(apr[col('resor')], ['0', 'tot-cell zero'], 'an empty column');
    assert.deepEqual(apr[col('inkomst')][1], 'tot-cell');
    assert.deepEqual(rows[13][1][col('sma_inkop')], ['0', 'tot-cell']);
    const colours = await app.script(
      `const zero = document.querySelector('.tot-cell.zero');
       const total = document.querySelector('.tot-total-row .tot-cell:last-child');
       return [getComputedStyle(zero).color, getComputedStyle(total).color];`,
    );
    assert.deepEqual(colours, ['rgb(204, 204, 204)', 'rgb(37, 114, 71)']);
  });

  test('a month marked completed shows its check mark at the next drawing', async () => {
    await showView(app, 'feb');
    await app.click('.month-complete-btn');
    await showView(app, 'tot');
    const labels = (await overview()).slice(1, 13).map(([, cells]) => cells[0][0]);
    assert.deepEqual(labels.slice(0, 3), [`JAN ${CHECK}`, `FEB ${CHECK}`, 'MAR']);
    await waitFor(() => readYear(app).completedMonths.feb === true, {
      message: 'the completed month on disk',
    });
  });

  // Each amount cell and total must show its whole text: a cut-off amount
  // reads as another number.
  const cutOff = (selector) =>
    app.script(
      `return [...document.querySelectorAll(arguments[0])]
         .filter((c) => c.scrollWidth > c.clientWidth || c.getBoundingClientRect().right > c.closest('.category-col, .tot-row').getBoundingClientRect().right + 0.5)
         .map((c) => c.value ?? c.textContent);`,
      selector,
    );

  test('long amounts are shown whole in the month sheet and the overview', async () => {
    await showView(app, 'jan');
    assert.deepEqual(
      await app.script(
        `return ['mat_tobak'].flatMap((cat) => [0, 1].map((row) =>
           document.querySelector('#content input[data-cat="' + cat + '"][data-row="' + row + '"][data-field="amount"]').value))`,
      ),
      [`1${NBSP}243,9`, `1${NBSP}184,5`],
    );
    assert.deepEqual(await cutOff('#content input.cell-amount'), []);
    await showView(app, 'mar');
    assert.deepEqual(await cutOff('#content input.cell-amount'), []);
    await showView(app, 'tot');
    assert.deepEqual(await cutOff('#content .tot-cell:not(.tot-month-cell)'), []);
  });

  test('with many columns the descriptions give way and the amounts stay whole', async () => {
    await app.asyncScript(`const done = arguments[0];
      Promise.all([import('./js/store.js'), import('./js/renderer.js')]).then(([store, renderer]) => {
        for (let i = 0; i < 10; i += 1) store.addCategory('Extra ' + i);
        for (const category of store.getData().categories) {
          const row = { catId: category.id, row: 3, month: 'jan' };
          store.setCellField(row, 'desc', 'lång beskrivning');
          store.setCellField(row, 'amount', -123456.78);
        }
        renderer.setView('jan');
        done();
      });`);
    const layout = await app.script(`
      const row = document.querySelector('#content .category-col .entry-row');
      const [date, desc, amount] = row.querySelectorAll('input');
      const content = document.getElementById('content');
      return [document.querySelectorAll('#content .category-col').length,
              desc.getBoundingClientRect().width, amount.getBoundingClientRect().width,
              content.scrollWidth > content.clientWidth];`);
    assert.equal(layout[0], 17);
    assert.ok(
      layout[1] < layout[2],
      `the description (${layout[1]}px) gave way to the amount (${layout[2]}px)`,
    );
    assert.ok(layout[1] >= 40, 'a description keeps its least width');
    assert.equal(layout[3], true, 'the sheet scrolls sideways instead');
    assert.deepEqual(await cutOff('#content input.cell-amount'), []);
    // Typing a longer amount widens its column at once.
    const grown = await app.script(`
      const cell = document.querySelector('#content input[data-cat="inkomst"][data-row="5"][data-field="amount"]');
      const before = cell.getBoundingClientRect().width;
      cell.focus(); cell.value = '-9999999,99'; cell.blur();
      return [before, cell.getBoundingClientRect().width, cell.value, cell.scrollWidth <= cell.clientWidth];`);
    assert.ok(grown[1] > grown[0], `the column widened (${grown[0]} → ${grown[1]})`);
    assert.deepEqual(grown.slice(2), [`${MINUS}9${NBSP}999${NBSP}999,99`, true]);
  });
});
