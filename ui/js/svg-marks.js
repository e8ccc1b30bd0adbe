// The pieces every chart is drawn with: SVG elements, texts, the amount
// axis with its grid, the legend and the band that a pointer or the keys
// light up. Colours are never written here: each mark takes a class, and
// the style sheet gives the class the theme's colour (on paper, the light
// palette's).

import { formatKr } from './amounts.js';
import { scale } from './chart-scale.js';

const SVG_NS = 'http://www.w3.org/2000/svg';

// The width of one character of the page's monospaced face at the charts'
// type size (11px, charts.css): wide enough for every face the stack may
// end in.
export const CHAR_WIDTH = 7;

export const textWidth = (text) => text.length * CHAR_WIDTH;

export function svgNode(tag, attributes = {}, className) {
  const node = document.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  if (className) node.setAttribute('class', className);
  return node;
}

// A text mark; what a user typed goes in as text, never as markup.
export function textMark(x, y, text, className, anchor = 'start') {
  const node = svgNode('text', { x: round(x), y: round(y), 'text-anchor': anchor }, className);
  node.textContent = text;
  return node;
}

export const round = (value) => Math.round(value * 10) / 10;

// A bar between two positions on either axis, whichever way round they are.
export function bar(x1, x2, y1, y2, className) {
  return svgNode(
    'rect',
    {
      x: round(Math.min(x1, x2)),
      y: round(Math.min(y1, y2)),
      width: round(Math.abs(x2 - x1)),
      height: round(Math.abs(y2 - y1)),
    },
    className,
  );
}

export function line(x1, y1, x2, y2, className) {
  return svgNode('line', { x1: round(x1), y1: round(y1), x2: round(x2), y2: round(y2) }, className);
}

// A long name is cut with an ellipsis; the full name is in the readout and
// in the chart's table.
export function shortened(text, chars) {
  return text.length <= chars ? text : `${text.slice(0, chars - 1)}…`;
}

// Width of the labels of an upright amount axis.
export function axisLabelWidth(axis) {
  return Math.max(...axis.ticks.map((tick) => textWidth(formatKr(tick)))) + 8;
}

// An upright amount axis from `bottom` to `top` at `left`, its grid across
// to `right`, zero's line stronger than the others. Returns the position of
// an amount on it.
export function uprightAxis(group, axis, { left, right, top, bottom }) {
  const y = scale(axis, bottom, top);
  for (const tick of axis.ticks) {
    group.append(line(left, y(tick), right, y(tick), tick === 0 ? 'chart-zero' : 'chart-grid'));
    group.append(textMark(left - 6, y(tick) + 4, formatKr(tick), 'chart-axis', 'end'));
  }
  return y;
}

// Legend items in a row from (x, y): [{label, className, shape}], shape
// 'box' or 'dot'.
export function legend(group, x, y, items) {
  let at = x;
  for (const { label, className, shape = 'box' } of items) {
    const mark =
      shape === 'dot'
        ? svgNode('circle', { cx: at + 5, cy: y - 4, r: 4 }, className)
        : bar(at, at + 10, y - 9, y + 1, className);
    group.append(mark, textMark(at + 15, y, label, 'chart-legend'));
    at += 15 + textWidth(label) + 16;
  }
}

// The band over one item (a month, a category) that takes the pointer and
// shows which item the readout tells of.
export function hitBand(x, y, width, height, index) {
  const band = bar(x, x + width, y, y + height, 'chart-hit');
  band.dataset.item = String(index);
  return band;
}
