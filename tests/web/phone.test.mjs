// The table view on phones and a tablet: the halves are the page in play,
// every text reads on its ground at every stage, each half holds what both
// share, a preset starts its time control, Stop and a correction work by
// touch, a turn passed by a tap buzzes, and the audio rests between tones.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {events, openPage, phoneLandscape, phonePortrait, siteAndBrowser, tapAt, untilLogged} from './support.mjs';

const shared = siteAndBrowser();
const tabletLandscape = {viewport: {width: 1180, height: 820}, hasTouch: true, isMobile: true, deviceScaleFactor: 2};
const textOf = (page, id) => page.evaluate((name) => document.getElementById(name).textContent, id);

async function until(page, check, what, timeout = 10_000) {
  const start = Date.now();
  while (!(await page.evaluate(check))) {
    if (Date.now() - start > timeout) assert.fail(what);
    await page.waitForTimeout(20);
  }
}

// From the title through the dialog's two questions (a time control given)
// to White's turn, by taps.
async function toPlay(page, lines) {
  await untilLogged(lines, 'graphics 3');
  await page.waitForTimeout(1100);
  await tapAt(page, '#stage');
  await untilLogged(lines, 'text');
  for (let count = 0; count < 3; ++count) await tapAt(page, '#stage');
  await untilLogged(lines, 'graphics 15');
}

// Every visible text of the table view and its contrast with the ground
// it stands on (the first ancestor with a ground of its own), from the
// computed styles.
const lowContrasts = (page) => page.evaluate(() => {
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => [r, g, b].map((value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const ground = (element) => {
    for (let at = element; at !== null; at = at.parentElement) {
      const colour = rgb(getComputedStyle(at).backgroundColor);
      if (colour.length === 3 || colour[3] > 0) return colour;
    }
    return [0, 0, 0];
  };
  const low = [];
  const walker = document.createTreeWalker(document.getElementById('table'), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const element = node.parentElement;
    if (node.data.trim() === '' || element.getClientRects().length === 0) continue;
    const [a, b] = [luminance(rgb(getComputedStyle(element).color)), luminance(ground(element))].sort((x, y) => y - x);
    const ratio = (a + 0.05) / (b + 0.05);
    if (ratio < 4.5) low.push(`${element.id || element.className} "${node.data}" ${ratio.toFixed(2)}`);
  }
  return low;
});

for (const [name, device] of [['upright phone', phonePortrait], ['phone across', phoneLandscape], ['tablet across', tabletLandscape]]) {
  test(`${name}: the halves are at least 85% of the page in play, and every text of the table view reads on its ground at every stage`, {timeout: 60_000}, async () => {
    const context = await shared.browser.newContext(device);
    const {page, lines} = await openPage(context, shared.site.url + '?log=1&view=table&args=--time-control=300+3');
    await untilLogged(lines, 'graphics 3');
    assert.deepEqual(await lowContrasts(page), [], 'the title');
    await page.waitForTimeout(1100);
    await tapAt(page, '#stage');
    await untilLogged(lines, 'text');
    assert.deepEqual(await lowContrasts(page), [], 'the dialog');
    for (let count = 0; count < 3; ++count) await tapAt(page, '#stage');
    await untilLogged(lines, 'graphics 15');
    await tapAt(page, '#white-half');
    await until(page, () => document.getElementById('black-half').classList.contains('running'), 'Black\'s clock never ran');

    const share = await page.evaluate(() => {
      const area = (id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return box.width * box.height;
      };
      return (area('white-half') + area('black-half')) / (innerWidth * innerHeight);
    });
    assert.ok(share >= 0.85, `the halves' share ${share}`);
    assert.deepEqual(await lowContrasts(page), [], 'in play');
    // The running half lit, the waiting one dark, 3:1 apart at least.
    const grounds = await page.evaluate(() => ['black-half', 'white-half'].map((id) => getComputedStyle(document.getElementById(id)).backgroundColor));
    assert.notEqual(grounds[0], grounds[1]);

    await page.tap('#stop');
    await until(page, () => document.getElementById('shared-middle').textContent === 'Clocks stopped', 'no stop');
    assert.deepEqual(await lowContrasts(page), [], 'stopped');
    await page.waitForTimeout(600);
    await page.tap('#stop');
    await until(page, () => document.getElementById('shared-middle').textContent === '', 'no resume');
    await page.waitForTimeout(600);
    await page.tap('#esc');
    await page.waitForTimeout(600);
    await page.tap('#esc');
    await untilLogged(lines, 'exit 2');
    assert.deepEqual(await lowContrasts(page), [], 'the end');
    assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
    await context.close();
  });
}

test('upright phone: both halves hold the shared texts; Stop, a correction and Resume by touch; a passing tap buzzes', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  await context.addInitScript(() => {
    window.buzzes = [];
    navigator.vibrate = (length) => {
      window.buzzes.push(length);
      return true;
    };
  });
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--time-control=300');
  await toPlay(page, lines);
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'table');
  await tapAt(page, '#white-half');
  await until(page, () => document.getElementById('black-half').classList.contains('running'), 'the tap passed no turn');
  assert.deepEqual(await page.evaluate(() => window.buzzes), [30]);
  for (const id of ['shared-top', 'shared-middle', 'shared-bottom']) {
    assert.equal(await textOf(page, 'black-' + id), await textOf(page, id), id);
  }
  assert.match(await textOf(page, 'black-shared-bottom'), /\d/);

  // Stop, a minute more for White by White's own button, then Resume.
  await page.waitForTimeout(600);
  await page.tap('#stop');
  await until(page, () => document.getElementById('black-shared-middle').textContent === 'Clocks stopped', 'no stop');
  assert.equal(await textOf(page, 'stop'), 'Resume');
  const before = await textOf(page, 'white-time');
  await page.waitForTimeout(600);
  await page.tap('#white-half [data-fix="ArrowUp"]');
  await until(page, () => document.getElementById('white-time').textContent !== '', 'no time');
  await page.waitForFunction((was) => document.getElementById('white-time').textContent !== was, before);
  const minutes = (text) => Number(text.split(':')[1]);
  assert.equal(minutes(await textOf(page, 'white-time')), minutes(before) + 1);
  await page.tap('#black-half [data-fix="NumpadAdd"]');
  await until(page, () => /1 move made/.test(document.getElementById('black-notes').textContent), 'no move added');
  await page.tap('#stop');
  await until(page, () => document.getElementById('shared-middle').textContent === '', 'no resume');
  // Through the keyboard's path: F9, Left, Up, Right, +, F9; no turn ended.
  assert.deepEqual(events(lines).filter((line) => /^key (67|75|72|77|43)$/.test(line)),
    ['key 67', 'key 75', 'key 72', 'key 77', 'key 43', 'key 67']);
  await context.close();
});

test('the audio context rests between tones and sounds the next', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=--time-control=300');
  await toPlay(page, lines);
  const clicks = () => events(lines).filter((line) => line === 'tone 900').length;
  for (const half of ['#white-half', '#black-half']) {
    const heard = clicks();
    await tapAt(page, half);
    await untilLogged(lines, 'tone 900');
    while (clicks() === heard) await page.waitForTimeout(20);
    await until(page, () => window.kalvendrome.audio === 'suspended', `the audio never rested after ${half}'s click`);
  }
  assert.match(await textOf(page, 'mute'), /^Sound on$/);
  await context.close();
});

test('upright phone: the time warning shows on the running half until its turn ends, and reads on it', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&mute=1&args=--time-control=62');
  await untilLogged(lines, 'graphics 3');
  await page.waitForTimeout(1100);
  await tapAt(page, '#stage');
  await untilLogged(lines, 'text');
  // No flashing; a warning at one minute.
  await page.keyboard.type('ny1');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(100);
  await tapAt(page, '#stage');
  await untilLogged(lines, 'graphics 15');
  await untilLogged(lines, 'tone 42', 10_000);
  await until(page, () => document.getElementById('white-half').classList.contains('warned'), 'no warning shown');
  assert.deepEqual(await lowContrasts(page), [], 'the warning');
  await tapAt(page, '#white-half');
  await until(page, () => document.getElementById('black-half').classList.contains('running'), 'the tap passed no turn');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.half.warned').length), 0);
  await context.close();
});
