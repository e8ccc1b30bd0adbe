// The interface's modules stand in layers, arrows one way: calculator ←
// store ← renderer ← app, with settings and rain beside app. Only the store
// writes the year document, so the modules above it never assign a field of
// an entry. Read from the sources, since a cycle would still load.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const source = (name) => readFileSync(new URL(`../../ui/js/${name}.js`, import.meta.url), 'utf8');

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
    ['calculator', ['year-text']],
    ['next-year', ['calculator']],
    ['year-search', ['calculator']],
    ['export-model', ['calculator']],
    ['store', ['calculator', 'export-model', 'next-year']],
    ['dom', []],
    ['view-state', ['calculator']],
    ['summary-bar', ['calculator', 'dom']],
    ['date-picker', ['calculator', 'dom']],
    ['drawn-fields', []],
    [
      'renderer',
      ['calculator', 'date-picker', 'dom', 'drawn-fields', 'store', 'summary-bar', 'view-state'],
    ],
    ['tab-keys', ['dom', 'keymap', 'view-state']],
    ['printout', ['calculator', 'dom', 'summary-bar']],
    ['print-export', ['dom', 'keymap', 'printout', 'store', 'view-state']],
    ['dialogs', ['keymap']],
    ['settings', ['calculator', 'dialogs', 'dom', 'store']],
    ['new-year', ['calculator', 'dialogs', 'dom', 'store']],
    [
      'search',
      [
        'calculator',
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
    ['status-line', ['store']],
    ['page-recovery', ['store']],
    ['first-start', ['dialogs', 'settings']],
    ['keymap', []],
    ['engine-undo', []],
    ['redraw', ['renderer', 'store', 'view-state']],
    ['sheet-edits', ['calculator', 'redraw', 'renderer', 'store', 'view-state']],
    ['toolbar', ['calculator', 'keymap', 'redraw', 'renderer', 'store', 'view-state']],
    [
      'sheet-input',
      ['calculator', 'drawn-fields', 'renderer', 'sheet-edits', 'store', 'toolbar', 'view-state'],
    ],
    ['clipboard', ['calculator', 'redraw', 'store']],
    [
      'app',
      [
        'calculator',
        'clipboard',
        'dom',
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

  // An entry's fields are desc, amount and date; a comparison is no write.
  const ENTRY_WRITE = /\.(?:desc|amount|date)\s*(?:=(?!=)|\+=|-=)/;
  for (const name of [
    'renderer',
    'app',
    'settings',
    'rain',
    'new-year',
    'search',
    'year-search',
    'export-model',
    'printout',
    'print-export',
    'date-picker',
    'drawn-fields',
    'tab-keys',
    'dialogs',
  ]) {
    test(`${name} writes no field of an entry`, () => {
      const writes = source(name)
        .split('\n')
        .map((line, index) => [index + 1, line])
        .filter(([, line]) => ENTRY_WRITE.test(line));
      assert.deepEqual(writes, []);
    });
  }
});
