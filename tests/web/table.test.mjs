// The clock at a table: a phone held upright or across between two
// players, and a desktop. The table view shows the simulator's screen texts
// second by second; taps pass only the running player's turn; Esc on
// screen wants a second tap; the end says how the game ended; nothing on
// the page moves while a game is played.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {
  clickControl, desktop, events, layoutShift, openPage, phoneLandscape, phonePortrait, simulate, siteAndBrowser, tapAt,
  tapToWhitesTurn, untilLogged, untilNewGame, watchLayoutShifts,
} from './support.mjs';

const shared = siteAndBrowser();

const keyCount = (lines) => events(lines).filter((line) => line.startsWith('key')).length;
const shownKeys = (page) => page.locator('#keys button:visible').allTextContents();
const textOf = (page, id) => page.evaluate((name) => document.getElementById(name).textContent, id);

// The simulator's "screen" lines: time and texts ({x, baseline, colour, text}).
function screenLines(log) {
  return log.split('\n').filter((line) => / screen /.test(line)).map((line) => ({
    at: Number(line.slice(0, line.indexOf(' '))),
    texts: [...line.matchAll(/(-?\d+),(-?\d+),(\d+) "((?:[^"\\]|\\.)*)"/g)].map((match) => ({
      x: Number(match[1]), baseline: Number(match[2]), colour: Number(match[3]), text: match[4],
    })),
  }));
}

test('upright phone: the table view shows the very texts of the screen, second by second, and names whose flag fell', {timeout: 90_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  await page.goto(shared.site.url + '?log=1');
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
  const startMs = Math.round(await page.evaluate(() => performance.now()));
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'table');

  // White has a minute, Black two. A tap on Black's half in White's turn
  // does nothing (the simulator has no key there); White's passes. P
  // pauses Black's turn, a tap ends the pause, White's flag falls, and a
  // tap after it ends the program.
  const steps = [
    {at: 1500, keys: ['Enter']},
    {at: 2000, keys: ['0', 'Enter', '1', 'Enter', '0', 'Enter', '2', 'Enter', 'n', 'n']},
    {at: 3000, keys: ['Enter']},
    {at: 6000, check: true},
    {at: 10_400, tap: '#black-half'},
    {at: 10_500, tap: '#white-half'},
    {at: 15_000, check: true},
    {at: 20_500, keys: ['p']},
    {at: 21_500, check: true},
    {at: 22_000, tap: '#shared'},
    {at: 40_000, check: true},
    {at: 80_000, check: true},
    {at: 81_000, tap: '#white-half'},
  ];
  const script = '@1.5 "\\r" @2 "0\\r1\\r0\\r2\\rnn" @3 "\\r" @10.5 Space @20.5 "p" @22 Space @81 Space';
  const work = mkdtempSync(join(tmpdir(), 'kalvendrome-table-'));
  try {
    simulate(script, work, [], startMs / 1000, join(work, 'game.log'));
    const screens = screenLines(readFileSync(join(work, 'game.log'), 'utf8'));
    let clockMs = 0;
    for (const step of steps) {
      await page.clock.runFor(step.at - clockMs);
      clockMs = step.at;
      for (const key of step.keys || []) await page.keyboard.press(key);
      if (step.tap) await tapAt(page, step.tap);
      if (!step.check) continue;
      const expected = screens.filter((screen) => screen.at <= step.at).at(-1).texts;
      const at = (x, baseline) => expected.find((text) => text.x === x && text.baseline === baseline);
      const slots = {
        'white-label': at(0, 141), 'black-label': at(530, 141), 'white-time': at(0, 341), 'black-time': at(460, 341),
        'shared-middle': at(197, 171), 'shared-bottom': at(299, 458),
      };
      for (const [id, text] of Object.entries(slots)) {
        assert.equal(await textOf(page, id), text ? text.text : '', `${id} at ${step.at} ms`);
        if (id.endsWith('time') && text) {
          // The table view's colours are its own; it keeps the program's as a mark.
          const colour = await page.evaluate((name) => document.getElementById(name).dataset.colour, id);
          assert.equal(colour, String(text.colour), `${id}'s colour at ${step.at} ms`);
        }
      }
      // The out-of-time message, drawn under Black's time, is White's.
      const notes = [at(460, 458), at(460, 478)].filter(Boolean).map((text) => text.text).join('\n');
      assert.equal(await textOf(page, 'white-notes'), notes, `White's notes at ${step.at} ms`);
      assert.equal(await textOf(page, 'black-notes'), '');
    }
    assert.match(await textOf(page, 'white-notes'), /^White out of time\./);
    await page.clock.runFor(500);
    assert.equal(await page.evaluate(() => window.kalvendrome.exitCode), 1);
    assert.equal(await textOf(page, 'ending-text'), 'White\'s flag fell: the game is over.');
    assert.match(await textOf(page, 'status'), /White's flag fell.*Enter or New game starts another/);
    // The taps reached the program as the simulator's keys did, and no more.
    assert.deepEqual(events(lines).filter((line) => line.startsWith('key')),
      ['key 13', ...'0\r1\r0\r2\rnn\r'.split('').map((c) => `key ${c.charCodeAt(0)}`), 'key 32', 'key 112', 'key 32', 'key 32']);
  } finally {
    rmSync(work, {recursive: true, force: true});
    await context.close();
  }
});

test('upright phone: the halves face each other, a quick second tap never passes the turn back, and the choices are remembered', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phonePortrait);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1');
  await untilLogged(lines, 'graphics 3');
  assert.deepEqual(await shownKeys(page), ['Enter']);
  assert.match(await textOf(page, 'mute'), /^Sound starts with the first tap/);
  await tapToWhitesTurn(page, lines, () => tapAt(page, '#stage'));
  assert.deepEqual(await shownKeys(page), ['P', 'Esc', 'Stop']);

  // Black's half is the upper one, turned to face across the table;
  // both times are large and fit their halves.
  const white = await page.locator('#white-half').boundingBox();
  const black = await page.locator('#black-half').boundingBox();
  assert.ok(black.y + black.height <= white.y, 'Black\'s half above White\'s');
  await page.waitForFunction(() => document.getElementById('black-time').textContent !== '' ||
    document.getElementById('white-time').textContent === '02:00:00');
  const look = () => page.evaluate(() => ['white-time', 'black-time', 'black-half'].map((id) => {
    const element = document.getElementById(id);
    return {font: parseFloat(getComputedStyle(element).fontSize), fits: element.scrollWidth <= element.parentElement.clientWidth,
      turned: getComputedStyle(element).transform};
  }));
  const [whiteTime, , blackHalf] = await look();
  assert.ok(whiteTime.font >= 48 && whiteTime.fits, JSON.stringify(whiteTime));
  assert.equal(blackHalf.turned, 'matrix(-1, 0, 0, -1, 0, 0)');

  // The waiting player's half does nothing; two quick taps on the running
  // one pass the turn once; then Black's own tap passes Black's.
  const before = keyCount(lines);
  await tapAt(page, '#black-half');
  await page.waitForTimeout(400);
  assert.equal(keyCount(lines), before);
  await tapAt(page, '#white-half');
  await page.waitForTimeout(120);
  await tapAt(page, '#white-half');
  await page.waitForFunction(() => document.getElementById('black-half').classList.contains('running'));
  await page.waitForTimeout(400);
  assert.equal(keyCount(lines), before + 1);
  await tapAt(page, '#black-half');
  await page.waitForFunction(() => document.getElementById('white-half').classList.contains('running'));
  assert.equal(keyCount(lines), before + 2);

  // Pinch zoom is the browser's outside the halves, not on them.
  const cdp = await context.newCDPSession(page);
  const pinch = async (selector) => {
    const box = await page.locator(selector).boundingBox();
    const y = box.y + box.height / 2;
    const points = (spread) => [{x: 195 - spread, y}, {x: 195 + spread, y}];
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points(20)});
    for (let spread = 25; spread <= 120; spread += 5) await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: points(spread)});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await page.waitForTimeout(300);
    return page.evaluate(() => window.visualViewport.scale);
  };
  assert.equal(await pinch('#black-half'), 1);
  assert.equal(keyCount(lines), before + 2, 'a pinch on the waiting half passed no turn');
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {left: 30, right: 40, top: 0, bottom: 20}});
  assert.deepEqual(await page.evaluate(() => ['paddingLeft', 'paddingRight'].map((side) => getComputedStyle(document.getElementById('keys'))[side])), ['30px', '40px']);

  // The turning off and the picture are remembered.
  await clickControl(page, '#facing');
  assert.equal((await look())[2].turned, 'none');
  await page.reload();
  await untilLogged(lines, 'graphics 3');
  assert.equal(await page.getAttribute('#facing', 'aria-pressed'), 'false');
  await clickControl(page, '#view');
  await page.reload();
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.view !== null);
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'picture');
  assert.equal(await page.isVisible('#screen'), true);
  assert.ok(await pinch('#bar') > 1);
  await context.close();
});

test('phone across: White on the left; Esc on screen arms and ends on a second tap; the report is text of the page, and New game starts again', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(phoneLandscape);
  await watchLayoutShifts(context);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1&args=s');
  await tapToWhitesTurn(page, lines, () => tapAt(page, '#stage'));
  const white = await page.locator('#white-half').boundingBox();
  const black = await page.locator('#black-half').boundingBox();
  assert.ok(white.x + white.width <= black.x, 'White\'s half left of Black\'s');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('black-half')).transform), 'none');
  assert.match(await textOf(page, 'shared-top'), /Word Game Mode/);

  // Armed by a tap, disarmed by a tap elsewhere and by three seconds. (A
  // button takes no tap in its first half second, nor in the half second
  // after it was armed.)
  await page.waitForTimeout(600);
  await page.tap('#esc');
  assert.match(await textOf(page, 'esc'), /again/);
  await tapAt(page, '#shared');
  assert.equal(await textOf(page, 'esc'), 'Esc');
  await page.tap('#esc');
  await page.waitForTimeout(3300);
  assert.equal(await textOf(page, 'esc'), 'Esc');
  assert.ok(!events(lines).includes('key 27'));
  await page.tap('#esc');
  await page.waitForTimeout(600);
  await page.tap('#esc');
  await untilLogged(lines, 'exit 2');

  assert.equal(await textOf(page, 'ending-text'), 'The game was ended with Esc.');
  assert.deepEqual(await page.locator('#report p').allTextContents(), [
    'White has 0 minute(s) and 0 second(s) of overtime.', 'Penalty points for White = 0.',
    'Black has 0 minute(s) and 0 second(s) of overtime.', 'Penalty points for Black = 0.',
  ]);
  assert.deepEqual(await shownKeys(page), ['Enter']);
  const shift = await layoutShift(page);
  assert.ok(shift <= 0.05, `layout shift ${shift}`);
  await page.waitForTimeout(2100);
  await page.tap('#again');
  await untilNewGame(lines, 'New game after the end started no new game');
  await context.close();
});

test('desktop: the picture at one scale in every mode, nothing moves over a game, and a focused page control takes its own keys', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(desktop);
  await watchLayoutShifts(context);
  const {page, lines} = await openPage(context, shared.site.url + '?log=1');
  await untilLogged(lines, 'graphics 3');
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'picture');
  assert.equal(await page.locator('h1').count(), 1);
  assert.match(await textOf(page, 'mute'), /^Sound starts with the first tap/);
  const box = () => page.locator('#screen').boundingBox();
  const titleBox = await box();

  // The focused View control takes Enter and Space; the program sees neither.
  await page.focus('#view');
  const before = keyCount(lines);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'table');
  await page.keyboard.press('Space');
  assert.equal(await page.evaluate(() => window.kalvendrome.view), 'picture');
  await page.waitForTimeout(300);
  assert.equal(keyCount(lines), before);
  await page.evaluate(() => document.activeElement.blur());

  // A whole game from the keyboard.
  await page.waitForTimeout(1000);
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'text');
  assert.deepEqual(await box(), titleBox);
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Enter');
  await page.keyboard.type('nn');
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'graphics 15');
  assert.deepEqual(await box(), titleBox);
  assert.equal(await textOf(page, 'mute'), 'Sound on');
  for (const key of ['Space', 'Space', 'p', 'Space', 'Space']) {
    await page.waitForTimeout(1200);
    await page.keyboard.press(key);
  }
  await page.waitForTimeout(1200);
  await page.keyboard.press('Escape');
  await untilLogged(lines, 'exit 2');
  await page.waitForTimeout(500);
  assert.deepEqual(await box(), titleBox);
  const shift = await layoutShift(page);
  assert.ok(shift <= 0.05, `layout shift ${shift}`);

  // What an install dialog reads.
  const manifest = JSON.parse(await (await page.request.get(shared.site.url + 'manifest.webmanifest')).text());
  assert.equal(typeof manifest.id, 'string');
  assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'));
  for (const shot of manifest.screenshots) assert.equal((await page.request.get(shared.site.url + shot.src)).status(), 200);
  await context.close();
});
