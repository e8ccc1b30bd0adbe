// The two charts drawn category by category, as horizontal bars: where the
// year's money went, largest first, and this year against the one before.
// The name stands left of its bars and the figures right of them, so every
// bar can be read without a pointer.
//
// Each draw returns {svg, items}: the drawing, and per category the band
// that stands for it (items in the order drawn, for the readout).

import { comparisonNote, kr, percentText } from './chart-text.js';
import {
  bar,
  hitBand,
  legend,
  line,
  shortened,
  svgNode,
  textMark,
  textWidth,
} from './svg-marks.js';

const NAME_CHARS = 22;

// The frame both share: a row per category with its name, a band per row,
// and the room the bars get between the names and the figures.
function rowFrame(names, notes, { width, rowHeight, top }) {
  const nameWidth = Math.max(...names.map((name) => textWidth(shortened(name, NAME_CHARS))), 0);
  const noteWidth = Math.max(...notes.map(textWidth), 0);
  const left = nameWidth + 12;
  const right = Math.max(left + 40, width - noteWidth - 12);
  const height = top + names.length * rowHeight + 8;
  const svg = svgNode('svg', { viewBox: `0 0 ${width} ${height}`, width, height }, 'chart-drawing');
  const bands = svgNode('g');
  const marks = svgNode('g');
  svg.append(bands, marks);
  const rowTop = (index) => top + index * rowHeight;
  const items = names.map((name, index) => {
    bands.append(hitBand(0, rowTop(index), width, rowHeight, index));
    const middle = rowTop(index) + rowHeight / 2 + 4;
    marks.append(textMark(left - 8, middle, shortened(name, NAME_CHARS), 'chart-label', 'end'));
    return bands.lastChild;
  });
  marks.append(line(left, top - 2, left, height - 8, 'chart-zero'));
  return { svg, marks, items, left, right, rowTop };
}

// The length of a bar for `amount` of the largest `most`; a negative amount
// (more returned than spent) has no length.
const barLength = (amount, most, room) => (most > 0 ? (Math.max(0, amount) / most) * room : 0);

export function drawSpendingChart(spending, { width = 720 } = {}) {
  const { categories } = spending;
  const notes = categories.map((c) => `${kr(c.amount)} · ${percentText(c.share)}`);
  const rowHeight = 22;
  const frame = rowFrame(
    categories.map((c) => c.name),
    notes,
    { width, rowHeight, top: 6 },
  );
  const most = Math.max(0, ...categories.map((c) => c.amount));
  const room = frame.right - frame.left;
  categories.forEach((category, index) => {
    const y = frame.rowTop(index);
    const end = frame.left + barLength(category.amount, most, room);
    frame.marks.append(
      bar(frame.left, end, y + 4, y + rowHeight - 4, 'chart-ut'),
      textMark(end + 6, y + rowHeight / 2 + 4, notes[index], 'chart-value'),
    );
  });
  return { svg: frame.svg, items: frame.items };
}

export function drawComparisonChart(comparison, year, { width = 720 } = {}) {
  const { categories } = comparison;
  const notes = categories.map((c) => comparisonNote(c, year, comparison.year));
  const rowHeight = 30;
  const frame = rowFrame(
    categories.map((c) => c.name),
    notes,
    { width, rowHeight, top: 26 },
  );
  legend(frame.marks, frame.left, 14, [
    { label: String(year), className: 'chart-now' },
    { label: String(comparison.year), className: 'chart-before' },
  ]);
  const most = Math.max(0, ...categories.flatMap((c) => [c.now, c.before]));
  const room = frame.right - frame.left;
  categories.forEach((category, index) => {
    const y = frame.rowTop(index);
    const nowEnd = frame.left + barLength(category.now, most, room);
    const beforeEnd = frame.left + barLength(category.before, most, room);
    frame.marks.append(
      bar(frame.left, nowEnd, y + 4, y + 14, 'chart-now'),
      bar(frame.left, beforeEnd, y + 16, y + 26, 'chart-before'),
      textMark(Math.max(nowEnd, beforeEnd) + 6, y + rowHeight / 2 + 4, notes[index], 'chart-value'),
    );
  });
  return { svg: frame.svg, items: frame.items };
}
