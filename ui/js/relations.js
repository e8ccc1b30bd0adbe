// A relation copies an amount from a source row into a target: links copy a
// cell's amount, savings sums a month row's year total. Both are lists of
// records in the document, at most one per target, and both behave alike
// when added and removed; only how a target is named, how it is emptied and
// how its amount is worked out differ. Pure functions over the document
// given: the store's commands call them inside their changes.

import { removeWhere } from './records.js';
import { sameRow } from './document-cells.js';

// `list`: the document's field holding the records. `targetKey`: the field
// of a record naming its target, beside targetRow. `zeroTarget(data, target,
// row)` empties a target's amount; `applyOne(data, relation)` writes it.
// Every record names its source by sourceCat and sourceRow.
export function relationKind({ list, targetKey, zeroTarget, applyOne }) {
  const targets = (relation, target, row) =>
    relation[targetKey] === target && sameRow(relation.targetRow, row);
  const sources = (relation, catId, row) =>
    relation.sourceCat === catId && sameRow(relation.sourceRow, row);
  const relationsOf = (data) => data?.[list] ?? [];

  return Object.freeze({
    // A target has one source: a relation to it replaces the one it had,
    // and goes to the end of the list.
    add(data, relation) {
      const relations = data[list];
      removeWhere(relations, (other) => targets(other, relation[targetKey], relation.targetRow));
      relations.push(relation);
    },

    // The target's amount goes with its relation; it is emptied even when
    // no relation named it.
    removeAtTarget(data, target, row) {
      zeroTarget(data, target, row);
      removeWhere(data[list], (relation) => targets(relation, target, row));
    },

    removeBySource(data, catId, row) {
      const relations = data[list];
      for (const relation of relations) {
        if (sources(relation, catId, row))
          zeroTarget(data, relation[targetKey], relation.targetRow);
      }
      removeWhere(relations, (relation) => sources(relation, catId, row));
    },

    isTarget(data, target, row) {
      return relationsOf(data).some((relation) => targets(relation, target, row));
    },

    isSource(data, catId, row) {
      return relationsOf(data).some((relation) => sources(relation, catId, row));
    },

    // In list order, so a later relation sees what the earlier ones wrote.
    apply(data) {
      if (!data || !Array.isArray(data[list])) return;
      for (const relation of data[list]) applyOne(data, relation);
    },
  });
}
