// Contrast of text as the engine paints it: colours read back from computed
// styles, ratios as WCAG 2 defines them (relative luminance of sRGB).

/** [r, g, b, a] of a computed colour, "rgb(…)" or "rgba(…)". */
export function parseColour(text) {
  const match = /^rgba?\(([^)]+)\)$/.exec(String(text).trim());
  if (!match) throw new Error(`not a computed colour: ${text}`);
  const [r, g, b, a = 1] = match[1]
    .split(/[\s,/]+/)
    .filter(Boolean)
    .map(Number);
  return [r, g, b, a];
}

function luminance([r, g, b]) {
  const linear = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The contrast ratio of two computed colours, 1 to 21. */
export function contrastRatio(foreground, background) {
  const [lighter, darker] = [
    luminance(parseColour(foreground)),
    luminance(parseColour(background)),
  ].sort((a, b) => b - a);
  return (lighter + 0.05) / (darker + 0.05);
}

// Runs in the page: every element under the given roots that shows text of its
// own (a text node, or an input's value), with its colour and the background
// it is painted on. That background is found by laying the backgrounds of the
// element and its ancestors over one another until one is opaque.
export const COLLECT_TEXTS = `
  const [rootSelectors, skipSelector] = arguments;
  const parse = (text) => {
    const m = /^rgba?\\(([^)]+)\\)$/.exec(text.trim());
    const [r, g, b, a = 1] = m[1].split(/[\\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const backgroundOf = (element) => {
    const layers = [];
    for (let node = element; node instanceof Element; node = node.parentElement) {
      const colour = parse(getComputedStyle(node).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] >= 1) break;
    }
    let [r, g, b] = [255, 255, 255];
    for (const [lr, lg, lb, la] of layers.reverse()) {
      r = lr * la + r * (1 - la);
      g = lg * la + g * (1 - la);
      b = lb * la + b * (1 - la);
    }
    return 'rgb(' + [r, g, b].map(Math.round).join(', ') + ')';
  };
  const shown = (element) => {
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
  };
  const found = [];
  for (const root of document.querySelectorAll(rootSelectors.join(','))) {
    for (const element of [root, ...root.querySelectorAll('*')]) {
      if (skipSelector && element.matches(skipSelector)) continue;
      const ownText = element instanceof HTMLInputElement
        ? element.value
        : [...element.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('');
      if (ownText.trim() === '' || !shown(element)) continue;
      found.push({
        what: element.tagName.toLowerCase() + (element.className ? '.' + String(element.className).trim().split(/\\s+/).join('.') : '') +
          (element.dataset.view ? '[' + element.dataset.view + ']' : ''),
        text: ownText.trim().slice(0, 30),
        colour: getComputedStyle(element).color,
        background: backgroundOf(element),
      });
    }
  }
  return found;
`;
