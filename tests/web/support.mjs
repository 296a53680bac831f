// What the browser tests share: the built site served on 127.0.0.1, headless
// Chromium, and the page's console.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {dirname, extname, join, normalize, resolve} from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repository = resolve(here, '../..');
export const siteDir = resolve(process.env.KALVENDROME_SITE || join(repository, 'build-web/site'));
export const simulator = resolve(process.env.KALVENDROME_SIM || join(repository, 'build/src/hosts/sim/kalvendrome-sim'));

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// A static server of the site folder, as any static host would be.
export async function serveSite(folder = siteDir) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = normalize(join(folder, path));
    if (!file.startsWith(folder)) file = join(folder, 'missing');
    if (path.endsWith('/')) file = join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done))};
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found (set CHROMIUM)');
}

export async function launchChromium(extraArguments = []) {
  // A container's small /dev/shm must not crash the browser.
  const args = ['--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage', ...extraArguments];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({executablePath: findChromium(), args});
}

// The site served and Chromium started before a test file's tests, both
// stopped after them: the fields are set once the tests run.
export function siteAndBrowser() {
  const shared = {site: null, browser: null};
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchChromium();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}

// The screens the tests play on: a phone held upright and across, and a
// desktop.
export const phonePortrait = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, deviceScaleFactor: 3};
export const phoneLandscape = {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 3};
export const desktop = {viewport: {width: 1366, height: 768}};

// Every layout shift of the context's pages from their first paint on,
// summed by layoutShift (after input too, which the browser's own measure
// leaves out).
export async function watchLayoutShifts(context) {
  await context.addInitScript(() => {
    window.layoutShifts = [];
    new PerformanceObserver((list) => window.layoutShifts.push(...list.getEntries().map((entry) => entry.value)))
      .observe({type: 'layout-shift', buffered: true});
  });
}
export const layoutShift = (page) => page.evaluate(() => window.layoutShifts.reduce((sum, value) => sum + value, 0));

// A page whose console lines are kept, in order.
export async function openPage(context, url) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push('page error: ' + error.message));
  await page.goto(url);
  return {page, lines};
}

// The log's lines without their times: "key 13", "tone 900", ... (what
// the screen says, its screen lines, is log.test.mjs's business).
export const events = (lines) => lines.filter((line) => /^\d+ [a-z]/.test(line) && !/^\d+ screen( |$)/.test(line))
  .map((line) => line.replace(/^\d+ /, ''));

export async function untilLogged(lines, wanted, timeout = 10_000) {
  const start = Date.now();
  while (!events(lines).includes(wanted)) {
    if (Date.now() - start > timeout) assert.fail(`"${wanted}" never logged; the log: ${events(lines).join(', ')}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// Waits until the program has shown its title a second time: a new game
// began after the end. `failure` says what should have started it.
export async function untilNewGame(lines, failure, timeout = 10_000) {
  const start = Date.now();
  while (events(lines).filter((line) => line === 'graphics 3').length < 2) {
    assert.ok(Date.now() - start < timeout, failure);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// A touch at a fraction of an element's width and height.
export async function tapAt(page, selector, across = 0.5, down = 0.5) {
  const box = await page.locator(selector).boundingBox();
  await page.touchscreen.tap(box.x + box.width * across, box.y + box.height * down);
}

// Taps as a player gives them: the first once the title asks for a key,
// the rest once the dialog shows (until then a tap is still Space).
export async function tapToWhitesTurn(page, lines, tap) {
  await untilLogged(lines, 'graphics 3');
  await page.waitForTimeout(1100);
  await tap();
  await untilLogged(lines, 'text');
  for (let count = 1; count < 8; ++count) await tap();
  await untilLogged(lines, 'graphics 15');
}

// The simulator's log and pictures for a key script.
// clockOriginSeconds: what the clock reads as the program starts.
export function simulate(script, shotsDir, programArguments = [], clockOriginSeconds = 0, logPath = null) {
  try {
    execFileSync(simulator, ['--keys', script, '--shots', shotsDir, '--clock-origin', String(clockOriginSeconds),
      ...(logPath ? ['--log', logPath] : []), '--', ...programArguments], {stdio: 'pipe'});
  } catch (error) {
    if (error.status === undefined || error.status === null) throw error;
  }
}

// Clicks one of the page's controls: on a touch screen's table view they
// are behind the menu button, and take taps only once the menu has stood
// half a second.
export async function clickControl(page, selector) {
  if (await page.isVisible('#menu-button') && !(await page.isVisible(selector))) {
    await page.click('#menu-button');
    await page.waitForTimeout(600);
  }
  await page.click(selector);
}
