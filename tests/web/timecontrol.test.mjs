// The time controls by touch: a preset starts the program with its
// arguments (the clock then shows them), the form builds the arguments of
// its fields, and a choice is offered again after a reload.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {clickControl, desktop, openPage, phonePortrait, siteAndBrowser, tapAt, untilLogged} from './support.mjs';

const shared = siteAndBrowser();

// The dialog takes taps only once it has stood a moment.
async function openFromTitle(page, lines) {
  await untilLogged(lines, 'graphics 3');
  await tapAt(page, '#time-control-title');
  await page.waitForSelector('#time-controls[open]');
  await page.waitForTimeout(600);
}

test('upright phone: 5+3 from the title starts --time-control=300+3, shown as 00:05:03, and is offered again after a reload', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  // The first time White's clock shows, whenever the test reads it.
  await context.addInitScript(() => document.addEventListener('DOMContentLoaded', () => {
    const time = document.getElementById('white-time');
    new MutationObserver(() => {
      if (window.firstWhiteTime === undefined && time.textContent !== '') window.firstWhiteTime = time.textContent;
    }).observe(time, {subtree: true, childList: true, characterData: true});
  }));
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&view=table&args=--arbiter');
  await openFromTitle(page, lines);
  // The reloaded page: a fresh log from the moment it replaces the old one
  // (its program may log before the load event the address waits for),
  // the time control's two questions, then play.
  const reloaded = new Promise((done) => {
    const fresh = (frame) => {
      if (frame !== page.mainFrame()) return;
      lines.length = 0;
      page.off('framenavigated', fresh);
      done();
    };
    page.on('framenavigated', fresh);
  });
  await tapAt(page, '#time-controls button[data-args="--time-control=300+3"]');
  await reloaded;
  await page.waitForURL(/args=--time-control%3D300%2B3%20--arbiter$/);
  await untilLogged(lines, 'graphics 3');
  assert.equal(await page.isVisible('#time-control-title'), true);
  await page.waitForTimeout(1100);
  await tapAt(page, '#lines');
  await untilLogged(lines, 'text');
  assert.equal(await page.isVisible('#time-control-title'), false, 'the button is gone once the title is');
  for (let count = 0; count < 3; ++count) await tapAt(page, '#stage');
  await untilLogged(lines, 'graphics 15');
  // White's first time holds the first move's increment already (Black's
  // shows from Black's first turn).
  await page.waitForFunction(() => window.firstWhiteTime !== undefined);
  assert.equal(await page.evaluate(() => window.firstWhiteTime), '00:05:03');

  await page.reload();
  await page.waitForSelector('#time-controls-recent button', {state: 'attached'});
  assert.deepEqual(await page.$$eval('#time-controls-recent button', (buttons) => buttons.map((b) => b.dataset.args)),
    ['--time-control=300+3']);
  await context.close();
});

test('desktop: the form builds the arguments of its fields, the other arguments kept', {timeout: 60_000}, async () => {
  const cases = [
    {fields: {white: '10', black: '5', increment: '2', delayKind: 'bronstein', delay: '3'},
      args: '--time-control=600+2,300+2 --bronstein=3'},
    {fields: {white: '60', overtime: 'byo-yomi', periods: '5', periodSeconds: '30'},
      args: '--time-control=3600 --byo-yomi=5x30'},
    {fields: {white: '1.5', overtime: 'canadian', periods: '10', periodSeconds: '300'},
      args: '--time-control=90 --canadian=10/300'},
  ];
  const context = await shared.browser.newContext(desktop);
  for (const {fields, args} of cases) {
    const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=s%20--announce%20--time-control%3D5');
    await untilLogged(lines, 'graphics 3');
    await clickControl(page, '#time-control');
    await page.waitForSelector('#time-controls[open]');
    await page.waitForTimeout(600);
    for (const [name, value] of Object.entries(fields)) {
      const input = page.locator(`#time-controls [name="${name}"]`);
      if (await input.evaluate((element) => element.tagName === 'SELECT')) await input.selectOption(value);
      else await input.fill(value);
    }
    await page.click('#time-controls-start');
    await page.waitForURL((url) => url.search.includes('args='));
    const given = new URL(page.url()).search.match(/args=([^&]*)/)[1];
    assert.equal(decodeURIComponent(given), args + ' --announce', JSON.stringify(fields));
    assert.ok(!given.includes('+'), 'a plus goes as %2B');
    await page.close();
  }
  await context.close();
});
