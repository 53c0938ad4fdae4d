// The static page end to end in the system's headless Chromium, served by a
// plain static server as any host would serve it: the real compiler built as
// WebAssembly, driven as a user would drive the page. KANTEL_DIST is the
// built page, KANTEL_BIN the native program its bytes are held against.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { noteOns } from '../../studio/tests/browser/smf.mjs';
import { colours } from '../../studio/tests/browser/colours.mjs';
import { serve } from './serve.mjs';

const DIST = process.env.KANTEL_DIST || new URL('../dist', import.meta.url).pathname;
const KANTEL = process.env.KANTEL_BIN;
const SCREENSHOT = process.env.KANTEL_PAGE_SCREENSHOT;
const LATENCY_OUT = process.env.KANTEL_PAGE_LATENCY;
const EXAMPLES = new URL('../../examples/', import.meta.url).pathname;
const SCORES = fs.readdirSync(EXAMPLES).filter((n) => n.endsWith('.mml') && !n.includes('-'));

let browser, site;

before(async () => {
  site = await serve(path.resolve(DIST));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: process.env.KANTEL_CHROMIUM, args });
});

after(async () => {
  await browser?.close();
  site?.close();
});

// A fresh page (its own storage) holding `files`, the first the score; or the example `example`.
async function openPage({ files = null, example = null, viewport = { width: 1400, height: 820 } } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  page.problems = [];
  page.requests = [];
  page.on('pageerror', (e) => page.problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('request', (r) => page.requests.push(r.url()));
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
  });
  await page.goto(site.url);
  await rendered(page, 1);
  if (files || example) {
    const v = await version(page);
    await page.evaluate(async ({ files, example }) => {
      const p = example ? await kantelPage.fetchExample(example)
        : { main: Object.keys(files)[0], shown: Object.keys(files)[0], files: new Map(Object.entries(files)) };
      kantelPage.openProject(p);
    }, { files, example });
    await rendered(page, v + 1);
  }
  return page;
}

const version = (page) => page.evaluate(() => Number(document.body.dataset.renderedVersion || 0));
const rendered = (page, v) =>
  page.waitForFunction((v) => Number(document.body.dataset.renderedVersion) >= v, v, { timeout: 10000 });

// The native program's file for the same text, compiled as the page compiles.
function nativeMidi(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kantel-page-'));
  try {
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
    const env = { ...process.env };
    delete env.KANTEL_OPTIONS;
    execFileSync(KANTEL, ['--seed', '1', '--lint', Object.keys(files)[0], 'out.mid'], { cwd: dir, env, stdio: 'pipe' });
    return fs.readFileSync(path.join(dir, 'out.mid'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const exampleFiles = (score) => {
  const files = { [score]: fs.readFileSync(path.join(EXAMPLES, score), 'utf8') };
  for (const m of files[score].matchAll(/^#include "([^"]+)"/gm))
    files[m[1]] = fs.readFileSync(path.join(EXAMPLES, m[1]), 'utf8');
  return files;
};

// Clicks note i in the roll, as a user would.
async function clickNote(page, i) {
  const p = await page.evaluate((i) => kantelPage.notePoint(i), i);
  await page.mouse.click(p.x, p.y);
}

// Puts the editor's cursor at the end of line `line` of the file shown.
async function cursorToLineEnd(page, line) {
  await page.evaluate((line) => {
    const e = kantelPage.editor;
    const at = e.offsetOf(line, e.lineText(line).length);
    e.view.dispatch({ selection: { anchor: at } });
    e.view.focus();
  }, line);
}

test('every example is one click away and drawn note for note', async () => {
  const page = await openPage();
  const offered = await page.locator('#examples option').evaluateAll((o) => o.map((x) => x.value).filter(Boolean));
  for (const score of SCORES) {
    assert.ok(offered.includes(score), score);
    const v = await version(page);
    await page.selectOption('#examples', score);
    await rendered(page, v + 1);
    assert.equal(await page.locator('#status').textContent(), 'compiled', score);
    const tabs = await page.locator('#tabs .tab').evaluateAll((t) => t.map((x) => x.dataset.name));
    assert.deepEqual(tabs, Object.keys(exampleFiles(score)), score);
    assert.equal(await page.evaluate(() => kantelPage.noteCount()), noteOns(nativeMidi(exampleFiles(score))), score);
    assert.ok(await page.evaluate(() => kantelPage.drawnCount()) > 0, score);
  }
  assert.deepEqual(page.problems, []);
});

test('an edit draws its new notes, for each example, and the time it takes is kept', async () => {
  const results = {};
  for (const score of SCORES) {
    const page = await openPage({ example: score });
    const times = [];
    for (let i = 0; i < 7; i++) {
      const before = await page.evaluate(() => kantelPage.noteCount());
      const lines = await page.evaluate(() => kantelPage.editor.view.state.doc.lines);
      await cursorToLineEnd(page, lines);
      const v = await version(page);
      // A new line for track A with one note, typed key by key; the time runs
      // from the last key to the new roll drawn.
      await page.keyboard.press('Enter');
      await page.keyboard.type('A c');
      const t0 = await page.evaluate(() => performance.now());
      await page.waitForFunction((n) => kantelPage.noteCount() === n, before + 1, { timeout: 5000 });
      await page.waitForFunction((v) => Number(document.body.dataset.renderedVersion) > v, v);
      times.push(await page.evaluate((t0) => new Promise((r) => requestAnimationFrame(() => r(performance.now() - t0))), t0));
    }
    times.sort((a, b) => a - b);
    results[score] = { median: Math.round(times[3]), max: Math.round(times[6]) };
    assert.deepEqual(page.problems, [], score);
    await page.context().close();
  }
  console.log('keystroke to new roll (ms): ' + JSON.stringify(results));
  if (LATENCY_OUT) fs.writeFileSync(LATENCY_OUT, JSON.stringify(results, null, 2) + '\n');
});

test('an error shows at its line and column, inline and under the roll', async () => {
  const page = await openPage({ files: { 'song.mml': 'A l8 cde\nA c[d\n' } });
  assert.match(await page.locator('#errors').textContent(), /song\.mml:2:4: error: loop end '\]' is missing/);
  const inline = await page.evaluate(() => kantelPage.inline().map((d) => ({
    ...kantelPage.editor.placeOf(d.from), severity: d.severity, message: d.message })));
  assert.deepEqual(inline.filter((d) => d.severity === 'error'),
    [{ line: 2, column: 3, severity: 'error', message: "loop end ']' is missing" }]);
  await page.waitForSelector('.cm-lintRange-error');
  assert.equal(await page.locator('.cm-lintRange-error').first().textContent(), '[');
  assert.match(await page.locator('#status').textContent(), /error/);
  // A lint warning too, at its column, in the include file's own tab.
  const warned = await openPage({ files: { 'song.mml': '#include "inc.mml"\nA c d e f\n', 'inc.mml': 'B c\n' } });
  await warned.click('#tabs .tab[data-name="inc.mml"]');
  const warnings = await warned.evaluate(() => kantelPage.inline().map((d) => ({
    ...kantelPage.editor.placeOf(d.from), severity: d.severity })));
  const listed = (await warned.locator('#errors .warning').allTextContents()).filter((t) => t.startsWith('inc.mml'));
  assert.ok(listed.length > 0, 'no warning listed for inc.mml');
  const m = listed[0].match(/^inc\.mml:(\d+):(\d+): warning:/);
  assert.ok(m, listed[0]);
  assert.deepEqual(warnings[0], { line: Number(m[1]), column: Number(m[2]) - 1, severity: 'warning' });
});

test('a note clicked selects its command; text selected lights its notes', async () => {
  const page = await openPage({ files: { 'song.mml': 'A o5 l4 c d,77 e\n$m f g\nA $m\n' } });
  assert.equal(await page.evaluate(() => kantelPage.noteCount()), 5);
  await clickNote(page, 1);
  assert.equal(await page.evaluate(() => {
    const s = kantelPage.editor.selection();
    return kantelPage.editor.view.state.sliceDoc(s.from, s.to);
  }), 'd');
  // A note from a macro selects its command in the macro's text.
  await clickNote(page, 4);
  assert.deepEqual(await page.evaluate(() => kantelPage.editor.placeOf(kantelPage.editor.selection().from)), { line: 2, column: 5 });
  // Selecting "d,77 e" lights the two notes they wrote.
  await page.evaluate(() => {
    const e = kantelPage.editor;
    e.view.dispatch({ selection: { anchor: e.offsetOf(1, 10), head: e.offsetOf(1, 16) }, userEvent: 'select' });
  });
  await page.waitForFunction(() => kantelPage.selected().length === 2);
  assert.deepEqual(await page.evaluate(() => kantelPage.selected()), [1, 2]);
  assert.equal(await page.evaluate(() => kantelPage.selected().length), 2);
  assert.equal(await page.locator('#editor .mark-sel').count(), 2);
});

// `act` starts a playback whose first step shown is in [from, to): the
// first frame of a playback shows where it starts however late it comes; a
// playback that started elsewhere (at the top, or where the last one was)
// is outside it.
async function startsAt(page, act, from, to) {
  const before = await page.evaluate(() => Number(document.body.dataset.traceStarts || 0));
  await act();
  await page.waitForFunction((n) => Number(document.body.dataset.traceStarts || 0) > n, before, { timeout: 30000 });
  const first = Number(await page.evaluate(() => document.body.dataset.traceFirst));
  assert.ok(first >= from && first < to, `the playback started at step ${first}, not in ${from}..${to}`);
}

test('playing sounds, moves the trace and lights notes and text; from a bar; stop is silence', async () => {
  const page = await openPage({ example: 'overture.mml' });
  await page.click('#play');
  await page.waitForFunction(() => kantelPage.level() > 0.01, null, { timeout: 15000 });
  const first = Number(await page.evaluate(() => document.body.dataset.traceStep));
  await page.waitForFunction((f) => Number(document.body.dataset.traceStep) > f, first, { timeout: 15000 });
  await page.waitForFunction(() => kantelPage.lit().length > 0, null, { timeout: 15000 });
  await page.waitForFunction(() => document.querySelectorAll('#editor .mark-on').length > 0, null, { timeout: 15000 });
  const bars = await page.evaluate(() => [...kantelPage.good().model.bars]);
  await page.fill('#bar', '5');
  await startsAt(page, () => page.click('#play-bar'), bars[4] - 1, bars[5]);
  await page.click('#stop');
  await page.waitForFunction(() => kantelPage.lit().length === 0 && kantelPage.level() < 0.001, null, { timeout: 15000 });
  // From the cursor: the command at the cursor is where it starts.
  const target = await page.evaluate((after) => {
    const m = kantelPage.good().model;
    for (let i = 0; i < m.count; i++) {
      const s = m.sourceOf(i);
      if (s && s.src && !s.call && s.src.f === 0 && m.notes.start[i] > after) return { ...s.src, s: m.notes.start[i] };
    }
    return null;
  }, bars[6]);
  await page.evaluate((p) => {
    const e = kantelPage.editor;
    e.view.dispatch({ selection: { anchor: e.offsetOf(p.l, p.c) }, userEvent: 'select' });
  }, target);
  await startsAt(page, () => page.click('#play-cursor'), target.s - 1, target.s + (bars[5] - bars[4]));
  await page.click('#stop');
  assert.deepEqual(page.problems, []);
});

test('the MIDI file downloaded holds the native program\'s bytes', async () => {
  for (const score of ['overture.mml', 'drums.mml']) {
    const page = await openPage({ example: score });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.equal(download.suggestedFilename(), score.replace('.mml', '.mid'));
    const bytes = fs.readFileSync(await download.path());
    assert.ok(bytes.equals(nativeMidi(exampleFiles(score))), score);
    await page.context().close();
  }
});

test('files opened from the disk become the tabs, the score first; a file saved is downloaded', async () => {
  const page = await openPage();
  // The picker of a browser without the File System Access API: a file input.
  await page.evaluate(() => { delete window.showOpenFilePicker; delete window.showSaveFilePicker; });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kantel-open-'));
  try {
    fs.writeFileSync(path.join(dir, 'inc.mml'), 'B d e\n');
    fs.writeFileSync(path.join(dir, 'song.mml'), '#include "inc.mml"\nA c\n');
    const v = await version(page);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
    await chooser.setFiles([path.join(dir, 'inc.mml'), path.join(dir, 'song.mml')]);
    await rendered(page, v + 1);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(await page.locator('#tabs .tab').evaluateAll((t) => t.map((x) => x.dataset.name)), ['song.mml', 'inc.mml']);
  assert.equal(await page.evaluate(() => kantelPage.noteCount()), 3);
  await page.click('#tabs .tab[data-name="inc.mml"]');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.equal(download.suggestedFilename(), 'inc.mml');
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), 'B d e\n');
});

test('the text is kept across a reload, include files and their tabs too', async () => {
  const page = await openPage({ files: { 'song.mml': '#include "inc.mml"\nA c\n', 'inc.mml': 'B d\n' } });
  await cursorToLineEnd(page, 2);
  await page.keyboard.type(' e f');
  await page.waitForFunction(() => kantelPage.noteCount() === 4);
  await page.waitForTimeout(400);  // the store is written after a pause in typing
  await page.reload();
  await rendered(page, 1);
  assert.equal(await page.evaluate(() => kantelPage.project().files.get('song.mml')), '#include "inc.mml"\nA c e f\n');
  assert.deepEqual(await page.locator('#tabs .tab').evaluateAll((t) => t.map((x) => x.dataset.name)), ['song.mml', 'inc.mml']);
  assert.equal(await page.evaluate(() => kantelPage.noteCount()), 4);
  // Undo takes back what was typed, one key after another.
  await cursorToLineEnd(page, 2);
  await page.keyboard.type(' g');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => kantelPage.project().files.get('song.mml') === '#include "inc.mml"\nA c e f\n');
});

test('what a score says is shown as text, never run; only the page\'s own files are fetched', async () => {
  const evil = "<script>window.pwned = 1</script><img src=x onerror='window.pwned = 2'>";
  const page = await openPage({ files: { 'song.mml': `#title "${evil}"\nA c\n` } });
  assert.ok((await page.locator('#console').textContent()).includes(evil));
  const p = await page.evaluate(() => kantelPage.notePoint(0));
  await page.mouse.move(p.x, p.y);
  await page.waitForFunction(() => !document.getElementById('tip').hidden);
  assert.ok((await page.locator('#tip').textContent()).length > 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  assert.equal(await page.locator('body script').count(), 1);  // the page's own
  assert.equal(await page.locator('#console img, #legend img, #tip img, #editor img').count(), 0);
  await page.click('#play');
  await page.waitForFunction(() => kantelPage.level() > 0.001, null, { timeout: 15000 });
  await page.click('#stop');
  for (const url of page.requests) assert.ok(url.startsWith(site.url) || url.startsWith('blob:') || url.startsWith('data:'), url);
  assert.deepEqual(await page.evaluate(() => window.violations), []);
});

test('a screenshot of the page playing an example', async () => {
  const page = await openPage({ example: 'overture.mml' });
  await page.click('#play');
  await page.waitForTimeout(2500);
  const png = await page.screenshot();
  assert.ok((await colours(browser, png)) > 50, 'the screenshot is blank');
  if (SCREENSHOT) fs.writeFileSync(SCREENSHOT, png);
  await page.click('#stop');
});
