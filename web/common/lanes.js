// The lanes under the roll, on the roll's time axis: velocity of each note,
// every controller a score uses, pitch bend and tempo, each in its track's
// colour, so that sweeps, envelopes and LFOs show as the curves they are.
import { CONTROLLERS } from './gm.js';
import { KEYS, trackColour, upperBound } from './pianoroll.js';
import { PITCH_BEND, PROGRAM } from './score.js';

const LANE = 30;  // pixels per lane
// Controllers that set things up rather than shape the sound: no lane.
const SETUP = new Set([0, 6, 32, 38, 98, 99, 100, 101, 120, 121, 123]);

/// The lanes a model has: velocity, then each controller in use, then pitch
/// bend, pressure and tempo when present.
export function lanesOf(model) {
  const lanes = [{ kind: 'velocity', name: 'velocity', min: 0, max: 127 }];
  const used = new Set();
  for (const k of model.controls.kind) used.add(k);
  for (const k of [...used].sort((a, b) => a - b)) {
    if (k === PROGRAM) continue;
    if (k === PITCH_BEND || SETUP.has(k)) continue;
    if (k < 128) lanes.push({ kind: k, name: CONTROLLERS[k] || `controller ${k}`, min: 0, max: 127 });
    else lanes.push({ kind: k, name: 'pressure', min: 0, max: 127 });
  }
  if (used.has(PITCH_BEND)) lanes.push({ kind: PITCH_BEND, name: 'pitch bend', min: -8192, max: 8191 });
  if (model.tempos.length > 3) {
    let lo = Infinity, hi = 0;
    for (let i = 1; i < model.tempos.length; i += 3) {
      const bpm = 6e7 / model.tempos[i];
      lo = Math.min(lo, bpm); hi = Math.max(hi, bpm);
    }
    lanes.push({ kind: 'tempo', name: 'tempo', min: Math.floor(lo * 0.9), max: Math.ceil(hi * 1.1) });
  }
  return lanes;
}

export function createLanes({ canvas }) {
  const g = canvas.getContext('2d');
  let model = null, lanes = [], hidden = new Set();

  function show(next) {
    model = next;
    lanes = model ? lanesOf(model) : [];
    canvas.style.height = lanes.length * LANE + 'px';
  }

  function draw(view) {
    const w = view.width, h = lanes.length * LANE, dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
      canvas.style.width = w + 'px';
    }
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, w, h);
    if (!model) return;
    const xOf = (s) => KEYS + s * view.pxPerStep - view.scrollLeft;
    const s0 = (0 - KEYS + view.scrollLeft) / view.pxPerStep, s1 = (w - KEYS + view.scrollLeft) / view.pxPerStep;
    lanes.forEach((lane, li) => {
      const top = li * LANE;
      g.fillStyle = li % 2 ? '#1d1f26' : '#1a1c22';
      g.fillRect(0, top, w, LANE);
      const yOf = (v) => top + LANE - 3 - ((v - lane.min) / (lane.max - lane.min)) * (LANE - 6);
      if (lane.kind === 'velocity') drawVelocity(xOf, yOf, s0, s1, top);
      else if (lane.kind === 'tempo') drawTempo(xOf, yOf, w);
      else drawControl(lane.kind, xOf, yOf, s0, s1, w);
      g.fillStyle = '#23252d';
      g.fillRect(0, top, KEYS, LANE);
      g.fillStyle = '#8b93a7';
      g.font = '9px system-ui, sans-serif';
      g.textBaseline = 'top';
      g.fillText(lane.name.slice(0, 9), 2, top + 3);
      g.fillStyle = '#30333d';
      g.fillRect(0, top + LANE - 1, w, 1);
    });
  }

  function drawVelocity(xOf, yOf, s0, s1, top) {
    const n = model.notes;
    const from = model.firstNoteFrom(s0), to = model.firstNoteFrom(s1 + 1);
    let lastX = -1;
    for (let i = from; i < to; i++) {
      if (hidden.has(n.track[i])) continue;
      const x = Math.round(xOf(n.start[i]));
      if (x === lastX && to - from > 2000) continue;
      lastX = x;
      g.fillStyle = trackColour(n.track[i]);
      const y = yOf(n.velocity[i]);
      g.fillRect(x, y, 2, top + LANE - 3 - y);
    }
  }

  // A step graph per track (and channel): the value holds until the next.
  function drawControl(kind, xOf, yOf, s0, s1, w) {
    const c = model.controls, lines = new Map();
    for (let i = 0; i < c.kind.length; i++) {
      if (c.kind[i] !== kind || hidden.has(c.track[i])) continue;
      const key = c.track[i] * 16 + c.channel[i];
      if (!lines.has(key)) lines.set(key, []);
      lines.get(key).push(i);
    }
    for (const [key, list] of lines) {
      g.strokeStyle = trackColour(Math.floor(key / 16));
      g.lineWidth = 1.5;
      g.beginPath();
      const steps = list.map((i) => c.step[i]);
      let k = Math.max(0, upperBound(steps, s0) - 1), lastX = -Infinity;
      let y = yOf(c.value[list[k]]);
      g.moveTo(Math.max(KEYS, xOf(steps[k])), y);
      for (; k < list.length && steps[k] <= s1; k++) {
        const x = xOf(steps[k]);
        if (x - lastX < 0.5 && k + 1 < list.length) continue;
        lastX = x;
        g.lineTo(x, y);
        y = yOf(c.value[list[k]]);
        g.lineTo(x, y);
      }
      g.lineTo(w, y);
      g.stroke();
    }
  }

  function drawTempo(xOf, yOf, w) {
    const t = model.tempos;
    g.strokeStyle = '#ffcb6b';
    g.lineWidth = 1.5;
    g.beginPath();
    let y = yOf(6e7 / t[1]);
    g.moveTo(KEYS, y);
    for (let i = 0; i < t.length; i += 3) {
      const x = xOf(t[i]);
      if (x > w) break;
      g.lineTo(x, y);
      y = yOf(6e7 / t[i + 1]);
      g.lineTo(x, y);
    }
    g.lineTo(w, y);
    g.stroke();
  }

  return { show, draw, setHidden: (s) => { hidden = new Set(s); }, lanes: () => lanes.map((l) => l.name) };
}
