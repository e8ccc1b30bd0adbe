// A year kept in step with another computer: how long a year file that a sync
// engine renames into the year folder takes to show on the sheet, and the
// script time of a three-way merge of a large year.
import fs from 'node:fs';
import path from 'node:path';
import { inPage } from '../tests/e2e/ui-page.js';

const OTHER_COMPUTER = 'Bänkdatorn';

// The shown year as another computer would have saved it on top of it, with
// January's first income set to `amount`.
async function savedElsewhere(app, amount, id) {
  return inPage(
    app,
    async (store, _r, _a, amount, id, computer) => {
      const { nextRevision } = await import('./js/year-revision.js');
      const { headRevision } = await import('./js/revision-head.js');
      const data = JSON.parse(JSON.stringify(store.getData()));
      data.months.jan.inkomst[0].amount = amount;
      data.revision = nextRevision(headRevision(), { id, now: Date.now(), computer });
      return JSON.stringify(data);
    },
    amount,
    id,
    OTHER_COMPUTER,
  );
}

const revisionId = (i) => (0xbe0000 + i).toString(16).padStart(16, '0');

/**
 * Median time from a year file renamed into the year folder (as a sync engine
 * puts it there) until the month sheet shows its amount.
 */
export async function landedToSheet(app, yearFolder, year, runs) {
  // A user's page, as the other page measures take it: no read-only views.
  await inPage(app, async (_store, renderer) => {
    const { handOutReadOnlyViews } = await import('./js/year-document.js');
    handOutReadOnlyViews(false);
    // January, whose first income each landing changes, is the sheet shown.
    renderer.setView('jan');
    renderer.render();
  });
  const times = [];
  for (let i = 0; i < runs; i++) {
    const amount = 7000 + i;
    const text = await savedElsewhere(app, amount, revisionId(i));
    const temporary = path.join(yearFolder, `.sync-${i}.tmp`);
    fs.writeFileSync(temporary, text);
    const start = Date.now();
    fs.renameSync(temporary, path.join(yearFolder, `slantfors-${year}.json`));
    const shown = `${amount}`;
    for (;;) {
      const value = await app.script(
        `return document.querySelector('input[data-cat="inkomst"][data-row="0"][data-field="amount"][data-month="jan"]')?.value ?? ''`,
      );
      if (value.replace(/\s/g, '').startsWith(shown)) break;
      if (Date.now() - start > 10000) throw new Error('the landed year never showed');
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    times.push(Date.now() - start);
  }
  return times.sort((a, b) => a - b)[times.length >> 1];
}

/**
 * Median script time of a three-way merge of the shown (large) year: the
 * other side's text read as a year, merged with ours over a common version
 * with changes on both sides, and the derived amounts worked out again.
 */
export function mergeScript(app, runs) {
  return inPage(
    app,
    async (store, _r, _a, runs) => {
      const { mergeYears } = await import('./js/year-merge.js');
      const { documentFrom } = await import('./js/year-reading.js');
      const { DERIVED } = await import('./js/derived-amounts.js');
      const revision = (id, at, computer) => ({
        id,
        gen: 2,
        savedAt: new Date(at).toISOString(),
        computer,
        lineage: [['0'.repeat(15) + '1', 1, 1]],
      });
      const baseText = JSON.stringify(store.getData());
      const ours = JSON.parse(baseText);
      const theirs = JSON.parse(baseText);
      ours.months.feb.inkomst[3].amount += 1;
      theirs.months.mar.spar[5].desc = 'ändrad';
      theirs.months.feb.inkomst[3].amount += 2;
      ours.revision = revision('a'.repeat(16), 1000, 'A');
      theirs.revision = revision('b'.repeat(16), 2000, 'B');
      const theirText = JSON.stringify(theirs);
      const times = [];
      for (let i = 0; i < runs; i++) {
        const t0 = performance.now();
        const base = documentFrom(baseText, ours.year);
        const incoming = documentFrom(theirText, ours.year);
        const { merged } = mergeYears({ base, ours, theirs: incoming });
        for (const name of ['templates', 'links', 'sparSums']) DERIVED[name](merged);
        times.push(performance.now() - t0);
      }
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    runs,
  );
}
