// The rain backdrop in the real app: one column of digits every 24 px, the
// theme's colours, one timer and one resize handler however often a theme
// change restarts it, and presses that pass through the surface.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor } from './harness.js';
import { READY_MONTH, homeWithYears, hostEvent } from './ui-page.js';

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

// Records what the backdrop draws for `arguments[0]` ms: the glyphs of the
// first whole frame ([x, glyph, colour, font]) and the number of frames (each
// begins with one fill of the whole surface).
const RECORD_FRAMES = `
  const [ms, done] = arguments;
  const proto = CanvasRenderingContext2D.prototype;
  const { fillText, fillRect } = proto;
  const events = [];
  proto.fillText = function (text, x) {
    events.push([x, text, this.fillStyle, this.font]);
    return fillText.apply(this, arguments);
  };
  proto.fillRect = function () {
    events.push('frame');
    return fillRect.apply(this, arguments);
  };
  setTimeout(() => {
    Object.assign(proto, { fillText, fillRect });
    const starts = events.flatMap((event, i) => (event === 'frame' ? [i] : []));
    const end = starts.length > 1 ? starts[1] : events.length;
    const canvas = document.getElementById('rain-canvas');
    done({
      glyphs: events.slice(starts[0] + 1, end),
      frames: starts.length,
      width: canvas.width,
      clientWidth: canvas.clientWidth,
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

  test('one glyph per 24 px column in every frame, in the light colours', async () => {
    const frame = await app.asyncScript(RECORD_FRAMES, 250);
    assert.equal(frame.width, frame.clientWidth, 'the buffer has the displayed size');
    const columns = Math.floor(frame.width / 24);
    assert.ok(columns > 40, `a window of ${frame.width} px`);
    const xs = [...new Set(frame.glyphs.map(([x]) => x))].sort((a, b) => a - b);
    assert.deepEqual(
      xs,
      Array.from({ length: columns }, (_, i) => i * 24),
    );
    for (const [, glyph, colour, font] of frame.glyphs) {
      assert.match(glyph, /^[01]$/);
      assert.equal(colour, '#c0c0c0');
      assert.equal(font, '12px monospace');
    }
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
    assert.ok(second.frames >= 4 && second.frames <= 11, `${second.frames} frames in 1 s`);
    assert.equal(second.glyphs.length, Math.floor(second.width / 24));
    assert.ok(
      second.glyphs.every(([, , colour]) => colour === '#00cc66'),
      'the dark colour',
    );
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
