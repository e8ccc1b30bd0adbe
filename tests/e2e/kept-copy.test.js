// A damaged year whose good backup copy was kept aside: at every later start
// the status line offers it back, and cannot be put away until the user
// restores the year from it or keeps the new one. Either choice ends it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { dataDirOf, launchApp, waitFor } from './harness.js';
import {
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  hostEvent,
  inPage,
  readYear,
  statusLine,
  valueOf,
  waitForStatusLine,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const CHOICES = ['ÅTERSTÄLL', 'BEHÅLL DET NYA ÅRET'];
const LATER_START = `Årsfilen för ${YEAR} kunde inte läsas vid en tidigare start.`;

// A year file cut short, with the whole year in the backup folder.
function damagedHome() {
  const good = yearDocument(YEAR, [
    ['jan', 'inkomst', 0, { desc: 'Lön', amount: 31000, date: `${YEAR}-01-25` }],
  ]);
  const { home, backupDir } = homeWithYears();
  const backupFolder = path.join(backupDir, 'Slantfors Backup');
  fs.mkdirSync(backupFolder);
  fs.writeFileSync(path.join(backupFolder, yearFile()), JSON.stringify(good));
  fs.writeFileSync(path.join(dataDirOf(home), yearFile()), JSON.stringify(good).slice(0, 900));
  return { home, backupFolder };
}

const keptIn = (backupFolder) =>
  fs.readdirSync(backupFolder).filter((name) => name.startsWith(`${yearFile()}.kept-`));

// One start of the app on `home`; it quits however `body` ends.
async function startOn(home, body) {
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    return await body(app);
  } finally {
    await app.quit();
  }
}

const theOffer = (app, message) =>
  waitForStatusLine(app, (line) => line.choices.join() === CHOICES.join(), message);

// The page asks once the sheet is drawn; asking again answers the same.
async function noOffer(app) {
  const offered = await inPage(app, (store, _r, _a, year) => store.offerKeptCopy(year), YEAR);
  assert.equal(offered, false);
  const line = await statusLine(app);
  assert.ok(!line.shown || line.choices.length === 0, JSON.stringify(line));
}

test('the offer comes back at every start until BEHÅLL DET NYA ÅRET ends it', async () => {
  const { home, backupFolder } = damagedHome();
  await startOn(home, async (app) => {
    await theOffer(app, 'the damaged year offered');
    await enter(app, cell('inkomst', 3, 'amount'), '7');
    await waitForYear(app, (d) => d.months.jan.inkomst[3].amount === 7, 'the new year saved');
  });
  assert.equal(keptIn(backupFolder).length, 1);

  await startOn(home, async (app) => {
    const said = await theOffer(app, 'the offer at the next start');
    assert.equal(said.level, 'error');
    assert.ok(said.text.startsWith(LATER_START), said.text);
    assert.equal(said.dismissable, false);

    // The kept copy is among the year's versions, marked as what it is.
    await hostEvent(app, 'open-settings');
    await app.click('#settings-versions-btn');
    const listed = await waitFor(
      () =>
        app.script(
          `return [...document.querySelectorAll('#versions-list .versions-item')]
             .find((b) => b.dataset.version.includes('.kept-'))?.textContent ?? false`,
        ),
      { message: 'the kept copy listed' },
    );
    assert.match(listed, /\(sparad innan filen lades undan\)/);
    assert.match(listed.replace(/\u00a0/g, ' '), /IN 31 000 kr/);
    await app.click('#settings-close-btn');

    await app.click('#status-action-2');
    await waitFor(async () => (await statusLine(app)).choices.length === 0, {
      message: 'the offer to go',
    });
    assert.equal(readYear(app).months.jan.inkomst[3].amount, 7, 'the new year stays');
    assert.equal(readYear(app).months.jan.inkomst[0].amount, 0);
  });
  assert.deepEqual(keptIn(backupFolder), [], 'the kept copy moved into the history');

  await startOn(home, noOffer);
});

test('ÅTERSTÄLL at a later start brings the year back, and the offer ends', async () => {
  const { home, backupFolder } = damagedHome();
  // The first start ends without a choice and without an edit.
  await startOn(home, (app) => theOffer(app, 'the damaged year offered'));

  await startOn(home, async (app) => {
    const said = await theOffer(app, 'the offer at the next start');
    assert.ok(said.text.startsWith(LATER_START), said.text);
    await app.click('#status-action');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 31000, 'the year restored');
    await waitFor(
      async () => (await valueOf(app, cell('inkomst', 0, 'amount'))) === `31${NBSP}000`,
      { message: 'the restored amount shown' },
    );
  });
  assert.deepEqual(keptIn(backupFolder), []);

  await startOn(home, async (app) => {
    assert.equal(await valueOf(app, cell('inkomst', 0, 'amount')), `31${NBSP}000`);
    await noOffer(app);
  });
});
