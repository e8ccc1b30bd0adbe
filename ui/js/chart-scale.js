// Scales of the charts: an amount axis that always holds zero, with ticks
// at round amounts (1, 2, 2,5 or 5 times a power of ten), and the mapping of
// an amount onto a length. Pure.

const ROUND_STEPS = [1, 2, 2.5, 5, 10];

function roundStep(rough) {
  const magnitude = 10 ** Math.floor(Math.log10(rough));
  const step = ROUND_STEPS.find((candidate) => candidate * magnitude >= rough);
  return step * magnitude;
}

// Counted from whole steps, so no tick carries a float's crumbs (0.30000000000000004).
const tickAt = (index, step) => Number((index * step).toPrecision(12));

// {min, max, ticks} of an axis over `low`…`high`, zero included, with about
// `count` steps. An axis over nothing but zero still has a length.
export function amountAxis(low, high, count = 4) {
  const from = Math.min(0, low);
  const to = Math.max(0, high);
  if (!(to > from)) return { min: 0, max: 1, ticks: [0] };
  const step = roundStep((to - from) / count);
  const first = Math.floor(from / step);
  const last = Math.ceil(to / step);
  const ticks = [];
  for (let index = first; index <= last; index += 1) ticks.push(tickAt(index, step));
  return { min: ticks[0], max: ticks[ticks.length - 1], ticks };
}

// The position of an amount on an axis drawn from `start` to `end`.
export function scale({ min, max }, start, end) {
  const span = max - min;
  return (amount) => start + ((amount - min) / span) * (end - start);
}
