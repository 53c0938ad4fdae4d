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
  await page.waitForFunction(() => studio.level() > 0.01, null, { timeout: 15000 });
  const first = Number(await page.evaluate(() => document.body.dataset.traceStep));
  await page.waitForFunction((f) => Number(document.body.dataset.traceStep) > f, first, { timeout: 15000 })
    .catch(async () => assert.fail(`trace stuck at ${first}: ${JSON.stringify(await page.evaluate(() => [studio.position(), studio.playing(), document.getElementById("sound-note").textContent]))}`));
  await page.waitForFunction(() => studio.lit().length > 0, null, { timeout: 15000 });
  // From bar 5: the trace starts at that bar's first step (its first frame
  // may come a little later on a busy machine, never a bar later).
  await page.fill('#bar', '5');
  const bars = await page.evaluate(() => studio.model().bars);
  const starts = await page.evaluate(() => Number(document.body.dataset.traceStarts || 0));
  await page.click('#play-bar');
  await page.waitForFunction((n) => Number(document.body.dataset.traceStarts || 0) > n, starts, { timeout: 15000 });
  const from = Number(await page.evaluate(() => document.body.dataset.traceFirst));
  assert.ok(from >= bars[4] && from < bars[5], `played from step ${from}, not bar 5 (${bars[4]})`);
  await page.click('#stop');
  await page.waitForFunction(() => studio.lit().length === 0 && studio.level() < 0.001, null, { timeout: 15000 });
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

// The transport: pause holds the place, a click on the ruler seeks, a drag
// along it marks a loop that playback keeps to.
test('pause, seek on the ruler and a loop', async (t) => {
  const s = await startStudio('song.mml', { 'song.mml': 'A t120 l4 [c d e f]8\n' });
  const page = await openPage(s.url);
  if (!(await page.evaluate(() => studio.state().sound.available))) return t.skip('no sound');
  await page.click('#play');
  await page.waitForFunction(() => studio.level() > 0.01, null, { timeout: 5000 });
  await page.click('#pause');
  await page.waitForTimeout(300);  // the audio clock stops a moment later
  const held = await page.evaluate(() => studio.position());
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => studio.position()), held, 'the position moved while paused');
  assert.match(await page.locator('#position').textContent(), /^\d+:\d+ +0:0\d\.\d \/ 0:16\.0$/);
  await page.click('#pause');
  await page.waitForFunction((h) => studio.position() > h, held, { timeout: 3000 });
  // A click on the ruler at bar 4 plays from there.
  const box = await page.locator('#roll-scroll').boundingBox();
  const bar4 = await page.evaluate(() => studio.model().bars[3]);
  let x = await page.evaluate((s) => studio.clientXOfStep(s), bar4);
  await page.mouse.click(x + 1, box.y + 8);
  await page.waitForFunction((b) => studio.position() >= b && studio.position() < b + 192, bar4, { timeout: 3000 });
  // Stopped, and back at the start: dragging along the ruler over bar 2
  // makes a loop of it, which Play keeps to.
  await page.click('#stop');
  await page.evaluate(() => { document.getElementById('roll-scroll').scrollLeft = 0; });
  await page.waitForTimeout(100);
  const [b2, b3] = await page.evaluate(() => [studio.model().bars[1], studio.model().bars[2]]);
  x = await page.evaluate((s) => studio.clientXOfStep(s), b2);
  const x3 = await page.evaluate((s) => studio.clientXOfStep(s), b3);
  await page.mouse.move(x + 1, box.y + 8);
  await page.mouse.down();
  await page.mouse.move(x3 - 1, box.y + 8, { steps: 5 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => document.body.dataset.loop), `${b2}-${b3}`);
  await page.click('#play');
  // Two seconds per bar: after three, playback is still inside the loop.
  await page.waitForTimeout(3000);
  const at = await page.evaluate(() => studio.position());
  assert.ok(at >= b2 && at < b3, `playing at ${at}, outside the loop ${b2}-${b3}`);
  assert.ok(await page.evaluate(() => studio.playing()));
  await page.click('#stop');
});

// Mute and solo change what the synthesizer is asked to play.
test('mute and solo silence the other tracks', async (t) => {
  const s = await startStudio('song.mml', { 'song.mml': 'A t120 l1 [c]8\nB l1 o3 [c]8\n' });
  const page = await openPage(s.url);
  if (!(await page.evaluate(() => studio.state().sound.available))) return t.skip('no sound');
  const audioQueries = [];
  page.on('request', (r) => { if (r.url().includes('/api/audio') && r.url().includes('chunk=0&')) audioQueries.push(r.url()); });
  const level = async () => {
    await page.waitForTimeout(900);
    let max = 0;
    for (let i = 0; i < 10; i++) { max = Math.max(max, await page.evaluate(() => studio.level())); await page.waitForTimeout(50); }
    return max;
  };
  await page.click('#play');
  assert.ok(await level() > 0.01, 'silent with both tracks');
  await page.click('.track[data-track="1"] .M');
  await page.click('.track[data-track="2"] .M');
  assert.ok(await level() < 0.002, 'both tracks muted, still sounding');
  await page.click('.track[data-track="1"] .M');
  await page.click('.track[data-track="2"] .M');
  await page.click('.track[data-track="2"] .S');
  assert.ok(await level() > 0.01, 'the soloed track is silent');
  assert.match(audioQueries.at(-1), /mute=0,1(&|$)/);  // the conductor and A
  await page.click('#stop');
});

test('lanes show the controllers, pitch bend and tempo of a score with sweeps', async () => {
  const s = await startStudio('sweeps.mml');
  const page = await openPage(s.url);
  const lanes = await page.evaluate(() => studio.lanes());
  assert.equal(lanes[0], 'velocity');
  assert.ok(lanes.length >= 3, `lanes: ${lanes}`);
  const text = fs.readFileSync(s.file('sweeps.mml'), 'utf8');
  if (/\bBS|\bBR|PB|\bP\d/.test(text)) assert.ok(lanes.includes('pitch bend'), `lanes: ${lanes}`);
  const png = await page.locator('#lanes').screenshot();
  assert.ok((await colours(browser, png)) > 8, 'the lanes are blank');
});

test('an include in a subfolder is followed after it is deleted and written again', async () => {
  const s = await startStudio('song.mml', { 'song.mml': '#include "parts/bass.inc"\nA cde\n' });
  fs.mkdirSync(s.file('parts'), { recursive: true });
  fs.writeFileSync(s.file('parts/bass.inc'), 'B o3 c2\n');
  fs.writeFileSync(s.file('song.mml'), '#include "parts/bass.inc"\nA cdef\n');
  const page = await openPage(s.url);
  await page.waitForFunction(() => studio.noteCount() === 5, null, { timeout: 3000 });
  fs.rmSync(s.file('parts/bass.inc'));
  await page.waitForFunction(() => studio.state().ok === false, null, { timeout: 3000 });
  fs.writeFileSync(s.file('parts/bass.inc'), 'B o3 c4 d4 e4\n');
  await page.waitForFunction(() => studio.state().ok && studio.noteCount() === 7, null, { timeout: 3000 });
  fs.writeFileSync(s.file('parts/bass.inc'), 'B o3 c8 d8 e8 f8\n');
  await page.waitForFunction(() => studio.noteCount() === 8, null, { timeout: 3000 });
});

test('a second studio on the same port fails with a message', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A c\n' });
  const port = new URL(s.url).port;
  const second = spawn(STUDIO, [s.file('song.mml'), '--port', port], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  second.stderr.on('data', (d) => { err += d; });
  const code = await new Promise((resolve) => second.on('exit', resolve));
  assert.equal(code, 1);
  assert.match(err, /in use/);
});

test('a page shows when the server has stopped', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A c\n' });
  const page = await openPage(s.url);
  s.child.kill();
  await page.waitForFunction(() => document.body.dataset.connection === 'lost', null, { timeout: 5000 });
  assert.match(await page.locator('#status').textContent(), /server stopped/);
});

// A million notes: counted and drawn (the time it takes is the benchmark's,
// bench/studio.mjs).
test('a score of a million notes is drawn', async () => {
  const s = await startStudio('big.mml', { 'big.mml': 'A l64 [[c d e f]250]1000\n' });
  const page = await openPage(s.url);
  await page.waitForFunction(() => studio.noteCount() === 1000000, null, { timeout: 60000 });
  assert.ok(await page.evaluate(() => studio.drawnCount()) > 100);
  const p = await page.evaluate(() => studio.notePoint(999999));
  await page.mouse.move(p.x, p.y);
  assert.match(await page.locator('#tip').textContent(), /^f4 \(key 65\)/);
  const tip = await page.locator('#tip').boundingBox();
  const vp = page.viewportSize();
  assert.ok(tip.x >= 0 && tip.y >= 0 && tip.x + tip.width <= vp.width && tip.y + tip.height <= vp.height, 'the tooltip leaves the window');
});

// Browsers open six connections to one host at a time: with an event
// stream per tab, a seventh tab of the studio would never load.
test('eight tabs of one studio all load and follow a save', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A l8 cde\n' });
  const context = await browser.newContext();
  const pages = [];
  for (let i = 0; i < 8; i++) {
    const page = await context.newPage();
    await page.goto(s.url);
    await page.waitForSelector('body[data-rendered-version]', { timeout: 5000 });
    pages.push(page);
  }
  fs.writeFileSync(s.file('song.mml'), 'A l8 cdefg\n');
  for (const page of pages) await page.waitForFunction(() => studio.noteCount() === 5, null, { timeout: 5000 });
  await context.close();
});

test('a click on a key of the keyboard strip sounds it', async () => {
  const s = await startStudio('song.mml', { 'song.mml': 'A o4 l4 c e g\n' });
  const page = await openPage(s.url);
  const p = await page.evaluate(() => studio.keyPoint(64));
  await page.mouse.click(p.x, p.y);
  await page.waitForFunction(() => studio.level() > 0.01, null, { timeout: 2000 });
  await page.waitForFunction(() => studio.level() < 0.001, null, { timeout: 3000 });
});
