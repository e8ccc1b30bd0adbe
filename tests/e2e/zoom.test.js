// The "Visa" menu's zoom in the real app: the keys reach GTK's accelerators
// through X, the engine's own zoom makes every CSS pixel larger, the settings
// record keeps the level over a restart, the window grows to hold the page,
// and the rain the host draws stays in the strips the page leaves open.
import { after, describe, test } from 'node:test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { ensureDisplay, launchApp, sleep, waitFor, xdotool } from './harness.js';
import { READY_MONTH, homeWithYears } from './ui-page.js';

const run = promisify(execFile);
const SETTINGS = 'settings.json';
let app;

const innerWidth = () => app.script('return innerWidth');
const storedZoom = () => JSON.parse(app.readData(SETTINGS)).zoom;

async function windowSize() {
  const geometry = await xdotool('getwindowgeometry', await app.windowId());
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).map(Number);
  return { width, height };
}

// Waits for the page's CSS width to settle near `expected`.
function widthNear(expected, message) {
  return waitFor(async () => Math.abs((await innerWidth()) - expected) <= 1, {
    message: `${message}: a CSS width near ${expected}`,
  });
}

describe('zoom', () => {
  after(async () => {
    await app?.quit();
  });

  test('Ctrl+plus twice makes the CSS width smaller by 1.2, kept over a restart; Ctrl+0 restores it', async () => {
    const { home } = homeWithYears([]);
    app = await launchApp({ home, ready: READY_MONTH });
    const normal = await innerWidth();
    const { width: windowWidth } = await windowSize();
    assert.ok(Math.abs(normal - windowWidth) <= 1, `at 100 % ${normal} CSS px fill the window`);

    await app.xkey('ctrl+plus');
    await widthNear(normal / 1.1, 'one step in');
    await app.xkey('ctrl+plus');
    await widthNear(normal / 1.2, 'two steps in');
    await waitFor(() => storedZoom() === 1.2, { message: 'the zoom in the settings record' });
    // The rest of the record is as it was.
    assert.equal(JSON.parse(app.readData(SETTINGS)).theme, 'light');

    await app.quit();
    app = await launchApp({ home, ready: READY_MONTH });
    await widthNear(normal / 1.2, 'after a restart');

    await app.xkey('ctrl+0');
    await widthNear(normal, 'normal size');
    await waitFor(() => !('zoom' in JSON.parse(app.readData(SETTINGS))), {
      message: 'no zoom member at the normal size',
    });
    await app.quit();
    app = null;
  });

  test('the other keys: Ctrl+minus, Ctrl+= and the keypad plus, within 70 %', async () => {
    const { home } = homeWithYears([], { zoom: 0.8 });
    app = await launchApp({ home, ready: READY_MONTH });
    const { width } = await windowSize();
    await widthNear(width / 0.8, 'at 80 % from the record');
    await app.xkey('ctrl+minus');
    await widthNear(width / 0.7, 'one step out');
    await app.xkey('ctrl+minus');
    await sleep(300);
    await widthNear(width / 0.7, 'no further than 70 %');
    await app.xkey('ctrl+equal');
    await widthNear(width / 0.8, 'Ctrl+= zooms in');
    await app.xkey('ctrl+KP_Add');
    await widthNear(width / 0.9, 'the keypad plus zooms in');
    await waitFor(() => storedZoom() === 0.9, { message: '90 % in the record' });
    await app.quit();
    app = null;
  });

  test('at 200 % the window grows to show the whole toolbar', async () => {
    const { home } = homeWithYears([], { zoom: 1.9 });
    app = await launchApp({ home, ready: READY_MONTH });
    await app.xkey('ctrl+plus');
    await app.xkey('ctrl+plus');
    await waitFor(() => storedZoom() === 2, { message: '200 % in the record, and no further' });
    const size = await waitFor(
      async () => {
        const now = await windowSize();
        return now.width >= 1800 && now.height >= 1000 ? now : null;
      },
      { message: 'the window at its least size for 200 %' },
    );
    const toolbar = await app.script(`
      const bar = document.getElementById('toolbar');
      const edges = [...bar.querySelectorAll('*')]
        .map((el) => el.getBoundingClientRect())
        .filter((r) => r.width > 0 && r.height > 0);
      return {
        innerWidth, innerHeight,
        right: Math.max(...edges.map((r) => r.right)),
        bottom: Math.max(...edges.map((r) => r.bottom)),
        overflows: bar.scrollWidth > bar.clientWidth,
      };`);
    assert.ok(
      Math.abs(toolbar.innerWidth * 2 - size.width) <= 2,
      `the page is at 200 %: ${toolbar.innerWidth} CSS px in ${size.width}`,
    );
    assert.equal(toolbar.overflows, false, 'the toolbar scrolls nothing out of sight');
    assert.ok(toolbar.right <= toolbar.innerWidth, `its right edge ${toolbar.right} is shown`);
    assert.ok(toolbar.bottom <= toolbar.innerHeight, `its lower edge ${toolbar.bottom} is shown`);
    await app.quit();
    app = null;
  });

  test('at 150 % the rain stays in the strips beside and under the summary bar', async () => {
    app = await launchApp({ home: homeWithYears([]).home, ready: READY_MONTH });
    // The menu bar is not zoomed; at 100 % the page's height is exact.
    const menu = (await windowSize()).height - (await app.script('return innerHeight'));
    const zoom = 1.5;
    for (let step = 0; step < 5; step += 1) await app.xkey('ctrl+plus');
    await waitFor(() => storedZoom() === zoom, { message: '150 % in the record' });
    // The window grows to its least size at 150 % (1350 px) after the zoom.
    const { width, height } = await waitFor(
      async () => {
        const now = await windowSize();
        return now.width >= 1350 ? now : null;
      },
      { message: 'the window at its least width for 150 %' },
    );
    await widthNear(width / zoom, 'the page at 150 %');
    const page = height - menu;
    const env = { ...process.env, DISPLAY: await ensureDisplay() };
    const window = await app.windowId();
    const shoot = async () =>
      (
        await run('import', ['-window', window, '-depth', '8', 'rgb:-'], {
          env,
          encoding: 'buffer',
          maxBuffer: 64 * 1024 * 1024,
        })
      ).stdout;
    // The grown window lays the page out anew; its upper half, far above the
    // band, stops changing once that is done.
    const upperHalf = (pixels) => pixels.subarray(0, (menu + (page >> 1)) * width * 3);
    let previous = await shoot();
    await waitFor(
      async () => {
        const next = await shoot();
        const settled = upperHalf(next).equals(upperHalf(previous));
        previous = next;
        return settled;
      },
      { interval: 300, message: 'the page laid out at 150 %' },
    );
    const layout = await app.script(`
      const box = (el) => { const r = el.getBoundingClientRect(); const s = getComputedStyle(el);
        const o = s.outlineStyle === 'none' ? 0 : parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset);
        return { left: r.left - o, top: r.top - o, right: r.right + o, bottom: r.bottom + o }; };
      return { bar: box(document.getElementById('bottom-banner')),
               toolbar: box(document.getElementById('toolbar')) };`);
    // In window pixels: the bar's box, and the open rows under it.
    const bar = {
      left: Math.floor(layout.bar.left * zoom),
      top: Math.floor(layout.bar.top * zoom),
      right: Math.ceil(layout.bar.right * zoom),
      bottom: Math.ceil(layout.bar.bottom * zoom),
    };
    assert.ok(page - bar.bottom >= 3, `a strip of ${page - bar.bottom} px under the bar`);
    const toolbarBottom = Math.ceil(layout.toolbar.bottom * zoom);
    const background = await app.script(
      'return getComputedStyle(document.body).backgroundColor.match(/\\d+/g).map(Number)',
    );
    let first = null;
    let under = 0;
    let over = 0;
    let above = 0;
    for (let shot = 0; shot < 6; shot += 1) {
      const stdout = await shoot();
      const tinted = (x, y) => {
        const i = ((y + menu) * width + x) * 3;
        return [0, 1, 2].some((c) => stdout[i + c] !== background[c]);
      };
      for (let y = bar.bottom; y < page; y += 1) {
        for (let x = 0; x < width; x += 1) if (tinted(x, y)) under += 1;
      }
      // The bar's own pixels are the page's; only what changes between shots
      // would be the rain's, so the bar is read against the first shot below.
      if (shot === 0) {
        first = stdout;
      } else {
        for (let y = bar.top; y < bar.bottom; y += 2) {
          for (let x = bar.left; x < bar.right; x += 2) {
            const i = ((y + menu) * width + x) * 3;
            if (stdout.compare(first, i, i + 3, i, i + 3) !== 0) over += 1;
          }
        }
        for (let y = 0; y < toolbarBottom; y += 2) {
          for (let x = 0; x < width; x += 2) {
            const i = ((y + menu) * width + x) * 3;
            if (stdout.compare(first, i, i + 3, i, i + 3) !== 0) above += 1;
          }
        }
      }
      await sleep(700);
    }
    assert.ok(under > 0, 'digits fell in the strip under the bar');
    assert.equal(over, 0, `the summary bar changed in ${over} pixels`);
    assert.equal(above, 0, `the page above the band changed in ${above} pixels`);
  });
});
