// Exec → first painted sheet, and the memory of the running process tree, for the
// app and for the bare-engine floor, measured in alternating runs.
import { spawn } from 'node:child_process';
import { treePssMiB } from './process-tree.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts a program and resolves when a line of its output matches `marker`:
 * {child, ms, output} with ms from just before exec to the line, and the
 * output up to it.
 */
export function startUntil(binary, args, env, marker) {
  const started = process.hrtime.bigint();
  // The page's console line comes from the web process, on standard error with this
  // engine; line buffering (inherited through stdbuf's environment) lets it out at once.
  const child = spawn('stdbuf', ['-oL', '-eL', binary, ...args], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let buffered = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${binary} printed no ${marker} within 30 s`));
    }, 30000);
    const watch = (chunk) => {
      buffered += chunk;
      if (!marker.test(buffered)) return;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      for (const stream of [child.stdout, child.stderr]) {
        stream.removeListener('data', watch);
        stream.resume();
      }
      resolve({ child, ms, output: buffered });
    };
    child.stdout.on('data', watch);
    child.stderr.on('data', watch);
    child.on('error', reject);
  });
}

export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await Promise.race([exited, sleep(5000).then(() => child.kill('SIGKILL'))]);
  await exited;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** Alternating cold starts of each subject; medians in ms. */
export async function coldStarts(subjects, runs) {
  const times = Object.fromEntries(subjects.map((subject) => [subject.name, []]));
  for (let i = 0; i < runs; i++) {
    for (const subject of subjects) {
      await subject.prepare?.();
      const { child, ms } = await startUntil(
        subject.binary,
        subject.args,
        subject.env,
        subject.marker,
      );
      times[subject.name].push(ms);
      await stop(child);
      await sleep(300);
    }
  }
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
}

/** PSS of the process tree, settled for `idleMs` after the first paint; median over runs, MiB. */
export async function idleMemory(subject, runs, idleMs = 3000) {
  const values = [];
  for (let i = 0; i < runs; i++) {
    await subject.prepare?.();
    const { child } = await startUntil(
      subject.binary,
      subject.stayArgs ?? subject.args,
      subject.env,
      subject.marker,
    );
    await sleep(idleMs);
    values.push(treePssMiB(child.pid));
    await stop(child);
    await sleep(300);
  }
  return median(values);
}
