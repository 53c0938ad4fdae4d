#include "compiler/plain_run.h"

#include <algorithm>
#include <array>
#include <limits>

#include "compiler/compile_loop.h"
#include "compiler/inline_commands.h"
#include "compiler/note_key.h"
#include "compiler/note_record.h"
#include "compiler/numbers.h"
#include "compiler/plain_note.h"
#include "reader/char_stream.h"
#include "reader/track_lines.h"

namespace kantel {

namespace {

// What a run makes of a byte of the line: handed on as it is, passed over
// as the stream passes a separator, or left to the stream (a line end, a
// loop, a macro call), which ends the run there.
enum RunByte : uint8_t { run_plain = 0, run_separator = 1, run_stream = 2 };

constexpr std::array<uint8_t, 256> kRunByte = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c)
    t[c] = plain_byte(c) ? run_plain : run_stream;
  for (unsigned char c : {' ', '\t', '|'})
    t[c] = run_separator;
  return t;
}();

// A track line's bytes as a run reads them, in place.
struct Scan {
  const uint8_t* bytes;  // the text's bytes
  size_t at;             // the next byte to look at
  size_t end;            // the text's end
};

// The first byte from `s.at` on that the stream would hand on, with `s.at`
// left on it; -1 where the stream has work of its own (or the text ends).
inline int look(Scan& s) {
  for (; s.at < s.end; ++s.at) {
    const uint8_t k = kRunByte[s.bytes[s.at]];
    if (k == run_plain) return s.bytes[s.at];
    if (k == run_stream) return -1;
  }
  return -1;
}

Scan scan_of(const MFile& f) {
  return {f.buf.data(), f.cur, f.end};
}

// What the plain elements of a run share: nothing but notes, rests and
// octave steps come between them, so the state they are written in stays as
// it is, but for the octave.
struct PlainRun {
  int32_t base;  // key of "c" without accidental (key_base)
  // By letter ("a".."g" at letter - 'a'): the semitones from base, the key
  // signature applied; and the key written for the letter without an
  // accidental, worked out again at each octave step.
  std::array<int16_t, 8> natural_key;
  std::array<int16_t, 8> letter_key;
  int16_t fixed_key;  // nonzero: every key
  int16_t vel;
  int16_t off_vel;  // clamped to a data byte, as a note's end writes it
  int16_t length;   // the default length
  int16_t gate;     // steps from the note-on to its end, at the default length
};

// As file_key for each letter, in 16 bits so that the loop is a few vector
// steps: it runs at every octave step. A key signature alters a letter by
// a few semitones only, so a base clamped far beyond the keys clamps them
// as the whole base would.
void set_letter_keys(PlainRun& run) {
  if (run.fixed_key != 0) {
    run.letter_key.fill(file_key(run.fixed_key, 0));
    return;
  }
  const auto base = static_cast<int16_t>(std::clamp(run.base, -1000, 1000));
  for (size_t i = 0; i < run.letter_key.size(); ++i) {
    const auto key = static_cast<int16_t>(run.natural_key[i] + base);
    run.letter_key[i] = std::clamp(key, int16_t{0}, int16_t{127});
  }
}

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

// The shared part of a run of plain elements, or false when the state leaves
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
  run.base = key_base(ctx.track_state, ctx.opt);
  // The key signature holds for the whole run: each letter's alteration is
  // worked out once, not for every note.
  for (int letter = 'a'; letter <= 'g'; ++letter) {
    const int i = letter - 'a';
    run.natural_key[i] = static_cast<int16_t>(note_key_parts::kSemitone[i] +
                                              note_key_parts::signature_alteration(ts, letter));
  }
  run.natural_key[7] = 0;  // "h" never starts a plain element
  run.fixed_key = ts.fixed_key;
  set_letter_keys(run);
  run.vel = ts.velocity;
  run.off_vel = static_cast<int16_t>(std::clamp<int>(ts.keyoff_velocity, 0, 127));
  run.length = ts.def_length;
  return true;
}

bool starts_plain_element(int ch) {
  return (ch >= 'a' && ch <= 'g') || ch == 'r';
}

// One plain element as read: what a run writes for it.
struct PlainElement {
  bool rest;
  int16_t key;     // as written into the file (notes only)
  int16_t length;  // steps
  int16_t gate;    // steps from the note-on to its end (notes only)
};

// One plain note or rest of a run: the letter `ch` ("r" for a rest), for a
// note perhaps one or two sharps or flats, perhaps a length in plain digits,
// then the first character of the next command, all in the line being read.
// Its bytes are looked at in place, where the stream would hand them on
// unchanged. Returns the next command's character, with `s` left on it, or
// -1 with `s` as it was when the element is not a plain one.
[[gnu::always_inline]] inline int read_plain_element(const TrackCompiler& ctx, const PlainRun& run,
                                                     int ch, Scan& s, PlainElement& e) {
  Scan at = s;
  e.rest = ch == 'r';
  const auto letter = static_cast<unsigned>(ch - 'a') & 7;
  int c = look(at);
  int32_t key = 0;  // from the run's base
  if (!e.rest) {
    if (c == '+' || c == '-') {
      const int sign = c;
      const int step = sign == '+' ? 1 : -1;
      key = note_key_parts::kSemitone[letter] + step;
      ++at.at;
      c = look(at);
      if (c == sign) {
        key += step;
        ++at.at;
        c = look(at);
      }
    } else if (c == '*') {
      return -1;
    } else {
      key = run.natural_key[letter];
    }
  }
  e.length = run.length;
  e.gate = run.gate;
  if (c >= '0' && c <= '9') {
    // A note value in digits: a whole note's steps divided by it.
    int32_t value = 0;
    for (int digits = 0; c >= '0' && c <= '9'; ++digits, ++at.at, c = look(at)) {
      if (digits == 5) return -1;  // longer numbers go to the general reader and its cap
      value = value * 10 + (c - '0');
    }
    const int32_t steps = value == 0 ? 0 : 4 * ctx.dir.timebase / value;
    if (steps <= 0 || steps > std::numeric_limits<int16_t>::max()) return -1;
    e.length = static_cast<int16_t>(steps);
    e.gate = e.rest ? int16_t{0} : plain_gate(ctx, e.length);
    if (e.gate < 0) return -1;
  }
  // What follows must begin the next command: no dots, tied lengths,
  // parameters or tie, and nothing else the stream acts on (a line end, a
  // loop, a macro call).
  if (c == -1 || kLengthByte[c] || c == ',' || c == '&') return -1;
  e.key = file_key(run.fixed_key, key + run.base);
  s = at;
  return c;
}

// The element's time lies within its length: only the track's end can
// overflow, and a rest's delta, which adds to the one pending.
bool fits_track(int32_t cur_step, const PlainElement& e) {
  return cur_step <= std::numeric_limits<int32_t>::max() - e.length;
}

// A rest of a run lengthens the pending delta; false, with nothing written,
// when the track could not hold it.
bool write_plain_rest(EventWriter& w, const PlainElement& e) {
  if (!fits_track(w.cur_step, e)) return false;
  const int32_t pending = w.last_delta + e.length;
  if (pending > kMaxDeltaTime) return false;
  withdraw_delta(w, *w.fp);
  put_delta(w, *w.fp, pending);
  return true;
}

// A plain element written with the writer's own state; false, with nothing
// written, when the track could not hold it.
bool write_plain_element(TrackCompiler& ctx, const PlainRun& run, const PlainElement& e) {
  if (e.rest) return write_plain_rest(ctx.writer, e);
  if (!fits_track(ctx.writer.cur_step, e)) return false;
  write_note_pair(ctx.writer, e.key, run.vel, e.gate, run.off_vel, e.length - e.gate);
  return true;
}

// The character the stream is left on, got through the stream as the
// compile loop gets a command, and checked as before every command.
void take_command(TrackCompiler& ctx) {
  next_char(ctx.reader, nc_get);
  check_limits(ctx);
  command_begins(ctx);
}

// "<" or ">" between the elements, carried out as the command: the run
// goes on an octave away.
[[gnu::always_inline]] inline void step_octave(TrackCompiler& ctx, PlainRun& run, int c) {
  if (c == '<')
    cmd_octave_down(ctx);
  else
    cmd_octave_up(ctx);
  run.base = key_base(ctx.track_state, ctx.opt);
  set_letter_keys(run);
}

bool is_octave_step(int c) {
  return c == '<' || c == '>';
}

// A run in a pass that has the line's time still to record (or keeps
// positions beyond what an origin holds): every character through the
// stream.
LeftOver run_through_stream(TrackCompiler& ctx, PlainRun& run, int ch) {
  MFile& f = ctx.reader.text.bytes;
  for (;;) {
    Scan s = scan_of(f);
    PlainElement e;
    int next = read_plain_element(ctx, run, ch, s, e);
    if (next == -1 || !write_plain_element(ctx, run, e)) return {ch};
    f.cur = s.at;  // the accidentals, digits and separators are taken
    ++ctx.shortcut_counts.run_elements;
    while (is_octave_step(next)) {
      take_command(ctx);
      step_octave(ctx, run, next);
      s = scan_of(f);
      next = look(s);
      if (next == -1) return {};
      f.cur = s.at;  // the separators, passed as the stream passes them
    }
    if (!starts_plain_element(next)) return {};
    take_command(ctx);
    ch = next;
  }
}

// Bytes that, right after a note's letter, begin the next command and leave
// the note as it is: no accidental, length, parameter or tie, no separator
// to pass and nothing the stream acts on. Most notes are followed by one.
constexpr std::array<bool, 256> kEndsPlainNote = [] {
  std::array<bool, 256> t{};
  for (unsigned c = 0; c < 256; ++c)
    t[c] = kRunByte[c] == run_plain && !kLengthByte[c];
  for (unsigned char c : {'+', '*', ',', '&'})
    t[c] = false;
  return t;
}();

// The characters that can be got, each after an element, before a bound
// could be reached: the output was within its bound when it was last
// checked, and an element adds at most this much to it.
constexpr int64_t kMostBytes = 16;

int64_t take_budget(const TrackCompiler& ctx, int64_t delivered, size_t out_size) {
  const int64_t chars = ctx.reader.state.delivered_limit - delivered;
  const auto bytes = static_cast<int64_t>(ctx.run.limits.track_bytes - out_size);
  return std::min(chars, bytes / kMostBytes);
}

// After the note `ch` (got), which is not plain as far as the line shows,
// with the run's state handed back. When its letter stands alone before
// what the stream acts on (most often the line's end), the stream looks past
// it, as the general path's first look would, and the note is written here
// if what comes next leaves it as it is; otherwise the general path goes on
// from that look.
LeftOver note_before_stream_work(TrackCompiler& ctx, const PlainRun& run, int ch) {
  const int16_t c = next_char(ctx.reader, nc_peek);
  const int16_t key = run.letter_key[ch - 'a'];
  const PlainElement e{false, key, run.length, run.gate};
  if (c < 0 || !kEndsPlainNote[c] || !write_plain_element(ctx, run, e)) return {ch, c};
  ++ctx.shortcut_counts.run_elements;
  return {};
}

// Where the commands of a run that keeps positions stand, and the marks of
// their origins: each command of a run is a byte of the track's own text, so
// its origin is that byte's offset, and it is marked where the stream stands
// when it begins, as the compile loop marks a command. What the run leaves
// in the compilation (the character got last, the command being carried
// out) is handed back with the writer's state.
class RunPlaces {
 public:
  explicit RunPlaces(TrackCompiler& ctx)
      : ctx_(ctx),
        marks_(ctx.prov.org.track_marks),
        piece_at_(ctx.prov.piece_at),
        got_at_(ctx.reader.state.got_ref.at),
        cmd_at_(ctx.prov.cmd_ref.at) {}

  /// The character at `at` is got.
  void got(size_t at) {
    got_at_ = static_cast<uint32_t>(at);
    moved_ = true;
  }
  /// The command got last begins with the stream at `pos`; false when a
  /// piece of the track is due for the map first (the caller hands the
  /// stream back, calls piece_due and asks again).
  [[gnu::always_inline]] bool begin(size_t pos) {
    if (pos >= piece_at_) return false;
    cmd_at_ = got_at_;
    // Marked some at a time, in one loop of their own: the notes' loop
    // holds the writer's state in its registers.
    batch_[batched_++] = {static_cast<uint32_t>(pos), kOriginText + cmd_at_};
    if (batched_ == batch_.size()) mark_batch();
    return true;
  }
  void piece_due() {
    mark_batch();
    ctx_.prov.pieces->piece_due();
    piece_at_ = ctx_.prov.piece_at;
  }
  /// The compilation's places and marks as the stream would have left them.
  void hand_back() {
    mark_batch();
    hand_back_places();
  }
  /// The places alone, for a command's message: nothing reads the marks
  /// while the run goes on.
  void hand_back_places() {
    if (!moved_) return;
    ctx_.reader.state.got_ref = {got_at_, kNoOffset};
    ctx_.prov.cmd_ref = {cmd_at_, kNoOffset};
    ctx_.prov.org.now = kOriginText + cmd_at_;
    ctx_.conductor.origin = ctx_.prov.org.now;
  }

 private:
  void mark_batch() {
    marks_.mark_each(batch_.data(), batched_);
    batched_ = 0;
  }

  TrackCompiler& ctx_;
  OriginMarks& marks_;
  std::array<OriginMarks::Mark, 64> batch_;  // the marks not yet made
  size_t batched_ = 0;
  size_t piece_at_;     // from this offset of the stream on, a piece is due
  uint32_t got_at_;     // offset of the character got last
  uint32_t cmd_at_;     // offset of the command carried out last
  bool moved_ = false;  // a character was got since the run began
};

// The same for a run that keeps no positions: nothing.
struct NoPlaces {
  explicit NoPlaces(TrackCompiler&) {}
  void got(size_t) {}
  bool begin(size_t) { return true; }
  void piece_due() {}
  void hand_back() {}
  void hand_back_places() {}
};

// A run that reads in place: the characters are got from the line itself
// and the notes written with the writer's state held aside, in locals, both
// handed back before anything else reads them. Within the line, getting a
// character changes nothing but the count (its line, the line's time and
// the repeats since the last character stay as the run's first character
// left them), and of the bounds checked before a command only the output
// can grow: so the bounds are checked only where the characters got or the
// bytes written since could have reached one. `Places` keeps the commands'
// places and origins, for a run that keeps positions.
template <typename Places>
LeftOver play_in_place(TrackCompiler& ctx, PlainRun& run, int ch) {
  MFile& in = ctx.reader.text.bytes;
  Scan s = scan_of(in);
  NotePairs out(ctx.writer);
  out.shape(run.vel, run.gate, run.off_vel, run.length - run.gate);
  Places places(ctx);
  // The pass's count of characters got is what it was when the budget was
  // set, and one for each character taken from the budget since.
  int64_t delivered = ctx.reader.state.delivered;
  int64_t budget = take_budget(ctx, delivered, out.size());
  int64_t budget_set = budget;
  int64_t elements = 0;  // elements written and not yet counted

  auto hand_back = [&] {
    in.cur = s.at;
    ctx.reader.state.delivered = delivered + (budget_set - std::max<int64_t>(budget, 0));
    ctx.shortcut_counts.run_elements += elements;
    elements = 0;
    places.hand_back();
    out.finish();
  };
  // Gets the character `s` is on, as the stream would; where a bound could
  // be reached, checks them as before every command, with the state handed
  // back before its message; then the command it begins is marked.
  auto take = [&] {
    const size_t at = s.at++;
    if (--budget < 0) {
      hand_back();
      ReaderState& state = ctx.reader.state;
      if (++state.delivered > state.delivered_limit) text_repeated_too_often(ctx.reader);
      places.got(at);
      places.hand_back_places();
      check_limits(ctx);
      delivered = state.delivered;
      out.restart();
      budget = take_budget(ctx, delivered, out.size());
      budget_set = budget;
    } else {
      places.got(at);
    }
    if (places.begin(out.pos())) return;
    hand_back();
    places.piece_due();
    out.restart();
    places.begin(out.pos());
  };
  auto write = [&](const PlainElement& e) {
    if (e.rest) {
      // The rest takes back the pending delta: the writer must hold it.
      out.finish();
      const bool written = write_plain_rest(ctx.writer, e);
      out.restart();
      return written;
    }
    if (!fits_track(out.cur_step(), e)) return false;
    // At the default length a note has the shape's bytes, whatever its key
    // (its gate follows from its length).
    if (e.length == run.length)
      out.put_shaped(e.key);
    else
      out.put(e.key, run.vel, e.gate, run.off_vel, e.length - e.gate);
    return true;
  };

  const int32_t last_start = std::numeric_limits<int32_t>::max() - run.length;
  for (;;) {
    int next;
    if (s.at < s.end && ch != 'r' && kEndsPlainNote[s.bytes[s.at]]) {
      // The common note: its letter alone, at the default length.
      next = s.bytes[s.at];
      if (out.cur_step() > last_start) {
        hand_back();
        return {ch};
      }
      out.put_shaped(run.letter_key[static_cast<unsigned>(ch - 'a') & 7]);
    } else {
      PlainElement e;
      next = read_plain_element(ctx, run, ch, s, e);
      if (next == -1) {
        Scan after = s;
        const bool alone = ch != 'r' && look(after) == -1;
        if (alone) s = after;  // the separators, passed as the stream passes them
        hand_back();
        if (!alone) return {ch};
        return note_before_stream_work(ctx, run, ch);
      }
      if (!write(e)) {
        hand_back();
        return {ch};
      }
    }
    ++elements;
    while (is_octave_step(next)) {
      take();
      // The step may warn: its message names it.
      places.hand_back_places();
      step_octave(ctx, run, next);
      next = look(s);
      if (next == -1) break;
    }
    if (!starts_plain_element(next)) {
      hand_back();
      return {};
    }
    take();
    ch = next;
  }
}

// A run's commands are marked by their offsets in the text, which an origin
// holds below the table's origins.
bool offsets_fit_origins(const MFile& text) {
  return mf_size(text) < kOriginTable - kOriginText;
}

}  // namespace

LeftOver play_plain_run(TrackCompiler& ctx, int ch) {
  PlainRun run;
  if (!starts_plain_element(ch) || ctx.reader.state.reader_state != in_line ||
      !start_plain_run(ctx, run))
    return {ch};
  if (line_time_pending(ctx.reader)) return run_through_stream(ctx, run, ch);
  if (!ctx.reader.state.track_positions) return play_in_place<NoPlaces>(ctx, run, ch);
  if (!offsets_fit_origins(ctx.reader.text.bytes)) return run_through_stream(ctx, run, ch);
  return play_in_place<RunPlaces>(ctx, run, ch);
}

}  // namespace kantel
