// A compilation as the roll and the trace take it: each note with its times
// and the command (and macro call) that wrote it, as file, line and column in
// the editor's counting (UTF-16 units from the line's start, 0-based).
const NOTE = 9;   // numbers per note in model.notes
const EVENT = 9;  // numbers per event in eventTable
const TEMPO = 3;  // numbers per tempo in model.tempos

// The 0-based UTF-16 index of a 1-based byte column of a line of UTF-8.
function utf16Column(lineBytes, column) {
  if (!lineBytes) return Math.max(0, column - 1);
  return new TextDecoder().decode(lineBytes.subarray(0, Math.max(0, column - 1))).length;
}

// The bytes of each line of each file, read as the compiler read them.
function linesOf(bytes) {
  const lines = [null];
  let start = 0;
  for (let i = 0; i <= bytes.length; i++)
    if (i === bytes.length || bytes[i] === 10) {
      lines.push(bytes.subarray(start, i));
      start = i + 1;
    }
  return lines;
}

function placer(fileBytes) {
  const cache = new Map();
  return (f, line, column) => {
    if (f < 0 || !fileBytes[f]) return null;
    if (!cache.has(f)) cache.set(f, linesOf(fileBytes[f]));
    return { f, l: line, c: utf16Column(cache.get(f)[line], column) };
  };
}

/// `result` from the worker; `fileBytes[i]` the bytes of result.files[i].
export function scoreOf(result, fileBytes) {
  const m = result.model;
  const place = placer(fileBytes);
  const byOffset = new Map();
  const ev = result.eventTable;
  for (let o = 0; o < ev.length; o += EVENT) byOffset.set(ev[o + 2] >>> 0, o);
  const notes = [];
  for (let o = 0; o < m.notes.length; o += NOTE) {
    const n = m.notes;
    const note = { t: n[o], ch: n[o + 1], k: n[o + 2], v: n[o + 3], s: n[o + 4], e: n[o + 5],
                   on: n[o + 7], off: n[o + 8], src: null, call: null };
    const e = byOffset.get(n[o + 6]);
    if (e !== undefined) {
      note.src = place(ev[e + 3], ev[e + 4], ev[e + 5]);
      note.call = place(ev[e + 6], ev[e + 7], ev[e + 8]);
    }
    notes.push(note);
  }
  const tempos = [];
  for (let o = 0; o < m.tempos.length; o += TEMPO)
    tempos.push({ step: m.tempos[o], uspq: m.tempos[o + 1], sec: m.tempos[o + 2] });
  return {
    format: m.format, division: m.division, endStep: m.endStep, tempos, bars: [...m.bars],
    tracks: tracksOf(result), notes, positions: true, midi: result.midi,
    files: result.files.map((name) => ({ name })),
  };
}

// A format 1 file starts with the conductor track; the compiled tracks follow.
function tracksOf(result) {
  const m = result.model;
  return m.chunks.map((c, i) => {
    const compiled = m.format === 1 && i >= 1 ? result.tracks[i - 1] : null;
    return {
      name: m.format === 0 ? 'all' : compiled ? compiled.name : i === 0 ? 'conductor' : '',
      title: compiled && compiled.title ? compiled.title : c.name,
      channel: c.channel,
    };
  });
}

/// The seconds from the start at `step`, and back.
export function secondsAt(score, step) {
  let t = score.tempos[0];
  for (const x of score.tempos) if (x.step <= step) t = x;
  return t.sec + ((step - t.step) * t.uspq) / 1e6 / score.division;
}
export function stepAt(score, seconds) {
  let t = score.tempos[0];
  for (const x of score.tempos) if (x.sec <= seconds) t = x;
  return t.step + ((seconds - t.sec) * 1e6 * score.division) / t.uspq;
}
