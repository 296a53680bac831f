// The hall's page against a real mosquitto with a WebSockets listener:
// boards' states published by the test as boards publish them. The page
// counts the times on, puts the boards that need the arbiter first, says
// when it is cut off and never counts on what it does not know, and shrugs
// off what no board sends.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {desktop, openPage, siteAndBrowser} from './support.mjs';
import {boardState, closeTo, haveBroker, newBroker, publishAs, rowOf, rows, seconds, until} from './hall_support.mjs';

const skip = haveBroker ? false : 'mosquitto is not installed';
const shared = siteAndBrowser();
const hall = 'testhall';
let broker = null;
const startBroker = () => broker.start();
const stopBroker = () => broker.stop();

before(async () => {
  if (!skip) broker = await newBroker();
});
after(async () => {
  if (!skip) await broker.remove();
});

const state = (board, fields) => boardState(hall, board, fields);
const publish = (subtopic, payload, retain) => publishAs(broker, hall, subtopic, payload, retain);

let page = null;
let lines = [];
const startMs = Date.now();
const stamps = {1: startMs - 5000, 3: startMs - 2000};

test('the grid shows each board its times, turn, move and mode, counted on every second between messages', {skip, timeout: 60_000}, async () => {
  await publish('1/state', state(1, {stamp_ms: stamps[1]}));
  await publish('2/state', state(2, {turn: 'black', white: {name: null, seconds: 900, overtime_seconds: 0, penalty: 0}, black: {name: null, seconds: 845, overtime_seconds: 0, penalty: 0}}));
  await publish('3/state', state(3, {turn: 'black', mode: 'word_game', time_control: '1500', penalty_rule: 'six_seconds', stamp_ms: stamps[3],
    black: {name: 'Cy', seconds: 0, overtime_seconds: 65, penalty: 10}}));
  await publish('1/online', 'true');
  const context = await shared.browser.newContext(desktop);
  ({page, lines} = await openPage(context, `${shared.site.url}hall.html?broker=ws://127.0.0.1:${broker.wsPort}&hall=${hall}`));
  await until('three boards', async () => (await rows(page)).filter((row) => row.white !== '…').length === 3);
  let one = await rowOf(page, 1);
  closeTo(one.white, 300 - Math.floor((Date.now() - stamps[1]) / 1000), 'board 1, White running');
  assert.deepEqual([one.black, one.turn, one.move], ['10:00', 'White', '12']);
  assert.match(one.mode, /Normal · 40 moves in 2:00:00, then 1:00:00/);
  const before = one.white;
  one = await until('a tick', async () => { const row = await rowOf(page, 1); return row.white !== before && row; });
  closeTo(one.white, 300 - Math.floor((Date.now() - stamps[1]) / 1000), 'board 1 a tick later');
  assert.equal(one.black, '10:00', 'the waiting side stands still');
  const two = await rowOf(page, 2);
  assert.deepEqual([two.white, two.turn], ['15:00', 'Black']);
  // Word Game Mode: overtime counts up and its penalty points with it.
  const three = await rowOf(page, 3);
  const overtime = three.black.match(/^OT (\d+:\d\d) · (\d+) pts$/);
  assert.ok(overtime, `overtime as shown: ${three.black}`);
  const expected = 65 + Math.floor((Date.now() - stamps[3]) / 1000);
  closeTo(overtime[1], expected, 'board 3 overtime');
  assert.ok(Math.abs(Number(overtime[2]) - Math.floor(seconds(overtime[1]) / 6)) === 0, 'a point each six seconds');
  assert.match(three.mode, /^Word game/);
  assert.equal((await rows(page))[0].board, 1, 'boards in number order while none needs the arbiter');
  assert.equal(await page.title(), `Hall ${hall}`);
});

test('a flag fall moves its board to the top at once and calls the arbiter; a board that goes offline is marked', {skip, timeout: 60_000}, async () => {
  const calls = await page.evaluate(() => window.hallPage.calls);
  await publish('3/state', state(3, {turn: 'black', running: false, flag: 'black', mode: 'word_game',
    black: {name: 'Cy', seconds: 0, overtime_seconds: 0, penalty: 0}}));
  const top = await until('board 3 on top', async () => { const first = (await rows(page))[0]; return first.board === 3 && first; }, 5000);
  assert.match(top.status, /^Black's flag fell \d:\d\d$/);
  assert.match(top.classes, /needs-flag/);
  assert.equal(await page.evaluate(() => window.hallPage.calls), calls + 1);
  assert.match(await page.title(), /^\(1\) Board 3 needs the arbiter/);

  // The broker's last will for board 2.
  await publish('2/online', 'false');
  const offline = await until('board 2 offline', async () => {
    const all = await rows(page);
    return /^Offline \d:\d\d$/.test(all.find((row) => row.board === 2).status) && all;
  });
  assert.deepEqual(offline.slice(0, 2).map((row) => row.board), [3, 2], 'the flag first, then the board offline');
  assert.match(offline[1].classes, /offline/);

  // A board heard nothing from for more than 30 s while its clock ran, as a
  // page that opens now finds it: its time as last heard, not counted on.
  await publish('4/state', state(4, {stamp_ms: Date.now() - 40_000}));
  const context = await shared.browser.newContext(desktop);
  const late = await openPage(context, `${shared.site.url}hall.html?broker=ws://127.0.0.1:${broker.wsPort}&hall=${hall}`);
  const four = await until('board 4 offline', async () => {
    const row = await rowOf(late.page, 4);
    return row && /^Offline/.test(row.status) && row;
  });
  assert.equal(four.white, '5:00');
  await late.page.waitForTimeout(1500);
  assert.equal((await rowOf(late.page, 4)).white, '5:00');
  await context.close();
  await publish('2/online', 'true');
  await publish('4/state', state(4));
  await until('board 4 back', async () => !/^Offline/.test((await rowOf(page, 4)).status));
});

test('cut off from the broker the page says so, stops the times, and on return shows the right ones', {skip, timeout: 60_000}, async () => {
  await stopBroker();
  await until('the cut-off banner', () => page.evaluate(() => document.body.classList.contains('cut') &&
    /Cut off from the broker/.test(document.getElementById('link').textContent)));
  const cut = await rowOf(page, 1);
  await page.waitForTimeout(2100);
  assert.equal((await rowOf(page, 1)).white, cut.white, 'no time counted on while cut off');
  await startBroker();
  await until('connected again', () => page.evaluate(() => !document.body.classList.contains('cut')));
  const back = await until('board 1 from its kept state', async () => { const row = await rowOf(page, 1); return row.white !== '…' && row; });
  closeTo(back.white, 300 - Math.floor((Date.now() - stamps[1]) / 1000), 'board 1 after the return');
  assert.ok(seconds(back.white) < seconds(cut.white), 'the time lost while cut off is counted from the stamp');
});

test('a thousand hostile messages leave the page working', {skip, timeout: 90_000}, async () => {
  const good = state(6);
  const broken = [
    'not json', '', '[]', 'null', '42', '"text"', '{', '{"board": 6}', '['.repeat(5000) + ']'.repeat(5000),
    JSON.stringify({...good, white: {...good.white, name: 'x'.repeat(10_000)}}),
    'x'.repeat(300_000), JSON.stringify({...good, pad: 'y'.repeat(20_000)}),
    JSON.stringify({...good, board: 7}),
  ];
  // Each field of a good state with a wrong value in turn.
  for (const [field, wrong] of [['phase', 'flying'], ['turn', 'red'], ['running', 'yes'], ['paused', 1], ['flag', true],
    ['move', -1], ['move', 1.5], ['move', '12'], ['mode', 'chess'], ['time_control', '<script>'], ['time_control', 7],
    ['stamp_ms', 'now'], ['stamp_ms', null], ['exit_code', 999], ['white', null], ['black', []],
    ['white', {seconds: -5}], ['black', {seconds: 1e12}], ['white', {seconds: '300'}], ['black', {name: 5, seconds: 1}],
    ['penalty_rule', 'always'], ['delay_seconds', 'a']]) {
    broken.push(JSON.stringify({...good, [field]: wrong}));
  }
  const topics = ['6/state', '0/state', '99999/state', 'abc/state', '6/state/more', '06/state', '-1/state'];
  // What the page subscribes to: all but the deeper topic.
  let reaching = 0;
  const droppedBefore = await page.evaluate(() => window.hallPage.dropped);
  for (let count = 0; count < 1000; ++count) {
    const topic = topics[count % topics.length];
    if (count % 5 === 0 || topic !== '6/state/more') reaching += 1;
    const payload = topic === '6/state' ? broken[count % broken.length] : JSON.stringify(state(6));
    await publish(count % 5 === 0 ? '6/online' : topic, count % 5 === 0 ? ['maybe', 'TRUE', '', '1'][count % 4] : payload, false);
  }
  await publish('9/state', state(9, {white: {name: 'Late', seconds: 120, overtime_seconds: 0, penalty: 0}}));
  const nine = await until('board 9', () => rowOf(page, 9));
  assert.equal(nine.white, '2:00');
  const all = await rows(page);
  assert.deepEqual(all.map((row) => row.board).sort((a, b) => a - b), [1, 2, 3, 4, 9], 'no board made of a hostile message');
  await until('every hostile message heard', () => page.evaluate((wanted) => window.hallPage.dropped >= wanted, droppedBefore + reaching), 15_000, () => page.evaluate(() => JSON.stringify(window.hallPage) + document.getElementById('link').textContent));
  assert.deepEqual(lines.filter((line) => /page error/.test(line)), []);
  // Sorting by least time and a section still work.
  await page.selectOption('#sort', 'time');
  await page.fill('#from', '2');
  await page.fill('#to', '9');
  await until('the section by least time', async () => {
    const shown = (await rows(page)).map((row) => row.board);
    return shown.join() === '3,9,4,2' && shown;
  });
});
