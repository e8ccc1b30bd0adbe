// Failures the user must know about reach the page's status line, and none of
// them costs data: a damaged year file with a good backup, a save that cannot be
// written, a backup folder that is gone, settings that cannot be read, a restore
// that fails, and amounts that cannot be stored.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  PICK_FOLDER_ANSWER,
  dataDirOf,
  launchApp,
  makeHomeWith,
  sleep,
  waitFor,
} from './harness.js';
import {
  MINUS,
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  hostEvent,
  readYear,
  textOf,
  valueOf,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const UNSAVED_ANSWER = 'SLANTFORS_UNSAVED_ANSWER';
// A fixed wait, for what must not happen: a quit decided on would end the
// process well within this.
const EXIT_WINDOW_MS = 1000;

const status = (app) =>
  app.script(`
    const line = document.getElementById('status-line');
    return {
      shown: !line.classList.contains('hidden'),
      level: line.dataset.level ?? null,
      role: line.getAttribute('role'),
      text: document.getElementById('status-text').textContent,
      action: document.getElementById('status-action').classList.contains('hidden')
        ? null
        : document.getElementById('status-action').textContent,
      choices: ['status-action', 'status-action-2']
        .map((id) => document.getElementById(id))
        .filter((button) => !button.classList.contains('hidden'))
        .map((button) => button.textContent),
      dismissable: !document.getElementById('status-dismiss').classList.contains('hidden'),
    };`);

function waitForStatus(app, check, message) {
  return waitFor(
    async () => {
      const shown = await status(app);
      return shown.shown && check(shown) ? shown : false;
    },
    { message, timeout: 15000 },
  );
}

const isAlive = (pid) => {
  try {
    process.kill(pid, 0);
    return !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
  } catch {
    return false;
  }
};

test('a damaged year file costs no backup: said on the page, kept aside, restored with one press', async () => {
  const good = JSON.stringify(
    yearDocument(YEAR, [
      ['jan', 'inkomst', 0, { desc: 'Lön', amount: 31000, date: `${YEAR}-01-25` }],
    ]),
  );
  const { home, backupDir } = homeWithYears();
  const backupFolder = path.join(backupDir, 'Slantfors Backup');
  fs.mkdirSync(backupFolder);
  fs.writeFileSync(path.join(backupFolder, yearFile()), good);
  // The data folder's copy was cut short, as a full disk or a bad copy leaves it.
  fs.writeFileSync(path.join(dataDirOf(home), yearFile()), good.slice(0, 1000));

  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    const said = await waitForStatus(app, (s) => s.action !== null, 'the damaged year reported');
    assert.equal(said.level, 'error');
    assert.equal(said.role, 'alert');
    assert.match(said.text, new RegExp(`Årsfilen för ${YEAR} kunde inte läsas`));
    assert.match(said.text, /\.unreadable-\d{8}T\d{6}Z/);
    assert.match(said.text, /En läsbar backup finns\./);
    // Only a choice puts it away: restore the year, or keep the new one.
    assert.deepEqual(said.choices, ['ÅTERSTÄLL', 'BEHÅLL DET NYA ÅRET']);
    assert.equal(said.dismissable, false);

    // An edit on the empty year is saved, and mirrored over the backup copy…
    await enter(app, cell('inkomst', 3, 'amount', 'jan'), '7');
    await waitForYear(app, (d) => d.months.jan.inkomst[3].amount === 7, 'the edit saved');
    await waitFor(
      () =>
        JSON.parse(fs.readFileSync(path.join(backupFolder, yearFile()), 'utf8')).months.jan
          .inkomst[3].amount === 7,
      { message: 'the edit mirrored' },
    );
    // …but not before the good backup was kept aside under a dated name.
    const kept = fs.readdirSync(backupFolder).filter((name) => name.includes('.kept-'));
    assert.equal(kept.length, 1, kept.join());
    assert.equal(fs.readFileSync(path.join(backupFolder, kept[0]), 'utf8'), good);

    await app.click('#status-action');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 31000, 'the year restored');
    // The sheet is drawn again once the restored year is written.
    await waitFor(
      async () => (await valueOf(app, cell('inkomst', 0, 'amount'))) === `31${NBSP}000`,
      { message: 'the restored amount shown' },
    );
    await waitForStatus(app, (s) => s.text === `${YEAR} återställt från backup.`, 'restore said');
  } finally {
    await app.quit();
  }
});

test('a save that cannot be written is shown until it lands, and quitting asks first', async () => {
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH, env: { [UNSAVED_ANSWER]: 'stay' } });
  try {
    // A folder where the year file belongs stops every write, even root's.
    fs.mkdirSync(app.dataPath(yearFile()));
    await enter(app, cell('inkomst', 0, 'amount'), '42');
    const said = await waitForStatus(app, (s) => s.level === 'error', 'the failed save shown');
    assert.match(said.text, /^Kunde inte spara: Is a directory \(os error 21\)/);
    assert.equal(said.role, 'alert');

    // Quitting now would lose the change: the answer "stay" keeps the app open.
    const pid = app.appPid();
    await app.xkey('ctrl+q');
    // The host writes this line once the page has said its change is not
    // written, right before it takes the answer "stay".
    await waitFor(() => app.output().includes('changes could not be saved'), {
      message: 'the host to hear of the unsaved change',
    });
    await sleep(EXIT_WINDOW_MS);
    assert.ok(isAlive(pid), 'the app stays open');
    assert.match(app.output(), /Is a directory/);

    // Once the write can land, a retry writes it, says so, and the line goes quiet.
    fs.rmdirSync(app.dataPath(yearFile()));
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 42, 'the retry to land');
    await waitForStatus(app, (s) => s.text === 'Sparat', 'Sparat');
    await waitFor(async () => !(await status(app)).shown, { message: 'the line to go quiet' });
  } finally {
    await app.quit();
  }
});

test('quitting anyway with a change that cannot be written', async () => {
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH, env: { [UNSAVED_ANSWER]: 'quit' } });
  fs.mkdirSync(app.dataPath(yearFile()));
  await enter(app, cell('inkomst', 0, 'amount'), '42');
  await waitForStatus(app, (s) => s.level === 'error', 'the failed save shown');
  await app.quit();
  assert.ok(fs.statSync(app.dataPath(yearFile())).isDirectory());
});

test('a backup folder that is gone is said, not made again; it is used once it is back', async () => {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-stick-'));
  const stick = path.join(parent, 'usb');
  // No theme in the record: the backup folder is found all the same.
  const { home } = homeWithYears([], { backup_path: stick, theme: undefined });
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await enter(app, cell('inkomst', 0, 'amount'), '100');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 100, 'the year file saved');
    const said = await waitForStatus(app, (s) => s.level === 'error', 'the backup failure shown');
    assert.equal(said.text, `Backupkopian kunde inte skrivas: mappen ${stick} finns inte`);
    assert.equal(fs.existsSync(stick), false, 'the missing mount point is not made');

    fs.mkdirSync(stick);
    await enter(app, cell('inkomst', 1, 'amount'), '200');
    const copy = path.join(stick, 'Slantfors Backup', yearFile());
    await waitFor(
      () =>
        fs.existsSync(copy) &&
        JSON.parse(fs.readFileSync(copy, 'utf8')).months.jan.inkomst[1].amount === 200,
      {
        message: 'the backup copy written',
      },
    );
    await waitForStatus(app, (s) => s.text === 'Sparat', 'Sparat after the backup is back');
  } finally {
    await app.quit();
  }
});

test('settings that cannot be read are said, and moved aside before STARTA writes new ones', async () => {
  const broken = '{"backup_path": "/media/usb", "theme": ';
  const backup = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-new-backup-'));
  const home = makeHomeWith({ 'settings.json': broken });
  const app = await launchApp({
    home,
    env: { [PICK_FOLDER_ANSWER]: backup },
    ready: "return !document.getElementById('setup-overlay').classList.contains('hidden')",
  });
  try {
    const said = await waitForStatus(app, (s) => s.level === 'error', 'the unreadable settings');
    assert.match(said.text, /^Inställningarna kunde inte läsas/);
    assert.equal(app.readData('settings.json'), broken, 'untouched until STARTA');

    await app.click('#setup-pick-btn');
    await waitFor(
      () =>
        app.script(
          "return !document.getElementById('setup-start-btn').classList.contains('hidden')",
        ),
      { message: 'STARTA' },
    );
    await app.click('#setup-start-btn');
    await app.waitForPage(READY_MONTH);
    const aside = fs
      .readdirSync(app.configDir)
      .find((name) => name.startsWith('settings.json.unreadable-'));
    assert.ok(aside, 'the old text moved aside');
    assert.equal(app.readData(aside), broken);
    assert.equal(JSON.parse(app.readData('settings.json')).backup_path, backup);
    await waitForStatus(app, (s) => s.text.includes(aside), 'where the old settings lie');
  } finally {
    await app.quit();
  }
});

test('a restore that fails says why, in the overlay and on the status line', async () => {
  const nothing = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-no-backup-'));
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH, env: { [PICK_FOLDER_ANSWER]: nothing } });
  try {
    await hostEvent(app, 'open-settings');
    await app.click('#settings-restore-btn');
    const expected = 'Återställningen misslyckades: Backup-mapp hittades inte';
    await waitFor(async () => (await textOf(app, '#settings-restore-status')) === expected, {
      message: 'the overlay to say why',
    });
    await waitForStatus(app, (s) => s.text === expected, 'the status line to say why');
  } finally {
    await app.quit();
  }
});

test('amounts: the true minus and spreadsheet separators are read, a runaway amount refused', async () => {
  const { home } = homeWithYears([
    yearDocument(YEAR, [
      ['jan', 'mat_tobak', 2, { desc: 'Kvar', amount: 55, date: `${YEAR}-01-02` }],
    ]),
  ]);
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await enter(app, cell('mat_tobak', 0, 'amount'), `${MINUS}5`);
    await enter(app, cell('mat_tobak', 1, 'amount'), '12,345.67');
    await enter(app, cell('mat_tobak', 2, 'amount'), '1e308');
    const data = await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[1].amount === 12345.67,
      'the amounts saved',
    );
    assert.deepEqual(
      data.months.jan.mat_tobak.slice(0, 3).map((e) => e.amount),
      [-5, 12345.67, 55],
    );
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'amount')), '55');
    const said = await waitForStatus(
      app,
      (s) => s.text.startsWith('Beloppet är för stort'),
      'refusal',
    );
    assert.equal(said.level, 'notice');
    assert.equal(said.role, 'status');
    assert.ok(!(await textOf(app, '#bottom-banner')).includes('∞'));
    assert.equal(readYear(app).months.jan.mat_tobak[2].date, `${YEAR}-01-02`);
  } finally {
    await app.quit();
  }
});
