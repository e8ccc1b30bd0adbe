// Start-up in the real app: the first-start overlay and STARTA with the
// settings file checked on disk, and how a stored settings text decides the
// road, the theme and the first view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PICK_FOLDER_ANSWER, launchApp, makeHomeWith, waitFor } from './harness.js';
import { READY_MONTH } from './ui-page.js';

const OVERLAY_SHOWN =
  "return !document.getElementById('setup-overlay').classList.contains('hidden')";
const SHEET_SHOWN =
  "return !!document.querySelector('.month-grid') || document.querySelector('.tab.active')?.dataset.view === 'spar'";

function makeBackupDir(name = 'backup') {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-first-'));
  const dir = path.join(parent, name);
  fs.mkdirSync(dir);
  return dir;
}

const overlayState = (app) =>
  app.script(
    `return {
            overlay: !document.getElementById('setup-overlay').classList.contains('hidden'),
            start: !document.getElementById('setup-start-btn').classList.contains('hidden'),
            path: document.getElementById('setup-path').textContent,
            theme: document.documentElement.getAttribute('data-theme'),
            drawn: document.getElementById('content').children.length,
        }`,
  );

// The overlay before any folder is chosen: no STARTA, no theme, nothing drawn.
const UNTOUCHED_OVERLAY = { overlay: true, start: false, path: '', theme: null, drawn: 0 };

// VÄLJ MAPP; the dialog answers with the folder given in the environment.
async function pickFolder(app) {
  await app.click('#setup-pick-btn');
  await waitFor(async () => (await overlayState(app)).start, { message: 'STARTA to show' });
}

test('first start: choose a folder, STARTA once, the record on disk', async () => {
  // A quote and a backslash in the name show that the path is JSON-escaped.
  const backup = makeBackupDir('min "budget" \\ mapp');
  const app = await launchApp({ env: { [PICK_FOLDER_ANSWER]: backup }, ready: OVERLAY_SHOWN });
  try {
    assert.deepEqual(await overlayState(app), UNTOUCHED_OVERLAY);
    const texts = await app.script(
      "return [...document.querySelectorAll('#setup-overlay .overlay-box > *')].map((e) => e.textContent)",
    );
    assert.deepEqual(texts, [
      'Slantfors',
      'MYNTKONSOLEN',
      'Välj var din backup ska sparas.',
      'Appen skapar en "Slantfors Backup"-mapp på vald plats.',
      'VÄLJ MAPP',
      '',
      'STARTA',
    ]);
    assert.equal(app.hasData('settings.json'), false);

    await pickFolder(app);
    assert.equal((await overlayState(app)).path, backup);

    // Two presses within one turn: the second comes while the first save runs.
    await app.script("const b = document.getElementById('setup-start-btn'); b.click(); b.click();");
    await app.waitForPage(READY_MONTH);

    const expected = `{"backup_path":${JSON.stringify(backup)},"theme":"light"}`;
    assert.equal(app.readData('settings.json'), expected);
    assert.equal(
      fs.readFileSync(path.join(backup, 'Slantfors Backup', 'settings.json'), 'utf8'),
      expected,
    );
    const state = await overlayState(app);
    assert.equal(state.overlay, false);
    assert.equal(state.theme, 'light');
    assert.equal(
      await app.script("return document.querySelector('.tab.active').dataset.view"),
      'jan',
    );

    // Started once: one set of tab handlers, so one redraw per tab click.
    // Every month drawn, anew or in place, gets a new heading bar.
    await app.script(
      `window.drawnSheets = 0;
             new MutationObserver((records) => {
                 for (const r of records) for (const n of r.addedNodes) if (n.classList?.contains('month-header-bar')) window.drawnSheets += 1;
             }).observe(document.getElementById('content'), { childList: true });`,
    );
    await app.click('.tab[data-view="feb"]');
    await waitFor(() => app.readData('settings.json').includes('lastView'), {
      message: 'lastView on disk',
    });
    assert.equal(await app.script('return window.drawnSheets'), 1);
    assert.equal(
      app.readData('settings.json'),
      `{"backup_path":${JSON.stringify(backup)},"theme":"light","lastView":"feb"}`,
    );
  } finally {
    await app.quit();
  }
});

test('first start: a cancelled folder dialog changes nothing', async () => {
  const app = await launchApp({ env: { [PICK_FOLDER_ANSWER]: '' }, ready: OVERLAY_SHOWN });
  try {
    await app.click('#setup-pick-btn');
    // The dialog's answer comes back through the host; give it its turn.
    await app.script('return new Promise((resolve) => setTimeout(resolve, 200))');
    assert.deepEqual(await overlayState(app), UNTOUCHED_OVERLAY);
    assert.equal(app.hasData('settings.json'), false);
  } finally {
    await app.quit();
  }
});

// What a stored settings text leads to. `starta`: the case goes on through
// the overlay and checks the record written then.
const backupForCases = makeBackupDir();
const record = (members) => JSON.stringify({ backup_path: backupForCases, ...members });
const STORED_CASES = [
  {
    name: 'a text that is not JSON is kept until STARTA, then moved aside and replaced',
    stored: '{"backup_path": "/tmp/somewhere", "theme": "da',
    overlay: true,
    starta: true,
  },
  {
    name: 'JSON that is no record counts as none',
    stored: '["backup_path", "/tmp/somewhere"]',
    overlay: true,
  },
  {
    name: 'a record without a backup folder: light overlay, then only the two members',
    stored: '{"theme":"dark","lastView":"mar"}',
    overlay: true,
    starta: true,
  },
  {
    name: 'an empty backup folder counts as none',
    stored: '{"backup_path":"","theme":"dark"}',
    overlay: true,
  },
  {
    name: 'a stored view is shown first',
    stored: record({ theme: 'light', lastView: 'mar' }),
    theme: 'light',
    view: 'mar',
    title: 'Mars',
  },
  {
    name: 'an unknown theme takes the light palette',
    stored: record({ theme: 'blue' }),
    theme: 'blue',
    view: 'jan',
    title: 'Januari',
  },
  {
    name: 'no theme stored: light',
    stored: record({}),
    theme: 'light',
    view: 'jan',
    title: 'Januari',
  },
  {
    name: 'an unknown view falls back to January',
    stored: record({ theme: 'dark', lastView: 'xyz' }),
    theme: 'dark',
    view: 'jan',
    title: 'Januari',
  },
  {
    name: 'the savings view as the stored view',
    stored: record({ theme: 'light', lastView: 'spar' }),
    theme: 'light',
    view: 'spar',
  },
];

for (const c of STORED_CASES) {
  test(`stored settings: ${c.name}`, async () => {
    const chosen = makeBackupDir();
    const app = await launchApp({
      home: makeHomeWith({ 'settings.json': c.stored }),
      env: { [PICK_FOLDER_ANSWER]: chosen },
      ready: `return (${OVERLAY_SHOWN.replace('return ', '')}) || (() => { ${SHEET_SHOWN} })()`,
    });
    try {
      const state = await overlayState(app);
      assert.equal(state.overlay, !!c.overlay);
      if (c.overlay) {
        assert.equal(state.theme, null, 'no theme on the first-start road');
        assert.equal(
          await app.script('return getComputedStyle(document.body).backgroundColor'),
          'rgb(240, 240, 240)',
        );
        assert.equal(app.readData('settings.json'), c.stored, 'the stored text is untouched');
        if (c.starta) {
          await pickFolder(app);
          await app.click('#setup-start-btn');
          await app.waitForPage(READY_MONTH);
          assert.equal(
            app.readData('settings.json'),
            `{"backup_path":${JSON.stringify(chosen)},"theme":"light"}`,
          );
          assert.equal(
            await app.script("return document.querySelector('.tab.active').dataset.view"),
            'jan',
          );
        }
        return;
      }
      assert.equal(state.theme, c.theme);
      const dark = c.theme === 'dark';
      assert.equal(
        await app.script('return getComputedStyle(document.body).backgroundColor'),
        dark ? 'rgb(10, 10, 10)' : 'rgb(240, 240, 240)',
      );
      const active = await app.script(
        "return [...document.querySelectorAll('.tab.active')].map((t) => t.dataset.view)",
      );
      assert.deepEqual(active, [c.view]);
      if (c.title)
        assert.equal(
          await app.script("return document.querySelector('.month-title').textContent"),
          c.title,
        );
      assert.equal(app.readData('settings.json'), c.stored, 'start-up writes no settings');
    } finally {
      await app.quit();
    }
  });
}

test('a tab click stores lastView; the next start opens there', async () => {
  const home = makeHomeWith({ 'settings.json': record({ theme: 'light' }) });
  let app = await launchApp({ home, ready: SHEET_SHOWN });
  try {
    await app.click('.tab[data-view="tot"]');
    await waitFor(
      () => app.readData('settings.json') === record({ theme: 'light', lastView: 'tot' }),
      {
        message: 'lastView tot on disk',
      },
    );
  } finally {
    await app.quit();
  }
  app = await launchApp({
    home,
    ready: "return document.querySelector('.tab.active')?.dataset.view === 'tot'",
  });
  try {
    assert.deepEqual(
      await app.script(
        "return [...document.querySelectorAll('.tab.active')].map((t) => t.dataset.view)",
      ),
      ['tot'],
    );
  } finally {
    await app.quit();
  }
});
