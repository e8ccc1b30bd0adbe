// Two computers that share one backup folder: neither's last save is lost to
// the other's, and the version list tells whose each version is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  hostEvent,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const incomeOf = (text) => JSON.parse(text).months.jan.inkomst[0].amount;

async function saveIncomes(app, backupCopy, amounts) {
  for (const amount of amounts) {
    await enter(app, cell('inkomst', 0, 'amount'), String(amount));
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === amount, `${amount} saved`);
    await waitFor(
      () => fs.existsSync(backupCopy) && incomeOf(fs.readFileSync(backupCopy)) === amount,
      {
        message: `${amount} in the backup copy`,
      },
    );
  }
}

test('a second computer keeps the first one’s last save and shows whose each version is', async () => {
  const first = homeWithYears([yearDocument(YEAR)], { computer_name: 'Annas dator' });
  const backup = path.join(first.backupDir, 'Slantfors Backup');
  const backupCopy = path.join(backup, yearFile());
  const appA = await launchApp({ home: first.home, ready: READY_MONTH });
  try {
    // The second save comes within ten minutes: no dated copy of its own.
    await saveIncomes(appA, backupCopy, [111, 112]);
  } finally {
    await appA.quit();
  }

  const second = homeWithYears([yearDocument(YEAR)], {
    backup_path: first.backupDir,
    computer_name: 'Eriks dator',
  });
  const appB = await launchApp({ home: second.home, ready: READY_MONTH });
  try {
    await hostEvent(appB, 'open-settings');
    await waitFor(
      () =>
        appB.script(
          "const line = document.getElementById('settings-shared'); return !line.classList.contains('hidden') && line.textContent",
        ),
      { message: 'the folder told as shared' },
    ).then((text) => assert.equal(text, 'Säkerhetskopiemappen delas av flera datorer.'));
    await appB.click('#settings-close-btn');

    await saveIncomes(appB, backupCopy, [222]);
    await hostEvent(appB, 'open-settings');
    await appB.click('#settings-versions-btn');
    const listed = await waitFor(
      async () => {
        const items = await appB.script(
          `return [...document.querySelectorAll('#versions-list .versions-item')].map((b) => ({
             computer: b.querySelector('.versions-computer').textContent,
             totals: b.querySelector('.versions-totals').textContent.replace(/\\u00a0/g, ' '),
           }))`,
        );
        return items.length >= 2 ? items : false;
      },
      { message: 'the versions listed' },
    );
    const history = path.join(backup, 'Historik', String(YEAR));
    const amounts = fs
      .readdirSync(history)
      .map((name) => incomeOf(fs.readFileSync(path.join(history, name))));
    assert.deepEqual(amounts.sort(), [111, 112], 'A’s first and last save; B’s is the backup copy');
    assert.equal(incomeOf(fs.readFileSync(backupCopy)), 222);
    assert.ok(
      listed.some((item) => item.computer === 'Annas-dator' && item.totals.startsWith('IN 111 kr')),
      JSON.stringify(listed),
    );
    assert.ok(
      listed.some((item) => item.totals.startsWith('IN 112 kr')),
      JSON.stringify(listed),
    );
  } finally {
    await appB.quit();
  }
});
