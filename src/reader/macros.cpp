#include "reader/macros.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/byte_class.h"
#include "base/byte_scan.h"
#include "base/diag_codes.h"
#include "preproc/escapes.h"
#include "reader/track_lines.h"

namespace kantel {

namespace {

// Bytes that unrolling may read for one definition: far beyond any score,
// and reached in moments by nested loops that write out little or nothing.
constexpr int32_t kUnrollBudget = 1 << 22;

// A byte that takes the byte after it along inside a string.
bool takes_next(TrackReader& ctx, int c) {
  return c == '\\' || kanji_lead_byte(ctx, c);
}

// A macro text has a bound of its own: every call of the macro copies it
// into the track. The blanks that part the name from the text (which the
// stream skips) are not counted, so that a text as long as the bound fits.
struct TextBound {
  TrackReader& ctx;
  size_t bytes;  // the bound, with the text's leading blanks added
};

TextBound text_bound(TrackReader& ctx, const std::string& text) {
  const size_t lead = std::min(text.find_first_not_of(" \t"), text.size());
  return {ctx, static_cast<size_t>(ctx.run.limits.macro_text) + lead};
}

// Appends a byte to a macro text.
void put_byte(const TextBound& bound, std::string& text, int c) {
  if (text.size() >= bound.bytes) diag(bound.ctx, err_macro_too_long);
  text.push_back(static_cast<char>(c));
}

void put_text(const TextBound& bound, std::string& text, const std::string& more) {
  if (text.size() + more.size() > bound.bytes) diag(bound.ctx, err_macro_too_long);
  text += more;
}

// Where each byte of a macro text came from, kept beside the text by a run
// that keeps positions; every operation on it is skipped when it is null.
using Origins = std::vector<uint32_t>;

void put_origin(Origins* origin, uint32_t at) {
  if (origin) origin->push_back(at);
}

// The bytes of the definition line after the name; the line feed is left
// for the scan of the lines. `origin` gets each byte's offset in the text.
std::string read_raw_body(TrackReader& ctx, Origins* origin) {
  MFile& f = ctx.text.bytes;
  std::string body;
  bool in_string = false;
  TextBound bound{ctx, static_cast<size_t>(ctx.run.limits.macro_text)};
  bool leading = true;  // only blanks so far
  for (;;) {
    int c = mf_getc(f);
    if (c == -1) return body;
    if (c == '\n') {
      mf_seek(f, -1, 1);
      return body;
    }
    leading = leading && (c == ' ' || c == '\t');
    if (leading) ++bound.bytes;
    put_byte(bound, body, c);
    put_origin(origin, static_cast<uint32_t>(mf_pos(f) - 1));
    if (c == '"') {
      in_string = !in_string;
    } else if (in_string && takes_next(ctx, c)) {
      int next = mf_getc(f);
      if (next == -1 || next == '\n') diag(ctx, err_string_end_missing_in_macro);
      put_byte(bound, body, next);
      put_origin(origin, static_cast<uint32_t>(mf_pos(f) - 1));
    }
  }
}

// Writes out the loops of one body. Every pass of a loop is copied again,
// so the work is bounded as well as the length of the result.
class Unroller {
 public:
  Unroller(TrackReader& ctx, const std::string& src, const Origins* src_origin = nullptr,
           Origins* out_origin = nullptr)
      : ctx_(ctx),
        src_(src),
        src_origin_(src_origin),
        out_origin_(out_origin),
        bound_(text_bound(ctx, src)) {}

  std::string run() {
    for (;;) {
      int c = next();
      if (c == 0) {
        if (depth_ > 0) diag(ctx_, err_loop_end_missing_in_macro);
        return out_;
      }
      if (in_string_) {
        copy_in_string(c);
        continue;
      }
      switch (c) {
        case '"':
          in_string_ = true;
          put(c);
          break;
        case '[':
          if (depth_ == kMaxLoops) diag(ctx_, err_loop_nest_too_deep_in_macro);
          loops_[depth_++] = {pos_, -1};
          break;
        case ']':
          close_loop();
          break;
        case ':':
        case '/':
          loop_exit(c);
          break;
        default:
          put(c);
      }
    }
  }

 private:
  struct Loop {
    size_t pos;     // index in the body after the "["
    int32_t count;  // -1 on the first pass, then passes still to run
  };

  // The next byte of the body; a NUL, or the end, ends it.
  int next() {
    if (++work_ > kUnrollBudget) diag(ctx_, err_macro_loop_work);
    return pos_ < src_.size() ? static_cast<uint8_t>(src_[pos_++]) : 0;
  }
  int peek() const { return pos_ < src_.size() ? static_cast<uint8_t>(src_[pos_]) : 0; }

  // Writes out the byte just read, with its origin.
  void put(int c) {
    put_byte(bound_, out_, c);
    if (out_origin_) out_origin_->push_back((*src_origin_)[pos_ - 1]);
  }

  void copy_in_string(int c) {
    put(c);
    if (c == '"') {
      in_string_ = false;
    } else if (takes_next(ctx_, c) && peek() != 0) {
      put(next());
    }
  }

  int32_t read_count() {
    int64_t n = 0;
    while (is_digit(peek())) {
      n = n * 10 + (next() - '0');
      if (n > kMaxLoopCount) diag(ctx_, err_macro_loop_count);
    }
    return static_cast<int32_t>(n);
  }

  void close_loop() {
    if (depth_ == 0) diag(ctx_, err_loop_start_missing_in_macro);
    int32_t n = read_count();
    if (n == 0) n = 2;
    Loop& loop = loops_[depth_ - 1];
    if (loop.count == -1) loop.count = n;
    if (--loop.count == 0)
      depth_--;
    else
      pos_ = loop.pos;
  }

  // On the last pass ":" skips to the end of the loop.
  void loop_exit(int c) {
    if (depth_ == 0) diag(ctx_, err_loop_exit_outside_loop);
    if (loops_[depth_ - 1].count != 1) return;
    if (c == '/') diag_warn(ctx_, warn_slash_loop_exit);
    int nest = 0;
    bool in_string = false;
    for (;;) {
      int b = next();
      if (b == 0) diag(ctx_, err_loop_end_missing_in_macro);
      if (in_string) {
        if (b == '"') {
          in_string = false;
        } else if (takes_next(ctx_, b)) {
          if (next() == 0) diag(ctx_, err_loop_end_missing_in_macro);
        }
      } else if (b == '"') {
        in_string = true;
      } else if (b == '[') {
        nest++;
      } else if (b == ']') {
        read_count();
        if (nest-- == 0) break;
      }
    }
    depth_--;
  }

  TrackReader& ctx_;
  const std::string& src_;
  const Origins* src_origin_;  // where each byte of src_ came from; null when not kept
  Origins* out_origin_;        // where each byte of out_ came from; null when not kept
  TextBound bound_;            // of out_
  std::string out_;
  size_t pos_ = 0;
  bool in_string_ = false;
  int depth_ = 0;
  Loop loops_[kMaxLoops] = {};
  int32_t work_ = 0;
};

// "$", an optional digit and a letter inside a body: the text of that
// macro as it stands now.
void insert_call(const TextBound& bound, const std::string& body, size_t& i, int slot,
                 std::string& out, Origins* origin) {
  TrackReader& ctx = bound.ctx;
  auto at = [&](size_t k) { return k < body.size() ? static_cast<uint8_t>(body[k]) : 0; };
  int c = at(i++);
  int base = 0;
  if (is_digit(c)) {
    base = 26 * (c - '0');
    c = at(i++);
  }
  if (!is_lower(c)) diag(ctx, err_macro_call_wrong_in_macro);
  int called = base + (c - 'a');
  if (!ctx.state.macro_table[called]) diag(ctx, err_undefined_macro_in_macro);
  if (called == slot) diag(ctx, err_recursive_macro_call);
  put_text(bound, out, *ctx.state.macro_table[called]);
  if (origin) {
    const Origins& inserted = ctx.state.macro_origin[called];
    origin->insert(origin->end(), inserted.begin(), inserted.end());
  }
}

// The unrolled body with the texts of the macros it calls; `body_origin`
// where each byte of the body came from, null when not kept.
void store_final_text(TrackReader& ctx, int slot, const std::string& body,
                      const Origins* body_origin) {
  auto& text = ctx.state.macro_table[slot];
  text.emplace();  // an earlier definition of the slot is replaced
  // The origins are built aside: a call may insert the slot's earlier text.
  Origins origin;
  Origins* kept = body_origin ? &origin : nullptr;
  const TextBound bound = text_bound(ctx, body);
  auto copy = [&](size_t k) {
    put_byte(bound, *text, body[k]);
    if (kept) kept->push_back((*body_origin)[k]);
  };
  bool in_string = false;
  for (size_t i = 0; i < body.size();) {
    int c = static_cast<uint8_t>(body[i++]);
    if (c == '"') {
      in_string = !in_string;
      copy(i - 1);
    } else if (in_string) {
      copy(i - 1);
      if (takes_next(ctx, c) && i < body.size()) copy(i++);
    } else if (c == '$') {
      insert_call(bound, body, i, slot, *text, kept);
    } else {
      copy(i - 1);
    }
  }
  if (kept) ctx.state.macro_origin[slot] = std::move(origin);
}

}  // namespace

void alloc_macros(TrackReader& ctx) {
  for (auto& slot : ctx.state.macro_table)
    slot.reset();
  ctx.state.macros_allocated = true;
}

std::string unroll_loops(TrackReader& ctx, const std::string& src) {
  return Unroller(ctx, src).run();
}

void define_macro(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  int c = mf_getc(f);
  int slot = 0;
  if (is_digit(c)) {
    slot = 26 * (c - '0');
    c = mf_getc(f);
  }
  if (!is_lower(c)) diag(ctx, err_macro_name_wrong);
  slot += c - 'a';
  ctx.state.macro_line[slot] = ctx.state.line_no;
  try {
    Origins raw_origin, unrolled_origin;
    const bool keep = ctx.state.track_positions;
    std::string raw = read_raw_body(ctx, keep ? &raw_origin : nullptr);
    std::string unrolled =
        Unroller(ctx, raw, keep ? &raw_origin : nullptr, keep ? &unrolled_origin : nullptr).run();
    store_final_text(ctx, slot, unrolled, keep ? &unrolled_origin : nullptr);
  } catch (const std::bad_alloc&) {
    diag(ctx, err_memory_insufficient);
  }
}

// The first line at or after the line start `from` that begins with "$" or
// "#"; the end of the text when none does.
static size_t next_definition_or_marker(const MFile& f, size_t from) {
  const uint8_t* text = f.buf.data();
  const uint8_t* end = text + f.end;
  for (const uint8_t* p = text + from;; ++p) {
    p = find_either(p, end, '$', '#');
    if (p == end || p == text + from || p[-1] == '\n') return static_cast<size_t>(p - text);
  }
}

void collect_macros(TrackReader& ctx) {
  MFile& f = ctx.text.bytes;
  ReaderState& state = ctx.state;
  state.marker_file.reset();
  state.line_base = 0;
  state.line_no = 0;
  for (;;) {
    // The lines before the next definition or marker hold nothing to
    // collect: they are passed at once, and counted.
    const size_t from = std::min(f.cur, f.end);
    const size_t at = next_definition_or_marker(f, from);
    f.cur = at;
    if (at == f.end) return;  // no line is left to number
    state.line_no += static_cast<int32_t>(count_byte(f.buf.data() + from, f.buf.data() + at, '\n'));
    state.line_no++;
    int c = mf_getc(f);
    // Markers are followed, so that a message names the source line.
    if (c == '$')
      define_macro(ctx);
    else
      read_marker(ctx);
    // On to the next line: its line feed is searched for, not read up to.
    const size_t rest = std::min(f.cur, f.end);
    const void* lf = std::memchr(f.buf.data() + rest, '\n', f.end - rest);
    if (lf == nullptr) {
      f.cur = std::max(f.cur, f.end);
      return;
    }
    f.cur = static_cast<size_t>(static_cast<const uint8_t*>(lf) - f.buf.data()) + 1;
  }
}

void free_macros(TrackReader& ctx) {
  for (auto& slot : ctx.state.macro_table)
    slot.reset();
  for (auto& origin : ctx.state.macro_origin)
    origin.clear();
  ctx.state.macros_allocated = false;
}

}  // namespace kantel
