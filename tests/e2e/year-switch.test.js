// The header and the year selector in the real app: today's date and ISO
// week, the week rule on a table of dates, and changes of year that save the
// year left, keep the view and the selection, forget the undo history and
// hold the list until the other year is drawn.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  readYear,
  textOf,
  valueOf,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const DAYS = ['SÖN', 'MÅN', 'TIS', 'ONS', 'TOR', 'FRE', 'LÖR'];
const MONTHS = ['JAN', 'FEB', 'MAR', 'APR', 'MAJ', 'JUN', 'JUL', 'AUG', 'SEP', 'OKT', 'NOV', 'DEC'];
// Two years on, so that the year before it has no file either: a visit to it
// is offered no start from the year before (see new-year.test.js).
const NEXT = YEAR + 2;
const PREVIOUS = YEAR - 1;

let app;

const header = () =>
  app.script(
    `return ['dash-day', 'dash-date', 'dash-month', 'dash-year-static', 'dash-week']
       .map((id) => document.getElementById(id).textContent);`,
  );
const selector = () =>
  app.script(
    `const s = document.getElementById('year-select');
     return { value: s.value, disabled: s.disabled };`,
  );

async function chooseYear(year) {
  await app.click('#year-select');
  await app.click(`#year-select option[value="${year}"]`);
  await waitFor(
    async () => {
      const state = await selector();
      return !state.disabled && state.value === String(year);
    },
    { message: `the year ${year} to be drawn` },
  );
}

describe('header and year selector', () => {
  before(async () => {
    const { home } = homeWithYears([
      yearDocument(PREVIOUS, [['mar', 'inkomst', 0, { desc: 'Förra året', amount: 100 }]]),
      yearDocument(YEAR, [['mar', 'inkomst', 0, { desc: 'I år', amount: 200 }]]),
    ]);
    app = await launchApp({ home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test("the header shows today's date and week", async () => {
    const now = new Date();
    const [day, date, month, year, week] = await header();
    assert.deepEqual(
      [day, date, month, year],
      [
        DAYS[now.getDay()],
        String(now.getDate()).padStart(2, '0'),
        MONTHS[now.getMonth()],
        String(now.getFullYear()),
      ],
    );
    assert.match(week, /^VECKA [1-9]\d?$/);
  });

  test('on 1 January 2027 the header reads FRE 01 JAN 2027, VECKA 53', async () => {
    const shown = await inPage(app, (_store, _renderer, appModule) => {
      const ids = ['dash-day', 'dash-date', 'dash-month', 'dash-year-static', 'dash-week'];
      appModule.updateDashDate(new Date(2027, 0, 1, 9, 0));
      const texts = ids.map((id) => document.getElementById(id).textContent);
      appModule.updateDashDate();
      return texts;
    });
    assert.deepEqual(shown, ['FRE', '01', 'JAN', '2027', 'VECKA 53']);
  });

  test('the selector offers five years either side, this year chosen', async () => {
    const options = await app.script(
      `return [...document.querySelectorAll('#year-select option')].map((o) => [o.value, o.textContent, o.selected]);`,
    );
    assert.deepEqual(
      options,
      Array.from({ length: 11 }, (_, i) => {
        const year = String(YEAR - 5 + i);
        return [year, year, i === 5];
      }),
    );
    assert.equal(await app.script("return document.getElementById('year-display')"), null);
    assert.equal(
      await app.script("return document.getElementById('year-select').className"),
      'year-select',
    );
  });

  test('a merely visited year gets its file; view, selection and data follow the year', async () => {
    await app.click('.tab[data-view="mar"]');
    assert.equal(await valueOf(app, cell('inkomst', 0, 'desc', 'mar')), 'I år');
    // An edit of this year still waiting for its save timer, and a selection.
    await app.click(cell('inkomst', 1, 'amount', 'mar'));
    await app.typeKeys('7');
    await app.press(Key.ENTER);
    await app.click(cell('inkomst', 4, 'desc', 'mar'));
    assert.equal(app.hasData(yearFile(NEXT)), false);

    await chooseYear(NEXT);
    // The year left was saved with its edit, and the new year shows empty
    // on the same month sheet, with the selection kept.
    assert.equal(readYear(app).months.mar.inkomst[1].amount, 7);
    assert.equal(await textOf(app, '.month-title'), 'Mars');
    assert.equal(await valueOf(app, cell('inkomst', 0, 'desc', 'mar')), '');
    assert.deepEqual(
      await inPage(app, (store, _renderer, appModule) => [
        store.getData().year,
        appModule.currentYear,
        store.getSelectedCell(),
      ]),
      [NEXT, NEXT, { catId: 'inkomst', row: 4, field: 'desc', month: 'mar' }],
    );
    assert.equal(app.hasData(yearFile(NEXT)), false, 'a visit alone writes nothing yet');

    // The history belonged to the year left: undo does nothing now.
    await app.click('#btn-undo');
    assert.equal(await inPage(app, (store) => store.undo()), false);

    await chooseYear(PREVIOUS);
    assert.equal(await valueOf(app, cell('inkomst', 0, 'desc', 'mar')), 'Förra året');
    const visited = readYear(app, NEXT);
    assert.equal(visited.year, NEXT);
    assert.equal(visited.months.mar.inkomst[0].desc, '');

    await chooseYear(YEAR);
    assert.equal(await valueOf(app, cell('inkomst', 1, 'amount', 'mar')), '7');
  });

  test('the list is held while a change of year saves and loads', async () => {
    // A second choice cannot overtake the first: the list is disabled from the
    // change until the other year is drawn, and then all three agree.
    const during = await app.script(
      `const select = document.getElementById('year-select');
       select.value = arguments[0];
       select.dispatchEvent(new Event('change'));
       return select.disabled;`,
      String(NEXT),
    );
    assert.equal(during, true);
    await waitFor(async () => !(await selector()).disabled, { message: 'the list to be released' });
    assert.deepEqual(
      await inPage(app, (store, _renderer, appModule) => [
        store.getData().year,
        appModule.currentYear,
        Number(document.getElementById('year-select').value),
      ]),
      [NEXT, NEXT, NEXT],
    );
    await chooseYear(YEAR);
    await waitForYear(app, (d) => d.months.mar.inkomst[1].amount === 7, 'this year unchanged');
  });
});
