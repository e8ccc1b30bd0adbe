// Retakes the README's two screenshots: the March sheet of a sample year in
// the light and the dark theme, with today's date in the header; and the
// picture of a full December printed (the PDF's first page). Not a test;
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
import { launchApp, sleep, waitFor } from './harness.js';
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
