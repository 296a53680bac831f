// The arbiter's keys in the browser, through the page's ordinary key
// path: F9 stops both clocks, a correction shows at once, F9 again lets
// the same clock run on; the table view puts each side's notes in its own
// half.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {desktop, events, openPage, siteAndBrowser, untilLogged} from './support.mjs';

const shared = siteAndBrowser();

const textOf = (page, id) => page.evaluate((name) => document.getElementById(name).textContent, id);

// Waits until the place shows the text (a function of it that is true).
async function untilShown(page, id, wanted, timeout = 10_000) {
  const start = Date.now();
  for (;;) {
    const text = await textOf(page, id);
    if (wanted(text)) return text;
    if (Date.now() - start > timeout) assert.fail(`#${id} never showed what was wanted; it shows "${text}"`);
    await page.waitForTimeout(20);
  }
}

test('F9 stops both clocks and F9 again lets the same one run on; each side\'s notes stay in its half', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(desktop);
  const {page, lines} = await openPage(context, shared.site.url +
    '?log=1&view=table&args=--arbiter%20--time-control%3D40%2F300');
  await untilLogged(lines, 'graphics 3');
  await page.waitForTimeout(1100);
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'text');
  for (const key of ['n', 'n', 'Enter']) await page.keyboard.press(key);
  await untilLogged(lines, 'graphics 15');
  await untilShown(page, 'white-notes', (text) => text === 'Period 1: 40 to go');

  await page.keyboard.press('F9');
  await untilLogged(lines, 'key 67');
  await untilShown(page, 'shared-middle', (text) => text === 'Clocks stopped');
  await untilShown(page, 'white-notes', (text) => text === 'Period 1: 40 to go\n> 0 moves made');
  // Black chosen, a minute and a move more: Black's time and notes show
  // at once, in Black's half.
  for (const key of ['ArrowRight', 'ArrowUp', '+']) await page.keyboard.press(key);
  await untilShown(page, 'black-time', (text) => text === '00:06:00');
  await untilShown(page, 'black-notes', (text) => text === 'Period 1: 39 to go\n> 1 move made');
  assert.equal(await textOf(page, 'white-notes'), 'Period 1: 40 to go\n0 moves made');
  const stoppedAt = await textOf(page, 'white-time');
  // A second boundary goes by while the clocks stand.
  await page.waitForTimeout(1200);
  assert.equal(await textOf(page, 'white-time'), stoppedAt);

  await page.keyboard.press('F9');
  await untilShown(page, 'shared-middle', (text) => text === '');
  await untilShown(page, 'white-notes', (text) => text === 'Period 1: 40 to go');
  await untilShown(page, 'white-time', (text) => text !== stoppedAt);
  // No turn ended: the stop's keys were the program's, and no click sounded.
  assert.deepEqual(events(lines).filter((line) => line.startsWith('key')).slice(-9),
    ['key 0', 'key 67', 'key 0', 'key 77', 'key 0', 'key 72', 'key 43', 'key 0', 'key 67']);
  assert.ok(!events(lines).slice(events(lines).indexOf('key 67')).includes('tone 900'));
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});
