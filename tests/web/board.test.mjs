// The browser's clock as a board of a hall, against a real mosquitto (its
// WebSockets listener) and the real recorder: its turns reach the database
// once each with the fields a native board sends, in order after the broker
// was away, a closed page is offline by its last will, turns kept while the
// hall was away outlive the page, and a refused login is said once while the
// clock plays on.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {closeSync, existsSync, mkdtempSync, openSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {after, before, test} from 'node:test';
import mqtt from 'mqtt';
import {freePort, listening} from './hall_support.mjs';
import {desktop, openPage, repository, simulator, siteAndBrowser, untilLogged} from './support.mjs';

const recorder = resolve(dirname(simulator), '../../hall/kalvendrome-hall');
const missing = ['mosquitto', 'sqlite3'].find((name) => spawnSync('sh', ['-c', `command -v ${name}`]).status !== 0);
const skip = missing ? `${missing} is not installed` : !existsSync(recorder) ? `no recorder at ${recorder}` : false;
const shared = siteAndBrowser();
const hall = 'webhall';
const work = {dir: null, port: 0, wsPort: 0, broker: null, recorder: null, config: null};

const until = async (what, check, timeout = 30_000) => {
  const start = Date.now();
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() - start >= timeout) assert.fail(`never: ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
};

async function startBroker(config = work.config, port = work.port, wsPort = work.wsPort) {
  const said = join(work.dir, 'broker.out');
  const out = openSync(said, 'a');
  const broker = spawn('mosquitto', ['-c', config], {stdio: ['ignore', out, out]});
  closeSync(out);
  let ended = null;
  broker.once('exit', (code) => { ended = code; });
  await until(`the broker listens on ${port} and ${wsPort}`, async () => {
    if (ended !== null) assert.fail(`the broker ended (${ended}): ${readFileSync(said, 'utf8')}`);
    return (await listening(port)) && (await listening(wsPort));
  }, 10_000).catch((error) => {
    broker.kill('SIGKILL');
    throw new Error(`${error.message}; it said: ${readFileSync(said, 'utf8')}`);
  });
  return broker;
}
async function stopBroker(broker) {
  const ended = new Promise((done) => broker.once('exit', done));
  broker.kill('SIGTERM');
  await ended;
}

const database = () => join(work.dir, 'hall.sqlite');
function sql(query) {
  const result = spawnSync('sqlite3', ['-cmd', '.timeout 10000', '-json', database(), query], {encoding: 'utf8'});
  return result.stdout.trim() === '' ? [] : JSON.parse(result.stdout);
}
const turnsOf = (board) => sql(`SELECT game, sequence, fields FROM turns WHERE hall = '${hall}' AND board = ${board} ORDER BY game, sequence`);
const boardRow = (board) => sql(`SELECT online, state FROM boards WHERE hall = '${hall}' AND board = ${board}`)[0];

before(async () => {
  if (skip) return;
  work.dir = mkdtempSync(join(tmpdir(), 'kalvendrome-web-board-'));
  work.port = await freePort();
  work.wsPort = await freePort();
  spawnSync('bash', [join(repository, 'scripts/hall.sh'), 'broker-config', join(work.dir, 'broker'), String(work.port), String(work.wsPort)]);
  work.config = join(work.dir, 'broker/mosquitto.conf');
  work.broker = await startBroker();
  const errors = join(work.dir, 'recorder.err');
  work.recorder = spawn('sh', ['-c', `exec "$0" record --hall=mqtt://127.0.0.1:${work.port}/${hall} --database="$1" 2>"$2"`,
    recorder, database(), errors], {stdio: 'ignore'});
  await until('the recorder subscribes', () => existsSync(errors) && /recording the hall/.test(readFileSync(errors, 'utf8')));
});
after(async () => {
  if (skip) return;
  work.recorder.kill('SIGTERM');
  await stopBroker(work.broker);
  rmSync(work.dir, {recursive: true, force: true});
});

const boardUrl = (board, extra = '') =>
  `${shared.site.url}?log=1&hall=ws://127.0.0.1:${work.wsPort}/${hall}&board=${board}&args=--time-control%3D300%2B3${extra}`;
const given = (page) => page.evaluate(() => window.kalvendromeBoard.given);
const said = (page) => page.evaluate(() => window.kalvendromeBoard.said);
// The title, the dialog's two answers, and White's clock runs.
async function startGame(page, lines) {
  await untilLogged(lines, 'graphics 3');
  await page.waitForTimeout(1100);
  await page.keyboard.press('Enter');
  await untilLogged(lines, 'text');
  for (let answer = 0; answer < 3; ++answer) await page.keyboard.press('Enter');
  await untilLogged(lines, 'graphics 15');
}
// A turn ends, and its line is handed to the board.
async function turn(page) {
  const before = await given(page);
  await page.keyboard.press('Space');
  await until('the turn reached the board', async () => (await given(page)) === before + 1, 10_000);
}
const fieldNames = (row) => Object.keys(JSON.parse(row.fields)).sort();
const stateNames = (row) => Object.keys(JSON.parse(row.state)).sort();

test('a browser board\'s turns reach the recorder once each, with the fields and state a native board sends', {skip, timeout: 90_000}, async () => {
  // A native board of the same time control, on the simulator.
  const state = mkdtempSync(join(work.dir, 'state-'));
  spawnSync(simulator, ['--keys', '"\\r" @2 "\\r\\r\\r" @4 Space @6 Space @8 Space @10 Esc', '--',
    `--hall=mqtt://127.0.0.1:${work.port}/${hall}`, '--board=1', '--time-control=300+3'], {env: {...process.env, XDG_STATE_HOME: state}});
  await until('the native board\'s turns', () => turnsOf(1).length === 4);

  const context = await shared.browser.newContext(desktop);
  const {page, lines} = await openPage(context, boardUrl(2, '&names=Ann%20Lee,Bo%20Park'));
  // The page's own links lead to the same board of the same hall.
  const wordGame = new URL(await page.$eval('nav a[href*="args=s"]', (link) => link.href));
  assert.deepEqual([wordGame.searchParams.get('args'), wordGame.searchParams.get('board'), wordGame.searchParams.get('names')],
    ['s', '2', 'Ann Lee,Bo Park']);
  assert.match(wordGame.searchParams.get('hall'), new RegExp(`/${hall}$`));
  await startGame(page, lines);
  for (let count = 0; count < 3; ++count) await turn(page);
  await page.keyboard.press('Escape');
  await untilLogged(lines, 'exit 2');
  const count = await given(page);
  assert.equal(count, 4, 'three turns and the running one at Esc');
  await until('every turn in the database', () => turnsOf(2).length === count);
  await until('the board said it is off', () => boardRow(2)?.online === 0);

  const browser = turnsOf(2);
  const native = turnsOf(1);
  assert.deepEqual(browser.map((row) => row.sequence), [1, 2, 3, 4], 'each turn once, numbered from 1');
  assert.equal(new Set(browser.map((row) => row.game)).size, 1, 'one game');
  for (const row of browser) assert.deepEqual(fieldNames(row), fieldNames(native[0]));
  assert.deepEqual(browser.map((row) => JSON.parse(row.fields).move), native.map((row) => JSON.parse(row.fields).move));
  assert.deepEqual(stateNames(boardRow(2)), stateNames(boardRow(1)));
  const last = JSON.parse(boardRow(2).state);
  assert.deepEqual([last.phase, last.exit_code, last.mode, last.time_control, last.white.name, last.black.name],
    ['ended', 2, 'normal', '300+3', 'Ann Lee', 'Bo Park']);
  assert.match(last.source, /^browser:/);
  assert.deepEqual(sql(`SELECT white_name, black_name FROM games WHERE board = 2`), [{white_name: 'Ann Lee', black_name: 'Bo Park'}]);
  assert.deepEqual(await said(page), [], 'nothing to say while the hall is there');
  assert.deepEqual(lines.filter((line) => line.startsWith('page error')), []);
  await context.close();
});

test('without hall= the page loads neither the MQTT client nor the board', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext(desktop);
  const {page, lines} = await openPage(context, `${shared.site.url}?log=1`);
  await untilLogged(lines, 'graphics 3');
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
  assert.ok(loaded.some((name) => name.endsWith('/kalvendrome.wasm')), loaded.join('\n'));
  assert.deepEqual(loaded.filter((name) => /mqtt|board\.js/.test(name)), []);
  assert.equal(await page.evaluate(() => typeof window.mqtt), 'undefined');
  // Both are kept for offline use all the same.
  const worker = await page.evaluate(() => fetch('sw.js').then((response) => response.text()));
  for (const file of ['board.js', 'mqtt.min.js']) assert.ok(worker.includes(`'${file}'`), `${file} in the worker's list`);
  await context.close();
});

test('the broker stopped and started again mid-game: the page says so once each way, and the turns come after, in order', {skip, timeout: 120_000}, async () => {
  // A watcher of the board's turns in the order the broker passes them on,
  // with a session the broker keeps over its restart.
  const arrived = [];
  const watcher = await mqtt.connectAsync(`mqtt://127.0.0.1:${work.port}`, {clientId: 'board-test-watcher', clean: false, reconnectPeriod: 200});
  watcher.on('message', (topic, payload) => arrived.push(JSON.parse(payload.toString()).sequence));
  await watcher.subscribeAsync(`kalvendrome/${hall}/board/3/turns`, {qos: 1});

  const context = await shared.browser.newContext(desktop);
  const {page, lines} = await openPage(context, boardUrl(3));
  await startGame(page, lines);
  for (let count = 0; count < 2; ++count) await turn(page);
  await until('the first turns in the database', () => turnsOf(3).length === 2);

  await stopBroker(work.broker);
  await until('the page says the hall cannot be reached', async () => (await said(page)).some((line) => /cannot be reached/.test(line)));
  assert.match(await page.textContent('#hall-line'), /^The hall cannot be reached \(ws:\/\/127\.0\.0\.1:\d+\/webhall\)/);
  for (let count = 0; count < 3; ++count) await turn(page);
  assert.equal(await page.evaluate(() => window.kalvendromeBoard.waiting), 3, 'kept while the hall is away');
  work.broker = await startBroker();
  await until('the page says the hall is back', async () => (await said(page)).some((line) => /is back/.test(line)));
  await turn(page);
  await page.keyboard.press('Escape');
  await untilLogged(lines, 'exit 2');
  await until('every turn in the database', () => turnsOf(3).length === 7);
  assert.deepEqual(turnsOf(3).map((row) => row.sequence), [1, 2, 3, 4, 5, 6, 7]);
  await until('every turn passed on', () => new Set(arrived).size === 7);
  const firsts = arrived.filter((sequence, index) => arrived.indexOf(sequence) === index);
  assert.deepEqual(firsts, [1, 2, 3, 4, 5, 6, 7], `in order: ${arrived}`);
  const lines_ = await said(page);
  assert.equal(lines_.filter((line) => /cannot be reached/.test(line)).length, 1, lines_.join('\n'));
  assert.equal(lines_.filter((line) => /is back/.test(line)).length, 1, lines_.join('\n'));
  await watcher.endAsync();
  await context.close();
});

test('a closed page is offline by its last will; turns kept while the hall was away go with the next opening of the board', {skip, timeout: 120_000}, async () => {
  const context = await shared.browser.newContext(desktop);
  let {page, lines} = await openPage(context, boardUrl(4));
  await startGame(page, lines);
  await turn(page);
  await until('online, its turn in', () => boardRow(4)?.online === 1 && turnsOf(4).length === 1);
  await page.close();
  await until('offline by the last will', () => boardRow(4)?.online === 0);

  // A second game, its turns kept while the hall is away, and the page
  // closed before the hall is back.
  ({page, lines} = await openPage(context, boardUrl(4)));
  await startGame(page, lines);
  await until('online again', () => boardRow(4)?.online === 1);
  await stopBroker(work.broker);
  await until('cut off', async () => (await said(page)).length === 1);
  for (let count = 0; count < 2; ++count) await turn(page);
  await page.close();
  work.broker = await startBroker();
  ({page, lines} = await openPage(context, boardUrl(4)));
  await until('the kept turns in the database', () => turnsOf(4).length === 3);
  const games = [...new Set(turnsOf(4).map((row) => row.game))];
  assert.equal(games.length, 2);
  assert.deepEqual(turnsOf(4).filter((row) => row.game === games[1]).map((row) => row.sequence), [1, 2]);
  await until('nothing left in the storage', () => page.evaluate(() => window.kalvendromeBoard.waiting === 0));
  await context.close();
});

test('a refused password and another board\'s number are said once, and the clock plays on', {skip, timeout: 120_000}, async () => {
  const network = join(work.dir, 'network');
  const port = await freePort();
  const wsPort = await freePort();
  spawnSync('bash', [join(repository, 'scripts/hall_network.sh'), `--hall=${hall}`, '--boards=3', `--out=${network}`,
    '--bind=127.0.0.1', `--port=${port}`, `--ws-port=${wsPort}`], {stdio: 'ignore'});
  const login = (user) => readFileSync(join(network, 'logins.txt'), 'utf8').split('\n')
    .map((line) => line.split(' ')).find(([name]) => name === user)[1];
  const broker = await startBroker(join(network, 'mosquitto.conf'), port, wsPort);
  try {
    const context = await shared.browser.newContext(desktop);
    const address = (board) => `${shared.site.url}?log=1&hall=ws://127.0.0.1:${wsPort}/${hall}&board=${board}&hall_user=1&args=--time-control%3D300%2B3`;
    const {page, lines} = await openPage(context, address(1));
    await page.waitForSelector('#hall-login:not([hidden]) input[type=password]');
    await page.fill('#hall-login input', 'wrong');
    await page.press('#hall-login input', 'Enter');
    await until('the refusal', async () => (await said(page)).length === 1);
    assert.match((await said(page))[0], /^The hall refuses this board \(ws:\/\/127\.0\.0\.1:\d+\/webhall: Not authorized\): check the user and password/);
    // The clock plays on while the board tries again.
    await page.focus('#stage');
    await startGame(page, lines);
    await turn(page);
    const attempts = await page.evaluate(() => window.kalvendromeBoard.attempts);
    await until('two more tries', async () => (await page.evaluate(() => window.kalvendromeBoard.attempts)) >= attempts + 2);
    assert.equal((await said(page)).length, 1, 'said once');
    assert.equal(await page.evaluate(() => window.kalvendromeBoard.connected), false);
    assert.ok(!page.url().includes('wrong'), 'never in the address');
    assert.equal(await page.evaluate(() => JSON.stringify(localStorage).includes('wrong')), false, 'kept for the session only');

    // The right password, asked again on the page: the kept turn goes.
    await page.waitForSelector('#hall-login:not([hidden])');
    await page.fill('#hall-login input', login('1'));
    await page.press('#hall-login input', 'Enter');
    await until('the hall takes the turn', () => page.evaluate(() => window.kalvendromeBoard.connected && window.kalvendromeBoard.waiting === 0));
    assert.match((await said(page)).at(-1), /^The hall is back/);
    await turn(page);

    // Board 1's login claiming board 2: its turns are refused, said once.
    const other = await openPage(context, address(2));
    await other.page.fill('#hall-login input', login('1'));
    await other.page.press('#hall-login input', 'Enter');
    await startGame(other.page, other.lines);
    for (let count = 0; count < 2; ++count) await turn(other.page);
    await until('the refused turns', async () => (await said(other.page)).length === 1 &&
      (await other.page.evaluate(() => window.kalvendromeBoard.waiting)) === 0);
    assert.match((await said(other.page))[0], /^The hall refuses this board's messages .*is board=2 this board's own number\?$/);
    await turn(other.page);
    assert.equal((await said(other.page)).length, 1, 'said once');
    assert.deepEqual([...lines, ...other.lines].filter((line) => line.startsWith('page error')), []);
    await context.close();
  } finally {
    await stopBroker(broker);
  }
});
