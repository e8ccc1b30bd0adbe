// Where the files live: an earlier version's folder is moved to the data and
// configuration folders at the first start, told once, and the settings show
// the data folder in the desktop's file manager.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  configDirOf,
  dataDirOf,
  launchApp,
  makeHome,
  oldDataDirOf,
  sleep,
  waitFor,
} from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  hostEvent,
  statusLine,
  valueOf,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

const MOVED = (home) => `Dina filer har flyttats till ${dataDirOf(home)}.`;

// A home as an earlier version left it: everything in its one folder.
function homeWithOldFolder() {
  const home = makeHome();
  const backupDir = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-backup-'));
  const old = oldDataDirOf(home);
  fs.mkdirSync(path.join(old, 'Revisioner', String(YEAR)), { recursive: true });
  const files = {
    'settings.json': JSON.stringify({ backup_path: backupDir, theme: 'light', lastView: 'jan' }),
    [yearFile()]: JSON.stringify(
      yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Lön från förr', amount: 31000 }]]),
    ),
    [path.join('Revisioner', String(YEAR), '0123456789abcdef.json')]: '{"rev":1}',
  };
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(old, name), text);
  return { home, files };
}

test('a year in the old folder is shown from the new one, told once, and moved once', async () => {
  const { home, files } = homeWithOldFolder();
  let app = await launchApp({ home, ready: READY_MONTH });
  try {
    assert.equal(await valueOf(app, cell('inkomst', 0, 'desc')), 'Lön från förr');
    const told = await waitForStatusLine(
      app,
      (line) => line.text.startsWith(MOVED(home)),
      'the move told',
    );
    assert.equal(told.level, 'notice');
    assert.equal(told.text, `${MOVED(home)} Inställningarna ligger nu i ${configDirOf(home)}.`);
    for (const [name, text] of Object.entries(files)) {
      if (name === 'settings.json') continue;
      assert.equal(fs.readFileSync(path.join(dataDirOf(home), name), 'utf8'), text, name);
    }
    // The settings byte for byte; this computer's id in a file of its own.
    assert.equal(
      fs.readFileSync(path.join(configDirOf(home), 'settings.json'), 'utf8'),
      files['settings.json'],
    );
    assert.match(
      fs.readFileSync(path.join(configDirOf(home), 'computer-id'), 'utf8'),
      /^[0-9a-f]{16}\n$/,
    );
    assert.equal(fs.existsSync(path.join(home, 'Library')), false, 'the old folders are gone');
    assert.deepEqual(await app.invoke('year_folder_status', {}), {
      ok: true,
      value: { folder: dataDirOf(home), named: false, problem: null },
    });
  } finally {
    await app.quit();
  }

  app = await launchApp({ home, ready: READY_MONTH });
  try {
    assert.equal(await valueOf(app, cell('inkomst', 0, 'desc')), 'Lön från förr');
    // Long enough for a notice from the start to have shown.
    await sleep(500);
    const line = await statusLine(app);
    assert.ok(!line.text.includes('flyttats'), line.text);
    assert.doesNotMatch(app.output(), /Dina filer/);
    assert.equal(await app.script('return location.search'), '');
  } finally {
    await app.quit();
  }
});

// A stand-in for the desktop's file manager: the default application for
// folders in this home, which writes down what it was asked to open.
function homeWithFileManager() {
  const { home } = homeWithYears();
  const opened = path.join(home, 'opened.txt');
  const opener = path.join(home, 'opener.sh');
  fs.writeFileSync(opener, `#!/bin/sh\nprintf '%s' "$1" > '${opened}'\n`, { mode: 0o755 });
  const applications = path.join(home, '.local', 'share', 'applications');
  fs.mkdirSync(applications, { recursive: true });
  fs.writeFileSync(
    path.join(applications, 'fake-files.desktop'),
    `[Desktop Entry]\nType=Application\nName=Filer\nExec=${opener} %u\nMimeType=inode/directory;\n`,
  );
  fs.mkdirSync(path.join(home, '.config'), { recursive: true });
  fs.writeFileSync(
    path.join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\ninode/directory=fake-files.desktop\n',
  );
  return { home, opened };
}

const openDataFolder = async (app) => {
  await hostEvent(app, 'open-settings');
  await waitFor(
    () =>
      app.script(
        "return !document.getElementById('settings-overlay').classList.contains('hidden')",
      ),
    { message: 'the settings' },
  );
  await app.click('#settings-open-data-folder');
};

// The machine's shared data as it is, but for its applications: a file
// manager installed here must not start in the test.
function shareWithoutApplications(home) {
  const share = path.join(home, 'share-without-applications');
  fs.mkdirSync(share);
  for (const name of fs.readdirSync('/usr/share')) {
    if (name !== 'applications')
      fs.symlinkSync(path.join('/usr/share', name), path.join(share, name));
  }
  return share;
}

test('"Öppna datamappen" shows the data folder in the file manager, or says why not', async () => {
  const { home, opened } = homeWithFileManager();
  let app = await launchApp({ home, ready: READY_MONTH });
  try {
    await openDataFolder(app);
    await waitFor(() => fs.existsSync(opened), { message: 'the file manager started' });
    const asked = fs.readFileSync(opened, 'utf8');
    assert.equal(asked.startsWith('file://') ? new URL(asked).pathname : asked, dataDirOf(home));
  } finally {
    await app.quit();
  }

  fs.rmSync(path.join(home, '.local', 'share', 'applications'), { recursive: true });
  fs.rmSync(opened);
  app = await launchApp({
    home,
    ready: READY_MONTH,
    env: { XDG_DATA_DIRS: shareWithoutApplications(home) },
  });
  try {
    await openDataFolder(app);
    const said = await waitForStatusLine(
      app,
      (line) => line.text.startsWith('Datamappen kunde inte öppnas: '),
      'the failure said',
    );
    // GIO's own words for why, after ours.
    assert.match(said.text, /^Datamappen kunde inte öppnas: \S/);
    assert.equal(fs.existsSync(opened), false);
  } finally {
    await app.quit();
  }
});
