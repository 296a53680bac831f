// The page's event log (log=1) has the simulator's screen lines: the same
// program and keys at the same instants, time under the test's control.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {simulator, siteAndBrowser} from './support.mjs';

const shared = siteAndBrowser();

const screenLines = (lines) => lines.filter((line) => /^\d+ screen( |$)/.test(line));

test('log=1 prints the simulator\'s screen lines whenever what the screen says changes', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext();
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  await page.goto(shared.site.url + '?log=1&args=s');
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
  const startMs = Math.round(await page.evaluate(() => performance.now()));

  // Word Game Mode, White with one minute: the title, play, overtime in
  // light red, a pause, Black's first turn, Esc.
  const steps = [
    {at: 2000, keys: ['Enter']},
    {at: 2500, keys: ['0', 'Enter', '1', 'Enter', 'Enter', 'Enter', 'n', 'n']},
    {at: 5000, keys: ['Enter']},
    {at: 70_500, keys: ['p']},
    {at: 72_000, keys: ['Space']},
    {at: 75_000, keys: ['Escape']},
  ];
  const scriptKey = {Enter: '"\\r"', Space: 'Space', Escape: 'Esc'};
  const script = steps.map((step) => `@${step.at / 1000} ` +
    step.keys.map((key) => scriptKey[key] || `"${key}"`).join(' ')).join(' ') + ' +1';
  const work = mkdtempSync(join(tmpdir(), 'kalvendrome-web-log-'));
  try {
    const logPath = join(work, 'sim.log');
    try {
      execFileSync(simulator, ['--keys', script, '--log', logPath, '--clock-origin', String(startMs / 1000), '--', 's'],
        {stdio: 'pipe'});
    } catch (error) {
      if (error.status === undefined || error.status === null) throw error;
    }
    let clockMs = 0;
    for (const step of steps) {
      await page.clock.runFor(step.at - clockMs);
      clockMs = step.at;
      for (const key of step.keys) await page.keyboard.press(key);
    }
    await page.clock.runFor(1000);
    const expected = screenLines(readFileSync(logPath, 'utf8').split('\n'));
    assert.ok(expected.some((line) => line.includes('"***paused***"')), expected.join('\n'));
    assert.ok(expected.some((line) => line.includes(',12 "00:00:0')), expected.join('\n'));
    assert.deepEqual(screenLines(lines), expected);
  } finally {
    rmSync(work, {recursive: true, force: true});
    await context.close();
  }
});
