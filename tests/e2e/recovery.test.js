// What survives the unexpected: a kill in the middle of steady typing, a web
// process that dies under the window, and temporary files that an earlier kill
// left behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { configDirOf, dataDirOf, launchApp, sleep, waitFor } from './harness.js';
import {
  READY_MONTH,
  cell,
  enter,
  homeWithYears,
  inPage,
  readYear,
  waitForYear,
  yearFile,
} from './ui-page.js';

function childrenOf(pid) {
  return fs
    .readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((entry) => {
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid;
      } catch {
        return false;
      }
    })
    .map(Number);
}

const commandOf = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

test('steady typing is on disk within about two seconds, even when the app is then killed', async () => {
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH });
  // A commit every 300 ms for six seconds: a save timer that restarts at every
  // change would never fire.
  const last = await inPage(
    app,
    (store) =>
      new Promise((resolve) => {
        let i = 0;
        const timer = setInterval(() => {
          i += 1;
          store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', i);
          if (i === 20) {
            clearInterval(timer);
            resolve(i);
          }
        }, 300);
      }),
  );
  await app.kill('SIGKILL');
  await app.endSession();
  const saved = readYear(app).months.jan.inkomst[0].amount;
  // Written at most 2 s after a change: the amounts of the last 2.4 s may be missing.
  assert.ok(saved >= last - 8, `saved ${saved} of ${last}`);
});

test('a web process that dies is replaced: the page comes back from the saved files and says so', async () => {
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await enter(app, cell('inkomst', 0, 'amount'), '4711');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 4711, 'the entry saved');
    const web = childrenOf(app.appPid()).filter((pid) =>
      commandOf(pid).startsWith('WebKitWebProc'),
    );
    assert.equal(web.length, 1, 'one web process');
    process.kill(web[0], 'SIGKILL');

    // The driver's session ends with the page it drove; the app goes on, loads
    // the page again and tells the user, which its console shows.
    await waitFor(
      () => /Sidan laddades om efter att dess process avslutats \(crashed\)/.test(app.output()),
      {
        timeout: 20000,
        message: 'the page to come back and say so',
      },
    );
    assert.match(
      app.output(),
      /loading the page again at slantfors:\/\/main\/index\.html\?recovered=crashed/,
    );
  } finally {
    // Quitting works in the new page as in the old one.
    await app.quit();
  }
  assert.equal(readYear(app).months.jan.inkomst[0].amount, 4711, 'nothing written over');
});

test('temporary files an earlier kill left behind are cleared at start, and nothing else', async () => {
  const { home, backupDir } = homeWithYears();
  const backupFolder = path.join(backupDir, 'Slantfors Backup');
  fs.mkdirSync(backupFolder);
  const dataDir = dataDirOf(home);
  const hourAgo = new Date(Date.now() - 3600 * 1000);
  const stale = [
    path.join(dataDir, `.${yearFile()}.tmp-a1b2c3`),
    path.join(configDirOf(home), '.settings.json.tmp-b2c3d4'),
    path.join(backupFolder, `.${yearFile()}.tmp-z9y8x7`),
    path.join(backupFolder, '.settings.json.tmp-000aaa'),
  ];
  const kept = [
    // Someone else's files, and one of ours that may be mid-write on another machine.
    path.join(dataDir, 'notes.tmp-a1b2c3'),
    path.join(backupFolder, `${yearFile()}.tmp-a1b2c3`),
    path.join(backupFolder, `.${yearFile()}.tmp-fresh1`),
  ];
  for (const file of [...stale, ...kept]) fs.writeFileSync(file, 'half a year');
  for (const file of [...stale, ...kept.slice(0, 2)]) fs.utimesSync(file, hourAgo, hourAgo);

  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await sleep(200);
    for (const file of stale) assert.equal(fs.existsSync(file), false, file);
    for (const file of kept) assert.equal(fs.existsSync(file), true, file);
  } finally {
    await app.quit();
  }
});
