// The page with a real screen reader: Orca in its default mode and a
// visible Chromium under Xvfb, the keys typed through the X server as a
// player types them, so that Orca sees each one first and keeps those it
// wants for itself. The dialog's answers (one minute for White, two for
// Black) must reach the clock and start the game with them; the live
// region is read (the controls' hint, the read key's answer); F6 reaches
// the controls, where Tab moves on, and comes back, and the clock has the
// keys again.
// Run by orca_live.sh, which gives it an X server and the session and
// accessibility buses; DISPLAY and DBUS_SESSION_BUS_ADDRESS say where.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {chromium} from 'playwright-core';
import {speechStandIn} from './ssip_stand_in.mjs';
import {events, findChromium, serveSite, siteDir} from './support.mjs';

const work = mkdtempSync(join(tmpdir(), 'kalvendrome-orca-'));
const debugFile = join(work, 'orca-debug.txt');
const orcaTail = () => {
  try {
    return readFileSync(debugFile, 'utf8').split('\n').slice(-40).join('\n');
  } catch {
    return '(no debug output)';
  }
};

async function until(check, what, timeoutMs, context = () => '') {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeoutMs) assert.fail(`${what} never came. ${context()}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

const speech = await speechStandIn(join(work, 'speech.sock'));
const heard = () => `Orca said:\n${speech.spoken.join('\n')}`;
const said = (pattern) => speech.spoken.some((text) => pattern.test(text));
// Its own settings folders, and speech through the stand-in.
const orca = spawn('orca', ['--debug-file', debugFile], {
  env: {
    ...process.env, XDG_CONFIG_HOME: join(work, 'config'), XDG_DATA_HOME: join(work, 'data'),
    XDG_CACHE_HOME: join(work, 'cache'), SPEECHD_ADDRESS: `unix_socket:${join(work, 'speech.sock')}`,
    LANG: 'C.UTF-8', LANGUAGE: 'en',
  },
  stdio: ['ignore', 'pipe', 'pipe'],
});
let orcaOutput = '';
for (const stream of [orca.stdout, orca.stderr]) stream.on('data', (chunk) => { orcaOutput += chunk; });
const orcaExit = new Promise((done) => orca.on('exit', done));
// Orca refuses to start while another of this user's runs: that one must
// be gone, not merely told to go.
async function stopOrca() {
  if (orca.exitCode !== null || orca.signalCode !== null) return;
  orca.kill();
  const timer = setTimeout(() => orca.kill('SIGKILL'), 5000);
  await orcaExit;
  clearTimeout(timer);
}
const site = await serveSite(siteDir);
let browser = null;
let failed = false;
try {
  await until(() => {
    assert.equal(orca.exitCode, null, `Orca ended at once: ${orcaOutput}`);
    return said(/^Screen reader on\.$/);
  }, 'Orca\'s "Screen reader on"', 30_000, () => `${heard()}\n${orcaOutput}\n${orcaTail()}`);
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: false,
    args: ['--force-renderer-accessibility', '--disable-dev-shm-usage', '--window-position=0,0',
      '--window-size=1000,800', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  const context = await browser.newContext({viewport: null});
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.goto(site.url + '?log=1&args=--announce');
  await until(() => events(lines).includes('graphics 3'), 'the title', 20_000);
  // Orca has the page: it read it and took the focus's application in.
  await until(() => said(/Finished loading Kalvendrome/), 'Orca reading the page', 20_000, heard);
  await until(() => said(/^F6 moves between the clock and the page's controls\./), 'the controls\' hint', 20_000, heard);

  // Keys through the X server (XTEST), to the window with the X focus.
  const window = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'chromium']).toString()
    .trim().split('\n')[0];
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  const type = (...keys) => execFileSync('xdotool', ['key', '--delay', '200', ...keys]);
  type('Return');
  await until(() => events(lines).includes('text'), 'the dialog', 10_000, heard);
  type('0', 'Return', '1', 'Return', '0', 'Return', '2', 'Return', 'n', 'n', 'space');
  await until(() => events(lines).includes('graphics 15'), 'play', 20_000,
    () => `keys taken: ${events(lines).filter((line) => line.startsWith('key')).join(', ')}\n${heard()}`);
  const taken = () => events(lines).filter((line) => line.startsWith('key ')).map((line) => Number(line.slice(4)));
  assert.deepEqual(taken(), [13, 48, 13, 49, 13, 48, 13, 50, 13, 110, 110, 32], heard());
  // The game began with the answers: a minute for White (Black's time
  // shows from Black's first turn on).
  assert.match(await page.textContent('#white-time'), /^00:0[01]:\d\d$/);
  assert.ok(said(/^Focus mode$/), heard());

  // The read key's answer, read by Orca from the live region.
  type('c');
  await until(() => said(/^Move 1\. White (\d+ seconds|1 minute), running\. Black not started\.$/), 'the reading', 10_000, heard);
  // F6 to the controls, Tab on to the next one, F6 back. Orca 43 says
  // nothing as the focus leaves the application or comes back to it, and
  // back in it stays in browse mode, where Orca+A (Insert+A) gives the
  // keys to the clock again. Orca's own record tells when it has taken a
  // new focus in.
  const focusTaken = (what) => readFileSync(debugFile, 'utf8').split('\n')
    .filter((line) => line.includes('Changing locusOfFocus from') && line.includes(` to [${what}]. Notify:`)).length;
  const focusMoves = async (key, what) => {
    const before = focusTaken(what);
    type(key);
    await until(() => focusTaken(what) > before, `Orca taking in the focus on ${what}`, 10_000, orcaTail);
  };
  await focusMoves('F6', 'link | Chess clock');
  type('Tab');
  await until(() => said(/^Word Game Mode link/), 'the controls', 10_000, heard);
  const modesBefore = speech.spoken.filter((text) => text === 'Focus mode').length;
  await focusMoves('F6', 'embedded | Game clock');
  if (speech.spoken.filter((text) => text === 'Focus mode').length === modesBefore) {
    type('Insert+a');
    await until(() => speech.spoken.filter((text) => text === 'Focus mode').length > modesBefore, 'focus mode', 10_000, heard);
  }
  type('space');
  // Black's two minutes.
  await until(async () => /^00:(01:[0-5]\d|02:00)$/.test(await page.textContent('#black-time')), 'Black\'s turn', 10_000, heard);
  type('p');
  await until(() => taken().includes(112), 'the pause', 10_000, heard);
  assert.deepEqual(taken().slice(12), [32, 112], heard());
  console.log('orca_live: passed; Orca said:\n  ' + speech.spoken.join('\n  '));
} catch (error) {
  failed = true;
  console.error(error.message);
} finally {
  await browser?.close();
  await stopOrca();
  await site.close();
  await speech.close();
  // A failure keeps Orca's own account of it.
  if (failed) console.error(`orca_live: Orca's debug output is in ${debugFile}`);
  else rmSync(work, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
