// The savings sheet in the real app: its four fixed columns, totals and
// summary bar kept current in place, its own automatic-date rule, growth of
// a filled last row, and a savings-sum destination fed from a month row.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp, makeHomeWith } from './harness.js';
import {
  MINUS,
  NBSP,
  TODAY,
  TODAY_SHORT,
  enter,
  gridIsSame,
  humanClick,
  inPage,
  markGrid,
  showView,
  sparCell,
  valueOf,
  waitForYear,
} from './ui-page.js';

let app;

const totals = () =>
  app.script(
    "return [...document.querySelectorAll('#content .cat-total')].map((t) => t.textContent)",
  );
const bannerText = () => app.script("return document.getElementById('bottom-banner').textContent");

describe('savings sheet', () => {
  before(async () => {
    const settings = JSON.stringify({
      backup_path: '/nonexistent-backup',
      theme: 'light',
      lastView: 'spar',
    });
    app = await launchApp({
      home: makeHomeWith({ 'settings.json': settings }),
      ready: "return !!document.querySelector('#content .month-grid')",
    });
  });

  after(async () => {
    await app?.quit();
  });

  test('an empty savings record', async () => {
    const sheet = await app.script(`
      const columns = [...document.querySelectorAll('#content .category-col')];
      return {
        headings: columns.map((c) => c.querySelector('.cat-header').textContent),
        headingTitles: columns.map((c) => c.querySelector('.cat-header').title),
        rows: columns.map((c) => c.querySelectorAll('.entry-row').length),
        extras: document.querySelectorAll('#content .month-header-bar, #content .add-col').length,
        lastBorder: getComputedStyle(columns[3]).borderRightStyle,
        withMonth: document.querySelectorAll('#content input[data-month]').length,
        dateTitles: [...document.querySelectorAll('#content .cell-date')].filter((c) => c.title).length,
      };`);
    assert.deepEqual(sheet, {
      headings: ['Stående spar (+)', 'Extra in (+)', 'Insättning (+)', 'Uttag (-)'],
      headingTitles: ['', '', '', ''],
      rows: [25, 25, 25, 25],
      extras: 0,
      lastBorder: 'none',
      withMonth: 0,
      dateTitles: 0,
    });
    assert.deepEqual(await totals(), ['0', '0', '0', '0']);
    assert.equal(await bannerText(), 'TOTAL IN: 0 krTOTAL UT: 0 krKVAR PÅ SPAR: 0 kr');
    assert.equal(
      await app.script("return document.querySelector('.summary-item.kvar').className"),
      'summary-item kvar positive',
    );
    const identity = await app.script(
      'const c = document.querySelector(arguments[0]); return [c.dataset.cat, c.dataset.sparCol, c.dataset.catIdx, c.dataset.row, c.dataset.field];',
      sparCell('insattning', 7, 'amount'),
    );
    assert.deepEqual(identity, ['spar_insattning', 'insattning', '2', '7', 'amount']);
  });

  test('an amount updates its total and the summary bar in place, and is dated', async () => {
    await markGrid(app);
    await enter(app, sparCell('extra_in', 0, 'amount'), '2500,5');
    assert.equal(await valueOf(app, sparCell('extra_in', 0, 'amount')), `2${NBSP}500,5`);
    assert.deepEqual(await totals(), ['0', `2${NBSP}500,5`, '0', '0']);
    assert.equal(
      await bannerText(),
      `TOTAL IN: 2${NBSP}500,5 krTOTAL UT: 0 krKVAR PÅ SPAR: 2${NBSP}500,5 kr`,
    );
    assert.equal(await valueOf(app, sparCell('extra_in', 0, 'date')), TODAY_SHORT);
    assert.equal(
      await app.script(
        'return document.querySelector(arguments[0]).title',
        sparCell('extra_in', 0, 'date'),
      ),
      '',
      'the automatic date sets no tooltip',
    );
    assert.equal(await gridIsSame(app), true, 'no redraw');
    await waitForYear(
      app,
      (d) => d.spar.extra_in[0].amount === 2500.5 && d.spar.extra_in[0].date === TODAY,
      'the savings amount on disk',
    );
  });

  test('withdrawals beyond the deposits make KVAR PÅ SPAR negative and red', async () => {
    await enter(app, sparCell('staende', 0, 'amount'), '1000');
    await enter(app, sparCell('uttag', 0, 'amount'), '4000');
    assert.deepEqual(await totals(), [`1${NBSP}000`, `2${NBSP}500,5`, '0', `4${NBSP}000`]);
    const kvar = await app.script(
      "const k = document.querySelector('.summary-item.kvar'); return [k.className, k.textContent, getComputedStyle(k.querySelector('strong')).color]",
    );
    assert.deepEqual(kvar, [
      'summary-item kvar negative',
      `KVAR PÅ SPAR: ${MINUS}499,5 kr`,
      'rgb(255, 107, 107)',
    ]);
    assert.equal(
      await app.script("return document.querySelector('.summary-item.ut strong').textContent"),
      `4${NBSP}000 kr`,
    );
    await waitForYear(app, (d) => d.spar.uttag[0].amount === 4000, 'the withdrawal on disk');
  });

  // A row with a description keeps its date when its amount goes to zero.
  const dateCases = [
    { name: 'with a description keeps its date', row: 3, desc: 'buffertkonto', dateAfter: TODAY },
    { name: 'without a description loses its date', row: 4, desc: '', dateAfter: '' },
  ];
  for (const { name, row, desc, dateAfter } of dateCases) {
    test(`a row ${name} when its amount is removed`, async () => {
      if (desc) {
        await enter(app, sparCell('insattning', row, 'desc'), desc);
      }
      await enter(app, sparCell('insattning', row, 'amount'), '50');
      assert.equal(await valueOf(app, sparCell('insattning', row, 'date')), TODAY_SHORT);
      await humanClick(app, sparCell('insattning', row, 'amount'));
      await app.press(Key.BACK_SPACE);
      await app.press(Key.ENTER);
      assert.equal(await valueOf(app, sparCell('insattning', row, 'amount')), '');
      assert.equal(
        await valueOf(app, sparCell('insattning', row, 'date')),
        dateAfter ? TODAY_SHORT : '',
      );
      await waitForYear(
        app,
        (d) =>
          d.spar.insattning[row].amount === 0 &&
          d.spar.insattning[row].desc === desc &&
          d.spar.insattning[row].date === dateAfter,
        'the row on disk',
      );
    });
  }

  test('Backspace in a date cell clears the date', async () => {
    const date = sparCell('insattning', 3, 'date');
    await app.script('document.querySelector(arguments[0]).focus()', date);
    await app.press(Key.BACK_SPACE);
    assert.equal(await valueOf(app, date), '');
    await waitForYear(app, (d) => d.spar.insattning[3].date === '', 'the cleared date on disk');
  });

  test('filling the last shown row grows its column', async () => {
    await enter(app, sparCell('staende', 24, 'desc'), 'sista');
    const rows = await app.script(
      "return [...document.querySelectorAll('#content .category-col')].map((c) => c.querySelectorAll('.entry-row').length)",
    );
    assert.deepEqual(rows, [26, 25, 25, 25]);
    const data = await waitForYear(
      app,
      (d) => d.spar.staende.length === 26,
      'the grown column on disk',
    );
    assert.equal(data.spar.staende[24].desc, 'sista');
    assert.deepEqual(data.spar.staende[25], { desc: '', amount: 0, date: '' });
  });

  test('a savings-sum destination shows the year sum of its month row and stays read-only', async () => {
    await inPage(app, (store) => {
      for (const [month, amount] of [
        ['jan', 100.1],
        ['jun', 200.2],
        ['dec', 0.1],
      ]) {
        store.setCellField({ catId: 'inkomst', row: 1, month }, 'amount', amount);
      }
      store.addSparSum('inkomst', 1, 'extra_in', 2);
    });
    await showView(app, 'spar');
    const target = sparCell('extra_in', 2, 'amount');
    const look = () =>
      app.script(
        'const c = document.querySelector(arguments[0]); return [c.value, c.readOnly, c.classList.contains("linked"), getComputedStyle(c).color]',
        target,
      );
    assert.deepEqual(await look(), ['300,4', true, true, 'rgb(151, 84, 7)']);
    assert.deepEqual(await totals(), [`1${NBSP}000`, `2${NBSP}800,9`, '0', `4${NBSP}000`]);

    // Clicked, typed into and left outside any pick mode: nothing changes.
    await humanClick(app, target);
    await app.typeKeys('9');
    await app.press(Key.TAB);
    assert.deepEqual(await look(), ['300,4', true, true, 'rgb(151, 84, 7)']);
    assert.equal(
      await valueOf(app, sparCell('extra_in', 2, 'date')),
      '',
      'no date for a destination',
    );
    const data = await waitForYear(
      app,
      (d) => d.sparSums.length === 1 && d.spar.extra_in[2].amount === 300.4,
      'the savings sum on disk',
    );
    assert.deepEqual(data.sparSums[0], {
      sourceCat: 'inkomst',
      sourceRow: 1,
      targetCol: 'extra_in',
      targetRow: 2,
    });
    assert.equal(data.spar.extra_in[2].date, '');

    // Its source edited in a month sheet: the next drawing shows the new sum.
    await showView(app, 'jun');
    await enter(
      app,
      '#content input[data-cat="inkomst"][data-row="1"][data-field="amount"][data-month="jun"]',
      '1000',
    );
    await showView(app, 'spar');
    assert.deepEqual((await look())[0], `1${NBSP}100,2`);
    await waitForYear(app, (d) => d.spar.extra_in[2].amount === 1100.2, 'the new sum on disk');
  });

  test('the savings-sum pick mode ends with a press on a savings amount cell', async () => {
    const source =
      '#content input[data-cat="stora_inkop"][data-row="6"][data-field="amount"][data-month="mar"]';
    await showView(app, 'mar');
    await enter(app, source, '750');
    await humanClick(app, source);
    await app.click('#btn-spar-sum');
    await showView(app, 'spar');
    const target = sparCell('uttag', 5, 'amount');
    await humanClick(app, target);
    const state = await app.script(
      'const c = document.querySelector(arguments[0]); return [c.value, c.readOnly, c.classList.contains("linked"), document.activeElement === c];',
      target,
    );
    assert.deepEqual(
      state,
      ['750', true, true, false],
      'the press made a destination, not a focus',
    );
    const data = await waitForYear(
      app,
      (d) => d.sparSums.some((sum) => sum.targetCol === 'uttag' && sum.targetRow === 5),
      'the new savings sum on disk',
    );
    assert.equal(data.spar.uttag[5].amount, 750);
    assert.equal(data.spar.uttag[5].date, '');
  });
});
