// The interface's modules stand in layers, arrows one way: the pure model
// (the year's format, amounts, sums, dates) ← the store's modules ←
// the drawing (renderer and the sheets) ← input and app, with settings and
// rain beside app.
// Only the store changes the year document, every change through its one
// gateway: what it hands out refuses writes, and the gateway alone takes
// undo steps, puts documents in place and has changes saved. Only the save
// scheduler and the sync write the year file. Imports are read from the
// sources, since a cycle would still load.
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
  'kept-copies',
  'new-year-offer',
  'read-only-view',
  'relation-commands',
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
  'year-reading',
  'year-set-aside',
  'year-sync',
  'sync-conflicts',
  'sync-clock',
  'year-gone',
  'year-versions',
];

// The sync: the year kept in step with other computers. With the save
// scheduler, the only modules that write the year file.
const SYNC_MODULES = ['revision-head', 'sync-clock', 'sync-conflicts', 'year-gone', 'year-sync'];

// The store's inside: the document itself, its one gateway, and the
// commands' own modules. The page reaches them only through store.js.
const STORE_INSIDE = [
  'change-gateway',
  'derived-amounts',
  'document-cells',
  'read-only-view',
  'relation-commands',
  'relations',
  'year-document',
];

// The pure model: no page, no host.
const PURE_MODEL = [
  'amounts',
  'chart-model',
  'chart-scale',
  'chart-text',
  'clipboard-lines',
  'dates',
  'export-model',
  'grid-keys',
  'next-year',
  'records',
  'sums',
  'year-format',
  'year-merge',
  'year-revision',
  'year-search',
  'year-text',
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
    ['year-reading', ['host-adapter', 'year-format', 'year-text']],
    [
      'kept-copies',
      ['change-gateway', 'host-adapter', 'status-hub', 'year-document', 'year-reading'],
    ],
    [
      'new-year-offer',
      ['change-gateway', 'host-adapter', 'next-year', 'year-document', 'year-reading'],
    ],
    [
      'year-files',
      [
        'change-gateway',
        'host-adapter',
        'kept-copies',
        'new-year-offer',
        'records',
        'revision-head',
        'save-scheduler',
        'status-hub',
        'sums',
        'undo-history',
        'year-document',
        'year-format',
        'year-gone',
        'year-reading',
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
        'year-reading',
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
    [
      'year-versions',
      [
        'host-adapter',
        'kept-copies',
        'save-scheduler',
        'sums',
        'undo-history',
        'year-files',
        'year-reading',
      ],
    ],
    ['year-output', ['change-gateway', 'export-model', 'host-adapter', 'year-document']],
    [
      'relation-commands',
      [
        'change-gateway',
        'derived-amounts',
        'document-cells',
        'records',
        'year-document',
        'year-format',
      ],
    ],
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
    ['overview-charts', ['chart-model', 'host-adapter', 'store', 'year-charts', 'year-reading']],
    ['printed-charts', ['dom']],
    ['selection-marks', ['drawn-fields', 'store']],
    ['deferred-rows', ['selection-marks']],
    ['sheet-rows', ['amounts', 'dates', 'deferred-rows', 'dom', 'records', 'store', 'year-format']],
    [
      'month-sheet',
      [
        'amounts',
        'date-picker',
        'deferred-rows',
        'dom',
        'records',
        'sheet-rows',
        'store',
        'summary-bar',
        'sums',
        'year-format',
      ],
    ],
    ['savings-sheet', ['records', 'sheet-rows', 'summary-bar', 'sums', 'year-format']],
    [
      'overview-sheet',
      ['amounts', 'dom', 'overview-charts', 'store', 'summary-bar', 'sums', 'year-format'],
    ],
    [
      'commit-display',
      [
        'amounts',
        'date-picker',
        'records',
        'sheet-rows',
        'store',
        'summary-bar',
        'sums',
        'view-state',
        'year-format',
      ],
    ],
    [
      'renderer',
      [
        'deferred-rows',
        'month-sheet',
        'overview-sheet',
        'savings-sheet',
        'selection-marks',
        'sheet-rows',
        'store',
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
      [
        'dom',
        'host-adapter',
        'keymap',
        'overview-charts',
        'printed-charts',
        'printout',
        'store',
        'view-state',
        'year-output',
      ],
    ],
    ['dialogs', ['keymap']],
    ['year-folder', ['dom', 'host-adapter', 'store']],
    ['computer-name-setting', ['dom', 'revision-head']],
    ['data-folder-setting', ['dom', 'host-adapter', 'store']],
    [
      'settings',
      [
        'amounts',
        'computer-name-setting',
        'data-folder-setting',
        'dialogs',
        'dom',
        'records',
        'store',
        'year-folder',
      ],
    ],
    ['new-year', ['amounts', 'dialogs', 'dom', 'store']],
    [
      'conflict-panel',
      ['amounts', 'dialogs', 'dom', 'records', 'store', 'year-format', 'year-sync'],
    ],
    [
      'search',
      [
        'amounts',
        'deferred-rows',
        'dom',
        'drawn-fields',
        'keymap',
        'store',
        'view-state',
        'year-search',
      ],
    ],
    ['rain', []],
    ['description-tooltips', []],
    ['status-line', ['host-adapter', 'status-hub', 'store']],
    ['page-recovery', ['save-scheduler', 'store', 'year-files']],
    ['first-start', ['dialogs', 'settings']],
    ['keymap', []],
    ['engine-undo', []],
    ['redraw', ['renderer', 'store', 'view-state']],
    [
      'sheet-edits',
      [
        'amounts',
        'commit-display',
        'month-sheet',
        'redraw',
        'renderer',
        'sheet-rows',
        'store',
        'view-state',
      ],
    ],
    [
      'toolbar',
      [
        'host-adapter',
        'keymap',
        'redraw',
        'renderer',
        'sheet-rows',
        'store',
        'view-state',
        'year-format',
      ],
    ],
    [
      'sheet-input',
      [
        'commit-display',
        'drawn-fields',
        'grid-keys',
        'renderer',
        'sheet-edits',
        'sheet-rows',
        'store',
        'toolbar',
        'view-state',
        'year-format',
      ],
    ],
    ['clipboard', ['clipboard-lines', 'redraw', 'store']],
    ['typing-watch', ['date-picker']],
    [
      'app',
      [
        'clipboard',
        'conflict-panel',
        'data-folder-setting',
        'dates',
        'description-tooltips',
        'dom',
        'drawn-fields',
        'engine-undo',
        'first-start',
        'host-adapter',
        'new-year',
        'page-recovery',
        'print-export',
        'rain',
        'redraw',
        'revision-head',
        'search',
        'settings',
        'sheet-edits',
        'sheet-input',
        'status-line',
        'store',
        'tab-keys',
        'toolbar',
        'typing-watch',
        'undo-history',
        'view-state',
        'year-format',
        'year-sync',
      ],
    ],
  ];
  for (const [name, allowed] of layers) {
    test(`${name} imports only from below it`, () => {
      const beyond = importsOf(name).filter((imported) => !allowed.includes(imported));
      assert.deepEqual(beyond, [], `${name}.js imports ${beyond.join(', ')}`);
    });
  }

  test('every module has its place in the layers', () => {
    const placed = new Set(layers.map(([name]) => name));
    assert.deepEqual(
      MODULES.filter((name) => !placed.has(name)),
      [],
    );
  });

  // The floors hold whatever each row of the table allows.
  test("the store's modules import only the model and each other", () => {
    const below = new Set([...PURE_MODEL, ...STORE_MODULES]);
    const beyond = STORE_MODULES.flatMap((name) =>
      importsOf(name)
        .filter((imported) => !below.has(imported))
        .map((imported) => `${name}: ${imported}`),
    );
    assert.deepEqual(beyond, []);
  });

  test("the page reaches the store's inside only through store.js", () => {
    const reaching = MODULES.filter((name) => !STORE_MODULES.includes(name)).flatMap((name) =>
      importsOf(name)
        .filter((imported) => STORE_INSIDE.includes(imported))
        .map((imported) => `${name}: ${imported}`),
    );
    assert.deepEqual(reaching, []);
  });

  test('no module imports itself, however far round', () => {
    const cycles = [];
    const done = new Set();
    const visit = (name, path) => {
      if (path.includes(name)) {
        cycles.push([...path.slice(path.indexOf(name)), name].join(' → '));
        return;
      }
      if (done.has(name)) return;
      for (const imported of importsOf(name)) visit(imported, [...path, name]);
      done.add(name);
    };
    for (const name of MODULES) visit(name, []);
    assert.deepEqual(cycles, []);
  });

  test('the model imports nothing but the model', () => {
    const beyond = PURE_MODEL.flatMap((name) =>
      importsOf(name)
        .filter((imported) => !PURE_MODEL.includes(imported))
        .map((imported) => `${name}: ${imported}`),
    );
    assert.deepEqual(beyond, []);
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
    // The year file is written by the save scheduler, the sync, and, as
    // it is left for another year, the year's loading.
    ['save-scheduler', 'saveData', SYNC_MODULES],
    ['save-scheduler', 'writeNow', ['year-files', 'year-sync']],
    ['save-scheduler', 'writeOverChanged', ['year-gone']],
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

  test('no module but the save scheduler and the sync names the write of a year file', () => {
    const naming = MODULES.filter(
      (module) => module !== 'save-scheduler' && !SYNC_MODULES.includes(module),
    ).filter((module) => source(module).includes('save_data'));
    assert.deepEqual(naming, []);
  });

  test('the store hands the page no write of its own', () => {
    for (const name of ['saveData', 'writeNow', 'writeOverChanged', 'change', 'liveDocument']) {
      assert.equal(name in store, false, name);
    }
  });

  // Names store.js still hands settings.js, which takes them from there
  // alone: every other module imports them from the module that holds them.
  const SETTINGS_ONLY = [
    'backupStatus',
    'errorText',
    'invokeHost',
    'listenToHost',
    'onStatus',
    'pickFolder',
    'recreateBackupFolder',
    'reportBackup',
    'restoreYearVersion',
    'yearVersions',
  ];
  test('what store.js hands settings.js is taken from there by settings.js alone', () => {
    const takers = MODULES.filter((module) => module !== 'settings').flatMap((module) => {
      const names = namesTakenFrom(module, 'store');
      return SETTINGS_ONLY.filter((name) => names.has(name) || names.has('*')).map(
        (name) => `${module}: ${name}`,
      );
    });
    assert.deepEqual(takers, []);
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
