// Months with long columns: the first rows show at once and the rest follow
// between frames, so a long column must still end up whole, in order, once,
// with its total, width, keys and selection marks as if drawn in one go.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  showView,
  textOf,
  yearDocument,
} from './ui-page.js';

const FILLED = 150;
const rows = Array.from({ length: FILLED }, (_, row) => [
  'jan',
  'inkomst',
  row,
  { desc: `Rad ${row}`, amount: row === FILLED - 1 ? 123456.78 : 10, date: '' },
]);

let app;

const drawnRows = (catId) =>
  app.script(
    `return [...document.querySelectorAll('#content input[data-cat="${catId}"][data-field="amount"]')].map((input) => Number(input.dataset.row))`,
  );
const allDrawn = async () => (await drawnRows('inkomst')).length === FILLED + 1;

before(async () => {
  const { home } = homeWithYears([yearDocument(YEAR, rows)], { lastView: 'jan' });
  app = await launchApp({ home, ready: READY_MONTH });
});
after(() => app?.quit());

test('a long column ends up whole, in order and once, with its total', async () => {
  // Switching back and forth leaves earlier redraws unfinished.
  await showView(app, 'feb');
  await showView(app, 'jan');
  await waitFor(allDrawn, { message: 'every row of the long column' });
  const drawn = await drawnRows('inkomst');
  assert.deepEqual(
    drawn,
    Array.from({ length: FILLED + 1 }, (_, row) => row),
  );
  assert.equal(await textOf(app, '#content .cat-total[data-cat-id="inkomst"]'), '124\u00a0946,78');
  // The widest amount sits in a late row and still sets the column's width.
  const last = cell('inkomst', FILLED - 1, 'amount');
  assert.equal(
    await app.script(`return document.querySelector('${last}').value`),
    '123\u00a0456,78',
  );
  assert.ok(
    await app.script(
      `const input = document.querySelector('${last}'); return input.scrollWidth <= input.clientWidth`,
    ),
  );
});

test('keys and selection marks reach rows drawn later', async () => {
  await waitFor(allDrawn, { message: 'every row' });
  // As a person does: the sheet is scrolled to the row before it is clicked
  // (rows out of view are not laid out).
  await app.script(
    "document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })",
    cell('inkomst', 70, 'amount'),
  );
  await app.click(cell('inkomst', 70, 'amount'));
  await app.press(Key.ARROW_DOWN);
  assert.equal(await app.script('return document.activeElement.dataset.row'), '71');
  // Rows 100 to 120 are selected while they are still to be drawn. The month
  // is drawn anew, from another view: drawn over itself, it keeps its rows.
  const drawnAtOnce = await inPage(app, (store, renderer) => {
    document.getElementById('content').scrollTop = 0;
    renderer.setView('tot');
    renderer.setView('jan');
    const first = { catId: 'inkomst', row: 100, field: 'amount', month: 'jan' };
    store.setSelectedCell(first);
    store.setSelectedRange(first, { ...first, row: 120 });
    renderer.updateSelectionUI();
    return document.querySelectorAll('#content input[data-cat="inkomst"][data-field="amount"]')
      .length;
  });
  assert.ok(drawnAtOnce < FILLED + 1, `${drawnAtOnce} rows drawn at once`);
  await waitFor(allDrawn, { message: 'every row after the redraw' });
  const marked = await app.script(
    `return [...document.querySelectorAll('#content input.selected[data-field="amount"]')].map((input) => Number(input.dataset.row))`,
  );
  assert.deepEqual(
    marked,
    Array.from({ length: 21 }, (_, i) => 100 + i),
  );
});

test('a redraw of a scrolled sheet comes back to the same place', async () => {
  await waitFor(allDrawn, { message: 'every row' });
  await app.script("document.getElementById('content').scrollTop = 2000");
  const before = await app.script("return document.getElementById('content').scrollTop");
  assert.ok(before > 1000);
  await inPage(app, (store, renderer) => renderer.render());
  assert.equal(await app.script("return document.getElementById('content').scrollTop"), before);
  assert.equal((await drawnRows('inkomst')).length, FILLED + 1);
});
