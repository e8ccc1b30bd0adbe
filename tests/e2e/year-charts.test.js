// The year overview's charts in the real app: the four figures under the
// table and what they are named, a bar's figure against the overview's,
// the readout under pointer and keys, the comparison only where the year
// before has a file, colours and contrast in both palettes, and the
// charts on paper.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { Key, launchApp, waitFor } from './harness.js';
import { pdfPages } from './pdf-text.js';
import { COLLECT_TEXTS, contrastRatio } from './contrast.js';
import { NBSP, YEAR, homeWithYears, inPage, showView, yearDocument, yearFile } from './ui-page.js';
import { formatKr } from '../../ui/js/amounts.js';
import { MONTHS } from '../../ui/js/year-format.js';
import { comparisonNote, percentText } from '../../ui/js/chart-text.js';

const run = promisify(execFile);
const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
const BEFORE = YEAR - 1;
// Months of this year that have begun: the charts show those only.
const SO_FAR = new Date().getMonth() + 1;
const kr = (amount) => `${formatKr(amount)}${NBSP}kr`;

// This year, all in January so that it shows whatever the date: a salary,
// rent, food in two rows, a large purchase that takes KVAR below zero, a
// travel column last year did not have, and a standing saving.
const THIS_YEAR = yearDocument(YEAR, [
  ['jan', 'inkomst', 0, { desc: 'Lön', amount: 31250.5, date: `${YEAR}-01-25` }],
  ['jan', 'fasta_utgifter', 0, { desc: 'Hyra', amount: 12000, date: `${YEAR}-01-27` }],
  ['jan', 'mat_tobak', 0, { desc: 'ICA', amount: 1243.9, date: `${YEAR}-01-05` }],
  ['jan', 'mat_tobak', 1, { desc: 'Coop', amount: 1184.5, date: `${YEAR}-01-12` }],
  ['jan', 'stora_inkop', 0, { desc: 'Bil', amount: 40000, date: `${YEAR}-01-20` }],
  ['spar', 'staende', 0, { desc: 'Fond', amount: 500, date: `${YEAR}-01-02` }],
]);
THIS_YEAR.categories.push({ id: 'resor', name: 'Resor', type: 'expense' });
for (const month of MONTHS) THIS_YEAR.months[month].resor = [];
THIS_YEAR.months.jan.resor = [{ desc: 'Tåg', amount: 3000, date: `${YEAR}-01-08` }];

// Last year: the same every month, and a garden column that this year dropped.
function lastYear() {
  const rows = MONTHS.flatMap((month) => [
    [month, 'inkomst', 0, { desc: 'Lön', amount: 30000, date: '' }],
    [month, 'fasta_utgifter', 0, { desc: 'Hyra', amount: 11000, date: '' }],
    [month, 'mat_tobak', 0, { desc: 'Mat', amount: 2000, date: '' }],
  ]);
  const data = yearDocument(BEFORE, rows);
  data.categories.push({ id: 'tradgard', name: 'Trädgård', type: 'expense' });
  for (const month of MONTHS)
    data.months[month].tradgard = [{ desc: 'Garn', amount: 150, date: '' }];
  return data;
}

const TITLES = ['Månad för månad', 'Vart pengarna gick', `Jämfört med ${BEFORE}`, 'Sparande'];

let app;

const chartsDrawn = (count) =>
  waitFor(
    () => app.script(`return document.querySelectorAll('.year-charts figure').length === ${count}`),
    { message: `${count} charts drawn` },
  );

const setTheme = (theme) =>
  app.script('document.documentElement.setAttribute("data-theme", arguments[0])', theme);

// The figures as the page holds them: kind, title, the drawing's role and
// name, the hidden table's caption and row count.
const figures = () =>
  app.script(`return [...document.querySelectorAll('.year-charts figure')].map((f) => {
    const svg = f.querySelector('svg');
    const table = f.querySelector('table');
    return [f.dataset.chart, f.querySelector('figcaption').textContent, svg.getAttribute('role'),
            svg.getAttribute('aria-label'), table.caption.textContent, table.tBodies[0].rows.length];
  })`);

const texts = (chart, className) =>
  app.script(
    `return [...document.querySelectorAll('.year-charts [data-chart="' + arguments[0] + '"] text.' + arguments[1])].map((t) => t.textContent)`,
    chart,
    className,
  );

const readout = (chart) =>
  app.script(
    `return document.querySelector('.year-charts [data-chart="' + arguments[0] + '"] .chart-readout').textContent`,
    chart,
  );

// The overview's TOTALT cell of each category, by its name.
const overviewTotals = () =>
  app.script(`const names = [...document.querySelectorAll('.tot-header .tot-cell')].slice(1).map((c) => c.textContent);
    const totals = [...document.querySelectorAll('.tot-total-row .tot-cell')].slice(1).map((c) => c.textContent);
    return Object.fromEntries(names.map((name, i) => [name, totals[i]]));`);

describe('the year overview’s charts', () => {
  before(async () => {
    const { home } = homeWithYears([THIS_YEAR, lastYear()], { lastView: 'tot' });
    app = await launchApp({ home, ready: "return !!document.querySelector('.tot-table')" });
    await chartsDrawn(4);
  });

  after(async () => {
    await app?.quit();
  });

  for (const theme of ['light', 'dark']) {
    test(`${theme} palette: four figures under the table, each an image named by its title`, async () => {
      await setTheme(theme);
      const order = await app.script(
        "return [...document.getElementById('content').children].map((c) => c.className)",
      );
      assert.deepEqual(order, ['tot-table', 'year-charts']);
      const found = await figures();
      assert.deepEqual(
        found.map(([kind, title]) => [kind, title]),
        [
          ['months', TITLES[0]],
          ['spending', TITLES[1]],
          ['comparison', TITLES[2]],
          ['savings', TITLES[3]],
        ],
      );
      for (const [, title, role, label, caption] of found) {
        assert.equal(role, 'img');
        assert.ok(label.startsWith(`${title}: `), label);
        assert.equal(caption, title);
      }
      assert.deepEqual(
        found.map((figure) => figure[5]),
        [12, 6, 8, 12],
        'the tables: months, expense columns, both years’ columns, months',
      );
      // The theme's own colours, read as the engine paints them.
      const fills = await app.script(
        `const fill = (css) => getComputedStyle(document.querySelector('.year-charts ' + css)).fill;
         return [fill('rect.chart-in'), fill('rect.chart-ut')];`,
      );
      assert.deepEqual(
        fills,
        theme === 'light'
          ? ['rgb(37, 114, 71)', 'rgb(178, 58, 58)']
          : ['rgb(0, 204, 102)', 'rgb(255, 68, 68)'],
      );
    });
  }

  test('a bar’s label is the overview’s figure, largest first, with its share', async () => {
    const names = await texts('spending', 'chart-label');
    const values = await texts('spending', 'chart-value');
    assert.deepEqual(names, [
      'Stora inköp',
      'Fasta utgifter',
      'Resor',
      'Mat/Tobak',
      'Spar',
      'Små inköp',
    ]);
    const totals = await overviewTotals();
    const spent = 40000 + 12000 + 3000 + 1243.9 + 1184.5;
    names.forEach((name, index) => {
      const [amount, share] = values[index].split(' · ');
      assert.equal(amount, `${totals[name]}${NBSP}kr`, name);
      assert.ok(share.endsWith(`${NBSP}%`), share);
    });
    assert.equal(values[0], `${kr(40000)} · ${percentText((40000 / spent) * 100)}`);
  });

  test('a pointer on a month, or the keys on the chart, tell its figures', async () => {
    await setTheme('light');
    const jan = await app.script(
      "return document.querySelector('.tot-row:nth-child(2) .tot-cell:nth-child(2)').textContent",
    );
    const band = await app.find('.year-charts [data-chart="months"] .chart-hit[data-item="0"]');
    await app.driver.actions({ async: true }).move({ origin: band }).perform();
    const kvar = 31250.5 - 12000 - 1243.9 - 1184.5 - 40000 - 3000;
    await waitFor(async () => (await readout('months')) !== '', { message: 'the readout' });
    assert.equal(
      await readout('months'),
      `Januari: IN ${jan}${NBSP}kr · UT ${kr(12000 + 1243.9 + 1184.5 + 40000 + 3000)} · KVAR ${kr(kvar)}`,
    );
    await app.script('document.querySelector(\'.year-charts [data-chart="savings"] svg\').focus()');
    assert.equal(await readout('savings'), `Januari: kvar på spar ${kr(500)}`);
    await app.press(Key.END);
    assert.equal(
      await readout('savings'),
      SO_FAR === 12 ? `December: kvar på spar ${kr(500)}` : 'December: inga siffror ännu',
    );
    await app.press(Key.HOME);
    await app.press(Key.ARROW_RIGHT);
    assert.ok((await readout('savings')).startsWith('Februari: '));
    await app.script('document.activeElement.blur()');
    assert.equal(await readout('savings'), '');
  });

  test('the months still to come are empty, KVAR below zero stands under a zero line', async () => {
    const drawn =
      await app.script(`const chart = document.querySelector('.year-charts [data-chart="months"]');
      return [chart.querySelectorAll('rect.chart-in').length, chart.querySelectorAll('circle.chart-kvar').length,
              chart.querySelectorAll('line.chart-zero').length,
              [...chart.querySelectorAll('text.chart-axis')].some((t) => t.textContent.startsWith('\u2212'))];`);
    // The legend's box is one more IN mark.
    assert.deepEqual(drawn, [SO_FAR + 1, SO_FAR + 1, 1, true]);
  });

  test('the comparison: kronor and per cent, and a category of one year only said plainly', async () => {
    const names = await texts('comparison', 'chart-label');
    const notes = await texts('comparison', 'chart-value');
    const byName = Object.fromEntries(names.map((name, index) => [name, notes[index]]));
    assert.deepEqual(names, [
      'Inkomst',
      'Spar',
      'Fasta utgifter',
      'Mat/Tobak',
      'Stora inköp',
      'Små inköp',
      'Resor',
      'Trädgård',
    ]);
    assert.equal(byName.Resor, `finns bara ${YEAR}`);
    assert.equal(byName['Trädgård'], `fanns bara ${BEFORE}`);
    // Against the same months of last year.
    const income = { now: 31250.5, before: 30000 * SO_FAR, onlyIn: null };
    income.difference = income.now - income.before;
    income.percent = (income.difference / income.before) * 100;
    assert.equal(byName.Inkomst, comparisonNote(income, YEAR, BEFORE));
    assert.match(byName.Inkomst, /kr \([+\u2212]?[\d,]+\u00a0%\)$/);
  });

  // Our own check, as the engine paints: texts at 4.5:1, marks at 3:1 against
  // the content's background.
  for (const theme of ['light', 'dark']) {
    test(`${theme} palette: chart texts at 4.5:1, marks at 3:1`, async () => {
      await setTheme(theme);
      const found = await app.script(COLLECT_TEXTS, ['.year-charts'], null);
      assert.ok(found.length > 60, `texts found: ${found.length}`);
      const faint = found.filter((t) => contrastRatio(t.colour, t.background) < 4.5);
      assert.deepEqual(faint, []);
      const marks =
        await app.script(`const background = getComputedStyle(document.getElementById('content')).backgroundColor;
        const paint = (node) => { const style = getComputedStyle(node); return node.tagName === 'line' || style.fill === 'none' ? style.stroke : style.fill; };
        return [...document.querySelectorAll('.year-charts rect:not(.chart-hit), .year-charts circle, .year-charts path, .year-charts line.chart-zero')]
          .map((node) => [node.getAttribute('class'), paint(node), background]);`);
      assert.ok(marks.length > 40, `marks found: ${marks.length}`);
      const weak = marks.filter(([, colour, background]) => contrastRatio(colour, background) < 3);
      assert.deepEqual(weak, []);
    });

    test(`${theme} palette: the accessibility audit finds nothing serious in the charts`, async () => {
      await setTheme(theme);
      if (await app.script("return typeof axe === 'undefined'")) await app.script(AXE_SOURCE);
      const answer = await app.asyncScript(
        `const done = arguments[0];
         axe.run({ include: [['.year-charts']] }, { resultTypes: ['violations'] })
           .then((r) => done(r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
             .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))), (e) => done(String(e)));`,
      );
      assert.deepEqual(answer, []);
    });
  }

  test('at rest nothing moves: no animation, no transition', async () => {
    const moving =
      await app.script(`const nodes = [...document.querySelectorAll('.year-charts, .year-charts *')];
      return [document.getAnimations().filter((a) => a.effect?.target?.closest?.('.year-charts')).length,
              nodes.filter((n) => getComputedStyle(n).transitionDuration.split(',').some((d) => parseFloat(d) > 0)).length];`);
    assert.deepEqual(moving, [0, 0]);
  });

  test('the comparison only with a year before on file; one that cannot be read is said', async () => {
    const select = async (year) => {
      await app.script(
        `const s = document.getElementById('year-select'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));`,
        String(year),
      );
      await waitFor(
        () =>
          app.script(
            `return document.getElementById('year-select').disabled === false && document.querySelector('.tot-table')?.getAttribute('aria-label') === 'Årsöversikt ' + arguments[0]`,
            String(year),
          ),
        { message: `${year} shown` },
      );
    };
    await select(BEFORE);
    await chartsDrawn(3);
    assert.deepEqual(
      (await figures()).map(([kind]) => kind),
      ['months', 'spending', 'savings'],
    );
    assert.equal(await app.script("return document.querySelector('.chart-missing')"), null);

    const unreadable = path.join(app.dataDir, yearFile(BEFORE - 1));
    fs.writeFileSync(unreadable, '{ inte ett år');
    await select(YEAR);
    await select(BEFORE);
    const missing = await waitFor(
      () => app.script("return document.querySelector('.year-charts .chart-missing')?.textContent"),
      { message: 'the comparison’s absence told' },
    );
    assert.ok(missing.startsWith(`Jämförelsen med ${BEFORE - 1} kan inte visas: `), missing);
    assert.equal(
      fs.readFileSync(unreadable, 'utf8'),
      '{ inte ett år',
      'only read, never set aside',
    );
    await select(YEAR);
    await chartsDrawn(4);
  });
});

async function printed(env, lastView) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-charts-')), 'år.pdf');
  const { home } = homeWithYears([THIS_YEAR, lastYear()], { lastView, theme: 'dark' });
  const printing = await launchApp({
    home,
    env: { SLANTFORS_PRINT_TO_PDF: file, ...env },
    ready: "return !!document.querySelector('#content > *')",
  });
  try {
    await inPage(printing, async () => (await import('./js/print-export.js')).runPrint());
    await waitFor(() => fs.existsSync(file) && fs.statSync(file).size > 0, {
      message: 'the PDF',
      timeout: 30000,
    });
    return { file, pages: await pdfPages(file) };
  } finally {
    await printing.quit();
  }
}

// Each chart whole on one page: its title, and after it (before the next
// chart's title) its last label.
const LAST_LABELS = [
  [TITLES[0], 'DEC'],
  [TITLES[1], 'Små inköp'],
  [TITLES[2], `fanns bara ${BEFORE}`],
  [TITLES[3], 'DEC'],
];

function splitCharts(pages) {
  return LAST_LABELS.map(([title, label]) => {
    const page = pages.find((text) => text.toUpperCase().includes(title.toUpperCase()));
    if (!page) return [title, 'not printed'];
    const upper = page.toUpperCase();
    const from = upper.indexOf(title.toUpperCase());
    const next = Math.min(
      ...TITLES.map((other) => upper.indexOf(other.toUpperCase(), from + 1)).filter(
        (at) => at > from,
      ),
      page.length,
    );
    return [title, upper.slice(from, next).includes(label.toUpperCase()) ? 'whole' : 'split'];
  });
}

describe('the charts on paper', () => {
  test('"Hela året" prints the charts after the overview, each whole on one page, light', async () => {
    const { file, pages } = await printed({ SLANTFORS_PRINT_WHOLE_YEAR: '1' }, 'jan');
    const overview = pages.findIndex((page) => page.includes(`Översikt ${YEAR}`));
    assert.ok(overview > 0, 'the overview is printed');
    const chartPages = pages.slice(overview + 1);
    assert.ok(chartPages.length >= 2, `chart pages: ${chartPages.length}`);
    for (const page of chartPages) assert.match(page, new RegExp(`Översikt ${YEAR}`));
    assert.deepEqual(
      splitCharts(chartPages),
      TITLES.map((title) => [title, 'whole']),
    );
    const all = chartPages.join('\n');
    assert.ok(all.includes(formatKr(40000).replace(NBSP, ' ')), 'the largest purchase’s amount');
    assert.match(all, new RegExp(`finns bara ${YEAR}`));
    assert.match(pages[overview], new RegExp(`Sida 1 av ${chartPages.length + 1}`));

    // From the dark theme all the same: the chart pages are light paper.
    const png = path.join(path.dirname(file), 'diagram');
    const first = String(overview + 2);
    await run('pdftoppm', ['-png', '-r', '30', '-f', first, '-l', first, '-singlefile', file, png]);
    const { stdout } = await run('convert', [
      `${png}.png`,
      '-colorspace',
      'Gray',
      '-format',
      '%[fx:mean]',
      'info:',
    ]);
    assert.ok(Number(stdout) > 0.85, `mean brightness ${stdout}`);
  });

  test('the overview printed alone carries its charts too', async () => {
    const { pages } = await printed({}, 'tot');
    assert.match(pages[0], new RegExp(`Översikt ${YEAR}`));
    assert.ok(pages.length >= 3, `pages: ${pages.length}`);
    const all = pages.join('\n').toUpperCase();
    for (const title of TITLES) assert.ok(all.includes(title.toUpperCase()), title);
    assert.ok(!all.includes('SLANTFORS · JANUARI'), 'no month sheet');
  });
});
