// The pair of Syncthing instances the two-computer tests keep a year folder in
// step with: it stays on loopback, carries a change across, and leaves
// Syncthing's own conflict copy when both sides changed the file offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { checkSyncConfig, startSyncPair } from './syncthing.js';

const YEAR_FILE = 'slantfors-2026.json';
const CONFLICT_COPY = /^slantfors-2026\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}\.json$/;

let root;
let pair;

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-sync-'));
  pair = await startSyncPair({ root });
});

after(async () => {
  await pair?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const configOf = (name) => fs.readFileSync(pair.instance(name).configFile, 'utf8');
// Null for a file Syncthing renamed away between the listing and the read.
function textOrNull(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null;
  }
}

// Without Syncthing's own dot files: its folder marker and the temporary files
// a pull writes before renaming them into place.
const listing = (folder) => fs.readdirSync(folder).filter((name) => !name.startsWith('.'));

test('the configuration the pair runs with stays on loopback', () => {
  for (const name of ['a', 'b']) assert.doesNotThrow(() => checkSyncConfig(configOf(name)));
});

const unsafeChanges = [
  {
    what: 'a public announce server',
    change: (xml) =>
      xml.replace(
        /<globalAnnounceServer>[^<]*</,
        '<globalAnnounceServer>https://192.0.2.10:8443/<',
      ),
    fault: /globalAnnounceServer https:\/\/192\.0\.2\.10:8443\/ is not on 127\.0\.0\.1/,
  },
  {
    what: 'the default announce servers',
    change: (xml) => xml.replace(/<globalAnnounceServer>[^<]*</, '<globalAnnounceServer>default<'),
    fault: /globalAnnounceServer default is not on 127\.0\.0\.1/,
  },
  {
    what: 'a listen address on every interface',
    change: (xml) => xml.replace(/<listenAddress>[^<]*</, '<listenAddress>tcp://0.0.0.0:22101<'),
    fault: /listenAddress tcp:\/\/0\.0\.0\.0:22101 is not on 127\.0\.0\.1/,
  },
  {
    what: 'a peer found by discovery',
    change: (xml) => xml.replace(/<address>tcp:[^<]*</, '<address>dynamic<'),
    fault: /address dynamic is not on 127\.0\.0\.1/,
  },
  {
    what: 'relays on',
    change: (xml) => xml.replace('<relaysEnabled>false<', '<relaysEnabled>true<'),
    fault: /relaysEnabled is true/,
  },
  {
    what: 'usage reporting accepted',
    change: (xml) => xml.replace('<urAccepted>-1<', '<urAccepted>3<'),
    fault: /urAccepted is 3/,
  },
  {
    what: 'no word on crash reports',
    change: (xml) => xml.replace(/\s*<crashReportingEnabled>false<\/crashReportingEnabled>/, ''),
    fault: /crashReportingEnabled is missing/,
  },
];

test('a configuration that could reach beyond loopback fails the check', () => {
  const safe = configOf('a');
  for (const { what, change, fault } of unsafeChanges) {
    const unsafe = change(safe);
    assert.notEqual(unsafe, safe, `${what}: the change applies`);
    assert.throws(() => checkSyncConfig(unsafe), fault, what);
  }
});

test('the instances have no network but loopback', () => {
  const inside = (...command) =>
    execFileSync('nsenter', [`--net=/proc/${pair.namespacePid}/ns/net`, '--', ...command], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    });
  const links = inside('ip', '-o', 'link').trim().split('\n');
  assert.deepEqual(
    links.map((line) => line.split(':')[1].trim()),
    ['lo'],
  );
  const addresses = inside('ip', '-o', 'addr').trim().split('\n');
  assert.ok(
    addresses.every((line) => / lo /.test(line)),
    addresses.join('\n'),
  );
  assert.throws(
    () => inside('ip', 'route', 'get', '192.0.2.1'),
    /unreachable/i,
    'no route leaves the namespace',
  );
  for (const name of ['a', 'b'])
    assert.equal(
      fs.readlinkSync(`/proc/${pair.instance(name).pid}/ns/net`),
      fs.readlinkSync(`/proc/${pair.namespacePid}/ns/net`),
      `Syncthing ${name} runs in the private namespace`,
    );
});

test('a file written in folder a arrives in folder b with the same bytes', async () => {
  const year = JSON.stringify({ year: 2026, months: { jan: { note: 'första' } } });
  const started = Date.now();
  fs.writeFileSync(path.join(pair.folders[0], YEAR_FILE), year);
  const arrived = await pair.waitInSync(YEAR_FILE, { bytes: year, timeout: 20000 });
  console.log(`a → b in ${Date.now() - started} ms`);
  assert.equal(`${arrived}`, year);
});

test('a change made while a is off reaches a when it is back', async () => {
  await pair.stop('a');
  const whileAway = JSON.stringify({ year: 2026, note: 'medan a var borta' });
  fs.writeFileSync(path.join(pair.folders[1], YEAR_FILE), whileAway);
  await sleep(1000);
  assert.notEqual(fs.readFileSync(path.join(pair.folders[0], YEAR_FILE), 'utf8'), whileAway);
  const started = Date.now();
  await pair.start('a');
  await pair.waitInSync(YEAR_FILE, { bytes: whileAway, timeout: 20000 });
  console.log(`b → a after a's restart in ${Date.now() - started} ms`);
});

test('both sides changing the file while b is off leaves a conflict copy', async () => {
  const [folderA, folderB] = pair.folders;
  const original = JSON.stringify({ year: 2026, side: 'both' });
  fs.writeFileSync(path.join(folderA, YEAR_FILE), original);
  await pair.waitInSync(YEAR_FILE, { bytes: original, timeout: 20000 });

  const configBefore = configOf('b');
  await pair.stop('b');
  const fromA = JSON.stringify({ year: 2026, side: 'a' });
  const fromB = JSON.stringify({ year: 2026, side: 'b' });
  fs.writeFileSync(path.join(folderA, YEAR_FILE), fromA);
  fs.writeFileSync(path.join(folderB, YEAR_FILE), fromB);
  const started = Date.now();
  await pair.start('b');
  await pair.waitConnected();
  assert.equal(configOf('b'), configBefore, 'b comes back with its configuration');
  const ownIds = fs.readFileSync(pair.instance('b').logFile, 'utf8').match(/My ID: \S+/g);
  assert.deepEqual(ownIds, [`My ID: ${pair.ids.b}`, `My ID: ${pair.ids.b}`], 'and its identity');

  const texts = () =>
    pair.folders.flatMap((folder) =>
      listing(folder).map((name) => textOrNull(path.join(folder, name))),
    );
  const copies = () => pair.folders.flatMap(listing).filter((name) => CONFLICT_COPY.test(name));
  const end = Date.now() + 40000;
  while (!(copies().length > 0 && texts().includes(fromA) && texts().includes(fromB))) {
    if (Date.now() > end)
      assert.fail(`no conflict copy: a ${listing(folderA)}, b ${listing(folderB)}`);
    await sleep(200);
  }
  console.log(`conflict copy ${copies()[0]} after ${Date.now() - started} ms`);
  const copyOwner = copies()[0].match(/-([A-Z0-9]{7})\.json$/)[1];
  assert.ok(
    Object.values(pair.ids).some((id) => id.startsWith(copyOwner)),
    'the copy names one of the two devices',
  );
});
