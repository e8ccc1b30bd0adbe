// Getting the year out of the real app: the CSV and the workbook written
// through the save dialog's test answer, and the printout printed to a PDF
// without the dialog. The files are read back with Debian's tools.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { Key, launchApp, sleep, waitFor } from './harness.js';
import { pdfPages } from './pdf-text.js';
import {
  READY_MONTH,
  TODAY,
  YEAR,
  cell,
  homeWithYears,
  hostEvent,
  showView,
  textOf,
  yearDocument,
} from './ui-page.js';
import { formatKr } from '../../ui/js/amounts.js';
import { createEmptyEntry } from '../../ui/js/year-format.js';

const run = promisify(execFile);
const scratch = () => fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-out-'));

// A small year: a salary, a description that needs every kind of quoting, one
// that a spreadsheet would run as a formula, a negative amount after an empty
// row, and a withdrawal from savings.
const SMALL = yearDocument(YEAR, [
  ['jan', 'inkomst', 0, { desc: 'Lön', amount: 31250.5, date: `${YEAR}-01-25` }],
  ['mar', 'mat_tobak', 0, { desc: 'ICA; "extra"\nkvitto', amount: 1243.9, date: `${YEAR}-03-02` }],
  ['mar', 'mat_tobak', 1, { desc: '=1+1', amount: 12, date: '' }],
  ['mar', 'mat_tobak', 3, { desc: '', amount: -50, date: '' }],
  ['spar', 'uttag', 0, { desc: 'Semester', amount: 2000, date: `${YEAR}-07-01` }],
]);

// March with 60 filled rows in one column, for the printout's pages.
const LONG_MARCH = yearDocument(
  YEAR,
  Array.from({ length: 60 }, (_, i) => [
    'mar',
    'mat_tobak',
    i,
    {
      desc: `Rad ${i + 1}`,
      amount: 100 + i,
      date: `${YEAR}-03-${String((i % 28) + 1).padStart(2, '0')}`,
    },
  ]),
);
const LONG_TOTAL = Array.from({ length: 60 }, (_, i) => 100 + i).reduce((a, b) => a + b, 0);

// April with ten rows in each of the six categories, every description 40
// characters long: six columns side by side leave each too little room for
// one line, so every description must wrap.
const WORDY_PHRASES = {
  inkomst: 'Lön från Dalarnas kommun, netto ut',
  spar: 'Överföring till sparkonto i banken',
  fasta_utgifter: 'Elräkning för november, Vattenfall',
  mat_tobak: 'Veckohandling på ICA Nära i Gränby',
  stora_inkop: 'Julklappar till barnen från Lekia.',
  sma_inkop: 'Bensin till bilen på Circle K Mora',
};
const WORDY_ROWS = Object.entries(WORDY_PHRASES).flatMap(([category, phrase], c) =>
  Array.from({ length: 10 }, (_, i) => {
    const desc = `${phrase} nr ${String(c * 10 + i + 1).padStart(2, '0')}`;
    assert.equal(desc.length, 40);
    const amount = 1000 * (c + 1) + i * 111.5;
    return ['apr', category, i, { desc, amount, date: `${YEAR}-04-${String(i + 10)}` }];
  }),
);
const WORDY_APRIL = yearDocument(YEAR, WORDY_ROWS);

// The same April with two categories more, each with an entry: eight
// columns are wider than the paper at the printout's own type size.
function eightCategories() {
  const data = yearDocument(YEAR, WORDY_ROWS);
  for (const [id, name] of [
    ['resor', 'Resor'],
    ['gavor', 'Gåvor'],
  ]) {
    data.categories.push({ id, name, type: 'expense' });
    for (const month of Object.values(data.months)) month[id] = [createEmptyEntry()];
    Object.assign(data.months.apr[id][0], {
      desc: `${name} till släkten i Norrland`,
      amount: 12345.5,
      date: `${YEAR}-04-20`,
    });
  }
  return data;
}

// Entries in March and October only; the rest of the year is empty.
const TWO_MONTHS = yearDocument(YEAR, [
  ['mar', 'mat_tobak', 0, { desc: 'ICA Maxi', amount: 1243.9, date: `${YEAR}-03-02` }],
  ['okt', 'fasta_utgifter', 0, { desc: 'Hyra', amount: 9850, date: `${YEAR}-10-28` }],
  ['okt', 'inkomst', 0, { desc: 'Lön', amount: 32450, date: `${YEAR}-10-25` }],
]);

async function start(document, env, lastView = 'jan', theme = 'light') {
  const { home } = homeWithYears([document], { lastView, theme });
  return launchApp({ home, env, ready: READY_MONTH });
}

const statusText = (app) => textOf(app, '#status-text');

describe('export to CSV', () => {
  let app;
  let dir;
  before(async () => {
    dir = scratch();
    app = await start(SMALL, { SLANTFORS_EXPORT_ANSWER: path.join(dir, 'år.csv') });
  });
  after(() => app?.quit());

  test('every entry byte for byte, a cell still being edited included', async () => {
    // Typed, not yet left: the export takes it all the same.
    await app.click(cell('fasta_utgifter', 0, 'amount', 'jan'));
    await app.typeKeys('9500');
    await app.press(Key.CONTROL, Key.SHIFT, 'e');
    const file = path.join(dir, 'år.csv');
    await waitFor(() => fs.existsSync(file), { message: 'the CSV file' });
    const expected = [
      'År;Månad;Kategori;Datum;Beskrivning;Belopp',
      `${YEAR};Januari;Inkomst;${YEAR}-01-25;Lön;31250,5`,
      `${YEAR};Januari;Fasta utgifter;${TODAY};;9500`,
      `${YEAR};Mars;Mat/Tobak;${YEAR}-03-02;"ICA; ""extra""\nkvitto";1243,9`,
      `${YEAR};Mars;Mat/Tobak;;'=1+1;12`,
      `${YEAR};Mars;Mat/Tobak;;;-50`,
      `${YEAR};;Sparande: Uttag (-);${YEAR}-07-01;Semester;2000`,
    ];
    const bytes = fs.readFileSync(file);
    assert.deepEqual(bytes, Buffer.from(`\uFEFF${expected.join('\r\n')}\r\n`, 'utf8'));
    await waitFor(async () => (await statusText(app))?.includes('år.csv'), {
      message: 'the status line to name the file',
    });
  });
});

describe('a failed or cancelled export', () => {
  test('a write that fails is told on the status line; a cancelled dialog writes nothing', async () => {
    const dir = scratch();
    const failing = await start(SMALL, {
      SLANTFORS_EXPORT_ANSWER: path.join(dir, 'ingen-mapp', 'år.csv'),
    });
    try {
      await hostEvent(failing, 'export-year');
      const text = await waitFor(
        async () => {
          const shown = await statusText(failing);
          return shown?.startsWith('Kunde inte exportera:') ? shown : false;
        },
        { message: 'the export failure on the status line' },
      );
      assert.equal(
        text,
        'Kunde inte exportera: filen kunde inte skrivas: mappen finns inte (fel 2)',
      );
      // The host checks what the page hands over before anything is written.
      const refusals = await failing.asyncScript(
        `const done = arguments[arguments.length - 1];
         const tries = [host.exportYear(-1, '{}'), host.exportYear(${YEAR}, '{"year":${YEAR}}')];
         Promise.all(tries.map((t) => t.then((v) => 'written: ' + JSON.stringify(v), (e) => e))).then(done);`,
      );
      assert.deepEqual(refusals, [
        'exportYear needs a year and a model',
        'året som skulle exporteras kunde inte läsas',
      ]);
      assert.deepEqual(fs.readdirSync(dir), []);
    } finally {
      await failing.quit();
    }

    const cancelled = await start(SMALL, { SLANTFORS_EXPORT_ANSWER: '' });
    try {
      await hostEvent(cancelled, 'export-year');
      // The export of the same page that follows proves the first one finished.
      const done = await cancelled.asyncScript(
        `const done = arguments[arguments.length - 1];
         import('./js/print-export.js').then((m) => m.runExport()).then(() => done(true));`,
      );
      assert.equal(done, true);
      assert.equal(await statusText(cancelled), '');
    } finally {
      await cancelled.quit();
    }
  });
});

// The workbook read back with openpyxl: formulas, and the values they carry.
const READ_WORKBOOK = `
import json, sys, openpyxl
path = sys.argv[1]
formulas = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
def cell(book, sheet, ref):
    value = book[sheet][ref].value
    return value.isoformat()[:10] if hasattr(value, 'isoformat') else value
refs = {
    'Januari': ['A1', 'A2', 'B2', 'C2', 'A3', 'B3', 'C3', 'C4', 'B6', 'C6', 'C8'],
    'Mars': ['J1', 'J3', 'K3', 'L3', 'K4', 'L4', 'L5', 'L6'],
    'Sparande': ['J1', 'K3', 'L3', 'L4', 'B8'],
    'Översikt': ['A1', 'B1', 'A4', 'E4', 'E14', 'A14', 'B16', 'B17', 'B18'],
}
print(json.dumps({
    'sheets': formulas.sheetnames,
    'title': formulas.properties.title,
    'creator': formulas.properties.creator,
    'frozen': {name: formulas[name].freeze_panes for name in ['Januari', 'Sparande', 'Översikt']},
    'formulas': {s: {r: cell(formulas, s, r) for r in rs} for s, rs in refs.items()},
    'values': {s: {r: cell(values, s, r) for r in rs} for s, rs in refs.items()},
    'types': {'Mars!K4': formulas['Mars']['K4'].data_type},
    'amountFormat': formulas['Mars']['L3'].number_format,
    'dateFormat': formulas['Mars']['J3'].number_format,
}))
`;

describe('export to XLSX', () => {
  let app;
  let book;
  before(async () => {
    const dir = scratch();
    const file = path.join(dir, `slantfors-${YEAR}.xlsx`);
    app = await start(SMALL, { SLANTFORS_EXPORT_ANSWER: file });
    // Through the menu itself: F10 opens "Slantfors"; About, Inställningar…,
    // Skriv ut…, then Exportera år….
    await app.xkey('F10');
    await sleep(200);
    await app.xkey('Down', 'Down', 'Down', 'Down', 'Return');
    await waitFor(() => fs.existsSync(file), { message: 'the workbook' });
    const { stdout } = await run('/usr/bin/python3', ['-c', READ_WORKBOOK, file]);
    book = JSON.parse(stdout);
  });
  after(() => app?.quit());

  test('a sheet per month, then savings and the overview; title, creator, frozen headings', () => {
    assert.deepEqual(book.sheets, [
      ...['Januari', 'Februari', 'Mars', 'April', 'Maj', 'Juni'],
      ...['Juli', 'Augusti', 'September', 'Oktober', 'November', 'December'],
      'Sparande',
      'Översikt',
    ]);
    assert.equal(book.title, `Slantfors ${YEAR}`);
    assert.equal(book.creator, 'Slantfors');
    assert.deepEqual(book.frozen, { Januari: 'A3', Sparande: 'A3', Översikt: 'B2' });
  });

  test('categories as Datum / Beskrivning / Belopp groups of real dates and numbers', () => {
    const jan = book.formulas.Januari;
    assert.deepEqual(
      [jan.A1, jan.A2, jan.B2, jan.C2, jan.A3, jan.B3, jan.C3],
      ['Inkomst', 'Datum', 'Beskrivning', 'Belopp', `${YEAR}-01-25`, 'Lön', 31250.5],
    );
    const mar = book.formulas.Mars;
    assert.deepEqual(
      [mar.J1, mar.J3, mar.K3, mar.L3, mar.L4, mar.L5],
      ['Mat/Tobak', `${YEAR}-03-02`, 'ICA; "extra"\nkvitto', 1243.9, 12, -50],
    );
    assert.equal(book.amountFormat, '#,##0.00');
    assert.equal(book.dateFormat, 'yyyy-mm-dd');
  });

  test('"=1+1" is text, not a formula', () => {
    assert.equal(book.formulas.Mars.K4, '=1+1');
    assert.equal(book.types['Mars!K4'], 's');
  });

  test('totals are SUM formulas carrying the page’s totals', () => {
    assert.equal(book.formulas.Mars.L6, '=SUM(L3:L5)');
    assert.equal(book.values.Mars.L6, 1243.9 + 12 - 50);
    assert.equal(book.formulas.Januari.C4, '=SUM(C3:C3)');
    assert.deepEqual(
      [book.formulas.Januari.B6, book.formulas.Januari.C6, book.values.Januari.C6],
      ['TOTAL IN', '=SUM(C4)', 31250.5],
    );
    assert.equal(book.formulas.Januari.C8, '=C6-C7');
    assert.deepEqual([book.formulas.Sparande.J1, book.formulas.Sparande.L3], ['Uttag (-)', 2000]);
    assert.equal(book.formulas.Sparande.B8, 'Kvar på spar');
  });

  test('the overview adds up the month sheets, and its totals are the page’s', async () => {
    const sheet = book.formulas.Översikt;
    assert.deepEqual([sheet.B1, sheet.A4, sheet.E4], ['Inkomst', 'Mars', "='Mars'!L6"]);
    assert.deepEqual([sheet.A14, sheet.E14], ['TOTALT', '=SUM(E2:E13)']);
    const values = book.values.Översikt;
    await showView(app, 'tot');
    const page = await app.script(
      `return [...document.querySelectorAll('#content .tot-total-row .tot-cell')].map((c) => c.textContent)`,
    );
    assert.equal(page[0], 'TOTALT');
    assert.deepEqual(page.slice(1, 5), [31250.5, 0, 0, 1205.9].map(formatKr));
    assert.equal(formatKr(values.E14), page[4]);
    const banner = await app.script(
      `return [...document.querySelectorAll('#bottom-banner strong')].map((s) => s.textContent)`,
    );
    assert.deepEqual(
      [values.B16, values.B17, values.B18].map((amount) => `${formatKr(amount)} kr`),
      banner.slice(0, 3),
    );
  });
});

// Amounts as a PDF's text shows them: the no-break spaces of the screen
// come out as plain ones.
const printedKr = (amount) => formatKr(amount).replace(/\u00a0/g, ' ');

// The whole PDF's text in the order it was drawn, each run of white space as
// one space: a description wrapped over lines of its cell reads whole again.
async function pdfFlowText(file) {
  const { stdout } = await run('pdftotext', ['-raw', file, '-']);
  return stdout.replace(/\s+/g, ' ');
}

// The words of one page with their boxes, in points from the top left; and
// the page's size.
async function pdfWords(file, page) {
  const { stdout } = await run('pdftotext', [
    '-f',
    String(page),
    '-l',
    String(page),
    '-bbox',
    file,
    '-',
  ]);
  const size = /<page width="([\d.]+)" height="([\d.]+)"/.exec(stdout);
  const words = [
    ...stdout.matchAll(
      /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g,
    ),
  ].map(([, xMin, yMin, xMax, yMax, text]) => ({
    xMin: Number(xMin),
    yMin: Number(yMin),
    xMax: Number(xMax),
    yMax: Number(yMax),
    text,
  }));
  return { width: Number(size[1]), height: Number(size[2]), words };
}

// Where the title line ends across the page: its page number comes last.
function titleLineEnd(words) {
  const sida = words.find((word) => word.text === 'Sida');
  const line = words.filter((word) => Math.abs(word.yMin - sida.yMin) < 1);
  return Math.max(...line.map((word) => word.xMax));
}

// pdffonts' table as {name, emb, uni} rows, cut at its dashed line's columns.
async function pdfFonts(file) {
  const { stdout } = await run('pdffonts', [file]);
  const [header, dashes, ...lines] = stdout.trimEnd().split('\n');
  const spans = [...dashes.matchAll(/-+/g)].map((m) => [m.index, m.index + m[0].length]);
  const names = spans.map(([from, to]) => header.slice(from, to).trim());
  return lines.map((line) =>
    Object.fromEntries(spans.map(([from, to], i) => [names[i], line.slice(from, to).trim()])),
  );
}

// The host's margins on its A4 landscape page, in points: 12 mm all round.
const MM = 72 / 25.4;
const MARGIN = 12 * MM;

async function printToPdf(document, env, lastView, press, theme) {
  const dir = scratch();
  const file = path.join(dir, 'utskrift.pdf');
  const app = await start(document, { SLANTFORS_PRINT_TO_PDF: file, ...env }, lastView, theme);
  try {
    await press(app);
    // The printout is taken away once the host has printed it.
    await waitFor(
      async () =>
        fs.existsSync(file) &&
        fs.statSync(file).size > 0 &&
        (await app.script("return document.getElementById('printout') === null")),
      { message: 'the PDF', timeout: 30000 },
    );
    return { file, pages: await pdfPages(file), app };
  } catch (error) {
    await app.quit();
    throw error;
  }
}

describe('print the shown sheet', () => {
  let printed;
  before(async () => {
    // Ctrl+P through X, as a user's key reaches the window.
    printed = await printToPdf(LONG_MARCH, {}, 'mar', (app) => app.xkey('ctrl+p'));
  });
  after(() => printed?.app.quit());

  test('60 rows of March print on two pages with title, page number and headings', () => {
    const { pages } = printed;
    assert.equal(pages.length, 2);
    for (const [index, text] of pages.entries()) {
      assert.match(text, new RegExp(`Slantfors · Mars ${YEAR}`));
      assert.match(text, new RegExp(`Sida ${index + 1} av 2`));
      assert.match(text, /Beskrivning/);
      assert.match(text, /MAT\/TOBAK/);
    }
    assert.match(pages[0], /Rad 1\b/);
    assert.match(pages[1], /Rad 60\b/);
    for (let i = 1; i <= 60; i += 1) {
      assert.ok(
        pages.some((text) => new RegExp(`Rad ${i}\\b`).test(text)),
        `Rad ${i} is printed`,
      );
    }
  });

  test('totals and summary only on the last page, in the light palette', async () => {
    const { pages, app } = printed;
    assert.doesNotMatch(pages[0], /TOTAL UT/);
    assert.match(pages[1], /TOTALT/);
    assert.ok(pages[1].includes(printedKr(LONG_TOTAL)), 'the column total');
    assert.ok(pages[1].includes(`TOTAL UT: ${printedKr(LONG_TOTAL)} kr`), 'the summary');
    // The toolbar, tabs and the rest of the screen stay off the paper.
    assert.doesNotMatch(pages.join(''), /MARKERA KLAR|TEMPLATE|ÖVERSIKT/);
    assert.equal(await app.script("return document.getElementById('printout')"), null);
  });

  test('rows run to the bottom margin before the page breaks', async () => {
    const { width, height, words } = await pdfWords(printed.file, 1);
    const rows = words.filter((word) => word.text === 'Rad');
    assert.ok(rows.length > 20, `${rows.length} rows on the first page`);
    const pitch = (rows.at(-1).yMin - rows[0].yMin) / (rows.length - 1);
    // Below a row's text lies the rest of its row: at most a row less its text.
    const rowBelowText = pitch - (rows[0].yMax - rows[0].yMin);
    const lastRowText = Math.max(...words.map((word) => word.yMax));
    const left = height - MARGIN - lastRowText;
    assert.ok(
      left >= 0 && left < pitch + rowBelowText,
      `${left.toFixed(1)} pt left below the last row's text, rows ${pitch.toFixed(1)} pt apart`,
    );
    // Across, the page runs from margin to margin.
    const lineStart = Math.min(...words.map((word) => word.xMin));
    const lineEnd = titleLineEnd(words);
    assert.ok(Math.abs(lineStart - MARGIN) < 3, `the rows start at ${lineStart.toFixed(1)} pt`);
    assert.ok(
      Math.abs(width - MARGIN - lineEnd) < 3,
      `the title line ends at ${lineEnd.toFixed(1)} pt`,
    );
  });

  test('the fonts are embedded and carry their text', async () => {
    const fonts = await pdfFonts(printed.file);
    assert.ok(fonts.length > 0, 'the PDF names its fonts');
    for (const font of fonts) {
      assert.deepEqual([font.name, font.emb, font.uni], [font.name, 'yes', 'yes']);
    }
    assert.match(await pdfFlowText(printed.file), /Rad 37 .*Rad 38 /);
  });
});

describe('print a month of long descriptions', () => {
  let printed;
  let text;
  before(async () => {
    printed = await printToPdf(WORDY_APRIL, {}, 'apr', (app) => hostEvent(app, 'print'));
    text = await pdfFlowText(printed.file);
  });
  after(() => printed?.app.quit());

  test('every description prints whole, wrapped within its cell', () => {
    const cut = WORDY_ROWS.map(([, , , row]) => row.desc).filter((desc) => !text.includes(desc));
    assert.deepEqual(cut, []);
    assert.doesNotMatch(text, /…/);
    // Wrapped, not set in one line: six columns leave none room for 40 characters.
    const lines = printed.pages.join('\n').split('\n');
    assert.ok(!lines.some((line) => line.includes(WORDY_ROWS[0][3].desc)), 'wrapped');
  });

  test('headings, dates and amounts print whole', () => {
    for (const [index, page] of printed.pages.entries()) {
      const headings = page.match(/\bBeskrivning\b/g) ?? [];
      assert.equal(headings.length, 6, `page ${index + 1}: a whole heading per category`);
    }
    for (const [, , , row] of WORDY_ROWS) {
      const [, month, day] = row.date.split('-').map(Number);
      assert.ok(text.includes(`${day}/${month} ${row.desc} ${printedKr(row.amount)}`), row.desc);
    }
  });
});

test('a month too wide for the paper is set smaller, not cut or shrunk', async () => {
  const printed = await printToPdf(eightCategories(), {}, 'apr', (app) => hostEvent(app, 'print'));
  try {
    const text = await pdfFlowText(printed.file);
    for (const name of ['Resor', 'Gåvor'])
      assert.ok(text.includes(`${name} till släkten i Norrland`));
    // Nothing runs past the right margin, and the engine has not shrunk the
    // whole page to fit it: the title line still reaches the margin.
    const { width, words } = await pdfWords(printed.file, 1);
    const past = words.filter((word) => word.xMax > width - MARGIN + 1).map((word) => word.text);
    assert.deepEqual(past, []);
    const lineEnd = titleLineEnd(words);
    assert.ok(width - MARGIN - lineEnd < 3, `the title line ends at ${lineEnd.toFixed(1)} pt`);
    assert.equal((printed.pages[0].match(/\bBeskrivning\b/g) ?? []).length, 8);
  } finally {
    await printed.app.quit();
  }
});

describe('print the whole year', () => {
  let printed;
  before(async () => {
    // From the dark theme: the paper takes the light palette all the same.
    printed = await printToPdf(
      TWO_MONTHS,
      { SLANTFORS_PRINT_WHOLE_YEAR: '1' },
      'jan',
      (app) => app.press(Key.CONTROL, 'p'),
      'dark',
    );
  });
  after(() => printed?.app.quit());

  test('the months with entries, the savings sheet and the overview, each from a new page', () => {
    const titles = printed.pages.map(
      (text) => /(Slantfors · \S+|Sparande|Översikt) \d{4}/.exec(text)?.[0],
    );
    assert.deepEqual(titles, [
      `Slantfors · Mars ${YEAR}`,
      `Slantfors · Oktober ${YEAR}`,
      `Sparande ${YEAR}`,
      // The overview, then its charts on two pages of their own.
      ...Array(3).fill(`Översikt ${YEAR}`),
    ]);
  });

  test('a month prints only its categories with entries; the overview keeps all', () => {
    const [march, october, , overview] = printed.pages;
    assert.match(march, /MAT\/TOBAK/);
    assert.doesNotMatch(march, /INKOMST|FASTA UTGIFTER|STORA INKÖP|SMÅ INKÖP|\bSPAR\b/);
    assert.match(october, /INKOMST/);
    assert.match(october, /FASTA UTGIFTER/);
    assert.doesNotMatch(october, /MAT\/TOBAK/);
    const months = ['Januari', 'Februari', 'Mars', 'April', 'Maj', 'Juni', 'Juli'];
    const later = ['Augusti', 'September', 'Oktober', 'November', 'December'];
    for (const name of [...months, ...later]) assert.match(overview, new RegExp(`\\b${name}\\b`));
    for (const name of ['Inkomst', 'Spar', 'Fasta utgifter', 'Mat/Tobak', 'Stora inköp']) {
      assert.ok(overview.includes(name), name);
    }
    assert.ok(overview.includes(printedKr(32450 - 9850 - 1243.9)), 'the year’s KVAR');
  });

  test('printed from the dark theme, the pages are light', async () => {
    const png = path.join(path.dirname(printed.file), 'mars');
    await run('pdftoppm', [
      '-png',
      '-r',
      '30',
      '-f',
      '1',
      '-l',
      '1',
      '-singlefile',
      printed.file,
      png,
    ]);
    const { stdout } = await run('convert', [
      `${png}.png`,
      '-colorspace',
      'Gray',
      '-format',
      '%[fx:mean]',
      'info:',
    ]);
    // Mostly white paper with dark text; the dark palette would give a dark page.
    assert.ok(Number(stdout) > 0.9, `mean brightness ${stdout}`);
  });
});

// A print cut off mid-write must leave no half file in the user's folder: it is
// written under a temporary name of ours and put in place whole, and our
// temporaries a print cut off long ago go with the next print there.
test('a print to a file lands whole under its name and clears our old temporaries', async () => {
  const dir = scratch();
  const file = path.join(dir, 'utskrift.pdf');
  fs.writeFileSync(file, 'the printout before');
  const stale = path.join(dir, '.utskrift.pdf.tmp-a1b2c3');
  fs.writeFileSync(stale, '%PDF cut off');
  const longAgo = new Date(Date.now() - 20 * 60 * 1000);
  fs.utimesSync(stale, longAgo, longAgo);
  const app = await start(LONG_MARCH, { SLANTFORS_PRINT_TO_PDF: file }, 'mar');
  try {
    await app.xkey('ctrl+p');
    await waitFor(() => fs.readFileSync(file, 'latin1').startsWith('%PDF'), {
      message: 'the PDF in place of the printout before',
      timeout: 30000,
    });
    await waitFor(() => fs.readdirSync(dir).length === 1, {
      message: `only the PDF in the folder, found ${fs.readdirSync(dir)}`,
    });
    assert.deepEqual(fs.readdirSync(dir), ['utskrift.pdf']);
    assert.ok((await pdfPages(file)).length >= 1);
  } finally {
    await app.quit();
  }
});
