// A year file holding amounts no sum can count (1e308 overflows a sum, 1e400
// does not fit a double at all) in the real app: the cells show "?", every
// total stays a number, the status line names the cells, the export is
// written, and the file keeps the amounts as it held them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key, launchApp, makeHomeWith, waitFor } from './harness.js';
import {
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  enter,
  hostEvent,
  showView,
  sparCell,
  valueOf,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

// The document is written by JSON, which has no text for these: placeholders
// are swapped for the numbers as a hand-edited file would hold them.
const STORED = JSON.stringify(
  yearDocument(YEAR, [
    ['jan', 'inkomst', 0, { desc: 'Lön', amount: 111111 }],
    ['jan', 'inkomst', 1, { desc: 'Bonus', amount: 20000 }],
    ['jan', 'mat_tobak', 2, { desc: 'ICA', amount: 222222 }],
    ['spar', 'uttag', 0, { desc: 'Buffert', amount: 333333 }],
  ]),
)
  .replace('"amount":111111', '"amount":1e308')
  .replace('"amount":222222', '"amount":1e400')
  .replace('"amount":333333', '"amount":-1e400');

const NOTICE =
  'Belopp som inte kan räknas visas som ?: Inkomst, rad 1 (januari); Mat/Tobak, rad 3 (januari); Uttag (-), rad 1 (sparande).';

// Every figure the sheet shows besides its cells: column totals and the bar.
const FIGURES = '#content .cat-total, #bottom-banner strong, #content .tot-cell';
const figures = (app) =>
  app.script(
    'return [...document.querySelectorAll(arguments[0])].map((node) => node.textContent)',
    FIGURES,
  );

test('amounts no sum can count show as "?", leave every total a number and stay in the file', async () => {
  const exportDir = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-export-'));
  const exported = path.join(exportDir, 'år.csv');
  const home = makeHomeWith({
    'settings.json': JSON.stringify({ backup_path: exportDir, theme: 'light' }),
    [yearFile()]: STORED,
  });
  const app = await launchApp({
    home,
    ready: READY_MONTH,
    env: { SLANTFORS_EXPORT_ANSWER: exported },
  });
  try {
    const notice = await waitForStatusLine(app, (line) => line.text.startsWith('Belopp'), 'notice');
    assert.equal(notice.text, NOTICE);
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), '?');
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'amount')), '?');
    assert.equal(await valueOf(app, cell('inkomst', 1, 'amount')), `20${NBSP}000`);
    const month = await figures(app);
    assert.ok(month.includes(`20${NBSP}000`), month.join(' | '));
    assert.ok(!month.some((text) => /∞|NaN/.test(text)), month.join(' | '));

    // Passing through a "?" cell keeps its amount; an edit elsewhere is saved.
    await app.click(cell('mat_tobak', 2, 'amount'));
    await app.press(Key.TAB);
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'amount')), '?');
    await enter(app, cell('fasta_utgifter', 0, 'amount'), '500');
    const saved = await waitFor(
      () => {
        const text = app.readData(yearFile());
        return JSON.parse(text).months.jan.fasta_utgifter[0].amount === 500 ? text : false;
      },
      { message: 'the edit saved' },
    );
    assert.match(saved, /"desc":"Lön","amount":1e\+308,/);
    assert.match(saved, /"desc":"ICA","amount":1e400,/);
    assert.match(saved, /"desc":"Buffert","amount":-1e400,/);

    for (const view of ['spar', 'tot']) {
      await showView(app, view);
      const shown = await figures(app);
      assert.ok(shown.length > 0 && !shown.some((text) => /∞|NaN/.test(text)), shown.join(' | '));
    }
    assert.equal(await valueOf(app, sparCell('uttag', 0, 'amount')), null); // not drawn on tot
    await showView(app, 'spar');
    assert.equal(await valueOf(app, sparCell('uttag', 0, 'amount')), '?');

    // The export is written; such an amount leaves the app as no amount.
    await hostEvent(app, 'export-year');
    const told = await waitForStatusLine(
      app,
      (line) => line.text.startsWith('Året exporterat') || line.text.startsWith('Kunde inte'),
      'the export told',
    );
    assert.equal(told.text, `Året exporterat till ${exported}`);
    const lines = fs.readFileSync(exported, 'utf8').split('\r\n');
    assert.ok(lines.includes(`${YEAR};Januari;Mat/Tobak;;ICA;`), lines.join('\n'));
    assert.ok(lines.includes(`${YEAR};Januari;Inkomst;;Bonus;20000`), lines.join('\n'));
    assert.ok(!lines.some((line) => /inf|nan/i.test(line)), lines.join('\n'));
  } finally {
    await app.quit();
  }
  // Quitting writes nothing over them either.
  assert.match(app.readData(yearFile()), /"desc":"ICA","amount":1e400,/);
});
