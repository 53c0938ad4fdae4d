#include "reader/char_stream.h"

#include <algorithm>

#include "base/byte_class.h"
#include "base/diag_codes.h"
#include "base/limits.h"
#include "preproc/escapes.h"
#include "reader/track_lines.h"

namespace kantel {

namespace {

constexpr int kEndOfLine = -2;     // text_char: the line is done
constexpr int kMacroStarted = -3;  // text_char: a macro call switched to its text
// Loop repeats without a character in between: far beyond any score, and
// reached in moments by nested loops with nothing in them.
constexpr int32_t kMaxIdleRepeats = 1 << 20;

bool is_separator(int c) {
  return c == ' ' || c == '\t' || c == '|';
}
void step_back(MFile& f) {
  mf_seek(f, -1, 1);
}

// The count after "]": its decimal digits, 0 when there are none. The bounds
// on the text a run reads keep large counts in check.
int32_t read_count(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  int64_t n = 0;
  int c;
  while (is_digit(c = mf_getc(f))) {
    n = n * 10 + (c - '0');
    if (n > kMaxLoopCount) diag(ctx, err_loop_count);
  }
  if (c != -1) step_back(f);
  return static_cast<int32_t>(n);
}

void open_loop(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  if (state.loop_depth >= kMaxLoops) diag(ctx, err_loop_nest_too_deep);
  state.loop_stack[state.loop_depth++] = {mf_pos(ctx.text.bytes), -1,           state.line_no,
                                    state.marker_line,         state.marker_at, state.pass_marker};
}

// "]": the count given on the loop's first pass decides how often it runs.
void close_loop(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  if (state.loop_depth == 0) diag(ctx, err_loop_start_missing);
  int32_t n = read_count(ctx);
  if (n == 0) n = 2;
  LoopEntry& loop = state.loop_stack[state.loop_depth - 1];
  if (loop.count == -1) loop.count = n;
  if (--loop.count == 0) {
    state.loop_depth--;
    return;
  }
  mf_setpos(ctx.text.bytes, loop.pos);
  // Back where the loop began, in the file of that place: a loop over an
  // include file's lines would otherwise count its first line from the
  // include file's marker.
  state.line_no = loop.line;
  state.marker_line = loop.marker_line;
  state.marker_at = loop.marker_at;
  state.line_base = state.marker_line - state.marker_at - 1;
  state.pass_marker = loop.marker;
  state.marker_file = state.pass_markers[loop.marker];
  if (!state.marker_file) state.line_base = 0;
  if (++state.idle_repeats > kMaxIdleRepeats) diag(ctx, err_empty_loop);
}

// Skips to the "]" that closes the innermost loop, across the track's
// following lines; false when the track's text ends first. `from` is where
// the skip began on the current line.
bool skip_loop_body(TrackReader& ctx, int32_t& from) {
  MFile& f = ctx.text.bytes;
  int nest = 0;
  bool in_string = false;
  for (;;) {
    int c = mf_getc(f);
    if (c == -1) return false;
    if (c == '\n') {
      step_back(f);
      count_passed(ctx, static_cast<size_t>(mf_pos(f) - from));
      if (start_next_line(ctx) == -1) return false;
      from = mf_pos(f);
      continue;
    }
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' || kanji_lead_byte(ctx, c)) {
        // The byte after it is taken along, unless it ends the line.
        int next = mf_getc(f);
        if (next == -1) return false;
        if (next == '\n') step_back(f);
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[') {
      nest++;
    } else if (c == ']') {
      read_count(ctx);
      if (nest-- == 0) return true;
    }
  }
}

// The bytes of the track's own lines that the skip passes over count as
// read, as the lines between them do.
bool skip_to_loop_end(TrackReader& ctx) {
  int32_t from = mf_pos(ctx.text.bytes);
  const bool found = skip_loop_body(ctx, from);
  count_passed(ctx, static_cast<size_t>(std::max(mf_pos(ctx.text.bytes) - from, 0)));
  return found;
}

// A bar line passed at `ref`, where the source line stands as for a
// character got there.
void note_bar(TrackReader& ctx, TextRef ref) {
  ReaderState& state = ctx.state;
  const BarRead bar{state.line_no + state.line_base, state.pass_marker, ref};
  if (state.bars_seen.insert(bar).second) state.bars_read->push_back(bar);
}

// ":" (or the obsolete "/") leaves the innermost loop on its last pass.
void loop_exit(TrackReader& ctx, int c) {
  ReaderState& state = ctx.state;
  if (state.loop_depth == 0) diag(ctx, err_loop_exit_outside_loop);
  if (state.loop_stack[state.loop_depth - 1].count != 1) return;
  if (c == '/') diag_warn(ctx, warn_slash_loop_exit);
  int32_t exit_line = state.line_no;
  if (!skip_to_loop_end(ctx)) {
    state.line_no = exit_line;
    diag(ctx, err_loop_exit_wrong);
  }
  state.loop_depth--;
}

// "$", an optional digit and a letter: the text of that macro comes next.
void start_macro(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  if (ctx.state.track_positions) ctx.state.macro_call_at = static_cast<uint32_t>(mf_pos(f) - 1);
  int c = mf_getc(f);
  int digit = 0;
  if (is_digit(c)) {
    digit = c - '0';
    c = mf_getc(f);
  }
  if (c < 'a' || c > 'z') diag(ctx, err_macro_call_wrong);
  ctx.state.macro_slot = static_cast<int16_t>(26 * digit + (c - 'a'));
  ctx.state.macro_pos = 0;
  if (!ctx.state.macro_table[ctx.state.macro_slot]) {
    const char name[] = {static_cast<char>('0' + digit), static_cast<char>(c)};
    const size_t skip = digit != 0 ? 0 : 1;  // "$b" names its macro without a digit
    diag(ctx, err_no_such_macro, std::string_view(name + skip, 2 - skip));
  }
}

// One character of the current line of the text, after the separators, loops and
// macro calls before it; -1 at the end of the text. With `raw` only the line end
// and the end of the text keep their meaning.
int text_char(TrackReader& ctx, int16_t raw) {
  MFile& f = ctx.text.bytes;
  for (;;) {
    int c = mf_getc(f);
    if (raw && c != -1 && c != '\n') return c;
    switch (c) {
      case -1:
        return -1;
      case '|':
        if (ctx.state.bars_read) note_bar(ctx, {static_cast<uint32_t>(mf_pos(f) - 1), kNoOffset});
        break;
      case ' ':
      case '\t':
        break;
      case '\n':
        step_back(f);  // the line selection consumes the line end
        return kEndOfLine;
      case '[':
        open_loop(ctx);
        break;
      case ']':
        close_loop(ctx);
        break;
      case ':':
      case '/':
        loop_exit(ctx, c);
        break;
      case '$':
        start_macro(ctx);
        return kMacroStarted;
      default:
        return c;
    }
  }
}

// Where the byte at macro_pos of the current macro text was defined, and the
// call that brought it.
TextRef macro_byte_ref(const ReaderState& state) {
  const std::vector<uint32_t>& origin = state.macro_origin[state.macro_slot];
  const auto i = static_cast<size_t>(state.macro_pos);
  return {i < origin.size() ? origin[i] : kNoOffset, state.macro_call_at};
}

// One character of the current macro text, -1 at its end. Its loops and
// calls were resolved when it was defined.
int macro_char(TrackReader& ctx, int16_t mode, int16_t raw) {
  ReaderState& state = ctx.state;
  const std::string& text = *state.macro_table[state.macro_slot];
  for (;;) {
    if (state.macro_pos >= static_cast<int32_t>(text.size())) return -1;
    int c = static_cast<uint8_t>(text[state.macro_pos]);
    if (!raw && is_separator(c)) {
      if (c == '|' && state.bars_read) note_bar(ctx, macro_byte_ref(state));
      state.macro_pos++;
      continue;
    }
    if (mode == nc_get) state.macro_pos++;
    return c;
  }
}

}  // namespace

// Marks the stream at work, so that its own messages name the current line.
struct InStream {
  explicit InStream(ReaderState& state) : state(state) { state.in_stream = true; }
  ~InStream() { state.in_stream = false; }
  ReaderState& state;
};

// Messages from here name the current line: the stream is at work.
void text_repeated_too_often(TrackReader& ctx) {
  InStream at_work(ctx.state);
  diag(ctx, ctx.state.delivered > ctx.run.limits.track_text ? err_text_repeats : err_total_text);
}

void record_got_line_time(TrackReader& ctx) {
  InStream at_work(ctx.state);
  ctx.hooks->line_time();
}

void record_macro_got_ref(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  const std::vector<uint32_t>& origin = state.macro_origin[state.macro_slot];
  const auto i = static_cast<size_t>(state.macro_pos - 1);
  state.got_ref = {i < origin.size() ? origin[i] : kNoOffset, state.macro_call_at};
}

int16_t next_char_stream(TrackReader& ctx, int16_t mode, int16_t raw) {
  ReaderState& state = ctx.state;
  InStream at_work(state);
  if (mode == nc_reset) {
    state.reader_state = need_line;
    state.idle_repeats = 0;
    return 0;
  }
  int c;
  for (;;) {
    if (state.reader_state == need_line) {
      if (start_next_line(ctx) == -1) return -1;
      state.reader_state = in_line;
    }
    if (state.reader_state == in_line) {
      if (mode == nc_skip) {
        mf_getc(ctx.text.bytes);  // the byte a peek left in place
        after_skip(ctx);
        return 0;
      }
      c = text_char(ctx, raw);
      if (c == kMacroStarted) {
        state.reader_state = in_macro;
        continue;
      }
      if (c == kEndOfLine || c == -1) {
        state.reader_state = need_line;
        if (c == -1) return -1;
        continue;
      }
      if (mode == nc_peek) step_back(ctx.text.bytes);
      break;
    }
    if (mode == nc_skip) {
      state.macro_pos++;
      after_skip(ctx);
      return 0;
    }
    c = macro_char(ctx, mode, raw);
    if (c != -1) break;
    state.reader_state = in_line;  // reading goes on after the call
  }
  state.idle_repeats = 0;
  if (mode == nc_get) after_get(ctx);
  return static_cast<int16_t>(c);
}

}  // namespace kantel
