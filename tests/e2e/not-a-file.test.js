// A FIFO where the year file belongs: opening it for reading would wait for a
// writer for ever and hold the app at start. It is damage like any other: the
// app starts, sets it aside under a name no restore picks up, and says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { dataDirOf, launchApp } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  homeWithYears,
  statusLine,
  waitForStatusLine,
  yearFile,
} from './ui-page.js';

test('a FIFO in place of the year file is set aside and told about', async () => {
  const { home } = homeWithYears();
  const fifo = path.join(dataDirOf(home), yearFile());
  execFileSync('mkfifo', [fifo]);
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await waitForStatusLine(app, (line) => line.level === 'error', 'the set-aside said');
    const aside = fs.readdirSync(app.dataDir).filter((name) => name.includes('.unreadable-'));
    assert.equal(aside.length, 1);
    assert.match(
      aside[0],
      new RegExp(`^${yearFile().replace('.', '\\.')}\\.unreadable-\\d{8}T\\d{6}Z`),
    );
    assert.ok(fs.lstatSync(app.dataPath(aside[0])).isFIFO(), 'the FIFO itself was moved');
    const { text } = await statusLine(app);
    assert.match(text, new RegExp(`Årsfilen för ${YEAR} kunde inte läsas`));
    assert.ok(text.includes(aside[0]), text);
    assert.match(app.output(), /Kunde inte ladda data:.*det är ingen vanlig fil/);
  } finally {
    await app.quit();
  }
});
