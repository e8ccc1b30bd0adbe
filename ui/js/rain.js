// The backdrop of falling digits behind the frame. It shows only where the
// frame paints nothing, and has no purpose beyond the look.
//
// The host draws it, over the page, in the strips the page leaves open: a
// frame then costs the page nothing. The page says how it looks (the theme's
// colours) and where it may show: the band below the lower edge of the
// element given as `coveredTo` (the toolbar), less the boxes of what is shown
// in that band (the summary bar, the status line) with their outlines.
//
// However often it is started (at start-up and at every theme change), one
// set of observers and listeners exists at a time: each start stops the one
// before.

// Each frame's veil takes 8 % of the way to the background; the digits show
// at 6 % over the page.
const OPACITY = 0.06;
const COLOURS = Object.freeze({
  light: { fade: [240, 240, 240, 0.08], glyph: [192, 192, 192, 1] },
  dark: { fade: [10, 10, 10, 0.08], glyph: [0, 204, 102, 1] },
});

let stopCurrent = () => {};

/** `show(look)` hands each new look to whoever draws it. */
export function initRain(coveredTo, show) {
  stopCurrent();
  if (!coveredTo || typeof show !== 'function') return;
  let last = '';
  const tell = () => {
    const look = rainLook(coveredTo);
    const text = JSON.stringify(look);
    if (text === last) return;
    last = text;
    Promise.resolve(show(look)).catch((error) =>
      console.warn('Bakgrunden kunde inte ritas:', error),
    );
  };
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(tell) : null;
  observer?.observe(coveredTo);
  for (let below = coveredTo.nextElementSibling; below; below = below.nextElementSibling) {
    observer?.observe(below);
  }
  globalThis.addEventListener('resize', tell);
  tell();
  stopCurrent = () => {
    observer?.disconnect();
    globalThis.removeEventListener('resize', tell);
    stopCurrent = () => {};
  };
}

// The theme's look and the strips open below `coveredTo`, as the page stands.
function rainLook(coveredTo) {
  const dark = document.documentElement.getAttribute('data-theme') === 'dark';
  const height = globalThis.innerHeight;
  // Rounded down, a zoomed toolbar's last part-pixel would take digits.
  const top = Math.min(height, Math.ceil(coveredTo.getBoundingClientRect().bottom));
  const boxes = [];
  for (let below = coveredTo.nextElementSibling; below; below = below.nextElementSibling) {
    const box = paintedBox(below);
    if (box) boxes.push(box);
  }
  return {
    ...(dark ? COLOURS.dark : COLOURS.light),
    opacity: OPACITY,
    top,
    strips: openStrips({ top, bottom: height, width: document.documentElement.clientWidth }, boxes),
  };
}

// What an element covers, its outline included; null when it is not shown.
function paintedBox(element) {
  const rect = element.getBoundingClientRect();
  if (rect.width === 0 || rect.height === 0) return null;
  const style = getComputedStyle(element);
  const outline =
    style.outlineStyle !== 'none'
      ? (parseFloat(style.outlineWidth) || 0) + (parseFloat(style.outlineOffset) || 0)
      : 0;
  return {
    left: rect.left - outline,
    top: rect.top - outline,
    right: rect.right + outline,
    bottom: rect.bottom + outline,
  };
}

/**
 * The parts of the band {top, bottom, width} that the boxes ({left, top,
 * right, bottom}, one above the other) leave open, as whole-pixel [x, y, w, h]
 * strips that never overlap: the rows between the boxes, and beside each box
 * the space to the band's edges. Pixels a box only partly covers stay covered.
 */
export function openStrips(band, boxes) {
  const strips = [];
  const add = (x, y, right, bottom) => {
    if (right > x && bottom > y) strips.push([x, y, right - x, bottom - y]);
  };
  const sorted = boxes
    .map((box) => ({
      left: Math.max(0, Math.floor(box.left)),
      top: Math.max(band.top, Math.floor(box.top)),
      right: Math.min(band.width, Math.ceil(box.right)),
      bottom: Math.min(band.bottom, Math.ceil(box.bottom)),
    }))
    .filter((box) => box.bottom > box.top)
    .sort((a, b) => a.top - b.top);
  let y = band.top;
  for (const box of sorted) {
    const top = Math.max(y, box.top);
    add(0, y, band.width, top);
    add(0, top, box.left, box.bottom);
    add(box.right, top, band.width, box.bottom);
    y = Math.max(y, box.bottom);
  }
  add(0, y, band.width, band.bottom);
  return strips;
}
