// Runs every benchmark against the release build in build-bench/ and prints one
// table, also written to bench/results.md. Figures are medians over repeated runs;
// comparisons with the bare-engine floor come from alternating runs of the same session.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  appFileOf,
  dataDirOf,
  ensureDisplay,
  launchApp,
  makeHome,
  makeHomeWith,
  sleep,
} from '../tests/e2e/harness.js';
import { coldStarts, idleMemory, median, startUntil, stop } from './startup.mjs';
import { treePssMiB } from './process-tree.mjs';
import { defaultDocument, largeDocument } from './documents.mjs';
import * as page from './in-page.mjs';
import { idleCpu, idleCpuInBackground, idleCpuShown } from './idle-cpu.mjs';
import * as sync from './sync.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const BUILD = path.join(ROOT, 'build-bench');
const APP = path.join(BUILD, 'slantfors');
const FLOOR = path.join(BUILD, 'bench_floor');
const YEAR = new Date().getFullYear();
const COLD_RUNS = Number(process.env.BENCH_COLD_RUNS ?? 15);

function homeWith(document, theme = 'light', { lastView = 'jan', others = [] } = {}) {
  const files = {};
  for (const year of [document, ...others]) {
    files[`slantfors-${year.year}.json`] = JSON.stringify(year);
  }
  const home = makeHomeWith(files);
  // A backup folder that is missing puts a failure on the status line, which
  // changes the window measured.
  fs.mkdirSync(path.join(home, 'backup'));
  const settings = { backup_path: path.join(home, 'backup'), theme, lastView };
  fs.writeFileSync(appFileOf(home, 'settings.json'), JSON.stringify(settings));
  return home;
}

function environment(home, display, extra = {}) {
  return {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-bench-run-')),
    GTK_USE_PORTAL: '0',
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

const rows = [];
const record = (name, value, unit, target, ok) => {
  rows.push({ name, value, unit, target, ok });
  console.log(`${name}: ${value.toFixed(2)} ${unit}  (${target})`);
};

function subjects(display) {
  const floorHome = makeHome();
  const floor = {
    name: 'floor',
    binary: FLOOR,
    args: [],
    stayArgs: ['--stay'],
    env: environment(floorHome, display),
    marker: /first-paint/,
  };
  const floorNoCompositing = {
    ...floor,
    name: 'floor, compositing off',
    env: environment(floorHome, display, { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }),
  };
  const app = {
    name: 'app',
    binary: APP,
    args: [],
    env: environment(homeWith(defaultDocument(YEAR)), display, { SLANTFORS_MARK_FIRST_SHEET: '1' }),
    marker: /first sheet drawn/,
  };
  return { floor, floorNoCompositing, app };
}

async function startup(display) {
  const { floor, floorNoCompositing, app } = subjects(display);
  const cold = await coldStarts([floor, app, floorNoCompositing], COLD_RUNS);
  record('cold start, floor (default settings)', cold.floor, 'ms', 'reference', true);
  record(
    'cold start, floor (compositing off)',
    cold['floor, compositing off'],
    'ms',
    'reference',
    true,
  );
  record('cold start, app (exec → first sheet painted)', cold.app, 'ms', 'info', true);
  const startRatio = cold.app / cold.floor;
  record('cold start, app ÷ floor', startRatio, 'x', '≤ 0.90', startRatio <= 0.9);
  await chartsAtStart(display);
}

// A start on the overview of a large year with a large year before it: the
// charts (their code loaded then, the year before read) come after the first
// sheet is painted, never ahead of it. Both marks are the page's own clock.
async function chartsAtStart(display) {
  const home = homeWith(largeDocument(YEAR), 'light', {
    lastView: 'tot',
    others: [largeDocument(YEAR - 1)],
  });
  const env = environment(home, display, { SLANTFORS_MARK_FIRST_SHEET: '1' });
  const sheet = [];
  const after = [];
  for (let i = 0; i < 5; i++) {
    const { child, ms, output } = await startUntil(APP, [], env, /charts drawn \d+/);
    const sheetAt = Number(/first sheet drawn (\d+)/.exec(output)?.[1]);
    const chartsAt = Number(/charts drawn (\d+)/.exec(output)[1]);
    sheet.push(ms - (chartsAt - sheetAt));
    after.push(chartsAt - sheetAt);
    await stop(child);
    await sleep(300);
  }
  record(
    'cold start, app, overview of a large year (exec → first sheet painted)',
    median(sheet),
    'ms',
    'info',
    true,
  );
  const lag = median(after);
  record('charts painted after the first sheet, large year', lag, 'ms', '> 0', lag > 0);
}

async function memory(display) {
  const { floor, app } = subjects(display);
  const floorPss = await idleMemory(floor, 3);
  const appPss = await idleMemory(app, 3);
  record('idle PSS, floor (process tree)', floorPss, 'MiB', 'reference', true);
  record('idle PSS, app (process tree)', appPss, 'MiB', 'info', true);
  record('idle PSS, app ÷ floor', appPss / floorPss, 'x', '≤ 0.60', appPss / floorPss <= 0.6);
  await editGrowth();
  await bareEditGrowth();
  await historyMemory();
}

// The engine alone under the same typing: a page of plain fields in the same
// web view, which keeps every typing's undo step (the app's page empties
// them). The difference from the rows above is what the app's page adds.
async function bareEditGrowth() {
  const app = await launchApp({ home: homeWith(defaultDocument(YEAR)), binary: APP });
  try {
    await sleep(2000);
    await page.bareFields(app, 150);
    const atStart = await settledPss(app.appPid());
    await page.bareEdits(app, 2000);
    const at2000 = await settledPss(app.appPid());
    record(
      'PSS growth after 2000 edits, bare page of fields',
      at2000 - atStart,
      'MiB',
      'reference',
      true,
    );
    await page.bareEdits(app, 2000);
    const further = (await settledPss(app.appPid())) - at2000;
    record(
      'PSS growth from 2000 to 4000 edits, bare page of fields',
      further,
      'MiB',
      'reference',
      true,
    );
  } finally {
    await app.quit({ how: 'SIGTERM' });
  }
}

// On an app that has done nothing else: an app that has drawn and edited a
// large year may be freed by the engine's own collection while it is read.
async function historyMemory() {
  const app = await launchApp({ home: homeWith(largeDocument(YEAR)), binary: APP });
  try {
    await sleep(2000);
    const before = await settledPss(app.appPid());
    await page.fillHistory(app, 50);
    const held = (await settledPss(app.appPid())) - before;
    record('PSS held by 50 undo steps, large document', held, 'MiB', 'info', true);
  } finally {
    await app.quit({ how: 'SIGTERM' });
  }
}

// The engine frees memory in its own time: each side of the comparison is the
// median of several readings a second apart, on an app that has done nothing else.
async function settledPss(pid) {
  const readings = [];
  for (let i = 0; i < 7; i++) {
    await sleep(1000);
    readings.push(treePssMiB(pid));
  }
  return median(readings);
}

async function editGrowth() {
  const app = await launchApp({ home: homeWith(defaultDocument(YEAR)), binary: APP });
  try {
    await sleep(2000);
    // The first edits also warm the engine up (compiled script, caches, heap
    // room), a cost paid once. After that, growth is read over three rounds of
    // 200 edits; the engine's collections under its memory limit come at their
    // own moments, so one round alone can swing either way.
    const atStart = await settledPss(app.appPid());
    await page.edits(app, 200);
    let before = await settledPss(app.appPid());
    record('PSS growth over the first 200 edits', before - atStart, 'MiB', 'info', true);
    const rounds = [];
    for (let round = 0; round < 3; round++) {
      await page.edits(app, 200);
      const after = await settledPss(app.appPid());
      rounds.push(after - before);
      before = after;
    }
    const growth = median(rounds);
    record('PSS growth per 200 edits after those', growth, 'MiB', '≤ 10', growth <= 10);
    // Whether it levels off: the same app after 2000 edits in all, and after 4000.
    await page.edits(app, 1200);
    const at2000 = await settledPss(app.appPid());
    record(
      'PSS growth after 2000 edits in all',
      at2000 - atStart,
      'MiB',
      '≤ 15',
      at2000 - atStart <= 15,
    );
    await page.edits(app, 2000);
    const further = (await settledPss(app.appPid())) - at2000;
    // "No further growth", read to the 2 MiB the engine's own swings reach.
    record('PSS growth from 2000 to 4000 edits', further, 'MiB', '≤ 2', further <= 2);
  } finally {
    await app.quit({ how: 'SIGTERM' });
  }
}

// GNOME's "Animations" switch, as GTK reads it where no settings daemon runs.
function withoutAnimations(home) {
  const gtk = path.join(home, '.config', 'gtk-3.0');
  fs.mkdirSync(gtk, { recursive: true });
  fs.writeFileSync(path.join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
  return home;
}

// The rain keeps drawing while the window is shown and in front; hidden, in
// the background, or with animations off, nothing is drawn on a timer.
async function idle(display) {
  for (const theme of ['light', 'dark']) {
    const { app } = subjects(display);
    app.env = environment(homeWith(defaultDocument(YEAR), theme), display, {
      SLANTFORS_MARK_FIRST_SHEET: '1',
    });
    const { shown, hidden } = await idleCpu(app);
    record(`idle CPU, window shown, ${theme} theme`, shown, '% of a core', '≤ 1', shown <= 1);
    record(
      `idle CPU, window hidden, ${theme} theme`,
      hidden,
      '% of a core',
      '≤ 0.2',
      hidden <= 0.2,
    );
  }
  // The overview with its four charts drawn: static drawings, nothing to add at rest.
  const { app } = subjects(display);
  app.env = environment(
    homeWith(largeDocument(YEAR), 'light', { lastView: 'tot', others: [largeDocument(YEAR - 1)] }),
    display,
    { SLANTFORS_MARK_FIRST_SHEET: '1' },
  );
  app.marker = /charts drawn/;
  const { shown, hidden } = await idleCpu(app);
  record(
    'idle CPU, window shown, overview with its charts',
    shown,
    '% of a core',
    '≤ 1',
    shown <= 1,
  );
  record(
    'idle CPU, window hidden, overview with its charts',
    hidden,
    '% of a core',
    '≤ 0.2',
    hidden <= 0.2,
  );
  const { app: plain } = subjects(display);
  const background = await idleCpuInBackground(plain);
  record(
    'idle CPU, window in the background',
    background,
    '% of a core',
    '≤ 0.3',
    background <= 0.3,
  );
  const still = await idleCpuShown({
    ...plain,
    env: environment(withoutAnimations(homeWith(defaultDocument(YEAR))), display, {
      SLANTFORS_MARK_FIRST_SHEET: '1',
    }),
  });
  record('idle CPU, window shown, animations off', still, '% of a core', '≤ 0.3', still <= 0.3);
}

function floorRebuild(display) {
  const output = execFileSync(FLOOR, ['--rebuild', '50'], {
    env: environment(makeHome(), display),
    encoding: 'utf8',
  });
  return Number(/rebuild-ms ([\d.]+)/.exec(output)[1]);
}

async function inPage(display) {
  const floorFrame = floorRebuild(display);
  record('floor: rebuild of one month sheet → next frame', floorFrame, 'ms', 'reference', true);

  for (const [label, document, limit] of [
    ['default', defaultDocument(YEAR), 8],
    ['large', largeDocument(YEAR), 60],
  ]) {
    const app = await launchApp({ home: homeWith(document), binary: APP });
    await app.driver.manage().setTimeouts({ script: 10 * 60 * 1000 });
    try {
      await sleep(1000);
      for (const view of ['jan', 'spar', 'tot']) {
        const result = await page.redraw(app, view, 50);
        const target = view === 'jan' ? `≤ ${limit}` : 'info';
        record(
          `redraw ${view}, ${label} document, script`,
          result.script,
          'ms',
          target,
          view !== 'jan' || result.script <= limit,
        );
        if (view === 'jan') {
          const ok =
            label === 'large' ? result.painted <= 100 : result.painted <= floorFrame * 1.05;
          record(
            `redraw ${view}, ${label} document → next frame`,
            result.painted,
            'ms',
            label === 'default' ? '≤ floor rebuild' : '≤ 100',
            ok,
          );
        }
      }
      const charts = await page.yearCharts(app, 30);
      record(
        `year charts drawn, ${label} document, script`,
        charts.script,
        'ms',
        '≤ 16',
        charts.script <= 16,
      );
      record(
        `year charts drawn, ${label} document → next frame`,
        charts.painted,
        'ms',
        'info',
        true,
      );
      const change = await page.monthChange(app, 30);
      record(`month change, ${label} document, script`, change.script, 'ms', 'info', true);
      record(
        `month change, ${label} document → next frame`,
        change.painted,
        'ms',
        label === 'default' ? '≤ floor rebuild' : '≤ 100',
        label === 'large' ? change.painted <= 100 : change.painted <= floorFrame * 1.05,
      );
      record(`month change, ${label} document → frame begins`, change.begun, 'ms', 'info', true);
      const pause = await page.clickPause(app, 9);
      record(
        `longest pause after a click near a month's top, ${label} document`,
        pause,
        'ms',
        'info',
        true,
      );
      const typed = await page.commitToFrame(app, 30);
      record(
        `commit of one amount → next frame, ${label} document`,
        typed,
        'ms',
        '≤ 16',
        typed <= 16,
      );
      if (label === 'large') {
        const merge = await sync.mergeScript(app, 15);
        record('merge of a large year, script', merge, 'ms', '≤ 100', merge <= 100);
        const landed = await sync.landedToSheet(app, dataDirOf(app.home), YEAR, 9);
        record(
          'year file landed from elsewhere → sheet updated, large document',
          landed,
          'ms',
          '≤ 2000',
          landed <= 2000,
        );
      }
      const saveLimit = label === 'default' ? 10 : 80;
      const save = await page.saveRoundTrip(app, 30);
      record(`save round trip, ${label} document`, save, 'ms', `≤ ${saveLimit}`, save <= saveLimit);
      if (label === 'default') {
        const commit = await page.commit(app, 400);
        record('commit of one amount cell', commit, 'ms', '≤ 2', commit <= 2);
        const snapshot = await page.snapshotAtFull(app, 30);
        record('snapshot with 50 held, default document', snapshot, 'ms', '≤ 2', snapshot <= 2);
      }
    } finally {
      await app.quit({ how: 'SIGTERM' });
    }
  }
}

function sizes() {
  const stripped = path.join(os.tmpdir(), 'slantfors-stripped');
  execFileSync('strip', ['-o', stripped, APP]);
  const bytes = fs.statSync(stripped).size;
  record('executable, stripped', bytes / 1048576, 'MiB', '≤ 2', bytes <= 2 * 1048576);
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-install-'));
  execFileSync('cmake', ['--install', BUILD, '--prefix', prefix, '--strip'], { stdio: 'ignore' });
  const installed = Number(
    execFileSync('du', ['-sk', prefix], { encoding: 'utf8' }).split('\t')[0],
  );
  record('installed size', installed / 1024, 'MiB', 'info', true);
}

function machineLine() {
  const cpu = os.cpus()[0]?.model ?? 'unknown cpu';
  return `${new Date().toISOString().slice(0, 10)} · ${os.hostname()} · ${os.cpus().length} × ${cpu} · ${Math.round(os.totalmem() / 2 ** 30)} GiB · Xvfb`;
}

function writeResults() {
  const lines = [
    '# Benchmark results',
    '',
    machineLine(),
    '',
    '| measure | median | target | met |',
    '|---|---:|---|---|',
    ...rows.map(
      (r) =>
        `| ${r.name} | ${r.value.toFixed(2)} ${r.unit} | ${r.target} | ${r.target === 'reference' || r.target === 'info' ? '' : r.ok ? 'yes' : '**no**'} |`,
    ),
    '',
  ];
  // The hand-kept account of the levers tried follows the measured table.
  const levers = path.join(ROOT, 'bench', 'levers.md');
  if (fs.existsSync(levers)) lines.push(fs.readFileSync(levers, 'utf8'));
  fs.writeFileSync(path.join(ROOT, 'bench', 'results.md'), lines.join('\n'));
  console.log('\n' + lines.join('\n'));
}

// `node bench/run.mjs [sizes] [startup] [memory] [page]` runs only the parts named;
// the results file is written only after a full run.
const PARTS = { sizes, startup, idle, memory, page: inPage };
const asked = process.argv.slice(2);
const unknown = asked.filter((name) => !(name in PARTS));
if (unknown.length) {
  console.error(`unknown part ${unknown.join(', ')}; parts are ${Object.keys(PARTS).join(', ')}`);
  process.exit(2);
}
const display = await ensureDisplay();
for (const [name, part] of Object.entries(PARTS)) {
  if (asked.length === 0 || asked.includes(name)) await part(display);
}
if (asked.length === 0) writeResults();
process.exit(0);
