#include "reader/track_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "base/byte_class.h"
#include "base/diag_codes.h"
#include "preproc/escapes.h"
#include "reader/line_index.h"

namespace kantel {

namespace {

constexpr int32_t kEnd = -1;                    // no further line
constexpr int32_t kNoPosition = kStepNotKnown;  // the line has no time position of its own
constexpr int32_t kNoMaster = -3;               // a sub-part line before any Master Part line
constexpr int32_t kReadOn = -4;                 // internal: go on with the next name

bool is_name_letter(int c) {
  return is_upper(c) || c == '?';
}
void step_back(MFile& f) {
  mf_seek(f, -1, 1);
}

[[noreturn, gnu::noinline, gnu::cold]] void read_too_much(TrackReader& ctx) {
  diag(ctx, err_total_text);
}

// Consumes the rest of the current line with its line feed; false at the end
// of the text. The rest of a line is mostly text the pass does not read, so the
// line feed is searched for, not read up to byte by byte.
inline bool skip_line(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  if (f.cur >= f.end) return false;
  const void* lf = std::memchr(f.buf.data() + f.cur, '\n', f.end - f.cur);
  if (lf == nullptr) {
    f.cur = f.end;
    return false;
  }
  f.cur = static_cast<size_t>(static_cast<const uint8_t*>(lf) - f.buf.data()) + 1;
  ctx.state.line_no++;
  return true;
}

// The runs of kLongEmptyRun or more line feeds in the text, in order.
void find_empty_runs(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  const MFile& f = ctx.text.bytes;
  state.empty_runs_found = true;
  const uint8_t* b = f.buf.data();
  size_t i = 0;
  while (i < f.end) {
    const void* lf = std::memchr(b + i, '\n', f.end - i);
    if (lf == nullptr) break;
    const size_t start = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b);
    size_t end = start;
    while (end < f.end && b[end] == '\n')
      ++end;
    if (end - start >= kLongEmptyRun) state.empty_runs.push_back({start, end});
    i = end;
  }
}

// At the start of a line: when empty lines follow, passes them all at once if
// they lie in a long run. A loop whose body spans many empty lines then
// costs no more on each repeat than one with none.
void pass_empty_lines(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  ReaderState& state = ctx.state;
  if (f.cur >= f.end || f.buf[f.cur] != '\n') return;
  if (!state.empty_runs_found) find_empty_runs(ctx);
  auto run = std::upper_bound(state.empty_runs.begin(), state.empty_runs.end(), f.cur,
                              [](size_t pos, const EmptyRun& r) { return pos < r.start; });
  if (run == state.empty_runs.begin() || (--run)->end <= f.cur) return;
  state.line_no += static_cast<int32_t>(run->end - f.cur);
  state.run_bytes_passed += run->end - f.cur;
  f.cur = run->end;
}

// The quoted file name of a marker line; false when the line ends first.
bool read_marker_name(TrackReader& ctx, std::string& name) {
  MFile& f = ctx.text.bytes;
  for (;;) {
    int c = mf_getc(f);
    if (c == '"') return true;
    bool pair = c == '\\' || kanji_lead_byte(ctx, c);
    if (pair) {
      name += static_cast<char>(c);
      c = mf_getc(f);
    }
    if (c == -1) return false;
    if (c == '\n') {
      step_back(f);
      return false;
    }
    name += static_cast<char>(c);
  }
}

}  // namespace

// A line marker "# n \"name\"" after its "#": from here on messages name
// that file and count its lines from n. Anything else leaves the marker state.
void read_marker(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  int c;
  do
    c = mf_getc(f);
  while (is_blank(c));
  if (c == -1) return;
  step_back(f);
  if (!is_digit(c)) return;
  uint32_t number = 0;  // its low 32 bits
  while (is_digit(c = mf_getc(f)))
    number = number * 10 + static_cast<uint32_t>(c - '0');
  if (c == -1) return;
  step_back(f);
  if (!is_blank(c)) return;
  do
    c = mf_getc(f);
  while (is_blank(c));
  if (c == -1) return;
  if (c != '"') {
    step_back(f);
    return;
  }
  std::string name;
  if (!read_marker_name(ctx, name)) return;
  ctx.state.marker_line = static_cast<int32_t>(number);
  ctx.state.marker_file = std::move(name);
  ctx.state.marker_at = ctx.state.line_no;
  ctx.state.line_base = ctx.state.marker_line - ctx.state.marker_at - 1;
  // Loops read the same markers again and again: each file is kept once.
  auto [it, added] = ctx.state.marker_index.try_emplace(
      *ctx.state.marker_file, static_cast<int32_t>(ctx.state.pass_markers.size()));
  if (added) ctx.state.pass_markers.push_back(ctx.state.marker_file);
  ctx.state.pass_marker = it->second;
}

namespace {

// Counts master_index up for one more Master Part line. Loops over lines of
// names alone record entries without delivering any text, so their number
// has a bound of its own.
void next_master_index(TrackReader& ctx) {
  if (ctx.state.master_index >= ctx.run.limits.master_lines) diag(ctx, err_master_lines);
  ctx.state.master_index++;
  // The table seldom grows: the call is saved for when it must.
  if (static_cast<size_t>(ctx.state.master_index) >= ctx.state.master_table.size())
    grow_master_table(ctx);
}

// Among the entries after master_index that belong to lines up to this one,
// the one of the latest line (the first of equal ones) becomes current, so
// that a sub-part follows Master Part lines that loops recorded more than once.
void look_ahead(ReaderState& state) {
  const auto& table = state.master_table;
  int32_t best = state.master_index;
  for (int32_t i = state.master_index + 1; i < static_cast<int32_t>(table.size()); ++i) {
    if (table[i].step < 0 || table[i].line > state.line_no) break;
    if (table[i].line > table[best].line) best = i;
  }
  state.master_index = best;
}

// A name of this letter was read. kReadOn to examine the next name, else the
// result of find_track_line.
int32_t matched_name(TrackReader& ctx, int digit) {
  ReaderState& state = ctx.state;
  if (ctx.cur_digit == 0) {
    if (digit != 0) {
      ctx.track_used[digit][ctx.cur_letter] = 1;
      return kReadOn;
    }
    next_master_index(ctx);
    state.master_table[state.master_index - 1] = {kNoPosition, state.line_no};
    state.master_table[state.master_index].step = kEnd;
    return kNoPosition;
  }
  if (digit == 0) {
    next_master_index(ctx);
    return kReadOn;
  }
  if (digit != ctx.cur_digit) return kReadOn;
  if (state.master_index == -1) return kNoMaster;
  if (state.loop_depth == 0) look_ahead(state);
  return state.master_table[state.master_index].step;
}

// An "=" line belongs to every track; a sub-part takes the step of the last
// Master Part line passed, and none before the first.
int32_t equals_line(TrackReader& ctx) {
  step_back(ctx.text.bytes);  // the "=" is the first character of the text
  if (ctx.cur_digit == 0 || ctx.state.master_index == -1) return kNoPosition;
  return ctx.state.master_table[ctx.state.master_index].step;
}

// Reads the line start and the names of one line. kReadOn when the line does
// not belong to this track, else the result of find_track_line.
int32_t scan_line(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  bool name_seen = false;  // a name was seen on this line
  for (;;) {
    int c = mf_getc(f);
    if (c == -1) return kEnd;
    if (c == '\n') {  // an empty line
      ctx.state.line_no++;
      name_seen = false;
      pass_empty_lines(ctx);
      pass_other_tracks(ctx);
      continue;
    }
    if (!name_seen) {
      // Only the first byte of a line marks a marker, a definition or an "=" line.
      if (c == '#') {
        read_marker(ctx);
        return kReadOn;
      }
      if (c == '$') return kReadOn;
      if (c == '=') return equals_line(ctx);
    }
    int digit = 0;
    if (is_digit(c)) {
      digit = c - '0';
      c = mf_getc(f);
      if (!is_name_letter(c)) diag(ctx, err_track_name_illegal);
    } else if (!is_name_letter(c)) {
      if (!name_seen) diag(ctx, err_track_name_illegal);
      return kReadOn;  // the names end without naming this track
    }
    name_seen = true;
    if (c != '?' && c - 'A' != ctx.cur_letter) continue;
    int32_t r = matched_name(ctx, digit);
    if (r != kReadOn) return r;
  }
}

// The next line of the current track: -1 at the end, -2 for a line without a
// time position, -3 for a sub-part line before its Master Part, otherwise the
// line's time position. The text is left right after the matching name.
int32_t find_track_line(TrackReader& ctx) {
  if (ctx.cur_letter == 0 && ctx.cur_digit == 0 && !ctx.state.prescan_done) index_lines(ctx);
  for (;;) {
    // Away from the start of the text we stand inside the line just read or rejected.
    if (mf_pos(ctx.text.bytes) != 0 && !skip_line(ctx)) return kEnd;
    pass_other_tracks(ctx);
    int32_t r = scan_line(ctx);
    if (r != kReadOn) return r;
  }
}

// Consumes the names after the matching one: 0 when text follows, -1 when
// the line has none.
int16_t skip_names(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  for (;;) {
    int c = mf_getc(f);
    if (c == '=') {
      step_back(f);
      return 0;
    }
    if (c == -1) return -1;
    if (c == '\n') {
      step_back(f);
      return -1;
    }
    if (is_blank(c) || c == '|') return 0;
    if (!is_name_letter(c) && !is_digit(c)) diag(ctx, err_track_name_illegal);
  }
}

}  // namespace

void begin_reader_run(TrackReader& reader) {
  reader.state.master_table.assign(1024, MasterEntry{-1, 0});
}

void begin_track_pass(TrackReader& reader, int letter, int digit) {
  ReaderState& state = reader.state;
  reader.cur_letter = static_cast<int16_t>(letter);
  reader.cur_digit = static_cast<int16_t>(digit);
  mf_seek(reader.text.bytes, 0, 0);
  if (digit != 0) {
    state.master_index = -1;
    return;
  }
  state.master_index = 0;
  for (MasterEntry& entry : state.master_table)
    entry.step = -1;
  state.line_step = -1;
}

void begin_reader_pass(TrackReader& ctx) {
  ctx.state.line_no = 1;
  ctx.state.marker_file.reset();
  ctx.state.pass_markers.assign(1, std::nullopt);
  ctx.state.marker_index.clear();
  ctx.state.pass_marker = 0;
  ctx.state.got_any = false;
  ctx.state.loop_depth = 0;
  ReaderState& state = ctx.state;
  // Bar lines a pass passed without compiling a track belong to none.
  if (state.bars_read) state.bars_read->clear();
  state.bars_seen.clear();
  state.line_base = 0;
  state.run_read += state.pass_read + state.delivered;
  state.pass_read = 0;
  state.delivered = 0;
  // The characters got have a bound of their own; the lines passed over are
  // checked together with them.
  state.pass_budget = ctx.run.limits.total_text - state.run_read;
  state.delivered_limit = std::min(ctx.run.limits.track_text, state.pass_budget);
  // A step found by the previous pass but never applied belongs to that track.
  ctx.state.line_step = -1;
}

void grow_master_table(TrackReader& ctx) {
  auto& table = ctx.state.master_table;
  size_t needed = static_cast<size_t>(ctx.state.master_index) + 1;
  if (needed <= table.size()) return;
  size_t cap = std::max(needed - 1 + kMasterGrowStep, table.size() + table.size() / 2);
  try {
    table.resize(cap, MasterEntry{kEnd, 0});
  } catch (const std::bad_alloc&) {
    diag(ctx, err_memory_insufficient);
  }
}

void count_passed(TrackReader& ctx, size_t bytes) {
  ReaderState& state = ctx.state;
  state.pass_read += 1 + static_cast<int64_t>(bytes >> 2);
  if (state.pass_read + state.delivered > state.pass_budget) [[unlikely]]
    read_too_much(ctx);
}

// The text passed over on the way to the next line counts towards the run's
// bound on reading, less the runs of empty lines passed at once.
int16_t start_next_line(TrackReader& ctx) {
  const auto from = static_cast<size_t>(mf_pos(ctx.text.bytes));
  const size_t runs_before = ctx.state.run_bytes_passed;
  int16_t result = 0;
  for (;;) {
    int32_t r = find_track_line(ctx);
    if (r == kEnd) {
      result = -1;
      break;
    }
    if (r == kNoMaster) diag(ctx, err_master_part_not_found);
    if (r != kNoPosition) ctx.state.line_step = r;
    if (skip_names(ctx) == 0) break;
  }
  const auto to = static_cast<size_t>(mf_pos(ctx.text.bytes));
  const size_t runs = ctx.state.run_bytes_passed - runs_before;
  count_passed(ctx, to > from + runs ? to - from - runs : 0);
  return result;
}

}  // namespace kantel
