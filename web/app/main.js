// The page: the editor and its tabs, live compilation in a Web Worker, the
// roll, the messages and the console, playing with the trace, and the files.
import { createEditor } from '../editor.js';
import { createSynth } from '../synth.js';
import { decodeScore, notesAt } from '../common/score.js';
import { createRoll, trackColour } from '../common/pianoroll.js';
import { createLanes } from '../common/lanes.js';
import { DRUM_CHANNEL, PROGRAMS } from '../common/gm.js';
import '../common/mml.js';
import { download, exampleNames, fetchExample, loadProject, mainOf, pickFiles, saveFile,
         saveProject } from './project.js';
import { createTabs } from './tabs.js';

const { Mml } = globalThis;
const $ = (id) => document.getElementById(id);
const utf8 = new TextEncoder();
const FIRST_SCORE = 'song.mml';
const FIRST_TEXT = '#title "A first score"\nA t120 o4 l8 cdefgab>c\nB o3 l4 c e g c\n';

let project = loadProject({ main: FIRST_SCORE, shown: FIRST_SCORE, files: new Map([[FIRST_SCORE, FIRST_TEXT]]) });
const handles = new Map();  // name -> file handle, for files opened through the File System Access API
let result = null;  // the latest compilation
let good = null;    // the last one that succeeded: { model (its packed score decoded), midi, files }
let lit = new Set(), selected = [], cursor = null;  // cursor: { file, line, column } in the text
let synth = null, soundFont = null;  // soundFont: { bytes, name } picked by the user

// ---- compiling -----------------------------------------------------------
const worker = new Worker(new URL('./compile_worker.js', import.meta.url), { type: 'module' });
let asked = 0, answered = 0, busy = false, waiting = false;
const sent = new Map();  // id -> { files: Map(name -> bytes), at }

function compile() {
  if (busy) { waiting = true; return; }
  busy = true;
  waiting = false;
  const id = ++asked;
  const files = [...project.files].map(([name, text]) => ({ name, bytes: utf8.encode(text) }));
  sent.set(id, { files: new Map(files.map((f) => [f.name, f.bytes])), at: performance.now() });
  worker.postMessage({ id, main: project.main, files, switches: ['--lint'], seed: 1 });
}

worker.onmessage = ({ data }) => {
  busy = false;
  const job = sent.get(data.id);
  sent.delete(data.id);
  if (waiting) compile();
  if (data.id < answered) return;
  answered = data.id;
  if (data.failure) return showFailure(data.failure);
  apply(data.result, job);
};
worker.onerror = (e) => showFailure(e.message || 'the compiler did not load');

function showFailure(text) {
  $('status').className = 'status error';
  $('status').textContent = 'compiler failed: ' + text;
}

// ---- one result ------------------------------------------------------------
function apply(r, job) {
  result = r;
  const ok = r.status === 0;
  $('status').className = 'status ' + (ok ? 'ok' : 'error');
  $('status').textContent = ok ? 'compiled' : good ? 'error: playing the last good result' : 'error';
  $('console').textContent = r.console;
  if (ok) {
    if (synth && synth.isPlaying()) stop();
    good = { model: decodeScore(r.packed.buffer, answered), midi: r.midi, files: r.files };
    selected = [];
    roll.show(good.model);
    lanes.show(good.model);
    renderLegend();
  }
  showMessages(r, job);
  renderControls();
  document.body.dataset.version = job ? asked : 0;
  const at = job.at;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    document.body.dataset.renderedVersion = answered;
    document.body.dataset.latency = String(performance.now() - at);
  }));
}

// Messages: inline in the editor for the file shown, all of them under the roll.
function showMessages(r, job) {
  const box = $('errors');
  box.replaceChildren();
  const inline = [];
  for (const d of r.diagnostics) {
    const name = d.fileIndex >= 0 ? r.files[d.fileIndex] : d.file;
    const place = placeOf(name, d.line, d.column);
    const div = document.createElement('div');
    div.className = d.severity;
    div.textContent = `${name || project.main}:${d.line}${d.column ? ':' + d.column : ''}: ${d.severity}: ${d.message}`;
    if (place) div.onclick = () => { showFile(name); editor.select(place.from, place.to); };
    box.append(div);
    if (place && name === project.shown)
      inline.push({ from: place.from, to: place.to, severity: d.severity, message: d.message, source: d.code });
  }
  box.hidden = r.diagnostics.length === 0;
  lastInline = inline;
  editor.diagnostics(inline);
}
let lastInline = [];

// Offsets in the editor's text of a message's line and (byte) column; the
// whole line when the column is not known.
function placeOf(name, line, column) {
  if (name !== project.shown || line < 1) return null;
  const text = editor.lineText(line);
  if (text === null) return null;
  const start = editor.offsetOf(line, 0);
  if (!column) return { from: start, to: start + text.length };
  const c = utf16Of(text, column);
  const from = editor.offsetOf(line, c);
  const token = tokenAt(text, c);
  return { from, to: Math.min(start + text.length, Math.max(from + 1, token ? start + token.end : from + 1)) };
}

// The UTF-16 index of a 1-based byte column of a line.
function utf16Of(line, column) {
  const bytes = utf8.encode(line);
  return new TextDecoder().decode(bytes.subarray(0, Math.max(0, column - 1))).length;
}

function tokenAt(lineText, c) {
  const tokens = Mml.tokenize(lineText, { comment: false });
  return tokens.find((t) => t.start <= c && c < t.end) || tokens.find((t) => t.start >= c) || null;
}

// The program a track's channel starts with, for the legend.
function programOf(track) {
  const c = good.model.controls;
  for (let i = 0; i < c.step.length; i++) if (c.track[i] === track && c.kind[i] === 129) return c.value[i];
  return null;
}

function renderLegend() {
  const box = $('legend');
  box.replaceChildren();
  if (!good) return;
  const used = new Set(good.model.notes.track);
  good.model.tracks.forEach((t, i) => {
    if (!used.has(i)) return;
    const span = document.createElement('span');
    span.className = 'track';
    const swatch = document.createElement('i');
    swatch.style.background = trackColour(i);
    const program = programOf(i);
    const instrument = t.channel === DRUM_CHANNEL ? 'drums' : program !== null ? PROGRAMS[program] : '';
    span.append(swatch, `${t.name}${t.title ? ' ' + t.title : ''} (ch ${t.channel + 1}${instrument ? ', ' + instrument : ''})`);
    box.append(span);
  });
}

function renderControls() {
  for (const id of ['play', 'play-bar', 'play-cursor', 'download']) $(id).disabled = !good;
  $('title').textContent = project.main;
  document.title = project.main + ' - kantel';
}

// ---- the editor and its tabs ------------------------------------------------
let saveTimer = null;
const editor = createEditor($('editor'), {
  tokenize: Mml.tokenize,
  change(name, text) {
    project.files.set(name, text);
    compile();
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => saveProject(project), 300);
  },
  cursor: (name, from, to) => textSelected(name, from, to),
});

const tabs = createTabs($('tabs'), {
  show: (name) => showFile(name),
  add(name) {
    if (project.files.has(name)) return showFile(name);
    project.files.set(name, '');
    saveProject(project);
    showFile(name);
    compile();
  },
  remove(name) {
    if (name === project.main) return;
    project.files.delete(name);
    editor.forget(name);
    handles.delete(name);
    if (project.shown === name) showFile(project.main);
    else tabs.render(project);
    saveProject(project);
    compile();
  },
});

function showFile(name) {
  if (!project.files.has(name)) return;
  project.shown = name;
  editor.open(name, project.files.get(name));
  tabs.render(project);
  if (result) showMessages(result, null);
  markText('on', lit);
  markText('sel', selected);
}

function openProject(p) {
  stop();
  for (const name of project.files.keys()) editor.forget(name);
  handles.clear();
  project = p;
  good = null;
  selected = [];
  roll.show(null);
  lanes.show(null);
  renderLegend();
  saveProject(project);
  showFile(project.shown);
  compile();
}

// ---- notes and their sources -----------------------------------------------
function sourcesOf(i) {
  const s = good.model.sourceOf(i);
  return s ? [s.src, s.call].filter(Boolean) : [];
}
const fileOf = (p) => good.files[p.f];
const before = (a, b) => a.l < b.l || (a.l === b.l && a.c <= b.c);

// The notes whose command (or macro call) lies in [from, to] of a file.
function notesIn(name, from, to) {
  if (!good) return [];
  const hits = [];
  for (let i = 0; i < good.model.count; i++)
    if (sourcesOf(i).some((p) => fileOf(p) === name && before(from, p) && before(p, to))) hits.push(i);
  return hits;
}

function notesOfCommand(name, place) {
  const t = tokenAt(editor.lineText(place.l) || '', place.c);
  if (!t) return [];
  return notesIn(name, { l: place.l, c: t.start }, { l: place.l, c: t.end - 1 });
}

// Marks the commands of `notes` in the file shown.
function markText(kind, notes) {
  const ranges = [];
  for (const i of notes)
    for (const p of good ? sourcesOf(i) : [])
      if (fileOf(p) === project.shown) {
        const line = editor.lineText(p.l);
        const t = line === null ? null : tokenAt(line, p.c);
        if (t) ranges.push({ from: editor.offsetOf(p.l, t.start), to: editor.offsetOf(p.l, t.end) });
      }
  editor.marks(kind, ranges);
  return ranges;
}

function selectNotes(notes) {
  selected = notes;
  roll.setSelected(notes);
  if (notes.length) roll.reveal(notes[0]);
  markText('sel', notes);
}

function noteClicked(i) {
  selectNotes([i]);
  const s = good.model.sourceOf(i);
  if (!s || !s.src) return;
  const name = fileOf(s.src);
  showFile(name);
  const line = editor.lineText(s.src.l);
  const t = line === null ? null : tokenAt(line, s.src.c);
  if (!t) return;
  cursor = { file: name, l: s.src.l, c: t.start };
  editor.select(editor.offsetOf(s.src.l, t.start), editor.offsetOf(s.src.l, t.end));
}

function textSelected(name, from, to) {
  const a = editor.placeOf(from), b = editor.placeOf(to);
  cursor = { file: name, l: a.line, c: a.column };
  if (from === to) {
    selectNotes(notesOfCommand(name, { l: a.line, c: a.column }));
  } else {
    selectNotes(notesIn(name, { l: a.line, c: a.column }, { l: b.line, c: Math.max(0, b.column - 1) }));
  }
}

// ---- playing and the trace -------------------------------------------------
async function ensureSynth() {
  if (!synth) synth = createSynth({ processorUrl: new URL('../spessasynth_processor.min.js', import.meta.url).href });
  if (!synth.soundFont()) {
    const picked = soundFont;
    let bytes = picked ? picked.bytes : null;
    if (!bytes) {
      const response = await fetch('TimGM6mb.sf2');
      if (!response.ok) throw new Error('no SoundFont is served here: pick one with "SoundFont"');
      bytes = await response.arrayBuffer();
    }
    await synth.loadSoundFont(bytes, picked ? picked.name : 'TimGM6mb.sf2');
  }
  return synth;
}

async function playFrom(seconds) {
  if (!good) return;
  const score = good;
  try {
    const s = await ensureSynth();
    await s.play(score.midi, seconds, stopTrace);
    $('sound-note').hidden = true;
    traceStarting = true;
    requestAnimationFrame(trace);
  } catch (e) {
    $('sound-note').textContent = 'Cannot play: ' + e.message;
    $('sound-note').hidden = false;
  }
}

// The first step each playback shows, and how many have started: however
// late a frame comes, where a playback began can be told.
let traceStarting = false;
let traceStarts = 0;

function trace() {
  const seconds = synth ? synth.position() : null;
  if (seconds === null || !good) return stopTrace();
  const step = good.model.stepAt(seconds);
  if (traceStarting) {
    traceStarting = false;
    document.body.dataset.traceFirst = Math.floor(step);
    document.body.dataset.traceStarts = ++traceStarts;
  }
  const now = new Set(notesAt(good.model, step));
  roll.setPlayhead(step);
  if (now.size !== lit.size || [...now].some((i) => !lit.has(i))) {
    lit = now;
    roll.setLit(lit);
    const marked = markText('on', lit);
    if (marked.length) editor.scrollTo(marked[0].from);
  }
  document.body.dataset.traceStep = Math.floor(step);
  requestAnimationFrame(trace);
}

function stopTrace() {
  lit = new Set();
  roll.setLit([]);
  roll.setPlayhead(null);
  markText('on', []);
}

function stop() {
  if (synth) synth.stop();
  stopTrace();
}

function playFromBar() {
  if (!good) return;
  const bars = good.model.bars;
  const bar = Math.max(1, Math.min(Number($('bar').value) || 1, bars.length));
  playFrom(good.model.secondsAt(bars[bar - 1] || 0));
}

function playFromCursor() {
  if (!good || !cursor) return;
  // The notes of the command at the cursor, else the first one written after it.
  let from = notesOfCommand(cursor.file, cursor);
  if (!from.length)
    for (let i = 0; i < good.model.count && !from.length; i++)
      if (sourcesOf(i).some((p) => fileOf(p) === cursor.file && before(cursor, p))) from = [i];
  if (from.length) playFrom(good.model.secondsAt(Math.min(...from.map((i) => good.model.notes.start[i]))));
}

// ---- files ----------------------------------------------------------------
async function openFiles() {
  const picked = await pickFiles();
  if (!picked.length) return;
  const files = new Map(picked.map((f) => [f.name, f.text]));
  const main = mainOf(files);
  openProject({ main, shown: main, files });
  for (const f of picked) if (f.handle) handles.set(f.name, f.handle);
}

async function saveShown() {
  const name = project.shown;
  const handle = await saveFile(name, project.files.get(name), 'text/plain', handles.get(name) || null);
  if (handle) handles.set(name, handle);
}

function downloadMidi() {
  if (good) download(project.main.replace(/\.[^.]*$/, '') + '.mid', good.midi, 'audio/midi');
}

async function listExamples() {
  const select = $('examples');
  for (const name of await exampleNames()) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name;
    select.append(option);
  }
  select.onchange = async () => {
    if (!select.value) return;
    openProject(await fetchExample(select.value));
    select.value = '';
  };
}

// ---- start ----------------------------------------------------------------
// Bar and beat (1-based) of a step, for the roll's tooltip.
function barBeat(step) {
  const m = good.model, bars = m.bars;
  let b = 0;
  while (b + 1 < bars.length && bars[b + 1] <= step) b++;
  let den = 4;
  for (const x of m.meters) if (x.step <= bars[b]) den = x.den;
  return [b + 1, Math.floor((step - (bars[b] || 0)) / ((m.division * 4) / den)) + 1];
}

const roll = createRoll({
  scroller: $('roll-scroll'), space: $('roll-space'), canvas: $('roll'), tip: $('tip'),
  handlers: { noteClicked, fileName: (f) => (good && good.files[f]) || '?', barBeat,
              rulerClicked: () => {}, drawn: () => lanes.draw(roll.view()) },
});
const lanes = createLanes({ canvas: $('lanes') });
$('play').onclick = () => playFrom(0);
$('stop').onclick = stop;
$('play-bar').onclick = playFromBar;
$('play-cursor').onclick = playFromCursor;
$('zoom-in').onclick = () => roll.setZoom(1.5);
$('zoom-out').onclick = () => roll.setZoom(1 / 1.5);
$('download').onclick = downloadMidi;
$('open').onclick = openFiles;
$('save').onclick = saveShown;
$('soundfont').onchange = async (e) => {
  const file = e.target.files[0];
  if (!file) return;
  soundFont = { bytes: await file.arrayBuffer(), name: file.name };
  if (synth) await synth.loadSoundFont(soundFont.bytes, soundFont.name);
};
listExamples();
showFile(project.shown);
renderControls();
compile();

// For the tests and the curious: what the page holds and hears.
window.kantelPage = {
  result: () => result, good: () => good, project: () => project, editor,
  level: () => (synth ? synth.level() : 0), lit: () => [...lit], selected: () => selected,
  cursor: () => cursor, noteCount: () => (good ? good.model.count : 0), drawnCount: roll.drawnCount,
  notePoint: roll.notePoint, inline: () => lastInline, openProject, fetchExample,
};
