// The piano roll, drawn on a canvas the size of the view: only what is in
// view is drawn, so a score of millions of notes scrolls as one of ten. A
// keyboard strip on the left, a ruler of bars, beats and markers on top,
// the notes in their track's colour (translucent with an outline, so that
// notes of two tracks on one key both show), and a playhead.
import { DRUM_CHANNEL, drumName } from './gm.js';

const NAMES = ['c', 'c+', 'd', 'd+', 'e', 'f', 'f+', 'g', 'g+', 'a', 'a+', 'b'];
const BLACK = [1, 3, 6, 8, 10];
export const KEYS = 44;   // pixels of the keyboard strip
export const RULER = 30;  // pixels of the ruler: bar numbers, then markers
// Browsers lay out no wider element; a long score is drawn denser instead.
const MAX_WIDTH = 15e6;

export const noteName = (k) => NAMES[k % 12] + (Math.floor(k / 12) - 1);

/// A colour per track that stays distinct from its neighbours for dozens
/// of tracks: hues a golden angle apart, in three lightnesses.
export function trackColour(t) {
  const hue = (t * 137.508 + 200) % 360;
  const light = [62, 74, 52][Math.floor(t / 9) % 3];
  return `hsl(${hue.toFixed(1)}, 72%, ${light}%)`;
}

export function createRoll({ scroller, space, canvas, tip, handlers }) {
  const g = canvas.getContext('2d');
  let model = null, zoom = 0.6, row = 6, lowKey = 48, highKey = 84;
  let hidden = new Set(), lit = new Set(), selected = new Set(), playStep = null, loop = null;
  let pending = false, drawn = 0;

  const pxPerStep = () => {
    const base = (zoom * 96) / (model ? model.division : 48);
    return model && model.endStep * base > MAX_WIDTH ? MAX_WIDTH / model.endStep : base;
  };
  const xOf = (step) => KEYS + step * pxPerStep() - scroller.scrollLeft;
  const yOf = (key) => RULER + (highKey - key) * row - scroller.scrollTop;
  const stepOfX = (px) => (px - KEYS + scroller.scrollLeft) / pxPerStep();
  const keyOfY = (py) => highKey - Math.floor((py - RULER + scroller.scrollTop) / row);

  function layout() {
    if (!model) return;
    let lo = 127, hi = 0;
    const keys = model.notes.key;
    for (let i = 0; i < model.count; i++) { if (keys[i] < lo) lo = keys[i]; if (keys[i] > hi) hi = keys[i]; }
    if (!model.count) { lo = 51; hi = 81; }
    lowKey = Math.max(0, lo - 3);
    highKey = Math.min(127, hi + 3);
    // The keys in use fill the height, within what stays readable.
    row = Math.max(4, Math.min(14, Math.floor((scroller.clientHeight - RULER - 4) / (highKey - lowKey + 1))));
    space.style.width = Math.ceil(KEYS + model.endStep * pxPerStep() + 40) + 'px';
    space.style.height = RULER + (highKey - lowKey + 1) * row + 'px';
  }

  function request() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  }

  function drawGrid(w, h) {
    g.fillStyle = '#1b1d23';
    g.fillRect(0, 0, w, h);
    for (let k = lowKey; k <= highKey; k++) {
      if (!BLACK.includes(k % 12)) continue;
      g.fillStyle = '#16171c';
      g.fillRect(KEYS, yOf(k), w, row);
    }
    const s0 = stepOfX(KEYS), s1 = stepOfX(w);
    const bars = model.bars;
    let b = Math.max(0, upperBound(bars, s0) - 1);
    const pps = pxPerStep();
    for (; b < bars.length && bars[b] <= s1; b++) {
      const x = xOf(bars[b]);
      const end = b + 1 < bars.length ? bars[b + 1] : model.endStep;
      const beat = beatLength(bars[b]);
      if (beat * pps >= 6)
        for (let s = bars[b] + beat; s < end - 1e-9; s += beat) {
          g.fillStyle = '#262932';
          g.fillRect(Math.round(xOf(s)), RULER, 1, h);
        }
      g.fillStyle = '#3a3f4b';
      g.fillRect(Math.round(x), RULER, 1, h);
    }
  }

  function beatLength(step) {
    let den = 4;
    for (const m of model.meters) if (m.step <= step) den = m.den;
    return (model.division * 4) / den;
  }

  function drawNotes(w, h) {
    const n = model.notes, pps = pxPerStep();
    const s0 = stepOfX(KEYS), s1 = stepOfX(w);
    const from = model.firstNoteFrom(s0 - model.longest), to = model.firstNoteFrom(s1 + 1);
    const lastEnd = new Float64Array(128).fill(-1);
    const colours = model.tracks.map((_, t) => trackColour(t));
    drawn = 0;
    g.lineWidth = 1;
    for (let i = from; i < to; i++) {
      const t = n.track[i];
      if (hidden.has(t) || n.start[i] + n.length[i] < s0) continue;
      const k = n.key[i];
      if (k < lowKey || k > highKey) continue;
      const x0 = xOf(n.start[i]);
      const x1 = Math.max(x0 + 2, x0 + n.length[i] * pps);
      // Many notes to one pixel: one rectangle for them.
      if (x1 - x0 < 3 && x1 <= lastEnd[k]) continue;
      lastEnd[k] = x1;
      const y = yOf(k);
      if (y + row < RULER || y > h) continue;
      const colour = colours[t] || trackColour(t);
      g.globalAlpha = 0.72;
      g.fillStyle = colour;
      g.fillRect(x0, y, x1 - x0, row - 1);
      g.globalAlpha = 1;
      if (x1 - x0 >= 4 && row >= 5) {
        g.strokeStyle = colour;
        g.strokeRect(x0 + 0.5, y + 0.5, x1 - x0 - 1, row - 2);
      }
      if (lit.has(i) || selected.has(i)) {
        g.strokeStyle = lit.has(i) ? '#ffffff' : '#ffe066';
        g.lineWidth = 2;
        g.strokeRect(x0 + 1, y + 1, Math.max(1, x1 - x0 - 2), Math.max(1, row - 3));
        g.lineWidth = 1;
      }
      drawn++;
    }
  }

  function drawRuler(w) {
    g.fillStyle = '#23252d';
    g.fillRect(0, 0, w, RULER);
    g.font = '10px system-ui, sans-serif';
    g.textBaseline = 'top';
    const bars = model.bars, s0 = stepOfX(KEYS), s1 = stepOfX(w);
    let every = 1;
    while (every * ((bars.length > 1 ? bars[1] - bars[0] : model.division * 4) * pxPerStep()) < 28) every *= 2;
    for (let b = Math.max(0, upperBound(bars, s0) - 1); b < bars.length && bars[b] <= s1; b++) {
      if (b % every) continue;
      g.fillStyle = '#8b93a7';
      g.fillText(String(b + 1), xOf(bars[b]) + 3, 2);
    }
    for (const t of model.texts) {
      if (t.step < s0 - 200 / pxPerStep() || t.step > s1) continue;
      const x = xOf(t.step);
      g.fillStyle = t.type === 6 ? '#ffcb6b' : '#7fdbca';
      g.fillRect(x, 14, 1, RULER - 14);
      g.fillText(t.text.slice(0, 40), x + 3, 16);
    }
    if (loop) {
      g.fillStyle = 'rgba(130, 170, 255, 0.35)';
      g.fillRect(xOf(loop.from), 0, xOf(loop.to) - xOf(loop.from), RULER);
    }
  }

  function drawKeys(h) {
    g.fillStyle = '#d8d8d8';
    g.fillRect(0, RULER, KEYS, h);
    g.font = '9px system-ui, sans-serif';
    g.textBaseline = 'bottom';
    for (let k = lowKey; k <= highKey; k++) {
      const y = yOf(k);
      if (y + row < RULER || y > h) continue;
      const black = BLACK.includes(k % 12);
      g.fillStyle = black ? '#222' : '#f4f4f4';
      g.fillRect(black ? 0 : 0, y, black ? KEYS * 0.62 : KEYS - 1, row - (black ? 0 : 1));
      if (k % 12 === 0 && row >= 6) {
        g.fillStyle = '#333';
        g.fillText(noteName(k), KEYS * 0.64, y + row);
      }
    }
    g.fillStyle = '#23252d';
    g.fillRect(0, 0, KEYS, RULER);
  }

  function draw() {
    const w = scroller.clientWidth, h = scroller.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
    }
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, w, h);
    if (!model) return;
    drawGrid(w, h);
    drawNotes(w, h);
    if (playStep !== null) {
      g.fillStyle = '#ff5370';
      g.fillRect(Math.round(xOf(playStep)), 0, 2, h);
    }
    drawRuler(w);
    drawKeys(h);
    if (handlers.drawn) handlers.drawn();
  }

  // The topmost visible note at a point of the view, -1 none.
  function noteAtPoint(px, py) {
    if (!model || px < KEYS || py < RULER) return -1;
    const step = stepOfX(px), key = keyOfY(py), n = model.notes, pps = pxPerStep();
    const from = model.firstNoteFrom(step - model.longest - 2 / pps);
    const to = model.firstNoteFrom(step + 1e-9);
    for (let i = to - 1; i >= from; i--)
      if (n.key[i] === key && !hidden.has(n.track[i]) &&
          step < n.start[i] + Math.max(n.length[i], 2 / pps)) return i;
    return -1;
  }

  const local = (ev) => {
    const r = scroller.getBoundingClientRect();
    return [ev.clientX - r.left, ev.clientY - r.top];
  };

  function describe(i) {
    const n = model.notes, track = model.tracks[n.track[i]] || {};
    const drum = n.channel[i] === DRUM_CHANNEL ? drumName(n.key[i]) : null;
    const len = n.length[i], q = model.division;
    const [bar, beat] = handlers.barBeat(n.start[i]);
    let text = `${drum || noteName(n.key[i])} (key ${n.key[i]})  velocity ${n.velocity[i]}\n` +
      `track ${track.name || n.track[i]}` + (track.title ? ` "${track.title}"` : '') +
      `  channel ${n.channel[i] + 1}\nbar ${bar}, beat ${beat}  length ${len} steps (${(len / q).toFixed(2)} quarters)`;
    const s = model.sourceOf(i);
    if (s && s.src) text += `\n${handlers.fileName(s.src.f)}:${s.src.l}:${s.src.c + 1}`;
    else text += '\nsource position: not available';
    if (s && s.call) text += `\nmacro call at ${handlers.fileName(s.call.f)}:${s.call.l}:${s.call.c + 1}`;
    return text;
  }

  function placeTip(ev) {
    tip.hidden = false;
    const pad = 8, w = tip.offsetWidth, h = tip.offsetHeight;
    let x = ev.clientX + 14, y = ev.clientY + 12;
    if (x + w + pad > window.innerWidth) x = Math.max(pad, ev.clientX - w - 14);
    if (y + h + pad > window.innerHeight) y = Math.max(pad, ev.clientY - h - 12);
    tip.style.left = x + 'px';
    tip.style.top = y + 'px';
  }

  scroller.addEventListener('scroll', request);
  new ResizeObserver(() => { layout(); request(); }).observe(scroller);
  scroller.addEventListener('mousemove', (ev) => {
    const [px, py] = local(ev);
    const i = noteAtPoint(px, py);
    scroller.style.cursor = py < RULER || px < KEYS || i >= 0 ? 'pointer' : 'default';
    if (i < 0) { tip.hidden = true; return; }
    tip.textContent = describe(i);
    placeTip(ev);
  });
  scroller.addEventListener('mouseleave', () => { tip.hidden = true; });
  scroller.addEventListener('click', (ev) => {
    if (!model) return;
    const [px, py] = local(ev);
    if (py < RULER && px >= KEYS) return handlers.rulerClicked(Math.max(0, stepOfX(px)), ev);
    if (px < KEYS) return handlers.keyClicked && handlers.keyClicked(keyOfY(py));
    const i = noteAtPoint(px, py);
    if (i >= 0) handlers.noteClicked(i);
  });

  function show(next) {
    const left = scroller.scrollLeft / Math.max(1e-9, pxPerStep());
    model = next;
    layout();
    scroller.scrollLeft = left * pxPerStep();
    draw();
  }

  function setZoom(factor) {
    const centre = stepOfX(KEYS + (scroller.clientWidth - KEYS) / 2);
    zoom = Math.min(16, Math.max(0.02, zoom * factor));
    layout();
    scroller.scrollLeft = centre * pxPerStep() - (scroller.clientWidth - KEYS) / 2;
    draw();
  }

  // Moves the playhead; the view follows when it leaves the visible part.
  function setPlayhead(step) {
    playStep = step;
    if (step !== null && model) {
      const px = step * pxPerStep(), w = scroller.clientWidth - KEYS;
      if (px < scroller.scrollLeft || px > scroller.scrollLeft + w * 0.85) scroller.scrollLeft = px - w * 0.15;
    }
    request();
  }

  function reveal(i) {
    if (!model || i < 0 || i >= model.count) return;
    const px = model.notes.start[i] * pxPerStep(), w = scroller.clientWidth - KEYS;
    if (px < scroller.scrollLeft || px > scroller.scrollLeft + w - 20) scroller.scrollLeft = px - w / 3;
    const py = (highKey - model.notes.key[i]) * row, hgt = scroller.clientHeight - RULER;
    if (py < scroller.scrollTop || py > scroller.scrollTop + hgt - row) scroller.scrollTop = py - hgt / 2;
    draw();
  }

  /// The client coordinates of note i's middle, after bringing it into view.
  function notePoint(i) {
    reveal(i);
    const r = scroller.getBoundingClientRect(), n = model.notes;
    const x0 = xOf(n.start[i]), x1 = Math.max(x0 + 2, x0 + n.length[i] * pxPerStep());
    return { x: r.left + Math.min((x0 + x1) / 2, x0 + 6), y: r.top + yOf(n.key[i]) + row / 2 };
  }

  /// The client coordinates of a key of the keyboard strip, null when out of view.
  function keyPoint(k) {
    const r = scroller.getBoundingClientRect(), y = yOf(k) + row / 2;
    return y < RULER || y > scroller.clientHeight ? null : { x: r.left + KEYS / 2, y: r.top + y };
  }

  return {
    show, setZoom, setPlayhead, reveal, notePoint, keyPoint, redraw: request,
    setLit: (s) => { lit = new Set(s); request(); },
    setSelected: (s) => { selected = new Set(s); request(); },
    setHidden: (s) => { hidden = new Set(s); request(); },
    setLoop: (l) => { loop = l; request(); },
    drawnCount: () => drawn,
    view: () => ({ pxPerStep: pxPerStep(), scrollLeft: scroller.scrollLeft, left: KEYS, width: scroller.clientWidth }),
    stepOfClientX: (cx) => stepOfX(cx - scroller.getBoundingClientRect().left),
    clientXOfStep: (s) => scroller.getBoundingClientRect().left + xOf(s),
  };
}

export function upperBound(arr, value) {
  let lo = 0, hi = arr.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (arr[mid] <= value) lo = mid + 1; else hi = mid;
  }
  return lo;
}
