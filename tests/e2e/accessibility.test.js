// What a screen reader gets from the window, read over the accessibility bus
// the way one reads it (AT-SPI, on a private session bus), and the keys that
// get a keyboard user around the tabs. Keys that must pass GTK go through X.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { Key, launchApp, startSessionBus, waitFor } from './harness.js';
import { cell, hostEvent, homeWithYears, readYear, waitForYear, YEAR } from './ui-page.js';

const run = promisify(execFile);
const TREE_SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'atspi-tree.py');

const TAB_NAMES = [
  'Januari',
  'Februari',
  'Mars',
  'April',
  'Maj',
  'Juni',
  'Juli',
  'Augusti',
  'September',
  'Oktober',
  'November',
  'December',
  'Sparöversikt',
  'Årsöversikt',
];
const CATEGORY_NAMES = [
  'Inkomst',
  'Spar',
  'Fasta utgifter',
  'Mat/Tobak',
  'Stora inköp',
  'Små inköp',
];
const CELL_NAME = /^.+, rad \d+, (datum|beskrivning|belopp)$/;

let app;
let bus;

// The page as AT-SPI shows it: [{depth, role, name, states}] in tree order.
async function readTree() {
  const { stdout } = await run('/usr/bin/python3', [TREE_SCRIPT], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address, DISPLAY: app.env.DISPLAY },
    maxBuffer: 64 * 1024 * 1024,
    timeout: 60000,
  });
  return JSON.parse(stdout).map(([depth, role, name, states]) => ({ depth, role, name, states }));
}

// The objects under the first one that `match` picks, or null.
function subtree(tree, match) {
  const at = tree.findIndex(match);
  if (at < 0) return null;
  const end = tree.findIndex((node, i) => i > at && node.depth <= tree[at].depth);
  return tree.slice(at, end < 0 ? undefined : end);
}

// Waits until the tree holds a table of that name; answers that table's objects.
function tableNamed(name) {
  return waitFor(
    async () => subtree(await readTree(), (n) => n.role === 'table' && n.name === name),
    { timeout: 30000, message: `a table named ${name} on the accessibility bus` },
  );
}

const named = (nodes, role) => nodes.filter((n) => n.role === role).map((n) => n.name);

describe('accessibility tree', () => {
  before(async () => {
    bus = await startSessionBus({ services: true });
    // The bridge to the accessibility bus is on here, unlike in the other tests.
    app = await launchApp({
      home: homeWithYears([]).home,
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: undefined },
      ready: "return !!document.querySelector('.month-grid')",
    });
  });

  after(async () => {
    await app?.quit();
    bus?.stop();
  });

  test('the tabs are a tab list of fourteen named tabs, the shown one selected', async () => {
    await tableNamed(`Januari ${YEAR}`);
    const list = subtree(await readTree(), (n) => n.role === 'page tab list');
    assert.equal(list[0].name, 'Flikar');
    const tabs = list.filter((n) => n.role === 'page tab');
    assert.deepEqual(
      tabs.map((n) => n.name),
      TAB_NAMES,
    );
    assert.deepEqual(
      tabs.filter((n) => n.states.includes('selected')).map((n) => n.name),
      ['Januari'],
    );
  });

  test('the year list is named År', async () => {
    assert.deepEqual(named(await readTree(), 'combo box'), ['År']);
  });

  test('a month sheet is a table of rows and cells, every field named', async () => {
    const table = await tableNamed(`Januari ${YEAR}`);
    assert.deepEqual(named(table, 'column header'), CATEGORY_NAMES);
    const entries = table.filter((n) => n.role === 'entry');
    // Six columns of at least 25 rows, three fields each.
    assert.ok(entries.length >= 6 * 25 * 3, `${entries.length} fields`);
    assert.deepEqual(
      entries.filter((n) => !CELL_NAME.test(n.name)),
      [],
    );
    for (const name of [
      'Mat/Tobak, rad 3, belopp',
      'Inkomst, rad 1, datum',
      'Spar, rad 25, beskrivning',
    ]) {
      assert.ok(
        entries.some((n) => n.name === name),
        name,
      );
    }
    // Each field sits in a cell of a row of the table.
    const at = table.findIndex((n) => n.name === 'Mat/Tobak, rad 3, belopp');
    const cellNode = table.findLast((n, i) => i < at && n.depth === table[at].depth - 1);
    const rowNode = table.findLast((n, i) => i < at && n.depth === table[at].depth - 2);
    assert.deepEqual([cellNode.role, rowNode.role], ['table cell', 'table row']);
  });

  test('Ctrl+PageUp wraps round to the year overview, a table with headings', async () => {
    await app.xkey('ctrl+Prior');
    const table = await tableNamed(`Årsöversikt ${YEAR}`);
    assert.deepEqual(named(table, 'column header'), ['Månad', ...CATEGORY_NAMES]);
    assert.deepEqual(named(table, 'row header'), [...TAB_NAMES.slice(0, 12), 'Totalt']);
    const tabs = (await readTree()).filter((n) => n.role === 'page tab');
    assert.deepEqual(
      tabs.filter((n) => n.states.includes('selected')).map((n) => n.name),
      ['Årsöversikt'],
    );
  });

  test('Ctrl+PageUp again shows the savings sheet, its fields named by column', async () => {
    await app.xkey('ctrl+Prior');
    const table = await tableNamed(`Sparöversikt ${YEAR}`);
    assert.deepEqual(named(table, 'column header'), [
      'Stående spar (+)',
      'Extra in (+)',
      'Insättning (+)',
      'Uttag (-)',
    ]);
    assert.ok(table.some((n) => n.role === 'entry' && n.name === 'Uttag (-), rad 2, belopp'));
  });

  test('the overlays are modal dialogs named by their titles', async () => {
    await hostEvent(app, 'open-settings');
    await waitFor(
      async () => (await readTree()).some((n) => n.role === 'dialog' && n.name === 'Inställningar'),
      { timeout: 30000, message: 'the settings dialog on the accessibility bus' },
    );
    await app.click('#settings-close-btn');
    // The engine keeps aria-modal to itself; the page must say it of every overlay.
    const overlays = await app.script(
      `return [...document.querySelectorAll('.overlay')].map((overlay) => {
         const box = overlay.querySelector('[role="dialog"]');
         const label = document.getElementById(box?.getAttribute('aria-labelledby'));
         return [overlay.id, box?.getAttribute('aria-modal') ?? null, label?.textContent || box?.getAttribute('aria-label') || null];
       })`,
    );
    for (const [id, modal, label] of overlays) {
      assert.equal(modal, 'true', `${id} is modal`);
      assert.ok(label, `${id} has a name`);
    }
    assert.ok(overlays.length >= 3);
  });

  test('every name is Swedish: the search field clears with a button of ours', async () => {
    await app.press(Key.CONTROL, 'f');
    await app.typeKeys('hyra');
    const tree = await waitFor(
      async () => {
        const now = await readTree();
        return now.some((n) => n.role === 'push button' && n.name === 'Rensa sökningen') && now;
      },
      { timeout: 30000, message: 'the clear button on the accessibility bus' },
    );
    // The engine's own clear button was named "cancel".
    assert.deepEqual(
      tree.filter((n) => /\b(cancel|clear|search|submit|reset)\b/i.test(n.name)),
      [],
    );
    await app.press(Key.ESCAPE);
  });
});

describe('keyboard', () => {
  const focusedTab = () =>
    app.script(
      "return document.activeElement?.getAttribute('role') === 'tab' ? document.activeElement.dataset.view : null",
    );
  const shown = () =>
    app.script(
      "return [document.querySelector('.tab[aria-selected=\"true\"]')?.dataset.view, document.querySelector('#content [role=\"grid\"]')?.getAttribute('aria-label')]",
    );

  before(async () => {
    app = await launchApp({
      home: homeWithYears([]).home,
      ready: "return !!document.querySelector('.month-grid')",
    });
  });

  after(async () => {
    await app?.quit();
  });

  test('Tab reaches the shown tab alone; the arrows, Home and End move and show', async () => {
    await app.script("document.getElementById('year-select').focus()");
    await app.press(Key.SHIFT, Key.TAB);
    assert.equal(await focusedTab(), 'jan');
    assert.deepEqual(
      await app.script(
        "return [...document.querySelectorAll('[role=tab]')].filter((t) => t.tabIndex === 0).map((t) => t.dataset.view)",
      ),
      ['jan'],
    );
    // [key, the tab focused and shown after it]
    const steps = [
      [Key.ARROW_RIGHT, 'feb'],
      [Key.ARROW_LEFT, 'jan'],
      [Key.ARROW_LEFT, 'tot'],
      [Key.HOME, 'jan'],
      [Key.END, 'tot'],
      [Key.ARROW_RIGHT, 'jan'],
    ];
    for (const [key, view] of steps) {
      await app.press(key);
      assert.equal(await focusedTab(), view);
      assert.equal((await shown())[0], view);
    }
    assert.deepEqual(await shown(), ['jan', `Januari ${YEAR}`]);
  });

  test('Ctrl+PageDown from a field being edited commits it and shows the next month', async () => {
    await app.click(cell('mat_tobak', 2, 'desc'));
    await app.typeKeys('Lunch');
    await app.xkey('ctrl+Next');
    await waitFor(async () => (await shown())[0] === 'feb', { message: 'February shown' });
    assert.deepEqual(await shown(), ['feb', `Februari ${YEAR}`]);
    assert.equal(await focusedTab(), 'feb');
    await waitForYear(app, (d) => d.months.jan.mat_tobak[2]?.desc === 'Lunch', 'the edit on disk');
    await app.xkey('ctrl+Prior');
    await waitFor(async () => (await shown())[0] === 'jan', { message: 'January shown again' });
    assert.equal(readYear(app).months.jan.mat_tobak[2].desc, 'Lunch');
  });

  test('an overlay takes the focus, keeps Tab inside, and Escape gives it back', async () => {
    await app.click(cell('inkomst', 4, 'desc'));
    for (const [event, overlay] of [
      ['open-settings', 'settings-overlay'],
      ['open-help', 'help-overlay'],
    ]) {
      await hostEvent(app, event);
      const inside = () =>
        app.script(
          'return document.getElementById(arguments[0]).contains(document.activeElement)',
          overlay,
        );
      await waitFor(inside, { message: `the focus in ${overlay}` });
      // More presses than the overlay has controls: the focus goes round inside.
      for (let i = 0; i < 12; i += 1) {
        await app.press(i % 3 === 2 ? Key.SHIFT : Key.TAB, ...(i % 3 === 2 ? [Key.TAB] : []));
        assert.equal(await inside(), true, `press ${i + 1}`);
      }
      await app.press(Key.ESCAPE);
      assert.equal(
        await app.script(
          'return document.getElementById(arguments[0]).classList.contains("hidden")',
          overlay,
        ),
        true,
      );
      assert.equal(
        await app.script(
          'return document.activeElement === document.querySelector(arguments[0])',
          cell('inkomst', 4, 'desc'),
        ),
        true,
        'the focus is back in the cell',
      );
    }
  });
});
