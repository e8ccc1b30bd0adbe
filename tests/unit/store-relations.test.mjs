// The relation helper behind links and savings sums: one target, one
// source; removing a relation empties its target; applying runs in list
// order. Shown on a kind of its own, then on the two the store makes of it.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { relationKind } = await import('../../ui/js/relations.js');
const { LINKS, SPAR_SUMS } = await import('../../ui/js/derived-amounts.js');

// A kind whose targets are named by `to`; what it empties and writes is
// recorded in the document itself.
const KIND = relationKind({
  list: 'rels',
  targetKey: 'to',
  zeroTarget: (data, to, row) => data.zeroed.push(`${to}:${row}`),
  applyOne: (data, relation) => data.applied.push(`${relation.sourceCat}→${relation.to}`),
});

const rel = (sourceCat, sourceRow, to, targetRow) => ({ sourceCat, sourceRow, to, targetRow });

function documentWith(...relations) {
  return { rels: relations, zeroed: [], applied: [] };
}

describe('relationKind', () => {
  // [what, relations before, change(data), relations after, targets emptied]
  const changes = [
    [
      'add to a new target appends',
      [rel('a', 0, 'x', 0)],
      (d) => KIND.add(d, rel('b', 1, 'y', 2)),
      [rel('a', 0, 'x', 0), rel('b', 1, 'y', 2)],
      [],
    ],
    [
      'add to a target that has one replaces it, at the end of the list',
      [rel('a', 0, 'x', 0), rel('b', 1, 'y', 2)],
      (d) => KIND.add(d, rel('c', 5, 'x', 0)),
      [rel('b', 1, 'y', 2), rel('c', 5, 'x', 0)],
      [],
    ],
    [
      'a row named as text is the same row',
      [rel('a', 0, 'x', '3')],
      (d) => KIND.add(d, rel('c', 5, 'x', 3)),
      [rel('c', 5, 'x', 3)],
      [],
    ],
    [
      'removing at a target empties it and drops its relation',
      [rel('a', 0, 'x', 0), rel('a', 0, 'y', 1)],
      (d) => KIND.removeAtTarget(d, 'x', 0),
      [rel('a', 0, 'y', 1)],
      ['x:0'],
    ],
    [
      'removing at a target without a relation still empties it',
      [rel('a', 0, 'x', 0)],
      (d) => KIND.removeAtTarget(d, 'z', 4),
      [rel('a', 0, 'x', 0)],
      ['z:4'],
    ],
    [
      'removing by source empties every target of it and drops them',
      [rel('a', 0, 'x', 0), rel('b', 0, 'x', 1), rel('a', '0', 'y', 2)],
      (d) => KIND.removeBySource(d, 'a', 0),
      [rel('b', 0, 'x', 1)],
      ['x:0', 'y:2'],
    ],
    [
      'removing by a source of none changes nothing',
      [rel('a', 0, 'x', 0)],
      (d) => KIND.removeBySource(d, 'a', 1),
      [rel('a', 0, 'x', 0)],
      [],
    ],
  ];
  for (const [what, before, change, after, zeroed] of changes) {
    test(what, () => {
      const data = documentWith(...before);
      change(data);
      assert.deepEqual(data.rels, after);
      assert.deepEqual(data.zeroed, zeroed);
    });
  }

  test('the list is changed in place: a reader holding it sees the change', () => {
    const data = documentWith(rel('a', 0, 'x', 0));
    const held = data.rels;
    KIND.removeAtTarget(data, 'x', 0);
    assert.equal(data.rels, held);
    assert.deepEqual(held, []);
  });

  test('targets and sources are asked by name and row', () => {
    const data = documentWith(rel('a', 0, 'x', 1));
    // [question, answer]
    const questions = [
      [KIND.isTarget(data, 'x', 1), true],
      [KIND.isTarget(data, 'x', '1'), true],
      [KIND.isTarget(data, 'x', 0), false],
      [KIND.isTarget(data, 'a', 0), false],
      [KIND.isSource(data, 'a', 0), true],
      [KIND.isSource(data, 'x', 1), false],
      [KIND.isTarget(null, 'x', 1), false],
      [KIND.isSource({}, 'a', 0), false],
    ];
    questions.forEach(([answer, expected], i) => assert.equal(answer, expected, `question ${i}`));
  });

  test('apply writes every relation in list order; without a list, nothing', () => {
    const data = documentWith(rel('b', 0, 'y', 0), rel('a', 0, 'x', 0));
    KIND.apply(data);
    assert.deepEqual(data.applied, ['b→y', 'a→x']);
    assert.doesNotThrow(() => KIND.apply(null));
    const noList = { rels: 'no list', applied: [] };
    KIND.apply(noList);
    assert.deepEqual(noList.applied, []);
  });
});

describe('links and savings sums are kinds of it', () => {
  const entry = (amount) => ({ desc: '', amount, date: '' });
  const year = () => ({
    months: Object.fromEntries(
      ['jan', 'feb', 'mar', 'apr', 'maj', 'jun', 'jul', 'aug', 'sep', 'okt', 'nov', 'dec'].map(
        (month, i) => [month, { inkomst: [entry(100 + i)], spar: [entry(7)] }],
      ),
    ),
    spar: { staende: [entry(0)], extra_in: [entry(0)], insattning: [entry(3)], uttag: [entry(0)] },
    links: [],
    sparSums: [],
  });

  // [kind, relation, its target's amount after apply, removeAtTarget's arguments]
  const kinds = [
    [
      'a link into a month row copies each month',
      LINKS,
      { sourceCat: 'inkomst', sourceRow: 0, targetCat: 'spar', targetRow: 0, sourceMonth: null },
      (d) => [d.months.jan.spar[0].amount, d.months.dec.spar[0].amount],
      [100, 111],
      ['spar', 0],
    ],
    [
      'a link into a savings cell copies the month it was picked in',
      LINKS,
      {
        sourceCat: 'inkomst',
        sourceRow: 0,
        targetCat: 'spar_extra_in',
        targetRow: 0,
        sourceMonth: 'mar',
      },
      (d) => [d.spar.extra_in[0].amount],
      [102],
      ['spar_extra_in', 0],
    ],
    [
      'a savings sum writes the year total',
      SPAR_SUMS,
      { sourceCat: 'inkomst', sourceRow: 0, targetCol: 'uttag', targetRow: 0 },
      (d) => [d.spar.uttag[0].amount],
      [1266],
      ['uttag', 0],
    ],
  ];
  for (const [what, kind, relation, amounts, expected, target] of kinds) {
    test(what, () => {
      const data = year();
      kind.add(data, relation);
      kind.apply(data);
      assert.deepEqual(amounts(data), expected);
      kind.removeAtTarget(data, ...target);
      assert.deepEqual(
        amounts(data),
        expected.map(() => 0),
      );
      assert.equal(kind.isTarget(data, ...target), false);
    });
  }
});
