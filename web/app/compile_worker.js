// Compiles in a Web Worker, so that typing never waits for the compiler:
// each message is one compilation of the page's files; the answer carries
// the result with its tables moved, not copied.
import { loadKantel } from '../wasm/kantel.mjs';

const ready = loadKantel({ from: new URL('../', import.meta.url) });

self.onmessage = async ({ data }) => {
  const kantel = await ready;
  const started = performance.now();
  let result;
  try {
    result = kantel.compile(data.main, data.files, { switches: data.switches, seed: data.seed, positions: true, model: true });
  } catch (e) {
    // The library catches its own errors; this is the module failing (out of memory).
    self.postMessage({ id: data.id, failure: String(e && e.message || e) });
    return;
  }
  result.ms = performance.now() - started;
  const m = result.model;
  self.postMessage({ id: data.id, result },
    [result.midi.buffer, result.eventTable.buffer, m.notes.buffer, m.tempos.buffer, m.bars.buffer]);
};
