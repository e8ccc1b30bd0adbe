// Revision records: what a save writes after the one before it, how old
// ancestors are thinned, and how two computers' histories are joined and
// compared.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const {
  CONFLICTS_CARRIED,
  contentHash,
  sealedRevision,
  savedBy,
  textMatchesRevision,
  RECENT,
  SETTLED_KEPT,
  SETTLE_MS,
  commonBase,
  descendsFrom,
  joinedRevision,
  laterOf,
  lineageIds,
  mergedRevision,
  nextRevision,
  revisionOf,
} = await import('../../ui/js/year-revision.js');

const START = Date.UTC(2026, 2, 1, 8, 0, 0);
const hexId = (n) => n.toString(16).padStart(16, '0');

// The revision after saves `gaps[i]` ms apart, on one computer, ids counted
// up from `firstId`. Answers every revision made, oldest first.
function saves(gaps, { from = null, firstId = 1, computer = 'Köket' } = {}) {
  const made = [];
  let previous = from;
  let now = from ? Date.parse(from.savedAt) : START;
  gaps.forEach((gap, i) => {
    now += gap;
    previous = nextRevision(previous, { id: hexId(firstId + i), now, computer });
    made.push(previous);
  });
  return made;
}
const lastOf = (list) => list[list.length - 1];

describe('nextRevision', () => {
  test('a first save has generation 1 and no ancestors, at the time given', () => {
    for (const now of [START, new Date(START)]) {
      assert.deepEqual(nextRevision(null, { id: hexId(7), now, computer: 'Köket' }), {
        id: hexId(7),
        gen: 1,
        savedAt: '2026-03-01T08:00:00.000Z',
        computer: 'Köket',
        lineage: [],
      });
    }
  });

  // [what, how the previous revision is held, ms to the next save, computer of the next save, settled]
  const cases = [
    ['saved again soon', (rev) => rev, SETTLE_MS - 1, 'Köket', 0],
    ['left alone for the settling time', (rev) => rev, SETTLE_MS, 'Köket', 1],
    ['a join, saved again soon', joinedRevision, 1, 'Köket', 1],
    ["another computer's save, continued here", (rev) => rev, 1, 'Hallen', 1],
  ];
  for (const [what, held, gap, computer, settled] of cases) {
    test(`the previous revision heads the lineage: ${what}`, () => {
      const [first, second] = saves([0, 20_000]);
      const now = Date.parse(second.savedAt) + gap;
      const next = nextRevision(held(second), { id: hexId(99), now, computer });
      assert.equal(next.gen, 3);
      assert.equal(next.computer, computer);
      assert.deepEqual(next.lineage, [
        [second.id, 2, settled],
        [first.id, 1, 1],
      ]);
    });
  }

  test('the join mark is never written into a record', () => {
    const [first] = saves([0]);
    const joined = joinedRevision(first);
    assert.equal(joined.joined, true);
    assert.equal(
      'joined' in nextRevision(joined, { id: hexId(2), now: START, computer: 'x' }),
      false,
    );
    assert.equal(revisionOf({ revision: { ...first, joined: true } }).joined, undefined);
  });
});

describe('thinning', () => {
  const quick = 1_000;
  const slow = SETTLE_MS;
  // [what, gaps between saves, the generations the last save keeps]
  const range = (from, to) => Array.from({ length: from - to + 1 }, (_, i) => from - i);
  const cases = [
    ['quick saves keep only the recent ones', Array(100).fill(quick), range(99, 99 - RECENT + 1)],
    [
      'slow saves keep the recent ones and settled ones up to the cap',
      Array(100).fill(slow),
      range(99, 99 - RECENT - SETTLED_KEPT + 1),
    ],
    [
      // Every fifth save waited: 5, 10, …; the save after gen g decides g.
      'older unsettled ancestors go, settled ones stay',
      Array.from({ length: 40 }, (_, i) => (i % 5 === 0 ? slow : quick)),
      [...range(39, 24), 20, 15, 10, 5],
    ],
  ];
  for (const [what, gaps, kept] of cases) {
    test(what, () => {
      const last = lastOf(saves(gaps));
      assert.equal(last.gen, gaps.length);
      assert.deepEqual(
        last.lineage.map(([, gen]) => gen),
        kept,
      );
      assert.ok(last.lineage.every(([id, gen]) => id === hexId(gen)));
    });
  }
});

describe('laterOf', () => {
  const record = (id, savedAt) => ({ id, gen: 1, savedAt, computer: 'x', lineage: [] });
  // [a, b, the winner]
  const cases = [
    [record(hexId(1), '2026-03-01T08:00:00.001Z'), record(hexId(2), '2026-03-01T08:00:00.000Z'), 0],
    [record(hexId(9), '2026-03-01T08:00:00.000Z'), record(hexId(2), '2026-03-02T08:00:00.000Z'), 1],
    [
      record(hexId(1), '2026-03-01T08:00:00.000Z'),
      record('ff00000000000000', '2026-03-01T08:00:00.000Z'),
      1,
    ],
  ];
  cases.forEach(([a, b, winner], i) => {
    test(`case ${i}: the same winner whichever side is asked first`, () => {
      const expected = [a, b][winner];
      assert.equal(laterOf(a, b), expected);
      assert.equal(laterOf(b, a), expected);
    });
  });
});

// Two computers that shared `shared` saves, then each saved on its own.
function forked({ shared = [0, 20_000, 20_000], here = [15_000], there = [30_000] } = {}) {
  const common = saves(shared);
  const fork = lastOf(common);
  const a = lastOf(saves(here, { from: fork, firstId: 0x100, computer: 'Köket' }));
  const b = lastOf(saves(there, { from: fork, firstId: 0x200, computer: 'Hallen' }));
  return { common, fork, a, b };
}

describe('mergedRevision', () => {
  test('is the same record whichever side is named first', () => {
    const { a, b } = forked();
    assert.deepEqual(mergedRevision(a, b), mergedRevision(b, a));
  });

  test('takes the later save, one generation past both, and both heads as settled', () => {
    const { fork, a, b } = forked({ here: [15_000, 1_000], there: [30_000] });
    const merged = mergedRevision(a, b);
    assert.match(merged.id, /^[0-9a-f]{16}$/);
    assert.notEqual(merged.id, a.id);
    assert.notEqual(merged.id, b.id);
    assert.equal(merged.gen, Math.max(a.gen, b.gen) + 1);
    assert.equal(merged.savedAt, b.savedAt);
    assert.equal(merged.computer, 'Hallen');
    assert.deepEqual(merged.lineage.slice(0, 4), [
      [a.id, 5, 1],
      [a.lineage[0][0], 4, 0],
      [b.id, 4, 1],
      [fork.id, 3, 1],
    ]);
    assert.equal(new Set(lineageIds(merged)).size, lineageIds(merged).length);
  });

  test('an ancestor one side settled stays settled, and the union is thinned', () => {
    const { a, b } = forked({ shared: Array(100).fill(SETTLE_MS), here: Array(30).fill(1) });
    const merged = mergedRevision(a, b);
    assert.equal(merged.lineage.length, RECENT + SETTLED_KEPT);
    assert.ok(merged.lineage.some(([id, , settled]) => id === b.lineage[0][0] && settled === 1));
  });
});

describe('commonBase', () => {
  test('finds the fork point, whichever side asks', () => {
    const { fork, a, b } = forked();
    assert.equal(
      commonBase(a, b, () => true),
      fork.id,
    );
    assert.equal(
      commonBase(b, a, () => true),
      fork.id,
    );
  });

  test('one side descended from the other has that side as base', () => {
    const { fork, a } = forked();
    assert.equal(
      commonBase(a, fork, () => true),
      fork.id,
    );
  });

  test('a fork point thinned away falls back to an older shared revision', () => {
    // The fork was saved again within a second on one side, and that side
    // went on saving quickly until the fork left its recent ancestors.
    const { common, fork, a, b } = forked({
      shared: [0, 20_000, 20_000, 20_000],
      here: Array(RECENT + 4).fill(500),
    });
    assert.equal(descendsFrom(a, fork.id), false);
    assert.equal(
      commonBase(a, b, () => true),
      common[2].id,
    );
  });

  test('a revision whose contents are gone is skipped', () => {
    const { common, fork, a, b } = forked();
    assert.equal(
      commonBase(a, b, (id) => id !== fork.id),
      common[1].id,
    );
  });

  test('histories that share nothing have no base', () => {
    const a = lastOf(saves([0, 1], { firstId: 1 }));
    const b = lastOf(saves([0, 1], { firstId: 50 }));
    assert.equal(
      commonBase(a, b, () => true),
      null,
    );
    assert.equal(
      commonBase(a, lastOf(saves([0, 1])), () => false),
      null,
    );
  });
});

describe('revisionOf', () => {
  const good = {
    id: hexId(3),
    gen: 3,
    savedAt: '2026-03-01T08:00:00.000Z',
    computer: 'Köket',
    lineage: [
      [hexId(1), 1, 1],
      [hexId(2), 2, 0],
    ],
  };

  test('reads a record, its lineage newest first', () => {
    assert.deepEqual(revisionOf({ revision: good }), {
      ...good,
      lineage: [
        [hexId(2), 2, 0],
        [hexId(1), 1, 1],
      ],
    });
  });

  // [what, the stored revision]
  const garbage = [
    ['no record', undefined],
    ['null', null],
    ['a text', 'abc'],
    ['an array', [good]],
    ['a short id', { ...good, id: 'abc' }],
    ['an upper-case id', { ...good, id: 'ABCDEF0123456789' }],
    ['a fractional gen', { ...good, gen: 2.5 }],
    ['gen 0', { ...good, gen: 0 }],
    ['gen as text', { ...good, gen: '3' }],
    ['a date without time', { ...good, savedAt: '2026-03-01' }],
    ['an impossible date', { ...good, savedAt: '2026-13-45T08:00:00.000Z' }],
    ['no computer', { ...good, computer: undefined }],
    ['a lineage that is no list', { ...good, lineage: {} }],
    ['a lineage entry that is no triple', { ...good, lineage: [[hexId(1), 1]] }],
    ['a settled mark that is no 0 or 1', { ...good, lineage: [[hexId(1), 1, true]] }],
    ['an ancestor not older than the revision', { ...good, lineage: [[hexId(1), 3, 1]] }],
    [
      'an ancestor listed twice',
      {
        ...good,
        lineage: [
          [hexId(1), 1, 1],
          [hexId(1), 2, 1],
        ],
      },
    ],
    ['the revision among its ancestors', { ...good, lineage: [[hexId(3), 1, 1]] }],
  ];
  for (const [what, revision] of garbage) {
    test(`${what}: null`, () => {
      assert.equal(revisionOf({ revision }), null);
    });
  }

  test('a document that is not one: null', () => {
    for (const doc of [null, undefined, 7, 'x', []]) assert.equal(revisionOf(doc), null);
  });
});

describe('descendsFrom and lineageIds', () => {
  test('name the revision and its listed ancestors only', () => {
    const { fork, a, b } = forked();
    assert.equal(descendsFrom(a, a.id), true);
    assert.equal(descendsFrom(a, fork.id), true);
    assert.equal(descendsFrom(a, b.id), false);
    assert.deepEqual(lineageIds(a), [a.id, fork.id, ...fork.lineage.map(([id]) => id)]);
  });
});

describe('the hybrid clock', () => {
  const parent = nextRevision(null, { id: hexId(1), now: START, computer: 'Hallen' });
  // [what, this computer's clock against the parent's time, the save's time against it]
  const cases = [
    ['a clock behind the parent dates the save just after it', -2 * 3600_000, 1],
    ['a clock at the same millisecond still moves on', 0, 1],
    ['a clock ahead of the parent keeps its own time', 5000, 5000],
  ];
  for (const [what, clock, after] of cases) {
    test(what, () => {
      const next = nextRevision(parent, { id: hexId(2), now: START + clock, computer: 'Köket' });
      assert.equal(Date.parse(next.savedAt) - START, after);
    });
  }

  test('a clock behind never makes a save lose to its parent', () => {
    const next = nextRevision(parent, { id: hexId(2), now: START - 60_000, computer: 'Köket' });
    assert.equal(laterOf(parent, next), next);
  });

  test('settling is judged by the clock, not by the time written', () => {
    // Saved 1 s after a parent dated 2 h ahead: not left alone for a while.
    const ahead = nextRevision(null, { id: hexId(1), now: START + 7200_000, computer: 'Köket' });
    const next = nextRevision(ahead, { id: hexId(2), now: START + 1000, computer: 'Köket' });
    assert.deepEqual(next.lineage, [[hexId(1), 1, 0]]);
  });
});

describe('the content hash', () => {
  const plain = '{"year":2026,"months":{"jan":{"mat":[{"desc":"ICA","amount":412.34}]}}}';
  const rev = sealedRevision(nextRevision(null, { id: hexId(9), now: START, computer: 'K' }), {
    hash: contentHash(plain),
  });
  const fileOf = (text, revision = rev) =>
    `${text.slice(0, -1)},"revision":${JSON.stringify(revision)}}`;

  test('is 16 hexadecimal digits, and differs for a change of one character', () => {
    assert.match(contentHash(plain), /^[0-9a-f]{16}$/);
    assert.notEqual(contentHash(plain), contentHash(plain.replace('412.34', '412.35')));
    assert.notEqual(contentHash('ab'), contentHash('ba'));
  });

  // [what, the file's text, whether it is the year its revision names]
  const files = [
    ['the file as written', fileOf(plain), true],
    ['an amount changed by a script', fileOf(plain.replace('412.34', '4242')), false],
    [
      'a file written again with other spacing',
      JSON.stringify(JSON.parse(fileOf(plain)), null, 2),
      false,
    ],
    [
      'the revision moved to the front',
      JSON.stringify({ revision: rev, ...JSON.parse(plain) }),
      false,
    ],
    ['a file of an older Slantfors, no hash', fileOf(plain, { ...rev, hash: undefined }), true],
  ];
  for (const [what, text, matches] of files) {
    test(`tells ${what}`, () => {
      const named = revisionOf(JSON.parse(text));
      assert.equal(textMatchesRevision(text, named), matches);
    });
  }

  test('travels with the record; a malformed hash or id is left out, not the record', () => {
    const read = revisionOf(JSON.parse(fileOf(plain)));
    assert.equal(read.hash, contentHash(plain));
    const odd = revisionOf({ revision: { ...rev, hash: 'xyz', computerId: 7 } });
    assert.equal(odd.id, rev.id);
    assert.equal(odd.hash, undefined);
    assert.equal(odd.computerId, undefined);
  });

  test('a merge carries its conflicts, at most a bounded number; a new save none', () => {
    const conflicts = Array.from({ length: CONFLICTS_CARRIED + 5 }, (_, row) => ({
      kind: 'cell',
      month: 'jan',
      catId: 'mat',
      row,
      field: 'amount',
      value: 1,
      otherValue: 2,
    }));
    const merged = sealedRevision(rev, { hash: contentHash(plain), conflicts });
    assert.equal(revisionOf({ revision: merged }).conflicts.length, CONFLICTS_CARRIED);
    const next = nextRevision(revisionOf({ revision: merged }), {
      id: hexId(10),
      now: START + 1,
      computer: 'K',
    });
    assert.equal(next.conflicts, undefined);
  });

  test('computers of one name are told apart by their ids', () => {
    const byKitchen = { computer: 'vm', computerId: hexId(1) };
    // [the saver, the name and id asked about, whether it saved it]
    const cases = [
      [byKitchen, ['vm', hexId(1)], true],
      [byKitchen, ['vm', hexId(2)], false],
      [byKitchen, ['vm', null], true],
      [{ computer: 'vm' }, ['vm', hexId(2)], true],
      [{ computer: 'vm' }, ['hall', hexId(2)], false],
    ];
    for (const [rev, [name, id], saved] of cases) assert.equal(savedBy(rev, name, id), saved);
  });
});
