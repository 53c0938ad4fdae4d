// kantel-studio's benchmark: for generated scores of 100,000 and 1,000,000
// notes, the time from a save to the new roll drawn in the system's headless
// Chromium, the server's memory against the MIDI file's size, and the time
// from Play to the first sound. Prints each figure with its budget and the
// ratio; it is not a test and exits 0 whatever the figures say.
//
//   node bench/studio.mjs STUDIO CHROMIUM [SAVES]
//
// STUDIO is the kantel-studio program (build/studio/kantel-studio).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from '../studio/tests/browser/node_modules/playwright-core/index.mjs';

const [studio, executablePath, savesArg = '5'] = process.argv.slice(2);
const SAVES = Number(savesArg);
// name, score text, notes, budget for save-to-redraw in ms
const SCORES = [
  ['baseline', (i) => `A c ; save ${i}\n`, 1, 300],
  ['100k', (i) => `A l64 [[c d e f]250]100 ; save ${i}\n`, 100000, 300],
  ['1M', (i) => `A l64 [[c d e f]250]1000 ; save ${i}\n`, 1000000, 2000],
];

function rssBytes(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]) * 1024;
}

async function start(dir) {
  const child = spawn(studio, [path.join(dir, 'score.mml'), '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`kantel-studio exited with ${code}`)));
  });
  return { child, url };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const args = ['--no-first-run', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath, args });
const rows = [];
for (const [name, text, notes, budget] of SCORES) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kantel-studio-bench-'));
  fs.writeFileSync(path.join(dir, 'score.mml'), text(0));
  const s = await start(dir);
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 820 } });
    await page.goto(s.url);
    await page.waitForFunction(() => document.body.dataset.renderedVersion, null, { timeout: 120000 });
    const drawn = await page.evaluate(() => studio.noteCount());
    const times = [];
    for (let i = 1; i <= SAVES; i++) {
      const v = Number(await page.evaluate(() => document.body.dataset.renderedVersion));
      const t0 = Date.now();
      const tmp = path.join(dir, 'score.mml.part');
      fs.writeFileSync(tmp, text(i));
      fs.renameSync(tmp, path.join(dir, 'score.mml'));
      await page.waitForFunction((v) => Number(document.body.dataset.renderedVersion) > v, v, { timeout: 120000 });
      times.push(Number(await page.evaluate(() => document.body.dataset.renderedAt)) - t0);
    }
    const midi = (await (await fetch(s.url + 'api/score.mid', { headers: { Host: new URL(s.url).host } })).arrayBuffer()).byteLength;
    const rss = rssBytes(s.child.pid);
    let firstSound = null;
    if (await page.evaluate(() => studio.state().sound.available)) {
      const t0 = await page.evaluate(() => performance.now());
      await page.click('#play');
      await page.waitForFunction(() => studio.level() > 0.001, null, { timeout: 20000 });
      firstSound = (await page.evaluate(() => performance.now())) - t0;
      await page.click('#stop');
    }
    rows.push({ name, notes, drawn, redraw: median(times), budget, midi, rss, firstSound });
    await page.close();
  } finally {
    s.child.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
await browser.close();

// The studio's own memory (the synthesizer's SoundFont above all) is what
// the baseline, a score of one note, takes; the rest is the score's.
const base = rows.find((r) => r.name === 'baseline').rss;
console.log(`baseline: ${(base / 1e6).toFixed(1)} MB for a score of one note`);
console.log('| score | notes drawn | save to redraw (median of ' + SAVES + ') | budget | ratio | server memory above the baseline | MIDI file | memory / MIDI (budget 10) | first sound (budget 300 ms) |');
console.log('|---|---|---|---|---|---|---|---|---|');
for (const r of rows.filter((r) => r.name !== 'baseline'))
  console.log(`| ${r.name} | ${r.drawn} of ${r.notes} | ${r.redraw} ms | ${r.budget} ms | ${(r.redraw / r.budget).toFixed(2)} | ` +
    `${((r.rss - base) / 1e6).toFixed(1)} MB | ${(r.midi / 1e6).toFixed(1)} MB | ${((r.rss - base) / r.midi).toFixed(1)} | ` +
    `${r.firstSound === null ? 'no sound' : r.firstSound.toFixed(0) + ' ms (' + (r.firstSound / 300).toFixed(2) + ')'} |`);
