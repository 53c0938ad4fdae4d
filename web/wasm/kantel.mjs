// kantel for JavaScript: compiles named files in memory with the real
// library built as WebAssembly, in a page, a Web Worker or Node.js (where the
// module's bytes are read from disk beside it instead of fetched).
//
//   const kantel = await loadKantel();
//   const r = kantel.compile('song.mml', [{ name: 'song.mml', text: 'A cde' }],
//                            { switches: ['--lint'], seed: 1, positions: true, model: true });
//   r.status, r.midi (Uint8Array), r.console, r.diagnostics, r.eventTable, r.packed ...

// The texts of a result as kw_text numbers them.
const TEXT = { console: 0, errors: 1, file: 2, code: 3, message: 4, diagFile: 5, trackName: 6, trackTitle: 7 };
/// The fields of one row of `eventTable`.
export const EVENT_FIELDS = ['track', 'step', 'offset', 'file', 'line', 'column', 'callFile', 'callLine', 'callColumn'];
const DIAG_FIELDS = 4;  // severity (0 error), line, column, file index

const utf8 = new TextEncoder();
const decoder = new TextDecoder('utf-8');

function bytesOf(file) {
  return file.bytes instanceof Uint8Array ? file.bytes : utf8.encode(file.text ?? '');
}

// Calls fn with each byte string copied into the module's memory, freed after.
function withBytes(core, list, fn) {
  const ptrs = list.map((b) => {
    const p = core._malloc(Math.max(1, b.length));
    core.HEAPU8.set(b, p);
    return p;
  });
  try {
    return fn(ptrs);
  } finally {
    for (const p of ptrs) core._free(p);
  }
}

function readResult(core, r) {
  const heap = () => core.HEAPU8;
  const bytes = (ptr, n) => heap().slice(ptr, ptr + n);
  const textBytes = (kind, i = 0) => bytes(core._kw_text(r, kind, i), core._kw_text_size(r, kind, i));
  const text = (kind, i = 0) => decoder.decode(textBytes(kind, i));
  const ints = (ptr, n) => new Int32Array(heap().buffer.slice(ptr, ptr + 4 * n));
  const files = Array.from({ length: core._kw_file_count(r) }, (_, i) => text(TEXT.file, i));
  const nd = core._kw_diag_count(r);
  const dtab = ints(core._kw_diag_table(r), nd * DIAG_FIELDS);
  const diagnostics = Array.from({ length: nd }, (_, i) => ({
    severity: dtab[i * DIAG_FIELDS] === 0 ? 'error' : 'warning',
    code: text(TEXT.code, i),
    message: text(TEXT.message, i),
    file: text(TEXT.diagFile, i),
    fileIndex: dtab[i * DIAG_FIELDS + 3],
    line: dtab[i * DIAG_FIELDS + 1],
    column: dtab[i * DIAG_FIELDS + 2],
  }));
  const tracks = Array.from({ length: core._kw_track_count(r) }, (_, i) => ({
    name: text(TEXT.trackName, i), title: text(TEXT.trackTitle, i), steps: core._kw_track_steps(r, i),
  }));
  const consoleBytes = textBytes(TEXT.console);
  const errorBytes = textBytes(TEXT.errors);
  return {
    status: core._kw_status(r),
    midi: bytes(core._kw_midi(r), core._kw_midi_size(r)),
    console: decoder.decode(consoleBytes),
    consoleBytes,
    errors: decoder.decode(errorBytes),
    errorBytes,
    diagnostics,
    tracks,
    files,
    eventTable: ints(core._kw_event_table(r), core._kw_event_count(r) * EVENT_FIELDS.length),
    packed: bytes(core._kw_packed(r), core._kw_packed_size(r)),
  };
}

/// One row of a result's eventTable as an object; positions with file -1 are null.
export function eventAt(result, i) {
  const t = result.eventTable, o = i * EVENT_FIELDS.length;
  const place = (k) => (t[o + k] < 0 ? null : { file: t[o + k], line: t[o + k + 1], column: t[o + k + 2] });
  return { track: t[o], step: t[o + 1], offset: t[o + 2] >>> 0, pos: place(3), call: place(6) };
}

/// Loads the module once; its compile() may then be called any number of times.
/// `from`: the folder (a URL) of kantel-core.mjs and kantel-core.wasm, by
/// default web/dist/ as web/build.sh leaves them.
export async function loadKantel({ from = new URL('../dist/', import.meta.url) } = {}) {
  const folder = new URL(from);
  const { default: loadKantelCore } = await import(new URL('kantel-core.mjs', folder).href);
  const options = {};
  if (globalThis.process?.versions?.node) {
    const fs = await import('node:fs');
    options.wasmBinary = fs.readFileSync(new URL('kantel-core.wasm', folder));
  }
  const core = await loadKantelCore(options);
  function compile(main, files, options = {}) {
    const q = core._kw_request();
    for (const f of files)
      withBytes(core, [utf8.encode(f.name), bytesOf(f)], ([n, b]) =>
        core._kw_add_file(q, n, utf8.encode(f.name).length, b, bytesOf(f).length));
    for (const s of options.switches ?? [])
      withBytes(core, [utf8.encode(s)], ([p]) => core._kw_add_switch(q, p, utf8.encode(s).length));
    if (options.seed !== undefined && options.seed !== null) core._kw_set_seed(q, options.seed >>> 0);
    core._kw_set_positions(q, options.positions ? 1 : 0);
    core._kw_set_model(q, options.model ? 1 : 0);
    const name = utf8.encode(main);
    const r = withBytes(core, [name], ([p]) => core._kw_compile(q, p, name.length));
    try {
      return readResult(core, r);
    } finally {
      core._kw_free(r);
    }
  }
  return { compile };
}
