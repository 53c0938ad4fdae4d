// Parsing of the elements that take musical time: notes, rests, the tied
// continuation "\\" and the prefixes "K" (note-on only) and "A" (key pressure).
#include "compiler/notes.h"

#include <algorithm>
#include <array>
#include <limits>

#include "commands/channel_voice.h"
#include "compiler/compile_loop.h"
#include "compiler/diagnostics.h"
#include "compiler/note_key.h"
#include "compiler/note_record.h"
#include "compiler/numbers.h"
#include "compiler/plain_note.h"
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
  n.vel = read_level_keep(ctx, ts.velocity);
  if (!take_comma(ctx, peeked)) return;
  int16_t form;
  int16_t gate = read_number(ctx, form);
  if (form != form_omitted) n.gate = gate;
  if (!take_comma(ctx, peeked)) return;
  n.off_vel = read_level_keep(ctx, ts.keyoff_velocity);
  peeked = -1;
}

// What the plain notes of a run share: nothing but notes and rests come
// between them, so the state they are written in stays as it is.
struct PlainRun {
  int32_t base;       // key of "c" without accidental (key_base)
  int16_t fixed_key;  // nonzero: every key
  int16_t vel;
  int16_t off_vel;  // clamped to a data byte, as a note's end writes it
  int16_t length;   // the default length
  int16_t gate;     // steps from the note-on to its end, at the default length
};

// The steps a plain note of `length` steps sounds, or -1 when it would not
// end within its own length (a held note) or the gate makes no sense.
int16_t plain_gate(const TrackCompiler& ctx, int16_t length) {
  NoteRecord n;
  n.length = length;
  n.gate = default_gate(ctx.track_state, length);
  const int16_t p = gate_parameter(ctx, n);
  const int16_t gate = sounding_length(ctx, n, p);
  return p < 0 || gate < 0 ? int16_t{-1} : gate;
}

// The shared part of a run of plain notes, or false when the state leaves
// notes to the general path: anything that changes or adds to a note's
// events, or a note that would not end within its own length.
bool start_plain_run(TrackCompiler& ctx, PlainRun& run) {
  const TrackState& ts = ctx.track_state;
  if (!plain_note_allowed(ctx)) return false;
  // A run reads its notes itself: it knows neither German note names nor the
  // compatibility mode's, and steps no pan or velocity from note to note.
  if (ctx.dir.german || ctx.dir.bc525) return false;
  if (ts.pan_step != 0 || ts.vel_step != 0 || ts.vel_rand_range != 0) return false;
  if (ts.def_length <= 0) return false;
  run.gate = plain_gate(ctx, ts.def_length);
  if (run.gate < 0) return false;
  run.base = key_base(ctx);
  run.fixed_key = ts.fixed_key;
  run.vel = ts.velocity;
  run.off_vel = static_cast<int16_t>(std::clamp<int>(ts.keyoff_velocity, 0, 127));
  run.length = ts.def_length;
  return true;
}

// One plain note or rest of a run: the letter `ch` ("r" for a rest), for a
// note perhaps one or two sharps or flats, perhaps a length in plain digits,
// then the first character of the next command, all in the line being read.
// Its bytes are looked at in place, where the stream would hand them on
// unchanged, and its events written in one store (a rest lengthens the
// pending delta). Returns the next command's character, or -1 with nothing
// read or written when the element is not a plain one.
int play_plain_element(TrackCompiler& ctx, const PlainRun& run, int ch) {
  // Each look at the next character passes over separators, as the
  // stream's does; only bytes the stream hands on unchanged are taken here.
  MFile& f = ctx.reader.text.bytes;
  size_t at = f.cur;
  auto look = [&]() -> int {
    for (; at < f.end; ++at) {
      const unsigned b = f.buf[at];
      if (plain_byte(b)) return static_cast<int>(b);
      if (b != ' ' && b != '\t' && b != '|') return -1;
    }
    return -1;
  };
  const bool rest = ch == 'r';
  int c = look();
  int alteration = 0;  // a rest takes no accidental
  if (!rest) {
    if (c == '+' || c == '-') {
      const int sign = c;
      alteration = sign == '+' ? 1 : -1;
      ++at;
      c = look();
      if (c == sign) {
        alteration *= 2;
        ++at;
        c = look();
      }
    } else if (c == '*') {
      return -1;
    } else {
      alteration = note_key_parts::signature_alteration(ctx, ch);
    }
  }
  int16_t length = run.length;
  int16_t gate = run.gate;
  if (c >= '0' && c <= '9') {
    // A note value in digits: a whole note's steps divided by it.
    int32_t value = 0;
    for (int digits = 0; c >= '0' && c <= '9'; ++digits, ++at, c = look()) {
      if (digits == 5) return -1;  // longer numbers go to the general reader and its cap
      value = value * 10 + (c - '0');
    }
    const int32_t steps = value == 0 ? 0 : 4 * ctx.dir.timebase / value;
    if (steps <= 0 || steps > std::numeric_limits<int16_t>::max()) return -1;
    length = static_cast<int16_t>(steps);
    gate = rest ? int16_t{0} : plain_gate(ctx, length);
    if (gate < 0) return -1;
  }
  // What follows must begin the next command: no dots, tied lengths,
  // parameters or tie, and nothing else the stream acts on (a line end, a
  // loop, a macro call).
  const int next = c;
  if (next == -1 || kLengthByte[next] || next == ',' || next == '&') return -1;
  // The element's time lies within its length; only the track's end can
  // overflow, and a rest's delta, which adds to the one pending.
  if (ctx.writer.cur_step > std::numeric_limits<int32_t>::max() - length) return -1;
  if (rest) {
    const int32_t pending = ctx.writer.last_delta + length;
    if (pending > kMaxDeltaTime) return -1;
    withdraw_delta(ctx.writer, *ctx.writer.fp);
    put_delta(ctx.writer, *ctx.writer.fp, pending);
    f.cur = at;
    ++ctx.shortcut_counts.run_elements;
    return next;
  }
  const int32_t key = note_key_parts::semitone_of(ctx, ch) + alteration + run.base;
  write_note_pair(ctx.writer, file_key(run.fixed_key, key), run.vel, gate, run.off_vel,
                  length - gate);
  f.cur = at;  // the accidentals, digits and separators are taken
  ++ctx.shortcut_counts.run_elements;
  return next;
}

bool starts_plain_element(int ch) {
  return (ch >= 'a' && ch <= 'g') || ch == 'r';
}

// Any element, read through the character stream.
[[gnu::noinline]] void play_element(TrackCompiler& ctx, int ch) {
  TrackState& ts = ctx.track_state;
  NoteRecord n;
  int letter = read_prefix(ctx, ch, n);
  const bool sounding = n.prefix == prefix_note && !ctx.writer.mute;
  // The automatic steps come before the rest of the note is read.
  if (sounding && ts.pan_step != 0) step_pan(ctx);
  if (sounding && ts.vel_step != 0) step_velocity(ctx);
  // Each reader passes on what its last peek found (see peek_again).
  int16_t peeked = -1;
  if (letter != 0) n.key = note_key(ctx, letter, peeked);
  if (n.prefix != prefix_note_on && n.prefix != prefix_key_press)
    n.length = read_length(ctx, peeked);
  read_parameters(ctx, n, default_gate(ts, n.length), peeked);
  if (sounding && ts.vel_rand_range != 0) n.vel = spread_velocity(ctx, n.vel);
  write_element(ctx, n, peeked);
}

}  // namespace

void play_note(TrackCompiler& ctx, int ch) {
  PlainRun run;
  if (!starts_plain_element(ch) || ctx.reader.state.reader_state != in_line ||
      !start_plain_run(ctx, run))
    return play_element(ctx, ch);
  // Notes and rests that follow each other at once are taken here one after
  // another, each as the compile loop takes a command: its character got,
  // the limits checked. The first that is not plain goes to the general path.
  for (;;) {
    const int next = play_plain_element(ctx, run, ch);
    if (next == -1) return play_element(ctx, ch);
    if (!starts_plain_element(next)) return;
    ch = next_char(ctx.reader, nc_get);
    check_limits(ctx);
    command_begins(ctx);
  }
}

}  // namespace kantel
