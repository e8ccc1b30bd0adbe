// What a chart's bar holds, told when it is pointed at or reached with the
// keys: the chart takes the focus as one stop of the Tab order, the arrow
// keys (Home, End) go from bar to bar, and the readout under the drawing
// says the figures of the bar lit up. Nothing runs until a pointer or a key
// comes: a chart at rest costs nothing.

const NEXT_KEYS = Object.freeze({ ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 });

// `items` are the bands of the drawing, in order; `texts` what each says.
export function bindReadout(svg, readout, items, texts) {
  let lit = -1;
  let last = 0;
  const show = (index) => {
    if (index === lit) return;
    items[lit]?.classList.remove('chart-hot');
    lit = index;
    if (index >= 0) {
      last = index;
      items[index].classList.add('chart-hot');
    }
    readout.textContent = index >= 0 ? texts[index] : '';
  };
  const focused = () => document.activeElement === svg;

  svg.addEventListener('pointerover', (event) => {
    const band = event.target.closest?.('[data-item]');
    if (band) show(Number(band.dataset.item));
  });
  svg.addEventListener('pointerleave', () => show(focused() ? last : -1));
  svg.addEventListener('focus', () => show(last));
  svg.addEventListener('blur', () => show(-1));
  svg.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || items.length === 0) return;
    const step = NEXT_KEYS[event.key];
    let index;
    if (step) index = Math.min(items.length - 1, Math.max(0, last + step));
    else if (event.key === 'Home') index = 0;
    else if (event.key === 'End') index = items.length - 1;
    else return;
    event.preventDefault();
    show(index);
  });
}
