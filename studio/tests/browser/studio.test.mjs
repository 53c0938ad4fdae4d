// kantel-studio end to end in the system's headless Chromium: the real
// program serves a copy of an example, and the page is driven as a user would.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { noteOns } from './smf.mjs';
import { colours } from './colours.mjs';

const STUDIO = process.env.KANTEL_STUDIO_BIN;
const EXAMPLES = process.env.KANTEL_EXAMPLES;
const SCREENSHOT = process.env.KANTEL_STUDIO_SCREENSHOT;
const LATENCY_OUT = process.env.KANTEL_STUDIO_LATENCY;
const SCORES = ['overture.mml', 'melody.mml', 'drums.mml', 'canon.mml', 'sweeps.mml', 'hello.mml'];

let browser;
const running = [];

before(async () => {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic'];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: process.env.KANTEL_CHROMIUM, args });
});

after(async () => {
  await browser?.close();
  for (const s of running) s.child.kill();
  for (const s of running) fs.rmSync(s.dir, { recursive: true, force: true });
});

// A fresh folder with a copy of the examples (or the given files), and the
// studio serving `score` in it.
async function startStudio(score, files = null, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kantel-studio-e2e-'));
  if (files) for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  else for (const name of fs.readdirSync(EXAMPLES).filter((n) => n.endsWith('.mml')))
    fs.copyFileSync(path.join(EXAMPLES, name), path.join(dir, name));
  const child = spawn(STUDIO, [path.join(dir, score), '--port', '0', ...extra],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`kantel-studio exited with ${code}: ${out}`)));
  });
  const s = { dir, child, url, file: (name) => path.join(dir, name) };
  running.push(s);
  return s;
}

async function openPage(url, viewport = { width: 1400, height: 820 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForSelector('body[data-rendered-version]');
  page.errors = errors;
  return page;
}

const renderedVersion = (page) => page.evaluate(() => Number(document.body.dataset.renderedVersion));
const waitForVersion = (page, v) =>
  page.waitForFunction((v) => Number(document.body.dataset.renderedVersion) >= v, v, { timeout: 3000 });

test('draws every note of the MIDI file, for each example', async () => {
  const studio = await startStudio('overture.mml');
  for (const score of SCORES) {
    const s = score === 'overture.mml' ? studio : await startStudio(score);
    const page = await openPage(s.url);
    const midi = await page.evaluate(async () => [...new Uint8Array(await (await fetch('/api/score.mid')).arrayBuffer())]);
    const expected = noteOns(midi);
    assert.ok(expected > 0, score);
    assert.equal(await page.evaluate(() => studio.noteCount()), expected, score);
    assert.ok(await page.evaluate(() => studio.drawnCount()) > 0, score);
    assert.deepEqual(page.errors, [], score);
    await page.close();
  }
});

test('hovering a note tells its name, velocity and source', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A o5 l4 c d,77 e\n' });
  const page = await openPage(s.url);
  const p = await page.evaluate(() => studio.notePoint(1));
  await page.mouse.move(p.x, p.y);
  const tip = await page.locator('#tip').textContent();
  assert.match(tip, /^d5 \(key 74\)\s+velocity 77\ntrack A/);
  assert.match(tip, /bar 1, beat 2  length 47 steps/);
  assert.match(tip, /song\.mml:1:11\n?$/);
});

test('clicking a note selects the command that wrote it', async (t) => {
  const s = await startStudio('overture.mml');
  const page = await openPage(s.url);
  const { i, src } = await page.evaluate(() => {
    const m = studio.model();
    for (let i = 0; i < m.count; i++) { const s = m.sourceOf(i); if (s && s.src && !s.call) return { i, src: s.src }; }
    return {};
  });
  if (i === undefined) return t.skip('no note written outside a macro');
  const p = await page.evaluate((i) => studio.notePoint(i), i);
  await page.mouse.click(p.x, p.y);
  const picked = await page.evaluate(() => {
    const node = getSelection().anchorNode;
    const ln = (node.nodeType === 1 ? node : node.parentElement).closest('.ln');
    return { f: Number(ln.dataset.f), l: Number(ln.dataset.l), text: getSelection().toString() };
  });
  assert.equal(picked.f, src.f);
  assert.equal(picked.l, src.l);
  assert.match(picked.text, /^[a-g]/);
});

// The page's side of source positions, with the positions of a score whose
// every column is known: "A c d e" writes c at column 3, d at 5 and e at 7.
test('notes and text point at each other through source positions', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A c d e\n' });
  const page = await openPage(s.url);
  const p = await page.evaluate(() => studio.notePoint(1));
  await page.mouse.click(p.x, p.y);
  assert.equal(await page.evaluate(() => getSelection().toString()), 'd');
  assert.equal(await page.locator('.ln[data-l="1"] .tk.sel').textContent(), 'd');
  // Selecting "d e" in the text highlights the two notes they wrote.
  await page.evaluate(() => {
    const tokens = document.querySelectorAll('.ln[data-l="1"] .t-note');
    const range = document.createRange();
    range.setStart(tokens[1].firstChild, 0);
    range.setEnd(tokens[2].firstChild, 1);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    document.getElementById('text').dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
  });
  await page.waitForFunction(() => studio.selected().length === 2);
  assert.deepEqual(await page.evaluate(() => studio.selected()), [1, 2]);

});

test('a rewritten score shows its new notes within a second', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A l8 cde\n' });
  const page = await openPage(s.url);
  assert.equal(await page.evaluate(() => studio.noteCount()), 3);
  const t0 = Date.now();
  fs.writeFileSync(s.file('song.mml'), 'A l8 cdefgab\nB o3 c1\n');
  await page.waitForFunction(() => studio.noteCount() === 8, null, { timeout: 1000 });
  assert.ok(Date.now() - t0 < 1000);
});

test('an error shows its message and line while the last good result stays playable', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A l8 cde\n' });
  const page = await openPage(s.url);
  const v = await renderedVersion(page);
  fs.writeFileSync(s.file('song.mml'), 'A l8 cde\nA c[d\n');
  await waitForVersion(page, v + 1);
  assert.match(await page.locator('#errors').textContent(), /loop end '\]' is missing.*line 2/);
  assert.equal(await page.locator('.ln.error-line').count(), 1);
  assert.equal(await page.locator('.ln.error-line').getAttribute('data-l'), '2');
  assert.match(await page.locator('#status').textContent(), /last good/);
  assert.equal(await page.evaluate(() => studio.noteCount()), 3);
  const sound = await page.evaluate(() => studio.state().sound.available);
  assert.equal(await page.locator('#play').isDisabled(), !sound);
});

test('playing sounds and moves the trace', async (t) => {
  const s = await startStudio('overture.mml');
  const page = await openPage(s.url);
  const state = await page.evaluate(() => studio.state());
  if (!state.sound.available) return t.skip(`no sound: ${state.sound.missing}`);
  await page.click('#play');
  await page.waitForFunction(() => studio.level() > 0.01, null, { timeout: 5000 });
  const first = Number(await page.evaluate(() => document.body.dataset.traceStep));
  await page.waitForTimeout(600);
  const later = Number(await page.evaluate(() => document.body.dataset.traceStep));
  assert.ok(later > first, `trace stuck at ${first}: ${JSON.stringify(await page.evaluate(() => [studio.position(), studio.playing(), document.getElementById("sound-note").textContent]))}`);
  assert.ok((await page.evaluate(() => studio.lit().length)) > 0);
  // From bar 5: the trace starts at that bar's first step.
  await page.fill('#bar', '5');
  await page.click('#play-bar');
  await page.waitForFunction((from) => Number(document.body.dataset.traceStep) >= from &&
    Number(document.body.dataset.traceStep) < from + 96, await page.evaluate(() => studio.model().bars[4]), { timeout: 2000 });
  await page.click('#stop');
  await page.waitForFunction(() => studio.lit().length === 0 && studio.level() < 0.001, null, { timeout: 3000 });
});

test('without a SoundFont the page says what to install and still draws', async () => {
  const s = await startStudio('hello.mml', null, ['--soundfont', '/nonexistent/none.sf2']);
  const page = await openPage(s.url);
  assert.match(await page.locator('#sound-note').textContent(), /install .*soundfont/);
  assert.ok(await page.locator('#play').isDisabled());
  assert.ok((await page.evaluate(() => studio.noteCount())) > 0);
});

test('a screenshot of the studio playing an example', async () => {
  const s = await startStudio('overture.mml');
  const page = await openPage(s.url, { width: 1400, height: 820 });
  if (await page.evaluate(() => studio.state().sound.available)) {
    await page.click('#play');
    await page.waitForTimeout(2200);
  }
  const png = await page.screenshot();
  assert.ok((await colours(browser, png)) > 50, 'the screenshot is blank');
  if (SCREENSHOT) fs.writeFileSync(SCREENSHOT, png);
});

// The page's update after a save: from the write to the new state drawn.
test('each example updates within 300 ms of a save', async () => {
  const results = {};
  for (const score of SCORES) {
    const s = await startStudio(score);
    const page = await openPage(s.url);
    const text = fs.readFileSync(s.file(score), 'utf8');
    const times = [];
    for (let i = 1; i <= 7; i++) {
      const v = await renderedVersion(page);
      const t0 = Date.now();
      fs.writeFileSync(s.file(score), text + `; save ${i}\n`);
      await waitForVersion(page, v + 1);
      times.push(Number(await page.evaluate(() => document.body.dataset.renderedAt)) - t0);
    }
    times.sort((a, b) => a - b);
    results[score] = { median: times[3], max: times[6] };
    await page.close();
  }
  console.log('update after a save (ms): ' + JSON.stringify(results));
  if (LATENCY_OUT) fs.writeFileSync(LATENCY_OUT, JSON.stringify(results, null, 2) + '\n');
  for (const [score, r] of Object.entries(results)) assert.ok(r.median < 300, `${score}: ${r.median} ms`);
});
