// Keyboard navigation between cells and mouse selection of rows, in the real
// app: arrow keys, Tab, Shift+Tab and Enter in month sheets and the savings
// sheet, Shift- and Control-clicks and the marks they leave.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp, makeHomeWith, xdotool } from './harness.js';
import { READY_MONTH, YEAR, cell, showView, sparCell, waitForYear, yearFile } from './ui-page.js';
import { createDefaultData } from '../../ui/js/year-format.js';

// Category positions of the document below: 0 inkomst, 1 spar,
// 2 fasta_utgifter, 3 mat_tobak, 4 stora_inkop, 5 sma_inkop, 6 resor.
function yearDocument() {
  const data = createDefaultData(YEAR);
  data.categories.push({ id: 'resor', name: 'Resor', type: 'expense' });
  for (const month of Object.keys(data.months)) {
    data.months[month].resor = Array.from({ length: 25 }, () => ({
      desc: '',
      amount: 0,
      date: '',
    }));
  }
  // A filled 25th row: stora_inkop shows 26 rows, the others 25.
  data.months.jan.stora_inkop[24].desc = 'sista';
  data.months.jan.stora_inkop.push({ desc: '', amount: 0, date: '' });
  data.months.jan.inkomst[4] = { desc: 'lön', amount: 100, date: '' };
  // The same in the savings sheet's withdrawals.
  data.spar.uttag[24].desc = 'sista';
  data.spar.uttag.push({ desc: '', amount: 0, date: '' });
  return data;
}

let app;

const focused = () =>
  app.script(`const a = document.activeElement;
    if (!a || !a.dataset || !a.dataset.cat) return null;
    return [a.dataset.cat, Number(a.dataset.row), a.dataset.field, a.dataset.month ?? null];`);

// Reached as a keyboard user does: a click on a date cell would open the
// date chooser.
async function focusCell(css) {
  const found = await app.script(
    'const c = document.querySelector(arguments[0]); if (!c) return false; c.focus(); return document.activeElement === c;',
    css,
  );
  assert.equal(found, true, `${css} takes the focus`);
  // Let the cell select its text (a 0 ms timer) before keys are typed.
  await app.asyncScript('setTimeout(arguments[0], 20)');
}

const marks = () =>
  app.script(
    "return [...document.querySelectorAll('#content input.selected')].map((c) => `${c.dataset.cat}:${c.dataset.row}:${c.dataset.field}`)",
  );
// The selected rows as the store holds them, in its order.
const selectedRows = () =>
  app.asyncScript(`const done = arguments[0];
    import('./js/store.js').then((store) => done(store.getSelectedCells().map((c) => \`\${c.catId}:\${c.row}:\${c.month ?? '-'}\`)));`);
const rowsMarked = (cat, rows) =>
  rows.flatMap((row) => ['date', 'desc', 'amount'].map((field) => `${cat}:${row}:${field}`));

// WebDriver's pointer actions carry no modifier keys into the page, so the
// click goes through X like a user's: modifier held, button pressed.
async function modifiedClick(modifier, css) {
  const [x, y, viewHeight] = await app.script(
    `const c = document.querySelector(arguments[0]);
    c.scrollIntoView({ block: 'center', inline: 'center' });
    const r = c.getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2), innerHeight];`,
    css,
  );
  const window = await app.windowId();
  // The web view fills the window below the menu bar.
  const height = Number(
    /HEIGHT=(\d+)/.exec(await xdotool('getwindowgeometry', '--shell', window))[1],
  );
  await xdotool('windowfocus', '--sync', window);
  await xdotool(
    'mousemove',
    '--window',
    window,
    String(x),
    String(y + height - viewHeight),
    'keydown',
    modifier,
    'click',
    '1',
    'keyup',
    modifier,
  );
  // Wait until the page has seen the press's click.
  await app.script('return new Promise((resolve) => setTimeout(resolve, 0))');
}

describe('keyboard navigation and mouse selection', () => {
  before(async () => {
    const settings = JSON.stringify({ backup_path: '/nonexistent-backup', theme: 'light' });
    app = await launchApp({
      home: makeHomeWith({
        'settings.json': settings,
        [yearFile()]: JSON.stringify(yearDocument()),
      }),
      ready: READY_MONTH,
    });
  });

  after(async () => {
    await app?.quit();
  });

  // from and to: [category, row, field]; to null: the focus leaves the cells.
  const monthCases = [
    ['ArrowUp, description', ['inkomst', 3, 'desc'], [Key.ARROW_UP], ['inkomst', 2, 'desc']],
    ['ArrowUp in row 0 stays', ['spar', 0, 'amount'], [Key.ARROW_UP], ['spar', 0, 'amount']],
    ['ArrowDown, date', ['spar', 5, 'date'], [Key.ARROW_DOWN], ['spar', 6, 'date']],
    [
      'ArrowDown in the last of 25 rows stays',
      ['inkomst', 24, 'amount'],
      [Key.ARROW_DOWN],
      ['inkomst', 24, 'amount'],
    ],
    [
      'ArrowDown from row 24 reaches a 26th row',
      ['stora_inkop', 24, 'amount'],
      [Key.ARROW_DOWN],
      ['stora_inkop', 25, 'amount'],
    ],
    [
      'ArrowLeft, amount to description',
      ['mat_tobak', 2, 'amount'],
      [Key.ARROW_LEFT],
      ['mat_tobak', 2, 'desc'],
    ],
    [
      'ArrowLeft, description to date',
      ['mat_tobak', 2, 'desc'],
      [Key.ARROW_LEFT],
      ['mat_tobak', 2, 'date'],
    ],
    [
      'ArrowLeft, date to the previous column',
      ['fasta_utgifter', 4, 'date'],
      [Key.ARROW_LEFT],
      ['spar', 4, 'amount'],
    ],
    [
      'ArrowLeft in the first column stays',
      ['inkomst', 4, 'date'],
      [Key.ARROW_LEFT],
      ['inkomst', 4, 'date'],
    ],
    [
      'ArrowRight, date to description',
      ['spar', 7, 'date'],
      [Key.ARROW_RIGHT],
      ['spar', 7, 'desc'],
    ],
    [
      'ArrowRight, description to amount',
      ['spar', 7, 'desc'],
      [Key.ARROW_RIGHT],
      ['spar', 7, 'amount'],
    ],
    [
      'ArrowRight, amount to the next column',
      ['spar', 7, 'amount'],
      [Key.ARROW_RIGHT],
      ['fasta_utgifter', 7, 'date'],
    ],
    [
      'ArrowRight in the last column stays',
      ['resor', 7, 'amount'],
      [Key.ARROW_RIGHT],
      ['resor', 7, 'amount'],
    ],
    ['Tab, amount to the next amount', ['inkomst', 2, 'amount'], [Key.TAB], ['spar', 2, 'amount']],
    [
      'Shift+Tab, amount to the previous amount',
      ['fasta_utgifter', 2, 'amount'],
      [Key.SHIFT, Key.TAB],
      ['spar', 2, 'amount'],
    ],
    // Not handled: the platform's order, which runs on down the column.
    ['Tab in the last column', ['resor', 2, 'amount'], [Key.TAB], ['resor', 3, 'date']],
    [
      'Shift+Tab in the first column',
      ['inkomst', 2, 'amount'],
      [Key.SHIFT, Key.TAB],
      ['inkomst', 2, 'desc'],
    ],
    ['Tab in a description', ['mat_tobak', 9, 'desc'], [Key.TAB], ['mat_tobak', 9, 'amount']],
    ['Enter, date', ['spar', 5, 'date'], [Key.ENTER], ['spar', 6, 'date']],
    [
      'Enter, description in row 23',
      ['sma_inkop', 23, 'desc'],
      [Key.ENTER],
      ['sma_inkop', 24, 'desc'],
    ],
    [
      'Enter, amount in row 23',
      ['sma_inkop', 23, 'amount'],
      [Key.ENTER],
      ['sma_inkop', 24, 'amount'],
    ],
    ['Enter in row 24 only leaves the cell', ['sma_inkop', 24, 'desc'], [Key.ENTER], null],
    [
      'Enter in row 24 stays even above a 26th row',
      ['stora_inkop', 24, 'amount'],
      [Key.ENTER],
      null,
    ],
  ];

  const sparCases = [
    [
      'ArrowLeft in the first column stays',
      ['staende', 3, 'date'],
      [Key.ARROW_LEFT],
      ['staende', 3, 'date'],
    ],
    [
      'ArrowRight to the next column',
      ['insattning', 3, 'amount'],
      [Key.ARROW_RIGHT],
      ['uttag', 3, 'date'],
    ],
    [
      'ArrowRight in the fourth column stays',
      ['uttag', 3, 'amount'],
      [Key.ARROW_RIGHT],
      ['uttag', 3, 'amount'],
    ],
    ['Tab to the next column', ['extra_in', 1, 'amount'], [Key.TAB], ['insattning', 1, 'amount']],
    ['Tab in the fourth column', ['uttag', 1, 'amount'], [Key.TAB], ['uttag', 2, 'date']],
    [
      'Shift+Tab to the previous column',
      ['extra_in', 1, 'amount'],
      [Key.SHIFT, Key.TAB],
      ['staende', 1, 'amount'],
    ],
    [
      'ArrowDown from row 24 reaches a 26th row',
      ['uttag', 24, 'desc'],
      [Key.ARROW_DOWN],
      ['uttag', 25, 'desc'],
    ],
    [
      'ArrowDown in the last of 25 rows stays',
      ['extra_in', 24, 'desc'],
      [Key.ARROW_DOWN],
      ['extra_in', 24, 'desc'],
    ],
    ['Enter in row 24 only leaves the cell', ['uttag', 24, 'date'], [Key.ENTER], null],
    ['ArrowUp', ['insattning', 10, 'amount'], [Key.ARROW_UP], ['insattning', 9, 'amount']],
  ];

  for (const [name, from, keys, to] of monthCases) {
    test(`month sheet: ${name}`, async () => {
      await focusCell(cell(...from));
      await app.press(...keys);
      assert.deepEqual(await focused(), to && [...to, 'jan']);
    });
  }

  test('an arrow key never moves the caret inside a cell', async () => {
    await focusCell(cell('inkomst', 4, 'desc'));
    await app.script('const c = document.activeElement; c.setSelectionRange(1, 1);');
    await app.press(Key.ARROW_UP);
    await app.press(Key.ARROW_DOWN);
    await app.press(Key.ARROW_LEFT);
    await app.press(Key.ARROW_RIGHT);
    assert.deepEqual(await focused(), ['inkomst', 4, 'desc', 'jan']);
  });

  test('a commit that grows the column is done before the move, which finds the redrawn sheet', async () => {
    await focusCell(cell('mat_tobak', 24, 'amount'));
    await app.typeKeys('80');
    await app.press(Key.TAB);
    assert.deepEqual(await focused(), ['stora_inkop', 24, 'amount', 'jan']);
    assert.equal(
      await app.script(
        'return document.querySelectorAll(\'#content input[data-cat="mat_tobak"][data-field="desc"]\').length',
      ),
      26,
      'the filled last row grew its column',
    );
    await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[24].amount === 80 && d.months.jan.mat_tobak.length === 26,
      'the committed amount on disk',
    );
  });

  test('ArrowDown in the last shown row keeps the cell and what is typed in it', async () => {
    await focusCell(cell('fasta_utgifter', 24, 'desc'));
    await app.typeKeys('abc');
    await app.press(Key.ARROW_DOWN);
    assert.deepEqual(await focused(), ['fasta_utgifter', 24, 'desc', 'jan']);
    assert.equal(await app.script('return document.activeElement.value'), 'abc');
    // Leave the row as it was, so later cases see a 25-row column.
    await app.script("document.activeElement.value = ''; document.activeElement.blur();");
  });

  test('Enter in row 24 commits the amount it leaves', async () => {
    await focusCell(cell('spar', 24, 'amount'));
    await app.typeKeys('42');
    await app.press(Key.ENTER);
    assert.equal(await focused(), null);
    await waitForYear(app, (d) => d.months.jan.spar[24].amount === 42, 'the amount on disk');
  });

  for (const [name, from, keys, to] of sparCases) {
    test(`savings sheet: ${name}`, async () => {
      if (
        (await app.script("return document.querySelector('.tab.active').dataset.view")) !== 'spar'
      )
        await showView(app, 'spar');
      await focusCell(sparCell(...from));
      await app.press(...keys);
      assert.deepEqual(await focused(), to && [`spar_${to[0]}`, to[1], to[2], null]);
    });
  }

  describe('mouse selection', () => {
    before(async () => {
      await showView(app, 'jan');
    });

    test('Shift+click selects the rows from the anchor, both ways', async () => {
      await app.click(cell('fasta_utgifter', 6, 'amount'));
      await modifiedClick('shift', cell('fasta_utgifter', 3, 'desc'));
      assert.deepEqual(
        await selectedRows(),
        [3, 4, 5, 6].map((r) => `fasta_utgifter:${r}:jan`),
      );
      assert.deepEqual((await marks()).sort(), rowsMarked('fasta_utgifter', [3, 4, 5, 6]).sort());
      assert.deepEqual(
        await focused(),
        ['fasta_utgifter', 6, 'amount', 'jan'],
        'the focus stays where it was',
      );
      // From the same anchor the other way.
      await modifiedClick('shift', cell('fasta_utgifter', 8, 'amount'));
      assert.deepEqual(
        await selectedRows(),
        [6, 7, 8].map((r) => `fasta_utgifter:${r}:jan`),
      );
    });

    test('Control+click adds a row and takes a selected one out', async () => {
      await app.click(cell('mat_tobak', 2, 'amount'));
      await modifiedClick('ctrl', cell('mat_tobak', 5, 'desc'));
      await modifiedClick('ctrl', cell('mat_tobak', 9, 'amount'));
      assert.deepEqual(await selectedRows(), [
        'mat_tobak:2:jan',
        'mat_tobak:5:jan',
        'mat_tobak:9:jan',
      ]);
      await modifiedClick('ctrl', cell('mat_tobak', 5, 'amount'));
      assert.deepEqual(await selectedRows(), ['mat_tobak:2:jan', 'mat_tobak:9:jan']);
      assert.deepEqual((await marks()).sort(), rowsMarked('mat_tobak', [2, 9]).sort());
    });

    test('Shift+click on a date cell selects without opening the date chooser', async () => {
      await app.click(cell('spar', 1, 'amount'));
      await modifiedClick('shift', cell('spar', 3, 'date'));
      assert.deepEqual(
        await selectedRows(),
        [1, 2, 3].map((r) => `spar:${r}:jan`),
      );
      assert.equal(await app.script("return document.querySelectorAll('.date-picker').length"), 0);
    });

    // Each starts from a single selection at inkomst row 2 of January. The
    // pressed cell: [category, row, field, month or null for savings].
    const plainCases = [
      ['Shift+click in another column', 'shift', 'jan', ['spar', 5, 'amount', 'jan']],
      ['Control+click in another column', 'ctrl', 'jan', ['spar', 5, 'desc', 'jan']],
      ['Shift+click in another month', 'shift', 'feb', ['inkomst', 5, 'amount', 'feb']],
      ['Shift+click in the savings sheet', 'shift', 'spar', ['spar_staende', 5, 'amount', null]],
    ];
    for (const [name, modifier, view, pressed] of plainCases) {
      test(`${name} is a plain click`, async () => {
        await showView(app, 'jan');
        await app.click(cell('inkomst', 2, 'amount'));
        await showView(app, view);
        const [cat, row, field, month] = pressed;
        const css = month
          ? cell(cat, row, field, month)
          : sparCell(cat.replace('spar_', ''), row, field);
        await modifiedClick(modifier, css);
        assert.deepEqual(await selectedRows(), [`${cat}:${row}:${month ?? '-'}`]);
        assert.deepEqual(await focused(), pressed, 'the pressed cell takes the focus');
        assert.deepEqual((await marks()).sort(), rowsMarked(cat, [row]).sort());
      });
    }

    test('inside a three-row selection a description keeps the rows, an amount takes them', async () => {
      await showView(app, 'jan');
      await app.click(cell('sma_inkop', 4, 'amount'));
      await modifiedClick('shift', cell('sma_inkop', 6, 'amount'));
      await app.click(cell('sma_inkop', 5, 'desc'));
      assert.deepEqual(
        await selectedRows(),
        [4, 5, 6].map((r) => `sma_inkop:${r}:jan`),
      );
      assert.deepEqual(await focused(), ['sma_inkop', 5, 'desc', 'jan']);
      await app.click(cell('sma_inkop', 5, 'amount'));
      assert.deepEqual(await selectedRows(), ['sma_inkop:5:jan']);
      assert.deepEqual((await marks()).sort(), rowsMarked('sma_inkop', [5]).sort());
    });

    test('in the savings sheet an amount inside a selection keeps the rows', async () => {
      await showView(app, 'spar');
      await app.click(sparCell('insattning', 2, 'desc'));
      await modifiedClick('shift', sparCell('insattning', 4, 'amount'));
      await modifiedClick('ctrl', sparCell('insattning', 7, 'desc'));
      const rows = [
        'spar_insattning:2:-',
        'spar_insattning:3:-',
        'spar_insattning:4:-',
        'spar_insattning:7:-',
      ];
      assert.deepEqual(await selectedRows(), rows);
      await app.click(sparCell('insattning', 3, 'amount'));
      assert.deepEqual(await selectedRows(), rows);
      assert.deepEqual(await focused(), ['spar_insattning', 3, 'amount', null]);
      assert.deepEqual((await marks()).sort(), rowsMarked('spar_insattning', [2, 3, 4, 7]).sort());
      // A row outside the selection takes it over.
      await app.click(sparCell('insattning', 5, 'amount'));
      assert.deepEqual(await selectedRows(), ['spar_insattning:5:-']);
    });

    test('a selection of another month gives way to a click in the same column and row', async () => {
      await showView(app, 'jan');
      await app.click(cell('inkomst', 3, 'amount'));
      await modifiedClick('shift', cell('inkomst', 5, 'amount'));
      await showView(app, 'mar');
      assert.deepEqual(await marks(), [], 'January rows are not marked in March');
      await app.click(cell('inkomst', 4, 'desc', 'mar'));
      assert.deepEqual(await selectedRows(), ['inkomst:4:mar']);
      assert.deepEqual((await marks()).sort(), rowsMarked('inkomst', [4]).sort());
    });

    test('keyboard moves make the reached cell the selection', async () => {
      await showView(app, 'jan');
      await app.click(cell('spar', 10, 'desc'));
      await app.press(Key.ARROW_DOWN);
      assert.deepEqual(await selectedRows(), ['spar:11:jan']);
      assert.deepEqual((await marks()).sort(), rowsMarked('spar', [11]).sort());
    });
  });
});
