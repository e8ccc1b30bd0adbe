// The backdrop of falling digits behind the frame. It shows only where the
// frame paints nothing, and has no purpose beyond the look.
//
// However often it is started (at start-up and at every theme change), one
// timer and one resize handler exist at a time: each start stops the one
// before.

const CHARS = '01';
const FONT_SIZE = 12;
const FONT = `${FONT_SIZE}px monospace`;
const COLUMN_WIDTH = FONT_SIZE * 2;
const FRAME_MS = 120;
const FALL_PER_FRAME = 0.5;
const RESET_ABOVE = 0.99;

const COLOURS = Object.freeze({
  light: { fade: 'rgba(240, 240, 240, 0.08)', glyph: '#c0c0c0' },
  dark: { fade: 'rgba(10, 10, 10, 0.08)', glyph: '#00cc66' },
});

let rainInterval = null;
let resizeHandler = null;

function stopRain() {
  if (rainInterval !== null) globalThis.clearInterval(rainInterval);
  rainInterval = null;
  if (resizeHandler !== null) globalThis.removeEventListener('resize', resizeHandler);
  resizeHandler = null;
}

export function initRain(canvas) {
  stopRain();
  const context = canvas?.getContext?.('2d');
  if (!context) return;

  // One head per column: the row, in font sizes, of the column's next glyph.
  let heads = [];
  const size = () => {
    // Setting the buffer's size also clears it.
    canvas.width = canvas.clientWidth;
    canvas.height = canvas.clientHeight;
    const columns = Math.floor(canvas.width / COLUMN_WIDTH);
    const rows = canvas.height / FONT_SIZE;
    heads = Array.from({ length: columns }, () => Math.random() * rows);
  };
  size();

  resizeHandler = size;
  globalThis.addEventListener('resize', resizeHandler);
  rainInterval = globalThis.setInterval(() => drawFrame(canvas, context, heads), FRAME_MS);
}

// The theme is read at every frame, so a new palette shows at once.
function drawFrame(canvas, context, heads) {
  const dark = document.documentElement.getAttribute('data-theme') === 'dark';
  const colours = dark ? COLOURS.dark : COLOURS.light;
  context.fillStyle = colours.fade;
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = colours.glyph;
  context.font = FONT;
  for (let i = 0; i < heads.length; i += 1) {
    const glyph = CHARS[Math.floor(Math.random() * CHARS.length)];
    context.fillText(glyph, i * COLUMN_WIDTH, heads[i] * FONT_SIZE);
    // Past the bottom a column falls on out of sight until chance sends it
    // back to the top, so the columns drift out of step.
    if (heads[i] * FONT_SIZE > canvas.height && Math.random() > RESET_ABOVE) heads[i] = 0;
    heads[i] += FALL_PER_FRAME;
  }
}
