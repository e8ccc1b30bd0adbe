// A backup drive that is gone is never stood in for by a folder made where it
// was: the user is told, the header's mark stays, and "Slantfors Backup" is
// made again only when the user asks, after which a copy lands at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  hostEvent,
  statusLine,
  textOf,
  waitForStatusLine,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const isRoot = process.getuid?.() === 0;
const RECREATE = 'SKAPA BACKUPMAPPEN IGEN';

const warningShown = (app) =>
  app.script("return !document.getElementById('backup-warning').classList.contains('hidden')");

const copyOf = (drive) => path.join(drive, 'Slantfors Backup', yearFile());
const copiedAmount = (drive, row) =>
  fs.existsSync(copyOf(drive))
    ? JSON.parse(fs.readFileSync(copyOf(drive), 'utf8')).months.jan.inkomst[row].amount
    : null;

const mounted = (dir) => fs.readFileSync('/proc/mounts', 'utf8').includes(` ${dir} `);

const cases = [
  // [name, needs root, before the first copy, how the backup goes]
  [
    'the drive is unmounted',
    true,
    (drive) => execFileSync('mount', ['-t', 'tmpfs', 'none', drive]),
    (drive) => execFileSync('umount', [drive]),
  ],
  [
    '"Slantfors Backup" is removed',
    false,
    () => {},
    (drive) => fs.rmSync(path.join(drive, 'Slantfors Backup'), { recursive: true }),
  ],
];

for (const [name, needsRoot, attach, detach] of cases) {
  const skip = needsRoot && !isRoot ? 'mounting a drive takes root; run the tests as root' : false;
  test(`${name}: said, never made unasked, made again on request`, { skip }, async () => {
    const drive = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-drive-'));
    attach(drive);
    const { home } = homeWithYears([yearDocument(YEAR)], { backup_path: drive });
    const app = await launchApp({ home, ready: READY_MONTH });
    try {
      await enter(app, cell('inkomst', 0, 'amount'), '100');
      await waitFor(() => copiedAmount(drive, 0) === 100, { message: 'the first copy' });

      detach(drive);
      await enter(app, cell('inkomst', 1, 'amount'), '200');
      await waitForYear(app, (d) => d.months.jan.inkomst[1].amount === 200, 'the year saved');
      const said = await waitForStatusLine(
        app,
        (line) => line.choices.includes(RECREATE),
        'the lost drive said, with the offer',
      );
      assert.equal(said.level, 'error');
      assert.equal(
        said.text,
        `Backupkopian kunde inte skrivas: Backupenheten är inte ansluten: ${drive}`,
      );
      assert.equal(said.dismissable, false);
      assert.ok(await warningShown(app));

      // The settings overlay says so too, with the same offer.
      await hostEvent(app, 'open-settings');
      await waitFor(
        async () => (await textOf(app, '#settings-backup-health')).startsWith('Backupen fungerar'),
        { message: 'the settings to say why' },
      );
      assert.ok(
        await app.script(
          "return !document.getElementById('settings-recreate-backup').classList.contains('hidden')",
        ),
      );
      await app.click('#settings-close-btn');

      // More saves make nothing where the drive was.
      await enter(app, cell('inkomst', 2, 'amount'), '300');
      await waitForYear(app, (d) => d.months.jan.inkomst[2].amount === 300, 'another save');
      assert.equal(fs.existsSync(path.join(drive, 'Slantfors Backup')), false);
      assert.ok(await warningShown(app), 'the mark stays until a copy lands');

      await app.click('#status-action');
      await waitFor(() => copiedAmount(drive, 2) === 300, { message: 'a copy to land at once' });
      await waitFor(async () => !(await warningShown(app)), { message: 'the mark to clear' });
      const after = await statusLine(app);
      assert.ok(!after.shown || after.level !== 'error', JSON.stringify(after));
    } finally {
      await app.quit();
      if (needsRoot && mounted(drive)) execFileSync('umount', [drive]);
    }
  });
}
