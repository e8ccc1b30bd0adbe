// A month drawn over a month with the same columns keeps the drawn fields
// and writes into them. What it shows must be exactly what the same month
// drawn anew shows: values, dates and their tooltips, read-only and linked
// amounts, template texts, row counts, totals, widths and names.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  showView,
  valueOf,
  yearDocument,
} from './ui-page.js';

const date = (month, day) => `${YEAR}-${month}-${String(day).padStart(2, '0')}`;

// January: a long column with dates and one wide amount, a dated food row.
// February: the long column shorter, the food row undated, another column long.
const rows = [
  ...Array.from({ length: 60 }, (_, row) => [
    'jan',
    'inkomst',
    row,
    {
      desc: `Lön ${row}`,
      amount: row === 50 ? 1234567.5 : 100 + row,
      date: date('01', (row % 28) + 1),
    },
  ]),
  ['jan', 'mat_tobak', 2, { desc: 'Affären', amount: 250, date: date('01', 5) }],
  ...Array.from({ length: 50 }, (_, row) => [
    'feb',
    'inkomst',
    row,
    { desc: `Feb ${row}`, amount: 10, date: '' },
  ]),
  ['feb', 'mat_tobak', 2, { desc: 'Affären', amount: 75.25, date: '' }],
  ...Array.from({ length: 45 }, (_, row) => [
    'feb',
    'sma_inkop',
    row,
    { desc: '', amount: 1 + row, date: date('02', 3) },
  ]),
];

let app;

// Every element of the content area with its attributes (classes sorted),
// and every field's value and read-only state, in document order.
const drawnSheet = () =>
  inPage(app, () => {
    const lines = [];
    for (const node of document.getElementById('content').querySelectorAll('*')) {
      const attributes = [...node.attributes]
        .map(({ name, value }) =>
          name === 'class' ? `class=${[...node.classList].sort().join(' ')}` : `${name}=${value}`,
        )
        .sort();
      const own = [...node.childNodes].filter((child) => child.nodeType === Node.TEXT_NODE);
      const field =
        node instanceof HTMLInputElement
          ? [`value=${node.value}`, `readOnly=${node.readOnly}`]
          : [];
      lines.push(
        [node.tagName, ...attributes, ...field, own.map((t) => t.data).join('')].join(' | '),
      );
    }
    return lines;
  });

// Long columns get their later rows between frames, drawn or written over:
// the sheet is compared once the number of fields has stopped changing and
// every field names the month shown.
async function settled() {
  let last = -1;
  await waitFor(
    async () => {
      const [count, stale] = await app.script(`
        const month = document.querySelector('.tab.active').dataset.view;
        return [
          document.querySelectorAll('#content input').length,
          document.querySelectorAll(\`#content input[data-month]:not([data-month="\${month}"])\`).length,
        ];`);
      const still = count === last && stale === 0;
      last = count;
      return still;
    },
    { message: 'the sheet drawn whole', interval: 150 },
  );
}

// The sheet of `month` drawn over the one shown, then drawn anew from the
// year overview; returns both, and whether the first kept the grid.
async function inPlaceAndAnew(month, draw = () => showView(app, month)) {
  await app.script("window.__grid = document.querySelector('.month-grid')");
  await draw();
  await settled();
  const kept = await app.script("return window.__grid === document.querySelector('.month-grid')");
  const inPlace = await drawnSheet();
  await showView(app, 'tot');
  await showView(app, month);
  await settled();
  return { kept, inPlace, anew: await drawnSheet() };
}

describe('a month drawn over another', () => {
  before(async () => {
    const { home } = homeWithYears([yearDocument(YEAR, rows)], { lastView: 'jan' });
    app = await launchApp({ home, ready: READY_MONTH });
  });
  after(() => app?.quit());

  test('shows what the month drawn anew shows, whichever way its columns change length', async () => {
    await settled();
    for (const month of ['feb', 'jan', 'feb']) {
      const { kept, inPlace, anew } = await inPlaceAndAnew(month);
      assert.equal(kept, true, `${month} is written into the drawn sheet`);
      assert.deepEqual(inPlace, anew, `${month} drawn in place`);
    }
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'amount', 'feb')), '75,25');
  });

  test('rows still to be written over keep the month before and take no press', async () => {
    await showView(app, 'jan');
    await settled();
    const seen = await inPage(app, (store, renderer) => {
      renderer.setView('feb');
      const fields = [...document.querySelectorAll('#content input[data-cat="inkomst"]')];
      const stale = fields.filter((field) => field.dataset.month === 'jan');
      const wrong = fields.filter((field) => {
        if (field.dataset.month !== 'feb') return false;
        const entry = store.getEntry('inkomst', Number(field.dataset.row), 'feb');
        const shown = { desc: entry?.desc ?? '', amount: entry?.amount ? '10' : '' };
        return field.dataset.field in shown && field.value !== shown[field.dataset.field];
      });
      return {
        stale: stale.length,
        wrong: wrong.length,
        live: stale.filter((field) => renderer.sheetCellOf(field) !== null).length,
      };
    });
    assert.ok(seen.stale > 0, 'the long column is written over between frames');
    assert.equal(seen.live, 0, 'a row still to be written over takes no press');
    assert.equal(seen.wrong, 0, 'a field that names February shows February');
    await settled();
  });

  test('links, templates and selection marks come and go as in a sheet drawn anew', async () => {
    await showView(app, 'jan');
    const redraw = () => inPage(app, (_store, renderer) => renderer.render());
    const steps = ['a link, a template and a selection added', 'the link and the template undone'];
    for (const [step, what] of steps.entries()) {
      await inPage(
        app,
        (store, renderer, _app, step) => {
          if (step === 0) {
            store.addLink('inkomst', 3, 'spar', 3, 'jan');
            store.toggleTemplates([{ catId: 'mat_tobak', row: 2, month: 'jan', field: 'desc' }]);
            store.setSelectedCell({ catId: 'inkomst', row: 4, field: 'amount', month: 'jan' });
          } else {
            store.undo();
            store.undo();
          }
          renderer.updateSelectionUI();
        },
        step,
      );
      const { kept, inPlace, anew } = await inPlaceAndAnew('jan', redraw);
      assert.equal(kept, true, what);
      assert.deepEqual(inPlace, anew, what);
    }
    // The document itself is unchanged by the drawings.
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'desc')), 'Affären');
  });

  test('a field being typed into loses the focus and its text, as when the sheet is built anew', async () => {
    await showView(app, 'jan');
    await app.click(cell('mat_tobak', 2, 'desc'));
    await app.typeKeys('ej sparad');
    await app.script("window.__grid = document.querySelector('.month-grid')");
    await inPage(app, (_store, renderer) => renderer.setView('feb'));
    assert.equal(
      await app.script("return window.__grid === document.querySelector('.month-grid')"),
      true,
      'drawn in place',
    );
    assert.equal(await app.script('return document.activeElement === document.body'), true);
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'desc', 'feb')), 'Affären');
    assert.equal(
      await inPage(app, (store) => store.getEntry('mat_tobak', 2, 'jan').desc),
      'Affären',
      'nothing typed was committed',
    );
  });
});
