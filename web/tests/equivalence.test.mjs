// The WebAssembly build against the native program: every bundled example and
// thousands of random scores give the same MIDI bytes, console text, messages
// (with their columns) and exit status. KANTEL_BIN is the native program,
// KANTEL_WASM_DIR the folder of the module, KANTEL_RANDOM_SCORES how many.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { loadKantel } from '../wasm/kantel.mjs';
import { randomScore } from './scores.mjs';

const KANTEL = process.env.KANTEL_BIN;
const EXAMPLES = new URL('../../examples/', import.meta.url);
const COUNT = Number(process.env.KANTEL_RANDOM_SCORES || 3000);
const SEED = '1';

let kantel, scratch;
before(async () => {
  kantel = await loadKantel({ from: pathToFileURL(process.env.KANTEL_WASM_DIR + '/') });
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kantel-wasm-'));
});
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// The native program in a folder of its own holding the files.
function native(dir, { main, files, switches }) {
  fs.mkdirSync(dir);
  for (const f of files) fs.writeFileSync(path.join(dir, f.name), f.bytes);
  const env = { ...process.env };
  delete env.KANTEL_OPTIONS;
  const args = ['--seed', SEED, '--message-format=gnu', ...switches, '--', main, 'out.mid'];
  return new Promise((resolve) => {
    execFile(KANTEL, args, { cwd: dir, env, encoding: 'buffer', maxBuffer: 1 << 26 }, (err, stdout, stderr) => {
      const out = path.join(dir, 'out.mid');
      // The first line is the banner, which the library never prints.
      const nl = stdout.indexOf(10);
      resolve({
        status: err ? err.code : 0,
        midi: fs.existsSync(out) ? new Uint8Array(fs.readFileSync(out)) : new Uint8Array(0),
        console: stdout.subarray(nl + 1),
        errors: stderr,
      });
      fs.rmSync(dir, { recursive: true, force: true });
    });
  });
}

function inWasm({ main, files, switches }) {
  const r = kantel.compile(main, files, { switches: ['--message-format=gnu', ...switches], seed: Number(SEED) });
  return r;
}

const hex = (b) => Buffer.from(b).toString('hex');

function same(label, job, mine, theirs) {
  const what = `${label}\n${JSON.stringify(job.files.map((f) => ({ name: f.name, text: f.bytes.toString('latin1') })))} ${job.switches.join(' ')}`;
  assert.equal(mine.status, theirs.status, `status: ${what}`);
  assert.equal(Buffer.from(mine.consoleBytes).toString('latin1'), theirs.console.toString('latin1'), `console: ${what}`);
  assert.equal(Buffer.from(mine.errorBytes).toString('latin1'), theirs.errors.toString('latin1'), `messages: ${what}`);
  assert.equal(hex(mine.midi), hex(theirs.midi), `MIDI bytes: ${what}`);
  // The structured messages are those written, in order, with their columns.
  const written = theirs.errors.toString('latin1').split('\n').filter(Boolean);
  assert.equal(mine.diagnostics.length, written.length, `message count: ${what}`);
  mine.diagnostics.forEach((d, i) => {
    if (d.line > 0) assert.ok(written[i].includes(`:${d.line}:${d.column ? d.column + ':' : ''}`), `place of ${written[i]}: ${what}`);
  });
}

test('every bundled example compiles to the native bytes, console and messages', async () => {
  const names = fs.readdirSync(EXAMPLES).filter((n) => n.endsWith('.mml'));
  const files = names.map((name) => ({ name, bytes: fs.readFileSync(new URL(name, EXAMPLES)) }));
  for (const main of names)
    for (const switches of [[], ['--lint'], ['-f', '-t2']]) {
      const job = { main, files, switches };
      const theirs = await native(path.join(scratch, `${main}${switches.join('')}`), job);
      same(main, job, inWasm(job), theirs);
      if (!switches.length) assert.equal(theirs.status, 0, main);
    }
});

test(`${COUNT} random scores compile to the native bytes, console and messages`, async () => {
  const jobs = Array.from({ length: COUNT }, (_, n) => {
    const s = randomScore(n);
    return { ...s, n, files: s.files.map((f) => ({ name: f.name, bytes: Buffer.from(f.text, 'latin1') })) };
  });
  let failed = 0, warned = 0;
  // A few native runs at a time: the machine is shared with the rest of the suite.
  const width = Math.min(4, Math.max(2, os.availableParallelism?.() ?? 2));
  for (let at = 0; at < jobs.length; at += width) {
    const batch = jobs.slice(at, at + width);
    const theirs = await Promise.all(batch.map((j) => native(path.join(scratch, `r${j.n}`), j)));
    batch.forEach((j, i) => {
      same(`random score ${j.n}`, j, inWasm(j), theirs[i]);
      if (theirs[i].status) failed++;
      if (theirs[i].errors.includes(': warning: ')) warned++;
    });
  }
  // The mix holds both outcomes, and warnings, or the comparison proves little.
  assert.ok(failed > COUNT / 20 && failed < COUNT * 0.9, `${failed} of ${COUNT} failed`);
  assert.ok(warned > COUNT / 50, `${warned} of ${COUNT} warned`);
});
