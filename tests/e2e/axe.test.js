// An accessibility audit of the real page with axe-core (the pinned npm
// package, put into the page through WebDriver): no serious or critical
// violation in either palette, on every kind of sheet, with the date chooser
// and the settings open. The overview's dimmed zeros are left out: they are
// faint on purpose.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { launchApp } from './harness.js';
import {
  READY_MONTH,
  cell,
  hostEvent,
  homeWithYears,
  showView,
  yearDocument,
  YEAR,
} from './ui-page.js';

const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
const DIMMED_ON_PURPOSE = '.tot-cell.zero';

const DOCUMENT = yearDocument(
  YEAR,
  [
    ['jan', 'inkomst', 0, { desc: 'Lön', amount: 1000, date: `${YEAR}-01-25` }],
    ['jan', 'fasta_utgifter', 0, { desc: 'Hyra', amount: 2500, date: `${YEAR}-01-27` }],
    ['spar', 'staende', 0, { desc: 'Fond', amount: 500, date: `${YEAR}-01-02` }],
  ],
  { templates: { inkomst: { 0: 'Lön' } } },
);

let app;

// Serious and critical violations as "rule: target (summary)" lines.
async function audit() {
  const answer = await app.asyncScript(
    // Colours fade for 0.15 s after a theme or view change; a contrast read
    // mid-fade is of neither palette, so the audit waits for the fades to end.
    `const [exclude, done] = arguments;
     Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => {})))
       .then(() => axe.run({ include: [document], exclude: [[exclude]] }, { resultTypes: ['violations'] }))
       .then((results) => done({ ok: true, violations: results.violations }),
             (error) => done({ ok: false, error: String(error) }));`,
    DIMMED_ON_PURPOSE,
  );
  assert.ok(answer.ok, answer.error);
  return answer.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) =>
      v.nodes.map(
        (n) => `${v.id}: ${n.target.join(' ')} (${n.failureSummary?.split('\n')[1]?.trim()})`,
      ),
    );
}

describe('axe-core audit', () => {
  before(async () => {
    app = await launchApp({ home: homeWithYears([DOCUMENT]).home, ready: READY_MONTH });
    await app.script(AXE_SOURCE);
    assert.equal(await app.script('return typeof axe.run'), 'function');
  });

  after(async () => {
    await app?.quit();
  });

  test('the audit sees a fault: white on the old dark bar, a field without name', async () => {
    await app.script(`
      const probe = document.createElement('span');
      probe.id = 'axe-probe';
      probe.style.cssText = 'color: #ffffff; background: #e0e0e0';
      probe.textContent = 'TOTAL IN';
      const field = document.createElement('input');
      field.id = 'axe-probe-field';
      document.querySelector('.toolbar').append(probe, field);`);
    try {
      const found = await audit();
      assert.ok(
        found.some((line) => line.startsWith('color-contrast: #axe-probe ')),
        found.join('\n'),
      );
      assert.ok(
        found.some((line) => line.startsWith('label: #axe-probe-field ')),
        found.join('\n'),
      );
    } finally {
      await app.script(
        "document.getElementById('axe-probe')?.remove(); document.getElementById('axe-probe-field')?.remove()",
      );
    }
  });

  for (const theme of ['light', 'dark']) {
    for (const view of ['jan', 'spar', 'tot']) {
      test(`${theme} palette, ${view}`, async () => {
        await app.script(
          'document.documentElement.setAttribute("data-theme", arguments[0])',
          theme,
        );
        await showView(app, view);
        assert.deepEqual(await audit(), []);
      });
    }

    test(`${theme} palette, the date chooser open`, async () => {
      await app.script('document.documentElement.setAttribute("data-theme", arguments[0])', theme);
      await showView(app, 'jan');
      await app.click(cell('inkomst', 0, 'date'));
      assert.equal(await app.script("return !!document.querySelector('.date-picker')"), true);
      assert.deepEqual(await audit(), []);
      await app.click(cell('spar', 4, 'desc'));
    });

    test(`${theme} palette, the settings open`, async () => {
      await app.script('document.documentElement.setAttribute("data-theme", arguments[0])', theme);
      await hostEvent(app, 'open-settings');
      assert.deepEqual(await audit(), []);
      await app.click('#settings-close-btn');
    });
  }
});
