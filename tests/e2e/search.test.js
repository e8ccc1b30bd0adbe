// Searching the shown year: Ctrl+F or the header's control opens the field,
// matches from the month sheets and the savings sheet are listed with their
// total as the user types, Enter, a click and F3 land on the right cell of
// the right sheet, Escape closes and gives the focus back, and nothing in
// the document changes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { Key, launchApp, waitFor } from './harness.js';
import {
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  readYear,
  sparCell,
  textOf,
  yearDocument,
} from './ui-page.js';

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'maj', 'jun', 'jul', 'aug', 'sep', 'okt', 'nov', 'dec'];
// Rent is paid every month but July, on the 25th.
const RENT_MONTHS = MONTHS.filter((month) => month !== 'jul');
const RENT_ROW = 2;

function sampleYear() {
  const rows = RENT_MONTHS.map((month) => {
    const number = MONTHS.indexOf(month) + 1;
    const date = `${YEAR}-${String(number).padStart(2, '0')}-25`;
    return [month, 'fasta_utgifter', RENT_ROW, { desc: 'Hyra', amount: 8500, date }];
  });
  rows.push([
    'apr',
    'sma_inkop',
    40,
    { desc: 'Tandläkare', amount: 1243.9, date: `${YEAR}-04-02` },
  ]);
  rows.push(['spar', 'uttag', 3, { desc: 'Hyresgaranti', amount: 1200, date: `${YEAR}-09-01` }]);
  return yearDocument(YEAR, rows);
}

let app;
// The document as loaded and first drawn.
let shownText;

const isOpen = () =>
  app.script("return !document.getElementById('search-panel').classList.contains('hidden')");
const matchLines = () =>
  app.script(
    "return [...document.querySelectorAll('#search-results .search-item')].map((i) => i.textContent)",
  );
const activeCell = () =>
  app.script(
    `const a = document.activeElement;
     return a && a.dataset.cat ? [a.dataset.month ?? 'spar', a.dataset.cat, Number(a.dataset.row), a.dataset.field] : a?.id ?? null;`,
  );
const shownView = () =>
  app.script("return document.querySelector('.tab.active')?.dataset.view ?? null");

async function search(text) {
  await app.script(
    `const input = document.getElementById('search-input');
     input.value = '';
     input.dispatchEvent(new Event('input'));`,
  );
  await app.typeKeys(text);
}

async function landedOn(expected) {
  await waitFor(async () => JSON.stringify(await activeCell()) === JSON.stringify(expected), {
    message: `the focus in ${expected.join(' ')}`,
  });
}

describe('searching the year', () => {
  before(async () => {
    const { home } = homeWithYears([sampleYear()]);
    app = await launchApp({ home, ready: READY_MONTH });
    shownText = await inPage(app, (store) => JSON.stringify(store.getData()));
  });

  after(async () => {
    await app?.quit();
  });

  test('Ctrl+F opens the field with the focus in it', async () => {
    assert.equal(await isOpen(), false);
    await app.click(cell('inkomst', 0, 'desc', 'jan'));
    await app.press(Key.CONTROL, 'f');
    await waitFor(isOpen, { message: 'the search panel' });
    assert.equal(await activeCell(), 'search-input');
  });

  test('"hyra" lists the rent of every month that has it, with the total', async () => {
    await search('hyra');
    assert.deepEqual(
      await matchLines(),
      RENT_MONTHS.map((month) => {
        const number = MONTHS.indexOf(month) + 1;
        return `${month.toUpperCase()} · Fasta utgifter · 25/${number} · Hyra · 8${NBSP}500`;
      }),
    );
    assert.equal(await textOf(app, '#search-summary'), `11 träffar · summa 93${NBSP}500`);
  });

  test('Enter lands on the rent of the first month, F3 and Shift+F3 step', async () => {
    await app.press(Key.ENTER);
    await landedOn(['jan', 'fasta_utgifter', RENT_ROW, 'desc']);
    assert.deepEqual(await inPage(app, (store) => store.getSelectedCell()), {
      catId: 'fasta_utgifter',
      row: RENT_ROW,
      month: 'jan',
      field: 'desc',
    });
    assert.equal(await isOpen(), true, 'the matches stay in sight');

    await app.press(Key.F3);
    await landedOn(['feb', 'fasta_utgifter', RENT_ROW, 'desc']);
    assert.equal(await shownView(), 'feb');
    assert.equal(await textOf(app, '#search-summary'), `2 av 11 träffar · summa 93${NBSP}500`);

    await app.press(Key.SHIFT, Key.F3);
    await landedOn(['jan', 'fasta_utgifter', RENT_ROW, 'desc']);
    // Back from the first goes round to the last.
    await app.press(Key.SHIFT, Key.F3);
    await landedOn(['dec', 'fasta_utgifter', RENT_ROW, 'desc']);
    assert.equal(await shownView(), 'dec');
  });

  test('a click on a match lands on its cell; July, without rent, is passed over', async () => {
    await app.click('#search-results .search-item[data-index="6"]');
    await landedOn(['aug', 'fasta_utgifter', RENT_ROW, 'desc']);
    assert.equal(await shownView(), 'aug');
  });

  test('accents and case aside, and an amount far down a column', async () => {
    await app.click('#search-btn');
    await app.click('#search-btn');
    assert.equal(await activeCell(), 'search-input');
    await search('TANDLAKARE');
    assert.deepEqual(await matchLines(), [`APR · Små inköp · 2/4 · Tandläkare · 1${NBSP}243,9`]);
    for (const form of ['1 243,90', '1243,9']) {
      await search(form);
      assert.deepEqual(
        await matchLines(),
        [`APR · Små inköp · 2/4 · Tandläkare · 1${NBSP}243,9`],
        form,
      );
    }
    await app.press(Key.ENTER);
    await landedOn(['apr', 'sma_inkop', 40, 'amount']);
  });

  test('the savings sheet is searched too', async () => {
    await app.press(Key.CONTROL, 'f');
    await search('hyresgaranti');
    assert.deepEqual(await matchLines(), [`SPAR · Uttag · 1/9 · Hyresgaranti · 1${NBSP}200`]);
    await app.press(Key.ENTER);
    await landedOn(['spar', 'spar_uttag', 3, 'desc']);
    assert.equal(
      await app.script(
        'return !!document.querySelector(arguments[0])',
        sparCell('uttag', 3, 'desc'),
      ),
      true,
    );
  });

  test('the field has its own clear button, named in Swedish, that keeps the focus', async () => {
    await app.press(Key.CONTROL, 'f');
    const button = () =>
      app.script(
        `const b = document.getElementById('search-clear');
         return { shown: b.getBoundingClientRect().width > 0, label: b.getAttribute('aria-label') };`,
      );
    assert.deepEqual(await button(), { shown: true, label: 'Rensa sökningen' });
    await app.click('#search-clear');
    assert.equal(await app.script("return document.getElementById('search-input').value"), '');
    assert.deepEqual(await matchLines(), []);
    assert.equal(await textOf(app, '#search-summary'), '');
    assert.equal(await activeCell(), 'search-input');
    assert.equal((await button()).shown, false, 'nothing left to clear');
  });

  test('Escape closes the search and gives the focus back', async () => {
    await app.press(Key.CONTROL, 'f');
    assert.equal(await activeCell(), 'search-input');
    await app.press(Key.ESCAPE);
    assert.equal(await isOpen(), false);
    await landedOn(['spar', 'spar_uttag', 3, 'desc']);
  });

  test('searching changed nothing and took no undo step', async () => {
    assert.equal(await inPage(app, (store) => store.undo()), false);
    // Leaving a cell the search landed on commits it as it stands, which may
    // write the year again, but only as it was.
    assert.equal(await inPage(app, (store) => store.flushPendingSave()), null);
    assert.equal(await inPage(app, (store) => JSON.stringify(store.getData())), shownText);
    const onDisk = readYear(app);
    assert.ok(
      isDeepStrictEqual(onDisk, JSON.parse(shownText)) || isDeepStrictEqual(onDisk, sampleYear()),
      'the file holds the year as it was',
    );
  });
});
