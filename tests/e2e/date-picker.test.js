// The date chooser in the real app: a calendar of the stored date's month in
// Swedish, weeks from Monday with their ISO numbers, today marked, worked by
// keyboard; the date chosen lands in the year file in the form it always had.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, launchApp } from './harness.js';
import {
  READY_MONTH,
  TODAY,
  cell,
  homeWithYears,
  readYear,
  waitForYear,
  yearDocument,
  YEAR,
} from './ui-page.js';

// A fixed month, so that the calendar's shape does not depend on the clock:
// 1 January 2026 is a Thursday in ISO week 1.
const STORED = '2026-01-15';
const DOCUMENT = yearDocument(YEAR, [
  ['jan', 'inkomst', 0, { desc: 'Lön', amount: 1000, date: STORED }],
]);

let app;

const chooser = () =>
  app.script(`
    const p = document.querySelector('.date-picker');
    if (!p) return null;
    const rows = [...p.querySelectorAll('tbody tr')];
    return {
      role: p.getAttribute('role'),
      label: p.getAttribute('aria-label'),
      title: p.querySelector('.date-picker-title').textContent,
      heads: [...p.querySelectorAll('thead th')].map((th) => th.textContent),
      weeks: rows.map((row) => row.querySelector('th').textContent),
      firstWeek: [...rows[0].querySelectorAll('td')].map((td) => td.textContent),
      focused: p.contains(document.activeElement) ? document.activeElement.dataset.date : null,
      chosen: [...p.querySelectorAll('[aria-selected="true"]')].map((td) => td.dataset.date),
      today: [...p.querySelectorAll('[aria-current="date"]')].map((td) => td.dataset.date),
    };`);

const focusedDate = async () => (await chooser())?.focused ?? null;
const storedDate = (row) => readYear(app).months.jan.inkomst[row]?.date ?? '';

describe('date chooser', () => {
  before(async () => {
    app = await launchApp({ home: homeWithYears([DOCUMENT]).home, ready: READY_MONTH });
  });

  after(async () => {
    await app?.quit();
  });

  test('opens under the cell on the stored date: Swedish, from Monday, with week numbers', async () => {
    await app.click(cell('inkomst', 0, 'date'));
    const shown = await chooser();
    assert.deepEqual(shown, {
      role: 'dialog',
      label: 'Välj datum',
      title: 'Januari 2026',
      heads: ['V', 'MÅ', 'TI', 'ON', 'TO', 'FR', 'LÖ', 'SÖ'],
      weeks: ['1', '2', '3', '4', '5'],
      firstWeek: ['', '', '', '1', '2', '3', '4'],
      focused: STORED,
      chosen: [STORED],
      today: TODAY.startsWith('2026-01') ? [TODAY] : [],
    });
    const [popover, date] = await app.script(
      `const box = (css) => { const r = document.querySelector(css).getBoundingClientRect(); return [r.left, r.top, r.bottom]; };
       return [box('.date-picker'), box(arguments[0])];`,
      cell('inkomst', 0, 'date'),
    );
    assert.ok(Math.abs(popover[0] - date[0]) <= 1, `left ${popover[0]} at the cell's ${date[0]}`);
    assert.ok(
      popover[1] >= date[2] && popover[1] <= date[2] + 4,
      `top ${popover[1]} under ${date[2]}`,
    );
  });

  // Left open on 15 January by the test before, and left so for the one after.
  test('only the weeks of the month show, and the cell keeps no tooltip over the chooser', async () => {
    const dateTitle = () =>
      app.script(
        'return document.querySelector(arguments[0]).getAttribute("title")',
        cell('inkomst', 0, 'date'),
      );
    assert.equal(await dateTitle(), null, 'no tooltip while the chooser is open');
    for (let i = 0; i < 11; i += 1) await app.press(Key.PAGE_DOWN);
    const december = await chooser();
    assert.equal(december.title, 'December 2026');
    // 1 December 2026 is a Tuesday and the 31st a Thursday: five weeks.
    assert.deepEqual(december.weeks, ['49', '50', '51', '52', '53']);
    assert.deepEqual(december.firstWeek, ['', '1', '2', '3', '4', '5', '6']);
    for (let i = 0; i < 11; i += 1) await app.press(Key.PAGE_UP);
    assert.equal(await focusedDate(), STORED);
    await app.press(Key.ESCAPE);
    assert.equal(await dateTitle(), STORED, 'the tooltip is back once the chooser closed');
    await app.press(Key.ALT, Key.ARROW_DOWN);
    assert.equal(await focusedDate(), STORED);
  });

  test('arrows, Home/End and PageUp/PageDown move; Enter stores the date', async () => {
    // [key, the day focused after it]
    const steps = [
      [Key.ARROW_RIGHT, '2026-01-16'],
      [Key.ARROW_DOWN, '2026-01-23'],
      [Key.ARROW_LEFT, '2026-01-22'],
      [Key.ARROW_UP, '2026-01-15'],
      [Key.PAGE_DOWN, '2026-02-15'],
      [Key.PAGE_UP, '2026-01-15'],
      [Key.PAGE_UP, '2025-12-15'],
      [Key.ARROW_DOWN, '2025-12-22'],
      [Key.ARROW_DOWN, '2025-12-29'],
      [Key.ARROW_DOWN, '2026-01-05'],
      [Key.END, '2026-01-11'],
      [Key.HOME, '2026-01-05'],
    ];
    for (const [key, date] of steps) {
      await app.press(key);
      assert.equal(await focusedDate(), date);
    }
    assert.equal((await chooser()).title, 'Januari 2026');
    await app.press(Key.ENTER);
    assert.equal(await chooser(), null, 'closed');
    assert.deepEqual(
      await app.script(
        'const c = document.querySelector(arguments[0]); return [c.value, c.title, document.activeElement === c]',
        cell('inkomst', 0, 'date'),
      ),
      ['5/1', '2026-01-05', true],
    );
    await waitForYear(
      app,
      (d) => d.months.jan.inkomst[0].date === '2026-01-05',
      'the chosen date on disk',
    );
    // A choice is one undo step.
    await app.press(Key.CONTROL, 'z');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].date === STORED, 'the date undone');
  });

  test('a month is clamped: 31 January and PageDown is 28 February', async () => {
    await app.script('document.querySelector(arguments[0]).focus()', cell('inkomst', 0, 'date'));
    await app.press(Key.ALT, Key.ARROW_DOWN);
    assert.equal(await focusedDate(), STORED);
    for (let i = 0; i < 16; i += 1) await app.press(Key.ARROW_RIGHT);
    assert.equal(await focusedDate(), '2026-01-31');
    await app.press(Key.PAGE_DOWN);
    assert.equal(await focusedDate(), '2026-02-28');
    await app.press(Key.SHIFT, Key.PAGE_UP);
    assert.equal(await focusedDate(), '2025-02-28');
    await app.press(Key.ESCAPE);
  });

  test('Escape closes without a change; a row without date opens on today, marked', async () => {
    assert.equal(await chooser(), null);
    assert.equal(storedDate(0), STORED);
    await app.click(cell('inkomst', 1, 'date'));
    const shown = await chooser();
    assert.equal(shown.focused, TODAY);
    assert.deepEqual(shown.today, [TODAY]);
    assert.deepEqual(shown.chosen, []);
    await app.press(Key.ESCAPE);
    assert.equal(await chooser(), null);
    assert.equal(
      await app.script(
        'return document.activeElement === document.querySelector(arguments[0])',
        cell('inkomst', 1, 'date'),
      ),
      true,
      'the focus is back on the cell',
    );
    assert.equal(storedDate(1), '');
  });

  test('RENSA clears the date, a click elsewhere closes', async () => {
    await app.click(cell('inkomst', 0, 'date'));
    await app.click('.date-picker-btn[data-action="clear"]');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].date === '', 'the cleared date on disk');
    assert.equal(readYear(app).months.jan.inkomst[0].amount, 1000);
    await app.click(cell('inkomst', 0, 'date'));
    await app.click(cell('spar', 3, 'desc'));
    assert.equal(await chooser(), null);
  });
});
