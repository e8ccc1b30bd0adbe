// Past 400 lines as one job: every part of a year merges by the same winner and loser rules.
//
// The three-way merge of a year that two computers both changed: this
// computer's version, the other side's and their last common version (the
// base). A cell changed on one side only takes that change; a cell changed
// differently on both keeps the winner's value and is listed as a conflict,
// so that the user can be shown what the other side had.
//
// Both computers merge the same pair and must write the same bytes, or the
// sync engine would see a new conflict. So the merge is worked out between
// the winner and the loser, never between "ours" and "theirs", and every
// order it makes (keys, categories, rows, conflicts) follows from those two
// roles alone. Pure: the inputs are only read, and the merged document
// shares no object with them, since the caller goes on to fill in the
// derived amounts in place.

import { isRecord, own } from './records.js';
import {
  MAX_ROWS,
  MONTHS,
  SPAR_COLUMNS,
  SPAR_PREFIX,
  createEmptyEntry,
  entryHasData,
} from './year-format.js';
import { laterOf, revisionOf } from './year-revision.js';

const CELL_FIELDS = ['desc', 'amount', 'date'];
const CATEGORY_FIELDS = ['name', 'type'];
const RECORD_LISTS = {
  links: (link) => `${link.targetCat}\u0000${Number(link.targetRow)}`,
  merges: (merge) => `${merge.targetCat}\u0000${Number(merge.targetRow)}`,
  sparSums: (sum) => `${sum.targetCol}\u0000${Number(sum.targetRow)}`,
};

// ---------------------------------------------------------------------------
// Values

function sameValue(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

// A plain copy; the inputs may be read-only views that structuredClone
// refuses.
function copyJson(value) {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(copyJson);
  const copy = {};
  for (const key of Object.keys(value)) copy[key] = copyJson(value[key]);
  return copy;
}

// One value from three: a side's change wins over the base, the same
// change on both is no conflict, different changes keep the winner's and
// call `clash`. Undefined stands for a value a side does not have.
function choose(base, winner, loser, clash) {
  if (sameValue(winner, loser)) return winner;
  if (sameValue(base, winner)) return loser;
  if (sameValue(base, loser)) return winner;
  clash?.();
  return winner;
}

// ---------------------------------------------------------------------------
// Winner and conflicts

function partyOf(rev) {
  return { computer: rev?.computer ?? null, savedAt: rev?.savedAt ?? null };
}

// The later save wins. Two files claiming the same revision still differ,
// or there would be nothing to merge: their texts decide, so that the
// winner does not depend on which one is this computer's.
function rolesOf(ours, theirs) {
  const ourRev = revisionOf(ours);
  const theirRev = revisionOf(theirs);
  let oursWin = false;
  if (ourRev && theirRev) {
    if (ourRev.id === theirRev.id && ourRev.savedAt === theirRev.savedAt) {
      oursWin = JSON.stringify(ours) > JSON.stringify(theirs);
    } else {
      oursWin = laterOf(ourRev, theirRev) === ourRev;
    }
  }
  return oursWin
    ? { winner: ours, loser: theirs, winnerRev: ourRev, loserRev: theirRev }
    : { winner: theirs, loser: ours, winnerRev: theirRev, loserRev: ourRev };
}

function conflictRecorder(roles) {
  const winner = partyOf(roles.winnerRev);
  const other = partyOf(roles.loserRev);
  const conflicts = [];
  const note = (kind, { month = null, catId = null, row = null, field }, value, otherValue) => {
    conflicts.push({
      kind,
      month,
      catId,
      row,
      field,
      value: copyJson(value),
      otherValue: copyJson(otherValue),
      winner: { ...winner },
      other: { ...other },
    });
  };
  return { conflicts, note };
}

const FIELD_RANK = { removed: 0, name: 1, type: 2, completed: 3, desc: 4, amount: 5, date: 6 };

// Category conflicts first, then the months in calendar order, then the
// savings sheet; inside each, columns in the merged order, then rows.
function sortConflicts(conflicts, categories) {
  const columnRank = new Map(categories.map((category, index) => [category.id, index]));
  SPAR_COLUMNS.forEach((column, index) =>
    columnRank.set(`${SPAR_PREFIX}${column}`, categories.length + index),
  );
  const monthRank = (c) =>
    c.kind === 'category' ? -1 : c.month === null ? MONTHS.length : MONTHS.indexOf(c.month);
  const key = (c) => [
    monthRank(c),
    columnRank.get(c.catId) ?? -1,
    c.row ?? -1,
    FIELD_RANK[c.field],
  ];
  return conflicts
    .map((conflict) => [key(conflict), conflict])
    .sort(([a], [b]) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2] || a[3] - b[3])
    .map(([, conflict]) => conflict);
}

// ---------------------------------------------------------------------------
// Rows and columns

function copyEntry(entry) {
  return isRecord(entry) ? copyJson(entry) : createEmptyEntry();
}

// One cell field of a row. A year holds tens of thousands of them and
// nearly all are alike on both sides, so that case is settled first.
function pickField(b, w, l, field, where, row, note) {
  const winner = w[field];
  const loser = l[field];
  if (winner === loser) return winner;
  return choose(b?.[field], winner, loser, () =>
    note('cell', { month: where.month, catId: where.catId, row, field }, winner, loser),
  );
}

// A row of the three cell fields and nothing else, none of them an object.
function isPlainRow(entry) {
  if (!isRecord(entry)) return false;
  let count = 0;
  for (const key in entry) {
    if (!isCellField(key) || (entry[key] !== null && typeof entry[key] === 'object')) return false;
    count += 1;
  }
  return count === CELL_FIELDS.length;
}

const sameCells = (a, b) => a.desc === b.desc && a.amount === b.amount && a.date === b.date;

const isCellField = (key) => key === 'desc' || key === 'amount' || key === 'date';

// The winner's entry with each cell field chosen from the three; its other
// keys are the winner's.
function mergeEntry(base, winner, loser, where, row, note) {
  if (isPlainRow(winner) && isPlainRow(loser) && sameCells(winner, loser)) {
    return { desc: winner.desc, amount: winner.amount, date: winner.date };
  }
  const w = isRecord(winner) ? winner : {};
  const l = isRecord(loser) ? loser : {};
  const b = isRecord(base) ? base : undefined;
  const merged = {};
  for (const key of Object.keys(w)) {
    const value = isCellField(key) ? pickField(b, w, l, key, where, row, note) : copyJson(w[key]);
    if (value !== undefined) merged[key] = value;
  }
  for (const field of CELL_FIELDS) {
    if (Object.hasOwn(w, field)) continue;
    const value = pickField(b, w, l, field, where, row, note);
    if (value !== undefined) merged[field] = value;
  }
  return merged;
}

function isBlank(entry) {
  return (
    !isRecord(entry) || (!entryHasData(entry) && (entry.date === undefined || entry.date === ''))
  );
}

const cellText = (entry) => JSON.stringify([entry.desc, entry.amount, entry.date]);

// Where the base's column ends: past its last row that holds anything. The
// empty rows after it are where both computers type their new rows, so
// they count as added rows, not as cells both sides changed.
function endOf(rows) {
  for (let i = rows.length - 1; i >= 0; i -= 1) if (!isBlank(rows[i])) return i + 1;
  return 0;
}

// The loser's added rows, those that hold the same as one of the winner's
// added rows taken out (each of the winner's rows answers for one).
function loserRowsNotInWinner(winnerAdded, loserAdded) {
  const winnerCount = new Map();
  for (const entry of winnerAdded) {
    if (!entryHasData(entry)) continue;
    const text = cellText(entry);
    winnerCount.set(text, (winnerCount.get(text) ?? 0) + 1);
  }
  return loserAdded.map((entry) => {
    if (!entryHasData(entry)) return entry;
    const left = winnerCount.get(cellText(entry)) ?? 0;
    if (left === 0) return entry;
    winnerCount.set(cellText(entry), left - 1);
    return undefined;
  });
}

// Added rows keep their places where only one side wrote; where both wrote
// a row, the winner's stays and the loser's, if it holds data, goes to the
// end (`moved`).
function mergeAddedRows(winnerAdded, loserAdded) {
  const loser = loserRowsNotInWinner(winnerAdded, loserAdded);
  const rows = [];
  const moved = [];
  for (let i = 0; i < Math.max(winnerAdded.length, loser.length); i += 1) {
    const w = winnerAdded[i];
    const l = loser[i];
    if (isBlank(l)) rows.push(w === undefined ? createEmptyEntry() : copyEntry(w));
    else if (isBlank(w)) rows.push(copyEntry(l));
    else {
      rows.push(copyEntry(w));
      if (entryHasData(l) && cellText(l) !== cellText(w)) moved.push(copyEntry(l));
    }
  }
  return { rows, moved };
}

// As a loaded column: at least MAX_ROWS rows, the last one free to type in.
function finishColumn(rows) {
  if (rows.length > 0 && entryHasData(rows[rows.length - 1])) rows.push(createEmptyEntry());
  while (rows.length < MAX_ROWS) rows.push(createEmptyEntry());
  return rows;
}

// The base's rows are merged cell by cell; the rows past its end are
// merged as added rows (see mergeAddedRows). Without a base, the rows both
// sides have are compared as cells.
function mergeColumn(baseRows, winnerRows, loserRows, where, ctx) {
  const w = Array.isArray(winnerRows) ? winnerRows : null;
  const l = Array.isArray(loserRows) ? loserRows : null;
  if (!w || !l) return finishColumn((w ?? l ?? []).map(copyEntry));
  const b = ctx.hasBase ? (Array.isArray(baseRows) ? baseRows : []) : null;
  const shared = b ? endOf(b) : Math.min(w.length, l.length);
  const rows = [];
  for (let row = 0; row < shared; row += 1) {
    const base = b?.[row];
    rows.push(mergeEntry(base, w[row] ?? base, l[row] ?? base, where, row, ctx.note));
  }
  const added = mergeAddedRows(w.slice(shared), l.slice(shared));
  rows.push(...added.rows);
  if (added.moved.length > 0) {
    while (rows.length > shared && isBlank(rows[rows.length - 1])) rows.pop();
    rows.push(...added.moved);
  }
  return finishColumn(rows);
}

// ---------------------------------------------------------------------------
// Keyed records

function keysInOrder(winner, loser) {
  const keys = isRecord(winner) ? Object.keys(winner) : [];
  const seen = new Set(keys);
  for (const key of isRecord(loser) ? Object.keys(loser) : []) {
    if (!seen.has(key)) keys.push(key);
  }
  return keys;
}

// An object of plain values merged key by key; `onClash(key, w, l)` hears
// of each conflict.
function mergeFlat(base, winner, loser, onClash) {
  const merged = {};
  for (const key of keysInOrder(winner, loser)) {
    const w = own(winner, key);
    const l = own(loser, key);
    const value = choose(own(base, key), w, l, onClash ? () => onClash(key, w, l) : undefined);
    if (value !== undefined) merged[key] = copyJson(value);
  }
  return merged;
}

// Category id → row → description. A category's object that both sides
// have is merged row by row; one that a side lacks is taken whole or left
// out as the base decides.
function mergeTemplates(base, winner, loser) {
  const merged = {};
  for (const catId of keysInOrder(winner, loser)) {
    const b = own(base, catId);
    const w = own(winner, catId);
    const l = own(loser, catId);
    const value = isRecord(w) && isRecord(l) ? mergeFlat(b, w, l) : copyJson(choose(b, w, l));
    if (value !== undefined) merged[catId] = value;
  }
  return merged;
}

function byKey(list, keyOf) {
  const map = new Map();
  for (const record of Array.isArray(list) ? list : []) {
    if (!isRecord(record)) continue;
    const key = keyOf(record);
    if (!map.has(key)) map.set(key, record);
  }
  return map;
}

// A list of records, at most one per target: the winner's order, then the
// targets only the loser has.
function mergeRecords(base, winner, loser, keyOf) {
  const b = byKey(base, keyOf);
  const w = byKey(winner, keyOf);
  const l = byKey(loser, keyOf);
  const keys = [...w.keys(), ...[...l.keys()].filter((key) => !w.has(key))];
  const merged = [];
  for (const key of keys) {
    const value = choose(b.get(key), w.get(key), l.get(key));
    if (value !== undefined) merged.push(copyJson(value));
  }
  return merged;
}

// ---------------------------------------------------------------------------
// Categories

function categoryMap(doc) {
  const map = new Map();
  for (const category of Array.isArray(doc?.categories) ? doc.categories : []) {
    if (isRecord(category) && !map.has(category.id)) map.set(category.id, category);
  }
  return map;
}

const columnOf = (doc, month, catId) => own(own(doc?.months, month), catId);

function cellsChanged(base, side, catId) {
  return MONTHS.some(
    (month) =>
      JSON.stringify(columnOf(base, month, catId)) !== JSON.stringify(columnOf(side, month, catId)),
  );
}

function namesCategory(record, catId) {
  if (!isRecord(record)) return false;
  if (record.sourceCat === catId || record.targetCat === catId) return true;
  return Array.isArray(record.sources) && record.sources.some((s) => s?.catId === catId);
}

// Puts `item` after the nearest category before `id` in `order` that
// `list` holds, or first.
function insertAfterPredecessor(list, order, id, item) {
  const at = order.findIndex((category) => category.id === id);
  for (let i = at - 1; i >= 0; i -= 1) {
    const position = list.findIndex((category) => category.id === order[i].id);
    if (position >= 0) {
      list.splice(position + 1, 0, item);
      return;
    }
  }
  list.unshift(item);
}

// A side that removed a category the other side went on working in, seen
// as if it had left that category as the base had it: the other side's
// work then comes through as ordinary one-sided changes, together with the
// records that name the category.
function withCategoriesRestored(doc, base, catIds) {
  if (catIds.length === 0) return doc;
  const view = { ...doc, categories: [...doc.categories], months: { ...doc.months } };
  view.templates = { ...doc.templates };
  const baseCategories = base.categories.filter(isRecord);
  for (const catId of catIds) {
    insertAfterPredecessor(view.categories, baseCategories, catId, categoryMap(base).get(catId));
    for (const month of MONTHS) {
      const column = columnOf(base, month, catId);
      if (column !== undefined)
        view.months[month] = { ...own(view.months, month), [catId]: column };
    }
    const templates = own(base.templates, catId);
    if (templates !== undefined && own(doc.templates, catId) === undefined) {
      view.templates[catId] = templates;
    }
  }
  for (const [list, keyOf] of Object.entries(RECORD_LISTS)) {
    const present = byKey(doc[list], keyOf);
    const restored = (Array.isArray(base[list]) ? base[list] : []).filter(
      (record) =>
        catIds.some((catId) => namesCategory(record, catId)) && !present.has(keyOf(record)),
    );
    view[list] = [...(Array.isArray(doc[list]) ? doc[list] : []), ...restored];
  }
  return view;
}

// A category one side removed goes, unless the other side changed its
// cells: then it stays, and the user is told.
function settleRemovals(base, winner, loser, note) {
  const removed = new Set();
  const keptFor = { winner: [], loser: [] };
  if (!base) return { removed, keptFor };
  const inWinner = categoryMap(winner);
  const inLoser = categoryMap(loser);
  for (const catId of categoryMap(base).keys()) {
    const w = inWinner.get(catId);
    const l = inLoser.get(catId);
    if (w && l) continue;
    const keeper = w ? winner : l ? loser : null;
    if (!keeper || !cellsChanged(base, keeper, catId)) {
      removed.add(catId);
      continue;
    }
    keptFor[w ? 'loser' : 'winner'].push(catId);
    note('category', { catId, field: 'removed' }, w?.name ?? null, l?.name ?? null);
  }
  return { removed, keptFor };
}

function mergeCategory(base, winner, loser, note) {
  const merged = copyJson(winner);
  for (const field of CATEGORY_FIELDS) {
    const value = choose(base?.[field], winner[field], loser[field], () =>
      note('category', { catId: winner.id, field }, winner[field], loser[field]),
    );
    if (value === undefined) delete merged[field];
    else merged[field] = copyJson(value);
  }
  return merged;
}

// The winner's order; a category only the loser has goes after the one
// before it on the loser's side.
function mergeCategories(base, winner, loser, removed, note) {
  const b = categoryMap(base);
  const l = categoryMap(loser);
  const merged = [];
  for (const category of categoryMap(winner).values()) {
    if (removed.has(category.id)) continue;
    const other = l.get(category.id);
    merged.push(
      other ? mergeCategory(b.get(category.id), category, other, note) : copyJson(category),
    );
  }
  const loserOrder = [...l.values()];
  for (const category of loserOrder) {
    if (removed.has(category.id) || merged.some((kept) => kept.id === category.id)) continue;
    insertAfterPredecessor(merged, loserOrder, category.id, copyJson(category));
  }
  return merged;
}

// ---------------------------------------------------------------------------
// Months and savings

// The winner's month object: merged columns for the merged categories,
// removed ones left out, arrays under ids no category ever had carried
// along as the winner has them.
function mergeMonth(month, categories, everyId, ctx) {
  const { base, winner, loser } = ctx;
  const merged = {};
  const column = (catId) =>
    mergeColumn(
      columnOf(base, month, catId),
      columnOf(winner, month, catId),
      columnOf(loser, month, catId),
      { month, catId },
      ctx,
    );
  const inMerged = new Set(categories.map((category) => category.id));
  const winnerMonth = own(winner.months, month);
  for (const key of isRecord(winnerMonth) ? Object.keys(winnerMonth) : []) {
    if (inMerged.has(key)) merged[key] = column(key);
    else if (!everyId.has(key)) merged[key] = copyJson(winnerMonth[key]);
  }
  for (const catId of inMerged) {
    if (!Object.hasOwn(merged, catId)) merged[catId] = column(catId);
  }
  return merged;
}

function mergeMonths(categories, ctx) {
  const { base, winner, loser } = ctx;
  const everyId = new Set([base, winner, loser].flatMap((doc) => [...categoryMap(doc).keys()]));
  const merged = {};
  for (const month of isRecord(winner.months) ? Object.keys(winner.months) : []) {
    merged[month] = MONTHS.includes(month)
      ? mergeMonth(month, categories, everyId, ctx)
      : copyJson(winner.months[month]);
  }
  for (const month of MONTHS) {
    if (!Object.hasOwn(merged, month)) merged[month] = mergeMonth(month, categories, everyId, ctx);
  }
  return merged;
}

function mergeSpar(ctx) {
  const { base, winner, loser } = ctx;
  const merged = {};
  const column = (name) =>
    mergeColumn(
      own(base?.spar, name),
      own(winner.spar, name),
      own(loser.spar, name),
      { month: null, catId: `${SPAR_PREFIX}${name}` },
      ctx,
    );
  const winnerSpar = isRecord(winner.spar) ? winner.spar : {};
  for (const key of Object.keys(winnerSpar)) {
    merged[key] = SPAR_COLUMNS.includes(key) ? column(key) : copyJson(winnerSpar[key]);
  }
  for (const name of SPAR_COLUMNS) {
    if (!Object.hasOwn(merged, name)) merged[name] = column(name);
  }
  return merged;
}

// ---------------------------------------------------------------------------
// The merge

function mergedParts(ctx, removed, note) {
  const { base, winner, loser } = ctx;
  const categories = mergeCategories(base, winner, loser, removed, note);
  const parts = {
    categories,
    months: mergeMonths(categories, ctx),
    completedMonths: mergeFlat(
      base?.completedMonths,
      winner.completedMonths,
      loser.completedMonths,
      (month, w, l) => note('completed', { month, field: 'completed' }, w, l),
    ),
    templates: mergeTemplates(base?.templates, winner.templates, loser.templates),
    spar: mergeSpar(ctx),
  };
  for (const [list, keyOf] of Object.entries(RECORD_LISTS)) {
    parts[list] = mergeRecords(base?.[list], winner[list], loser[list], keyOf);
  }
  return parts;
}

// `merged` holds no revision: the caller gives it the merge's own.
export function mergeYears({ base = null, ours, theirs }) {
  const roles = rolesOf(ours, theirs);
  const { conflicts, note } = conflictRecorder(roles);
  const { removed, keptFor } = settleRemovals(base, roles.winner, roles.loser, note);
  const ctx = {
    hasBase: Boolean(base),
    base,
    winner: withCategoriesRestored(roles.winner, base, keptFor.winner),
    loser: withCategoriesRestored(roles.loser, base, keptFor.loser),
    note,
  };
  const parts = mergedParts(ctx, removed, note);
  const merged = {};
  for (const key of Object.keys(ctx.winner)) {
    if (key === 'revision') continue;
    merged[key] = Object.hasOwn(parts, key) ? parts[key] : copyJson(ctx.winner[key]);
  }
  for (const key of Object.keys(parts)) {
    if (!Object.hasOwn(merged, key) && Object.hasOwn(ctx.loser, key)) merged[key] = parts[key];
  }
  return { merged, conflicts: sortConflicts(conflicts, parts.categories) };
}
