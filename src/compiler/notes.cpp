// Parsing of the elements that take musical time: notes, rests, the tied
// continuation "\\" and the prefixes "K" (note-on only) and "A" (key pressure).
#include "compiler/notes.h"

#include <array>

#include "commands/channel_voice.h"
#include "compiler/diagnostics.h"
#include "compiler/note_key.h"
#include "compiler/note_record.h"
#include "compiler/numbers.h"
#include "compiler/plain_run.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

bool is_note_letter(TrackCompiler& ctx, int c) {
  return (c >= 'a' && c <= 'g') || (c == 'h' && ctx.dir.german);
}

// The prefix each character that begins an element gives it; -1 for the
// others. A table, since the letters of a melody follow no pattern that a
// jump on the character could predict.
constexpr std::array<int8_t, 128> kPrefixOf = [] {
  std::array<int8_t, 128> t{};
  t.fill(-1);
  for (int c = 'a'; c <= 'h'; ++c)
    t[c] = prefix_note;
  t['r'] = prefix_rest;
  t['\\'] = prefix_continuation;
  t['K'] = prefix_note_on;
  t['A'] = prefix_key_press;
  return t;
}();

// The prefix of the element; returns its letter, or 0 for a rest.
int read_prefix(TrackCompiler& ctx, int ch, NoteRecord& n) {
  const int prefix = ch >= 0 && ch < 128 ? kPrefixOf[ch] : -1;
  if (prefix == prefix_note) {
    if (ch == 'h' && !ctx.dir.german) diag(ctx, err_command_k_wrong);
    return ch;
  }
  if (prefix == prefix_note_on || prefix == prefix_key_press) {
    n.prefix = static_cast<int16_t>(prefix);
    ch = next_char(ctx.reader, nc_get);
    if (!is_note_letter(ctx, ch)) diag(ctx, err_command_k_wrong);
    return ch;
  }
  if (prefix == prefix_rest || prefix == prefix_continuation) {
    n.prefix = static_cast<int16_t>(prefix);
    return 0;
  }
  if (!is_note_letter(ctx, ch)) diag(ctx, err_command_k_wrong);
  return ch;
}

// `peeked` is what the last peek found (or -1, to ask); it is left holding
// what the last peek found, or -1 once the comma is taken.
bool take_comma(TrackCompiler& ctx, int16_t& peeked) {
  peeked = peek_again(ctx.reader, peeked);
  if (peeked != ',') return false;
  next_char(ctx.reader, nc_skip);
  peeked = -1;
  return true;
}

// "," velocity "," gate "," key-off velocity, each optional from the right.
// `peeked` as for take_comma.
void read_parameters(TrackCompiler& ctx, NoteRecord& n, int16_t default_gate, int16_t& peeked) {
  const TrackState& ts = ctx.track_state;
  n.vel = ts.velocity;
  n.gate = default_gate;
  n.off_vel = ts.keyoff_velocity;
  if (!take_comma(ctx, peeked)) return;
  n.vel = read_level_keep(ctx.numbers(), ts.velocity);
  if (!take_comma(ctx, peeked)) return;
  int16_t form;
  int16_t gate = read_number(ctx.numbers(), form);
  if (form != form_omitted) n.gate = gate;
  if (!take_comma(ctx, peeked)) return;
  n.off_vel = read_level_keep(ctx.numbers(), ts.keyoff_velocity);
  peeked = -1;
}

// Any element, read through the character stream. `first_peek` is what a
// look just after a note's letter found, or kNotPeeked.
[[gnu::noinline]] void play_element(TrackCompiler& ctx, int ch, int16_t first_peek) {
  TrackState& ts = ctx.track_state;
  NoteRecord n;
  int letter = read_prefix(ctx, ch, n);
  const bool sounding = n.prefix == prefix_note && !ctx.writer.mute;
  // The automatic steps come before the rest of the note is read.
  if (sounding && ts.pan_step != 0) step_pan(ctx);
  if (sounding && ts.vel_step != 0) step_velocity(ctx);
  // Each reader passes on what its last peek found (see peek_again).
  int16_t peeked = first_peek;
  if (letter != 0) n.key = note_key(ctx.key_parts(), letter, peeked);
  if (n.prefix != prefix_note_on && n.prefix != prefix_key_press)
    n.length = read_length(ctx.reader, ts.def_length, peeked, [&ctx] { return ctx.numbers(); });
  read_parameters(ctx, n, default_gate(ts, n.length), peeked);
  if (sounding && ts.vel_rand_range != 0) n.vel = spread_velocity(ctx, n.vel);
  write_element(ctx, n, peeked);
}

}  // namespace

void play_note(TrackCompiler& ctx, int ch) {
  const LeftOver left = play_plain_run(ctx, ch);
  if (left.ch != -1) play_element(ctx, left.ch, left.first_peek);
}

}  // namespace kantel
