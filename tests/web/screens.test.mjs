// The canvas shows the simulator's pictures pixel for pixel: the same
// program, keys at the same instants, time under the test's control.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {simulate, siteAndBrowser} from './support.mjs';

const shared = siteAndBrowser();

// Pixels that differ between the canvas and a PNG, counted in the page.
async function differingPixels(page, pngPath) {
  const dataUrl = 'data:image/png;base64,' + readFileSync(pngPath).toString('base64');
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.getElementById('screen');
    if (canvas.width !== image.width || canvas.height !== image.height)
      return `size ${canvas.width}x${canvas.height}, expected ${image.width}x${image.height}`;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const scratchContext = scratch.getContext('2d');
    scratchContext.drawImage(image, 0, 0);
    const expected = scratchContext.getImageData(0, 0, image.width, image.height).data;
    let count = 0;
    let first = '';
    for (let i = 0; i < shown.length; i += 4) {
      if (shown[i] !== expected[i] || shown[i + 1] !== expected[i + 1] || shown[i + 2] !== expected[i + 2]) {
        if (count++ === 0) first = ` (first at x ${(i / 4) % image.width}, y ${Math.floor(i / 4 / image.width)})`;
      }
    }
    return count === 0 ? 0 : `${count} pixels differ${first}`;
  }, dataUrl);
}

test('title, dialog and play screen equal the simulator\'s pictures, also after play in the table view', {timeout: 60_000}, async () => {
  const context = await shared.browser.newContext({viewport: {width: 1400, height: 1100}});
  const page = await context.newPage();
  // Time stands still except when the test moves it.
  await page.clock.install({time: 1_000_000});
  await page.clock.pauseAt(1_010_000);
  await page.goto(shared.site.url);
  await page.waitForFunction(() => window.kalvendrome && window.kalvendrome.firstPictureMs !== null);
  // The program started at this reading of the page's clock: the
  // simulator's clock starts there too, so every second falls alike.
  const startMs = Math.round(await page.evaluate(() => performance.now()));

  // At 2.18 s past a whole second... the dialog's cursor is dark and its
  // blinking cells lit, as in the simulator's pictures.
  const dialogShotMs = 4000 + ((180 - ((startMs + 4000) % 500)) + 500) % 500;
  const steps = [
    {at: 1500, shot: 'title'},
    {at: 2000, keys: ['Enter']},
    {at: 2500, keys: ['1', 'Enter', '3', '0', 'Enter', 'Enter', '4', '5', 'Enter', 'y', 'n']},
    {at: dialogShotMs, shot: 'dialog'},
    {at: 5000, keys: ['Enter']},
    // Play goes on in the table view, with the picture neither made nor
    // drawn; shown again, it is the screen as it is now.
    {at: 6000, click: '#view'},
    {at: 70_500, keys: ['Space']},
    {at: 95_500, keys: ['Space']},
    {at: 100_500, click: '#view'},
    {at: 101_000, shot: 'play'},
  ];
  const scriptKey = {Enter: '"\\r"', Space: 'Space'};
  const script = steps.filter((step) => !step.click).map((step) => `@${step.at / 1000} ` +
    (step.shot ? `shot:${step.shot}.png` : step.keys.map((key) => scriptKey[key] || `"${key}"`).join(' ')))
    .join(' ') + ' +1 Esc';
  const shots = mkdtempSync(join(tmpdir(), 'kalvendrome-web-'));
  try {
    simulate(script, shots, [], startMs / 1000);
    let clockMs = 0;
    for (const step of steps) {
      await page.clock.runFor(step.at - clockMs);
      clockMs = step.at;
      if (step.shot) assert.equal(await differingPixels(page, join(shots, step.shot + '.png')), 0, step.shot);
      // Twice the picture's size: the largest whole multiple that fits.
      if (step.shot === 'title') {
        const box = await page.locator('#screen').boundingBox();
        assert.deepEqual([box.width, box.height], [1280, 960]);
      }
      for (const key of step.keys || []) await page.keyboard.press(key);
      if (step.click) await page.click(step.click);
    }
  } finally {
    rmSync(shots, {recursive: true, force: true});
    await context.close();
  }
});
