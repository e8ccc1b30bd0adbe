// Both palettes read back through computed styles in the real app: the dark
// one applied at start from the stored theme, the light one for "light", any
// other value and no attribute at all.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchApp, makeHomeWith } from './harness.js';

// [selector, property, light, dark]. Fixed colours appear with the same value twice.
const COLOURS = [
  ['body', 'background-color', 'rgb(240, 240, 240)', 'rgb(10, 10, 10)'],
  ['body', 'color', 'rgb(17, 17, 17)', 'rgb(208, 208, 208)'],
  ['.dash-title', 'color', 'rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
  ['.tab.active', 'color', 'rgb(37, 114, 71)', 'rgb(0, 204, 102)'],
  ['.tab[data-view="feb"]', 'color', 'rgb(100, 100, 100)', 'rgb(139, 139, 139)'],
  ['.tab[data-view="tot"]', 'color', 'rgb(139, 32, 32)', 'rgb(224, 82, 82)'],
  ['.tab-bar', 'border-bottom-color', 'rgb(204, 204, 204)', 'rgb(51, 51, 51)'],
  ['.toolbar', 'background-color', 'rgb(232, 232, 232)', 'rgb(20, 20, 20)'],
  ['#btn-clear', 'color', 'rgb(178, 58, 58)', 'rgb(255, 68, 68)'],
  ['.cat-total', 'color', 'rgb(37, 114, 71)', 'rgb(0, 204, 102)'],
  ['.cat-header', 'color', 'rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
  ['.month-complete-btn', 'border-top-color', 'rgb(204, 204, 204)', 'rgb(51, 51, 51)'],
  ['.summary-bar', 'background-color', 'rgb(42, 42, 42)', 'rgb(224, 224, 224)'],
  ['.summary-bar', 'color', 'rgb(255, 255, 255)', 'rgb(17, 17, 17)'],
  ['.summary-bar', 'border-top-color', 'rgb(102, 102, 102)', 'rgb(102, 102, 102)'],
  ['.summary-item.kvar strong', 'color', 'rgb(163, 212, 181)', 'rgb(26, 92, 58)'],
  ['.summary-item.ut strong', 'color', 'rgb(255, 107, 107)', 'rgb(176, 42, 42)'],
  ['.cell-desc:focus', 'color', 'rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
  // The focused cell is the selected cell, and the selection highlight wins over focus.
  ['.cell-desc:focus', 'background-color', 'rgb(214, 234, 255)', 'rgb(13, 40, 24)'],
  ['.cell-desc:focus', 'border-bottom-color', 'rgb(37, 114, 71)', 'rgb(0, 204, 102)'],
  ['.overlay-box', 'background-color', 'rgb(240, 240, 240)', 'rgb(10, 10, 10)'],
];

let app;

// Fields and buttons ease colour changes over 0.15 s: the colours are read
// once every running fade has ended, as neither palette holds mid-fade.
async function readColours() {
  return app.asyncScript(
    `const [colours, done] = arguments;
     Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => {})))
       .then(() => done(colours.map(([selector, property]) => {
             const element = document.querySelector(selector);
             return element ? getComputedStyle(element).getPropertyValue(property) : 'missing ' + selector;
         })));`,
    COLOURS,
  );
}

describe('palettes', () => {
  before(async () => {
    const backup = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-theme-'));
    app = await launchApp({
      home: makeHomeWith({
        'settings.json': JSON.stringify({ backup_path: backup, theme: 'dark' }),
      }),
      ready: "return !!document.querySelector('.month-grid')",
    });
    // Something to show in the KVAR and TOTAL UT items, and a focused field.
    await app.click('#content input[data-cat="inkomst"][data-row="0"][data-field="amount"]');
    await app.typeKeys('5\n');
    await app.click('#content input[data-cat="spar"][data-row="0"][data-field="desc"]');
  });

  after(async () => {
    await app?.quit();
  });

  test('the stored dark theme at start', async () => {
    assert.equal(
      await app.script('return document.documentElement.getAttribute("data-theme")'),
      'dark',
    );
    assert.deepEqual(
      await readColours(),
      COLOURS.map((row) => row[3]),
    );
    const font = await app.script('return getComputedStyle(document.body).fontFamily');
    assert.match(font, /^"?Courier New"?, monospace$/);
  });

  for (const [name, value] of [
    ['light', 'light'],
    ['another value', 'blue'],
    ['no attribute', null],
    ['dark again', 'dark'],
  ]) {
    test(`data-theme: ${name}`, async () => {
      await app.script(
        `const root = document.documentElement;
                 if (arguments[0] === null) root.removeAttribute('data-theme'); else root.setAttribute('data-theme', arguments[0]);
                 document.querySelector('#content input[data-cat="spar"][data-row="0"][data-field="desc"]').focus();`,
        value,
      );
      const column = value === 'dark' ? 3 : 2;
      assert.deepEqual(
        await readColours(),
        COLOURS.map((row) => row[column]),
      );
    });
  }
});
