// The page: receives every compilation from the server's event stream,
// fetches the last good result in its compact form and shows its text,
// piano roll, lanes, console and messages; plays and traces it.
import { decodeScore, notesAt, sameFrom } from './score.js';
import { createRoll, trackColour } from './pianoroll.js';
import { createLanes } from './lanes.js';
import { PROGRAMS, DRUM_CHANNEL } from './gm.js';
import './mml.js';
import { createPlayer } from './player.js';

const { Mml } = globalThis;

const $ = (id) => document.getElementById(id);
let current = null;    // the latest state from the server
let good = null;       // its last good result: { version, names, ... }
let model = null;      // the decoded score of `good`
let lines = [];        // lines[f][l] = { el, tokens: [{ start, end, el }] } of the shown text
let cursor = null;     // { f, l, c } of the last click in the text
let lit = [];          // notes sounding now
let selected = [];     // notes highlighted by the text selection or a click
let muted = new Set(), soloed = new Set(), hidden = new Set();
let loop = null;       // { from, to } in steps, or null
let looping = false;
let playFromStep = 0;  // where the playback started
let playing = null;    // { version, from } of the playback
let stepNow = null;    // where the playhead is
const player = createPlayer();

const fileName = (f) => (good && good.names[f] !== undefined ? good.names[f] : '?');

// ---- the text -------------------------------------------------------------
// Beyond this many lines a file is shown as plain text: a binary file saved
// as the score does not freeze the page.
const MAX_COLOURED_LINES = 40000;

function renderLine(f, l, text, state) {
  const div = document.createElement('div');
  div.className = 'ln';
  div.dataset.f = f;
  div.dataset.l = l;
  const no = document.createElement('span');
  no.className = 'no';
  no.textContent = l;
  const code = document.createElement('span');
  code.className = 'code';
  const tokens = [];
  let at = 0;
  for (const t of Mml.tokenize(text, state)) {
    if (t.start > at) code.append(text.slice(at, t.start));
    const span = document.createElement('span');
    span.className = 'tk t-' + t.cls;
    span.textContent = t.text;
    code.append(span);
    tokens.push({ start: t.start, end: t.end, el: span });
    at = t.end;
  }
  if (at < text.length) code.append(text.slice(at));
  div.append(no, code);
  return { el: div, code, tokens };
}

function splitLines(text) {
  const out = text.split('\n').map((l) => (l.endsWith('\r') ? l.slice(0, -1) : l));
  if (out.length > 1 && out[out.length - 1] === '') out.pop();
  return out;
}

function renderText(files) {
  const box = $('text');
  const scroll = $('text-pane').scrollTop;
  box.replaceChildren();
  lines = files.map((file, f) => {
    const head = document.createElement('div');
    head.className = 'file-name';
    head.textContent = file.name;
    const pre = document.createElement('div');
    pre.className = 'src';
    const state = { comment: false };
    const rows = [null];
    const all = splitLines(file.text);
    all.slice(0, MAX_COLOURED_LINES).forEach((text, i) => {
      const row = renderLine(f, i + 1, text, state);
      pre.append(row.el);
      rows.push(row);
    });
    if (all.length > MAX_COLOURED_LINES) {
      const rest = document.createElement('pre');
      rest.className = 'rest';
      rest.textContent = all.slice(MAX_COLOURED_LINES).join('\n');
      pre.append(rest);
    }
    box.append(head, pre);
    return rows;
  });
  $('text-pane').scrollTop = scroll;
}

const row = (pos) => (pos && lines[pos.f] ? lines[pos.f][pos.l] : null);

// The token that holds column c of a line, or the first one after it.
function tokenAt(pos) {
  const r = row(pos);
  if (!r) return null;
  return r.tokens.find((t) => pos.c < t.end && t.start <= pos.c) || r.tokens.find((t) => t.start >= pos.c) || null;
}

function scrollIntoView(el) {
  const pane = $('text-pane');
  const top = el.offsetTop - pane.offsetTop;
  if (top < pane.scrollTop || top > pane.scrollTop + pane.clientHeight - 30) pane.scrollTop = top - pane.clientHeight / 3;
}

// The file, line and column of a point in the text (a node and an offset).
function positionOf(node, offset) {
  const el = node.nodeType === 1 ? node : node.parentElement;
  const ln = el && el.closest('.ln');
  if (!ln) return null;
  const code = ln.querySelector('.code');
  const range = document.createRange();
  range.setStart(code, 0);
  try { range.setEnd(node, offset); } catch (e) { return null; }
  const c = code.contains(node) ? range.toString().length : 0;
  return { f: Number(ln.dataset.f), l: Number(ln.dataset.l), c };
}

const before = (a, b) => a.f === b.f && (a.l < b.l || (a.l === b.l && a.c <= b.c));

// ---- notes and their sources ---------------------------------------------
function sourcesOf(i) {
  const s = model.sourceOf(i);
  return s ? [s.src, s.call].filter(Boolean) : [];
}

function notesIn(from, to) {
  if (!model || !model.positions) return [];
  const hits = [];
  for (let i = 0; i < model.count; i++) if (sourcesOf(i).some((p) => before(from, p) && before(p, to))) hits.push(i);
  return hits;
}

// The notes written by the command at pos: its token's span of columns.
function notesOfCommand(pos) {
  const t = tokenAt(pos);
  if (!t) return [];
  return notesIn({ f: pos.f, l: pos.l, c: t.start }, { f: pos.f, l: pos.l, c: t.end - 1 });
}

function markTokens(cls, notes) {
  for (const el of document.querySelectorAll('.tk.' + cls)) el.classList.remove(cls);
  const marked = [];
  for (const i of notes.slice(0, 256))
    for (const p of sourcesOf(i)) {
      const t = tokenAt(p);
      if (t) { t.el.classList.add(cls); marked.push(t.el); }
    }
  return marked;
}

function selectNotes(notes) {
  selected = notes;
  roll.setSelected(notes);
  if (notes.length) roll.reveal(notes[0]);
}

function noteClicked(i) {
  if (!player.isPlaying()) player.tone(model.notes.key[i], model.notes.velocity[i]);
  selectNotes([i]);
  markTokens('sel', [i]);
  const s = model.sourceOf(i);
  const t = s && s.src && tokenAt(s.src);
  if (!t) return;
  cursor = { f: s.src.f, l: s.src.l, c: t.start };
  const range = document.createRange();
  range.selectNodeContents(t.el);
  const sel = getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  scrollIntoView(t.el);
}

function textSelected() {
  const sel = getSelection();
  if (!model || !sel.rangeCount) return;
  const r = sel.getRangeAt(0);
  const from = positionOf(r.startContainer, r.startOffset);
  const to = positionOf(r.endContainer, r.endOffset);
  if (!from || !to) return;
  if (sel.isCollapsed) {
    cursor = from;
    const notes = notesOfCommand(from);
    selectNotes(notes);
    markTokens('sel', notes);
    // A click on a command plays from its first note.
    if (notes.length && sound()) playFrom(model.notes.start[Math.min(...notes)]);
    return;
  }
  to.c = Math.max(0, to.c - 1);
  const notes = notesIn(from, to);
  selectNotes(notes);
  markTokens('sel', []);
}

// ---- bars and beats --------------------------------------------------------
function barIndex(step) {
  const bars = model.bars;
  let lo = 0, hi = bars.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (bars[mid] <= step) lo = mid; else hi = mid - 1;
  }
  return lo;
}

function barBeat(step) {
  if (!model || !model.bars.length) return [1, 1];
  const b = barIndex(step);
  let den = 4;
  for (const m of model.meters) if (m.step <= model.bars[b]) den = m.den;
  const beat = (model.division * 4) / den;
  return [b + 1, Math.floor((step - model.bars[b]) / beat) + 1];
}

function formatTime(seconds) {
  const m = Math.floor(seconds / 60), s = seconds - m * 60;
  return `${m}:${s.toFixed(1).padStart(4, '0')}`;
}

function showPosition(step) {
  if (!model) { $('position').textContent = ''; return; }
  const [bar, beat] = barBeat(step);
  $('position').textContent = `${bar}:${beat}  ${formatTime(model.secondsAt(step))} / ${formatTime(model.duration)}`;
}

// ---- playing and the trace -----------------------------------------------
const sound = () => current && current.sound.available && model;
const speed = () => Number($('speed').value) / 100;

function audibleTracks() {
  return model.tracks.map((_, t) => t).filter((t) => muted.has(t) || (soloed.size && !soloed.has(t)));
}

// The first step each playback shows, and how many have started: however
// late a frame comes, where a playback began can be told.
let traceStarting = false;
let traceStarts = 0;

function trace() {
  if (!player.isPlaying() || !model) return;
  const seconds = player.position();
  const step = model.stepAt(seconds);
  stepNow = step;
  if (traceStarting) {
    traceStarting = false;
    document.body.dataset.traceFirst = Math.floor(step);
    document.body.dataset.traceStarts = ++traceStarts;
  }
  const now = notesAt(model, step).filter((i) => !hidden.has(model.notes.track[i]));
  roll.setPlayhead(step);
  showPosition(step);
  if (now.length !== lit.length || now.some((v, k) => v !== lit[k])) {
    lit = now;
    roll.setLit(lit);
    const marked = markTokens('on', lit);
    if (marked.length) scrollIntoView(marked[0]);
  }
  document.body.dataset.traceStep = Math.floor(step);
  requestAnimationFrame(trace);
}

function stopTrace() {
  lit = [];
  roll.setLit([]);
  markTokens('on', []);
}

function setBusy(busy) {
  $('busy').hidden = !busy;
  document.body.dataset.busy = busy ? '1' : '0';
}

function playFrom(step) {
  if (!sound()) return;
  if (loop && looping && (step < loop.from || step >= loop.to)) step = loop.from;
  step = Math.max(0, Math.min(step, model.endStep));
  playFromStep = step;
  stepNow = step;
  playing = { version: model.version };
  const to = loop && looping ? `&to=${Math.round(loop.to)}` : '';
  const query = `from=${Math.round(step)}${to}&speed=${speed()}&mute=${audibleTracks().join(',')}`;
  document.body.dataset.playedAt = performance.now();
  setPaused(false);
  player.start({
    query, fromSeconds: model.secondsAt(Math.round(step)), speed: speed(),
    onBusy: setBusy,
    onEnd: () => {
      if (loop && looping) return playFrom(loop.from);
      playing = null;
      stopTrace();
      roll.setPlayhead(null);
    },
    onError: (e) => { $('sound-note').textContent = 'Cannot play: ' + e.message; $('sound-note').hidden = false; },
  });
  traceStarting = true;
  requestAnimationFrame(trace);
}

function setPaused(p) {
  $('pause').textContent = p ? 'Resume' : 'Pause';
  document.body.dataset.paused = p ? '1' : '0';
}

function pauseOrResume() {
  if (!player.isPlaying()) return;
  if (player.isPaused()) { player.resume(); setPaused(false); requestAnimationFrame(trace); }
  else { player.pause(); setPaused(true); }
}

function stop() {
  player.stop();
  playing = null;
  setBusy(false);
  setPaused(false);
  stopTrace();
  roll.setPlayhead(null);
}

// Changes of what sounds (mute, solo, speed, loop) take effect at once.
function replay() {
  if (player.isPlaying() && stepNow !== null) playFrom(stepNow);
}

function playFromBar() {
  if (!model) return;
  const bar = Math.max(1, Math.min(Math.floor(Number($('bar').value)) || 1, model.bars.length));
  $('bar').value = bar;
  playFrom(model.bars[bar - 1]);
}

function playFromCursor() {
  if (!cursor || !model) return;
  // The first note written at the cursor or after it in the same file.
  const notes = notesOfCommand(cursor);
  if (notes.length) return playFrom(model.notes.start[Math.min(...notes)]);
  for (let i = 0; i < model.count; i++) if (sourcesOf(i).some((p) => before(cursor, p))) return playFrom(model.notes.start[i]);
}

// A click on the ruler seeks; a drag along it marks the loop.
let drag = null;
function rulerDown(ev) {
  const r = $('roll-scroll').getBoundingClientRect();
  if (!model || ev.clientY - r.top >= 30 || ev.clientX - r.left < 44) return;
  drag = { x: ev.clientX, from: roll.stepOfClientX(ev.clientX) };
  ev.preventDefault();
}
function rulerUp(ev) {
  if (!drag) return;
  const to = roll.stepOfClientX(ev.clientX);
  if (Math.abs(ev.clientX - drag.x) > 4) {
    const a = snap(Math.min(drag.from, to)), b = snap(Math.max(drag.from, to));
    loop = b > a ? { from: a, to: b } : null;
    looping = !!loop;
    showLoop();
    if (player.isPlaying()) playFrom(loop ? loop.from : stepNow);
  } else {
    seek(Math.max(0, drag.from));
  }
  drag = null;
}
const snap = (step) => Math.max(0, Math.min(model.endStep, Math.round(step / (model.division / 4)) * (model.division / 4)));

function seek(step) {
  stepNow = step;
  showPosition(step);
  if (player.isPlaying()) playFrom(step);
  else { roll.setPlayhead(step); playFromStep = step; }
}

function showLoop() {
  roll.setLoop(looping ? loop : null);
  $('loop').classList.toggle('on', looping);
  $('loop').disabled = !loop;
  document.body.dataset.loop = looping ? `${loop.from}-${loop.to}` : '';
}

// ---- the legend: tracks with their programs, mute, solo and hide -----------
function programOf(t) {
  const c = model.controls;
  for (let i = 0; i < c.kind.length; i++) if (c.track[i] === t && c.kind[i] === 129) return c.value[i];
  return null;
}

function renderLegend() {
  const box = $('legend');
  box.replaceChildren();
  if (!model) return;
  const used = new Set(model.notes.track);
  model.tracks.forEach((t, i) => {
    if (!used.has(i)) return;
    const span = document.createElement('span');
    span.className = 'track';
    span.dataset.track = i;
    const swatch = document.createElement('i');
    swatch.style.background = trackColour(i);
    const program = programOf(i);
    const instrument = t.channel === DRUM_CHANNEL ? 'drums' : program !== null ? PROGRAMS[program] : '';
    const label = document.createElement('span');
    label.textContent = `${t.name}${t.title ? ' ' + t.title : ''} (ch ${t.channel + 1}${instrument ? ', ' + instrument : ''})`;
    const button = (text, set, title) => {
      const b = document.createElement('button');
      b.className = 'tb ' + text;
      b.textContent = text;
      b.title = title;
      b.classList.toggle('on', set.has(i));
      b.onclick = () => {
        if (set.has(i)) set.delete(i); else set.add(i);
        b.classList.toggle('on', set.has(i));
        applyTracks();
      };
      return b;
    };
    span.append(swatch, label, button('M', muted, 'mute'), button('S', soloed, 'solo'), button('H', hidden, 'hide'));
    box.append(span);
  });
}

function applyTracks() {
  roll.setHidden(hidden);
  lanes.setHidden(hidden);
  drawLanes();
  document.body.dataset.muted = [...muted].join(',');
  document.body.dataset.soloed = [...soloed].join(',');
  replay();
}

function drawLanes() {
  lanes.draw(roll.view());
}

// ---- one state from the server -------------------------------------------
function renderMessages(state) {
  const box = $('errors');
  box.replaceChildren();
  for (const d of state.diagnostics) {
    const div = document.createElement('div');
    div.className = d.severity;
    const where = d.line ? ` (${d.name || state.score}, line ${d.line}${d.column ? ', column ' + d.column : ''})` : '';
    div.textContent = (d.severity === 'error' ? 'error: ' : 'warning: ') + d.message + where;
    const r = row({ f: d.file, l: d.line });
    if (r) {
      if (d.severity === 'error') r.el.classList.add('error-line');
      div.onclick = () => { scrollIntoView(r.el); selectColumn(r, d.column); };
    }
    box.append(div);
  }
  box.hidden = state.diagnostics.length === 0;
  const first = state.diagnostics.find((d) => d.severity === 'error');
  const r = first && row({ f: first.file, l: first.line });
  if (r) { scrollIntoView(r.el); selectColumn(r, first.column); }
}

// Selects the text at an error's column: the token there, or one character.
function selectColumn(r, column) {
  if (!column) return;
  const c = column - 1;
  const t = r.tokens.find((k) => c < k.end && k.start <= c);
  const range = document.createRange();
  if (t) range.selectNodeContents(t.el);
  else {
    const walker = document.createTreeWalker(r.code, NodeFilter.SHOW_TEXT);
    let at = 0, node;
    while ((node = walker.nextNode())) {
      if (at + node.length > c) { range.setStart(node, c - at); range.setEnd(node, Math.min(node.length, c - at + 1)); break; }
      at += node.length;
    }
  }
  const sel = getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  document.body.dataset.errorSelection = sel.toString();
}

function renderNotes(state) {
  const sn = $('sound-note');
  sn.hidden = state.sound.available;
  sn.textContent = state.sound.available ? '' : state.sound.problem ? `No sound: ${state.sound.problem}.` :
    `No sound: install ${state.sound.missing}. Everything else works without it.`;
  for (const id of ['play', 'play-bar', 'play-cursor', 'pause']) $(id).disabled = !sound();
  const pn = $('positions-note');
  pn.hidden = !model || model.positions;
  pn.textContent = 'This compiler reports no source positions yet: notes are drawn and played, ' +
    'but cannot be traced back to their commands.';
  $('play-cursor').disabled = !sound() || !model.positions;
}

let fetching = 0;
async function loadGood(state) {
  const g = state.good;
  if (!g) return null;
  if (good && model && g.version === good.version) return model;
  const ticket = ++fetching;
  const response = await fetch(g.score);
  const buffer = await response.arrayBuffer();
  if (ticket !== fetching) return undefined;  // a newer state came meanwhile
  return decodeScore(buffer, g.version);
}

async function apply(state) {
  const next = await loadGood(state);
  if (next === undefined) return;
  const changed = next !== model;
  const old = model;
  current = state;
  good = state.good;
  model = next;
  document.title = state.score + ' - kantel-studio';
  $('title').textContent = state.score;
  setStatus(state.ok ? 'ok' : 'error', state.ok ? 'compiled' : good ? 'error: playing the last good result' : 'error');
  renderText(state.files);
  renderMessages(state);
  $('console').textContent = state.console;
  $('midi').href = good ? good.midi : '#';
  $('midi').setAttribute('download', state.score.replace(/^.*\//, '').replace(/\.[^.]*$/, '') + '.mid');
  if (changed) {
    // Playback goes on where the sound does not change; elsewhere it starts
    // again from the same place in the new result.
    if (player.isPlaying() && !sameFrom(old, model, stepNow || 0)) playFrom(stepNow || 0);
    roll.show(model);
    lanes.show(model);
    drawLanes();
    renderLegend();
    roll.setHidden(hidden);
    selected = [];
    if (model) $('bar').max = model.bars.length;
    if (!player.isPlaying()) showPosition(playFromStep);
  }
  renderNotes(state);
  document.body.dataset.version = state.version;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    document.body.dataset.renderedVersion = state.version;
    document.body.dataset.renderedAt = Date.now();
  }));
}

function setStatus(cls, text) {
  $('status').className = 'status ' + cls;
  $('status').textContent = text;
}

// ---- the event stream: one per browser, again after a break ----------------
// A browser opens few connections to one host at a time; an event stream
// for each tab would use them up. One tab (the holder of a lock) keeps the
// stream and passes each state to the others on a channel.
let lastApplied = Promise.resolve();
const channel = 'BroadcastChannel' in window ? new BroadcastChannel('kantel-studio-' + location.port) : null;

function receive(text) {
  const state = JSON.parse(text);
  lastApplied = lastApplied.then(() => apply(state)).catch((err) => setStatus('error', 'cannot show: ' + err.message));
  document.body.dataset.connection = 'open';
}

function lost() {
  setStatus('stopped', 'server stopped: start kantel-studio again, the page reconnects');
  document.body.dataset.connection = 'lost';
  for (const id of ['play', 'play-bar', 'play-cursor', 'pause']) $(id).disabled = true;
}

function connect() {
  const events = new EventSource('/api/events');
  events.addEventListener('state', (e) => {
    receive(e.data);
    if (channel) channel.postMessage({ kind: 'state', text: e.data });
  });
  events.addEventListener('refused', (e) => {
    setStatus('error', e.data);
    document.body.dataset.connection = 'refused';
    events.close();
    setTimeout(connect, 3000);
  });
  events.onerror = () => {
    if (document.body.dataset.connection === 'refused') return;
    lost();
    if (channel) channel.postMessage({ kind: 'lost' });
    if (events.readyState === EventSource.CLOSED) setTimeout(connect, 2000);
  };
}

function follow() {
  if (!channel || !navigator.locks) return connect();
  channel.onmessage = (e) => (e.data.kind === 'state' ? receive(e.data.text) : lost());
  // Until this tab holds the stream (or when another does): the state now.
  fetch('/api/state').then((r) => r.text()).then(receive).catch(lost);
  navigator.locks.request('kantel-studio-events-' + location.port, () => new Promise(() => connect()));
}

const roll = createRoll({
  scroller: $('roll-scroll'), space: $('roll-space'), canvas: $('roll'), tip: $('tip'),
  handlers: { noteClicked, fileName, barBeat, rulerClicked: () => {}, drawn: drawLanes,
              keyClicked: (k) => player.tone(k) },
});
const lanes = createLanes({ canvas: $('lanes') });

$('play').onclick = () => playFrom(loop && looping ? loop.from : 0);
$('pause').onclick = pauseOrResume;
$('stop').onclick = stop;
$('play-bar').onclick = playFromBar;
$('bar').addEventListener('keydown', (e) => { if (e.key === 'Enter') playFromBar(); });
$('play-cursor').onclick = playFromCursor;
$('zoom-in').onclick = () => roll.setZoom(1.5);
$('zoom-out').onclick = () => roll.setZoom(1 / 1.5);
$('loop').onclick = () => { if (loop) { looping = !looping; showLoop(); replay(); } };
$('speed').addEventListener('change', () => { $('speed-value').textContent = $('speed').value + '%'; replay(); });
$('speed').addEventListener('input', () => { $('speed-value').textContent = $('speed').value + '%'; });
$('text').addEventListener('mouseup', () => setTimeout(textSelected, 0));
$('roll-scroll').addEventListener('mousedown', rulerDown);
window.addEventListener('mouseup', rulerUp);
document.addEventListener('keydown', (e) => {
  if (e.key === ' ' && e.target === document.body) { e.preventDefault(); if (player.isPlaying()) pauseOrResume(); else playFrom(playFromStep); }
});
follow();

// For the tests and the curious: what the page holds and hears.
window.studio = {
  apply, state: () => current, model: () => model, level: player.level,
  lit: () => [...lit], selected: () => selected, cursor: () => cursor,
  noteCount: () => (model ? model.count : 0), drawnCount: roll.drawnCount, notePoint: roll.notePoint,
  clientXOfStep: roll.clientXOfStep, lanes: lanes.lanes, position: () => stepNow,
  playing: () => player.isPlaying(), paused: () => player.isPaused(), keyPoint: roll.keyPoint,
};
