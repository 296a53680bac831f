// The hall's page under load: BOARDS boards (500) through one mosquitto
// with the hall's configuration, each passing a turn every TURN_EVERY
// seconds (10) through the boards' own publishing code
// (bench/hall_boards.cpp), and the page open on them in headless Chromium
// at 1920x1080. Prints the page's main-thread busy share (Chromium's
// TaskDuration over the measured window) and the time from a turn's
// publishing to the frame that shows its new turn on the page (both
// clocks this machine's). Judges nothing.
// Usage: node bench/hall_page.mjs [BUILD_DIR [SITE_DIR]]   (exit 77: something missing)
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createConnection} from 'node:net';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

const here = new URL('.', import.meta.url).pathname;
const build = resolve(process.argv[2] || join(here, '../build'));
const siteDir = resolve(process.argv[3] || join(here, '../build-web/site'));
const boards = Number(process.env.BENCH_HALL_BOARDS || 500);
const seconds = Number(process.env.BENCH_HALL_PAGE_SECONDS || 60);
const every = Number(process.env.BENCH_HALL_TURN_EVERY || 10);
// The first turns are left out: the boards connect and the grid fills.
const settleSeconds = Math.min(15, seconds / 4);
const boardsProgram = join(build, 'bench/hall_boards');

// Debian keeps the broker in /usr/sbin, which a normal user's PATH lacks.
process.env.PATH += ':/usr/local/sbin:/usr/sbin:/sbin';
const missing = [[existsSync(join(siteDir, 'hall.html')), `no site in ${siteDir} (make web builds it)`],
  [existsSync(boardsProgram), `no ${boardsProgram} (make bench builds it)`],
  [spawnSync('sh', ['-c', 'command -v mosquitto']).status === 0, 'no mosquitto (make hall installs it)']].find(([found]) => !found);
if (missing) {
  console.log(`hall page bench: ${missing[1]}: skipped`);
  process.exit(77);
}
let support;
try {
  support = await import('../tests/web/support.mjs');
} catch (error) {
  console.log(`hall page bench: no playwright-core (make test-web installs it): ${error.message}`);
  process.exit(77);
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const listening = (port) => new Promise((done) => {
  const socket = createConnection(port, '127.0.0.1', () => { socket.destroy(); done(true); });
  socket.on('error', () => done(false));
});
const freePort = async () => {
  for (;;) {
    const port = 20000 + Math.floor(Math.random() * 40000);
    if (!(await listening(port))) return port;
  }
};
const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];

const work = mkdtempSync(join(tmpdir(), 'kalvendrome-hall-page-bench-'));
const started = [];
let browser = null;
let site = null;
const cleanUp = async () => {
  await browser?.close();
  await site?.close();
  for (const child of started.reverse()) if (child.exitCode === null) child.kill('SIGKILL');
  rmSync(work, {recursive: true, force: true});
};
try {
  // A port taken between the look and the broker's start: other ports.
  let port = 0;
  let wsPort = 0;
  for (let tries = 0; ; ++tries) {
    port = await freePort();
    wsPort = await freePort();
    execFileSync('bash', [join(here, '../scripts/hall.sh'), 'broker-config', join(work, 'broker'), String(port), String(wsPort)]);
    const broker = spawn('mosquitto', ['-c', join(work, 'broker/mosquitto.conf')], {stdio: 'ignore'});
    started.push(broker);
    while (broker.exitCode === null && (!(await listening(port)) || !(await listening(wsPort)))) await pause(50);
    if (broker.exitCode === null) break;
    if (tries === 5) throw new Error('mosquitto does not start');
  }

  site = await support.serveSite(siteDir);
  browser = await support.launchChromium();
  const page = await browser.newPage({viewport: {width: 1920, height: 1080}});
  // Each change of a board's turn as the page writes it, stamped at the
  // frame that draws it.
  await page.addInitScript(() => {
    window.benchShown = [];
    const waiting = [];
    addEventListener('DOMContentLoaded', () => {
      new MutationObserver((changes) => {
        for (const change of changes) {
          const cell = change.target.nodeType === Node.ELEMENT_NODE ? change.target : change.target.parentElement;
          if (!cell?.classList.contains('turn') || change.type !== 'childList' || change.addedNodes.length === 0) continue;
          const noted = {board: Number(cell.parentElement.cells[0].textContent), turn: cell.textContent, ms: 0};
          if (waiting.push(noted) === 1) {
            requestAnimationFrame(() => {
              const ms = performance.timeOrigin + performance.now();
              for (const each of waiting.splice(0)) window.benchShown.push({...each, ms});
            });
          }
        }
      }).observe(document.getElementById('grid'), {childList: true, subtree: true});
    });
  });
  await page.goto(`${site.url}hall.html?broker=ws://127.0.0.1:${wsPort}&hall=bench`);
  await page.waitForFunction(() => /^Connected/.test(document.getElementById('link').textContent));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');

  // A hundred boards to a process: libmosquitto's loop sees only the
  // first 1024 descriptors.
  const runs = [];
  for (let first = 1; first <= boards; first += 100) {
    const count = Math.min(100, boards - first + 1);
    const home = join(work, `state-${first}`);
    mkdirSync(home);
    const child = spawn(boardsProgram, [`mqtt://127.0.0.1:${port}/bench`, String(count), String(seconds), String(every),
      join(work, `published-${first}.csv`), String(first)], {env: {...process.env, XDG_STATE_HOME: home}, stdio: 'ignore'});
    started.push(child);
    runs.push(new Promise((done) => child.once('exit', done)));
  }
  const boardsStartMs = Date.now();
  await pause(settleSeconds * 1000);
  const busy = async () => {
    const {metrics} = await cdp.send('Performance.getMetrics');
    return {task: metrics.find((metric) => metric.name === 'TaskDuration').value, wallMs: Date.now()};
  };
  const from = await busy();
  await pause((seconds - settleSeconds - 2) * 1000);
  const to = await busy();
  await Promise.all(runs);
  await pause(1000);
  const shown = await page.evaluate(() => window.benchShown);
  const shownBoards = await page.evaluate(() => document.querySelectorAll('#grid tbody tr').length);

  // Each turn published in the window against the first frame that shows
  // its board with the turn it gave.
  const published = new Map();
  for (let first = 1; first <= boards; first += 100) {
    for (const line of readFileSync(join(work, `published-${first}.csv`), 'utf8').split('\n').filter(Boolean)) {
      const [board, , sequence, ms] = line.split(',');
      const turn = Number(sequence) % 2 === 1 ? 'Black' : 'White';
      if (!published.has(Number(board))) published.set(Number(board), []);
      published.get(Number(board)).push({turn, ms: Number(ms)});
    }
  }
  const latencies = [];
  let unseen = 0;
  for (const [board, turns] of published) {
    const frames = shown.filter((each) => each.board === board);
    turns.forEach((turnOf, at) => {
      if (turnOf.ms < from.wallMs || turnOf.ms > to.wallMs) return;
      const next = turns[at + 1]?.ms ?? Infinity;
      const frame = frames.find((each) => each.turn === turnOf.turn && each.ms >= turnOf.ms && each.ms < next + 1000);
      if (frame) latencies.push(frame.ms - turnOf.ms);
      else unseen += 1;
    });
  }
  latencies.sort((a, b) => a - b);
  const measuredS = (to.wallMs - from.wallMs) / 1000;
  const busyShare = (100 * (to.task - from.task)) / measuredS;
  console.log(`boards ${boards}, a turn each ${every} s on every board, the page at 1920x1080 in headless Chromium;` +
    ` measured over ${measuredS.toFixed(0)} s from ${((from.wallMs - boardsStartMs) / 1000).toFixed(0)} s on (${shownBoards} boards on the page)`);
  console.log(`hall page main thread busy: ${busyShare.toFixed(1)}% of the time (target at most 20%)`);
  // The figures for bench/compare.py's table.
  console.log(`figure hall_page.busy ${busyShare.toFixed(1)} %`);
  console.log(`figure hall_page.turns_unseen ${unseen} turns`);
  if (latencies.length === 0) {
    console.log(`turn to the page: no turn seen (${unseen} published in the window)`);
  } else {
    console.log(`turn to the page: median ${percentile(latencies, 0.5).toFixed(0)} ms, 99th percentile ` +
      `${percentile(latencies, 0.99).toFixed(0)} ms, worst ${latencies[latencies.length - 1].toFixed(0)} ms over ` +
      `${latencies.length} turns, ${unseen} not seen (target 99th under 500 ms)`);
    console.log(`figure hall_page.turn_to_page ${percentile(latencies, 0.5).toFixed(0)} ms`);
    console.log(`figure hall_page.turn_to_page.p99 ${percentile(latencies, 0.99).toFixed(0)} ms`);
  }
} finally {
  await cleanUp();
}
