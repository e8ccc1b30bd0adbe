// Clipboard and document-wide keys in the real app, with real keys through
// GTK (xdotool) and the X clipboard read and written with xclip: copy of
// several rows, pastes of spreadsheet lines as one undo step, Control+Z
// inside a cell, and presses that clear the selection or keep it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  readClipboard,
  readPrimary,
  readYear,
  selectRows,
  textOf,
  valueOf,
  waitForYear,
  writeClipboard,
  yearDocument,
} from './ui-page.js';

const DATE = `${YEAR}-01-05`;
const START = yearDocument(YEAR, [
  ['jan', 'fasta_utgifter', 0, { desc: 'Hyra', amount: 5000, date: DATE }],
  ['jan', 'fasta_utgifter', 2, { desc: 'El', amount: 1184.5, date: DATE }],
  ['jan', 'fasta_utgifter', 3, { desc: 'Återbäring', amount: -200, date: DATE }],
  // A row whose amount a description-only line must leave alone.
  ['jan', 'mat_tobak', 5, { desc: 'Gammalt', amount: 77, date: DATE }],
]);

let app;

const rows = (data, catId, from, to, month = 'jan') =>
  data.months[month][catId]
    .slice(from, to + 1)
    .map(({ desc, amount, date }) => [desc, amount, date]);

// Focuses a cell with a real press, then sends real keys through GTK.
async function keysIn(css, ...chords) {
  await app.click(css);
  await app.xkey(...chords);
}

describe('clipboard and global keys', () => {
  before(async () => {
    const { home } = homeWithYears([START]);
    app = await launchApp({ home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test('Control+C with several rows selected copies description TAB amount lines', async () => {
    await app.click(cell('fasta_utgifter', 0, 'desc'));
    await selectRows(app, 'fasta_utgifter', 0, 3, 'jan', 'desc');
    await app.xkey('ctrl+c');
    await waitFor(async () => (await readClipboard(app)).startsWith('Hyra'), {
      message: 'the copied rows',
    });
    assert.equal(await readClipboard(app), 'Hyra\t5000\n\t\nEl\t1184.5\nÅterbäring\t-200');
  });

  test('Control+C with one cell selected copies the text of the field', async () => {
    // Outside the rows selected before, so the press selects its own row only.
    await keysIn(cell('mat_tobak', 5, 'desc'), 'ctrl+c');
    await waitFor(async () => (await readClipboard(app)) === 'Gammalt', {
      message: 'the field text copied by the web view',
    });
  });

  test('a click into a field offers its text alone as the primary selection', async () => {
    await app.click(cell('fasta_utgifter', 2, 'desc'));
    await waitFor(async () => (await readPrimary(app)) === 'El', {
      message: 'the field text as the primary selection',
    });
    // The engine writes markup from the field onwards; the fields after it
    // in the page stay out of it.
    const markup = await readPrimary(app, 'text/html');
    assert.match(markup, />El</);
    assert.equal(markup.match(/<input/g)?.length, 1, 'inputs in the primary selection markup');
  });

  test('the engine holds no text undo of a field a moment after its typing', async () => {
    await app.click(cell('fasta_utgifter', 10, 'desc'));
    // Typed and read back in one go, before anything could have emptied it.
    const heldAfterTyping = await app.script(`
      document.execCommand('insertText', false, 'Kaffe');
      return document.queryCommandEnabled('undo');`);
    assert.equal(heldAfterTyping, true, 'the engine keeps a step for the typing');
    await waitFor(() => app.script(`return !document.queryCommandEnabled('undo')`), {
      message: 'the engine’s text undo emptied',
    });
    assert.equal(await valueOf(app, cell('fasta_utgifter', 10, 'desc')), 'Kaffe');
    await app.press(Key.ENTER);
    await waitForYear(
      app,
      (d) => d.months.jan.fasta_utgifter[10]?.desc === 'Kaffe',
      'the description',
    );
  });

  test('five spreadsheet lines pasted downwards, taken back by one undo', async () => {
    const before = readYear(app);
    // Swedish decimal comma and digit groups, a blank line, a line without an
    // amount, and a trailing line break.
    await writeClipboard(app, 'ICA\t90,48\r\nBuss\t1 250\n\nKaffe\t35\nBok\nFika\t12,50\n');
    await keysIn(cell('mat_tobak', 2, 'desc'), 'ctrl+v');
    const pasted = await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[6].desc === 'Fika',
      'the pasted rows on disk',
    );
    assert.deepEqual(rows(pasted, 'mat_tobak', 2, 7), [
      ['ICA', 90.48, ''],
      ['Buss', 1250, ''],
      ['Kaffe', 35, ''],
      ['Bok', 77, DATE],
      ['Fika', 12.5, ''],
      ['', 0, ''],
    ]);
    assert.equal(await valueOf(app, cell('mat_tobak', 6, 'desc')), 'Fika');

    await app.xkey('ctrl+z');
    const undone = await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[2].desc === '',
      'the paste undone on disk',
    );
    assert.deepEqual(undone.months.jan.mat_tobak, before.months.jan.mat_tobak);
    assert.equal(await valueOf(app, cell('mat_tobak', 2, 'desc')), '');
  });

  test('a paste past the last row grows the column, as typing does', async () => {
    await writeClipboard(app, '11\n22\n33\n\u221244');
    await keysIn(cell('stora_inkop', 23, 'amount'), 'ctrl+v');
    const data = await waitForYear(
      app,
      (d) => d.months.jan.stora_inkop[26]?.amount === -44,
      'four pasted amounts on disk',
    );
    const amounts = data.months.jan.stora_inkop.map((entry) => entry.amount);
    assert.deepEqual(amounts.slice(22, 27), [0, 11, 22, 33, -44]);
    // Drawn with one empty row below the last filled one.
    await waitFor(async () => (await app.findAll(cell('stora_inkop', 27, 'amount'))).length === 1, {
      message: 'the grown column drawn',
    });
  });

  test('a paste of more than a thousand lines says how many were left out', async () => {
    const text = Array.from({ length: 1003 }, (_, i) => `Rad ${i}`).join('\n');
    await writeClipboard(app, text);
    await keysIn(cell('sma_inkop', 0, 'desc'), 'ctrl+v');
    const data = await waitForYear(
      app,
      (d) => d.months.jan.sma_inkop[999]?.desc === 'Rad 999',
      'a thousand lines on disk',
    );
    assert.equal(data.months.jan.sma_inkop[1000]?.desc ?? '', '', 'the lines past the limit');
    await waitFor(
      async () =>
        (await textOf(app, '#status-text')) === '3 rader klistrades inte in: högst 1000 åt gången.',
      { message: 'the status line to count what was left out' },
    );
    await app.xkey('ctrl+z');
    await waitForYear(app, (d) => d.months.jan.sma_inkop[0].desc === '', 'the paste undone');
  });

  test('one line is the web view’s own paste into the field', async () => {
    await writeClipboard(app, 'Tandläkare\n');
    await keysIn(cell('sma_inkop', 0, 'desc'), 'ctrl+v');
    await waitFor(async () => (await valueOf(app, cell('sma_inkop', 0, 'desc'))) === 'Tandläkare', {
      message: 'the text pasted into the field',
    });
    assert.equal(await valueOf(app, cell('sma_inkop', 1, 'desc')), '');
    await app.xkey('Return');
  });

  test('Control+Z inside a typing cell runs the document’s undo', async () => {
    // One committed amount, then another cell with typing in progress.
    await app.click(cell('inkomst', 0, 'amount'));
    await app.typeKeys('3000');
    await app.press(Key.ENTER);
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 3000, 'the amount');
    await app.click(cell('inkomst', 1, 'desc'));
    await app.typeKeys('Bonus');
    assert.equal(await valueOf(app, cell('inkomst', 1, 'desc')), 'Bonus');

    // The first undo step is the typing cell's own visit: its text goes.
    await app.xkey('ctrl+z');
    await waitFor(async () => (await valueOf(app, cell('inkomst', 1, 'desc'))) === '', {
      message: 'the typing undone',
    });
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), '3\u00a0000');
    // A field's own undo could never reach the committed amount; the
    // document's second step does.
    await app.xkey('ctrl+z');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 0, 'the amount undone');
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), '');
    // And Control+Shift+Z brings it back.
    await app.xkey('ctrl+shift+z');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 3000, 'the amount redone');
  });

  test('a press beside the cells clears the selection, a toolbar press keeps it', async () => {
    const selected = () => inPage(app, (store) => store.getSelectedCells().length);
    // [what is pressed, rows still selected]
    const cases = [
      ['#toolbar', 3],
      ['#btn-remove-link', 3],
      ['.dash-header', 3],
      ['.cat-total[data-cat-id="inkomst"]', 0],
      ['.month-title', 0],
    ];
    for (const [css, expected] of cases) {
      await selectRows(app, 'sma_inkop', 3, 5);
      await app.click(css);
      assert.equal(await selected(), expected, `after a press on ${css}`);
    }
    assert.equal(await app.script("return document.querySelectorAll('input.selected').length"), 0);
  });

  test('the undo keys also work while an overlay is open', async () => {
    await app.click(cell('stora_inkop', 0, 'amount'));
    await app.typeKeys('45');
    await app.press(Key.ENTER);
    await waitForYear(app, (d) => d.months.jan.stora_inkop[0].amount === 45, 'the amount');
    await app.script("__slantforsHost.dispatch('open-help', null)");
    await app.xkey('ctrl+z');
    await waitForYear(app, (d) => d.months.jan.stora_inkop[0].amount === 0, 'the undo');
    await app.click('#help-close-btn');
  });
});
