// The browser front end's figures: the site's size, the time to its first
// picture, and the main thread's busy time during play, in the picture and
// in the table view, against a page that redraws a clock text once a
// second, all in the same browser at the same time; where the table view's
// time goes (frames, the program's wakes, the rest) next to the reference
// page's, from a trace; and how often the program wakes and the table view
// changes. Prints figures, and "figure KEY VALUE UNIT" lines for
// bench/compare.py, which judges them.
// Usage: node bench/web_site.mjs [SITE_DIR]   (exit 77: no site or browser)
import {readdirSync, readFileSync, statSync, existsSync, mkdtempSync, writeFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, relative} from 'node:path';
import {gzipSync} from 'node:zlib';

const siteDir = process.argv[2] || join(new URL('..', import.meta.url).pathname, 'build-web/site');
const loads = 7;
const playRuns = 3;
const playSeconds = 20;
const countSeconds = 10;
const traceSeconds = 10;

if (!existsSync(join(siteDir, 'index.html'))) {
  console.log(`no site in ${siteDir} (make web builds it)`);
  process.exit(77);
}
let support;
try {
  support = await import('../tests/web/support.mjs');
} catch (error) {
  console.log(`no playwright-core (make test-web installs it): ${error.message}`);
  process.exit(77);
}

const figure = (key, value, unit) => console.log(`figure ${key} ${value} ${unit}`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values, digits = 0) =>
  `median ${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}..${Math.max(...values).toFixed(digits)})`;

// --- Size: what a visitor downloads, as stored and as gzip would send it.
function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}
let bytes = 0;
let gzipped = 0;
for (const file of filesUnder(siteDir)) {
  const content = readFileSync(file);
  bytes += content.length;
  gzipped += gzipSync(content, {level: 9}).length;
  console.log(`   ${relative(siteDir, file).padEnd(22)} ${(content.length / 1024).toFixed(1).padStart(7)} KiB`);
}
console.log(`site: ${(bytes / 1024).toFixed(1)} KiB, ${(gzipped / 1024).toFixed(1)} KiB gzipped ` +
  `(target under 2048 KiB, aim under 1024 KiB)`);
figure('web.size', (bytes / 1024).toFixed(1), 'KiB');
figure('web.size_gzipped', (gzipped / 1024).toFixed(1), 'KiB');

// The main thread's tasks of each page over traceSeconds, in three parts:
// frames (style, layout, paint, commit), timers (the program's wakes; the
// reference page's tick) and the rest; ms.
async function traceSplit(pages) {
  const session = await browser.newBrowserCDPSession();
  let events = [];
  session.on('Tracing.dataCollected', (collected) => {
    events = events.concat(collected.value);
  });
  const finished = new Promise((done) => session.once('Tracing.tracingComplete', done));
  await session.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {includedCategories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'cc', 'blink.user_timing']},
  });
  // The first second is left out: starting a trace makes each page list
  // its code, once (the program's is large).
  const mark = (text) => Promise.all(Object.entries(pages).map(([name, page]) =>
    page.evaluate((label) => performance.mark(label), `bench-${text} ${name}`)));
  await new Promise((done) => setTimeout(done, 1000));
  await mark('from');
  await new Promise((done) => setTimeout(done, traceSeconds * 1000));
  await mark('to');
  await session.send('Tracing.end');
  await finished;
  await session.detach();
  const nameOf = new Map();
  const window = new Map();
  const mainThread = new Map();
  for (const event of events) {
    const marked = /^bench-(from|to) (.*)$/.exec(event.name);
    if (marked !== null) {
      nameOf.set(event.pid, marked[2]);
      window.set(event.pid + marked[1], event.ts);
    }
    if (event.ph === 'M' && event.name === 'thread_name' && event.args.name === 'CrRendererMain') mainThread.set(event.pid, event.tid);
  }
  const parts = Object.fromEntries(Object.keys(pages).map((name) => [name, {all: 0, frames: 0, timers: 0, rest: 0}]));
  const part = {'ThreadControllerImpl::RunTask': 'all', 'ProxyMain::BeginMainFrame': 'frames', 'TimerFire': 'timers'};
  for (const event of events) {
    const name = nameOf.get(event.pid);
    if (name === undefined || event.ph !== 'X' || mainThread.get(event.pid) !== event.tid || !(event.name in part)) continue;
    if (event.ts < window.get(event.pid + 'from') || event.ts > window.get(event.pid + 'to')) continue;
    parts[name][part[event.name]] += (event.dur || 0) / 1000;
  }
  for (const counted of Object.values(parts)) counted.rest = counted.all - counted.frames - counted.timers;
  return parts;
}

const site = await support.serveSite(siteDir);
// The reference page is served and visited as the clock's page is: a page
// put in by hand would skip what a visit brings (among it the collection
// the browser makes some thirty seconds after a page has loaded).
const referenceDir = mkdtempSync(join(tmpdir(), 'kalvendrome-reference-'));
const referenceSite = await support.serveSite(referenceDir);
const browser = await support.launchChromium();
try {
  // --- First picture: from navigation to the first drawing on the canvas,
  // on a first visit and on a visit served by the worker's cache.
  const first = [];
  const again = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const pictured = () => page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
    await page.goto(site.url);
    await pictured();
    first.push(await page.evaluate(() => window.kalvendrome.firstPictureMs));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await pictured();
    again.push(await page.evaluate(() => window.kalvendrome.firstPictureMs));
    await context.close();
  }
  console.log(`first picture, ms after navigation: first visit ${spread(first)}, from the cache ${spread(again)} ` +
    `(target 1500, aim 300)`);
  figure('web.first_picture', median(first).toFixed(0), 'ms');
  figure('web.first_picture_cached', median(again).toFixed(0), 'ms');

  // --- Main-thread busy time during play, side by side with a page that
  // redraws a clock text once a second.
  const reference = `<!doctype html><div id="time" style="font: 64px monospace"></div><script>
    function tick() {
      const now = new Date();
      document.getElementById('time').textContent = now.toTimeString().slice(0, 8);
      setTimeout(tick, 1000 - now.getMilliseconds());
    }
    tick();
  </script>`;
  writeFileSync(join(referenceDir, 'index.html'), reference);
  const busy = {clock: [], flashing: [], table: [], reference: []};
  const memory = [];
  const tableCounts = [];
  const splits = [];
  for (let run = 0; run < playRuns; ++run) {
    const context = await browser.newContext({viewport: {width: 800, height: 600}});
    const pages = {};
    for (const [name, answers, view] of [['clock', 'nn', 'picture'], ['flashing', 'yn', 'picture'], ['table', 'nn', 'table']]) {
      const page = await context.newPage();
      await page.goto(site.url + '?view=' + view);
      await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
      // Title, two hours each, the two questions, the start: White's clock runs.
      await page.keyboard.press('Space');
      for (let i = 0; i < 4; ++i) await page.keyboard.press('Enter');
      await page.keyboard.type(answers);
      await page.keyboard.press('Enter');
      pages[name] = page;
    }
    pages.reference = await context.newPage();
    await pages.reference.goto(referenceSite.url);
    await pages.reference.waitForFunction(() => document.getElementById('time').textContent !== '');
    await new Promise((done) => setTimeout(done, 2500));

    const sessions = {};
    const taskSeconds = async (name) => {
      const {metrics} = await sessions[name].send('Performance.getMetrics');
      return metrics.find((metric) => metric.name === 'TaskDuration').value;
    };
    const start = {};
    for (const name of Object.keys(pages)) {
      sessions[name] = await context.newCDPSession(pages[name]);
      await sessions[name].send('Performance.enable');
      start[name] = await taskSeconds(name);
    }
    await new Promise((done) => setTimeout(done, playSeconds * 1000));
    for (const name of Object.keys(pages)) busy[name].push((await taskSeconds(name) - start[name]) * 1000);
    memory.push(Object.fromEntries(await Promise.all(['table', 'reference'].map(async (name) => [name, await pages[name].evaluate(() => ({
      script: performance.memory.usedJSHeapSize, program: window.Module && window.Module.HEAPU8 ? window.Module.HEAPU8.length : 0,
    }))]))));
    splits.push(await traceSplit(pages));
    // The table view's wake-ups and the elements it changed, counted after
    // the busy time: the observer that counts them costs the page time of
    // its own, which the reference page does not pay.
    const tableCount = () => pages.table.evaluate(() => ({waits: window.kalvendrome.waits, changes: window.tableChanges}));
    await pages.table.evaluate(() => {
      window.tableChanges = 0;
      new MutationObserver((records) => {
        window.tableChanges += new Set(records.map((record) => record.target.nodeType === 1 ? record.target : record.target.parentNode)).size;
      }).observe(document.getElementById('table'), {subtree: true, childList: true, characterData: true, attributes: true});
    });
    const tableStart = await tableCount();
    await new Promise((done) => setTimeout(done, countSeconds * 1000));
    const tableEnd = await tableCount();
    tableCounts.push({waits: tableEnd.waits - tableStart.waits, changes: tableEnd.changes});
    await context.close();
  }
  console.log(`main-thread busy over ${playSeconds} s of play, ms (${playRuns} runs side by side):`);
  console.log(`   redrawing page     ${spread(busy.reference, 1)}`);
  const titles = {clock: 'clock             ', flashing: 'clock, flashing   ', table: 'clock, table view '};
  for (const name of ['clock', 'flashing', 'table']) {
    const ratios = busy[name].map((value, run) => value / busy.reference[run]);
    const target = name === 'table' ? 'target at most 1' : 'target at most 2, aim 1';
    console.log(`   ${titles[name]} ${spread(busy[name], 1)}, ${spread(ratios, 2)} x the redrawing page (${target})`);
    figure(`web.${name}.vs_page`, median(ratios).toFixed(2), 'x');
  }
  const megabytes = (name, key) => spread(memory.map((pages) => pages[name][key] / 1048576), 1);
  console.log(`memory after play, MB: the table view's page ${megabytes('table', 'script')} of script heap and ` +
    `${megabytes('table', 'program')} of the program's memory; the redrawing page ${megabytes('reference', 'script')} of script heap`);
  for (const [key, part] of [['script_heap', 'script'], ['program_memory', 'program']]) {
    figure(`web.table.${key}`, median(memory.map((pages) => pages.table[part] / 1048576)).toFixed(1), 'MB');
  }
  // Where the table view's time goes, next to the reference page's.
  const split = (name, part) => median(splits.map((pages) => pages[name][part] / traceSeconds)).toFixed(3);
  console.log(`where it goes, traced ${traceSeconds} s a run, median ms a second (tracing itself adds some):`);
  for (const [name, title, timer] of [['table', 'clock, table view ', 'the program\'s wakes'], ['reference', 'redrawing page    ', 'its timer']]) {
    console.log(`   ${title} all ${split(name, 'all')}: frames (style, layout, paint) ${split(name, 'frames')}, ` +
      `${timer} ${split(name, 'timers')}, the rest ${split(name, 'rest')}`);
  }
  const perSecond = (key) => spread(tableCounts.map((counts) => counts[key] / countSeconds), 2);
  console.log(`table view in play, per second: the program woke ${perSecond('waits')} times, ` +
    `elements changed ${perSecond('changes')} (target: one wake-up a second, only the changed time)`);
  figure('web.table.wakes', median(tableCounts.map((counts) => counts.waits / countSeconds)).toFixed(2), '/s');
  figure('web.table.changes', median(tableCounts.map((counts) => counts.changes / countSeconds)).toFixed(2), '/s');
} finally {
  await browser.close();
  await site.close();
  await referenceSite.close();
  rmSync(referenceDir, {recursive: true, force: true});
}
