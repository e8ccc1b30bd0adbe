// Measurements taken inside the running page with performance.now(), through a
// WebDriver session: redraws, a cell's commit, the save round trip and snapshots.
// The page's modules are imported again by address, which yields the very
// instances the app runs on.

/** Median of `runs` redraws of `view`: script time, and time to the next painted frame. */
export function redraw(app, view, runs) {
  return app.asyncScript(
    `const [view, runs, done] = arguments;
     (async () => {
       const renderer = await import('/js/renderer.js');
       renderer.setView(view);
       const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
       const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
       const script = [], painted = [];
       for (let i = 0; i < runs; i++) {
         await frame();
         const t0 = performance.now();
         renderer.render();
         script.push(performance.now() - t0);
         document.body.offsetHeight;
         await frame();
         painted.push(performance.now() - t0);
       }
       return { script: median(script), painted: median(painted) };
     })().then(done, (e) => done({ error: String(e) }));`,
    view,
    runs,
  );
}

/** Median time of one amount cell's commit (parse, store, totals and banner). */
export function commit(app, runs) {
  return app.asyncScript(
    `const [runs, done] = arguments;
     (async () => {
       const renderer = await import('/js/renderer.js');
       renderer.setView('mar');
       const cells = [...document.querySelectorAll('input[data-field="amount"]:not([readonly])')];
       // The page's clock ticks in whole milliseconds: time batches of 20 commits.
       const times = [];
       for (let batch = 0; batch < runs / 20; batch++) {
         let spent = 0;
         for (let i = 0; i < 20; i++) {
           const cell = cells[(batch * 20 + i) % cells.length];
           cell.focus();
           cell.value = String(100 + i) + ',5';
           const t0 = performance.now();
           cell.blur();
           spent += performance.now() - t0;
         }
         times.push(spent / 20);
       }
       return times.sort((a, b) => a - b)[times.length >> 1];
     })().then(done, (e) => done({ error: String(e) }));`,
    runs,
  );
}

/** Median save round trip (the whole document to the host and back), ms. */
export function saveRoundTrip(app, runs) {
  return app.asyncScript(
    `const [runs, done] = arguments;
     (async () => {
       const store = await import('/js/store.js');
       const times = [];
       for (let i = 0; i < runs; i++) {
         const t0 = performance.now();
         await store.saveData();
         times.push(performance.now() - t0);
       }
       return times.sort((a, b) => a - b)[times.length >> 1];
     })().then(done, (e) => done({ error: String(e) }));`,
    runs,
  );
}

/** Median cost of one snapshot while the history already holds 50. */
export function snapshotAtFull(app, runs) {
  return app.asyncScript(
    `const [runs, done] = arguments;
     (async () => {
       const store = await import('/js/store.js');
       for (let i = 0; i < store.MAX_UNDO; i++) store.snapshot();
       // The page's clock ticks in whole milliseconds: time batches of 20 snapshots.
       const times = [];
       for (let batch = 0; batch < runs; batch++) {
         const t0 = performance.now();
         for (let i = 0; i < 20; i++) store.snapshot();
         times.push((performance.now() - t0) / 20);
       }
       store.clearUndoHistory();
       return times.sort((a, b) => a - b)[times.length >> 1];
     })().then(done, (e) => done({ error: String(e) }));`,
    runs,
  );
}

/** Types 200 amounts through the cells like a user's commits, across months. */
export function edits(app, count) {
  return app.asyncScript(
    `const [count, done] = arguments;
     (async () => {
       const renderer = await import('/js/renderer.js');
       const months = ['jan', 'feb', 'mar', 'apr'];
       for (let i = 0; i < count; i++) {
         if (i % 50 === 0) renderer.setView(months[(i / 50) % months.length]);
         const cells = [...document.querySelectorAll('input[data-field="amount"]:not([readonly])')];
         const cell = cells[i % cells.length];
         cell.focus();
         cell.value = String(i + 1);
         cell.blur();
         if (i % 20 === 0) await new Promise((resolve) => setTimeout(resolve, 0));
       }
       const store = await import('/js/store.js');
       await store.flushPendingSave();
       return true;
     })().then(done, (e) => done({ error: String(e) }));`,
    count,
  );
}
