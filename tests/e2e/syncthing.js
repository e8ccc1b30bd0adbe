// Two Syncthing instances that keep two folders in step, as two computers
// would keep one year folder. Both run in one private network namespace that
// has nothing but loopback; the test process and the apps stay outside and
// share only the file system with them. The namespace is held open by a
// sleeping process so that one instance can be stopped and started again
// (an offline computer) while the other keeps running.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export const SYNC_FOLDER_ID = 'slantfors-year';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Inside the private namespace every port is free, so they can be fixed.
const LISTEN_PORTS = { a: 22101, b: 22102 };
const listenAddressOf = (name) => `tcp://127.0.0.1:${LISTEN_PORTS[name]}`;

const ENGINE_ENV = {
  STNODEFAULTFOLDER: '1',
  STNOUPGRADE: '1',
  STNORESTART: '1',
  // Runs the engine itself, not a monitor that starts it in a process group of
  // its own: the pid spawned is then the one to stop, and a killed one leaves
  // no engine behind that holds the database.
  STMONITORED: 'yes',
};

// ---- the configuration check -------------------------------------------------

// Options whose default would reach outside this machine or phone home.
const REQUIRED_OPTIONS = [
  ['globalAnnounceEnabled', 'false'],
  ['localAnnounceEnabled', 'false'],
  ['relaysEnabled', 'false'],
  ['natEnabled', 'false'],
  ['announceLANAddresses', 'false'],
  ['urAccepted', '-1'],
  ['autoUpgradeIntervalH', '0'],
  ['crashReportingEnabled', 'false'],
  ['startBrowser', 'false'],
];

// Elements that hold an address or a server. Words such as "default" or
// "dynamic" stand for public servers and discovery, so only an empty value or
// one on 127.0.0.1 passes.
const ADDRESS_ELEMENTS = [
  'listenAddress',
  'globalAnnounceServer',
  'stunServer',
  'address',
  'localAnnounceMCAddr',
  'urURL',
  'releasesURL',
  'crashReportingURL',
];

const valuesOf = (xml, element) =>
  [...xml.matchAll(new RegExp(`<${element}(?:\\s[^>]*)?>([^<]*)</${element}>`, 'g'))].map((match) =>
    match[1].trim(),
  );

function hostOf(address) {
  const rest = address.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
  const bracketed = rest.match(/^\[([^\]]*)\]/);
  return bracketed ? bracketed[1] : rest.split(/[:/]/)[0];
}

const isLoopback = (address) => hostOf(address) === '127.0.0.1';

function optionFaults(xml) {
  return REQUIRED_OPTIONS.flatMap(([name, wanted]) => {
    const values = valuesOf(xml, name);
    if (values.length === 0) return [`${name} is missing (its default is not ${wanted})`];
    return values.filter((value) => value !== wanted).map((value) => `${name} is ${value}`);
  });
}

function addressFaults(xml) {
  const named = ADDRESS_ELEMENTS.flatMap((element) =>
    valuesOf(xml, element)
      .filter((value) => value !== '' && !isLoopback(value))
      .map((value) => `${element} ${value} is not on 127.0.0.1`),
  );
  // Anything URL-like the list above does not know of yet.
  const urls = [...xml.matchAll(/[a-z][a-z0-9+.-]*:\/\/[^<\s"]+/gi)]
    .map((match) => match[0])
    .filter((url) => !isLoopback(url))
    .map((url) => `${url} is not on 127.0.0.1`);
  const listens = valuesOf(xml, 'listenAddress').filter((value) => value !== '');
  const none = listens.length === 0 ? ['no listenAddress on 127.0.0.1'] : [];
  return [...new Set([...named, ...urls, ...none])];
}

/** What in a config.xml text could reach beyond loopback; empty when nothing. */
export function syncConfigFaults(xml) {
  return [...optionFaults(xml), ...addressFaults(xml)];
}

/** Throws, naming every fault, unless the config.xml text stays on loopback. */
export function checkSyncConfig(xml) {
  const faults = syncConfigFaults(xml);
  if (faults.length > 0) throw new Error(`unsafe Syncthing configuration: ${faults.join('; ')}`);
}

// ---- writing the configuration -------------------------------------------------

function setElement(xml, element, value) {
  const pattern = new RegExp(`(<${element}(?:\\s[^>]*)?>)[^<]*(</${element}>)`, 'g');
  if (!pattern.test(xml)) throw new Error(`generated config has no <${element}>`);
  return xml.replace(pattern, (_, open, close) => `${open}${value}${close}`);
}

function setAttribute(element, attribute, value) {
  const pattern = new RegExp(`(\\s${attribute}=")[^"]*(")`);
  if (!pattern.test(element)) throw new Error(`generated element has no ${attribute}`);
  return element.replace(pattern, `$1${value}$2`);
}

function sectionOf(xml, pattern, what) {
  const match = xml.match(pattern);
  if (!match) throw new Error(`generated config has no ${what}`);
  return match[0];
}

const escapeXml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

const OPTIONS = [
  ...REQUIRED_OPTIONS,
  ['globalAnnounceServer', ''],
  ['stunServer', ''],
  ['localAnnounceMCAddr', ''],
  ['urURL', ''],
  ['urSeen', '1000'],
  ['releasesURL', ''],
  ['crashReportingURL', ''],
  // A restarted instance dials its peer at once; this is for the other side.
  ['reconnectionIntervalS', '2'],
];

// Only b dials. When both dial at once, each side's single connection handler
// waits on the hello of its own outgoing connection while the other's waits
// on it, and nothing moves for the 20 s hello timeout.
const DIALER = 'b';

// The generated device entry, made into the entry that instance `self` keeps
// for `name`: with an address to dial only on the dialing side.
function deviceEntry(template, { id, name, self }) {
  let entry = setAttribute(template, 'id', id);
  entry = setAttribute(entry, 'name', name);
  const dialed = name === self || self === DIALER;
  return setElement(entry, 'address', dialed ? listenAddressOf(name) : '');
}

// The generated default folder, made into the shared one: both devices, quick
// to notice a change, and every conflict kept as a copy as the app must see.
function folderEntry(template, { folderPath, ids }) {
  let entry = template;
  for (const [attribute, value] of [
    ['id', SYNC_FOLDER_ID],
    ['label', SYNC_FOLDER_ID],
    ['path', escapeXml(folderPath)],
    ['type', 'sendreceive'],
    ['rescanIntervalS', '10'],
    ['fsWatcherEnabled', 'true'],
    ['fsWatcherDelayS', '1'],
  ])
    entry = setAttribute(entry, attribute, value);
  const devices = ids
    .map(
      (id) =>
        `<device id="${id}" introducedBy=""><encryptionPassword></encryptionPassword></device>`,
    )
    .join('');
  entry = entry.replace(/<device\s[\s\S]*?<\/device>/, devices);
  entry = setElement(entry, 'maxConflicts', '-1');
  return setElement(entry, 'copyOwnershipFromParent', 'false');
}

/**
 * The config.xml text for instance `name` of the pair, made from the one
 * `syncthing generate` wrote: loopback only, nothing announced or reported,
 * no GUI, the peer known by address and one folder shared with it.
 */
function pairConfig(generated, { name, ids, folderPath }) {
  let xml = generated;
  for (const [option, value] of OPTIONS) xml = setElement(xml, option, value);
  xml = setElement(xml, 'listenAddress', listenAddressOf(name));
  // The defaults' template device would otherwise be found by discovery.
  xml = xml.replace(/<address>dynamic<\/address>/g, '<address></address>');
  xml = xml.replace(/<gui enabled="true"/, '<gui enabled="false"');

  const ownDevice = sectionOf(xml, /^ {4}<device\s[\s\S]*?<\/device>\n/m, 'own device');
  const folderTemplate = sectionOf(
    sectionOf(xml, /<defaults>[\s\S]*<\/defaults>/, 'defaults'),
    /<folder\s[\s\S]*?<\/folder>/,
    'default folder',
  );
  const devices = ['a', 'b'].map((each) =>
    deviceEntry(ownDevice, { id: ids[each], name: each, self: name }),
  );
  const folder = `    ${folderEntry(folderTemplate, { folderPath, ids: [ids.a, ids.b] })}\n`;
  return xml.replace(ownDevice, [folder, ...devices].join(''));
}

// ---- the namespace -------------------------------------------------------------

const netnsOf = (pid) => fs.readlinkSync(`/proc/${pid}/ns/net`);

// A process that holds a network namespace with only loopback, brought up.
async function holdNamespace() {
  const child = spawn(
    'unshare',
    ['--net', '--', 'sh', '-c', 'ip link set lo up && echo up && exec sleep infinity'],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let complaints = '';
  child.stderr.on('data', (chunk) => (complaints += chunk));
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('error', reject);
    child.once('exit', (code) =>
      reject(new Error(`network namespace ended with ${code}: ${complaints}`)),
    );
  });
  child.stdout.destroy();
  child.stderr.destroy();
  const netns = netnsOf(child.pid);
  if (netns === netnsOf(process.pid)) {
    child.kill('SIGKILL');
    throw new Error("unshare left the holder in this process's network");
  }
  return { pid: child.pid, netns, process: child };
}

// Until Node has seen the holder end, its pid cannot belong to anyone else, so
// /proc/<pid>/ns/net is still the private namespace and never this host's.
const isHeld = (holder) => holder.process.exitCode === null && holder.process.signalCode === null;

// Every process in the namespace, whatever started it.
function endNamespace(holder) {
  if (!isHeld(holder)) return;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (netnsOf(entry) === holder.netns) process.kill(Number(entry), 'SIGKILL');
    } catch {
      // It ended meanwhile.
    }
  }
}

function insideNamespace(holder, command) {
  if (!isHeld(holder)) throw new Error('the private network namespace has ended');
  return ['nsenter', [`--net=/proc/${holder.pid}/ns/net`, '--', ...command]];
}

// ---- one instance ----------------------------------------------------------------

function engineEnv(home) {
  return { PATH: process.env.PATH, HOME: home, ...ENGINE_ENV };
}

function generateHome(holder, home) {
  const [command, args] = insideNamespace(holder, ['syncthing', 'generate', `--home=${home}`]);
  execFileSync(command, args, { env: engineEnv(home), stdio: 'ignore' });
  const xml = fs.readFileSync(path.join(home, 'config.xml'), 'utf8');
  return { xml, id: xml.match(/<device id="([A-Z0-9-]+)"/)[1] };
}

function makeInstance({ holder, name, home }) {
  const logFile = `${home}.log`;
  const configFile = path.join(home, 'config.xml');
  let running = null;

  const logSince = (offset) => {
    try {
      return fs.readFileSync(logFile, 'utf8').slice(offset);
    } catch {
      return '';
    }
  };

  async function waitForLog(pattern, { offset, timeout, what }) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      const text = logSince(offset);
      if (pattern.test(text)) return;
      if (!running) throw new Error(`Syncthing ${name} ended before ${what}:\n${text}`);
      await sleep(100);
    }
    throw new Error(`Syncthing ${name}: timed out waiting for ${what}:\n${logSince(offset)}`);
  }

  return {
    name,
    home,
    logFile,
    configFile,
    get running() {
      return running !== null;
    },
    get pid() {
      return running?.pid ?? null;
    },

    /** Starts it and waits until it has scanned its folder. */
    async start({ timeout = 20000 } = {}) {
      if (running) throw new Error(`Syncthing ${name} is already running`);
      checkSyncConfig(fs.readFileSync(configFile, 'utf8'));
      const offset = fs.existsSync(logFile) ? fs.statSync(logFile).size : 0;
      const log = fs.openSync(logFile, 'a');
      const [command, args] = insideNamespace(holder, [
        'syncthing',
        'serve',
        `--home=${home}`,
        '--no-browser',
        '--no-restart',
        '--no-upgrade',
        '--no-default-folder',
      ]);
      const child = spawn(command, args, { env: engineEnv(home), stdio: ['ignore', log, log] });
      fs.closeSync(log);
      running = child;
      child.once('exit', () => {
        if (running === child) running = null;
      });
      await waitForLog(/Completed initial scan/, { offset, timeout, what: 'its first scan' });
    },

    /** Stops it as a computer that is shut down; its home stays as it was. */
    async stop({ signal = 'SIGTERM', timeout = 10000 } = {}) {
      const child = running;
      if (!child) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill(signal);
      const late = setTimeout(() => child.kill('SIGKILL'), timeout);
      await ended;
      clearTimeout(late);
    },

    /** Waits until its log shows a connection to the other instance that still holds. */
    async waitConnected({ timeout = 20000 } = {}) {
      const end = Date.now() + timeout;
      while (Date.now() < end) {
        const events =
          logSince(0).match(
            /Established secure connection|Lost primary connection|Connection to .* closed/g,
          ) ?? [];
        if (events.at(-1) === 'Established secure connection') return;
        if (!running) throw new Error(`Syncthing ${name} is not running`);
        await sleep(100);
      }
      throw new Error(`Syncthing ${name}: timed out waiting for a connection:\n${logSince(0)}`);
    },
  };
}

// ---- the pair --------------------------------------------------------------------

const sameBytes = (one, other) => one !== null && other !== null && one.equals(other);

function readOrNull(file) {
  try {
    return fs.readFileSync(file);
  } catch {
    return null;
  }
}

/**
 * Two Syncthing instances, a and b, with homes root/a and root/b, that keep
 * root/a-folder and root/b-folder in step. Both are running and connected
 * when it resolves.
 */
export async function startSyncPair({ root }) {
  const holder = await holdNamespace();
  const instances = {};
  const onExit = () => endNamespace(holder);
  process.on('exit', onExit);
  try {
    const folders = ['a', 'b'].map((name) => path.join(root, `${name}-folder`));
    const homes = ['a', 'b'].map((name) => path.join(root, name));
    const generated = { a: generateHome(holder, homes[0]), b: generateHome(holder, homes[1]) };
    const ids = { a: generated.a.id, b: generated.b.id };
    ['a', 'b'].forEach((name, index) => {
      fs.mkdirSync(folders[index], { recursive: true });
      const xml = pairConfig(generated[name].xml, { name, ids, folderPath: folders[index] });
      checkSyncConfig(xml);
      fs.writeFileSync(path.join(homes[index], 'config.xml'), xml);
      instances[name] = makeInstance({ holder, name, home: homes[index] });
    });
    // a, which only listens, first, so that b's first dial finds it: a failed
    // dial is tried again only some seconds later.
    for (const name of ['a', 'b']) await instances[name].start();
    const pair = makePair({ holder, instances, folders, homes, ids, onExit });
    await pair.waitConnected();
    return pair;
  } catch (error) {
    onExit();
    process.off('exit', onExit);
    throw error;
  }
}

function makePair({ holder, instances, folders, homes, ids, onExit }) {
  const instanceNamed = (name) => {
    if (!instances[name]) throw new Error(`no Syncthing instance named ${name}`);
    return instances[name];
  };
  return {
    folders,
    homes,
    /** Device ids by instance name; a conflict copy's name ends in 7 of them. */
    ids,
    /** The pid that holds the private namespace: /proc/<pid>/ns/net. */
    namespacePid: holder.pid,
    instance: instanceNamed,
    start: (name, options) => instanceNamed(name).start(options),
    stop: (name, options) => instanceNamed(name).stop(options),

    /** Waits until both instances are connected to each other. */
    async waitConnected(options) {
      await Promise.all(Object.values(instances).map((each) => each.waitConnected(options)));
    },

    /**
     * Waits until the file exists in both folders with the same bytes (with
     * these bytes, when given) and returns them.
     */
    async waitInSync(relativeName, { timeout = 30000, bytes } = {}) {
      const wanted = bytes === undefined ? null : Buffer.from(bytes);
      const end = Date.now() + timeout;
      let copies;
      while (Date.now() < end) {
        copies = folders.map((folder) => readOrNull(path.join(folder, relativeName)));
        if (sameBytes(copies[0], copies[1]) && (!wanted || wanted.equals(copies[0])))
          return copies[0];
        await sleep(100);
      }
      const shown = copies.map((copy) => (copy === null ? 'missing' : JSON.stringify(`${copy}`)));
      throw new Error(
        `${relativeName} not in step after ${timeout} ms: a ${shown[0]}, b ${shown[1]}`,
      );
    },

    /** Stops both instances and the namespace; every file stays. */
    async close() {
      await Promise.all(Object.values(instances).map((instance) => instance.stop()));
      endNamespace(holder);
      process.off('exit', onExit);
    },
  };
}

// Closes each app as the menu's Quit does (SIGTERM reaches the right one of
// two windows on one display, its last change written), then the pair.
export async function closeWithApps(pair, apps) {
  try {
    for (const app of Object.values(apps)) {
      await app.quit({ how: 'SIGTERM' }).catch(() => app.endSession());
    }
  } finally {
    await pair?.close();
  }
}
