// Taps as they come at a table: a finger resting while the other player
// taps, a tap during the click between turns, double taps on the key
// buttons, and the end screen, which stays until a new game is asked for.
// The page's time moves only when the test moves it, so "90 ms later" is
// exactly that; touches are real multi-touch, several fingers at once.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {events, phoneLandscape, phonePortrait, siteAndBrowser, untilNewGame} from './support.mjs';

const shared = siteAndBrowser();

const tabletPortrait = {viewport: {width: 820, height: 1180}, hasTouch: true, isMobile: true, deviceScaleFactor: 2};
const tabletLandscape = {viewport: {width: 1180, height: 820}, hasTouch: true, isMobile: true, deviceScaleFactor: 2};

// A page on a touch screen whose clock stands still until the test moves
// it, and fingers that go down and up one at a time while others stay.
async function openAtTable(device, query) {
  const context = await shared.browser.newContext(device);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  await page.goto(shared.site.url + '?log=1&' + query);
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
  const cdp = await context.newCDPSession(page);
  const held = [];
  let lastId = 0;
  const fingers = {
    async down(point) {
      const finger = {...point, id: ++lastId};
      held.push(finger);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: held});
      return finger;
    },
    async up(finger) {
      held.splice(held.indexOf(finger), 1);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [finger]});
    },
    async tap(point) {
      await fingers.up(await fingers.down(point));
    },
  };
  return {context, page, lines, fingers};
}

// A point at a fraction of an element's width and height.
async function pointOn(page, selector, across = 0.5, down = 0.5) {
  const box = await page.locator(selector).boundingBox();
  return {x: box.x + box.width * across, y: box.y + box.height * down};
}
const halfOf = {
  table: (page, side) => pointOn(page, side === 0 ? '#white-half' : '#black-half'),
  picture: (page, side) => pointOn(page, '#screen', side === 0 ? 0.25 : 0.75),
};
const keyButton = (page, label) => pointOn(page, `#keys button:text-is("${label}")`);

// From the title to White's running clock with the keyboard; the key
// buttons of play have stood there for a second.
async function toWhitesTurn(page, lines, dialogKeys = ['Enter', 'Enter', 'Enter', 'Enter', 'n', 'n']) {
  await page.clock.runFor(1500);
  await page.keyboard.press('Enter');
  await page.clock.runFor(500);
  for (const key of dialogKeys) await page.keyboard.press(key);
  await page.clock.runFor(500);
  await page.keyboard.press('Enter');
  await page.clock.runFor(1000);
  assert.ok(events(lines).includes('graphics 15'), events(lines).join(', '));
}
// The program's keys and sounds from now on.
function eventsFromNow(lines) {
  const from = events(lines).length;
  return () => events(lines).slice(from);
}
// What `since` gives once it holds `count` lines: the page's console
// reaches the test a little after the page wrote it.
async function settled(since, count) {
  const start = Date.now();
  while (since().length < count && Date.now() - start < 10_000) await new Promise((done) => setTimeout(done, 20));
  return since();
}
const exitCode = (page) => page.evaluate(() => window.kalvendrome.exitCode);

for (const [name, device, view] of [
  ['phone upright, table view', phonePortrait, 'table'],
  ['phone across, table view', phoneLandscape, 'table'],
  ['tablet upright, picture', tabletPortrait, 'picture'],
  ['tablet across, picture', tabletLandscape, 'picture'],
]) {
  test(`${name}: each finger's tap counts on its own half, with the other's finger resting too, and during the click for the player whose turn comes`, {timeout: 60_000}, async () => {
    const {context, page, lines, fingers} = await openAtTable(device, `view=${view}`);
    await toWhitesTurn(page, lines);
    const white = await halfOf[view](page, 0);
    const black = await halfOf[view](page, 1);
    const since = eventsFromNow(lines);

    // Black rests a finger on his half in White's turn: nothing. White's
    // tap meanwhile passes White's turn; his second one, during the click,
    // nothing more.
    const resting = await fingers.down(black);
    await page.clock.runFor(500);
    assert.deepEqual(since(), []);
    await fingers.tap(white);
    await page.clock.runFor(40);
    await fingers.tap(white);
    // Black lifts his finger and taps 80 ms after White's tap, in the
    // click: it is his key, and his turn passes as it begins, with the
    // click after it. His second tap, in that click, passes nothing.
    await page.clock.runFor(40);
    await fingers.up(resting);
    await fingers.tap(black);
    await page.clock.runFor(150);
    assert.deepEqual(await settled(since, 6), ['key 32', 'tone 900', 'quiet', 'key 32', 'tone 900', 'quiet']);
    await fingers.tap(black);
    await page.clock.runFor(1000);
    assert.deepEqual(await settled(since, 8), ['key 32', 'tone 900', 'quiet', 'key 32', 'tone 900', 'quiet', 'tone 900', 'quiet']);
    // White's turn runs again, and his tap passes it.
    await fingers.tap(white);
    await page.clock.runFor(500);
    assert.deepEqual((await settled(since, 11)).slice(8), ['key 32', 'tone 900', 'quiet']);
    await context.close();
  });
}

test('a double tap on P pauses once, and the Enter that takes its place, and a second Esc 90 ms after the first, take no tap in their first half second', {timeout: 60_000}, async () => {
  const {context, page, lines, fingers} = await openAtTable(phonePortrait, 'view=table');
  await toWhitesTurn(page, lines);
  const since = eventsFromNow(lines);
  const keysSince = async (count) => (await settled(() => since().filter((line) => line.startsWith('key')), count));

  // P, and P again 90 ms later: one pause. The pause begins after its
  // signal, and Enter stands where P stood; a tap on it 140 ms later does
  // nothing, one 600 ms later ends the pause.
  const p = await keyButton(page, 'P');
  await fingers.tap(p);
  await page.clock.runFor(90);
  await fingers.tap(p);
  await page.clock.runFor(400);
  assert.deepEqual(await page.locator('#keys button:visible').allTextContents(), ['Enter']);
  await fingers.tap(await keyButton(page, 'Enter'));
  await page.clock.runFor(600);
  assert.deepEqual(await keysSince(1), ['key 80']);
  assert.equal(await page.evaluate(() => window.kalvendrome.phase), 'waiting');
  await fingers.tap(await keyButton(page, 'Enter'));
  await page.clock.runFor(600);
  assert.deepEqual(await keysSince(2), ['key 80', 'key 13']);

  // Esc twice 90 ms apart arms it and no more; a tap half a second after
  // the arming ends the game.
  const esc = await keyButton(page, 'Esc');
  await fingers.tap(esc);
  await page.clock.runFor(90);
  await fingers.tap(esc);
  await page.clock.runFor(300);
  assert.deepEqual(await keysSince(2), ['key 80', 'key 13']);
  assert.match(await page.textContent('#esc'), /again/);
  await page.clock.runFor(200);
  await fingers.tap(esc);
  await page.clock.runFor(100);
  assert.deepEqual(await keysSince(3), ['key 80', 'key 13', 'key 27']);
  assert.equal(await exitCode(page), 2);
  await context.close();
});

// Whether the page asked to be loaded anew (a new game) since watchReload.
const watchReload = (page) => page.evaluate(() => addEventListener('beforeunload', () => sessionStorage.setItem('reload', '1')));
const reloadAsked = (page) => page.evaluate(() => sessionStorage.getItem('reload') === '1');
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The end screen: the play screen with both final times, the ending panel
// saying how the game ended, over neither time.
async function endScreenStays(page, view, sentence) {
  assert.match(await page.textContent('#ending-text'), sentence);
  const panel = await page.locator('#ending').boundingBox();
  assert.ok(panel !== null, 'the ending panel shows');
  let times;
  if (view === 'table') {
    assert.equal(await page.getAttribute('#table', 'data-screen'), 'play');
    assert.ok(await page.isVisible('#white-half') && await page.isVisible('#black-half'));
    times = [await page.locator('#white-time').boundingBox(), await page.locator('#black-time').boundingBox()];
  } else {
    // The picture is the play screen's, its times drawn on its background.
    const [size, inked] = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      const pixels = screen.getContext('2d').getImageData(0, 296, 640, 50).data;
      const inkedAt = (left, right) => {
        let count = 0;
        for (let y = 0; y < 50; ++y) {
          for (let x = left; x < right; ++x) if (pixels[(y * 640 + x) * 4] !== 255) ++count;
        }
        return count;
      };
      return [[screen.width, screen.height], [inkedAt(0, 200), inkedAt(460, 640)]];
    });
    assert.deepEqual(size, [640, 480]);
    assert.ok(inked[0] > 0 && inked[1] > 0, `time pixels ${inked}`);
    const shown = await page.locator('#screen').boundingBox();
    const scale = shown.height / 480;
    times = [{x: shown.x, y: shown.y + 296 * scale, width: shown.width, height: 50 * scale}];
  }
  for (const time of times) assert.ok(!overlap(panel, time), `the panel ${JSON.stringify(panel)} over ${JSON.stringify(time)}`);
}

test('upright phone: after a flag fall the tap that ends the program leaves the end screen, and neither Enter 200 ms later nor taps anywhere start a new game; New game does', {timeout: 60_000}, async () => {
  const {context, page, lines, fingers} = await openAtTable(phonePortrait, 'view=table&args=--time-control%3D5');
  await toWhitesTurn(page, lines, ['n', 'n']);
  await page.clock.runFor(6000);
  assert.match(await page.textContent('#white-notes'), /^White out of time\./);
  await watchReload(page);
  await fingers.tap(await halfOf.table(page, 0));
  await page.clock.runFor(200);
  assert.equal(await exitCode(page), 1);
  assert.equal(await page.textContent('#white-time'), '00:00:00');
  await endScreenStays(page, 'table', /^White's flag fell/);

  await fingers.tap(await keyButton(page, 'Enter'));
  await fingers.tap(await halfOf.table(page, 1));
  await page.clock.runFor(2500);
  await fingers.tap(await halfOf.table(page, 0));
  await fingers.tap(await halfOf.table(page, 1));
  await page.clock.runFor(500);
  assert.equal(await reloadAsked(page), false);
  await endScreenStays(page, 'table', /^White's flag fell/);
  await fingers.tap(await pointOn(page, '#again'));
  await untilNewGame(lines, 'New game started no new game');
  await context.close();
});

test('tablet across, picture: after Esc in Word Game Mode the play screen and the report stay; Enter starts a new game only two seconds after the end', {timeout: 60_000}, async () => {
  const {context, page, lines} = await openAtTable(tabletLandscape, 'view=picture&args=s');
  await toWhitesTurn(page, lines);
  await page.clock.runFor(3000);
  await page.keyboard.press('Space');
  await page.clock.runFor(3000);
  await watchReload(page);
  await page.keyboard.press('Escape');
  await page.clock.runFor(200);
  assert.equal(await exitCode(page), 2);
  await endScreenStays(page, 'picture', /ended with Esc/);
  assert.ok(await page.isVisible('#report'));
  assert.equal(await page.locator('#report p').count(), 4);

  await page.keyboard.press('Enter');
  await page.clock.runFor(1500);
  await page.keyboard.press('Enter');
  assert.equal(await reloadAsked(page), false);
  await endScreenStays(page, 'picture', /ended with Esc/);
  await page.clock.runFor(500);
  await page.keyboard.press('Enter');
  await untilNewGame(lines, 'Enter two seconds after the end started no new game');
  await context.close();
});
