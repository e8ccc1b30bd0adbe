// The two charts drawn along the twelve months: IN and UT as paired bars
// with KVAR as points on a line, and the savings balance as a line. A month
// still to come keeps its place on the axis and shows nothing.
//
// Each draw returns {svg, items}: the drawing, and per month the band that
// stands for it (items in month order, for the readout).

import { MONTHS } from './year-format.js';
import { amountAxis } from './chart-scale.js';
import { kr } from './chart-text.js';
import {
  axisLabelWidth,
  bar,
  hitBand,
  legend,
  round,
  svgNode,
  textMark,
  uprightAxis,
} from './svg-marks.js';

const MONTH_LABEL_ROOM = 22;
const LEGEND_ROOM = 26;

// The frame both charts share: the amount axis over `values`, the month
// labels along the bottom and a band per month.
function monthFrame(width, height, values, top) {
  const axis = amountAxis(Math.min(0, ...values), Math.max(0, ...values));
  const left = axisLabelWidth(axis) + 4;
  const bottom = height - MONTH_LABEL_ROOM;
  const right = width - 8;
  const svg = svgNode('svg', { viewBox: `0 0 ${width} ${height}`, width, height }, 'chart-drawing');
  const bands = svgNode('g');
  const marks = svgNode('g');
  svg.append(bands, marks);
  const y = uprightAxis(marks, axis, { left, right, top, bottom });
  const slot = (right - left) / MONTHS.length;
  const centre = (index) => left + slot * (index + 0.5);
  const items = MONTHS.map((month, index) => {
    bands.append(hitBand(left + slot * index, top, slot, bottom - top, index));
    marks.append(textMark(centre(index), height - 7, month.toUpperCase(), 'chart-axis', 'middle'));
    return bands.lastChild;
  });
  return { svg, marks, y, slot, centre, items, zeroY: y(0) };
}

function pathThrough(points, className) {
  const d = points.map(([x, y], index) => `${index ? 'L' : 'M'}${round(x)} ${round(y)}`).join('');
  return svgNode('path', { d }, className);
}

// Points of the months shown, joined by a line.
function pointsOnLine(frame, values, className) {
  const points = [];
  values.forEach((value, index) => {
    if (value !== null) points.push([frame.centre(index), frame.y(value)]);
  });
  if (points.length > 1) frame.marks.append(pathThrough(points, `${className}-line`));
  for (const [x, y] of points)
    frame.marks.append(svgNode('circle', { cx: x, cy: y, r: 3.5 }, className));
  return points;
}

export function drawMonthChart(months, { width = 720, height = 250 } = {}) {
  const shown = months.filter((month) => month.shown);
  const values = shown.flatMap((m) => [m.totalIn, m.totalUt, m.kvar]);
  const frame = monthFrame(width, height, values, LEGEND_ROOM + 6);
  legend(frame.marks, frame.centre(0) - frame.slot * 0.4, 14, [
    { label: 'IN', className: 'chart-in' },
    { label: 'UT', className: 'chart-ut' },
    { label: 'KVAR', className: 'chart-kvar', shape: 'dot' },
  ]);
  const barWidth = Math.min(16, frame.slot * 0.32);
  months.forEach((month, index) => {
    if (!month.shown) return;
    const x = frame.centre(index);
    frame.marks.append(
      bar(x - barWidth - 1, x - 1, frame.zeroY, frame.y(month.totalIn), 'chart-in'),
      bar(x + 1, x + barWidth + 1, frame.zeroY, frame.y(month.totalUt), 'chart-ut'),
    );
  });
  pointsOnLine(
    frame,
    months.map((month) => month.kvar),
    'chart-kvar',
  );
  return { svg: frame.svg, items: frame.items };
}

export function drawSavingsChart(savings, { width = 720, height = 210 } = {}) {
  const values = savings.filter((month) => month.shown).map((month) => month.balance);
  const frame = monthFrame(width, height, values, 14);
  const points = pointsOnLine(
    frame,
    savings.map((month) => month.balance),
    'chart-savings',
  );
  // The latest balance stands by its point, so the chart is read without a pointer.
  const last = savings.filter((month) => month.shown).at(-1);
  if (last) {
    const [x, y] = points.at(-1);
    const anchor = x > width * 0.7 ? 'end' : 'start';
    frame.marks.append(
      textMark(x + (anchor === 'end' ? -8 : 8), y - 8, kr(last.balance), 'chart-value', anchor),
    );
  }
  return { svg: frame.svg, items: frame.items };
}
