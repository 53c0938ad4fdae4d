// A small Standard MIDI File reader of the tests' own, so that the notes the
// page draws are counted against the file and not against the studio's reading.
export function noteOns(bytes) {
  const b = new Uint8Array(bytes);
  const text = (at) => String.fromCharCode(...b.slice(at, at + 4));
  const u32 = (at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
  if (text(0) !== 'MThd') throw new Error('not a MIDI file');
  let at = 8 + u32(4);
  let count = 0;
  while (at + 8 <= b.length) {
    const end = at + 8 + u32(at + 4);
    if (text(at) === 'MTrk') count += trackNoteOns(b, at + 8, end);
    at = end;
  }
  return count;
}

function trackNoteOns(b, at, end) {
  let status = 0, count = 0;
  const vlq = () => {
    let v = 0;
    for (;;) { const c = b[at++]; v = (v << 7) | (c & 0x7f); if (!(c & 0x80)) return v; }
  };
  while (at < end) {
    vlq();
    if (b[at] & 0x80) status = b[at++];
    if (status === 0xf0 || status === 0xf7 || status === 0xff) {
      if (status === 0xff) at++;  // the meta type
      const length = vlq();       // read before `at` moves on
      at += length;
      continue;
    }
    const kind = status & 0xf0;
    at++;  // the key, program or controller
    const d2 = kind === 0xc0 || kind === 0xd0 ? 0 : b[at++];
    if (kind === 0x90 && d2 > 0) count++;
  }
  return count;
}
