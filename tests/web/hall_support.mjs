// What the hall's page tests share: a real mosquitto with the hall's own
// configuration (scripts/hall.sh) on free ports of 127.0.0.1, a publisher
// of the test's own, and the grid's rows as the page shows them.
import assert from 'node:assert/strict';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createConnection, createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import mqtt from 'mqtt';
import {repository} from './support.mjs';

// Debian keeps the broker in /usr/sbin, which a normal user's PATH lacks.
process.env.PATH += ':/usr/local/sbin:/usr/sbin:/sbin';
export const haveBroker = spawnSync('sh', ['-c', 'command -v mosquitto']).status === 0;

// One the system has free just now (a port only looked at could be an
// outgoing connection's, which the broker cannot listen on).
export async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const {port} = server.address();
  await new Promise((done) => server.close(done));
  return port;
}
export const listening = (port) => new Promise((done) => {
  const socket = createConnection(port, '127.0.0.1', () => { socket.destroy(); done(true); });
  socket.on('error', () => done(false));
});

// A broker whose kept states outlive a restart, as the hall's do.
export async function newBroker() {
  const broker = {dir: mkdtempSync(join(tmpdir(), 'kalvendrome-hall-page-')), port: await freePort(), wsPort: await freePort(),
    process: null, publisher: null};
  execFileSync('bash', [join(repository, 'scripts/hall.sh'), 'broker-config', broker.dir, String(broker.port), String(broker.wsPort)]);
  broker.start = async () => {
    broker.process = spawn('mosquitto', ['-c', join(broker.dir, 'mosquitto.conf')], {stdio: 'ignore'});
    while (!(await listening(broker.port)) || !(await listening(broker.wsPort))) await new Promise((done) => setTimeout(done, 50));
    broker.publisher = await mqtt.connectAsync(`mqtt://127.0.0.1:${broker.port}`, {reconnectPeriod: 0});
  };
  broker.stop = async () => {
    await broker.publisher.endAsync(true);
    const ended = new Promise((done) => broker.process.once('exit', done));
    broker.process.kill('SIGTERM');
    await ended;
  };
  broker.remove = async () => {
    if (broker.process && broker.process.exitCode === null) await broker.stop();
    rmSync(broker.dir, {recursive: true, force: true});
  };
  await broker.start();
  return broker;
}

export const pageUrl = (site, broker, hall) => `${site.url}hall.html?broker=ws://127.0.0.1:${broker.wsPort}&hall=${hall}`;

// A state as a board writes it.
export function boardState(hall, board, fields = {}) {
  return {
    hall, board, game: '2026-03-01T14:05:09.250Z', phase: 'play', turn: 'white', running: true, paused: false,
    flag: null, move: 12, white: {name: 'Ann Lee', seconds: 300, overtime_seconds: 0, penalty: 0},
    black: {name: 'Bo Chan', seconds: 600, overtime_seconds: 0, penalty: 0}, mode: 'normal', time_control: '40/7200:3600',
    delay_seconds: 0, bronstein_seconds: 0, penalty_rule: 'six_seconds', overtime_limit_seconds: 0, exit_code: null,
    clock_ms: 1000, stamp_ms: Date.now(), source: 'test:1:a', ...fields,
  };
}
export const publishAs = (broker, hall, subtopic, payload, retain = true) =>
  broker.publisher.publishAsync(`kalvendrome/${hall}/board/${subtopic}`,
    typeof payload === 'string' || Buffer.isBuffer(payload) ? payload : JSON.stringify(payload), {qos: 1, retain});

// The grid's rows, in the order shown: board number and each cell's text.
export const rows = (page) => page.evaluate(() => [...document.querySelectorAll('#grid table:not([hidden]) tbody tr')].map((row) => ({
  board: Number(row.cells[0].textContent), whiteName: row.cells[1].textContent, white: row.cells[2].textContent,
  blackName: row.cells[3].textContent, black: row.cells[4].textContent,
  turn: row.cells[5].textContent, move: row.cells[6].textContent, mode: row.cells[7].textContent,
  status: row.cells[8].textContent, classes: row.className,
})));
export const rowOf = async (page, board) => (await rows(page)).find((row) => row.board === board);
export const seconds = (text) => text.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);
export const until = async (what, check, timeout = 15_000, explain = async () => '') => {
  const start = Date.now();
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() - start >= timeout) assert.fail(`never: ${what} ${await explain()}`);
    await new Promise((done) => setTimeout(done, 50));
  }
};
// A counted time agrees with the moment it is read, give or take the tick.
export const closeTo = (shown, expected, what) =>
  assert.ok(Math.abs(seconds(shown) - expected) <= 1, `${what}: shows ${shown}, expected about ${expected} s`);
