// A change that could not be written lands soon after the disk is mended,
// however long it had been failing: the retries never back off for long,
// and the host says when the folder may take writes again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launchApp, sleep } from './harness.js';
import {
  READY_MONTH,
  cell,
  enter,
  homeWithYears,
  waitForStatusLine,
  waitForYear,
  yearFile,
} from './ui-page.js';

// Long enough for retries that kept doubling to wait half a minute.
const FAILING_MS = 20000;
// Well above the longest pause between retries, well below that half minute.
const LANDS_WITHIN_MS = 10000;

test('after a long failure, a change lands within seconds of the disk being mended', async () => {
  const { home } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    // A folder where the year file belongs stops every write, even root's.
    fs.mkdirSync(app.dataPath(yearFile()));
    await enter(app, cell('inkomst', 0, 'amount'), '42');
    await waitForStatusLine(app, (line) => line.level === 'error', 'the failed save shown');
    await sleep(FAILING_MS);

    fs.rmdirSync(app.dataPath(yearFile()));
    const mended = Date.now();
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 42, 'the change to land');
    const waited = Date.now() - mended;
    assert.ok(waited < LANDS_WITHIN_MS, `landed ${waited} ms after the disk was mended`);
  } finally {
    await app.quit();
  }
});
