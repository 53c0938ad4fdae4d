// Compiles in a Web Worker, so that typing never waits for the compiler:
// each message is one compilation of the page's files; the answer carries
// the result with its tables moved, not copied.
import { loadKantel } from '../wasm/kantel.mjs';

const ready = loadKantel({ from: new URL('../', import.meta.url) });

self.onmessage = async ({ data }) => {
  let kantel;
  try {
    kantel = await ready;
  } catch (e) {
    self.postMessage({ id: data.id, failure: 'the compiler did not load: ' + String(e && e.message || e) });
    return;
  }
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
  self.postMessage({ id: data.id, result }, [result.midi.buffer, result.eventTable.buffer, result.packed.buffer]);
};
