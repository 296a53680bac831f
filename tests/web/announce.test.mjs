// Announcements in the page (args=--announce): the polite live region, the
// clocks as timers named by their players, the read key that leaves the
// turn running, and the browser's speech behind the Speech control.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {clickControl, openPage, phonePortrait, siteAndBrowser} from './support.mjs';

const shared = siteAndBrowser();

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
  const context = await shared.browser.newContext();
  await context.addInitScript(recordSpeech);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--announce');
  const latest = page.locator('#announcement');
  assert.equal(await latest.getAttribute('aria-live'), 'polite');
  await until(async () => (await latest.textContent()) === 'PRESS A KEY', 'the title\'s announcement');
  await startGame(page, lines);
  await until(async () => (await latest.textContent()) === 'Move 1. White, 1 minute. C reads both clocks', 'White\'s turn');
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

// Each text the live region is given, in order.
async function recordRegion(page) {
  await page.waitForSelector('#announcement', {state: 'attached'});
  await page.evaluate(() => {
    window.regionTexts = [];
    const region = document.getElementById('announcement');
    // Each text node put in, so two texts given in one go are both kept.
    new MutationObserver((records) => {
      for (const record of records) for (const node of record.addedNodes) window.regionTexts.push(node.textContent);
    }).observe(region, {childList: true});
  });
  return () => page.evaluate(() => window.regionTexts);
}

// Ten seconds each: the last five are counted in the live region, one
// text for each second the clock shows. The read key is answered at once:
// in a pause while it lasts, and in play on its own, naming the count
// given last, before the next one (a late answer comes with the next
// count, in one text). A key that itself comes late, past the next count,
// is answered so too: so it is tried at three counts. From the flag's fall
// on, the key ends the program.
test('the read key is answered at once, in a pause and in play', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--announce%20--time-control%3D10');
  const given = await recordRegion(page);
  const has = async (pattern) => (await given()).some((text) => pattern.test(text));
  await until(() => events(lines).includes('graphics 3'), 'the title');
  await page.waitForTimeout(1100);
  await page.keyboard.press('Enter');
  await page.keyboard.type('nn');
  await page.keyboard.press('Space');
  await until(() => has(/^Move 1\. White, 10 seconds\. C reads both clocks$/), 'White\'s turn');
  await page.keyboard.press('P');
  await until(() => has(/^Paused$/), 'the pause');
  await page.keyboard.press('c');
  await until(() => has(/^Move 1\. White \d+ seconds, paused\. Black not started\.$/), 'the reading in the pause');
  assert.equal(await has(/^Black, /), false);
  await page.keyboard.press('x');
  await until(() => has(/^Black, 10 seconds$/), 'Black\'s turn');
  let answered = false;
  for (const count of [5, 4, 3]) {
    await until(() => has(new RegExp(`^Black, ${count}($|\\. )`)), `the count of ${count}`);
    const before = (await given()).length;
    await page.keyboard.press('c');
    await until(() => has(new RegExp(`^Black, ${count - 1}($|\\. )`)), `the count of ${count - 1}`);
    const heard = (await given())[before];
    if (new RegExp(`^Move 1\\. White \\d+ seconds\\. Black ${count} seconds, running\\.$`).test(heard)) {
      answered = true;
      break;
    }
  }
  assert.ok(answered, (await given()).join('\n'));
  await until(() => has(/^Black out of time\. PRESS A KEY$/), 'the flag fall');
  await page.keyboard.press('c');
  await until(() => events(lines).includes('exit 1'), 'the end');
  assert.equal((await given()).at(-1), 'Black out of time. PRESS A KEY');
  assert.ok(events(lines).includes('key 99'), events(lines).join('\n'));
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});

test('without --announce: no region, no timers, and c ends the turn; the Announce control turns it on', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  await context.addInitScript(recordSpeech);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1');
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

// The control keeps the other arguments as they were typed: a + stays a plus.
test('the Announce control keeps the other arguments, a + in them too', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--time-control=300+3');
  await until(() => events(lines).includes('graphics 3'), 'the title');
  await page.click('#announce');
  await page.waitForURL(/args=--time-control%3D300%2B3%20--announce/);
  await until(async () => (await page.locator('#announcement').count()) === 1, 'the live region');
  await page.click('#announce');
  await page.waitForURL(/args=--time-control%3D300%2B3$/);
  await until(() => events(lines).filter((line) => line === 'graphics 3').length === 3, 'the third title');
  assert.equal(await page.evaluate(() => window.kalvendrome.exitCode), null);
  await context.close();
});

// An announcement level is announcements on: the page shows them, and the
// Announce control takes the option out, level and all.
test('--announce=LEVEL: the live region and the control on; the control turns it off', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--announce%3Dfull');
  await until(async () => (await page.locator('#announcement').textContent()) === 'PRESS A KEY', 'the title\'s announcement');
  assert.equal(await page.getAttribute('#announce', 'aria-pressed'), 'true');
  await page.click('#announce');
  await page.waitForURL((url) => !url.search.includes('args'));
  await until(() => events(lines).filter((line) => line === 'graphics 3').length === 2, 'the second title');
  assert.equal(await page.locator('#announcements').count(), 0);
  assert.equal(await page.getAttribute('#announce', 'aria-pressed'), 'false');
  await context.close();
});

// The timers in the accessibility tree: each one's name and the id of the
// element behind it.
async function accessibleTimers(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  const timers = [];
  for (const node of nodes) {
    if (node.ignored || node.role?.value !== 'timer') continue;
    const {object} = await session.send('DOM.resolveNode', {backendNodeId: node.backendDOMNodeId});
    const {result} = await session.send('Runtime.callFunctionOn', {objectId: object.objectId, functionDeclaration: 'function () { return this.id; }', returnByValue: true});
    timers.push(`${node.name.value}: ${result.value}`);
  }
  await session.detach();
  return timers.sort();
}

test('with the table view, its times are the timers; with the picture, the announcements\' are', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--announce');
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'table');
  await startGame(page, lines);
  // The table view's timers are named by their clocks' states too.
  const tableTimers = ['Black\'s time, stopped: black-time', 'White\'s time, running: white-time'];
  const announcedTimers = ['Black\'s time: black-clock', 'White\'s time: white-clock'];
  assert.deepEqual(await accessibleTimers(page), tableTimers);
  assert.equal(await page.getByRole('timer').count(), 2);
  await until(async () => /^00:00:5\d$/.test(await page.getByRole('timer', {name: 'White\'s time'}).textContent()),
    'White\'s time in the table view');
  // The picture: the announcements' timers, with the time as it is now.
  await clickControl(page, '#view');
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'picture');
  assert.deepEqual(await accessibleTimers(page), announcedTimers);
  assert.equal(await page.getByRole('timer').count(), 2);
  assert.match(await page.getByRole('timer', {name: 'White\'s time'}).textContent(), /^White 00:00:5\d, running$/);
  await page.click('#view');
  assert.deepEqual(await accessibleTimers(page), tableTimers);
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});
