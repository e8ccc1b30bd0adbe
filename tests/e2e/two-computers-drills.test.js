// Fault drills of one year on two computers, over two real Syncthing
// instances on loopback in a private network: one computer types without
// pause while the other saves every second, and one computer's clock runs
// two hours ahead (libfaketime). Nothing either computer typed may be lost,
// and a conflict a wrong clock decided is listed on both.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key, launchApp, sleep, waitFor } from './harness.js';
import { closeWithApps, startSyncPair } from './syncthing.js';
import {
  READY_MONTH,
  amountIn,
  YEAR,
  cell,
  enter,
  homeWithYears,
  inPage,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

const SYNC_TIMEOUT = 60000;
const FAKETIME_LIBRARY = '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1';
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-drills-'));
let pair;
const apps = {};
const folderOf = (name) => pair.folders[name === 'a' ? 0 : 1];
const yearPath = (name) => path.join(folderOf(name), yearFile(YEAR));

// B's clock runs two hours ahead; the timers keep the real pace.
const CLOCK_AHEAD = {
  LD_PRELOAD: FAKETIME_LIBRARY,
  FAKETIME: '+2h',
  FAKETIME_DONT_FAKE_MONOTONIC: '1',
  FAKETIME_NO_CACHE: '1',
};

before(async () => {
  pair = await startSyncPair({ root });
  fs.writeFileSync(yearPath('a'), JSON.stringify(yearDocument(YEAR)));
  await pair.waitInSync(yearFile(YEAR), { timeout: SYNC_TIMEOUT });
  for (const name of ['a', 'b']) {
    const { home } = homeWithYears([], {
      year_path: folderOf(name),
      computer_name: `Dator ${name.toUpperCase()}`,
      lastView: 'jan',
    });
    apps[name] = await launchApp({
      home,
      ready: READY_MONTH,
      env: name === 'b' ? CLOCK_AHEAD : {},
    });
  }
});

after(() => closeWithApps(pair, apps));

const readYear = (name) => JSON.parse(fs.readFileSync(yearPath(name), 'utf8'));
test("B's clock runs ahead: the page's clock is faked, so the drill means something", async () => {
  const pageNow = await apps.b.script('return Date.now()');
  assert.ok(pageNow - Date.now() > 3600_000, 'B sees a clock more than an hour ahead');
});

// Cells of B's typing: four columns, row by row; A types into a fifth.
const B_COLUMNS = ['inkomst', 'fasta_utgifter', 'stora_inkop', 'sma_inkop'];

test('B types an amount every 150 ms for 20 s while A saves a cell a second: nothing is lost', async () => {
  const typedOnB = [];
  const typedOnA = [];
  const typing = (async () => {
    const end = Date.now() + 20000;
    for (let i = 0; Date.now() < end; i += 1) {
      const started = Date.now();
      const catId = B_COLUMNS[i % B_COLUMNS.length];
      const row = Math.floor(i / B_COLUMNS.length);
      const amount = 1000 + i;
      await apps.b.click(cell(catId, row, 'amount'));
      await apps.b.typeKeys(String(amount));
      await apps.b.typeKeys(Key.ENTER);
      typedOnB.push([catId, row, amount]);
      await sleep(Math.max(0, 150 - (Date.now() - started)));
    }
  })();
  const saving = (async () => {
    for (let row = 0; row < 20; row += 1) {
      const started = Date.now();
      await enter(apps.a, cell('mat_tobak', row, 'amount'), String(5000 + row));
      typedOnA.push(['mat_tobak', row, 5000 + row]);
      await sleep(Math.max(0, 1000 - (Date.now() - started)));
    }
  })();
  await Promise.all([typing, saving]);
  console.log(`typed: ${typedOnB.length} on B, ${typedOnA.length} on A`);
  assert.ok(typedOnB.length >= 60, 'B kept a pace of a typist');

  const typed = [...typedOnB, ...typedOnA];
  const missing = (name) => {
    const data = readYear(name);
    return typed.filter(([catId, row, amount]) => data.months.jan[catId][row]?.amount !== amount);
  };
  await waitFor(() => missing('a').length === 0 && missing('b').length === 0, {
    timeout: SYNC_TIMEOUT,
    interval: 250,
    message: 'every amount typed on either computer in both year files',
  }).catch((error) => {
    console.log('missing on A:', JSON.stringify(missing('a')));
    console.log('missing on B:', JSON.stringify(missing('b')));
    throw error;
  });
  // Each sheet follows its file a moment later.
  for (const name of ['a', 'b']) {
    const shownWrong = async () => {
      const wrong = [];
      for (const [catId, row, amount] of typed) {
        if ((await amountIn(apps[name], catId, row)) !== amount) wrong.push([catId, row, amount]);
      }
      return wrong;
    };
    await waitFor(async () => (await shownWrong()).length === 0, {
      timeout: SYNC_TIMEOUT,
      interval: 500,
      message: `every amount typed on either computer shown on ${name.toUpperCase()}`,
    }).catch(async (error) => {
      console.log(`not shown on ${name}:`, JSON.stringify(await shownWrong()));
      throw error;
    });
  }
});

test('a conflict decided by a clock two hours ahead is named, listed on both, and stays', async () => {
  // Every revision either year file carries meanwhile: id → {savedAt, parent}.
  const seen = new Map();
  const watching = setInterval(() => {
    for (const name of ['a', 'b']) {
      try {
        const { revision } = readYear(name);
        if (revision && !seen.has(revision.id)) {
          seen.set(revision.id, {
            savedAt: revision.savedAt,
            parent: revision.lineage[0]?.[0] ?? null,
          });
        }
      } catch {
        // A file being replaced is read at the next look.
      }
    }
  }, 50);
  // A cell both computers hold: a row typed on both past the column's end
  // would be two added rows, both kept, and no conflict.
  await enter(apps.a, cell('mat_tobak', 22, 'amount'), '300');
  await waitFor(async () => (await amountIn(apps.b, 'mat_tobak', 22)) === 300, {
    timeout: SYNC_TIMEOUT,
    message: '300 on B',
  });
  await sleep(1000);
  await pair.stop('b');
  await enter(apps.b, cell('mat_tobak', 22, 'amount'), '333');
  await waitFor(() => readYear('b').months.jan.mat_tobak[22]?.amount === 333, {
    message: 'B to save 333',
  });
  await sleep(3600);
  await enter(apps.a, cell('mat_tobak', 22, 'amount'), '444');
  await waitFor(() => readYear('a').months.jan.mat_tobak[22]?.amount === 444, {
    message: 'A to save 444',
  });
  await pair.start('b');
  await pair.waitConnected();

  await waitForStatusLine(
    apps.a,
    (line) => line.text.startsWith('Den andra datorns klocka går fel: 2 timmar före'),
    "the other computer's clock named on A",
  );
  const listedOn = (name) =>
    inPage(apps[name], (store) =>
      store.shownYearConflicts().filter((c) => c.catId === 'mat_tobak' && c.row === 22),
    );
  for (const name of ['a', 'b']) {
    await waitFor(async () => (await listedOn(name)).length === 1, {
      timeout: SYNC_TIMEOUT,
      message: `the conflict listed on ${name.toUpperCase()}`,
    }).catch(async (error) => {
      for (const other of ['a', 'b']) {
        const { revision, months } = readYear(other);
        console.log(other, months.jan.mat_tobak[22], JSON.stringify(revision).slice(0, 400));
        console.log(other, fs.readdirSync(folderOf(other)).join(' '));
        console.log(
          other,
          JSON.stringify(await inPage(apps[other], (store) => store.shownYearConflicts())),
        );
        console.log(
          apps[other]
            .output()
            .split('\n')
            .filter((line) => /CONSOLE|slantfors/i.test(line))
            .slice(-30)
            .join('\n'),
        );
      }
      throw error;
    });
  }
  // Both sides' values are in the list: the one kept and the other.
  const [conflict] = await listedOn('a');
  assert.deepEqual([conflict.value, conflict.otherValue].sort(), [333, 444]);

  // Later saves and the reloads they cause leave the list as it is.
  await enter(apps.b, cell('mat_tobak', 23, 'amount'), '1');
  await waitFor(async () => (await amountIn(apps.a, 'mat_tobak', 23)) === 1, {
    timeout: SYNC_TIMEOUT,
    message: "B's next save on A",
  });
  await sleep(2000);
  for (const name of ['a', 'b']) assert.equal((await listedOn(name)).length, 1, `still on ${name}`);

  // No save is dated before the one it goes on from: every revision seen in
  // either folder during the drill, against its parent when that was seen.
  clearInterval(watching);
  let judged = 0;
  for (const [id, { savedAt, parent }] of seen) {
    if (!parent || !seen.has(parent)) continue;
    judged += 1;
    assert.ok(
      Date.parse(savedAt) >= Date.parse(seen.get(parent).savedAt),
      `${id} (${savedAt}) dated before its parent ${parent} (${seen.get(parent).savedAt})`,
    );
  }
  assert.ok(judged > 0, 'revisions with their parents were seen');
});
