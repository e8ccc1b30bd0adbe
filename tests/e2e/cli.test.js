// The command line: --help and --version answer without a display, anything else
// unknown is refused with the usage, and the manual page written from them at build
// time is installed by `cmake --install`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { APP_BINARY, makeHome } from './harness.js';

const run = promisify(execFile);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The build folder of the binary under test (build/ unless SLANTFORS_BINARY names another).
const BUILD = path.dirname(APP_BINARY);
const VERSION = /project\(slantfors VERSION (\d+\.\d+\.\d+)/.exec(
  fs.readFileSync(path.join(ROOT, 'CMakeLists.txt'), 'utf8'),
)[1];

// No DISPLAY, no WAYLAND_DISPLAY, no session bus: a machine without a desktop.
async function runBare(args) {
  const started = Date.now();
  const result = await run(APP_BINARY, args, {
    env: { PATH: process.env.PATH, HOME: makeHome(), LANG: 'C.UTF-8' },
    timeout: 15000,
  }).then(
    ({ stdout, stderr }) => ({ code: 0, stdout, stderr }),
    (error) => ({ code: error.code, stdout: error.stdout, stderr: error.stderr }),
  );
  return { ...result, seconds: (Date.now() - started) / 1000 };
}

test('--version prints the product and version and exits 0 without a display', async () => {
  const result = await runBare(['--version']);
  assert.equal(result.code, 0, result.stderr);
  assert.equal(result.stdout, `Slantfors ${VERSION}\n`);
  assert.equal(result.stderr, '');
  assert.ok(result.seconds < 5, `took ${result.seconds} s`);
});

test('--help prints the usage in Swedish and exits 0 without a display', async () => {
  for (const flag of ['--help', '-h']) {
    const result = await runBare([flag]);
    assert.equal(result.code, 0, result.stderr);
    assert.match(result.stdout, /^Användning: slantfors \[FLAGGA\]\.\.\.\n/, flag);
    for (const option of ['-h, --help', '--version', '--automation']) {
      assert.ok(result.stdout.includes(option), `${flag} lists ${option}`);
    }
    assert.match(result.stdout, /\nAlternativ:\n/);
    assert.match(result.stdout, /tas det öppna fönstret fram/);
    assert.equal(result.stderr, '');
    assert.ok(result.seconds < 5, `took ${result.seconds} s`);
  }
});

test('an argument it does not know prints the usage on stderr and exits 2', async () => {
  for (const [args, complaint] of [
    [['--bogus'], 'okänd flagga ”--bogus”'],
    [['-v'], 'okänd flagga ”-v”'],
    [['--help=all'], 'okänd flagga ”--help=all”'],
    [['budget.json'], 'oväntat argument ”budget.json”'],
    // Refused before it would start, so the display is never asked for.
    [['--automation', '--bogus'], 'okänd flagga ”--bogus”'],
    [['--', '--help'], 'oväntat argument ”--help”'],
  ]) {
    const result = await runBare(args);
    assert.equal(result.code, 2, args.join(' '));
    assert.equal(result.stdout, '', args.join(' '));
    assert.ok(result.stderr.startsWith(`slantfors: ${complaint}\n`), result.stderr);
    assert.match(result.stderr, /\nAnvändning: slantfors \[FLAGGA\]\.\.\./);
  }
});

test('cmake --install puts a manual page written from --help and --version', async () => {
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-install-'));
  await run('cmake', ['--install', BUILD, '--prefix', prefix]);
  const page = zlib
    .gunzipSync(fs.readFileSync(path.join(prefix, 'share/man/man1/slantfors.1.gz')))
    .toString('utf8');
  assert.match(page, /^\.TH SLANTFORS "1" /m);
  assert.match(page, new RegExp(`"Slantfors ${VERSION.replaceAll('.', '\\.')}"`));
  assert.match(
    page,
    /^\.SH NAMN\nslantfors \\- hushållets budget, inskriven för hand ett år i taget$/m,
  );
  // help2man found the Swedish usage line and option heading: without its Swedish
  // patterns there would be no synopsis and the options would sit in the description.
  assert.match(page, /^\.SH SYNOPSIS\n\.B slantfors\n/m);
  const options = /^\.SH FLAGGOR\n([^]*?)^\.SH /m.exec(page)?.[1] ?? '';
  for (const option of ['\\-\\-help', '\\-\\-version', '\\-\\-automation']) {
    assert.ok(options.includes(option), `${option} under FLAGGOR`);
  }
  assert.match(page, /^\.SH "RAPPORTERA FEL"\nRapportera fel till <dev@slantfors\.se>\.$/m);
  assert.doesNotMatch(page, /^\.SH (NAME|DESCRIPTION|OPTIONS|FILES)$/m);
  assert.ok(fs.existsSync(path.join(prefix, 'bin/slantfors')));
});
