// The year document through the store: default document, migration,
// normalisation, the text written, and what happens when a year cannot load.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, statusHub, store, yearFormat } from './ui-modules.mjs';
import { UNREADABLE, NOT_UTF8, yearFile, settle, installFakeHost } from './fake-host.mjs';
import { env, useFakeEnvironment, fixture, openYear, storedText } from './store-setup.mjs';

const { MONTHS, MAX_ROWS, DEFAULT_CATEGORIES, OLD_CATS, SPAR_COLUMNS } = yearFormat;
const { entryHasData } = yearFormat;

useFakeEnvironment();

async function saveAndRead(host, year) {
  await saveScheduler.saveData();
  return host.files.get(yearFile(year));
}

function columnLengths(data, catId) {
  return MONTHS.map((month) => data.months[month][catId]?.length);
}

const EMPTY = { desc: '', amount: 0, date: '' };

describe('default document', () => {
  test('a year without a file gets the default document and nothing is written', async () => {
    const host = installFakeHost();
    const data = await store.loadData(2031);
    assert.equal(store.getData(), data);
    assert.equal(data.version, 2);
    assert.equal(data.year, 2031);
    assert.deepEqual(
      data.categories,
      DEFAULT_CATEGORIES.map((c) => ({ ...c })),
    );
    assert.deepEqual(Object.keys(data.months), [...MONTHS]);
    for (const month of MONTHS) {
      assert.deepEqual(
        Object.keys(data.months[month]),
        DEFAULT_CATEGORIES.map((c) => c.id),
      );
      for (const rows of Object.values(data.months[month])) {
        assert.equal(rows.length, MAX_ROWS);
        for (const entry of rows) assert.deepEqual(entry, EMPTY);
      }
    }
    assert.deepEqual(data.completedMonths, Object.fromEntries(MONTHS.map((m) => [m, false])));
    assert.deepEqual(data.templates, {});
    assert.deepEqual([data.links, data.merges, data.sparSums], [[], [], []]);
    assert.deepEqual(Object.keys(data.spar), [...SPAR_COLUMNS]);
    for (const column of SPAR_COLUMNS)
      assert.deepEqual(data.spar[column], Array(MAX_ROWS).fill(EMPTY));
    // Only reads: the year, and a copy of it this computer may know elsewhere.
    const reads = ['load_data', 'find_year_elsewhere'];
    assert.deepEqual(host.commandNames(), reads);
    env.timers.advance(5000);
    await settle();
    assert.deepEqual(host.commandNames(), reads);
    assert.deepEqual(env.output.lines.error, []);
  });

  test('no two rows share an entry and the default categories are never aliased', () => {
    const data = yearFormat.createDefaultData(2030);
    const all = new Set();
    for (const month of MONTHS)
      for (const rows of Object.values(data.months[month])) rows.forEach((e) => all.add(e));
    for (const column of SPAR_COLUMNS) data.spar[column].forEach((e) => all.add(e));
    assert.equal(all.size, 12 * 6 * MAX_ROWS + 4 * MAX_ROWS);
    data.categories[0].name = 'Lön';
    assert.equal(DEFAULT_CATEGORIES[0].name, 'Inkomst');
    assert.notEqual(yearFormat.createDefaultData(2030).categories[0], data.categories[0]);
  });

  // The host's answer for a year without a file; any other text is a file.
  test('the answer null counts as no document, without an error', async () => {
    const host = await openYear(2032, 'null');
    assert.equal(store.getData().year, 2032);
    assert.equal(store.getData().categories.length, 6);
    assert.deepEqual(env.output.lines.error, []);
    assert.deepEqual(host.callsOf('set_aside_year_file'), []);
  });
});

describe('migration of older layouts', () => {
  test('old categories are replaced by the defaults and their month arrays dropped', async () => {
    await openYear(2019, fixture('old-layout.json'));
    const data = store.getData();
    assert.deepEqual(
      data.categories.map((c) => c.id),
      [
        'inkomst',
        'custom_1546300800000',
        'spar',
        'fasta_utgifter',
        'mat_tobak',
        'stora_inkop',
        'sma_inkop',
      ],
    );
    assert.equal(data.categories[1].color, '#3366aa');
    for (const month of MONTHS) {
      for (const oldId of OLD_CATS)
        assert.equal(Object.hasOwn(data.months[month], oldId), false, `${month}.${oldId}`);
    }
    for (const id of ['spar', 'fasta_utgifter', 'mat_tobak', 'stora_inkop', 'sma_inkop']) {
      assert.deepEqual(columnLengths(data, id), Array(12).fill(MAX_ROWS));
      assert.ok(data.months.jan[id].every((e) => e.desc === '' && e.amount === 0 && e.date === ''));
    }
    assert.deepEqual(data.months.jan.inkomst[0], { desc: 'Lön', amount: 25000, date: '' });
    assert.deepEqual(data.months.jan.custom_1546300800000[0], {
      desc: 'Hamnavgift',
      amount: 1500,
      date: '2019-01-10',
    });
    // Records naming old ids are carried along.
    assert.deepEqual(data.templates, { mat: { 0: 'ICA' } });
    assert.equal(data.version, 2);
    assert.deepEqual(data.completedMonths, Object.fromEntries(MONTHS.map((m) => [m, false])));
    assert.deepEqual([data.links, data.merges, data.sparSums], [[], [], []]);
  });

  test('the old savings record becomes deposit and withdrawal rows', async () => {
    const old = JSON.parse(fixture('old-layout.json'));
    for (let i = old.spar.rows.length; i < 30; i += 1) {
      old.spar.rows.push({ month: `rad ${i}`, insattning: i, ut_amount: 0 });
    }
    await openYear(2019, JSON.stringify(old));
    const { spar } = store.getData();
    assert.deepEqual(Object.keys(spar), [...SPAR_COLUMNS]);
    assert.deepEqual(spar.insattning[0], { desc: 'Januari', amount: 1000, date: '' });
    assert.deepEqual(spar.uttag[0], EMPTY);
    assert.deepEqual(spar.insattning[1], EMPTY);
    assert.deepEqual(spar.uttag[1], { desc: 'Tandläkare', amount: 500, date: '' });
    assert.deepEqual(spar.insattning[2], { desc: '', amount: 200, date: '' });
    assert.deepEqual(spar.uttag[2], { desc: '', amount: 300, date: '' });
    assert.deepEqual(spar.insattning[24], { desc: 'rad 24', amount: 24, date: '' });
    for (const column of SPAR_COLUMNS) assert.equal(spar[column].length, MAX_ROWS, column);
    assert.deepEqual(spar.staende, Array(MAX_ROWS).fill(EMPTY));
  });

  test('a savings record whose staende is null counts as the old layout', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.spar = { staende: null, rows: [{ month: 'Mars', insattning: 40 }], total: 40 };
      }),
    );
    const { spar } = store.getData();
    assert.deepEqual(Object.keys(spar), [...SPAR_COLUMNS]);
    assert.deepEqual(spar.insattning[0], { desc: 'Mars', amount: 40, date: '' });
    assert.equal(spar.staende.length, MAX_ROWS);
  });

  test('a current savings record missing only staende keeps its other columns', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        delete d.spar.staende;
        d.spar.uttag[0] = { desc: 'Tandläkare', amount: 900, date: '2026-02-02' };
      }),
    );
    const { spar } = store.getData();
    assert.deepEqual(spar.uttag[0], { desc: 'Tandläkare', amount: 900, date: '2026-02-02' });
    assert.deepEqual(spar.staende, Array(MAX_ROWS).fill(EMPTY));
  });

  test('a current document with arrays under old ids but no old category keeps them', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.months.mar.mat = [{ desc: 'kvar', amount: 5, date: '' }];
      }),
    );
    assert.deepEqual(store.getData().months.mar.mat, [{ desc: 'kvar', amount: 5, date: '' }]);
  });

  test('missing dates are added to month entries, never to savings entries', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.months.jan.inkomst[0] = { desc: 'Lön', amount: 100 };
        d.spar.uttag[0] = { desc: 'Uttag', amount: 50 };
      }),
    );
    const data = store.getData();
    assert.deepEqual(data.months.jan.inkomst[0], { desc: 'Lön', amount: 100, date: '' });
    assert.deepEqual(data.spar.uttag[0], { desc: 'Uttag', amount: 50 });
  });

  for (const version of [1, 7, undefined]) {
    test(`version ${version} is written back as 2`, async () => {
      const host = await openYear(
        2026,
        storedText(2026, (d) => {
          d.version = version;
        }),
      );
      assert.equal(JSON.parse(await saveAndRead(host, 2026)).version, 2);
    });
  }
});

describe('normalisation at load', () => {
  // [what is stored in January's fixed-costs column, rows after load]
  const columnCases = [
    ['missing', undefined, 25],
    ['3 rows', 3, 25],
    ['25 rows, last with a description', [25, { desc: 'x', amount: 0, date: '' }], 26],
    ['25 rows, last with an amount', [25, { desc: '', amount: -3, date: '' }], 26],
    ['25 rows, last with only a date', [25, { desc: '', amount: 0, date: '2026-01-01' }], 25],
    ['40 rows, last empty', 40, 40],
    ['40 rows, last with data', [40, { desc: 'y', amount: 1, date: '' }], 41],
  ];
  for (const [label, stored, expected] of columnCases) {
    test(`column: ${label} → ${expected} rows`, async () => {
      await openYear(
        2026,
        storedText(2026, (d) => {
          if (stored === undefined) {
            delete d.months.jan.fasta_utgifter;
            return;
          }
          const [count, last] = Array.isArray(stored) ? stored : [stored, null];
          const rows = Array.from({ length: count }, () => ({ desc: '', amount: 0, date: '' }));
          if (last) rows[count - 1] = last;
          d.months.jan.fasta_utgifter = rows;
        }),
      );
      const rows = store.getData().months.jan.fasta_utgifter;
      assert.equal(rows.length, expected);
      assert.equal(
        entryHasData(rows[rows.length - 1]),
        false,
        'every column ends in a row without data',
      );
    });
  }

  test('a missing month gets every column; savings columns are padded but never extended', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        delete d.months.jul;
        d.spar.staende = [{ desc: 'a', amount: 1, date: '' }];
        d.spar.extra_in = null;
        delete d.spar.uttag;
        d.spar.insattning[24] = { desc: 'full', amount: 9, date: '' };
        d.spar.insattning.push(
          ...Array.from({ length: 5 }, () => ({ desc: '', amount: 0, date: '' })),
        );
      }),
    );
    const data = store.getData();
    assert.deepEqual(
      Object.keys(data.months.jul),
      DEFAULT_CATEGORIES.map((c) => c.id),
    );
    assert.deepEqual(columnLengths(data, 'sma_inkop'), Array(12).fill(25));
    assert.equal(data.spar.staende.length, 25);
    assert.deepEqual(data.spar.staende[0], { desc: 'a', amount: 1, date: '' });
    assert.equal(data.spar.extra_in.length, 25);
    assert.equal(data.spar.uttag.length, 25);
    assert.equal(data.spar.insattning.length, 30);
    const last = { desc: 'z', amount: 1, date: '' };
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.spar.uttag[24] = last;
      }),
    );
    assert.equal(store.getData().spar.uttag.length, 25);
  });

  test('template keys are decimal row numbers, filled in at load', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.templates.fasta_utgifter = { 0: 'Hyra', 12: 'El' };
        d.months.mar.fasta_utgifter[0].desc = 'Hyra mars';
        d.months.apr.fasta_utgifter[12].amount = 300;
      }),
    );
    const data = store.getData();
    assert.equal(store.isTemplate('fasta_utgifter', 0), true);
    assert.equal(store.isTemplate('fasta_utgifter', 12), true);
    assert.equal(store.isTemplate('fasta_utgifter', 1), false);
    for (const month of MONTHS) {
      assert.equal(
        data.months[month].fasta_utgifter[0].desc,
        month === 'mar' ? 'Hyra mars' : 'Hyra',
      );
      assert.equal(data.months[month].fasta_utgifter[12].desc, 'El');
    }
    assert.equal(data.months.apr.fasta_utgifter[12].amount, 300);
  });

  test('savings sums are worked out at load, links are not', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        for (const month of MONTHS) d.months[month].spar[1].amount = 0.1;
        d.sparSums.push({ sourceCat: 'spar', sourceRow: 1, targetCol: 'staende', targetRow: 2 });
        d.spar.staende[2] = { desc: 'Sparat', amount: 99, date: '2026-01-01' };
        d.months.jan.inkomst[0].amount = 700;
        d.links.push({
          sourceCat: 'inkomst',
          sourceRow: 0,
          targetCat: 'spar_uttag',
          targetRow: 0,
          sourceMonth: 'jan',
        });
        d.spar.uttag[0].amount = 5;
      }),
    );
    const { spar } = store.getData();
    assert.deepEqual(spar.staende[2], { desc: 'Sparat', amount: 1.2, date: '2026-01-01' });
    assert.equal(spar.uttag[0].amount, 5);
  });
});

describe('the text written', () => {
  test('compact JSON that keeps every unknown key and gains what was missing', async () => {
    const host = await openYear(2026, fixture('unknown-keys.json'));
    const text = await saveAndRead(host, 2026);
    assert.equal(text, JSON.stringify(JSON.parse(text)), 'compact');
    assert.ok(
      text.includes('"desc":"Lön","amount":500,'),
      'whole numbers without a fraction, letters as they are',
    );
    assert.ok(!text.includes('\\u'), 'no escapes');
    const saved = JSON.parse(text);
    assert.equal(saved.owner, 'Kim');
    assert.equal(saved.categories[0].color, 'green');
    assert.equal(saved.months.jan.inkomst[0].note, 'netto');
    assert.deepEqual(saved.months.jan.retired, [{ desc: 'kept', amount: 1, date: '' }]);
    assert.equal(saved.months.jan.memo, 'januari');
    assert.deepEqual(saved.completedMonths, { jan: true, legacy: 1 });
    assert.equal(saved.links[0].label, 'lön till spar');
    assert.equal(saved.merges[0].by, 'import');
    assert.equal(saved.merges[0].sources[0].weight, 2);
    assert.equal(saved.spar.currency, 'SEK');
    assert.equal(saved.spar.staende[0].flag, true);
    assert.deepEqual(saved.sparSums, []);
    assert.equal(saved.version, 2);
    assert.deepEqual(Object.keys(saved.months), ['jan', 'feb', ...MONTHS.slice(2)]);
    assert.ok(store.isMergeTarget('fasta_utgifter', 0));
    assert.ok(!store.isMergeTarget('fasta_utgifter', 1));
  });

  test('a file copied from another year is saved under the year it was loaded for', async () => {
    const host = await openYear(2027, storedText(2024));
    host.files.set(yearFile(2024), 'the 2024 file');
    assert.equal(store.getData().year, 2027);
    await saveScheduler.saveData();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => c.args.year),
      [2027],
    );
    assert.equal(JSON.parse(host.files.get(yearFile(2027))).year, 2027);
    assert.equal(host.files.get(yearFile(2024)), 'the 2024 file');
  });
});

describe('a year whose stored text cannot be loaded', () => {
  const cases = [
    ['not UTF-8', UNREADABLE, NOT_UTF8],
    ['not JSON', '{"year":2026,', 'JSON'],
    ['empty file', '', 'JSON'],
    ['no spar', '{"categories":[],"months":{}}', 'spar'],
    ['spar null', '{"categories":[],"months":{},"spar":null}', 'spar'],
    ['no categories', '{"months":{},"spar":{}}', 'categories'],
    ['an array', '[1,2,3]', 'objekt'],
    ['a text', '"hej"', 'objekt'],
    // Valid JSON that is no year: never read as "nothing stored".
    ['false', 'false', 'objekt'],
    ['zero', '0', 'objekt'],
    ['an empty text', '""', 'objekt'],
    ['true', 'true', 'objekt'],
    ['an empty object', '{}', 'categories'],
    ['only a year', '{"year":2026,"version":2}', 'categories'],
    [
      'links not a list',
      storedText(2026, (d) => {
        d.links = { a: 1 };
      }),
      'links',
    ],
    [
      'a column that is not a list',
      storedText(2026, (d) => {
        d.months.maj.spar = 'x';
      }),
      'maj.spar',
    ],
    [
      'an entry that is not a record',
      storedText(2026, (d) => {
        d.months.jan.inkomst[3] = 42;
      }),
      'inkomst',
    ],
  ];
  let year = 2100;
  for (const [label, stored, errorPart] of cases) {
    test(`${label}: default document, the text set aside before any save`, async () => {
      year += 1;
      const host = installFakeHost({ [yearFile(year)]: stored });
      const data = await store.loadData(year);
      assert.equal(data.year, year);
      assert.equal(data.categories.length, 6);
      // The backup is asked for a readable copy to offer in its place.
      assert.deepEqual(host.commandNames(), [
        'load_data',
        'set_aside_year_file',
        'load_backup_copy',
      ]);
      assert.deepEqual(host.callsOf('set_aside_year_file')[0].args, { year });
      const asideName = [...host.files.keys()].find((name) =>
        name.startsWith(`${yearFile(year)}.unreadable-`),
      );
      assert.ok(asideName, 'set aside under a new name');
      assert.equal(host.files.get(asideName), stored);
      const [line] = env.output.lines.error;
      assert.ok(line.startsWith('Kunde inte ladda data:'), line);
      assert.ok(line.includes(errorPart), line);
      assert.ok(line.includes(asideName), `the line says where: ${line}`);
      store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'desc', 'ny');
      env.timers.advance(500);
      await settle();
      assert.equal(JSON.parse(host.files.get(yearFile(year))).year, year);
      assert.equal(host.files.get(asideName), stored);
      assert.equal(host.callsOf('set_aside_year_file').length, 1);
    });
  }

  test('the load command failing is handled the same way', async () => {
    const host = installFakeHost({ [yearFile(2201)]: storedText(2201) });
    host.failures.set('load_data', 'Permission denied (os error 13)');
    await store.loadData(2201);
    host.failures.delete('load_data');
    assert.equal(host.callsOf('set_aside_year_file').length, 1);
    assert.ok(env.output.lines.error[0].includes('Permission denied (os error 13)'));
    assert.equal(host.files.has(yearFile(2201)), false);
  });

  test('while the set-aside is unanswered, no save of that year goes out', async () => {
    const host = installFakeHost({ [yearFile(2202)]: 'garbage' });
    host.holding = true;
    const loading = store.loadData(2202);
    await settle();
    host.release();
    host.holding = true; // hold the set-aside's answer
    await settle();
    assert.deepEqual(host.commandNames(), ['load_data', 'set_aside_year_file']);
    const saving = saveScheduler.saveData();
    await settle();
    assert.deepEqual(host.commandNames(), ['load_data', 'set_aside_year_file'], 'save waits');
    host.release();
    await Promise.all([loading, saving]);
    const names = host.fileCommandNames();
    assert.deepEqual(names.slice(0, 2), ['load_data', 'set_aside_year_file']);
    assert.deepEqual(names.slice(2).sort(), ['load_backup_copy', 'save_data']);
    assert.ok([...host.files.values()].includes('garbage'));
  });

  test('when the set-aside fails, saves of that year are held back until it succeeds', async () => {
    const host = installFakeHost({ [yearFile(2203)]: 'garbage' });
    host.failures.set('set_aside_year_file', 'Read-only file system (os error 30)');
    await store.loadData(2203);
    assert.ok(env.output.lines.error[0].startsWith('Kunde inte ladda data:'));
    assert.ok(env.output.lines.error[0].includes('Read-only file system (os error 30)'));
    await saveScheduler.saveData();
    assert.equal(host.files.get(yearFile(2203)), 'garbage');
    assert.deepEqual(host.callsOf('save_data'), []);
    assert.ok(env.output.lines.error[1].startsWith('Kunde inte spara:'), env.output.lines.error[1]);

    host.failures.delete('set_aside_year_file');
    await saveScheduler.saveData();
    assert.deepEqual(host.fileCommandNames().slice(-2), ['set_aside_year_file', 'save_data']);
    assert.equal(JSON.parse(host.files.get(yearFile(2203))).year, 2203);
    assert.ok([...host.files.values()].includes('garbage'));
    assert.ok(env.output.lines.warn.some((line) => line.includes('.unreadable-')));
  });

  test('a readable load of the year lifts the hold', async () => {
    const host = installFakeHost({ [yearFile(2204)]: 'garbage' });
    host.failures.set('set_aside_year_file', 'Read-only file system (os error 30)');
    await store.loadData(2204);
    host.files.set(yearFile(2204), storedText(2204));
    await store.loadData(2204);
    await saveScheduler.saveData();
    assert.equal(host.callsOf('save_data').length, 1);
  });

  test('a damaged year file with a good backup: said, kept aside, restorable', async () => {
    const good = storedText(2206, (d) => {
      d.months.jan.inkomst[0] = { desc: 'Lön', amount: 31000, date: '2206-01-25' };
    });
    // The data folder's copy was cut short; the backup folder holds the whole year.
    const host = installFakeHost({ [yearFile(2206)]: good.slice(0, 100) });
    host.backup.set(yearFile(2206), good);
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    try {
      await store.loadData(2206);
      const [said] = reports.filter((report) => report.topic === 'year-2206');
      assert.equal(said.level, 'error');
      assert.ok(said.text.includes('Årsfilen för 2206 kunde inte läsas'), said.text);
      assert.ok(said.text.includes('.unreadable-'), said.text);
      assert.ok(said.text.includes('En läsbar backup finns.'), said.text);
      // A choice must be made: restore the year, or keep the new one.
      assert.deepEqual(
        said.actions.map((action) => action.label),
        ['ÅTERSTÄLL', 'BEHÅLL DET NYA ÅRET'],
      );
      assert.equal(said.dismissable, false);

      // An edit on the empty year is saved and mirrored over the backup copy…
      store.setCellField({ catId: 'inkomst', row: 0, month: 'feb' }, 'amount', 7);
      await store.flushPendingSave();
      assert.equal(JSON.parse(host.backup.get(yearFile(2206))).months.jan.inkomst[0].amount, 0);

      // …yet the year kept aside before it comes back, as one undo step.
      await said.actions[0].run();
      assert.equal(store.getData().months.jan.inkomst[0].amount, 31000);
      assert.equal(JSON.parse(host.files.get(yearFile(2206))).months.jan.inkomst[0].amount, 31000);
      assert.deepEqual(
        reports.find((r) => r.level === 'clear' && r.topic === 'year-2206'),
        {
          topic: 'year-2206',
          level: 'clear',
        },
      );
      store.undo();
      assert.equal(store.getData().months.feb.inkomst[0].amount, 7);
    } finally {
      stop();
    }
  });

  test('a damaged year file without a backup offers nothing to restore', async () => {
    const host = installFakeHost({ [yearFile(2207)]: '\ufeff{}' });
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    try {
      await store.loadData(2207);
      const said = reports.find((report) => report.topic === 'year-2207');
      assert.equal(said.action, null);
      assert.equal(said.actions, undefined);
      assert.ok(!said.text.includes('backup'), said.text);
      assert.ok([...host.files.keys()].some((name) => name.includes('.unreadable-')));
    } finally {
      stop();
    }
  });

  test('without a host bridge the load falls back to the default document', async () => {
    const saved = globalThis.host;
    delete globalThis.host;
    try {
      const data = await store.loadData(2205);
      assert.equal(data.year, 2205);
      assert.ok(env.output.lines.error[0].startsWith('Kunde inte ladda data:'));
    } finally {
      globalThis.host = saved;
    }
  });
});
