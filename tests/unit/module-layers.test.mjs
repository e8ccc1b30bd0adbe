// The interface's modules stand in layers, arrows one way: the pure model
// (the year's format, amounts, sums, dates) ← the store's modules ←
// renderer ← app, with settings and rain beside app.
// Only the store changes the year document, every change through its one
// gateway: what it hands out refuses writes, and the gateway alone takes
// undo steps, puts documents in place and has changes saved. Imports are
// read from the sources, since a cycle would still load.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { store } from './ui-modules.mjs';
import { installFakeHost } from './fake-host.mjs';

const UI_SCRIPTS = new URL('../../ui/js/', import.meta.url);
const source = (name) => readFileSync(new URL(`${name}.js`, UI_SCRIPTS), 'utf8');
const MODULES = readdirSync(UI_SCRIPTS)
  .filter((file) => file.endsWith('.js'))
  .map((file) => file.slice(0, -'.js'.length));

// The store: the one writer of the year document, in modules of one job each.
const STORE_MODULES = [
  'change-gateway',
  'derived-amounts',
  'document-cells',
  'host-adapter',
  'read-only-view',
  'relations',
  'revision-head',
  'save-scheduler',
  'selection',
  'status-hub',
  'store',
  'undo-history',
  'year-document',
  'year-files',
  'year-output',
  'year-set-aside',
  'year-sync',
  'sync-conflicts',
  'sync-clock',
  'year-gone',
  'year-versions',
];

// Every module named in an import of `name`, static or dynamic.
function importsOf(name) {
  const text = source(name);
  const found = new Set();
  for (const match of text.matchAll(/(?:from\s*|import\s*\(\s*|import\s+)'\.\/([\w-]+)\.js'/g)) {
    found.add(match[1]);
  }
  return [...found].sort();
}

describe('module layers', () => {
  // [module, the modules it may import]
  const layers = [
    ['year-text', []],
    ['records', []],
    ['amounts', ['year-text']],
    ['year-format', ['amounts', 'records']],
    ['sums', ['amounts', 'records', 'year-format']],
    ['dates', ['records']],
    ['grid-keys', []],
    ['clipboard-lines', ['amounts', 'records']],
    ['next-year', ['amounts', 'records', 'sums', 'year-format']],
    ['year-search', ['amounts', 'dates', 'records', 'year-format']],
    ['export-model', ['amounts', 'dates', 'records', 'sums', 'year-format']],
    ['chart-model', ['dates', 'records', 'sums', 'year-format']],
    ['chart-text', ['amounts']],
    ['chart-scale', []],
    ['year-revision', []],
    ['year-merge', ['records', 'year-format', 'year-revision']],
    ['read-only-view', []],
    ['status-hub', []],
    ['host-adapter', []],
    ['document-cells', ['records', 'year-format']],
    ['relations', ['document-cells', 'records']],
    ['derived-amounts', ['amounts', 'document-cells', 'records', 'relations', 'year-format']],
    ['year-document', ['document-cells', 'read-only-view']],
    ['undo-history', ['records']],
    ['selection', ['document-cells']],
    ['year-set-aside', ['host-adapter']],
    ['revision-head', ['host-adapter', 'year-revision']],
    [
      'save-scheduler',
      [
        'host-adapter',
        'records',
        'revision-head',
        'status-hub',
        'year-document',
        'year-set-aside',
        'year-text',
      ],
    ],
    ['change-gateway', ['derived-amounts', 'save-scheduler', 'undo-history', 'year-document']],
    [
      'year-files',
      [
        'change-gateway',
        'host-adapter',
        'next-year',
        'records',
        'revision-head',
        'save-scheduler',
        'status-hub',
        'sums',
        'undo-history',
        'year-document',
        'year-format',
        'year-gone',
        'year-set-aside',
        'year-text',
      ],
    ],
    [
      'year-sync',
      [
        'change-gateway',
        'host-adapter',
        'revision-head',
        'save-scheduler',
        'status-hub',
        'year-document',
        'year-files',
        'year-merge',
        'year-revision',
        'sync-conflicts',
        'sync-clock',
        'year-gone',
        'year-text',
      ].sort(),
    ],
    ['sync-conflicts', ['year-document']],
    [
      'year-gone',
      [
        'change-gateway',
        'host-adapter',
        'save-scheduler',
        'status-hub',
        'year-document',
        'year-set-aside',
        'year-text',
      ],
    ],
    ['sync-clock', ['status-hub']],
    ['year-versions', ['host-adapter', 'save-scheduler', 'sums', 'undo-history', 'year-files']],
    ['year-output', ['change-gateway', 'export-model', 'host-adapter', 'year-document']],
    [
      'store',
      [
        'amounts',
        'clipboard-lines',
        'dates',
        'records',
        'year-format',
        ...STORE_MODULES.filter((name) => !['store', 'read-only-view'].includes(name)),
      ],
    ],
    ['dom', []],
    ['view-state', ['year-format']],
    ['summary-bar', ['amounts', 'dom']],
    ['date-picker', ['dates', 'dom', 'year-format']],
    ['drawn-fields', []],
    ['svg-marks', ['amounts', 'chart-scale']],
    ['month-charts', ['chart-scale', 'chart-text', 'svg-marks', 'year-format']],
    ['category-charts', ['chart-text', 'svg-marks']],
    ['chart-readout', []],
    [
      'year-charts',
      ['category-charts', 'chart-readout', 'chart-text', 'dom', 'month-charts', 'year-format'],
    ],
    ['overview-charts', ['chart-model', 'store', 'year-charts']],
    ['printed-charts', ['dom']],
    [
      'renderer',
      [
        'amounts',
        'date-picker',
        'dates',
        'dom',
        'drawn-fields',
        'overview-charts',
        'records',
        'store',
        'summary-bar',
        'sums',
        'view-state',
        'year-format',
      ],
    ],
    ['tab-keys', ['dom', 'keymap', 'view-state']],
    ['print-pages', []],
    ['print-tables', ['amounts', 'dates', 'dom', 'summary-bar']],
    ['printout', ['dom', 'print-pages', 'print-tables', 'year-format']],
    [
      'print-export',
      ['dom', 'keymap', 'overview-charts', 'printed-charts', 'printout', 'store', 'view-state'],
    ],
    ['dialogs', ['keymap']],
    ['year-folder', ['dom', 'store']],
    ['computer-name-setting', ['dom', 'store']],
    [
      'settings',
      ['amounts', 'computer-name-setting', 'dialogs', 'dom', 'records', 'store', 'year-folder'],
    ],
    ['new-year', ['amounts', 'dialogs', 'dom', 'store']],
    ['conflict-panel', ['amounts', 'dialogs', 'dom', 'records', 'store', 'year-format']],
    [
      'search',
      [
        'amounts',
        'dom',
        'drawn-fields',
        'keymap',
        'renderer',
        'store',
        'view-state',
        'year-search',
      ],
    ],
    ['rain', []],
    ['description-tooltips', []],
    ['status-line', ['store']],
    ['page-recovery', ['store']],
    ['first-start', ['dialogs', 'settings']],
    ['keymap', []],
    ['engine-undo', []],
    ['redraw', ['renderer', 'store', 'view-state']],
    ['sheet-edits', ['amounts', 'redraw', 'renderer', 'store', 'view-state']],
    ['toolbar', ['keymap', 'redraw', 'renderer', 'store', 'view-state', 'year-format']],
    [
      'sheet-input',
      ['drawn-fields', 'grid-keys', 'renderer', 'sheet-edits', 'store', 'toolbar', 'view-state'],
    ],
    ['clipboard', ['clipboard-lines', 'redraw', 'store']],
    ['typing-watch', ['date-picker']],
    [
      'app',
      [
        'clipboard',
        'conflict-panel',
        'dates',
        'description-tooltips',
        'dom',
        'drawn-fields',
        'engine-undo',
        'first-start',
        'new-year',
        'page-recovery',
        'print-export',
        'rain',
        'redraw',
        'search',
        'settings',
        'sheet-edits',
        'sheet-input',
        'status-line',
        'store',
        'tab-keys',
        'toolbar',
        'typing-watch',
        'view-state',
      ],
    ],
  ];
  for (const [name, allowed] of layers) {
    test(`${name} imports only from below it`, () => {
      const beyond = importsOf(name).filter((imported) => !allowed.includes(imported));
      assert.deepEqual(beyond, [], `${name}.js imports ${beyond.join(', ')}`);
    });
  }

  test('every store module has its place in the layers', () => {
    const placed = new Set(layers.map(([name]) => name));
    assert.deepEqual(
      STORE_MODULES.filter((name) => !placed.has(name)),
      [],
    );
  });
});

// The names each module takes from `from`, re-exports included; '*' for a
// namespace or dynamic import, which takes them all.
function namesTakenFrom(name, from) {
  const text = source(name);
  const names = new Set();
  const braces = new RegExp(
    `(?:import|export)\\s*\\{([^}]*)\\}\\s*from\\s*'\\./${from}\\.js'`,
    'g',
  );
  for (const match of text.matchAll(braces)) {
    for (const item of match[1].split(',')) {
      const imported = item.trim().split(/\s+as\s+/)[0];
      if (imported) names.add(imported);
    }
  }
  const whole = new RegExp(
    `(?:(?:import|export)\\s*\\*[^'"]*from\\s*|import\\s*\\(\\s*)'\\./${from}\\.js'`,
  );
  if (whole.test(text)) names.add('*');
  return names;
}

describe('what only the store may reach', () => {
  // [module, name, the only modules that may take it]
  const guarded = [
    // A change is counted for its save only by the gateway, which has also
    // taken its undo step and will tell what changed.
    ['save-scheduler', 'changeHappened', ['change-gateway']],
    ['year-document', 'putDocument', ['change-gateway']],
    ['undo-history', 'takeStep', ['change-gateway']],
    ['undo-history', 'stepBack', ['change-gateway']],
    ['undo-history', 'stepForward', ['change-gateway']],
    // The live document, past its read-only view, for the store's own modules.
    ['year-document', 'liveDocument', STORE_MODULES],
    // Only the benchmarks turn the views off.
    ['year-document', 'handOutReadOnlyViews', []],
  ];
  for (const [from, name, allowed] of guarded) {
    test(`${from}'s ${name} is taken only by ${allowed.join(', ') || 'no module'}`, () => {
      const takers = MODULES.filter(
        (module) => module !== from && !allowed.includes(module),
      ).filter((module) => {
        const names = namesTakenFrom(module, from);
        return names.has(name) || names.has('*');
      });
      assert.deepEqual(takers, []);
    });
  }

  // A re-export would hand a guarded name to every module that imports the
  // one re-exporting it.
  test('no module hands a guarded name on', () => {
    const handing = [];
    for (const [from, name] of guarded) {
      const exporting = new RegExp(`export\\s*\\{[^}]*\\b${name}\\b`);
      for (const module of MODULES) {
        if (module !== from && exporting.test(source(module))) handing.push(`${module}: ${name}`);
      }
    }
    assert.deepEqual(handing, []);
  });

  test('no module offers to schedule a save', () => {
    const offering = MODULES.filter((module) =>
      /export\s+(?:async\s+)?(?:function|const|let)\s+scheduleSave\b|export\s*\{[^}]*\bscheduleSave\b/.test(
        source(module),
      ),
    );
    assert.deepEqual(offering, []);
    assert.equal('scheduleSave' in store, false);
  });
});

describe('the year document, from outside the store', () => {
  const entry = () => store.getEntry('inkomst', 0, 'jan');
  const savingsEntry = () => store.getEntry('spar_uttag', 0);
  // [what, an attempt through what getData and getEntry hand out]
  const attempts = [
    ['assign a field of an entry', () => (entry().amount = 5)],
    [
      'assign a field found through getData',
      () => (store.getData().months.jan.inkomst[0].desc = 'x'),
    ],
    ['add a field to an entry', () => (entry().note = 'x')],
    [
      'push a row',
      () => store.getData().months.jan.inkomst.push({ desc: '', amount: 0, date: '' }),
    ],
    ['splice rows away', () => store.getData().months.feb.inkomst.splice(0, 3)],
    ['sort a list in place', () => store.getData().categories.reverse()],
    ['delete a month', () => delete store.getData().months.mar],
    ['delete a field of an entry', () => delete savingsEntry().desc],
    ['Object.assign into an entry', () => Object.assign(savingsEntry(), { amount: 9 })],
    ['rename a category', () => (store.getData().categories[0].name = 'Lön')],
    [
      'rename a category taken from a copy of the list',
      () => {
        [...store.getData().categories][1].name = 'Lön';
      },
    ],
    ['replace the months', () => (store.getData().months = {})],
    ['add a link', () => store.getData().links.push({})],
    ['add a template', () => (store.getData().templates.inkomst = { 0: 'Lön' })],
    ['define a field', () => Object.defineProperty(store.getData(), 'note', { value: 'x' })],
    ['change a prototype', () => Object.setPrototypeOf(store.getData().completedMonths, null)],
    ['freeze a list', () => Object.freeze(store.getData().sparSums)],
    [
      "write through a field's descriptor",
      () => {
        Object.getOwnPropertyDescriptor(store.getData(), 'spar').value.uttag = [];
      },
    ],
    [
      'write through Object.values',
      () => {
        Object.values(store.getData().months)[0].inkomst = [];
      },
    ],
  ];

  for (const [what, attempt] of attempts) {
    test(`${what}: refused, and the document is as it was`, async () => {
      installFakeHost();
      await store.loadData(2026);
      const before = JSON.stringify(store.getData());
      assert.throws(attempt, TypeError);
      assert.equal(JSON.stringify(store.getData()), before);
      await store.flushPendingSave();
    });
  }
});
