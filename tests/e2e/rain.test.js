// The rain backdrop in the real app, read from the window's pixels: the host
// draws it in the strips the frame leaves open below the toolbar, in the
// theme's colours, never over the summary bar or anything above the band;
// presses pass through it, and it goes on after the window was hidden.
import { after, before, describe, test } from 'node:test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { ensureDisplay, launchApp, sleep, waitFor, xdotool } from './harness.js';
import { READY_MONTH, hostEvent, homeWithYears, inPage } from './ui-page.js';

const run = promisify(execFile);
let app;

// The window's pixels as {width, height, at(x, y) → [r, g, b]}, in page
// coordinates: the menu bar above the page is left out.
async function windowPixels() {
  const window = await app.windowId();
  const env = { ...process.env, DISPLAY: await ensureDisplay() };
  const geometry = await xdotool('getwindowgeometry', window);
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).map(Number);
  const { stdout } = await run('import', ['-window', window, '-depth', '8', 'rgb:-'], {
    env,
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  const inner = await app.script('return innerHeight');
  const menu = height - inner;
  return {
    width,
    height: inner,
    at(x, y) {
      const i = ((y + menu) * width + x) * 3;
      return [stdout[i], stdout[i + 1], stdout[i + 2]];
    },
  };
}

// Where things stand on the page, in whole pixels.
const layout = () =>
  app.script(`
    // A box with its outline, which the page draws beside it.
    const box = (el) => { const r = el.getBoundingClientRect(); const s = getComputedStyle(el);
      const o = s.outlineStyle === 'none' ? 0 : parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset);
      return { left: Math.floor(r.left - o), top: Math.floor(r.top - o),
               right: Math.ceil(r.right + o), bottom: Math.ceil(r.bottom + o) }; };
    return { bar: box(document.getElementById('bottom-banner')),
             toolbar: box(document.getElementById('toolbar')),
             width: document.documentElement.clientWidth, height: innerHeight };`);

// Screenshots a second or so apart: every pixel of `area` that differs from
// the page's background in any of them, with the colours it took.
async function tinted(area, shots = 6) {
  const background = await app.script(
    'return getComputedStyle(document.body).backgroundColor.match(/\\d+/g).map(Number)',
  );
  const found = [];
  for (let shot = 0; shot < shots; shot += 1) {
    const pixels = await windowPixels();
    for (let y = area.top; y < area.bottom; y += 1) {
      for (let x = area.left; x < area.right; x += 1) {
        const colour = pixels.at(x, y);
        if (colour.some((channel, i) => channel !== background[i])) found.push({ x, y, colour });
      }
    }
    await sleep(700);
  }
  return found;
}

async function chooseTheme(id) {
  await hostEvent(app, 'open-settings');
  await app.click(`#${id}`);
  await waitFor(
    async () =>
      (await app.script('return document.documentElement.dataset.theme')) ===
      id.replace('theme-', ''),
    { message: `the theme of ${id}` },
  );
  await app.click('#settings-close-btn');
}

describe('rain backdrop', () => {
  before(async () => {
    const { home } = homeWithYears([]);
    app = await launchApp({ home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test('digits fall in the strip under the summary bar, faintly, in the light grey', async () => {
    const { bar, height, width } = await layout();
    assert.ok(height - bar.bottom >= 2, `a strip of ${height - bar.bottom} px under the bar`);
    const found = await tinted({ left: 0, top: bar.bottom, right: width, bottom: height });
    assert.ok(found.length > 0, 'digits showed under the bar within a few seconds');
    for (const { colour } of found) {
      // #c0c0c0 at 6 % over #f0f0f0 darkens a pixel by 3 levels at the most;
      // a level either way is the rounding of the veils.
      assert.ok(
        colour.every((c) => c >= 236 && c <= 241),
        `a faint grey: ${colour}`,
      );
      assert.equal(new Set(colour).size, 1, `grey: ${colour}`);
    }
  });

  test('nothing is drawn over the summary bar or above the band', async () => {
    const { bar, toolbar, width } = await layout();
    const first = await windowPixels();
    const areas = [
      {
        name: 'the summary bar',
        left: bar.left,
        top: bar.top,
        right: bar.right,
        bottom: bar.bottom,
      },
      { name: 'above the band', left: 0, top: 0, right: width, bottom: toolbar.bottom },
    ];
    for (let shot = 0; shot < 4; shot += 1) {
      await sleep(600);
      const later = await windowPixels();
      for (const area of areas) {
        let changed = 0;
        for (let y = area.top; y < area.bottom; y += 2) {
          for (let x = area.left; x < area.right; x += 2) {
            if (later.at(x, y).join() !== first.at(x, y).join()) changed += 1;
          }
        }
        assert.equal(changed, 0, `${area.name} changed in ${changed} pixels`);
      }
    }
  });

  test('in the dark theme the digits are green, and a status line moves the strips', async () => {
    await chooseTheme('theme-dark');
    try {
      const { bar, height, width } = await layout();
      const found = await tinted({ left: 0, top: bar.bottom, right: width, bottom: height });
      // New digits are green; what the light theme left fades out in grey.
      assert.ok(
        found.some(({ colour: [r, g] }) => g - r >= 2),
        'green digits showed under the bar',
      );
      for (const { colour } of found) {
        const [r, g, b] = colour;
        assert.ok(r <= g + 1 && b <= g + 1, `green or grey: ${colour}`);
      }

      // A status line under the bar: digits show in the row between the two,
      // and the line itself stays as the page draws it.
      await inPage(app, (store) =>
        store.reportStatus({ topic: 'rain-test', level: 'error', text: 'En rad' }),
      );
      const line = await waitFor(
        async () => {
          const box = await app.script(
            `const r = document.getElementById('status-line').getBoundingClientRect();
             return r.height > 0 ? { top: Math.ceil(r.top), bottom: Math.floor(r.bottom) } : null;`,
          );
          return box;
        },
        { message: 'the status line' },
      );
      const moved = await layout();
      assert.ok(line.top - moved.bar.bottom >= 2, 'a row between the bar and the line');
      const between = await tinted(
        { left: 0, top: moved.bar.bottom, right: width, bottom: line.top },
        10,
      );
      assert.ok(between.length > 0, 'digits showed between the bar and the line');
    } finally {
      await inPage(app, (store) => store.reportStatus({ topic: 'rain-test', level: 'clear' }));
      await chooseTheme('theme-light');
    }
  });

  test('a press on the page passes through the backdrop', async () => {
    const window = await app.windowId();
    const target = await app.script(
      `const cell = document.querySelector('input[data-field="amount"]');
       cell.id = 'rain-press-target';
       const r = cell.getBoundingClientRect();
       return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    );
    const geometry = await xdotool('getwindowgeometry', window);
    const height = Number(/Geometry: \d+x(\d+)/.exec(geometry)[1]);
    const menu = height - (await app.script('return innerHeight'));
    await xdotool('mousemove', '--window', window, String(target.x), String(target.y + menu));
    await xdotool('click', '1');
    await waitFor(
      async () => (await app.script('return document.activeElement?.id')) === 'rain-press-target',
      { message: 'the pressed cell takes the focus' },
    );
  });

  test('after the window was hidden, the digits go on falling', async () => {
    const window = await app.windowId();
    await xdotool('windowunmap', '--sync', window);
    await sleep(500);
    await xdotool('windowmap', '--sync', window);
    const { bar, height, width } = await layout();
    const found = await tinted({ left: 0, top: bar.bottom, right: width, bottom: height });
    assert.ok(found.length > 0, 'digits showed again after the window came back');
  });
});
