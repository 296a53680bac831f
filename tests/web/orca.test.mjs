// Orca, the desktop's screen reader, in its default mode with a visible
// Chromium under Xvfb (orca_live.sh and orca_live.mjs): the dialog's
// answers typed through the X server start the game with them. Skipped,
// with the reason, only where a part of it is not installed.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {dirname, join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {siteDir} from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));

test('with Orca in its default mode the clock has the keys: the dialog\'s answers start the game', {timeout: 180_000}, async (t) => {
  const run = spawn('bash', [join(here, 'orca_live.sh')], {env: {...process.env, KALVENDROME_SITE: siteDir}});
  let output = '';
  run.stdout.on('data', (chunk) => { output += chunk; });
  run.stderr.on('data', (chunk) => { output += chunk; });
  const status = await new Promise((done) => run.on('close', done));
  if (status === 77) {
    t.skip(output.trim());
    return;
  }
  assert.equal(status, 0, output);
});
