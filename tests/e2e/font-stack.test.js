// The look's preferred monospaced families come first only where the desktop
// has them: a home whose font configuration adds one (a stand-in font given
// that family name) gets it ahead of the stack the style sheet names.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchApp } from './harness.js';
import { READY_MONTH, homeWithYears } from './ui-page.js';

const STAND_IN = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

function addFamily(home, family) {
  const fonts = path.join(home, 'fonts');
  fs.mkdirSync(fonts, { recursive: true });
  const file = path.join(fonts, 'stand-in.ttf');
  fs.copyFileSync(STAND_IN, file);
  const config = path.join(home, '.config', 'fontconfig');
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(
    path.join(config, 'fonts.conf'),
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>${fonts}</dir>
  <match target="scan">
    <test name="file"><string>${file}</string></test>
    <edit name="family" mode="assign" binding="same"><string>${family}</string></edit>
  </match>
</fontconfig>
`,
  );
}

const bodyFont = (app) => app.script('return getComputedStyle(document.body).fontFamily');

describe('monospaced font stack', () => {
  const apps = [];
  after(async () => {
    for (const app of apps) await app.quit();
  });

  test('a desktop without the preferred families gets the style sheet’s stack', async () => {
    const app = await launchApp({ home: homeWithYears().home, ready: READY_MONTH });
    apps.push(app);
    assert.match(await bodyFont(app), /^"?Courier New"?, monospace$/);
  });

  test('an installed preferred family comes first, and the fields use it', async () => {
    const { home } = homeWithYears();
    addFamily(home, 'Cascadia Code');
    const app = await launchApp({ home, ready: READY_MONTH });
    apps.push(app);
    assert.match(await bodyFont(app), /^"?Cascadia Code"?, "?Courier New"?, monospace$/);
    // The stand-in is proportional: a narrow and a wide letter differ in width,
    // which no monospaced font of the rest of the stack would show.
    const widths = await app.script(`
      const probe = document.createElement('span');
      probe.style.font = getComputedStyle(document.querySelector('input.cell-desc')).font;
      document.body.append(probe);
      const width = (text) => { probe.textContent = text; return probe.getBoundingClientRect().width; };
      const result = [width('iiiiiiiiii'), width('MMMMMMMMMM')];
      probe.remove();
      return result;`);
    assert.ok(widths[1] > widths[0] * 1.5, `widths ${widths}`);
  });
});
