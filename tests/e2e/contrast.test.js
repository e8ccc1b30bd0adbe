// Readable in both palettes: every text that carries an amount or a label in
// the summary bar, the tabs, the toolbar and the sheets reads at 4.5:1 or more
// against what it is painted on, from the colours the engine computed. The
// overview's dimmed zeros stay faint on purpose.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp } from './harness.js';
import { COLLECT_TEXTS, contrastRatio } from './contrast.js';
import { MINUS, NBSP, homeWithYears, inPage, showView, yearDocument, YEAR } from './ui-page.js';

const AA = 4.5;
const REGIONS = ['.summary-bar', '.tab-bar', '.toolbar', '#content'];
const DIMMED_ON_PURPOSE = '.tot-cell.zero';

// Every kind of text the sheets draw: an income, an out larger than it (so
// KVAR is negative), a template row, a linked pair, a completed month, dates.
const DOCUMENT = yearDocument(
  YEAR,
  [
    ['jan', 'inkomst', 0, { desc: 'Lön', amount: 1000, date: `${YEAR}-01-25` }],
    ['jan', 'fasta_utgifter', 0, { desc: 'Hyra', amount: 2500, date: `${YEAR}-01-27` }],
    ['jan', 'spar', 0, { desc: 'Buffert', amount: 100, date: `${YEAR}-01-26` }],
    ['jan', 'mat_tobak', 0, { desc: 'Mat', amount: 300, date: `${YEAR}-01-05` }],
    ['spar', 'staende', 0, { desc: 'Fond', amount: 500, date: `${YEAR}-01-02` }],
    ['spar', 'uttag', 0, { desc: 'Resa', amount: 900, date: `${YEAR}-01-03` }],
  ],
  {
    templates: { inkomst: { 0: 'Lön' } },
    links: [{ sourceCat: 'spar', sourceRow: 0, targetCat: 'stora_inkop', targetRow: 0 }],
    completedMonths: Object.fromEntries(
      ['jan', 'feb', 'mar', 'apr', 'maj', 'jun', 'jul', 'aug', 'sep', 'okt', 'nov', 'dec'].map(
        (month) => [month, month === 'jan'],
      ),
    ),
  },
);

let app;

const setTheme = (theme) =>
  app.script('document.documentElement.setAttribute("data-theme", arguments[0])', theme);

// Fields and buttons ease colour changes over 0.15 s: the texts are collected
// once every running fade has ended, as a ratio read mid-fade is of neither palette.
async function texts(regions, skip = DIMMED_ON_PURPOSE) {
  await app.asyncScript(
    `const done = arguments[0];
     Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => {})))
       .then(() => done());`,
  );
  return app.script(COLLECT_TEXTS, regions, skip);
}

const tooFaint = (found) =>
  found
    .map((t) => ({ ...t, ratio: Math.round(contrastRatio(t.colour, t.background) * 100) / 100 }))
    .filter((t) => t.ratio < AA);

describe('contrast', () => {
  before(async () => {
    app = await launchApp({
      home: homeWithYears([DOCUMENT], { theme: 'dark' }).home,
      ready: "return !!document.querySelector('.month-grid')",
    });
  });

  after(async () => {
    await app?.quit();
  });

  test('the ratio: black on white is 21, the old dark bar (white on #e0e0e0) fails', () => {
    assert.equal(contrastRatio('rgb(0, 0, 0)', 'rgb(255, 255, 255)'), 21);
    assert.equal(contrastRatio('rgba(255, 255, 255, 1)', 'rgb(255, 255, 255)'), 1);
    assert.ok(contrastRatio('rgb(255, 255, 255)', 'rgb(224, 224, 224)') < 1.5);
  });

  test('the dark summary bar: TOTAL IN, TOTAL UT and KVAR, labels and amounts', async () => {
    await setTheme('dark');
    await showView(app, 'jan');
    const bar = await texts(['.summary-bar']);
    assert.deepEqual(
      bar.map((t) => t.text),
      [
        'TOTAL IN:',
        `1${NBSP}000 kr`,
        'TOTAL UT:',
        `2${NBSP}900 kr`,
        'KVAR:',
        `${MINUS}1${NBSP}900 kr`,
      ],
    );
    assert.equal(bar[0].background, 'rgb(224, 224, 224)', 'the bar keeps its light face');
    assert.deepEqual(tooFaint(bar), []);
  });

  for (const theme of ['light', 'dark']) {
    for (const view of ['jan', 'spar', 'tot']) {
      test(`${theme} palette, ${view}: every text at ${AA}:1 or more`, async () => {
        await setTheme(theme);
        await showView(app, view);
        // A focused and selected cell, as the user sees it while typing.
        if (view !== 'tot') {
          await inPage(app, () => document.querySelector('#content input[data-row="0"]').focus());
        }
        const found = await texts(REGIONS);
        assert.ok(found.length > 40, `texts found: ${found.length}`);
        assert.deepEqual(tooFaint(found), []);
      });
    }
  }

  test('the dimmed zeros of the overview are the one exception', async () => {
    await setTheme('light');
    await showView(app, 'tot');
    const zeros = await texts(['#content'], '.tot-cell:not(.zero), .year-charts, .year-charts *');
    assert.ok(zeros.length > 0 && tooFaint(zeros).length === zeros.length);
  });
});
