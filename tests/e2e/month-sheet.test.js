// The month sheet in the real app: cell editing, totals and summary bar in
// place, saving to the year file and its backup copy, growing columns,
// categories, the completed-month button, and what a redraw keeps.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Key, launchApp, sleep, waitFor } from './harness.js';
import {
  MINUS,
  NBSP,
  READY_MONTH,
  TODAY,
  TODAY_SHORT,
  YEAR,
  cell,
  enter,
  gridIsSame,
  homeWithYears,
  humanClick,
  inPage,
  markGrid,
  textOf,
  valueOf,
  waitForYear,
  yearFile,
} from './ui-page.js';

let app;
let backupDir;

// The save waits half a second after the last change. A file's date may lag
// the clock by a tick of the kernel's coarse clock; the slack covers that.
const SAVE_DELAY_MS = 500;
const FILE_DATE_SLACK_MS = 50;

const backupPath = () => path.join(backupDir, 'Slantfors Backup', yearFile());
const backupText = () => fs.readFileSync(backupPath(), 'utf8');

describe('month sheet', () => {
  before(async () => {
    const prepared = homeWithYears();
    backupDir = prepared.backupDir;
    app = await launchApp({ home: prepared.home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test('the January sheet of an empty year', async () => {
    assert.equal(await textOf(app, '.month-title'), 'Januari');
    assert.equal(await textOf(app, '.month-complete-btn'), 'MARKERA KLAR');
    const headers = await app.script(
      "return [...document.querySelectorAll('.cat-header span')].map((s) => s.textContent)",
    );
    assert.deepEqual(headers, [
      'Inkomst',
      'Spar',
      'Fasta utgifter',
      'Mat/Tobak',
      'Stora inköp',
      'Små inköp',
    ]);
    const totals = await app.script(
      "return [...document.querySelectorAll('.cat-total')].map((t) => t.textContent)",
    );
    assert.deepEqual(totals, ['0', '0', '0', '0', '0', '0']);
    assert.equal(
      await app.script("return document.querySelectorAll('#content .entry-row').length"),
      6 * 25,
    );
    assert.equal(await textOf(app, '#bottom-banner'), 'TOTAL IN: 0 krTOTAL UT: 0 krKVAR: 0 kr');
    assert.equal(
      await app.script("return document.querySelector('.summary-item.kvar').className"),
      'summary-item kvar positive',
    );
    // Cell identity attributes of one cell.
    const attributes = await app.script(
      `const c = document.querySelector(arguments[0]);
             return [c.className, c.dataset.cat, c.dataset.catIdx, c.dataset.row, c.dataset.field, c.dataset.month, c.placeholder];`,
      cell('fasta_utgifter', 3, 'desc'),
    );
    assert.deepEqual(attributes, ['cell cell-desc', 'fasta_utgifter', '2', '3', 'desc', 'jan', '']);
    assert.equal(app.hasData(yearFile()), false, 'an untouched year writes no file');
  });

  test('an amount typed and entered is formatted, totalled, dated and saved', async () => {
    await markGrid(app);
    // The amount is committed as its cell is left; the page notes that moment
    // on its own clock, just before the commit, however slowly the test runs.
    await app.script(
      `window.amountLeftAt = null;
       document.querySelector(arguments[0]).addEventListener(
         'focusout', () => { window.amountLeftAt = Date.now(); }, { capture: true });`,
      cell('inkomst', 0, 'amount'),
    );
    await enter(app, cell('inkomst', 0, 'amount'), '1234,5');

    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), `1${NBSP}234,5`);
    assert.equal(await textOf(app, '.cat-total[data-cat-id="inkomst"]'), `1${NBSP}234,5`);
    assert.equal(await textOf(app, '.summary-item:nth-child(1) strong'), `1${NBSP}234,5 kr`);
    assert.equal(await textOf(app, '.summary-item.kvar strong'), `1${NBSP}234,5 kr`);
    // The amount stands in a text node of its own: the engine keeps the line
    // breaks of every text of three words or more it has laid out, for as long
    // as it runs, and a figure with its unit is three words.
    assert.deepEqual(
      await app.script(
        "return [...document.querySelector('.summary-item.kvar strong').childNodes].map((n) => n.data)",
      ),
      [`1${NBSP}234,5`, ' kr'],
    );
    assert.equal(await valueOf(app, cell('inkomst', 0, 'date')), TODAY_SHORT);
    assert.equal(
      await app.script(
        'return document.querySelector(arguments[0]).title',
        cell('inkomst', 0, 'date'),
      ),
      TODAY,
    );
    assert.notEqual(
      await app.script(
        'return document.activeElement?.dataset.field === "amount" && document.activeElement.dataset.row === "0"',
      ),
      true,
      'Enter leaves the cell',
    );
    const data = await waitForYear(
      app,
      (d) => d.months.jan.inkomst[0].amount === 1234.5,
      'the amount on disk',
    );
    // The file is dated, on the same wall clock, half a second or more after
    // the change: the save waited for it.
    const leftAt = await app.script('return window.amountLeftAt');
    const writtenAfter = fs.statSync(app.dataPath(yearFile())).mtimeMs - leftAt;
    assert.ok(
      writtenAfter >= SAVE_DELAY_MS - FILE_DATE_SLACK_MS,
      `saved too early: ${Math.round(writtenAfter)} ms after the change`,
    );
    assert.deepEqual(data.months.jan.inkomst[0], { desc: '', amount: 1234.5, date: TODAY });
    // The copy is written just after the year file, within the same save.
    await waitFor(() => fs.existsSync(backupPath()) && backupText() === app.readData(yearFile()), {
      message: 'the backup copy to equal the year file',
    });

    // An expense turns KVAR negative; still no redraw.
    await enter(app, cell('fasta_utgifter', 0, 'amount'), '2000');
    assert.equal(await textOf(app, '.summary-item.ut strong'), `2${NBSP}000 kr`);
    assert.equal(await textOf(app, '.summary-item.kvar strong'), `${MINUS}765,5 kr`);
    assert.equal(
      await app.script("return document.querySelector('.summary-item.kvar').className"),
      'summary-item kvar negative',
    );
    assert.equal(await gridIsSame(app), true, 'cell commits update in place');
  });

  test('a click selects the plain form; typing replaces it; letters store 0 and remove the date', async () => {
    await humanClick(app, cell('inkomst', 0, 'amount'));
    const state = await app.script(
      'const c = document.querySelector(arguments[0]); return [c.value, c.selectionStart, c.selectionEnd, document.activeElement === c, c.classList.contains("selected")];',
      cell('inkomst', 0, 'amount'),
    );
    assert.deepEqual(state, ['1234,5', 0, 6, true, true]);
    const marked = await app.script(
      "return [...document.querySelectorAll('input.selected')].map((c) => c.dataset.cat + c.dataset.row + c.dataset.field)",
    );
    assert.deepEqual(
      marked,
      ['inkomst0date', 'inkomst0desc', 'inkomst0amount'],
      'the whole row is marked',
    );

    await app.typeKeys('99');
    await app.press(Key.ENTER);
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), '99');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 99, '99 on disk');

    await enter(app, cell('inkomst', 0, 'amount'), 'abc');
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), '');
    assert.equal(await valueOf(app, cell('inkomst', 0, 'date')), '');
    assert.equal(
      await app.script(
        'return document.querySelector(arguments[0]).hasAttribute("title")',
        cell('inkomst', 0, 'date'),
      ),
      false,
    );
    const data = await waitForYear(
      app,
      (d) => d.months.jan.inkomst[0].amount === 0,
      'the cleared amount on disk',
    );
    assert.equal(data.months.jan.inkomst[0].date, '');
  });

  // The plain form goes into an amount cell as the press that focuses it
  // comes, before the focus.
  test('a press that ends in no focus leaves the amount shown; a press in the cell being edited keeps its text', async () => {
    const amount = cell('inkomst', 1, 'amount');
    await enter(app, amount, '2345,5');
    const shown = await valueOf(app, amount);
    assert.equal(shown, `2${NBSP}345,5`);
    // A press the engine does not act on (one sent from script) focuses nothing.
    const duringPress = await app.script(
      `const c = document.querySelector(arguments[0]);
       c.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
       return [c.value, document.activeElement === c];`,
      amount,
    );
    assert.deepEqual(duringPress, ['2345,5', false], 'the plain form came with the press');
    await waitFor(async () => (await valueOf(app, amount)) === shown, {
      message: 'the shown form back',
    });

    await humanClick(app, amount);
    await app.typeKeys('77');
    await humanClick(app, amount);
    assert.equal(await valueOf(app, amount), '77', 'the typed text stays');
    await app.press(Key.ENTER);
    await waitForYear(app, (d) => d.months.jan.inkomst[1].amount === 77, '77 on disk');
  });

  test('double-click edits in place, a fresh click replaces', async () => {
    const desc = cell('mat_tobak', 2, 'desc');
    await enter(app, desc, 'hello world');
    assert.equal(await valueOf(app, desc), 'hello world');
    await app.press(Key.TAB);

    const selection = () =>
      app.script(
        'const c = document.querySelector(arguments[0]); return [c.selectionStart, c.selectionEnd];',
        desc,
      );
    await humanClick(app, desc);
    assert.deepEqual(await selection(), [0, 11], 'a click selects all');
    // A further single click in the selected text would put a caret there
    // on release; it keeps the whole text selected instead.
    await sleep(500);
    await humanClick(app, desc);
    assert.deepEqual(await selection(), [0, 11], 'a second click keeps it all selected');

    // Apart from the first click by more than the double-click time.
    await app.press(Key.TAB);
    await sleep(500);
    await app.doubleClick(desc);
    await sleep(50);
    const [start, end] = await selection();
    assert.ok(end - start > 0 && end - start < 11, `a word is selected, not all (${start}-${end})`);
    // The next click (not part of the double-click) lands a caret where
    // it is made, inside the word.
    await sleep(500);
    await humanClick(app, desc);
    const [caretStart, caretEnd] = await selection();
    assert.equal(caretStart, caretEnd, 'a caret, no selection');
    await app.typeKeys('X');
    await app.press(Key.TAB);
    const edited = await valueOf(app, desc);
    assert.equal(edited.length, 12, `X inserted, nothing replaced: ${edited}`);
    assert.equal(edited.replace('X', ''), 'hello world');

    await humanClick(app, desc);
    await app.typeKeys('ny');
    await app.press(Key.TAB);
    assert.equal(await valueOf(app, desc), 'ny');
    await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[2].desc === 'ny',
      'the description on disk',
    );
  });

  test('text with markup stays text', async () => {
    const text = '<b>fet</b> &amp; <i>x</i>';
    await enter(app, cell('mat_tobak', 3, 'desc'), text);
    await app.press(Key.TAB);
    await app.click('.tab[data-view="feb"]');
    await app.click('.tab[data-view="jan"]');
    assert.equal(await valueOf(app, cell('mat_tobak', 3, 'desc')), text);
    assert.equal(
      await app.script("return document.querySelectorAll('#content b, #content i').length"),
      0,
    );
    await waitForYear(
      app,
      (d) => d.months.jan.mat_tobak[3].desc === text,
      'the text on disk as typed',
    );
  });

  test('a tab click commits the cell being edited before the view changes', async () => {
    await app.click(cell('spar', 2, 'amount'));
    await app.typeKeys('77');
    await app.click('.tab[data-view="feb"]');
    assert.equal(
      await app.script("return document.querySelector('.month-title').textContent"),
      'Februari',
    );
    await app.click('.tab[data-view="jan"]');
    assert.equal(await valueOf(app, cell('spar', 2, 'amount')), '77');
    await waitForYear(app, (d) => d.months.jan.spar[2].amount === 77, 'the amount on disk');
  });

  test('dates: Backspace clears, the chooser sets', async () => {
    await enter(app, cell('spar', 1, 'amount'), '10');
    const date = cell('spar', 1, 'date');
    assert.equal(await valueOf(app, date), TODAY_SHORT);
    // Reached by keyboard in use; a click would open the chooser.
    await app.script('document.querySelector(arguments[0]).focus()', date);
    await app.press(Key.BACK_SPACE);
    assert.equal(await valueOf(app, date), '');
    await waitForYear(
      app,
      (d) => d.months.jan.spar[1].date === '' && d.months.jan.spar[1].amount === 10,
      'the cleared date on disk',
    );

    await app.click(date);
    const picker = await app.script(
      "const p = document.querySelector('.date-picker'); return p && [document.activeElement.dataset.date, p.contains(document.activeElement)];",
    );
    assert.deepEqual(picker, [TODAY, true], 'the chooser opens on today for a row without date');
    // The 9th of this month, chosen with the pointer.
    const ninth = `${TODAY.slice(0, 8)}09`;
    await app.click(`.date-picker-day[data-date="${ninth}"]`);
    assert.equal(await valueOf(app, date), `9/${Number(TODAY.slice(5, 7))}`);
    assert.equal(await app.script("return document.querySelectorAll('.date-picker').length"), 0);
    await waitForYear(app, (d) => d.months.jan.spar[1].date === ninth, 'the chosen date on disk');
  });

  test('filling the 25th row grows the column by one row', async () => {
    const rowsOf = (cat) =>
      app.script(
        'return document.querySelectorAll(`#content input[data-cat="${arguments[0]}"][data-field="desc"]`).length',
        cat,
      );
    assert.equal(await rowsOf('stora_inkop'), 25);
    await enter(app, cell('stora_inkop', 23, 'desc'), 'näst sista');
    assert.equal(await rowsOf('stora_inkop'), 25, 'row 24 filled: still 25');
    await enter(app, cell('stora_inkop', 24, 'desc'), 'sista');
    assert.equal(await rowsOf('stora_inkop'), 26);
    assert.equal(await rowsOf('fasta_utgifter'), 25, 'other columns keep their rows');
    const data = await waitForYear(
      app,
      (d) => d.months.jan.stora_inkop.length === 26,
      'the grown column on disk',
    );
    assert.equal(data.months.jan.stora_inkop[24].desc, 'sista');
    assert.deepEqual(data.months.jan.stora_inkop[25], { desc: '', amount: 0, date: '' });
  });

  // column: the category's place in the sheet, counting from 1.
  const renames = [
    {
      name: 'trimmed',
      cat: 'spar',
      column: 2,
      keys: ['  Buffert  ', Key.ENTER],
      header: 'Buffert',
    },
    {
      name: 'Escape keeps the name',
      cat: 'fasta_utgifter',
      column: 3,
      keys: ['Annat', Key.ESCAPE],
      header: 'Fasta utgifter',
    },
    {
      name: 'markup stays text',
      cat: 'mat_tobak',
      column: 4,
      keys: ['<b>Mat</b> &amp; dryck', Key.ENTER],
      header: '<b>Mat</b> &amp; dryck',
    },
    {
      name: 'only spaces rename nothing',
      cat: 'inkomst',
      column: 1,
      keys: ['   ', Key.ENTER],
      header: 'Inkomst',
    },
  ];
  for (const { name, cat, column, keys, header } of renames) {
    test(`renaming a category: ${name}`, async () => {
      const headerCss = `.category-col:nth-child(${column}) .cat-header`;
      const columnHeader = `document.querySelector('${headerCss}')`;
      await app.doubleClick(headerCss);
      const input = await app.script(
        `const i = document.querySelector('.cat-header-input');
                 return [i.value, document.activeElement === i, i.selectionStart, i.selectionEnd, !!document.querySelector('.cat-header-delete')];`,
      );
      assert.equal(input[1], true, 'the name field has the focus');
      assert.equal(input[3] - input[2], input[0].length, 'the whole name is selected');
      assert.equal(
        input[4],
        cat !== 'inkomst',
        'the × mark only where the category can be deleted',
      );
      for (const key of keys) await app.typeKeys(key);
      assert.equal(await app.script(`return ${columnHeader}.textContent`), header);
      assert.equal(
        await app.script(`return ${columnHeader}.querySelectorAll('*').length`),
        1,
        'a single span, no markup',
      );
      await waitForYear(
        app,
        (d) => d.categories.find((c) => c.id === cat).name === header,
        'the name on disk',
      );
    });
  }

  test('deleting a category with × and undoing it', async () => {
    await enter(app, cell('sma_inkop', 0, 'amount'), '50');
    await app.doubleClick('.category-col:nth-child(6) .cat-header');
    assert.equal(
      await app.script("return document.querySelector('.cat-header-delete').title"),
      'Radera kategori',
    );
    await app.click('.cat-header-delete');
    assert.equal(
      await app.script(
        'return document.querySelectorAll(\'#content [data-cat="sma_inkop"]\').length',
      ),
      0,
    );
    const data = await waitForYear(
      app,
      (d) => !d.categories.some((c) => c.id === 'sma_inkop'),
      'the deletion on disk',
    );
    assert.equal(data.months.jan.sma_inkop, undefined);
    assert.equal(data.months.dec.sma_inkop, undefined);

    // The document's undo, as the undo keys and button run it: one step.
    assert.equal(
      await inPage(app, (store, renderer) => {
        const done = store.undo();
        renderer.render();
        return done;
      }),
      true,
    );
    assert.equal(await valueOf(app, cell('sma_inkop', 0, 'amount')), '50');
    assert.equal(await textOf(app, '.cat-total[data-cat-id="sma_inkop"]'), '50');
    await waitForYear(
      app,
      (d) => d.months.jan.sma_inkop?.[0].amount === 50,
      'the restored column on disk',
    );
  });

  test('adding a category, and an empty name adding nothing', async () => {
    const columns = () =>
      app.script(
        "return [...document.querySelectorAll('.month-grid > div')].map((d) => d.className)",
      );
    const before = await columns();
    await app.click('.add-col-btn');
    const field = await app.script(
      "const i = document.activeElement; return [i.className, i.placeholder, document.querySelector('.add-col-btn').classList.contains('hidden')]",
    );
    assert.deepEqual(field, ['add-col-input', 'Namn...', true]);
    await app.typeKeys('Resor');
    await app.press(Key.ENTER);
    const afterAdd = await columns();
    assert.deepEqual(afterAdd, [...before.slice(0, -1), 'category-col', 'add-col']);
    const added = await app.script(
      "const col = document.querySelectorAll('.category-col'); const last = col[col.length - 1]; return [last.querySelector('.cat-header span').textContent, last.querySelectorAll('.entry-row').length, last.querySelector('.cat-total').textContent]",
    );
    assert.deepEqual(added, ['Resor', 25, '0']);
    const data = await waitForYear(
      app,
      (d) => d.categories.some((c) => c.name === 'Resor'),
      'the new category on disk',
    );
    const category = data.categories.at(-1);
    assert.equal(category.type, 'expense');
    assert.equal(data.months.jul[category.id].length, 25);

    await app.click('.add-col-btn');
    await app.typeKeys('   ');
    await app.press(Key.ENTER);
    assert.deepEqual(await columns(), afterAdd);
    const slot = await app.script(
      "return [document.querySelectorAll('.add-col-input').length, document.querySelector('.add-col-btn').classList.contains('hidden')]",
    );
    assert.deepEqual(slot, [0, false], 'the + is back');
  });

  test('the completed-month button and the tab dot', async () => {
    await markGrid(app);
    const state = () =>
      app.script(
        "const b = document.querySelector('.month-complete-btn'); return [b.textContent, b.classList.contains('completed'), document.querySelector('.tab[data-view=\"jan\"]').classList.contains('month-completed')]",
      );
    await app.click('.month-complete-btn');
    assert.deepEqual(await state(), ['KLAR', true, true]);
    await waitForYear(app, (d) => d.completedMonths.jan === true, 'the completed month on disk');
    const dot = await app.script(
      "const s = getComputedStyle(document.querySelector('.tab[data-view=\"jan\"]'), '::after'); return [s.width, s.height, s.backgroundColor]",
    );
    assert.deepEqual(dot, ['5px', '5px', 'rgb(37, 114, 71)']);
    await app.click('.month-complete-btn');
    assert.deepEqual(await state(), ['MARKERA KLAR', false, false]);
    await waitForYear(app, (d) => d.completedMonths.jan === false, 'the open month on disk');
    assert.equal(await gridIsSame(app), true, 'the button does not redraw');
  });

  test('links: a target is read-only and orange, a source editable and orange', async () => {
    await inPage(app, (store, renderer) => {
      store.setCellField({ catId: 'inkomst', row: 5, month: 'jan' }, 'amount', 300);
      store.addLink('inkomst', 5, 'spar', 5, 'jan');
      renderer.render();
    });
    const target = cell('spar', 5, 'amount');
    const look = (css) =>
      app.script(
        'const c = document.querySelector(arguments[0]); return [c.value, c.readOnly, c.classList.contains("linked"), getComputedStyle(c).color]',
        css,
      );
    assert.deepEqual(await look(target), ['300', true, true, 'rgb(151, 84, 7)']);
    assert.deepEqual(await look(cell('inkomst', 5, 'amount')), [
      '300',
      false,
      true,
      'rgb(151, 84, 7)',
    ]);
    await app.click(target);
    await app.typeKeys('7');
    await app.press(Key.TAB);
    assert.equal(await valueOf(app, target), '300');
    assert.equal(
      await valueOf(app, cell('spar', 5, 'date')),
      '',
      'leaving a read-only cell dates nothing',
    );
  });

  test('a redraw writes the savings sums again and keeps the scroll offsets', async () => {
    await inPage(app, (store) => {
      store.setCellField({ catId: 'inkomst', row: 78, month: 'jan' }, 'desc', 'långt ner');
      store.addSparSum('inkomst', 6, 'staende', 0);
    });
    await enter(app, cell('inkomst', 6, 'amount'), '125');
    assert.equal(
      await inPage(app, (store) => store.getData().spar.staende[0].amount),
      0,
      'a cell commit computes no sums',
    );
    await app.click('.tab[data-view="jan"]');
    assert.equal(await inPage(app, (store) => store.getData().spar.staende[0].amount), 125);

    const scrolled = await app.script(
      "const c = document.getElementById('content'); c.scrollTop = 400; return c.scrollTop",
    );
    assert.ok(scrolled > 0, 'the sheet is long enough to scroll');
    await app.click('.tab[data-view="jan"]');
    assert.equal(await app.script("return document.getElementById('content').scrollTop"), scrolled);
  });
});
