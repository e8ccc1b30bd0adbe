// How often one user action draws the sheet again, counted on the content
// area itself: a commit that makes a column grow redraws it once, any other
// cell commit updates what it changed in place and redraws nothing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp } from './harness.js';
import { READY_MONTH, cell, enter, homeWithYears, showView, sparCell } from './ui-page.js';

let app;

// Every redraw empties the content area before it draws the sheet; edits in
// place change only what lies deeper inside it.
const startCounting = () =>
  app.script(`
    window.__redraws = 0;
    window.__redrawCounter?.disconnect();
    const count = (records) => {
      for (const record of records) if (record.removedNodes.length > 0) window.__redraws += 1;
    };
    window.__redrawCounter = new MutationObserver(count);
    window.__redrawCounter.observe(document.getElementById('content'), { childList: true });`);
const redrawsCounted = () =>
  app.script(`
    const counter = window.__redrawCounter;
    for (const record of counter.takeRecords()) {
      if (record.removedNodes.length > 0) window.__redraws += 1;
    }
    counter.disconnect();
    return window.__redraws;`);
const rowsShown = (catId) =>
  app.script(
    'return document.querySelectorAll(`#content input[data-cat="${arguments[0]}"][data-field="amount"]`).length',
    catId,
  );

describe('redraws per action', () => {
  before(async () => {
    const { home } = homeWithYears();
    app = await launchApp({ home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  // [what, view, column, cell, text typed, redraws, rows the column shows after]
  const cases = [
    [
      'an amount in the last shown row',
      'jan',
      'inkomst',
      cell('inkomst', 24, 'amount'),
      '125',
      1,
      26,
    ],
    ['an amount in another row', 'jan', 'spar', cell('spar', 3, 'amount'), '125', 0, 25],
    [
      'a description in the last shown row',
      'jan',
      'mat_tobak',
      cell('mat_tobak', 24, 'desc'),
      'sista',
      1,
      26,
    ],
    [
      'a zero in the last shown row',
      'jan',
      'sma_inkop',
      cell('sma_inkop', 24, 'amount'),
      '0',
      0,
      25,
    ],
    [
      'a savings amount in the last shown row',
      'spar',
      'spar_uttag',
      sparCell('uttag', 24, 'amount'),
      '40',
      1,
      26,
    ],
    [
      'a savings amount in another row',
      'spar',
      'spar_staende',
      sparCell('staende', 2, 'amount'),
      '40',
      0,
      25,
    ],
  ];
  for (const [what, view, column, css, text, redraws, rows] of cases) {
    test(`${what}: ${redraws} redraw${redraws === 1 ? '' : 's'}`, async () => {
      await showView(app, view);
      await startCounting();
      await enter(app, css, text);
      assert.equal(await redrawsCounted(), redraws);
      assert.equal(await rowsShown(column), rows);
    });
  }
});
