// Retakes the README's screenshots: the March sheet of a sample year in
// the light and the dark theme, with today's date in the header; the year
// overview with its charts in both themes; and the picture of a full
// December printed (the PDF's first page). Not a test;
// run it by hand after a change of the look:
//   SLANTFORS_BINARY=build/slantfors node tests/e2e/readme-screenshots.mjs
// or, after a change of the printout alone, retake only its picture:
//   SLANTFORS_BINARY=build/slantfors node tests/e2e/readme-screenshots.mjs printout
// The docs/screenshot-*-before.png pair shows the look before the contrast
// mend, for comparison in the README; it is history and is not retaken.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp, sleep, waitFor, xdotool } from './harness.js';
import { MONTHS } from '../../ui/js/year-format.js';
import { READY_MONTH, YEAR, cell, homeWithYears, yearDocument } from './ui-page.js';

const DOCS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../docs');

// [category, [day, description, amount], ...] of March.
const MARCH = [
  ['inkomst', [25, 'Lön', 32450], [20, 'Barnbidrag', 1250], [8, 'Swish från Anna', 350]],
  ['spar', [26, 'Spar Månad Auto', 3000], [26, 'Buffert', 500]],
  [
    'fasta_utgifter',
    [28, 'Hyra', 9850],
    [14, 'El', 1184.5],
    [10, 'Bredband', 399],
    [10, 'Mobil', 249],
    [2, 'Hemförsäkring', 187],
  ],
  [
    'mat_tobak',
    [2, 'ICA Maxi', 1243.9],
    [6, 'Coop', 412.5],
    [9, 'Lidl', 356.75],
    [13, 'ICA Nära', 189],
    [16, 'Willys', 874.2],
  ],
  ['stora_inkop', [11, 'Vinterdäck', 4200]],
  ['sma_inkop', [4, 'Apoteket', 129], [7, 'Kaffe', 45], [15, 'Biobiljetter', 290]],
];

// December as a household's month: thirty entries in six categories, some
// descriptions a word long and some a sentence.
const DECEMBER = [
  [
    'inkomst',
    [25, 'Lön från Dalarnas kommun', 32450],
    [20, 'Barnbidrag', 1250],
    [12, 'Swish från Anna för julmaten', 850],
    [3, 'Återbetalning av skatt', 2312],
  ],
  [
    'spar',
    [26, 'Månadssparande till bufferten', 3000],
    [26, 'Julkassan inför nästa år', 500],
    [27, 'Fondsparande, global indexfond', 1000],
  ],
  [
    'fasta_utgifter',
    [28, 'Hyra januari, Brf Storgatan 12', 9850],
    [14, 'Elräkning november', 1684.5],
    [10, 'Bredband och tv-paket', 399],
    [10, 'Mobilabonnemang för hela familjen', 249],
    [2, 'Hemförsäkring', 187],
    [15, 'Busskort, 30 dagar', 690],
  ],
  [
    'mat_tobak',
    [2, 'ICA Maxi, veckohandling', 1243.9],
    [6, 'Coop, lussekatter och glögg', 412.5],
    [9, 'Lidl', 356.75],
    [13, 'ICA Nära', 189],
    [16, 'Willys, storhandling inför julen', 2874.2],
    [21, 'Julbord hos mormor, vår del', 600],
    [23, 'Systembolaget, julmust och vin', 534],
    [30, 'Nyårsmat från saluhallen', 1120],
  ],
  [
    'stora_inkop',
    [11, 'Vinterdäck till bilen, med montering', 4200],
    [18, 'Julklappar till barnen', 2350],
    [19, 'Ny dammsugare', 1899],
  ],
  [
    'sma_inkop',
    [4, 'Apoteket', 129],
    [7, 'Kaffe med kollegorna', 45],
    [15, 'Biobiljetter', 290],
    [17, 'Julgran från scouterna', 450],
    [22, 'Presentpapper och tejp', 89],
    [29, 'Fyrverkerier', 250],
  ],
];

function monthRows(month, number, categories) {
  const rows = [];
  for (const [catId, ...entries] of categories) {
    entries.forEach(([day, desc, amount], row) => {
      const date = `${YEAR}-${String(number).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
      rows.push([month, catId, row, { desc, amount, date }]);
    });
  }
  return rows;
}

function sampleYear() {
  const rows = [...monthRows('mar', 3, MARCH), ...monthRows('dec', 12, DECEMBER)];
  return yearDocument(YEAR, rows, {
    templates: { spar: { 0: 'Spar Månad Auto' } },
    completedMonths: { jan: true, feb: true },
  });
}

const printoutOnly = process.argv[2] === 'printout';

for (const theme of printoutOnly ? [] : ['light', 'dark']) {
  const { home } = homeWithYears([sampleYear()], { theme, lastView: 'mar' });
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await app.click(cell('mat_tobak', 2, 'amount', 'mar'));
    // Let the rain settle in and the focus transitions end.
    await sleep(1500);
    await app.screenshot(path.join(DOCS, `screenshot-${theme}.png`));
  } finally {
    await app.quit();
  }
}

// A year of every month, and the year before it, for the overview's charts:
// the same household, its food and small purchases swaying, a car repair in
// May, a holiday in July (where KVAR goes below zero), and a monthly saving.
function householdYear(year, scale) {
  const rows = [];
  const put = (month, catId, row, desc, amount, day = 25) =>
    rows.push([
      MONTHS[month],
      catId,
      row,
      {
        desc,
        amount: Math.round(amount * scale * 100) / 100,
        date: `${year}-${String(month + 1).padStart(2, '0')}-${String(day).padStart(2, '0')}`,
      },
    ]);
  for (let month = 0; month < 12; month += 1) {
    put(month, 'inkomst', 0, 'Lön', 32450);
    put(month, 'inkomst', 1, 'Barnbidrag', 1250, 20);
    put(month, 'spar', 0, 'Spar Månad Auto', 3000, 26);
    put(month, 'fasta_utgifter', 0, 'Hyra', 9850, 28);
    put(
      month,
      'fasta_utgifter',
      1,
      'El',
      900 + ((month * 7) % 5) * 180 + (month < 3 || month > 9 ? 700 : 0),
      14,
    );
    put(month, 'mat_tobak', 0, 'Mat', 5200 + ((month * 5) % 7) * 230, 9);
    put(month, 'sma_inkop', 0, 'Småsaker', 900 + ((month * 3) % 4) * 260, 15);
    rows.push([
      'spar',
      'staende',
      month,
      { desc: 'Fond', amount: 3000, date: `${year}-${String(month + 1).padStart(2, '0')}-26` },
    ]);
  }
  put(4, 'stora_inkop', 0, 'Bilreparation', 8400, 12);
  put(6, 'stora_inkop', 0, 'Semester', 24500, 3);
  put(10, 'stora_inkop', 0, 'Vinterdäck', 4200, 11);
  rows.push(['spar', 'uttag', 0, { desc: 'Semester', amount: 10000, date: `${year}-07-01` }]);
  return yearDocument(year, rows, { templates: { spar: { 0: 'Spar Månad Auto' } } });
}

for (const theme of ['light', 'dark']) {
  const { home } = homeWithYears([householdYear(YEAR, 1), householdYear(YEAR - 1, 0.96)], {
    theme,
    lastView: 'tot',
  });
  const app = await launchApp({
    home,
    ready: "return !!document.querySelector('.year-charts figure')",
  });
  try {
    // Tall enough for the table's last rows and the first two charts.
    await xdotool('windowsize', '--sync', await app.windowId(), '1280', '1000');
    await app.script(
      "const c = document.getElementById('content'); c.scrollTop = document.querySelector('.year-charts').offsetTop - 260;",
    );
    await sleep(1500);
    await app.screenshot(path.join(DOCS, `screenshot-charts-${theme}.png`));
  } finally {
    await app.quit();
  }
}

// Printed from the dark theme: paper takes the light palette all the same.
{
  const pdf = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-print-')), 'december.pdf');
  const { home } = homeWithYears([sampleYear()], { theme: 'dark', lastView: 'dec' });
  const app = await launchApp({ home, ready: READY_MONTH, env: { SLANTFORS_PRINT_TO_PDF: pdf } });
  try {
    await app.asyncScript(
      `const done = arguments[arguments.length - 1];
       import('./js/print-export.js').then((m) => m.runPrint()).then(() => done(true));`,
    );
    await waitFor(() => fs.existsSync(pdf) && fs.statSync(pdf).size > 0, { message: 'the PDF' });
    const png = path.join(DOCS, 'printout-december');
    execFileSync('pdftoppm', ['-png', '-r', '90', '-f', '1', '-l', '1', '-singlefile', pdf, png]);
  } finally {
    await app.quit();
  }
}
