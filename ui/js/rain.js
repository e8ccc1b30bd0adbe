// The backdrop of falling digits behind the frame. It shows only where the
// frame paints nothing, and has no purpose beyond the look.
//
// However often it is started (at start-up and at every theme change), one
// timer and one set of listeners exist at a time: each start stops the one
// before.
//
// The frame is opaque from the window's top down to the lower edge of the
// element given as `coveredTo` (the toolbar); only the strips around what
// lies below it let the backdrop through. The digits still fall over the
// whole window, but the canvas covers just that band, so a frame repaints a
// band of the window rather than all of it. While the page is not shown the
// timer stops; it starts again where it stood.

const CHARS = '01';
const FONT_SIZE = 12;
const FONT = `${FONT_SIZE}px monospace`;
const COLUMN_WIDTH = FONT_SIZE * 2;
const FRAME_MS = 120;
const FALL_PER_FRAME = 0.5;
const RESET_ABOVE = 0.99;
// Each frame's veil takes 8 % of the way to the background; after this many
// frames without a digit in the band, its pixels no longer change, and
// drawing another veil would repaint the band for nothing.
const FRAMES_TO_FADE_OUT = 60;

const COLOURS = Object.freeze({
  light: { fade: 'rgba(240, 240, 240, 0.08)', glyph: '#c0c0c0' },
  dark: { fade: 'rgba(10, 10, 10, 0.08)', glyph: '#00cc66' },
});

let stopCurrent = () => {};

export function initRain(canvas, coveredTo = null) {
  stopCurrent();
  const context = canvas?.getContext?.('2d');
  if (!context) return;
  const rain = { canvas, context, coveredTo, heads: [], top: 0, height: 0, quiet: 0 };

  let timer = null;
  const run = () => {
    if (timer === null && document.visibilityState !== 'hidden') {
      timer = globalThis.setInterval(() => drawFrame(rain), FRAME_MS);
    }
  };
  const pause = () => {
    if (timer !== null) globalThis.clearInterval(timer);
    timer = null;
  };
  const onVisibility = () => (document.visibilityState === 'hidden' ? pause() : run());
  const onResize = () => size(rain);
  const band = typeof ResizeObserver === 'function' ? new ResizeObserver(() => place(rain)) : null;
  for (let below = coveredTo?.nextElementSibling; below; below = below.nextElementSibling) {
    band?.observe(below);
  }

  size(rain);
  globalThis.addEventListener('resize', onResize);
  document.addEventListener('visibilitychange', onVisibility);
  run();
  stopCurrent = () => {
    pause();
    band?.disconnect();
    globalThis.removeEventListener('resize', onResize);
    document.removeEventListener('visibilitychange', onVisibility);
    stopCurrent = () => {};
  };
}

// A new window size starts the fall afresh, one head per column: the row, in
// font sizes, of the column's next digit.
function size(rain) {
  place(rain);
  const columns = Math.floor(rain.canvas.width / COLUMN_WIDTH);
  const rows = globalThis.innerHeight / FONT_SIZE;
  rain.heads = Array.from({ length: columns }, () => Math.random() * rows);
}

// Puts the canvas over the band below `coveredTo`. Setting the buffer's size
// also clears it.
function place(rain) {
  const { canvas, coveredTo } = rain;
  const windowHeight = globalThis.innerHeight;
  const top = coveredTo
    ? Math.min(windowHeight, Math.floor(coveredTo.getBoundingClientRect().bottom))
    : 0;
  if (
    top === rain.top &&
    windowHeight - top === rain.height &&
    canvas.width === canvas.clientWidth
  ) {
    return;
  }
  rain.top = top;
  rain.height = windowHeight - top;
  canvas.style.top = `${top}px`;
  canvas.style.height = `${rain.height}px`;
  canvas.width = canvas.clientWidth;
  canvas.height = rain.height;
  rain.quiet = 0;
}

// The theme is read at every frame, so a new palette shows at once.
function drawFrame(rain) {
  const { canvas, context, heads, top, height } = rain;
  const dark = document.documentElement.getAttribute('data-theme') === 'dark';
  const colours = dark ? COLOURS.dark : COLOURS.light;
  const windowHeight = top + height;
  if (rain.quiet < FRAMES_TO_FADE_OUT) {
    context.fillStyle = colours.fade;
    context.fillRect(0, 0, canvas.width, canvas.height);
  }
  rain.quiet += 1;
  context.fillStyle = colours.glyph;
  context.font = FONT;
  for (let i = 0; i < heads.length; i += 1) {
    const glyph = CHARS[Math.floor(Math.random() * CHARS.length)];
    const y = heads[i] * FONT_SIZE - top;
    // A digit is drawn at its baseline and reaches a font size above it.
    if (y > 0 && y - FONT_SIZE < height) {
      context.fillText(glyph, i * COLUMN_WIDTH, y);
      rain.quiet = 0;
    }
    // Past the bottom a column falls on out of sight until chance sends it
    // back to the top, so the columns drift out of step.
    if (heads[i] * FONT_SIZE > windowHeight && Math.random() > RESET_ABOVE) heads[i] = 0;
    heads[i] += FALL_PER_FRAME;
  }
}
