// The Debian package: built with CPack from the installed files, its dependencies
// computed from the executable's libraries, and the packaged app starting on a clean
// home with the first-start overlay.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { APP_BINARY, launchApp } from './harness.js';

const run = promisify(execFile);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The build folder of the binary under test (build/ unless SLANTFORS_BINARY names another).
const BUILD = path.dirname(APP_BINARY);
const APP_ID = 'se.slantfors.slantfors';

let root;
let deb;

before(async () => {
  await run('cpack', ['-G', 'DEB'], { cwd: BUILD });
  deb = path.join(BUILD, 'slantfors_0.1.0_amd64.deb');
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-root-'));
  await run('dpkg-deb', ['-x', deb, root]);
});

test('the package depends on the libraries the executable links', async () => {
  const { stdout } = await run('dpkg-deb', ['-f', deb, 'Depends']);
  for (const library of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1', 'libc6']) {
    assert.match(stdout, new RegExp(`\\b${library}\\b`), library);
  }
});

test('the launcher and the metainfo pass their validators', async () => {
  await run('desktop-file-validate', [
    path.join(root, 'usr/share/applications', `${APP_ID}.desktop`),
  ]);
  // Pedantic notes do not change the exit status; none may be printed either.
  const { stdout: report } = await run('appstreamcli', [
    'validate',
    '--pedantic',
    '--no-net',
    path.join(root, 'usr/share/metainfo', `${APP_ID}.metainfo.xml`),
  ]);
  assert.doesNotMatch(report, /^[EWIP]: /m, report);
  const launcher = fs.readFileSync(
    path.join(root, 'usr/share/applications', `${APP_ID}.desktop`),
    'utf8',
  );
  assert.match(launcher, /^Categories=Office;Finance;$/m);
  assert.match(launcher, new RegExp(`^StartupWMClass=${APP_ID}$`, 'm'));
  assert.match(launcher, /^Comment\[sv\]=/m);
});

test('the icons are images of their stated sizes', async () => {
  const icons = path.join(root, 'usr/share/icons/hicolor');
  for (const [folder, size] of [
    ['32x32', 32],
    ['128x128', 128],
    ['128x128@2', 256],
    ['256x256', 256],
  ]) {
    const { stdout } = await run('identify', [
      '-format',
      '%m %w %h',
      path.join(icons, folder, 'apps', `${APP_ID}.png`),
    ]);
    assert.equal(stdout.trim(), `PNG ${size} ${size}`, folder);
  }
  // The scalable icon must render: drawn at 64 px by librsvg (what the desktop
  // itself uses), it is a 64×64 picture.
  const rendered = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-icon-')), 'icon.png');
  await run('rsvg-convert', [
    '--width=64',
    '--height=64',
    '--output',
    rendered,
    path.join(icons, 'scalable/apps', `${APP_ID}.svg`),
  ]);
  const { stdout } = await run('identify', ['-format', '%m %w %h', rendered]);
  assert.equal(stdout.trim(), 'PNG 64 64');
});

test('the packaged executable is stripped, small, and starts on the first-start overlay', async () => {
  const binary = path.join(root, 'usr/bin/slantfors');
  const { stdout } = await run('file', [binary]);
  assert.match(stdout, /stripped/);
  assert.doesNotMatch(stdout, /not stripped/);
  assert.ok(fs.statSync(binary).size <= 2 * 1024 * 1024, 'at most 2 MB');

  const app = await launchApp({ binary });
  try {
    const windowClass = await run('xprop', ['-id', await app.windowId(), 'WM_CLASS'], {
      env: { ...process.env, DISPLAY: app.env.DISPLAY },
    });
    assert.match(windowClass.stdout, new RegExp(`"${APP_ID}"`));
    await app.waitForPage(
      `const overlay = document.getElementById('setup-overlay'); return overlay && !overlay.classList.contains('hidden')`,
    );
  } finally {
    await app.quit();
  }
});

test('the metainfo shows the README screenshots and a release entry for this version', async () => {
  const metainfo = fs.readFileSync(
    path.join(root, 'usr/share/metainfo', `${APP_ID}.metainfo.xml`),
    'utf8',
  );
  const readme = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8');
  const shown = [...readme.matchAll(/!\[[^\]]*\]\((docs\/screenshot-[^)]+\.png)\)/g)].map(
    (match) => match[1],
  );
  const images = [
    ...metainfo.matchAll(/<image type="source" width="(\d+)" height="(\d+)">([^<]+)<\/image>/g),
  ];
  assert.ok(images.length > 0, 'the metainfo has screenshots');
  // Pictures the README shows, published under their own names, with their true sizes.
  for (const [, width, height, url] of images) {
    assert.match(url, /^https:\/\//);
    const file = shown.find((shownFile) => path.basename(shownFile) === path.basename(url));
    assert.ok(file, `${url} is one of the README's screenshots`);
    const { stdout } = await run('identify', ['-format', '%w %h', path.join(ROOT, file)]);
    assert.equal(stdout.trim(), `${width} ${height}`, url);
  }
  const version = (await run('dpkg-deb', ['-f', deb, 'Version'])).stdout.trim();
  const releases = [...metainfo.matchAll(/<release version="([^"]+)" date="([^"]+)"/g)];
  // Newest first: the package's own version heads the list.
  assert.equal(releases[0]?.[1], version);
  assert.match(metainfo, /<content_rating type="oars-1\.1"/);
});

test('the package holds the manual page', async () => {
  const page = zlib
    .gunzipSync(fs.readFileSync(path.join(root, 'usr/share/man/man1/slantfors.1.gz')))
    .toString('utf8');
  assert.match(page, /^\.TH SLANTFORS "1" /m);
  assert.ok(page.includes('\\-\\-version'));
});
