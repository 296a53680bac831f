// Announcements in the page (args=--announce): the polite live region, the
// clocks as timers named by their players, the read key that leaves the
// turn running, and the browser's speech behind the Speech control.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {launchChromium, openPage, serveSite} from './support.mjs';

let site;
let browser;
before(async () => {
  site = await serveSite();
  browser = await launchChromium();
});
after(async () => {
  await browser.close();
  await site?.close();
});

const events = (lines) => lines.filter((line) => /^\d+ [a-z]/.test(line)).map((line) => line.replace(/^\d+ /, ''));

async function until(check, what, timeout = 10_000) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeout) assert.fail(`${what} never came`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// Speech as the page uses it, recorded: what it spoke and what it dropped.
function recordSpeech() {
  window.spoken = [];
  const speech = {
    speak: (utterance) => window.spoken.push(utterance.text),
    cancel: () => window.spoken.push('(cancel)'),
  };
  Object.defineProperty(window, 'speechSynthesis', {value: speech, configurable: true});
}

// The dialog with one minute for White and two for Black, no options.
async function startGame(page, lines) {
  await until(() => events(lines).includes('graphics 3'), 'the title');
  await page.waitForTimeout(1100);
  await page.keyboard.press('Enter');
  for (const answer of ['0', '1', '0', '2']) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await page.keyboard.type('nn');
  await page.keyboard.press('Space');
  await until(() => events(lines).includes('graphics 15'), 'play');
}

test('the live region, the timers and the read key', {timeout: 60_000}, async () => {
  const context = await browser.newContext();
  await context.addInitScript(recordSpeech);
  const {page, lines} = await openPage(context, site.url + '?log=1&args=--announce');
  const latest = page.locator('#announcement');
  assert.equal(await latest.getAttribute('aria-live'), 'polite');
  await until(async () => (await latest.textContent()) === 'PRESS A KEY', 'the title\'s announcement');
  await startGame(page, lines);
  await until(async () => (await latest.textContent()) === 'Move 1. White, 1 minute', 'White\'s turn');
  const white = page.getByRole('timer', {name: 'White\'s time'});
  const black = page.getByRole('timer', {name: 'Black\'s time'});
  await until(async () => (await white.textContent()) === 'White 00:00:59, running', 'White\'s clock running');
  assert.equal(await black.textContent(), '');
  // The read key reads both clocks and reaches neither the program nor
  // the turn.
  await page.keyboard.press('c');
  await until(async () => /^Move 1\. White 5\d seconds, running\. Black not started\.$/.test(await latest.textContent()),
    'the reading of the clocks');
  assert.equal(events(lines).includes('key 99'), false);
  assert.ok(events(lines).some((line) => /^say "Move 1\. White 5\d seconds, running/.test(line)), events(lines).join('\n'));
  await page.keyboard.press('Space');
  await until(async () => (await latest.textContent()) === 'Black, 2 minutes', 'Black\'s turn');
  await until(async () => /^Black 00:01:5\d, running$/.test(await black.textContent()), 'Black\'s clock running');
  assert.match(await white.textContent(), /^White 00:00:5\d$/);
  // With the Speech control on, each announcement is spoken, and what was
  // still queued is dropped first.
  assert.deepEqual(await page.evaluate(() => window.spoken), []);
  await page.click('#speech');
  assert.equal(await page.getAttribute('#speech', 'aria-pressed'), 'true');
  await page.keyboard.press('C');
  await until(() => page.evaluate(() => window.spoken.length >= 2), 'speech');
  const spoken = await page.evaluate(() => window.spoken);
  assert.equal(spoken[0], '(cancel)');
  assert.match(spoken[1], /^Move 1\. White 5\d seconds\. Black 1 minute 5\d seconds, running\.$/);
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});

test('without --announce: no region, no timers, and c ends the turn; the Announce control turns it on', {timeout: 60_000}, async () => {
  const context = await browser.newContext();
  await context.addInitScript(recordSpeech);
  const {page, lines} = await openPage(context, site.url + '?log=1');
  await startGame(page, lines);
  assert.equal(await page.locator('#announcements').count(), 0);
  assert.equal(await page.getByRole('timer').count(), 0);
  await page.keyboard.press('c');
  await until(() => events(lines).includes('key 99'), 'the c key');
  assert.equal(events(lines).some((line) => line.startsWith('say')), false);
  assert.equal(await page.getAttribute('#announce', 'aria-pressed'), 'false');
  page.on('dialog', (dialog) => dialog.accept());
  await page.click('#announce');
  await page.waitForURL(/args=--announce/);
  await until(async () => (await page.locator('#announcement').count()) === 1, 'the live region');
  assert.equal(await page.getAttribute('#announce', 'aria-pressed'), 'true');
  await context.close();
});
