// The page as assistive technology finds it, read from Chromium's
// accessibility tree at each stage of a game: the clock's area is an
// application with the focus from the start; F6, and at the title and
// after the end Tab, reach the page's controls without the program seeing
// them; the timers' names say their clocks' states; the toggle buttons
// keep one name and tell their state with aria-pressed; with
// announcements a touch screen has a button that reads both clocks.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {desktop, events, openPage, phonePortrait, siteAndBrowser, untilLogged} from './support.mjs';

const shared = siteAndBrowser();

const property = (node, name) => node.properties?.find((entry) => entry.name === name)?.value.value;
const describe = (node) => `${node.role.value} "${node.name?.value ?? ''}"`;

// The nodes of the tree that have the keyboard's focus, besides the page's.
async function focused(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored && node.role.value !== 'RootWebArea' && property(node, 'focused') === true)
    .map(describe);
}

// What the tree says of the element a selector finds.
async function accessible(page, selector) {
  const session = await page.context().newCDPSession(page);
  try {
    const {root} = await session.send('DOM.getDocument', {depth: 0});
    const {nodeId} = await session.send('DOM.querySelector', {nodeId: root.nodeId, selector});
    const {nodes: [node]} = await session.send('Accessibility.getPartialAXTree', {nodeId, fetchRelatives: false});
    return {
      role: node.role?.value, name: node.name?.value, description: node.description?.value,
      pressed: property(node, 'pressed'), ignored: node.ignored,
    };
  } finally {
    await session.detach();
  }
}
const timerNames = async (page) => [(await accessible(page, '#white-time')).name, (await accessible(page, '#black-time')).name];
const keysTaken = (lines) => events(lines).filter((line) => line.startsWith('key '));

test('the clock is an application with the focus; F6, and Tab at the title and the end, reach the controls; the timers name their states', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(desktop);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  // White and Black have five seconds each.
  await page.goto(shared.site.url + '?log=1&view=table&args=--time-control%3D5');
  await untilLogged(lines, 'graphics 3');
  await page.clock.runFor(1500);
  const clock = 'application "Game clock"';
  assert.deepEqual(await focused(page), [clock]);
  const application = await accessible(page, '#stage');
  assert.match(application.description, /^Every key goes to the clock: .*P pauses, Esc ends the game\. F6 moves between the clock and the page's controls\.$/);
  assert.equal((await accessible(page, 'main')).role, 'main');

  // At the title Tab moves on as on any page, and F6 goes to the control
  // last used and back.
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(page), ['link "Chess clock"']);
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await focused(page), [clock]);
  await page.keyboard.press('F6');
  assert.deepEqual(await focused(page), ['link "Chess clock"']);
  await page.keyboard.press('Shift+F6');
  assert.deepEqual(await focused(page), [clock]);
  assert.deepEqual(keysTaken(lines), []);

  await page.keyboard.press('Enter');
  await untilLogged(lines, 'text');
  await page.keyboard.type('nn');
  await page.keyboard.press('Space');
  await page.clock.runFor(1000);
  await untilLogged(lines, 'graphics 15');
  assert.deepEqual(await timerNames(page), ['White\'s time, running', 'Black\'s time, stopped']);
  // In play Tab is the game's: it passes White's turn, and the focus stays.
  await page.keyboard.press('Tab');
  await page.clock.runFor(500);
  assert.deepEqual(await timerNames(page), ['White\'s time, stopped', 'Black\'s time, running']);
  assert.deepEqual(await focused(page), [clock]);
  // F6 is never the game's.
  await page.keyboard.press('F6');
  await page.clock.runFor(500);
  assert.deepEqual(await focused(page), ['link "Chess clock"']);
  await page.keyboard.press('F6');
  assert.deepEqual(await focused(page), [clock]);
  assert.deepEqual(await timerNames(page), ['White\'s time, stopped', 'Black\'s time, running']);
  await page.keyboard.press('p');
  await page.clock.runFor(500);
  assert.deepEqual(await timerNames(page), ['White\'s time, stopped', 'Black\'s time, paused']);
  await page.keyboard.press('x');
  await page.clock.runFor(500);
  assert.deepEqual(await timerNames(page), ['White\'s time, running', 'Black\'s time, stopped']);
  await page.clock.runFor(6000);
  assert.deepEqual(await timerNames(page), ['White\'s time, out of time', 'Black\'s time, stopped']);
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'exit 1');
  assert.deepEqual(await timerNames(page), ['White\'s time, out of time', 'Black\'s time, stopped']);

  // After the end Tab is free again: it reaches New game.
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(page), ['button "New game"']);
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await focused(page), [clock]);
  assert.deepEqual(keysTaken(lines), ['key 13', 'key 110', 'key 110', 'key 32', 'key 9', 'key 112', 'key 120', 'key 13']);
  await context.close();
});

test('with announcements: the controls\' hint said once, first, one name for each toggle button, and a read button in play and in a pause', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  // Every text the live region is given, from the first.
  await context.addInitScript(() => {
    window.regionTexts = [];
    new MutationObserver(() => {
      const region = document.getElementById('announcement');
      if (region === null || region.dataset.watched) return;
      region.dataset.watched = '1';
      new MutationObserver((records) => {
        for (const record of records) for (const node of record.addedNodes) window.regionTexts.push(node.textContent);
      }).observe(region, {childList: true});
    }).observe(document, {childList: true, subtree: true});
  });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  await page.goto(shared.site.url + '?log=1&args=--announce%20--time-control%3D5');
  await untilLogged(lines, 'graphics 3');
  await page.clock.runFor(1500);
  const region = () => page.evaluate(() => window.regionTexts);
  const [first, ...others] = await region();
  assert.equal(first, 'F6 moves between the clock and the page\'s controls. Kalvendrome by the Kalvendrome authors. ' +
    'Project home, licence and help: see the README');
  assert.ok(others.length > 0 && others.every((text) => !text.includes('F6')), others.join('\n'));
  assert.match((await accessible(page, '#stage')).description, /Esc ends the game\. .*C reads both clocks in play\.$/);

  // On a phone's table view the page's controls are in the menu, which
  // takes taps half a second after it opened (opened here with no tap, which
  // would start the sound).
  const openMenu = async () => {
    await page.evaluate(() => document.getElementById('menu-button').click());
    await page.clock.runFor(600);
  };
  await openMenu();
  const toggle = async (selector) => {
    const {role, name, pressed} = await accessible(page, selector);
    return `${role} "${name}" ${pressed}`;
  };
  assert.equal(await toggle('#mute'), 'button "Sound" true');
  assert.equal((await accessible(page, '#mute')).description, 'Starts with the first key or tap.');
  assert.equal(await toggle('#announce'), 'button "Announce" true');
  assert.equal(await toggle('#speech'), 'button "Speech" false');
  assert.equal(await toggle('#view'), 'button "Table view" true');
  await page.tap('#mute');
  assert.equal(await toggle('#mute'), 'button "Sound" false');
  assert.equal(await page.textContent('#mute'), 'Sound off');
  await page.tap('#menu-button');

  const read = page.locator('#read-clocks');
  assert.equal(await read.isVisible(), false);
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'text');
  assert.equal(await read.isVisible(), false);
  await page.keyboard.type('nn');
  await page.keyboard.press('Space');
  await page.clock.runFor(1000);
  await untilLogged(lines, 'graphics 15');
  // The button as the read key: the clocks read at once, and no key for
  // the program.
  assert.equal(await read.isVisible(), true);
  // (A key button takes no tap in its first half second.)
  await page.clock.runFor(600);
  await page.tap('#read-clocks');
  assert.match((await region()).at(-1), /^Move 1\. White \d seconds, running\. Black not started\.$/);
  await page.keyboard.press('p');
  await page.clock.runFor(1000);
  assert.equal(await read.isVisible(), true);
  await page.clock.runFor(600);
  await page.tap('#read-clocks');
  assert.match((await region()).at(-1), /^Move 1\. White \d seconds, paused\. Black not started\.$/);
  assert.deepEqual(await timerNames(page), ['White\'s time, paused', 'Black\'s time, stopped']);
  // The announcements' own timers, with the picture, say the same.
  await openMenu();
  await page.tap('#view');
  assert.match(await page.textContent('#white-clock'), /^White 00:00:0\d, paused$/);
  await page.keyboard.press('x');
  await page.clock.runFor(7000);
  assert.match(await page.textContent('#black-clock'), /^Black 00:00:00, out of time$/);
  assert.match(await page.textContent('#white-clock'), /^White 00:00:0\d$/);
  // From the flag's fall on the read key would end the game: no button.
  assert.equal(await read.isVisible(), false);
  assert.deepEqual(keysTaken(lines), ['key 13', 'key 110', 'key 110', 'key 32', 'key 112', 'key 120']);
  await context.close();
});
