// The hall's page against boards of the real program (each in a terminal
// of tmux of its own) and of the simulator, through a real mosquitto with
// the hall's configuration: the times and turns as the boards send them,
// a flag fall on top, a killed board offline, the broker stopped and
// started; then what the page says of gaps and conflicts in the turns,
// the contrast of every text in every state, axe's findings, and the
// sizes for 100 and 500 boards on a 1920x1080 screen.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, test} from 'node:test';
import mqtt from 'mqtt';
import {desktop, openPage, simulator, siteAndBrowser} from './support.mjs';
import {boardState, closeTo, haveBroker, newBroker, pageUrl, publishAs, rowOf, rows, seconds, until} from './hall_support.mjs';

const program = join(dirname(simulator), '..', 'kalvendrome');
const haveTmux = spawnSync('sh', ['-c', 'command -v tmux']).status === 0;
const skip = !haveBroker ? 'mosquitto is not installed' : !haveTmux ? 'tmux is not installed' :
  !existsSync(program) || !existsSync(simulator) ? `no ${program} or ${simulator} (make build)` : false;
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const shared = siteAndBrowser();
const hall = 'boardshall';
const tmuxSocket = `kalvendrome-hall-page-${process.pid}`;
let broker = null;
let work = null;
// What the boards said last, heard as the page hears it.
let watcher = null;
const latest = {};

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'kalvendrome-hall-boards-'));
  broker = await newBroker();
  watcher = await mqtt.connectAsync(`mqtt://127.0.0.1:${broker.port}`, {reconnectPeriod: 200});
  watcher.on('message', (topic, payload) => {
    const [, number, kind] = topic.match(/board\/(\d+)\/(\w+)$/) || [];
    if (kind === 'state') latest[number] = JSON.parse(payload.toString());
  });
  await watcher.subscribeAsync(`kalvendrome/${hall}/board/+/state`);
});
after(async () => {
  if (skip) return;
  spawnSync('tmux', ['-L', tmuxSocket, 'kill-server']);
  await watcher.endAsync(true);
  await broker.remove();
  rmSync(work, {recursive: true, force: true});
});

const tmux = (...args) => execFileSync('tmux', ['-L', tmuxSocket, '-f', '/dev/null', ...args]).toString();
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const hallUrl = () => `mqtt://127.0.0.1:${broker.port}/${hall}`;

// A board of the real program in the terminal front end, each on a
// machine of its own (its own queue folder).
function startRealBoard(board, options) {
  const command = `exec env KALVENDROME_HOST=terminal KALVENDROME_MUTE=1 XDG_STATE_HOME=${work}/state-${board} ${program}` +
    ` --hall=${hallUrl()} --board=${board} --hall-keepalive=5 ${options} 2>>${work}/board-${board}.err`;
  if (spawnSync('tmux', ['-L', tmuxSocket, 'has-session', '-t', 'hall']).status !== 0)
    tmux('new-session', '-d', '-s', 'hall', '-x', '100', '-y', '30', '-n', `b${board}`, command);
  else tmux('new-window', '-t', 'hall', '-n', `b${board}`, command);
}
const keys = (board, ...names) => tmux('send-keys', '-t', `hall:b${board}`, ...names);
const boardPid = (board) => Number(tmux('list-panes', '-t', `hall:b${board}`, '-F', '#{pane_pid}').trim().split('\n')[0]);
// The title, the dialog of a given time control (no flashing, no
// warning), then the key that starts White's clock.
async function beginGame(board) {
  await until(`board ${board} at its title`, () => latest[board]?.phase === 'setup');
  for (const key of ['Enter', 'n', 'n', 'Enter']) {
    await pause(300);
    keys(board, key);
  }
  await until(`board ${board} in play`, () => latest[board]?.phase === 'play' && latest[board].running);
}
// A running side's time as the board's latest state tells it now.
const expectedSeconds = (board, side) => {
  const state = latest[board];
  return state[side].seconds - (state.running && state.turn === side ? Math.floor((Date.now() - state.stamp_ms) / 1000) : 0);
};

// A game on the simulator whose flag falls: Black's, at move 2.
function simulatedFlagFall(board) {
  const run = spawnSync(simulator, ['--keys', '"\\rnn\\r" @3 Space @6 Space @8 Space @75 shot:end.txt', '--shots', work, '--',
    '--time-control=60', `--hall=${hallUrl()}`, `--board=${board}`, '--names=Cy Dee,Di Eck'],
  {env: {...process.env, XDG_STATE_HOME: `${work}/state-${board}`}, stdio: 'ignore'});
  assert.equal(run.status, 1, 'the simulated game ends by its flag');
}

let page = null;
let lines = [];

test('the grid shows each board its times and turn as the boards send them, a flag fall on top within a second', {skip, timeout: 90_000}, async () => {
  startRealBoard(21, '--time-control=600 --names="Ann Lee,Bo Chan"');
  startRealBoard(22, '--time-control=900');
  await beginGame(21);
  await beginGame(22);
  const context = await shared.browser.newContext(desktop);
  ({page, lines} = await openPage(context, pageUrl(shared.site, broker, hall)));
  let one = await until('board 21 in play', async () => { const row = await rowOf(page, 21); return row?.turn === 'White' && row; });
  // Black's time shows from Black's first turn on, as on the board.
  assert.deepEqual([one.whiteName, one.blackName, one.black, one.move], ['Ann Lee', 'Bo Chan', '', '1']);
  assert.match(one.mode, /^Normal · 10:00/);
  closeTo(one.white, expectedSeconds(21, 'white'), 'board 21, White running');
  const before = one.white;
  one = await until('a tick', async () => { const row = await rowOf(page, 21); return row.white !== before && row; });
  closeTo(one.white, expectedSeconds(21, 'white'), 'board 21 a tick later');

  // A turn on the board: Black's clock runs, White's stands.
  keys(21, 'Space');
  one = await until('Black to move on board 21', async () => { const row = await rowOf(page, 21); return row.turn === 'Black' && row; });
  await until('Black running', () => latest[21].turn === 'black');
  const whiteAfter = one.white;
  closeTo(whiteAfter, latest[21].white.seconds, 'White\'s time as the turn left it');
  await pause(1100);
  one = await rowOf(page, 21);
  assert.equal(one.white, whiteAfter, 'the waiting side stands still');
  closeTo(one.black, expectedSeconds(21, 'black'), 'board 21, Black running');
  assert.equal((await rowOf(page, 22)).turn, 'White');

  // A simulated board's flag falls: on top, within a second of its state
  // reaching the page (the page's own reaction, whatever the machine's
  // load on the way there).
  await page.evaluate(() => {
    window.firstRows = [];
    new MutationObserver(() => {
      const first = document.querySelector('#grid tbody tr');
      if (first) window.firstRows.push({board: Number(first.cells[0].textContent), ms: Date.now()});
    }).observe(document.getElementById('grid'), {childList: true, subtree: true});
  });
  simulatedFlagFall(23);
  const top = await until('board 23 on top', async () => { const first = (await rows(page))[0]; return first.board === 23 && first; }, 5000);
  assert.match(top.status, /^Black's flag fell \d:\d\d$/);
  assert.deepEqual([top.whiteName, top.blackName, top.black], ['Cy Dee', 'Di Eck', '0:00']);
  const delay = await page.evaluate(() => window.firstRows.find((row) => row.board === 23).ms - window.hallPage.stateMs[23]);
  assert.ok(delay < 1000, `on top ${delay} ms after its state came`);
  assert.match(await page.title(), /Board 23 needs the arbiter/);
});

test('a killed board is marked offline; the broker stopped and started shows the cut-off and then the right times', {skip, timeout: 90_000}, async () => {
  process.kill(boardPid(22), 'SIGKILL');
  const offline = await until('board 22 offline', async () => { const row = await rowOf(page, 22); return /^Offline \d:\d\d$/.test(row.status) && row; });
  assert.match(offline.classes, /needs-offline/);
  const stoppedAt = offline.white;
  await pause(1100);
  assert.equal((await rowOf(page, 22)).white, stoppedAt, 'a board offline is not counted on');

  await broker.stop();
  await until('the cut-off banner', () => page.evaluate(() => document.body.classList.contains('cut') &&
    /^Cut off from the broker/.test(document.getElementById('link').textContent)));
  const cut = await rowOf(page, 21);
  await pause(2100);
  assert.equal((await rowOf(page, 21)).black, cut.black, 'no time counted on while cut off');
  await broker.start();
  await until('connected again', () => page.evaluate(() => !document.body.classList.contains('cut')));
  const back = await until('board 21 again', async () => { const row = await rowOf(page, 21); return row.black !== '…' && row; });
  await until('the watcher back', () => watcher.connected && latest[21]);
  closeTo(back.black, expectedSeconds(21, 'black'), 'board 21 after the return');
  assert.ok(seconds(back.black) < seconds(cut.black), `the time that passed while cut off is counted: ${cut.black} then ${back.black}`);
  // The board's own next state agrees.
  const stamp = latest[21].stamp_ms;
  await until('board 21 sends again', () => latest[21].stamp_ms > stamp, 30_000);
  // Once drawn (the page draws what came at most five times a second).
  await until('the page agrees with the board\'s next state',
    async () => Math.abs(seconds((await rowOf(page, 21)).black) - expectedSeconds(21, 'black')) <= 1, 5000);
  assert.deepEqual(lines.filter((line) => /page error/.test(line)), []);
});

const state = (board, fields) => boardState(hall, board, fields);
const publish = (subtopic, payload, retain) => publishAs(broker, hall, subtopic, payload, retain);
const turn = (board, sequence, source = 'test:1:a', fields = {}) =>
  ({hall, board, game: '2026-03-01T14:05:09.250Z', sequence, move: Math.ceil(sequence / 2), player: sequence % 2 ? 'White' : 'Black',
    seconds_used: 3, seconds_left: 290, source, ...fields});

test('a game\'s skipped turns and two boards sending as one need the arbiter; hostile turns change nothing', {skip, timeout: 60_000}, async () => {
  await publish('31/state', state(31));
  for (const sequence of [1, 2, 5]) await publish('31/turns', turn(31, sequence), false);
  const gap = await until('the gap on board 31', async () => { const row = await rowOf(page, 31); return /needs-gap/.test(row?.classes) && row; });
  assert.match(gap.status, /^Turns 3–4 missing \d:\d\d$/);
  await publish('31/turns', turn(31, 3), false);
  assert.match((await until('turn 3 came', async () => { const row = await rowOf(page, 31); return /^Turn 4/.test(row.status) && row; })).status,
    /^Turn 4 missing/);
  await publish('31/turns', turn(31, 4), false);
  await until('the gap filled', async () => !/needs/.test((await rowOf(page, 31)).classes));
  // A board sent again after a lost connection repeats what the hall has.
  for (const sequence of [2, 3, 4, 5, 6]) await publish('31/turns', turn(31, sequence), false);

  // Byo-yomi's periods, from the turns.
  await publish('31/turns', turn(31, 7, 'test:1:a', {periods_left: 3}), false);
  await until('the periods', async () => / · periods left: White 3, Black unknown/.test((await rowOf(page, 31)).mode));

  // Board 32 sent by two machines at once: the first, the second, the
  // first again.
  for (const source of ['hall-a:10:x', 'hall-b:20:y', 'hall-a:10:x']) await publish('32/state', state(32, {source}), false);
  const conflict = await until('the conflict on board 32', async () => { const row = await rowOf(page, 32); return /needs-conflict/.test(row?.classes) && row; });
  assert.match(conflict.status, /^Two boards send as one \d:\d\d$/);
  // A board restarted has a new source, which is no conflict.
  for (const source of ['hall-c:1:a', 'hall-c:2:b']) await publish('33/state', state(33, {source}), false);
  await until('board 33', () => rowOf(page, 33));

  const shown = (await rows(page)).map((row) => row.board);
  const hostile = ['{}', 'null', '[1]', 'x'.repeat(9000), JSON.stringify(turn(31, 0)), JSON.stringify(turn(31, 1.5)),
    JSON.stringify(turn(31, 2e9)), JSON.stringify(turn(31, 9, 'x'.repeat(200))), JSON.stringify(turn(34, 9)),
    JSON.stringify({...turn(31, 9), game: 7}), JSON.stringify({...turn(31, 9), periods_left: -1})];
  const dropped = await page.evaluate(() => window.hallPage.dropped);
  for (let count = 0; count < 220; ++count) await publish('31/turns', hostile[count % hostile.length], false);
  await until('every hostile turn dropped', () => page.evaluate((wanted) => window.hallPage.dropped >= wanted, dropped + 220));
  assert.deepEqual((await rows(page)).map((row) => row.board), shown);
  assert.ok(!/needs/.test((await rowOf(page, 31)).classes), 'no gap made of hostile turns');
  assert.ok(!/needs/.test((await rowOf(page, 33)).classes), 'no conflict on a restarted board');
});

// Every text shown against what lies under it, from the page's computed
// styles: its colour over the backgrounds of its ancestors.
const lowContrast = (page) => page.evaluate(() => {
  const rgba = (text) => {
    const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
    return {r, g, b, a};
  };
  const over = (top, under) => ({r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a), a: 1});
  const luminance = ({r, g, b}) => [r, g, b].map((value) => {
    const channel = value / 255;
    return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, value, at) => sum + value * [0.2126, 0.7152, 0.0722][at], 0);
  const ground = (element) => {
    const layers = [];
    for (let at = element; at; at = at.parentElement) layers.push(rgba(getComputedStyle(at).backgroundColor));
    return layers.reverse().reduce((under, top) => over(top, under), {r: 255, g: 255, b: 255, a: 1});
  };
  const low = [];
  for (const element of document.querySelectorAll('body *')) {
    const own = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    const control = ['SELECT', 'BUTTON', 'INPUT'].includes(element.tagName);
    if ((!own && !control) || element.closest('.spoken, [hidden], script')) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    const under = ground(element);
    const colour = over(rgba(getComputedStyle(element).color), under);
    const [light, dark] = [luminance(colour), luminance(under)].sort((a, b) => b - a);
    const ratio = (light + 0.05) / (dark + 0.05);
    if (ratio < 4.5) low.push(`${element.tagName}.${element.className} "${element.textContent.slice(0, 30)}" ${ratio.toFixed(2)}`);
  }
  return low;
});
const seriousFindings = async (page) => {
  await page.addScriptTag({path: axePath});
  const found = await page.evaluate(() => window.axe.run(document, {resultTypes: ['violations']}));
  return found.violations.filter((violation) => ['serious', 'critical'].includes(violation.impact))
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).slice(0, 3).join(', ')}`);
};

test('every text reads at 4.5:1 in every state, cut off too, and axe finds nothing serious', {skip, timeout: 60_000}, async () => {
  // What the grid holds by now, and the states still missing: clocks
  // stopped, a clock under a minute, a board on with no state yet, Word
  // Game Mode's overtime.
  await publish('34/state', state(34, {paused: true}));
  await publish('35/state', state(35, {white: {name: 'Lo', seconds: 40, overtime_seconds: 0, penalty: 0}}));
  await publish('36/online', 'true');
  await publish('37/state', state(37, {mode: 'word_game', turn: 'black', black: {name: 'W', seconds: 0, overtime_seconds: 70, penalty: 10}}));
  for (const source of ['hall-a:10:x', 'hall-b:20:y', 'hall-a:10:x']) await publish('32/state', state(32, {source}), false);
  await publish('38/state', state(38));
  for (const sequence of [1, 3]) await publish('38/turns', turn(38, sequence), false);
  await until('every state shown', async () => {
    const classes = (await rows(page)).map((row) => row.classes).join(' ');
    return ['needs-flag', 'needs-offline', 'needs-stopped', 'needs-low', 'needs-conflict', 'needs-gap', 'unknown', 'turn-white', 'turn-black']
      .every((name) => classes.includes(name));
  });
  assert.deepEqual(await lowContrast(page), [], 'live');
  assert.deepEqual(await seriousFindings(page), [], 'axe, live');
  // A screen reader reads a board's row: its header cell and the header row.
  assert.equal(await page.evaluate(() => document.querySelectorAll('#grid table thead th[scope="col"]').length > 0 &&
    [...document.querySelectorAll('#grid tbody tr')].every((row) => row.cells[0].matches('th[scope="row"]'))), true);

  await broker.stop();
  await until('cut off', () => page.evaluate(() => document.body.classList.contains('cut')));
  assert.deepEqual(await lowContrast(page), [], 'cut off');
  assert.deepEqual(await seriousFindings(page), [], 'axe, cut off');
  await broker.start();
  await until('connected again', () => page.evaluate(() => !document.body.classList.contains('cut')));
});

// Whether any of the grid's texts is cut, but the names' and the mode's
// (which end in an ellipsis), and the sizes of its texts.
const gridLayout = (page) => page.evaluate(() => {
  const cut = [];
  for (const cell of document.querySelectorAll('#grid table:not([hidden]) th, #grid tbody td')) {
    if (cell.matches('.white, .black, .mode')) {
      if (getComputedStyle(cell).textOverflow !== 'ellipsis') cut.push(`${cell.className} without an ellipsis`);
      continue;
    }
    // The text's own width against the cell's room for it, to the pixel's
    // fraction (scrollWidth rounds).
    const text = document.createRange();
    text.selectNodeContents(cell);
    const style = getComputedStyle(cell);
    const room = cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (text.getBoundingClientRect().width > room + 0.1 || cell.scrollHeight > cell.clientHeight + 1)
      cut.push(`${cell.parentElement.cells[0].textContent} ${cell.className || cell.scope} "${cell.textContent}"`);
  }
  const size = (selector) => Math.min(...[...document.querySelectorAll(selector)].map((cell) => parseFloat(getComputedStyle(cell).fontSize)));
  return {cut: cut.slice(0, 5), scrolls: document.documentElement.scrollHeight > innerHeight, dense: document.body.classList.contains('dense'),
    times: size('#grid td.whiteTime, #grid td.blackTime'), numbers: size('#grid tbody th'),
    least: size('#grid tbody td, #grid tbody th'), shown: document.querySelectorAll('#grid tbody tr').length,
    first: Number(document.querySelector('#grid tbody tr')?.cells[0].textContent)};
});

test('100 boards fill a 1920x1080 screen in sizes read from across the hall, 500 in a denser list', {skip, timeout: 120_000}, async () => {
  const big = 'bighall';
  const longName = 'Alexandrina Konstantinopoulou-Smythe';
  const bigState = (board) => boardState(big, board, {
    turn: board % 2 ? 'white' : 'black', move: board,
    white: {name: board % 7 ? `White ${board}` : longName, seconds: 3600 + board * 37, overtime_seconds: 0, penalty: 0},
    black: {name: `Black ${board}`, seconds: 5400 - board, overtime_seconds: 0, penalty: 0},
    ...(board === 40 ? {mode: 'word_game', black: {name: longName, seconds: 0, overtime_seconds: 125, penalty: 20}} : {}),
    ...(board === 50 ? {paused: true} : {}), ...(board === 60 ? {flag: 'white', running: false, phase: 'ended', exit_code: 1} : {}),
  });
  const publishBoards = async (from, to) => {
    for (let board = from; board <= to; ++board) await publishAs(broker, big, `${board}/state`, bigState(board));
  };
  await publishBoards(1, 100);
  const context = await shared.browser.newContext({viewport: {width: 1920, height: 1080}});
  const large = await openPage(context, pageUrl(shared.site, broker, big));
  await until('100 boards', async () => (await gridLayout(large.page)).shown === 100);
  let layout = await gridLayout(large.page);
  assert.deepEqual(layout.cut, [], 'no text cut in the large view');
  assert.equal(layout.scrolls, false, 'all 100 boards on the screen');
  assert.equal(layout.dense, false);
  assert.ok(layout.times >= 21, `times at ${layout.times} px`);
  assert.ok(layout.numbers >= 19, `board numbers at ${layout.numbers} px`);
  assert.ok(layout.least >= 12, `no text under 12 px: ${layout.least}`);
  assert.equal(layout.first, 60, 'the flag first');

  await publishBoards(101, 500);
  layout = await until('500 boards', async () => { const now = await gridLayout(large.page); return now.shown === 500 && now; }, 30_000);
  assert.deepEqual(layout.cut, [], 'no text cut in the denser list');
  assert.equal(layout.dense, true);
  assert.ok(layout.least >= 14, `the denser list at ${layout.least} px`);
  assert.equal(layout.first, 60, 'the flag first');
  assert.deepEqual(large.lines.filter((line) => /page error/.test(line)), []);
  await context.close();
});
