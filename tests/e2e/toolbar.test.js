// The toolbar in the real app: templates toggled on several rows, a link
// picked across tabs into the savings sheet, a savings sum that follows its
// source, the status line with both pick modes, and RADERA as one undo step.
// Every result is read back from the year file on disk too.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp } from './harness.js';
import {
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  readYear,
  selectRows,
  showView,
  sparCell,
  textOf,
  valueOf,
  waitForYear,
  yearDocument,
} from './ui-page.js';

const LINK_STATUS = 'Klicka på en beloppsruta (även i annan flik)';
const SPAR_STATUS = 'Gå till SPAR-fliken och klicka på en beloppsruta';

const START = yearDocument(
  YEAR,
  [
    // Two templated rows and one plain row of "Inkomst".
    ['jan', 'inkomst', 0, { desc: 'Lön', amount: 30000, date: `${YEAR}-01-25` }],
    ['jan', 'inkomst', 1, { desc: 'Bidrag' }],
    ['jan', 'inkomst', 2, { desc: 'Swish' }],
    // A copy with an amount keeps its text when the template goes.
    ['feb', 'inkomst', 0, { desc: 'Lön', amount: 30000, date: `${YEAR}-02-25` }],
    ['mar', 'inkomst', 1, { desc: 'Bidrag' }],
    // The source of the savings sum.
    ['jan', 'spar', 0, { desc: 'Spar Månad Auto', amount: 1000, date: `${YEAR}-01-26` }],
    ['feb', 'spar', 0, { desc: 'Spar Månad Auto', amount: 1000, date: `${YEAR}-02-26` }],
    // Five rows for RADERA.
    ...['Hyra', 'El', 'Bredband', 'Mobil', 'Försäkring'].map((desc, row) => [
      'jan',
      'fasta_utgifter',
      row,
      { desc, amount: 100 * (row + 1), date: `${YEAR}-01-0${row + 1}` },
    ]),
    // Savings rows, which templates never touch: one that never had a
    // template, and one whose template an older version stored.
    ['spar', 'insattning', 4, { desc: 'Buffert' }],
    ['spar', 'uttag', 1, { desc: 'Gammal' }],
  ],
  { templates: { inkomst: { 0: 'Lön', 1: 'Bidrag' }, spar_uttag: { 1: 'Gammal' } } },
);

let app;

const descs = (data, catId, row) =>
  Object.values(data.months).map((month) => month[catId][row].desc);
const toolbarState = () =>
  app.script(
    `const b = (id) => document.getElementById(id);
     return { link: b('btn-link').textContent, linkActive: b('btn-link').classList.contains('active'),
              spar: b('btn-spar-sum').textContent, sparActive: b('btn-spar-sum').classList.contains('active'),
              status: b('toolbar-status').textContent };`,
  );

describe('toolbar', () => {
  before(async () => {
    const { home } = homeWithYears([START]);
    app = await launchApp({ home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test('+ FÖRIFYLLT toggles three rows, one undo step each', async () => {
    await selectRows(app, 'inkomst', 0, 2);
    await app.click('#btn-template');

    const data = await waitForYear(
      app,
      (d) => d.templates.inkomst?.['2'] === 'Swish',
      'the toggled templates on disk',
    );
    assert.deepEqual(data.templates.inkomst, { 2: 'Swish' });
    const expectRow0 = ['Lön', 'Lön', ...Array(10).fill('')];
    assert.deepEqual(descs(data, 'inkomst', 0), expectRow0, 'copies without an amount go');
    assert.deepEqual(descs(data, 'inkomst', 1), ['Bidrag', ...Array(11).fill('')]);
    assert.deepEqual(descs(data, 'inkomst', 2), Array(12).fill('Swish'));
    assert.equal(await valueOf(app, cell('inkomst', 2, 'desc')), 'Swish');
    assert.equal(
      await app.script(
        `return document.querySelector(arguments[0]).classList.contains('template-text')`,
        cell('inkomst', 2, 'desc'),
      ),
      true,
    );

    // Three rows changed: three undo steps bring the start back, in reverse.
    const templatesAfterUndo = [];
    for (let step = 0; step < 3; step += 1) {
      await app.click('#btn-undo');
      templatesAfterUndo.push(await inPage(app, (store) => store.getData().templates.inkomst));
    }
    assert.deepEqual(templatesAfterUndo, [{}, { 1: 'Bidrag' }, { 0: 'Lön', 1: 'Bidrag' }]);
    const restored = await waitForYear(
      app,
      (d) => d.templates.inkomst?.['1'] === 'Bidrag' && !('2' in d.templates.inkomst),
      'the undone templates on disk',
    );
    assert.deepEqual(descs(restored, 'inkomst', 0), Array(12).fill('Lön'));
    assert.equal(await valueOf(app, cell('inkomst', 1, 'desc', 'jan')), 'Bidrag');
  });

  test('- FÖRIFYLLT removes only where there is a template', async () => {
    await selectRows(app, 'inkomst', 1, 2);
    await app.click('#btn-remove-template');
    const data = await waitForYear(
      app,
      (d) => !('1' in d.templates.inkomst),
      'the removed template on disk',
    );
    assert.deepEqual(data.templates.inkomst, { 0: 'Lön' });
    assert.deepEqual(
      descs(data, 'inkomst', 2).slice(0, 2),
      ['Swish', ''],
      'row 2 was never a template',
    );
    await app.click('#btn-undo');
  });

  test('+ FÖRIFYLLT and - FÖRIFYLLT leave savings rows alone', async () => {
    await showView(app, 'spar');
    try {
      const documentNow = () => inPage(app, (store) => JSON.stringify(store.getData()));
      const before = await documentNow();
      // [savings column, row, button]: twice on a row without a template, then
      // both buttons on the row with the stored one.
      const presses = [
        ['spar_insattning', 4, '#btn-template'],
        ['spar_insattning', 4, '#btn-template'],
        ['spar_uttag', 1, '#btn-template'],
        ['spar_uttag', 1, '#btn-remove-template'],
      ];
      for (const [catId, row, button] of presses) {
        await selectRows(app, catId, row, row, null, 'desc');
        await app.click(button);
        assert.equal(await documentNow(), before, `${button} on ${catId} row ${row}`);
      }
      assert.equal(await valueOf(app, sparCell('insattning', 4, 'desc')), 'Buffert');
      assert.equal(await valueOf(app, sparCell('uttag', 1, 'desc')), 'Gammal');
    } finally {
      await showView(app, 'jan');
    }
  });

  test('a link from January income to the savings sheet, picked across tabs', async () => {
    await app.click(cell('inkomst', 0, 'amount'));
    await app.click('#btn-link');
    assert.deepEqual(await toolbarState(), {
      link: 'VÄLJ DESTINATION',
      linkActive: true,
      spar: '+ SUMMA TILL SPAR',
      sparActive: false,
      status: LINK_STATUS,
    });

    // The same row in another month is the source itself: no link, the cell
    // takes the focus and the mode waits on.
    await showView(app, 'feb');
    await app.click(cell('inkomst', 0, 'amount', 'feb'));
    assert.equal(await app.script('return document.activeElement?.dataset.month ?? null'), 'feb');
    assert.equal((await toolbarState()).linkActive, true);

    await showView(app, 'spar');
    await app.click(sparCell('extra_in', 3, 'amount'));
    const data = await waitForYear(app, (d) => d.links.length === 1, 'the link on disk');
    assert.deepEqual(data.links, [
      {
        sourceCat: 'inkomst',
        sourceRow: 0,
        targetCat: 'spar_extra_in',
        targetRow: 3,
        sourceMonth: 'jan',
      },
    ]);
    assert.equal(data.spar.extra_in[3].amount, 30000);
    assert.equal(await valueOf(app, sparCell('extra_in', 3, 'amount')), `30${NBSP}000`);
    assert.equal(
      await app.script(
        'return document.querySelector(arguments[0]).readOnly',
        sparCell('extra_in', 3, 'amount'),
      ),
      true,
    );
    assert.notEqual(
      await app.script('return document.activeElement?.dataset.sparCol ?? null'),
      'extra_in',
      'the press that completes the link does not focus the cell',
    );
    assert.deepEqual(await toolbarState(), {
      link: '+ KOPPLA SUMMA',
      linkActive: false,
      spar: '+ SUMMA TILL SPAR',
      sparActive: false,
      status: '',
    });

    // "- KOPPLA SUMMA" on the destination (any field) takes the link and its
    // amount away.
    await app.click(sparCell('extra_in', 3, 'desc'));
    await app.click('#btn-remove-link');
    const removed = await waitForYear(app, (d) => d.links.length === 0, 'the removed link on disk');
    assert.equal(removed.spar.extra_in[3].amount, 0);
    await showView(app, 'jan');
  });

  test('a savings sum follows its source after an edit', async () => {
    await app.click(cell('spar', 0, 'amount'));
    await app.click('#btn-spar-sum');
    assert.deepEqual(await toolbarState(), {
      link: '+ KOPPLA SUMMA',
      linkActive: false,
      spar: 'VÄLJ DESTINATION I SPAR',
      sparActive: true,
      status: SPAR_STATUS,
    });
    await showView(app, 'spar');
    await app.click(sparCell('staende', 0, 'amount'));
    let data = await waitForYear(app, (d) => d.sparSums.length === 1, 'the savings sum on disk');
    assert.deepEqual(data.sparSums, [
      { sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 0 },
    ]);
    assert.equal(data.spar.staende[0].amount, 2000);
    assert.equal(await valueOf(app, sparCell('staende', 0, 'amount')), `2${NBSP}000`);
    assert.equal((await toolbarState()).status, '');

    // A third month's deposit: the destination shows the new year total.
    await showView(app, 'mar');
    await app.click(cell('spar', 0, 'amount', 'mar'));
    await app.typeKeys('500,5');
    await app.press(Key.ENTER);
    await showView(app, 'spar');
    assert.equal(await valueOf(app, sparCell('staende', 0, 'amount')), `2${NBSP}500,5`);
    data = await waitForYear(
      app,
      (d) => d.spar.staende[0].amount === 2500.5,
      'the new sum on disk',
    );
    assert.equal(data.months.mar.spar[0].amount, 500.5);
    await showView(app, 'jan');
  });

  test('the status line with both pick modes on', async () => {
    await app.click(cell('inkomst', 0, 'amount'));
    const ON = 'VÄLJ DESTINATION';
    const SPAR_ON = 'VÄLJ DESTINATION I SPAR';
    // [what is pressed, link label, savings-sum label, status line]
    const steps = [
      ['#btn-link', ON, '+ SUMMA TILL SPAR', LINK_STATUS],
      ['#btn-spar-sum', ON, SPAR_ON, SPAR_STATUS],
      ['.tab[data-view="spar"]', ON, SPAR_ON, SPAR_STATUS],
      // A savings cell completes the savings sum only: link mode waits on,
      // and the line keeps the text it shows.
      [sparCell('uttag', 5, 'amount'), ON, '+ SUMMA TILL SPAR', SPAR_STATUS],
      // Cancelling link mode empties the line.
      ['#btn-link', '+ KOPPLA SUMMA', '+ SUMMA TILL SPAR', ''],
    ];
    for (const [press, link, spar, status] of steps) {
      await app.click(press);
      assert.deepEqual(
        await toolbarState(),
        { link, linkActive: link === ON, spar, sparActive: spar === SPAR_ON, status },
        `after pressing ${press}`,
      );
    }
    const data = await waitForYear(app, (d) => d.sparSums.length === 2, 'the second savings sum');
    assert.deepEqual(data.sparSums[1], {
      sourceCat: 'inkomst',
      sourceRow: 0,
      targetCol: 'uttag',
      targetRow: 5,
    });
    assert.equal(data.links.length, 0);

    // "- SUMMA TILL SPAR" from the source row removes every sum out of it.
    await showView(app, 'jan');
    await app.click(cell('inkomst', 0, 'desc'));
    assert.deepEqual(await inPage(app, (store) => store.getSelectedCell()), {
      catId: 'inkomst',
      row: 0,
      field: 'desc',
      month: 'jan',
    });
    await app.click('#btn-remove-spar-sum');
    const removed = await waitForYear(app, (d) => d.sparSums.length === 1, 'the removed sum');
    assert.equal(removed.spar.uttag[5].amount, 0);
  });

  test('RADERA empties five rows; one undo brings them back', async () => {
    const before = readYear(app).months.jan.fasta_utgifter.slice(0, 5);
    assert.equal(before[4].desc, 'Försäkring');
    assert.equal(await selectRows(app, 'fasta_utgifter', 0, 4), 5);
    await app.click('#btn-clear');
    const cleared = await waitForYear(
      app,
      (d) =>
        d.months.jan.fasta_utgifter
          .slice(0, 5)
          .every((e) => e.desc === '' && e.amount === 0 && e.date === ''),
      'five emptied rows on disk',
    );
    assert.equal(cleared.months.jan.fasta_utgifter[5].desc, '');
    assert.equal(await textOf(app, '.cat-total[data-cat-id="fasta_utgifter"]'), '0');
    assert.equal(
      await inPage(app, (store) => store.getSelectedCells().length),
      5,
      'the selection stays for the next command',
    );

    await app.click('#btn-undo');
    const back = await waitForYear(
      app,
      (d) => d.months.jan.fasta_utgifter[0].desc === 'Hyra',
      'the rows back on disk',
    );
    assert.deepEqual(back.months.jan.fasta_utgifter.slice(0, 5), before);
    assert.equal(await valueOf(app, cell('fasta_utgifter', 4, 'desc')), 'Försäkring');
    assert.equal(await textOf(app, '.cat-total[data-cat-id="fasta_utgifter"]'), `1${NBSP}500`);
  });

  test('commands without a fitting selection do nothing', async () => {
    await inPage(app, (store, renderer) => {
      store.clearSelection();
      renderer.updateSelectionUI();
    });
    const before = await inPage(app, (store) => JSON.stringify(store.getData()));
    for (const id of [
      '#btn-template',
      '#btn-remove-template',
      '#btn-link',
      '#btn-remove-link',
      '#btn-spar-sum',
      '#btn-remove-spar-sum',
      '#btn-clear',
    ]) {
      await app.click(id);
    }
    // A description cell first in the selection: no link pick mode.
    await app.click(cell('inkomst', 3, 'desc'));
    await selectRows(app, 'inkomst', 3, 3, 'jan', 'desc');
    await app.click('#btn-link');
    assert.equal((await toolbarState()).linkActive, false);
    // A savings cell: no savings-sum pick mode.
    await selectRows(app, 'spar_staende', 2, 2, null);
    await app.click('#btn-spar-sum');
    assert.equal((await toolbarState()).sparActive, false);
    assert.equal(await inPage(app, (store) => JSON.stringify(store.getData())), before);
  });
});
