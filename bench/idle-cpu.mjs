// What the app costs while nobody uses it: the CPU share of the whole process
// tree (the app and its WebKit helpers) over quiet spells, with the window
// shown and with the window hidden, with another window in front of it, and
// shown while the desktop asks for less motion. The app runs as a user starts
// it, without the automation session the tests drive it through.
import { spawn } from 'node:child_process';
import { xdotool } from '../tests/e2e/harness.js';
import { treeCpuSeconds } from './process-tree.mjs';
import { median, startUntil, stop } from './startup.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const SPELL_MS = 15000;
const SPELLS = 3;

/** Median over spells of the tree's CPU time as a percentage of one core. */
async function idleShare(pid) {
  const shares = [];
  for (let i = 0; i < SPELLS; i++) {
    const before = treeCpuSeconds(pid);
    const started = process.hrtime.bigint();
    await sleep(SPELL_MS);
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    shares.push(((treeCpuSeconds(pid) - before) / seconds) * 100);
  }
  return median(shares);
}

/** {shown, hidden}: % of one core for the subject ({binary, args, env, marker}). */
export async function idleCpu(subject) {
  const { child } = await startUntil(subject.binary, subject.args, subject.env, subject.marker);
  try {
    // Start-up work (fonts, the first sheets, the first save) settles first.
    await sleep(3000);
    const shown = await idleShare(child.pid);
    const window = (await xdotool('search', '--onlyvisible', '--pid', String(child.pid)))
      .trim()
      .split('\n')[0];
    await xdotool('windowunmap', window);
    let hidden;
    try {
      await sleep(1000);
      hidden = await idleShare(child.pid);
    } finally {
      await xdotool('windowmap', window);
    }
    return { shown, hidden };
  } finally {
    await stop(child);
  }
}

/** % of one core while another program's window has the focus. */
export async function idleCpuInBackground(subject) {
  const { child } = await startUntil(subject.binary, subject.args, subject.env, subject.marker);
  const other = spawn('xmessage', ['-geometry', '+0+0', 'ett annat program'], {
    env: subject.env,
    stdio: 'ignore',
  });
  try {
    await sleep(3000);
    const window = (await xdotool('search', '--sync', '--onlyvisible', '--class', 'xmessage'))
      .trim()
      .split('\n')[0];
    await xdotool('windowfocus', '--sync', window);
    await sleep(1000);
    return await idleShare(child.pid);
  } finally {
    other.kill();
    await stop(child);
  }
}

/** % of one core with the window shown and in front. */
export async function idleCpuShown(subject) {
  const { child } = await startUntil(subject.binary, subject.args, subject.env, subject.marker);
  try {
    await sleep(3000);
    return await idleShare(child.pid);
  } finally {
    await stop(child);
  }
}
