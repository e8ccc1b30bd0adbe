// The list of a year's earlier versions in the settings: titled with the
// year, its rows laid out alike whatever their texts, and drawn again after a
// restore, when the year as it was has become a version of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchApp, waitFor } from './harness.js';
import { READY_MONTH, YEAR, homeWithYears, hostEvent, yearDocument } from './ui-page.js';

const DAY = 24 * 60 * 60 * 1000;

// "slantfors-2026-20261216-184700-anna.json", in UTC like the host names them.
function copyName(when, computer) {
  const stamp = new Date(when).toISOString().replace(/[-:]/g, '').slice(0, 15).replace('T', '-');
  return `slantfors-${YEAR}-${stamp}${computer ? `-${computer}` : ''}.json`;
}

// Texts of every length: a short and a long computer name, none, a mark, a
// day of one digit and of two, small and large totals.
const VERSIONS = [
  { when: Date.now() + 3 * DAY, computer: 'anna', amount: 7 },
  { when: Date.now() - 2 * DAY, computer: 'anna', amount: 25000 },
  { when: Date.now() - 12 * DAY, computer: '', amount: 1200 },
  { when: Date.now() - 40 * DAY, computer: 'koksdatorn', amount: 345678.5 },
];

const listed = (app) =>
  app.script(`
    const box = (el) => { const r = el.getBoundingClientRect();
      return { left: Math.round(r.left), right: Math.round(r.right), width: Math.round(r.width) }; };
    return {
      title: document.getElementById('versions-title').textContent,
      labelledBy: document.getElementById('versions-list').getAttribute('aria-labelledby'),
      rows: [...document.querySelectorAll('#versions-list .versions-item')].map((row) => ({
        name: row.dataset.version,
        time: box(row.querySelector('.versions-time')),
        computer: { ...box(row.querySelector('.versions-computer')),
                    text: row.querySelector('.versions-computer').textContent },
        totals: box(row.querySelector('.versions-totals')),
      })),
    };`);

test('titled with the year, rows alike, and drawn again after a restore', async () => {
  const { home, backupDir } = homeWithYears([
    yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Nu', amount: 100 }]]),
  ]);
  const history = path.join(backupDir, 'Slantfors Backup', 'Historik', String(YEAR));
  fs.mkdirSync(history, { recursive: true });
  for (const { when, computer, amount } of VERSIONS) {
    const document = yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Förr', amount }]]);
    fs.writeFileSync(path.join(history, copyName(when, computer)), JSON.stringify(document));
  }
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await hostEvent(app, 'open-settings');
    await app.click('#settings-versions-btn');
    const list = await waitFor(
      async () => {
        const now = await listed(app);
        return now.rows.length === VERSIONS.length ? now : null;
      },
      { message: 'the versions listed' },
    );
    assert.equal(list.title, `Versioner av ${YEAR}`);
    assert.equal(list.labelledBy, 'versions-title');

    // One left edge for the times and the totals, one right edge for the
    // computers, and every computer's name given room.
    const edges = (pick) => new Set(list.rows.map(pick));
    assert.equal(edges((row) => row.time.left).size, 1, 'times start alike');
    assert.equal(edges((row) => row.totals.left).size, 1, 'totals start alike');
    assert.equal(edges((row) => row.computer.right).size, 1, 'computers end alike');
    for (const row of list.rows.filter((r) => r.computer.text !== '')) {
      assert.ok(row.computer.width > 0, `the name ${row.computer.text} shows`);
    }

    // The restore leaves the list open, drawn again with the year as it was.
    const oldest = list.rows.at(-1).name;
    await app.click(`.versions-item[data-version="${oldest}"]`);
    await app.click('#versions-confirm-yes');
    const after = await waitFor(
      async () => {
        const now = await listed(app);
        return now.rows.length === VERSIONS.length + 1 ? now : null;
      },
      { message: 'the list drawn again with one more version' },
    );
    assert.equal(after.title, `Versioner av ${YEAR}`);
    assert.ok(
      after.rows.some((row) => row.name === oldest),
      'the restored version is still listed',
    );
  } finally {
    await app.quit();
  }
});
