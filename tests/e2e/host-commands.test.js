// The host's commands as the page reaches them, checked against the files on disk.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchApp, makeHome } from './harness.js';

let app;
let backupRoot;

before(async () => {
  app = await launchApp();
  backupRoot = fs.mkdtempSync(path.join(makeHome(), 'backups-'));
});
after(async () => {
  await app?.quit();
});

test('the page reaches only the bridge: invoke, listen, pickFolder, exportYear, print, setBackdrop, backdropFrames, onBeforeClose', async () => {
  const keys = await app.script('return Object.keys(host).sort()');
  assert.deepEqual(keys, [
    'backdropFrames',
    'exportYear',
    'invoke',
    'listen',
    'onBeforeClose',
    'pickFolder',
    'print',
    'setBackdrop',
  ]);
  const replaced = await app.script(
    `try { globalThis.host = null; } catch (e) {} return typeof host.invoke`,
  );
  assert.equal(replaced, 'function');
});

test('first start: nothing stored yet, and the data and settings folders exist', async () => {
  assert.deepEqual(await app.invoke('load_settings', {}), { ok: true, value: 'null' });
  assert.deepEqual(await app.invoke('load_data', { year: 2026 }), { ok: true, value: 'null' });
  assert.ok(fs.statSync(app.dataDir).isDirectory());
  assert.ok(fs.statSync(app.configDir).isDirectory());
});

test('settings and year files are stored byte for byte and mirrored into the backup folder', async () => {
  const settings = JSON.stringify({ backup_path: backupRoot, theme: 'dark', lastView: 'spar' });
  // Each save says whether its backup copy was written.
  assert.deepEqual(await app.invoke('save_settings', { settings }), {
    ok: true,
    value: { backup: 'written' },
  });
  const year = '{"year":2025,"note":"Å ä ö – 1 234,50 kr"}';
  assert.deepEqual(await app.invoke('save_data', { year: 2025, data: year }), {
    ok: true,
    value: { backup: 'written' },
  });

  const backup = path.join(backupRoot, 'Slantfors Backup');
  assert.equal(app.readData('settings.json'), settings);
  assert.equal(fs.readFileSync(path.join(backup, 'settings.json'), 'utf8'), settings);
  assert.equal(app.readData('slantfors-2025.json'), year);
  assert.equal(fs.readFileSync(path.join(backup, 'slantfors-2025.json'), 'utf8'), year);
  assert.deepEqual(await app.invoke('load_data', { year: 2025 }), { ok: true, value: year });
  assert.deepEqual(await app.invoke('load_settings', {}), { ok: true, value: settings });
  // Only files the commands wrote: no temporary files left behind.
  // Beside them, the records of the drive the backup copies went to and of
  // the year copies this computer wrote there.
  assert.deepEqual(fs.readdirSync(app.dataDir).sort(), [
    '.backup-drive.json',
    '.backup-mirrored.json',
    'slantfors-2025.json',
  ]);
  // Beside the settings, this computer's own id, which no backup carries.
  assert.deepEqual(fs.readdirSync(app.configDir).sort(), ['computer-id', 'settings.json']);
  assert.equal(fs.readdirSync(backup).includes('computer-id'), false);
});

test('bad arguments and unknown commands are refused before any file is touched', async () => {
  const refused = [
    ['load_data', { year: '2024' }],
    ['load_data', { year: -1 }],
    ['load_data', { year: 2024.5 }],
    ['load_data', { year: 4294967296 }],
    ['load_data', {}],
    ['save_data', { year: 2024, data: 42 }],
    ['save_data', { year: '2024', data: '{}' }],
    ['save_settings', { settings: { theme: 'light' } }],
    ['restore_from_backup', { backupPath: 7 }],
    ['read_file', { path: '/etc/passwd' }],
    ['__proto__', {}],
  ];
  const filesNow = () => [app.dataDir, app.configDir].map((dir) => fs.readdirSync(dir).sort());
  const before = filesNow();
  for (const [command, args] of refused) {
    const answer = await app.invoke(command, args);
    assert.equal(answer.ok, false, `${command} ${JSON.stringify(args)} should be refused`);
    assert.equal(answer.type, 'string', 'the rejection is the error text itself');
    assert.ok(answer.error.length > 0);
  }
  assert.deepEqual(filesNow(), before);
  assert.equal(fs.existsSync(app.dataPath('slantfors-2024.json')), false);
});

// Under the bridge's page side, the channel itself: a kind of request the host
// does not know is refused, whatever it carries.
test('a request of a kind the host does not know is refused', async () => {
  for (const kind of ['nonsense', 'Invoke', '', 7, null]) {
    const answer = await app.asyncScript(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.slantfors
         .postMessage(JSON.stringify({ kind: arguments[0], command: 'load_data', args: { year: 2026 } }))
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: error.message }));`,
      kind,
    );
    assert.deepEqual(answer, { ok: false, error: 'unknown bridge request' }, String(kind));
  }
});

test('a file error reaches the page as the system text', async () => {
  fs.mkdirSync(app.dataPath('slantfors-1999.json'));
  assert.deepEqual(await app.invoke('load_data', { year: 1999 }), {
    ok: false,
    error: 'Is a directory (os error 21)',
    type: 'string',
  });
  fs.writeFileSync(app.dataPath('slantfors-1998.json'), Buffer.from([0x7b, 0xff, 0x7d]));
  assert.equal(
    (await app.invoke('load_data', { year: 1998 })).error,
    'stream did not contain valid UTF-8',
  );
});

test('restore copies year files from a backup and counts them', async () => {
  const source = fs.mkdtempSync(path.join(backupRoot, 'other-machine-'));
  const backup = path.join(source, 'Slantfors Backup');
  fs.mkdirSync(backup);
  fs.writeFileSync(path.join(backup, 'slantfors-2023.json'), '{"year":2023}');
  fs.writeFileSync(path.join(backup, 'slantfors-2024.json'), '{"year":2024}');
  fs.writeFileSync(path.join(backup, 'settings.json'), '{"theme":"light"}');
  const settingsBefore = app.readData('settings.json');

  assert.deepEqual(await app.invoke('restore_from_backup', { backupPath: source }), {
    ok: true,
    value: 2,
  });
  assert.equal(app.readData('slantfors-2023.json'), '{"year":2023}');
  assert.equal(app.readData('slantfors-2024.json'), '{"year":2024}');
  assert.equal(app.readData('settings.json'), settingsBefore);

  const wrong = await app.invoke('restore_from_backup', { backupPath: backup });
  assert.deepEqual(wrong, { ok: false, error: 'Backup-mapp hittades inte', type: 'string' });
});

test('an unreadable year file can be set aside under a name a restore skips', async () => {
  fs.writeFileSync(app.dataPath('slantfors-2020.json'), 'not json');
  const answer = await app.invoke('set_aside_year_file', { year: 2020 });
  assert.equal(answer.ok, true);
  assert.equal(answer.value.backupKept, null, 'the backup holds no 2020 to keep');
  assert.match(
    path.basename(answer.value.setAside),
    /^slantfors-2020\.json\.unreadable-\d{8}T\d{6}Z$/,
  );
  assert.equal(fs.readFileSync(answer.value.setAside, 'utf8'), 'not json');
  assert.equal(fs.existsSync(app.dataPath('slantfors-2020.json')), false);
  assert.deepEqual(await app.invoke('set_aside_year_file', { year: 2020 }), {
    ok: true,
    value: { setAside: null, backupKept: null },
  });
});

test('text that is not valid Unicode and oversized requests are refused, nothing written', async () => {
  const settingsBefore = app.readData('settings.json');
  const sparse = 'const list = []; list.length = 1e7; return list;';
  const answers = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const list = (() => { ${sparse} })();
     const ask = (command, args) =>
       host.invoke(command, args).then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
     Promise.all([
       ask('save_data', { year: 2019, data: '{"note":"abc\\uD800def"}' }),
       ask('save_data', { year: 2019, data: '{}', extra: list }),
       ask('save_settings', { settings: '\\uDC00' }),
     ]).then(done);`,
  );
  for (const answer of answers) {
    assert.equal(answer.ok, false, JSON.stringify(answer));
    assert.match(answer.error, /not valid Unicode|too large/);
  }
  assert.equal(fs.existsSync(app.dataPath('slantfors-2019.json')), false);
  assert.equal(app.readData('settings.json'), settingsBefore);
});

test('navigation away from the app is refused', async () => {
  await app.script(`location.href = 'https://example.invalid/'`);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.match(await app.script('return location.href'), /^slantfors:\/\/main\//);
  assert.deepEqual(await app.invoke('load_data', { year: 2025 }), {
    ok: true,
    value: '{"year":2025,"note":"Å ä ö – 1 234,50 kr"}',
  });
});
