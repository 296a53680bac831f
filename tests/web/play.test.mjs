// Playing in the page as players do: taps, the key buttons, the keyboard,
// the event log on the console, and a reload with no network.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {desktop, events, openPage, phonePortrait, siteAndBrowser, tapAt, tapToWhitesTurn, untilLogged, untilNewGame} from './support.mjs';

const shared = siteAndBrowser();

test('eight taps on the picture reach White\'s turn, a ninth on White\'s side passes it with a click', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext({hasTouch: true});
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&view=picture');
  // Title, four time questions (two hours each), two questions answered
  // no, and the start: outside play a tap anywhere counts.
  await tapToWhitesTurn(page, lines, () => tapAt(page, '#screen', 0.75));
  assert.deepEqual(events(lines).filter((line) => line.startsWith('key')),
    ['key 32', ...Array(7).fill('key 13')]);
  // Black's side of the picture does not end White's turn; White's does.
  await tapAt(page, '#screen', 0.75);
  await page.waitForTimeout(300);
  assert.equal(events(lines).filter((line) => line.startsWith('key')).length, 8);
  const before = events(lines).length;
  await tapAt(page, '#screen', 0.25);
  // The turn's click: the key, then the tone and its end.
  const start = Date.now();
  while (events(lines).slice(before).length < 3 && Date.now() - start < 5000) await page.waitForTimeout(20);
  assert.deepEqual(events(lines).slice(before, before + 3), ['key 32', 'tone 900', 'quiet']);
  // A touch screen has the key buttons; nothing went wrong on the way.
  assert.equal(await page.isVisible('#keys'), true);
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});

test('the P button pauses, Enter ends the pause, Esc tapped twice ends the game; Enter starts another (odd address parameters ignored)', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&keys=1&bogus=%zz&args=s' + 'x'.repeat(5000) + '%20more');
  await tapToWhitesTurn(page, lines, () => page.click('#screen'));
  // A button takes no tap in its first half second: tapped as a player
  // does once it stands there.
  const button = async (label) => {
    await page.waitForTimeout(600);
    await page.click(`#keys button:text-is("${label}")`);
  };
  await button('P');
  await untilLogged(lines, 'key 80');
  // A pause offers Enter alone: any key ends it.
  await page.waitForSelector('#keys button:text-is("P")', {state: 'hidden'});
  assert.deepEqual(await page.locator('#keys button:visible').allTextContents(), ['Enter']);
  await button('Enter');
  await untilLogged(lines, 'key 13');
  // Back in play, Esc arms on the first tap and ends the game on the second.
  await page.waitForSelector('#keys button:text-is("Esc")');
  await button('Esc');
  assert.match(await page.textContent('#esc'), /again/);
  await page.waitForTimeout(300);
  assert.ok(!events(lines).includes('key 27'));
  await page.waitForTimeout(300);
  await page.click('#esc');
  await untilLogged(lines, 'exit 2');
  assert.equal(events(lines).filter((line) => line === 'key 27').length, 1);
  // Word Game Mode's report stays on the page and went to the console.
  assert.ok(lines.some((line) => line.startsWith('Penalty points for White = ')), lines.join('\n'));
  assert.match(await page.textContent('#status'), /ended with Esc/);
  assert.equal(await page.isVisible('#again'), true);
  // The play screen stays, final times and all.
  assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]), [640, 480]);
  // Nothing in the end's first two seconds starts a new game.
  await page.waitForTimeout(2100);
  await page.keyboard.press('Enter');
  await untilNewGame(lines, 'Enter after the end started no new game');
  await context.close();
});

test('keys reach the program as the PC\'s codes; the browser keeps its own', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1');
  await untilLogged(lines, 'graphics 3');
  await page.evaluate(() => {
    window.keptByBrowser = [];
    window.addEventListener('keydown', (event) => {
      const modifier = /^(Shift|Control|Alt|Meta)(Left|Right)$/.test(event.code);
      if (!event.defaultPrevented && !modifier) window.keptByBrowser.push(event.code);
    });
  });
  await page.keyboard.press('Space');
  await untilLogged(lines, 'text');
  // In the first question every code is taken and logged; only Enter ends it.
  // (Playwright's keypad is one with Num Lock off: Numpad7 is Home.)
  const table = [
    ['F1', [0, 59]], ['F10', [0, 68]], ['Shift+F2', [0, 85]], ['ArrowUp', [0, 72]], ['Control+ArrowDown', [0, 145]],
    ['Alt+ArrowLeft', [0, 155]], ['Delete', [0, 83]], ['Home', [0, 71]], ['PageDown', [0, 81]],
    ['Shift+Tab', [0, 15]], ['Tab', [9]], ['Backspace', [8]], ['Control+a', [1]], ['Alt+x', [0, 45]],
    ['Shift+KeyA', [65]], ['Digit7', [55]], ['Numpad7', [0, 71]], ['Control+Enter', [10]],
  ];
  const firstNew = events(lines).length;
  for (const [key] of table) await page.keyboard.press(key);
  for (const key of ['F12', 'F11', 'Meta+KeyX', 'Control+Shift+KeyI']) await page.keyboard.press(key);
  await page.keyboard.press('Enter');
  const start = Date.now();
  while (!events(lines).slice(firstNew).includes('key 13') && Date.now() - start < 5000) await page.waitForTimeout(20);
  const codes = events(lines).slice(firstNew).filter((line) => line.startsWith('key')).map((line) => Number(line.slice(4)));
  assert.deepEqual(codes, [...table.flatMap(([, expected]) => expected), 13]);
  assert.deepEqual(await page.evaluate(() => window.keptByBrowser), ['F12', 'F11', 'KeyX', 'KeyI']);
  await context.close();
});

test('after one visit the clock loads with no network', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const {page, lines} = await openPage(context, shared.site.url + '?log=1');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 10_000});
  await untilLogged(lines, 'graphics 3');
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
  // The title's cyan, drawn by the program loaded from the worker's cache.
  const corner = await page.evaluate(() => Array.from(document.getElementById('screen').getContext('2d').getImageData(5, 5, 1, 1).data));
  assert.deepEqual(corner, [0x00, 0xaa, 0xaa, 255]);
  assert.equal(events(lines).filter((line) => line === 'graphics 3').length, 2);
  await context.close();
});

test('a page whose WebAssembly cannot load says so', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  await context.route('**/kalvendrome.wasm', (route) => route.fulfill({status: 404, body: ''}));
  const page = await context.newPage();
  await page.goto(shared.site.url);
  await page.waitForSelector('#message:not([hidden])', {timeout: 10_000});
  assert.match(await page.textContent('#message'), /could not start/);
  await context.close();
});

test('the timing options go through args=; a record file is refused with 64', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  // With a time control the dialog asks only its two options: the title,
  // two answers and the start are four taps.
  const timed = await openPage(context, shared.site.url + '?log=1&args=--time-control%3D300%2B3%20--delay%3D2');
  await untilLogged(timed.lines, 'graphics 3');
  await timed.page.waitForTimeout(1100);
  await timed.page.click('#screen');
  await untilLogged(timed.lines, 'text');
  for (let count = 1; count < 4; ++count) await timed.page.click('#screen');
  await untilLogged(timed.lines, 'graphics 15');
  assert.deepEqual(timed.lines.filter((line) => line.startsWith('page error')), []);

  const refused = await openPage(context, shared.site.url + '?log=1&args=--record%3Dgame.csv');
  const start = Date.now();
  while (!/code 64/.test(await refused.page.textContent('#status')) && Date.now() - start < 10_000)
    await refused.page.waitForTimeout(20);
  assert.match(await refused.page.textContent('#status'), /code 64/);
  assert.ok(refused.lines.some((line) => line.includes('--record cannot write a file in a browser')), refused.lines.join('\n'));
  await context.close();
});

test('a refused args= shows the program\'s own line on the page; a + in args is the plus a player typed', {timeout: 60_000}, async () => {
  const increment = '--time-control=300+3601: an increment from 0 to 3600 seconds';
  const cases = [
    ['--time-control%3D0', '--time-control=0: a stage of no time'],
    ['--bogus', 'unknown option --bogus (kalvendrome --help lists them)'],
    ['--record%3Dgame.csv', '--record cannot write a file in a browser'],
    // Were the + a space, 3601 would be the mode and the clock would start.
    ['--time-control=300+3601', increment],
    ['--time-control=300%2B3601', increment],
    ['s%20--time-control=300+3%20--delay=3601', '--delay=3601: not a number of seconds from 0 to 3600'],
  ];
  // Whole on the screen in the picture (a desktop's) and in the table view
  // (a phone's), though no screen was ever shown.
  for (const screen of [desktop, phonePortrait]) {
    const context = await shared.browser.newContext(screen);
    for (const [args, reason] of cases) {
      const {page} = await openPage(context, shared.site.url + '?args=' + args);
      await page.waitForSelector('#ending:not([hidden])', {timeout: 10_000});
      const shown = await page.textContent('#ending-text');
      assert.ok(shown.includes(reason) && /code 64/.test(shown), `${args}: ${shown}`);
      assert.ok((await page.textContent('#status')).includes(reason), args);
      assert.ok(await page.evaluate(() => {
        const panel = document.getElementById('ending');
        const box = panel.getBoundingClientRect();
        return box.width > 200 && box.top >= 0 && box.bottom <= innerHeight && panel.scrollHeight <= panel.clientHeight;
      }), `${args}: the panel is cut`);
      await page.close();
    }
    await context.close();
  }
});
