// Measurements taken inside the running page with performance.now(), through a
// WebDriver session: redraws, a cell's commit, the save round trip and undo steps.
// inPage hands each body the very module instances the app runs on. The bodies
// run in the page, so each carries what it needs (they are sent as source text).
import { inPage as inDrivenPage } from '../tests/e2e/ui-page.js';

// A page driven by automation, as these are, gets read-only views of the year
// document from the store, which catch a write from outside it in the tests and
// cost a large year's drawing twice its time. A user's page gets the document
// itself; that is what is measured, so the views are turned off first.
async function inPage(app, body, ...args) {
  const answer = await app.asyncScript(`const done = arguments[0];
    import('./js/year-document.js')
      .then((document) => document.handOutReadOnlyViews(false))
      .then(() => done(true), (error) => done(String(error)));`);
  if (answer !== true) throw new Error(answer);
  return inDrivenPage(app, body, ...args);
}

// "→ next frame" below is the work a change puts between the user and the
// screen: its script, then the rendering of the frame that shows it (style,
// layout and paint, from the frame's start until the next task runs). The
// wait for the display's next refresh, up to 16.7 ms whatever the page does,
// is left out.
//
// Amounts are typed as keystrokes type them, through the editing command that
// replaces the cell's selected text. Setting a focused field's value from
// script instead makes the engine repaint the whole window, a cost no user's
// typing pays.
//
// "→ frame begins" is the time from the change's start to the first frame's
// start: what the engine does before it (and the refresh's wait) included,
// the frame's own rendering left out.
const FRAME_WORK = `
  window.__frameWork = (begun = () => {}) =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const start = performance.now();
        begun(start);
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(0);
      }),
    );`;

/** Median of `runs` redraws of `view`: script time, and that plus the frame's rendering. */
export function redraw(app, view, runs) {
  return timedDraws(app, [view], runs);
}

/**
 * Median of `runs` changes of month, January and February in turn, through
 * the same call a tab's click makes: script time, and that plus the frame.
 */
export function monthChange(app, runs) {
  return timedDraws(app, ['feb', 'jan'], runs);
}

// Draws `views` in turn, each through setView as a tab's click does.
async function timedDraws(app, views, runs) {
  await app.script(FRAME_WORK);
  return inPage(
    app,
    async (store, renderer, _app, views, runs) => {
      const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
      const settle = () => new Promise((resolve) => setTimeout(resolve, 50));
      const script = [];
      const painted = [];
      const begun = [];
      for (let i = 0; i < runs; i++) {
        await settle();
        const t0 = performance.now();
        renderer.setView(views[i % views.length]);
        const spent = performance.now() - t0;
        script.push(spent);
        painted.push(spent + (await window.__frameWork((start) => begun.push(start - t0))));
      }
      return { script: median(script), painted: median(painted), begun: median(begun) };
    },
    views,
    runs,
  );
}

/**
 * Median of `runs` drawings of the overview's charts for the shown year,
 * set against a copy of itself as the year before so that all four are
 * drawn: the chart model, the drawing and its putting in place, as script
 * time and that plus the frame. The year before's read from disk is not in
 * it: it is a host call's wait, not script.
 */
export async function yearCharts(app, runs) {
  await app.script(FRAME_WORK);
  return inPage(
    app,
    async (store, renderer, _app, runs) => {
      const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
      const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
      renderer.setView('tot');
      const charts = await import('./js/overview-charts.js');
      // The overview's own drawing of them, started by setView, ends first.
      await settle(1000);
      const data = store.getData();
      const previous = { ...data, year: data.year - 1 };
      const slot = document.querySelector('.year-charts');
      const script = [];
      const painted = [];
      for (let i = 0; i < runs; i++) {
        await settle(50);
        const t0 = performance.now();
        charts.drawChartsInto(slot, data, previous);
        const spent = performance.now() - t0;
        script.push(spent);
        painted.push(spent + (await window.__frameWork()));
      }
      return { script: median(script), painted: median(painted) };
    },
    runs,
  );
}

/**
 * The longest pause between frames after a click into an amount near the top
 * of March, median over `runs` clicks: the focus, the selection of the text,
 * and whatever the engine does for them in the rows below.
 */
export async function clickPause(app, runs) {
  const columns = await inPage(app, (store, renderer) => {
    renderer.setView('mar');
    return document.querySelectorAll('#content .category-col').length;
  });
  const pauses = [];
  for (let i = 0; i < runs; i++) {
    await app.script(`
      window.__pauses = [];
      const t0 = performance.now();
      let last = t0;
      const loop = () => {
        const now = performance.now();
        window.__pauses.push(now - last);
        last = now;
        if (now - t0 < 1500) requestAnimationFrame(loop);
      };
      requestAnimationFrame(loop);`);
    await app.click(
      `#content input[data-month="mar"][data-cat-idx="${i % Math.min(columns, 10)}"][data-row="${1 + (i % 3)}"][data-field="amount"]`,
    );
    await new Promise((resolve) => setTimeout(resolve, 1700));
    pauses.push(await app.script('return Math.max(...window.__pauses)'));
    await app.script('document.activeElement?.blur()');
  }
  return pauses.sort((a, b) => a - b)[pauses.length >> 1];
}

/** Median time of one amount cell's commit (parse, store, totals and banner). */
export function commit(app, runs) {
  return inPage(
    app,
    (store, renderer, _app, runs) => {
      renderer.setView('mar');
      const cells = [...document.querySelectorAll('input[data-field="amount"]:not([readonly])')];
      // The page's clock ticks in whole milliseconds: time batches of 20 commits.
      const times = [];
      for (let batch = 0; batch < runs / 20; batch++) {
        let spent = 0;
        for (let i = 0; i < 20; i++) {
          const cell = cells[(batch * 20 + i) % cells.length];
          cell.focus();
          cell.select();
          document.execCommand('insertText', false, String(100 + i) + ',5');
          const t0 = performance.now();
          cell.blur();
          spent += performance.now() - t0;
        }
        times.push(spent / 20);
      }
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    runs,
  );
}

/** Median save round trip (the whole document to the host and back), ms. */
export function saveRoundTrip(app, runs) {
  return inPage(
    app,
    async (_store, _renderer, _app, runs) => {
      const { saveData } = await import('./js/save-scheduler.js');
      const times = [];
      for (let i = 0; i < runs; i++) {
        const t0 = performance.now();
        await saveData();
        times.push(performance.now() - t0);
      }
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    runs,
  );
}

/** Median cost of one undo step (a cell visit's) while the history already holds 50. */
export function snapshotAtFull(app, runs) {
  return inPage(
    app,
    async (store, _renderer, _app, runs) => {
      const { MAX_UNDO, clearUndoHistory } = await import('./js/undo-history.js');
      for (let i = 0; i < MAX_UNDO; i++) store.beginCellEdit();
      // The page's clock ticks in whole milliseconds: time batches of 20 steps.
      const times = [];
      for (let batch = 0; batch < runs; batch++) {
        const t0 = performance.now();
        for (let i = 0; i < 20; i++) store.beginCellEdit();
        times.push((performance.now() - t0) / 20);
      }
      clearUndoHistory();
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    runs,
  );
}

/**
 * Fills the undo history with `steps` steps, each after a change to one
 * amount, in the months in turn, as a day of commits would.
 */
export function fillHistory(app, steps) {
  return inPage(
    app,
    (store, _renderer, _app, steps) => {
      const months = Object.keys(store.getData().months);
      for (let i = 0; i < steps; i++) {
        const month = months[i % months.length];
        const [catId, column] = Object.entries(store.getData().months[month])[0];
        const row = i % column.length;
        store.beginCellEdit();
        store.setCellField({ catId, row, month }, 'amount', column[row].amount + 1);
      }
      return steps;
    },
    steps,
  );
}

// How many edits each app has had: the numbering goes on from there, so that
// every edit types a value its field does not hold yet. (Begun again at zero,
// later calls typed the very values already there, and committed nothing.)
const editsDone = new WeakMap();

// Runs `count` more edits of `app` through `round(app, first, end)`, in
// rounds of 200, each well within the driver's script timeout.
async function inRounds(app, count, round) {
  const ROUND = 200;
  const start = editsDone.get(app) ?? 0;
  const end = start + count;
  for (let first = start; first < end; first += ROUND) {
    await round(app, first, Math.min(first + ROUND, end));
  }
  editsDone.set(app, end);
}

/** Types amounts through the cells like a user's commits, across months. */
export function edits(app, count) {
  return inRounds(app, count, editRound);
}

function editRound(app, first, end) {
  return inPage(
    app,
    async (store, renderer, _app, first, end) => {
      const months = ['jan', 'feb', 'mar', 'apr'];
      for (let i = first; i < end; i++) {
        if (i % 50 === 0) renderer.setView(months[(i / 50) % months.length]);
        const cells = [...document.querySelectorAll('input[data-field="amount"]:not([readonly])')];
        const cell = cells[i % cells.length];
        cell.focus();
        cell.select();
        // As typed: the first input of a cell takes an undo step.
        document.execCommand('insertText', false, String(i + 1));
        cell.blur();
        if (i % 20 === 0) await new Promise((resolve) => setTimeout(resolve, 0));
      }
      await store.flushPendingSave();
      return true;
    },
    first,
    end,
  );
}

/**
 * Puts a bare page of `count` plain fields in place of the app's page, in the
 * same web view: the engine's own share of what typing costs, with none of
 * the app's script, styles or undo.
 */
export async function bareFields(app, count) {
  await app.script(
    `document.open();
     document.write('<!doctype html><body>' + '<input>'.repeat(arguments[0]) + '</body>');
     document.close();`,
    count,
  );
}

/** Types into the bare page's fields as `edits` types into the app's cells. */
export function bareEdits(app, count) {
  return inRounds(app, count, bareRound);
}

function bareRound(app, first, end) {
  return app.script(
    `return (async (first, end) => {
       const fields = document.querySelectorAll('input');
       for (let i = first; i < end; i++) {
         const field = fields[i % fields.length];
         field.focus();
         field.select();
         document.execCommand('insertText', false, String(i + 1));
         field.blur();
         if (i % 20 === 0) await new Promise((resolve) => setTimeout(resolve, 0));
       }
       return true;
     })(arguments[0], arguments[1])`,
    first,
    end,
  );
}

/**
 * Median time from one amount cell's commit to the next painted frame, for a
 * row that does not grow its column: the totals and the summary bar change,
 * the sheet is not drawn again.
 */
export async function commitToFrame(app, runs) {
  await app.script(FRAME_WORK);
  return inPage(
    app,
    async (store, renderer, _app, runs) => {
      renderer.setView('mar');
      renderer.render();
      // Typing an amount takes longer than the 150 ms in which a focused
      // field's colours fade in; a commit while they still fade costs about
      // 10 ms more (bench/levers.md).
      const settle = () => new Promise((resolve) => setTimeout(resolve, 200));
      // The first ten rows, far from the last shown one.
      const cells = [
        ...document.querySelectorAll('input[data-field="amount"]:not([readonly])'),
      ].filter((cell) => Number(cell.dataset.row) < 10);
      const times = [];
      for (let i = 0; i < runs; i++) {
        const cell = cells[(i * 7) % cells.length];
        cell.focus();
        await settle();
        document.execCommand('insertText', false, String(200 + i) + ',25');
        // The keystrokes' own frames come before the commit.
        await settle();
        const t0 = performance.now();
        cell.blur();
        const spent = performance.now() - t0;
        times.push(spent + (await window.__frameWork()));
      }
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    runs,
  );
}
