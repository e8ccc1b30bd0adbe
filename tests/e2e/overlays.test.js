// The settings and help overlays in the real app: handlers renewed at every
// opening (three openings, one save, one dialog), the theme radios, a restore
// of three year files that reloads the shown year and is never overwritten
// by the document held before, and the handbook chosen in the real menu bar.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key, PICK_FOLDER_ANSWER, launchApp, sleep, waitFor, xdotool } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  hostEvent,
  homeWithYears,
  inPage,
  readYear,
  textOf,
  valueOf,
  yearDocument,
  yearFile,
} from './ui-page.js';

const RESTORED = '3 fil(er) återställda. Starta om appen.';
// Fixed waits, for what must not happen. A second settings save would come
// from a second handler of the same click, right behind the first save.
const SECOND_SAVE_WINDOW_MS = 500;
// A change is saved half a second after it is made: a window well past that
// with the file unchanged shows that no save was due.
const NO_SAVE_WINDOW_MS = 800;

let app;
let backupDir;
let restoreFrom;
let backupFiles;

const isShown = (id) =>
  app.script('return !document.getElementById(arguments[0]).classList.contains("hidden")', id);
// The app's windows on screen: the main window, and a menu while one is open.
const visibleWindows = async () =>
  (await xdotool('search', '--onlyvisible', '--pid', String(app.appPid()), '')).split('\n');
const openSettings = async () => {
  await hostEvent(app, 'open-settings');
  await waitFor(() => isShown('settings-overlay'), { message: 'the settings overlay' });
};

// Counts the settings file's replacements (each save renames a new file over
// it) while `action` runs, until the first save has landed, and for a short
// while after it, in which any second save would show.
async function countSettingsSaves(action) {
  let saves = 0;
  const watcher = fs.watch(app.configDir, (_event, name) => {
    if (name === 'settings.json') saves += 1;
  });
  try {
    await action();
    await waitFor(() => saves > 0, { message: 'the settings saved' });
    await sleep(SECOND_SAVE_WINDOW_MS);
  } finally {
    watcher.close();
  }
  return saves;
}

// The backup to restore from: three year files and settings of another machine.
function prepareBackup() {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-restore-'));
  const folder = path.join(parent, 'Slantfors Backup');
  fs.mkdirSync(folder);
  const files = {};
  for (const year of [YEAR - 1, YEAR, YEAR + 1]) {
    const doc = yearDocument(year, [
      ['jan', 'inkomst', 0, { desc: `Återställd ${year}`, amount: year }],
    ]);
    files[yearFile(year)] = JSON.stringify(doc);
  }
  files['settings.json'] = JSON.stringify({ backup_path: '/elsewhere', theme: 'dark' });
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), text);
  return { parent, files };
}

describe('settings and help overlays', () => {
  before(async () => {
    const prepared = prepareBackup();
    restoreFrom = prepared.parent;
    backupFiles = prepared.files;
    const setup = homeWithYears([
      yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Före återställning', amount: 1 }]]),
    ]);
    backupDir = setup.backupDir;
    // The folder dialog answers with the prepared folder.
    app = await launchApp({
      home: setup.home,
      env: { [PICK_FOLDER_ANSWER]: restoreFrom },
      ready: READY_MONTH,
    });
  });

  after(async () => {
    await app?.quit();
  });

  test('the settings overlay shows the record', async () => {
    assert.equal(await isShown('settings-overlay'), false);
    await openSettings();
    assert.equal(await textOf(app, '#settings-path'), backupDir);
    assert.deepEqual(
      await app.script(
        "return ['theme-light', 'theme-dark'].map((id) => document.getElementById(id).checked)",
      ),
      [true, false],
    );
    await app.click('#settings-close-btn');
    assert.equal(await isShown('settings-overlay'), false);
  });

  test('opened three times, one theme change saves once and applies at once', async () => {
    for (let i = 0; i < 3; i += 1) await openSettings();
    const saves = await countSettingsSaves(async () => {
      await app.click('label.settings-radio:nth-of-type(2)');
      await waitFor(
        async () => (await app.script('return document.documentElement.dataset.theme')) === 'dark',
        { message: 'the dark theme' },
      );
    });
    assert.equal(saves, 1);
    assert.equal(JSON.parse(app.readData('settings.json')).theme, 'dark');
    assert.equal(JSON.parse(app.readData('settings.json')).backup_path, backupDir);
    // A theme choice is no document edit: nothing to undo.
    assert.equal(await inPage(app, (store) => store.undo()), false);

    await app.click('#settings-close-btn');
    await openSettings();
    assert.equal(await app.script("return document.getElementById('theme-dark').checked"), true);
    const back = await countSettingsSaves(() => app.click('#theme-light'));
    assert.equal(back, 1);
    assert.equal(JSON.parse(app.readData('settings.json')).theme, 'light');
    assert.equal(await app.script('return document.documentElement.dataset.theme'), 'light');
    await app.click('#settings-close-btn');
  });

  test('a restore of three year files reloads the shown year and keeps it', async () => {
    // A change still waiting for its save when the restore starts.
    await app.click(cell('inkomst', 1, 'amount'));
    await app.typeKeys('42');
    await app.press(Key.ENTER);
    await openSettings();
    await app.click('#settings-restore-btn');
    await waitFor(async () => (await textOf(app, '#settings-restore-status')) === RESTORED, {
      message: 'the restore status',
    });

    for (const [name, text] of Object.entries(backupFiles)) {
      if (name === 'settings.json') continue;
      assert.equal(app.readData(name), text, `${name} restored`);
    }
    const settings = JSON.parse(app.readData('settings.json'));
    assert.deepEqual(
      settings,
      { backup_path: backupDir, theme: 'light' },
      'settings are not restored',
    );

    // The shown year is the restored one, and the document held before can
    // come back neither by a later save nor by undo.
    await waitFor(
      async () => (await valueOf(app, cell('inkomst', 0, 'desc'))) === `Återställd ${YEAR}`,
      {
        message: 'the restored year on screen',
      },
    );
    assert.equal(await valueOf(app, cell('inkomst', 1, 'amount')), '');
    await app.click('#settings-close-btn');
    await app.click('#btn-undo');
    await sleep(NO_SAVE_WINDOW_MS);
    assert.equal(app.readData(yearFile(YEAR)), backupFiles[yearFile(YEAR)]);

    // A change after the restore is saved on top of the restored file.
    await app.click(cell('inkomst', 2, 'amount'));
    await app.typeKeys('5');
    await app.press(Key.ENTER);
    await waitFor(() => readYear(app).months.jan.inkomst[2].amount === 5, {
      message: 'the new edit',
    });
    assert.equal(readYear(app).months.jan.inkomst[0].desc, `Återställd ${YEAR}`);

    // The status stays when the overlay is opened again.
    await openSettings();
    assert.equal(await textOf(app, '#settings-restore-status'), RESTORED);
    await app.click('#settings-close-btn');
  });

  test('ÄNDRA… after three openings opens one dialog and saves the new folder once', async () => {
    for (let i = 0; i < 3; i += 1) await openSettings();
    const saves = await countSettingsSaves(() => app.click('#settings-change-path'));
    assert.equal(saves, 1);
    assert.equal(await textOf(app, '#settings-path'), restoreFrom);
    assert.equal(JSON.parse(app.readData('settings.json')).backup_path, restoreFrom);
    await app.click('#settings-close-btn');
  });

  test('"Slantfors Handbok" chosen in the real menu bar opens the handbook', async () => {
    assert.equal(await isShown('help-overlay'), false);
    // F10 opens the first menu; three steps right is "Hjälp", whose one item
    // is the handbook. The menu is a window of its own, which the keys that
    // follow need open.
    const windowsBefore = (await visibleWindows()).length;
    await app.xkey('F10');
    await waitFor(async () => (await visibleWindows()).length > windowsBefore, {
      message: 'the menu to open',
    });
    await app.xkey('Right', 'Right', 'Right', 'Down', 'Return');
    await waitFor(() => isShown('help-overlay'), { message: 'the help overlay' });

    const headings = await app.script(
      "return [...document.querySelectorAll('#help-overlay .help-section h3')].map((h) => h.textContent)",
    );
    assert.deepEqual(headings, [
      'Översikt',
      'Flikar',
      'Skriva in data',
      'Kategorier',
      'Verktygsraden',
      'Markera flera rader',
      'Klarmarkera månad',
      'Klistra in från kalkylprogram',
      'Inställningar',
      'Skriv ut och exportera',
      'Backup och byte av dator',
      'Två datorer',
      'Nytt år',
      'Sök',
      'Kortkommandon',
    ]);
    // The handbook names the keys pressed on this desktop: Control, not Command.
    const shortcuts = await app.script(
      "return [...document.querySelectorAll('.help-shortcuts tr')].map((r) => [...r.cells].map((c) => c.textContent))",
    );
    assert.deepEqual(shortcuts, [
      ['Ctrl+Z', 'Ångra'],
      ['Ctrl+Shift+Z', 'Gör om'],
      ['Ctrl+,', 'Inställningar'],
      ['Ctrl+P', 'Skriv ut'],
      ['Ctrl+Shift+E', 'Exportera år'],
      ['Ctrl+C / Ctrl+V', 'Kopiera / Klistra in'],
      ['Ctrl+F', 'Sök i året'],
      ['Ctrl++ / Ctrl+-', 'Zooma in / Zooma ut'],
      ['Ctrl+0', 'Normal storlek'],
      ['F3 / Shift+F3', 'Nästa / föregående träff'],
      ['Shift+klick', 'Markera intervall'],
      ['Ctrl+klick', 'Lägg till eller ta bort en rad i markeringen'],
      ['Piltangenter', 'Flytta mellan rutor'],
      ['Ctrl+PageUp / Ctrl+PageDown', 'Föregående / nästa flik'],
      ['Tab / Shift+Tab', 'Nästa / föregående beloppsruta'],
      ['Enter', 'Nästa rad'],
      ['Backspace', 'Rensa ruta'],
    ]);
    const text = await app.script("return document.getElementById('help-overlay').textContent");
    assert.doesNotMatch(text, /Cmd|Mac\b|toolbar|Toggla|Print to File|portabilitet/);
    assert.match(text, /All data stannar på datorn\./);
    assert.match(text, /Flytta till en ny dator:/);
    assert.match(text, /även med Ctrl\+Z och Ctrl\+Shift\+Z eller i menyn Redigera/);
    // The menus as the menu bar shows them, in its order.
    assert.match(
      text,
      /Menyraden har fyra menyer: Slantfors \(.*\), Redigera \(.*\), Visa \(.*\) och Hjälp/,
    );
    assert.match(text, /Öppnas i menyn Slantfors → Inställningar…/);
    // The page as stored says so itself: nothing rewrites it once it is shown.
    const stored = await app.script('return fetch(location.href).then((answer) => answer.text())');
    assert.match(stored, /<td>Ctrl\+Z<\/td>/);
    assert.doesNotMatch(stored, /Cmd\+|din Mac/);
    assert.deepEqual(
      await app.script(
        "return ['btn-undo', 'btn-redo', 'search-btn'].map((id) => document.getElementById(id).title)",
      ),
      ['Ångra (Ctrl+Z)', 'Gör om (Ctrl+Shift+Z)', 'Sök i året (Ctrl+F)'],
    );

    // Settings opened from the menu's accelerator lie beneath the handbook.
    await app.xkey('ctrl+comma');
    await waitFor(() => isShown('settings-overlay'), { message: 'the settings overlay' });
    const onTop = await app.script(
      `const box = document.querySelector('.help-box').getBoundingClientRect();
       return document.elementFromPoint(box.left + 5, box.top + 5).closest('.overlay')?.id;`,
    );
    assert.equal(onTop, 'help-overlay');

    await hostEvent(app, 'open-help');
    await app.click('#help-close-btn');
    assert.equal(await isShown('help-overlay'), false);
    await app.click('#settings-close-btn');
    assert.equal(await isShown('settings-overlay'), false);
  });
});
