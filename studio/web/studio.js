// The page: receives every compilation from the server's event stream and
// shows its text, piano roll, console and messages; plays and traces the
// last good result.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  let current = null;  // the latest state from the server
  let good = null;     // the last good result in it
  let lines = [];      // lines[f][l] = { el, tokens: [{ start, end, el }] } of the shown text
  let cursor = null;   // { f, l, c } of the last click in the text
  let lit = new Set(); // notes sounding now
  let selected = [];   // notes highlighted by the text selection or a click

  const fileName = (f) => (good && good.files[f] ? good.files[f].name : '?');

  // ---- the text -------------------------------------------------------------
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
      file.lines.forEach((text, i) => {
        const row = renderLine(f, i + 1, text, state);
        pre.append(row.el);
        rows.push(row);
      });
      box.append(head, pre);
      return rows;
    });
    $('text-pane').scrollTop = scroll;
  }

  function row(pos) {
    return pos && lines[pos.f] ? lines[pos.f][pos.l] : null;
  }

  // The token that holds column c of a line, or the first one after it.
  function tokenAt(pos) {
    const r = row(pos);
    if (!r) return null;
    return r.tokens.find((t) => pos.c < t.end && t.start <= pos.c) ||
      r.tokens.find((t) => t.start >= pos.c) || null;
  }

  function scrollIntoView(el) {
    const pane = $('text-pane');
    const top = el.offsetTop - pane.offsetTop;
    if (top < pane.scrollTop || top > pane.scrollTop + pane.clientHeight - 30)
      pane.scrollTop = top - pane.clientHeight / 3;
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
  const sourcesOf = (n) => [n.src, n.call].filter(Boolean);

  function notesIn(from, to) {
    if (!good) return [];
    const hits = [];
    good.notes.forEach((n, i) => {
      if (sourcesOf(n).some((p) => before(from, p) && before(p, to))) hits.push(i);
    });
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
    for (const i of notes)
      for (const p of sourcesOf(good.notes[i])) {
        const t = tokenAt(p);
        if (t) { t.el.classList.add(cls); marked.push(t.el); }
      }
    return marked;
  }

  function selectNotes(notes) {
    selected = notes;
    Roll.setClass('sel', notes);
    if (notes.length) Roll.reveal(notes[0]);
  }

  function noteClicked(i) {
    const n = good.notes[i];
    selectNotes([i]);
    const t = n.src && tokenAt(n.src);
    markTokens('sel', [i]);
    if (!t) return;
    cursor = { f: n.src.f, l: n.src.l, c: t.start };
    const range = document.createRange();
    range.selectNodeContents(t.el);
    const sel = getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    scrollIntoView(t.el);
  }

  function textSelected() {
    const sel = getSelection();
    if (!good || !sel.rangeCount) return;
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
      if (notes.length && sound()) playFrom(Math.min(...notes.map((i) => good.notes[i].on)));
      return;
    }
    to.c = Math.max(0, to.c - 1);
    const notes = notesIn(from, to);
    selectNotes(notes);
    markTokens('sel', []);
  }

  // ---- playing and the trace -----------------------------------------------
  const sound = () => current && current.sound.available && good;

  function stepAt(seconds) {
    const tempos = good.tempos;
    let t = tempos[0];
    for (const x of tempos) if (x.sec <= seconds) t = x;
    return t.step + ((seconds - t.sec) * 1e6 * good.division) / t.uspq;
  }

  function trace() {
    const seconds = Player.position();
    if (seconds === null || !good) return stopTrace();
    const step = stepAt(seconds);
    const now = new Set();
    good.notes.forEach((n, i) => { if (n.s <= step && step < n.e) now.add(i); });
    Roll.setPlayhead(step);
    if (now.size !== lit.size || [...now].some((i) => !lit.has(i))) {
      lit = now;
      Roll.setClass('on', lit);
      const marked = markTokens('on', lit);
      if (marked.length) scrollIntoView(marked[0]);
    }
    document.body.dataset.traceStep = Math.floor(step);
    requestAnimationFrame(trace);
  }

  function stopTrace() {
    lit = new Set();
    Roll.setClass('on', []);
    Roll.setPlayhead(null);
    markTokens('on', []);
  }

  async function playFrom(seconds) {
    if (!sound()) return;
    try {
      await Player.play(good.audio, seconds, stopTrace);
      requestAnimationFrame(trace);
    } catch (e) {
      $('sound-note').textContent = 'Cannot play: ' + e.message;
      $('sound-note').hidden = false;
    }
  }

  function playFromBar() {
    const bar = Math.max(1, Math.min(Number($('bar').value) || 1, good.bars.length));
    playFrom(good.tempos.length ? secondsAt(good.bars[bar - 1]) : 0);
  }

  function secondsAt(step) {
    let t = good.tempos[0];
    for (const x of good.tempos) if (x.step <= step) t = x;
    return t.sec + ((step - t.step) * t.uspq) / 1e6 / good.division;
  }

  function playFromCursor() {
    if (!cursor || !good) return;
    // The first note written at the cursor or after it in the same file.
    const after = good.notes.filter((n) => sourcesOf(n).some((p) => before(cursor, p)));
    const notes = notesOfCommand(cursor).map((i) => good.notes[i]);
    const from = notes.length ? notes : after.slice(0, 1);
    if (from.length) playFrom(Math.min(...from.map((n) => n.on)));
  }

  // ---- one state from the server -------------------------------------------
  function renderMessages(state) {
    const box = $('errors');
    box.replaceChildren();
    for (const d of state.diagnostics) {
      const div = document.createElement('div');
      div.className = d.severity;
      div.textContent = (d.severity === 'error' ? 'error: ' : 'warning: ') + d.message +
        (d.line ? ` (${d.name || state.score}, line ${d.line})` : '');
      const r = row({ f: d.file, l: d.line });
      if (r) {
        if (d.severity === 'error') r.el.classList.add('error-line');
        div.onclick = () => scrollIntoView(r.el);
      }
      box.append(div);
    }
    box.hidden = state.diagnostics.length === 0;
    const first = state.diagnostics.find((d) => d.severity === 'error');
    const r = first && row({ f: first.file, l: first.line });
    if (r) scrollIntoView(r.el);
  }

  function renderLegend() {
    const box = $('legend');
    box.replaceChildren();
    if (!good) return;
    const used = new Set(good.notes.map((n) => n.t));
    good.tracks.forEach((t, i) => {
      if (!used.has(i)) return;
      const span = document.createElement('span');
      const swatch = document.createElement('i');
      swatch.style.background = Roll.trackColour(i);
      span.append(swatch, `${t.name}${t.title ? ' ' + t.title : ''} (ch ${t.channel + 1})`);
      box.append(span);
    });
  }

  function renderNotes(state) {
    const sn = $('sound-note');
    sn.hidden = state.sound.available;
    sn.textContent = state.sound.available ? '' :
      `No sound: install ${state.sound.missing}. Everything else works without it.`;
    for (const id of ['play', 'play-bar', 'play-cursor']) $(id).disabled = !sound();
    const pn = $('positions-note');
    pn.hidden = !good || good.positions;
    pn.textContent = 'This compiler reports no source positions yet: notes are drawn and played, ' +
      'but cannot be traced back to their commands.';
    $('play-cursor').disabled = !sound() || !good.positions;
  }

  function apply(state) {
    const goodChanged = !good || !state.good || state.good.version !== good.version;
    current = state;
    good = state.good;
    document.title = state.score + ' - kantel-studio';
    $('title').textContent = state.score;
    const status = $('status');
    status.className = 'status ' + (state.ok ? 'ok' : 'error');
    status.textContent = state.ok ? 'compiled' : good ? 'error: playing the last good result' : 'error';
    renderText(state.files);
    renderMessages(state);
    $('console').textContent = state.console;
    if (goodChanged) {
      if (Player.isPlaying()) Player.stop();
      Roll.show(good);
      renderLegend();
      selected = [];
    }
    renderNotes(state);
    document.body.dataset.version = state.version;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      document.body.dataset.renderedVersion = state.version;
      document.body.dataset.renderedAt = Date.now();
    }));
  }

  Roll.init({ noteClicked, fileName });
  $('play').onclick = () => playFrom(0);
  $('stop').onclick = () => { Player.stop(); stopTrace(); };
  $('play-bar').onclick = playFromBar;
  $('play-cursor').onclick = playFromCursor;
  $('zoom-in').onclick = () => Roll.setZoom(1.5);
  $('zoom-out').onclick = () => Roll.setZoom(1 / 1.5);
  $('text').addEventListener('mouseup', () => setTimeout(textSelected, 0));

  const events = new EventSource('/api/events');
  events.addEventListener('state', (e) => apply(JSON.parse(e.data)));

  // For the tests and the curious: what the page holds and hears.
  window.studio = {
    apply, state: () => current, level: Player.level, peak: Player.peak,
    lit: () => [...lit], selected: () => selected, cursor: () => cursor,
    noteCount: Roll.noteCount,
  };
})();
