// The rain backdrop in the real app: one column of digits every 24 px, the
// theme's colours, one timer and one resize handler however often a theme
// change restarts it, presses that pass through the surface, a surface only
// over the band the frame leaves open, and no frames while the window is hidden.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor, xdotool } from './harness.js';
import { READY_MONTH, homeWithYears, hostEvent, inPage } from './ui-page.js';

let app;

// Wraps the page's timer and resize registrations so that the test can count
// what is alive; installed after start-up, so the first animation's timer
// and handler are the ones it did not see start.
const INSTALL_COUNTERS = `
  const live = { intervals: new Map(), cleared: 0, resize: new Set(), removed: 0 };
  const setInterval = window.setInterval.bind(window);
  const clearInterval = window.clearInterval.bind(window);
  const add = window.addEventListener.bind(window);
  const remove = window.removeEventListener.bind(window);
  window.setInterval = (fn, ms, ...rest) => {
    const id = setInterval(fn, ms, ...rest);
    live.intervals.set(id, ms);
    return id;
  };
  window.clearInterval = (id) => {
    if (!live.intervals.delete(id)) live.cleared += 1;
    clearInterval(id);
  };
  window.addEventListener = (type, fn, options) => {
    if (type === 'resize') live.resize.add(fn);
    return add(type, fn, options);
  };
  window.removeEventListener = (type, fn, options) => {
    if (type === 'resize' && !live.resize.delete(fn)) live.removed += 1;
    return remove(type, fn, options);
  };
  window.__rainCounters = live;`;

// Records what the backdrop draws for `arguments[0]` ms: the glyphs of each
// frame ([x, y, glyph, colour, font]; a frame begins with one fill of the
// whole surface, left out once the band has faded to the background) and the
// number of fills.
const RECORD_FRAMES = `
  const [ms, done] = arguments;
  const proto = CanvasRenderingContext2D.prototype;
  const { fillText, fillRect } = proto;
  const frames = [[]];
  let fills = 0;
  proto.fillText = function (text, x, y) {
    frames[frames.length - 1].push([x, y, text, this.fillStyle, this.font]);
    return fillText.apply(this, arguments);
  };
  proto.fillRect = function () {
    fills += 1;
    frames.push([]);
    return fillRect.apply(this, arguments);
  };
  setTimeout(() => {
    Object.assign(proto, { fillText, fillRect });
    const canvas = document.getElementById('rain-canvas');
    done({
      frames: frames.filter((glyphs) => glyphs.length > 0),
      fills,
      width: canvas.width,
      clientWidth: canvas.clientWidth,
      height: canvas.height,
    });
  }, ms);`;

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

  test('digits every 24 px, at most one per column a frame, in the light colours', async () => {
    const record = await app.asyncScript(RECORD_FRAMES, 2500);
    assert.equal(record.width, record.clientWidth, 'the buffer has the displayed size');
    const columns = Math.floor(record.width / 24);
    assert.ok(columns > 40, `a window of ${record.width} px`);
    assert.ok(record.frames.length > 0, 'digits fell through the band in 2.5 s');
    for (const glyphs of record.frames) {
      const xs = glyphs.map(([x]) => x);
      assert.equal(new Set(xs).size, xs.length, 'one digit per column in a frame');
      for (const [x, y, glyph, colour, font] of glyphs) {
        assert.ok(x % 24 === 0 && x / 24 < columns, `column at ${x}`);
        assert.ok(y > 0 && y - 12 < record.height, `a digit at ${y} shows in the band`);
        assert.match(glyph, /^[01]$/);
        assert.equal(colour, '#c0c0c0');
        assert.equal(font, '12px monospace');
      }
    }
  });

  test('the surface covers only the band below the toolbar, and follows it', async () => {
    const band = () =>
      app.script(
        `const surface = document.getElementById('rain-canvas').getBoundingClientRect();
         const toolbar = document.getElementById('toolbar').getBoundingClientRect();
         return { top: surface.top, bottom: surface.bottom, toolbar: Math.floor(toolbar.bottom),
                  window: innerHeight };`,
      );
    const shown = await band();
    assert.equal(shown.top, shown.toolbar);
    assert.equal(shown.bottom, shown.window);
    assert.ok(
      shown.bottom - shown.top < shown.window / 4,
      `a band of ${shown.bottom - shown.top} px`,
    );
    // Everything above the band is painted over by the frame.
    const open = await app.script(
      `const opaque = (el) => getComputedStyle(el).backgroundColor.match(/[\\d.]+/g)?.[3] !== '0';
       return ['.dash-header', '.tab-bar', '#content', '#toolbar']
         .filter((selector) => !opaque(document.querySelector(selector)));`,
    );
    assert.deepEqual(open, []);

    // A status line under the summary bar pushes the toolbar up: the band grows with it.
    await inPage(app, (store) =>
      store.reportStatus({ topic: 'rain-test', level: 'error', text: 'En rad' }),
    );
    await waitFor(async () => (await band()).top < shown.top, { message: 'the band grows' });
    const grown = await band();
    assert.equal(grown.top, grown.toolbar);
    assert.equal(grown.bottom, grown.window);
    await inPage(app, (store) => store.reportStatus({ topic: 'rain-test', level: 'clear' }));
    await waitFor(async () => (await band()).top === shown.top, {
      message: 'the band shrinks back',
    });
  });

  test('three theme changes leave one timer and one resize handler', async () => {
    await app.script(INSTALL_COUNTERS);
    for (const id of ['theme-dark', 'theme-light', 'theme-dark']) await chooseTheme(id);
    const counters = await app.script(
      `const live = window.__rainCounters;
       return { intervals: [...live.intervals.values()], cleared: live.cleared,
                resize: live.resize.size, removed: live.removed };`,
    );
    // The start-up animation's timer and handler went with the first change,
    // each later one with the next: one of each is left.
    assert.deepEqual(counters, { intervals: [120], cleared: 1, resize: 1, removed: 1 });

    // One animation in 1 s draws about eight frames (two would draw sixteen).
    const second = await app.asyncScript(RECORD_FRAMES, 1000);
    assert.ok(second.fills >= 4 && second.fills <= 11, `${second.fills} frames in 1 s`);
    const glyphs = second.frames.flat();
    assert.ok(
      glyphs.every(([, , , colour]) => colour === '#00cc66'),
      'the dark colour',
    );
  });

  test('a hidden window draws no frames, and the rain goes on when it shows again', async () => {
    const window = await app.windowId();
    await xdotool('windowunmap', window);
    try {
      await waitFor(
        async () => (await app.script('return document.visibilityState')) === 'hidden',
        {
          message: 'the page is hidden',
        },
      );
      const hidden = await app.asyncScript(RECORD_FRAMES, 1000);
      assert.equal(hidden.fills + hidden.frames.length, 0, 'nothing drawn while hidden');
    } finally {
      await xdotool('windowmap', window);
    }
    await waitFor(async () => (await app.script('return document.visibilityState')) === 'visible', {
      message: 'the page shows again',
    });
    const shown = await app.asyncScript(RECORD_FRAMES, 1000);
    assert.ok(shown.fills >= 4, `${shown.fills} frames in 1 s after showing`);
    const timers = await app.script('return [...window.__rainCounters.intervals.values()]');
    assert.deepEqual(timers, [120], 'one timer, as before hiding');
  });

  test('the surface lies beneath everything and lets presses through', async () => {
    const style = await app.script(
      `const s = getComputedStyle(document.getElementById('rain-canvas'));
       return [s.position, s.zIndex, s.pointerEvents, s.opacity];`,
    );
    assert.deepEqual(style, ['fixed', '-1', 'none', '0.06']);
    const hit = await app.script(
      `const box = document.getElementById('btn-undo').getBoundingClientRect();
       return document.elementFromPoint(box.left + 3, box.top + 3).id;`,
    );
    assert.equal(hit, 'btn-undo');
  });
});
