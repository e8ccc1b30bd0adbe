// The summary bar: what came in, what went out and what is left. The screen
// shows it under the sheet and the printout at the end of each printed
// sheet; both are built here and differ only in the items' class. Amounts are
// numbers, but the bar is built like everything else: no markup from text.

import { formatKr } from './amounts.js';
import { element } from './dom.js';

// The three items, as nodes. The month, savings and year bars differ only in
// the label of what is left (`kvarLabel`, 'KVAR: ' say); `itemClass` is the
// screen's unless the printout names its own. The modifiers (ut, kvar,
// positive, negative) are what the screen's colours hang on.
export function summaryItems(summary, kvarLabel, itemClass = 'summary-item') {
  const fragment = document.createDocumentFragment();
  const kvarClass = summary.kvar >= 0 ? 'positive' : 'negative';
  fragment.append(
    summaryItem([itemClass], 'TOTAL IN: ', summary.totalIn),
    summaryItem([itemClass, 'ut'], 'TOTAL UT: ', summary.totalUt),
    summaryItem([itemClass, 'kvar', kvarClass], kvarLabel, summary.kvar),
  );
  return fragment;
}

// The figure's amount and its unit are text nodes of their own, and a commit
// rewrites the amount's node alone. The engine keeps the breaking points of
// every text of three words or more it has laid out, some 0.6 KB each, for
// as long as it runs; an amount is one word (its digit groups are joined by
// no-break spaces), so the figures a commit shows are never kept.
function summaryItem(classes, label, amount) {
  const item = element('span', classes.join(' '), label);
  const figure = document.createElement('strong');
  figure.append(document.createTextNode(formatKr(amount)), document.createTextNode(' kr'));
  item.append(figure);
  return item;
}

// Shows `items` (from summaryItems) in the bar `banner`. A commit repaints
// only the figures of the bar that changed: the engine paints a frame's
// changed areas one by one only while they are few, and otherwise the whole
// box around them, which on a month sheet reaches from the edited row down
// to the bar. The bar is built again only when its items differ in kind
// (what is left turning negative, say).
export function showChangedItems(banner, items) {
  const shown = [...banner.children];
  const fresh = [...items.children];
  const sameItems =
    shown.length === fresh.length &&
    shown.every(
      (item, i) =>
        item.className === fresh[i].className &&
        item.firstChild?.data === fresh[i].firstChild?.data,
    );
  if (!sameItems) {
    banner.replaceChildren(items);
    return;
  }
  shown.forEach((item, i) => {
    const amount = item.lastElementChild.firstChild;
    const text = fresh[i].lastElementChild.firstChild.data;
    if (amount.data !== text) amount.data = text;
  });
}
