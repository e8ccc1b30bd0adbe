// Templates, links, merges and savings sums, and which store operations take
// an undo step.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store, yearFormat } from './ui-modules.mjs';
import { settle } from './fake-host.mjs';
import {
  env,
  useFakeEnvironment,
  openYear,
  storedText,
  documentText,
  arrange,
  arrangeCell,
} from './store-setup.mjs';

const { MONTHS } = yearFormat;

useFakeEnvironment();

function cell(catId, row, month) {
  return store.getEntry(catId, row, month);
}

function amountsOf(catId, row) {
  return MONTHS.map((month) => cell(catId, row, month).amount);
}

// Rows' fields as they stand before the command under test: any amount,
// also one no cell would take, and no undo step or save of their own.
function setMonthly(catId, row, amountForMonth) {
  arrange((data) =>
    MONTHS.forEach((month, i) => {
      data.months[month][catId][row].amount = amountForMonth(i);
    }),
  );
}

const setCell = arrangeCell;

describe('templates', () => {
  test('fill empty descriptions of the row in every month, never overwrite, never touch amounts', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.months.feb.fasta_utgifter[2] = { desc: '', amount: 450, date: '2026-02-03' };
        d.months.jun.fasta_utgifter[2] = { desc: 'Annat', amount: 0, date: '' };
        d.months.jan.fasta_utgifter[3].desc = '';
      }),
    );
    store.addTemplate('fasta_utgifter', 2, 'Hyra');
    for (const month of MONTHS) {
      assert.equal(
        cell('fasta_utgifter', 2, month).desc,
        month === 'jun' ? 'Annat' : 'Hyra',
        month,
      );
    }
    assert.deepEqual(cell('fasta_utgifter', 2, 'feb'), {
      desc: 'Hyra',
      amount: 450,
      date: '2026-02-03',
    });
    assert.equal(cell('fasta_utgifter', 3, 'jan').desc, '');
    assert.equal(store.getData().spar.staende[2].desc, '');
    assert.equal(store.isTemplate('fasta_utgifter', 2), true);
    assert.deepEqual(store.getData().templates, { fasta_utgifter: { 2: 'Hyra' } });
  });

  test('removing a template keeps the filled descriptions and the emptied object', async () => {
    await openYear(2026);
    store.addTemplate('fasta_utgifter', 2, 'Hyra');
    store.removeTemplate('fasta_utgifter', 2);
    assert.equal(store.isTemplate('fasta_utgifter', 2), false);
    assert.deepEqual(store.getData().templates, { fasta_utgifter: {} });
    assert.deepEqual(
      MONTHS.map((m) => cell('fasta_utgifter', 2, m).desc),
      Array(12).fill('Hyra'),
    );
    store.removeTemplate('sma_inkop', 0); // a category without templates: no object is made
    assert.deepEqual(store.getData().templates, { fasta_utgifter: {} });
  });

  test('a new text replaces the old one and is filled only where the description is empty', async () => {
    await openYear(2026);
    store.addTemplate('mat_tobak', 0, 'ICA');
    setCell('mat_tobak', 0, 'maj', { desc: '' });
    store.addTemplate('mat_tobak', 0, 'Coop');
    assert.deepEqual(store.getData().templates.mat_tobak, { 0: 'Coop' });
    assert.equal(cell('mat_tobak', 0, 'maj').desc, 'Coop');
    assert.equal(cell('mat_tobak', 0, 'jan').desc, 'ICA');
  });

  test('an emptied description is filled again at the next load', async () => {
    const text = storedText(2026, (d) => {
      d.templates.inkomst = { 1: 'Lön' };
      d.months.okt.inkomst[1].desc = '';
    });
    await openYear(2026, text);
    assert.equal(cell('inkomst', 1, 'okt').desc, 'Lön');
  });

  test('an empty template text is no template', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.templates.inkomst = { 4: '' };
      }),
    );
    assert.equal(store.isTemplate('inkomst', 4), false);
  });
});

describe('links', () => {
  test('month row to month row copies each month into the same month, once', async () => {
    await openYear(2026);
    setMonthly('inkomst', 0, (i) => 1000 + i);
    setCell('spar', 0, 'mar', { desc: 'Till sparkonto' });
    store.addLink('inkomst', 0, 'spar', 0, 'jan');
    assert.deepEqual(
      amountsOf('spar', 0),
      MONTHS.map((_, i) => 1000 + i),
    );
    assert.equal(cell('spar', 0, 'mar').desc, 'Till sparkonto');
    assert.equal(store.isLinkedTarget('spar', 0), true);
    assert.equal(store.isLinkedSource('inkomst', 0), true);
    assert.equal(store.isLinkedTarget('inkomst', 0), false);
    // Links follow their source only when some link is added.
    setCell('inkomst', 0, 'jan', { amount: 5 });
    store.applySparSums();
    assert.equal(cell('spar', 0, 'jan').amount, 1000);
    store.addLink('spar_staende', 0, 'spar_uttag', 0, null);
    assert.equal(cell('spar', 0, 'jan').amount, 5);
  });

  const crossSheetCases = [
    [
      'month row to a savings cell, from the month it was picked in',
      ['inkomst', 0, 'spar_staende', 1, 'mar'],
      () => cell('spar_staende', 1).amount,
      1002,
    ],
    [
      'month row to a savings cell, January when no month',
      ['inkomst', 0, 'spar_staende', 1, null],
      () => cell('spar_staende', 1).amount,
      1000,
    ],
    [
      'month row to a savings cell, January when the month is absent',
      ['inkomst', 0, 'spar_staende', 1],
      () => cell('spar_staende', 1).amount,
      1000,
    ],
    [
      'savings cell to a savings cell',
      ['spar_uttag', 4, 'spar_extra_in', 0, null],
      () => cell('spar_extra_in', 0).amount,
      77.5,
    ],
    [
      'savings cell to a month row, all twelve months',
      ['spar_uttag', 4, 'stora_inkop', 6, null],
      () => amountsOf('stora_inkop', 6),
      Array(12).fill(77.5),
    ],
  ];
  for (const [label, args, read, expected] of crossSheetCases) {
    test(label, async () => {
      await openYear(2026);
      setMonthly('inkomst', 0, (i) => 1000 + i);
      setCell('spar_uttag', 4, undefined, { amount: 77.5 });
      store.addLink(...args);
      assert.deepEqual(read(), expected);
      assert.equal(store.getData().links.at(-1).sourceMonth, args[4] ?? null);
    });
  }

  test('linking a target anew replaces its link and moves it to the end', async () => {
    await openYear(2026);
    store.addLink('inkomst', 0, 'spar', 0, 'jan');
    store.addLink('inkomst', 1, 'spar', 1, 'jan');
    store.addLink('inkomst', 2, 'spar', 0, 'feb');
    assert.deepEqual(store.getData().links, [
      { sourceCat: 'inkomst', sourceRow: 1, targetCat: 'spar', targetRow: 1, sourceMonth: 'jan' },
      { sourceCat: 'inkomst', sourceRow: 2, targetCat: 'spar', targetRow: 0, sourceMonth: 'feb' },
    ]);
    assert.equal(store.isLinkedSource('inkomst', 0), false);
  });

  test('links apply in list order: A→B then B→C gives C the amount of A', async () => {
    await openYear(2026);
    setCell('spar_staende', 0, undefined, { amount: 100 }); // A
    setCell('spar_staende', 1, undefined, { amount: 200 }); // B
    store.addLink('spar_staende', 0, 'spar_staende', 1, null);
    store.addLink('spar_staende', 1, 'spar_staende', 2, null);
    assert.equal(cell('spar_staende', 2).amount, 100);
  });

  test('links apply in list order: B→C listed first gives C the amount B had before', async () => {
    await openYear(2026);
    setCell('spar_staende', 0, undefined, { amount: 100 });
    setCell('spar_staende', 1, undefined, { amount: 200 });
    store.addLink('spar_staende', 1, 'spar_staende', 2, null);
    store.addLink('spar_staende', 0, 'spar_staende', 1, null);
    assert.equal(cell('spar_staende', 1).amount, 100);
    assert.equal(cell('spar_staende', 2).amount, 200);
  });

  test('missing cells are skipped and never created', async () => {
    await openYear(2026);
    const before = documentText();
    store.addLink('inkomst', 99, 'spar', 0, 'jan');
    store.addLink('inkomst', 0, 'okand', 0, 'jan');
    store.addLink('inkomst', 0, 'spar_bogus', 0, 'jan');
    store.addLink('inkomst', 0, 'spar_uttag', 0, 'xyz');
    const data = JSON.parse(documentText());
    data.links = [];
    assert.equal(JSON.stringify(data), before);
  });

  test('removing a month target zeroes it in every month and keeps descriptions and dates', async () => {
    await openYear(2026);
    setMonthly('inkomst', 0, () => 300);
    setCell('spar', 0, 'apr', { desc: 'Buffert' });
    setCell('spar', 0, 'apr', { date: '2026-04-25' });
    store.addLink('inkomst', 0, 'spar', 0, 'jan');
    store.removeLink('spar', 0);
    assert.deepEqual(amountsOf('spar', 0), Array(12).fill(0));
    assert.deepEqual(cell('spar', 0, 'apr'), { desc: 'Buffert', amount: 0, date: '2026-04-25' });
    assert.deepEqual(store.getData().links, []);
    assert.deepEqual(amountsOf('inkomst', 0), Array(12).fill(300));
  });

  test('removing a savings target zeroes that one cell', async () => {
    await openYear(2026);
    setCell('inkomst', 0, 'jan', { amount: 300 });
    store.addLink('inkomst', 0, 'spar_insattning', 3, 'jan');
    store.removeLink('spar_insattning', 3);
    assert.equal(cell('spar_insattning', 3).amount, 0);
    assert.equal(store.isLinkedTarget('spar_insattning', 3), false);
  });

  test('removing by source zeroes and unlinks every target in one undo step', async () => {
    await openYear(2026);
    setMonthly('inkomst', 0, () => 50);
    store.addLink('inkomst', 0, 'spar', 0, 'jan');
    store.addLink('inkomst', 0, 'spar_staende', 0, 'jan');
    store.addLink('inkomst', 1, 'spar', 1, 'jan');
    const before = documentText();
    store.removeLinkBySource('inkomst', 0);
    assert.deepEqual(amountsOf('spar', 0), Array(12).fill(0));
    assert.equal(cell('spar_staende', 0).amount, 0);
    assert.deepEqual(
      store.getData().links.map((l) => l.sourceRow),
      [1],
    );
    assert.deepEqual(amountsOf('inkomst', 0), Array(12).fill(50));
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
  });
});

describe('savings sums', () => {
  test('twelve months of 0.1 give 1.2; the target keeps its description and date', async () => {
    await openYear(2026);
    setMonthly('spar', 0, () => 0.1);
    setCell('spar_staende', 0, undefined, { desc: 'Månadssparande' });
    setCell('spar_staende', 0, undefined, { date: '2026-01-31' });
    store.addSparSum('spar', 0, 'staende', 0);
    assert.deepEqual(cell('spar_staende', 0), {
      desc: 'Månadssparande',
      amount: 1.2,
      date: '2026-01-31',
    });
    assert.equal(store.isSparSumTarget('staende', 0), true);
    assert.equal(store.isSparSumTarget('spar_staende', 0), false);
    assert.equal(store.isSparSumSource('spar', 0), true);
  });

  // [label, amount in month i, stored total]; the double sums of these are
  // off in the last digits, so only a rounded total matches.
  const totals = [
    ['twelve times 0.3', () => 0.3, 3.6],
    ['twelve times 1.1', () => 1.1, 13.2],
    ['twelve times 33.33', () => 33.33, 399.96],
    ['ten times 0.1', (i) => (i < 10 ? 0.1 : 0), 1],
    ['mixed signs', (i) => (i % 2 ? -10.25 : 20.5), 61.5],
    ['nothing', () => 0, 0],
    ['null, NaN and text count as nothing', (i) => [null, NaN, '5', 1.11][i % 4], 3.33],
  ];
  for (const [label, amountForMonth, expected] of totals) {
    test(`total: ${label}`, async () => {
      await openYear(2026);
      setMonthly('mat_tobak', 3, amountForMonth);
      store.addSparSum('mat_tobak', 3, 'uttag', 2);
      assert.equal(cell('spar_uttag', 2).amount, expected);
    });
  }

  test('the total follows its source at the next apply, and a new sum replaces the old one', async () => {
    await openYear(2026);
    store.addSparSum('inkomst', 0, 'insattning', 0);
    setCell('inkomst', 0, 'jul', { amount: 250 });
    assert.equal(cell('spar_insattning', 0).amount, 0);
    store.applySparSums();
    assert.equal(cell('spar_insattning', 0).amount, 250);
    store.addSparSum('spar', 0, 'insattning', 0);
    assert.equal(store.getData().sparSums.length, 1);
    assert.equal(cell('spar_insattning', 0).amount, 0);
    assert.equal(store.isSparSumSource('inkomst', 0), false);
  });

  test('targets that do not exist are skipped', async () => {
    await openYear(2026);
    const before = documentText();
    store.addSparSum('inkomst', 0, 'bogus', 0);
    store.addSparSum('inkomst', 0, 'uttag', 40);
    store.applySparSums();
    const data = JSON.parse(documentText());
    data.sparSums = [];
    assert.equal(JSON.stringify(data), before);
  });

  test('removing a sum zeroes its target; removing by source zeroes all its targets', async () => {
    await openYear(2026);
    setMonthly('spar', 0, () => 100);
    store.addSparSum('spar', 0, 'staende', 0);
    store.addSparSum('spar', 0, 'extra_in', 1);
    store.addSparSum('inkomst', 0, 'uttag', 0);
    store.removeSparSum('staende', 0);
    assert.equal(cell('spar_staende', 0).amount, 0);
    assert.equal(store.isSparSumTarget('staende', 0), false);
    assert.equal(cell('spar_extra_in', 1).amount, 1200);
    store.addSparSum('spar', 0, 'staende', 0);
    const before = documentText();
    store.removeSparSumBySource('spar', 0);
    assert.equal(cell('spar_staende', 0).amount, 0);
    assert.equal(cell('spar_extra_in', 1).amount, 0);
    assert.deepEqual(
      store.getData().sparSums.map((s) => s.targetCol),
      ['uttag'],
    );
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
  });
});

describe('undo steps', () => {
  // [operation, takes an undo step]. Each operation that takes one must take
  // it before it changes anything, so one undo gives back the exact text.
  const cases = [
    ['addTemplate', () => store.addTemplate('inkomst', 0, 'Lön'), true],
    ['removeTemplate', () => store.removeTemplate('fasta_utgifter', 1), true],
    ['addLink', () => store.addLink('inkomst', 0, 'spar', 0, 'jan'), true],
    ['removeLink', () => store.removeLink('spar', 5), true],
    ['removeLinkBySource', () => store.removeLinkBySource('inkomst', 5), true],
    ['addSparSum', () => store.addSparSum('inkomst', 0, 'staende', 0), true],
    ['removeSparSum', () => store.removeSparSum('uttag', 1), true],
    ['removeSparSumBySource', () => store.removeSparSumBySource('mat_tobak', 1), true],
    ['toggleMonthCompleted', () => store.toggleMonthCompleted('jan'), true],
    ['renameCategory', () => store.renameCategory('spar', 'Buffert'), true],
    ['renameCategory of an unknown id', () => store.renameCategory('okand', 'X'), true],
    ['addCategory', () => store.addCategory('Bil'), true],
    ['removeCategory', () => store.removeCategory('mat_tobak'), true],
    ['removeCategory of inkomst', () => store.removeCategory('inkomst'), false],
    ['applyTemplates', () => store.applyTemplates(), false],
    ['applyLinks', () => store.applyLinks(), false],
    ['applySparSums', () => store.applySparSums(), false],
    [
      'selection',
      () => {
        store.setSelectedCell({ catId: 'inkomst', row: 0, month: 'jan', field: 'amount' });
        store.addSelectedCell({ catId: 'inkomst', row: 2, month: 'jan', field: 'amount' });
        store.setSelectedRange(
          { catId: 'inkomst', row: 0, month: 'jan', field: 'amount' },
          { row: 3 },
        );
        store.clearSelection();
      },
      false,
    ],
    ['loadData', () => store.loadData(2026), false],
  ];

  const stored = storedText(2026, (d) => {
    d.months.jan.inkomst[0].amount = 1000;
    d.months.jan.mat_tobak[1].amount = 20;
    d.templates.fasta_utgifter = { 1: 'El' };
    d.links.push({
      sourceCat: 'inkomst',
      sourceRow: 5,
      targetCat: 'spar',
      targetRow: 5,
      sourceMonth: null,
    });
    d.months.feb.spar[5].amount = 9;
    d.sparSums.push({ sourceCat: 'mat_tobak', sourceRow: 1, targetCol: 'uttag', targetRow: 1 });
  });

  for (const [label, operation, steps] of cases) {
    test(`${label} ${steps ? 'takes one undo step first' : 'takes none'}`, async () => {
      await openYear(2026, stored);
      const before = documentText();
      await operation();
      if (steps) {
        assert.equal(store.undo(), true);
        assert.equal(documentText(), before);
      }
      assert.equal(store.undo(), false);
    });
  }

  test('every changing operation schedules a save', async () => {
    for (const [label, operation, steps] of cases) {
      if (!steps || label.includes('unknown')) continue;
      const host = await openYear(2026, stored);
      await operation();
      env.timers.advance(500);
      await settle();
      assert.equal(host.callsOf('save_data').length, 1, label);
    }
  });
});
