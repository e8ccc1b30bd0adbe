// The change gateway: every command's change takes one undo step, has the
// save scheduled once, works out the derived amounts it needs, and tells the
// listeners what changed; undo and redo go through it without a step.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store, yearOutput } from './ui-modules.mjs';
import { settle } from './fake-host.mjs';
import { env, useFakeEnvironment, openYear, storedText, documentText } from './store-setup.mjs';

useFakeEnvironment();

const STORED = storedText(2026, (d) => {
  d.months.jan.inkomst[0] = { desc: 'Lön', amount: 1000, date: '2026-01-25' };
  for (const month of Object.keys(d.months)) d.months[month].spar[1].amount = 10;
  d.templates.fasta_utgifter = { 1: 'El' };
  d.links.push({
    sourceCat: 'inkomst',
    sourceRow: 0,
    targetCat: 'spar_staende',
    targetRow: 0,
    sourceMonth: 'jan',
  });
  d.sparSums.push({ sourceCat: 'spar', sourceRow: 1, targetCol: 'uttag', targetRow: 0 });
});

// Opens the stored year and records what the listeners are told.
async function withReports() {
  const host = await openYear(2026, STORED);
  const reports = [];
  const stop = store.onDocumentChange((report) => reports.push(report));
  return { host, reports, stop };
}

async function savesAfterTimers(host) {
  env.timers.advance(2000);
  await settle();
  return host.callsOf('save_data').length;
}

describe('a command through the gateway', () => {
  const jan = (catId, row) => ({ catId, row, month: 'jan' });
  // [command, run, derived amounts worked out again, check of those amounts]
  const commands = [
    // As the date chooser commits: a step of its own.
    [
      'setCellField',
      () => store.setCellField(jan('mat_tobak', 2), 'date', '2026-01-05', { undoStep: true }),
      [],
      null,
    ],
    [
      'clearRows',
      () => store.clearRows([jan('inkomst', 0)]),
      [],
      () => assert.equal(store.getEntry('inkomst', 0, 'jan').amount, 0),
    ],
    ['pasteLines', () => store.pasteLines(jan('mat_tobak', 0), 'amount', ['1', '2']), [], null],
    ['toggleMonthCompleted', () => store.toggleMonthCompleted('mar'), [], null],
    [
      'addTemplate',
      () => store.addTemplate('mat_tobak', 4, 'Coop'),
      ['templates'],
      () => assert.equal(store.getEntry('mat_tobak', 4, 'dec').desc, 'Coop'),
    ],
    ['removeTemplate', () => store.removeTemplate('fasta_utgifter', 1), [], null],
    [
      'addLink',
      () => store.addLink('inkomst', 0, 'spar_extra_in', 3, 'jan'),
      ['links'],
      () => assert.equal(store.getEntry('spar_extra_in', 3).amount, 1000),
    ],
    [
      'removeLink',
      () => store.removeLink('spar_staende', 0),
      [],
      () => assert.equal(store.isLinkedTarget('spar_staende', 0), false),
    ],
    ['removeLinkBySource', () => store.removeLinkBySource('inkomst', 0), [], null],
    [
      'addSparSum',
      () => store.addSparSum('spar', 1, 'insattning', 2),
      ['sparSums'],
      () => assert.equal(store.getEntry('spar_insattning', 2).amount, 120),
    ],
    ['removeSparSum', () => store.removeSparSum('uttag', 0), [], null],
    ['removeSparSumBySource', () => store.removeSparSumBySource('spar', 1), [], null],
    ['addCategory', () => store.addCategory('Bil'), [], null],
    ['renameCategory', () => store.renameCategory('mat_tobak', 'Mat'), [], null],
    ['removeCategory', () => store.removeCategory('sma_inkop'), [], null],
  ];

  for (const [command, run, derived, checkDerived] of commands) {
    test(`${command}: one undo step, one save, told once`, async () => {
      const { host, reports, stop } = await withReports();
      try {
        const before = documentText();
        run();
        checkDerived?.();
        assert.deepEqual(reports, [{ command, replaced: false, derived, save: 'soon' }]);
        assert.notEqual(documentText(), before);
        assert.equal(await savesAfterTimers(host), 1);
        assert.equal(store.undo(), true);
        assert.equal(documentText(), before);
        assert.equal(store.undo(), false, 'one step');
      } finally {
        stop();
      }
    });
  }

  test('undo and redo put a document in place, take no step and write at once', async () => {
    const { host, reports, stop } = await withReports();
    try {
      store.toggleMonthCompleted('apr');
      const changed = documentText();
      assert.equal(store.undo(), true);
      await settle();
      assert.equal(host.callsOf('save_data').length, 1, 'written at once');
      assert.equal(store.redo(), true);
      assert.equal(documentText(), changed);
      assert.equal(store.redo(), false, 'redo took no step that would empty the redo stack');
      assert.deepEqual(
        reports.map(({ command, replaced, save }) => [command, replaced, save]),
        [
          ['toggleMonthCompleted', false, 'soon'],
          ['undo', true, 'now'],
          ['redo', true, 'now'],
        ],
      );
    } finally {
      stop();
    }
  });

  // [what, run, what the listeners are told]
  const quiet = [
    ['a visit to a cell takes its step only', () => store.beginCellEdit(), [], 1],
    [
      'a change that found nothing to change keeps its step',
      () => store.renameCategory('okand', 'X'),
      [],
      1,
    ],
    [
      'readying a sheet works out the sums, without a step or a save',
      () => store.prepareSheet('jan'),
      [{ command: 'prepareSheet', replaced: false, derived: [], save: 'none' }],
      0,
    ],
    [
      'the export brings the sums up to date, without a step or a save',
      () => yearOutput.exportModel(),
      [{ command: 'exportModel', replaced: false, derived: ['sparSums'], save: 'none' }],
      0,
    ],
  ];
  for (const [what, run, told, steps] of quiet) {
    test(what, async () => {
      const { host, reports, stop } = await withReports();
      try {
        run();
        assert.deepEqual(reports, told);
        assert.equal(await savesAfterTimers(host), 0);
        for (let i = 0; i < steps; i += 1) assert.equal(store.undo(), true);
        assert.equal(store.undo(), false);
      } finally {
        stop();
      }
    });
  }

  test('a load is told as a document put in place, with its derived amounts', async () => {
    const { reports, stop } = await withReports();
    try {
      await store.loadData(2026);
      assert.deepEqual(reports, [
        { command: 'loadData', replaced: true, derived: ['templates', 'sparSums'], save: 'none' },
      ]);
    } finally {
      stop();
    }
  });

  test('a listener that throws neither stops the change nor the other listeners', async () => {
    const { host, reports, stop } = await withReports();
    const stopThrowing = store.onDocumentChange(() => {
      throw new Error('kaputt');
    });
    const later = [];
    const stopLater = store.onDocumentChange((report) => later.push(report.command));
    try {
      store.toggleMonthCompleted('maj');
      assert.equal(store.isMonthCompleted('maj'), true);
      assert.deepEqual(later, ['toggleMonthCompleted']);
      assert.equal(reports.length, 1);
      assert.deepEqual(env.output.lines.error, ['kaputt']);
      assert.equal(await savesAfterTimers(host), 1);
    } finally {
      stop();
      stopThrowing();
      stopLater();
    }
  });
});
