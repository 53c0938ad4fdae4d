// The key number of a note: letter, accidental or key signature, octave,
// transposition, the "-t" switch and the fixed key.
#include <algorithm>

#include "compiler/note_record.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

int16_t semitone_of(Context& ctx, int letter) {
  switch (letter) {
    case 'c':
      return 0;
    case 'd':
      return 2;
    case 'e':
      return 4;
    case 'f':
      return 5;
    case 'g':
      return 7;
    case 'a':
      return 9;
    case 'b':
      return ctx.dir.german ? 10 : 11;  // German "b" is B flat
    default:
      return 11;  // "h"
  }
}

// Place of a letter in the order of sharps: f 0, c 1, g 2, d 3, a 4, e 5, b 6.
int sharp_order(int letter) {
  return (2 * (letter - 95)) % 7;
}

// The sharps or flats that the key signature gives a letter written without
// an accidental; signatures beyond seven give double sharps and flats.
int16_t signature_alteration(Context& ctx, int letter) {
  int position = sharp_order(letter);
  return static_cast<int16_t>((ctx.track_state.key_signature - position + 706) / 7 - 100);
}

int16_t read_accidental(Context& ctx, int letter) {
  int c = next_char(ctx, nc_peek);
  bool bc525 = ctx.dir.bc525 != 0;
  if (c == '+' || c == '-') {
    next_char(ctx, nc_skip);
    int16_t step = c == '+' ? 1 : -1;
    // The old dialect reads a single flat; a second "-" is left in the stream.
    if ((c == '+' || !bc525) && next_char(ctx, nc_peek) == c) {
      next_char(ctx, nc_skip);
      return static_cast<int16_t>(2 * step);
    }
    return step;
  }
  if (c == '*') {
    // The natural sign; in the old dialect "*" is a command and stays.
    if (!bc525) next_char(ctx, nc_skip);
    return 0;
  }
  if (ctx.dir.german) {
    if (letter == 'b') return 0;  // B flat is already altered
    if (letter == 'h') letter = 'b';
  }
  return signature_alteration(ctx, letter);
}

}  // namespace

int16_t note_key(Context& ctx, int letter) {
  const TrackState& ts = ctx.track_state;
  int alteration = read_accidental(ctx, letter);
  // 32 bits here, so that a far octave clamps instead of wrapping round.
  int32_t key = semitone_of(ctx, letter) + alteration + 12 * ts.octave + ts.transpose + 12;
  if (ts.gate_min != -1) key += ctx.opt.opt_transpose;  // rhythm mode keeps its keys
  if (ts.fixed_key != 0) key = ts.fixed_key;
  return static_cast<int16_t>(std::clamp(key, int32_t{0}, int32_t{127}));
}

}  // namespace kantel
