// The compact form of a compiled score, and its decoder into the model the
// roll, the lanes and the transport read. The studio's server and the
// WebAssembly build write it with the same C++ code (studio/src/score_pack.cpp).
//
// Layout (little-endian):
//   bytes 0-3   "KSC1"
//   bytes 4-7   u32 N, the number of sections
//   then N entries of 12 bytes: a four-letter tag, the u32 byte offset of
//   the section's values (a multiple of 8) and the u32 number of values.
// Sections, each a typed array of one element type (a record of k values
// is k consecutive values); a decoder skips tags it does not know:
//   HEAD f64  division (steps per quarter), format, end step, 1 when the
//             notes carry source positions
//   NSTA f64  per note, by start: its start step
//   NLEN u32  its length in steps
//   NKEY u8   key 0-127     NVEL u8 velocity     NCHN u8 channel 0-15
//   NTRK u16  its track chunk (0 = the first MTrk chunk)
//   NSRC u32  index of its source in POSN, 0xFFFFFFFF none (no section
//             when the compiler reported no positions)
//   POSN i32  per source, 6 values: file, line (1-based), column (UTF-16
//             units from the line's start, from 0) of the command, then the
//             same of the macro call that brought it (file -1: none)
//   TMPO f64  per tempo, 3 values: step, microseconds per quarter, seconds
//             at that step; the first is the tempo in force at step 0
//   BARS f64  the start step of each bar
//   METR f64  per meter change, 3 values: step, numerator, denominator
//   CSTP f64  per other channel event: step    CTRK u16 track
//   CCHN u8   channel    CKND u8 kind: 0-127 the controller, 128 pitch bend,
//             129 program change, 130 channel pressure
//   CVAL i16  its value (a bend from -8192 to 8191)
//   XSTP f64  per text event (text, lyric, marker, cue): step
//   XTRK u16  track    XTYP u8 meta type    XSTR u32 index of its text
//   TRKS i32  per track chunk, 3 values: name and title (indexes of texts),
//             channel of its first channel event (-1 none)
//   SOFF u32  texts: the start of each in SBYT, and the end of the last
//   SBYT u8   the texts, UTF-8
export const PITCH_BEND = 128, PROGRAM = 129, PRESSURE = 130;
export const NO_SOURCE = 0xffffffff;

const TYPES = {
  HEAD: Float64Array, NSTA: Float64Array, NLEN: Uint32Array, NKEY: Uint8Array, NVEL: Uint8Array,
  NCHN: Uint8Array, NTRK: Uint16Array, NSRC: Uint32Array, POSN: Int32Array, TMPO: Float64Array,
  BARS: Float64Array, METR: Float64Array, CSTP: Float64Array, CTRK: Uint16Array, CCHN: Uint8Array,
  CKND: Uint8Array, CVAL: Int16Array, XSTP: Float64Array, XTRK: Uint16Array, XTYP: Uint8Array,
  XSTR: Uint32Array, TRKS: Int32Array, SOFF: Uint32Array, SBYT: Uint8Array,
};

function sections(buffer) {
  const view = new DataView(buffer);
  const magic = String.fromCharCode(...new Uint8Array(buffer, 0, 4));
  if (magic !== 'KSC1') throw new Error('not a packed score');
  const out = {};
  const n = view.getUint32(4, true);
  for (let i = 0; i < n; i++) {
    const at = 8 + 12 * i;
    const tag = String.fromCharCode(...new Uint8Array(buffer, at, 4));
    const offset = view.getUint32(at + 4, true), count = view.getUint32(at + 8, true);
    const Type = TYPES[tag];
    if (Type) out[tag] = new Type(buffer, offset, count);
  }
  for (const tag of Object.keys(TYPES)) if (!out[tag]) out[tag] = new TYPES[tag](0);
  return out;
}

function texts(s) {
  const decoder = new TextDecoder();
  const list = [];
  for (let i = 0; i + 1 < s.SOFF.length; i++) list.push(decoder.decode(s.SBYT.subarray(s.SOFF[i], s.SOFF[i + 1])));
  return list;
}

// Steps and seconds through the tempo map.
function timing(tempo, division) {
  const count = tempo.length / 3;
  const find = (value, col) => {
    let lo = 0, hi = count - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (tempo[mid * 3 + col] <= value) lo = mid; else hi = mid - 1;
    }
    return lo;
  };
  const secondsAt = (step) => {
    if (!count) return (step * 0.5) / division;
    const i = find(step, 0);
    return tempo[i * 3 + 2] + ((step - tempo[i * 3]) * tempo[i * 3 + 1]) / 1e6 / division;
  };
  const stepAt = (seconds) => {
    if (!count) return (seconds * division) / 0.5;
    const i = find(seconds, 2);
    return tempo[i * 3] + ((seconds - tempo[i * 3 + 2]) * 1e6 * division) / tempo[i * 3 + 1];
  };
  return { secondsAt, stepAt };
}

/// The model of a packed score (an ArrayBuffer).
export function decodeScore(buffer, version = 0) {
  const s = sections(buffer);
  const strings = texts(s);
  const [division = 48, format = 1, endStep = 0, positions = 0] = s.HEAD;
  const tracks = [];
  for (let i = 0; i < s.TRKS.length; i += 3)
    tracks.push({ name: strings[s.TRKS[i]] || '', title: strings[s.TRKS[i + 1]] || '', channel: s.TRKS[i + 2] });
  const count = s.NSTA.length;
  let longest = 0;
  for (let i = 0; i < count; i++) if (s.NLEN[i] > longest) longest = s.NLEN[i];
  const time = timing(s.TMPO, division);
  const meters = [];
  for (let i = 0; i < s.METR.length; i += 3) meters.push({ step: s.METR[i], num: s.METR[i + 1], den: s.METR[i + 2] });
  const textEvents = [];
  for (let i = 0; i < s.XSTP.length; i++)
    textEvents.push({ step: s.XSTP[i], track: s.XTRK[i], type: s.XTYP[i], text: strings[s.XSTR[i]] || '' });
  const model = {
    version, division, format, endStep, positions: positions === 1, tracks, meters, texts: textEvents,
    count, longest,
    notes: { start: s.NSTA, length: s.NLEN, key: s.NKEY, velocity: s.NVEL, channel: s.NCHN, track: s.NTRK, source: s.NSRC },
    sourceTable: s.POSN,
    tempos: s.TMPO, bars: s.BARS,
    controls: { step: s.CSTP, track: s.CTRK, channel: s.CCHN, kind: s.CKND, value: s.CVAL },
    secondsAt: time.secondsAt, stepAt: time.stepAt,
    duration: time.secondsAt(endStep),
  };
  model.sourceOf = (i) => sourceOf(model, i);
  model.firstNoteFrom = (step) => firstNoteFrom(model, step);
  return model;
}

/// { f, l, c } of the command that wrote note i, and of the macro call
/// (null when none); null when not known.
function sourceOf(m, i) {
  const k = m.notes.source.length ? m.notes.source[i] : NO_SOURCE;
  if (k === NO_SOURCE || k === undefined) return null;
  const t = m.sourceTable, at = k * 6;
  return {
    src: t[at] >= 0 ? { f: t[at], l: t[at + 1], c: t[at + 2] } : null,
    call: t[at + 3] >= 0 ? { f: t[at + 3], l: t[at + 4], c: t[at + 5] } : null,
  };
}

/// The index of the first note starting at `step` or later.
function firstNoteFrom(m, step) {
  let lo = 0, hi = m.count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (m.notes.start[mid] < step) lo = mid + 1; else hi = mid;
  }
  return lo;
}

/// The notes sounding at `step`: indexes, found through the longest note.
export function notesAt(m, step) {
  const out = [];
  const end = firstNoteFrom(m, step + 1e-9);
  const from = firstNoteFrom(m, step - m.longest);
  for (let i = from; i < end; i++) if (m.notes.start[i] + m.notes.length[i] > step) out.push(i);
  return out;
}

/// True when both models sound the same from `step` on: the same notes,
/// tempos and controls there.
export function sameFrom(a, b, step) {
  if (!a || !b || a.division !== b.division) return false;
  const equal = (x, y) => x.length === y.length && x.every((v, i) => v === y[i]);
  if (!equal(a.tempos, b.tempos)) return false;
  const ia = firstNoteFrom(a, step - a.longest), ib = firstNoteFrom(b, step - b.longest);
  if (a.count - ia !== b.count - ib) return false;
  for (const k of ['start', 'length', 'key', 'velocity', 'channel', 'track']) {
    const x = a.notes[k], y = b.notes[k];
    for (let i = ia, j = ib; i < a.count; i++, j++) if (x[i] !== y[j]) return false;
  }
  return equal(a.controls.step, b.controls.step) && equal(a.controls.value, b.controls.value) &&
    equal(a.controls.kind, b.controls.kind);
}
