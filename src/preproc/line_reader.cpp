#include "preproc/line_reader.h"

#include <algorithm>
#include <cstring>

#include "base/run_messages.h"
#include "preproc/escapes.h"
#include "preproc/line_stop.h"
#include "preproc/messages.h"

namespace kantel {

namespace {

constexpr int kGrowStep = 80;

// With the NUL that ends every physical line in the buffer (and may stand
// inside one), these are the bytes that start a comment, a string or a
// continuation.
constexpr const char* kLineSpecialBytes = ";/\\\"";

uint8_t byte_at(const std::string& s, size_t pos) {
  return static_cast<uint8_t>(s[pos]);
}

// Stores one byte of a physical line, growing the buffer by a step when it is
// full.
bool store(LineReader& reader, size_t i, char c) {
  if (i >= reader.cap) {
    reader.cap = i + kGrowStep;
    reader.buf.resize(reader.cap);
  }
  reader.buf[i] = c;
  return true;
}

// A line number past the last one a message can show would give every later
// line a wrong number, so such a file is refused.
void count_line(Run& ctx, LineReader& reader) {
  if (reader.line == kMaxLineNumber) line_error(ctx, kTooManyLines, reader);
  ++reader.line;
}

// A backslash that ends the line at `at` is replaced by the next physical
// line; the line owes one empty line for it.
int join_next_line(Run& ctx, LineReader& reader, size_t at) {
  int r = read_physical_line(ctx, reader, at);
  if (r == -1) return -1;
  if (r == 0) line_error(ctx, kNoContinuedLine, reader);
  ++reader.pending_empty;
  return 1;
}

// Converts the escape whose backslash is at p, moving p past it. Returns the
// byte, or -1 for "\x" without a hexadecimal digit or a backslash at the end.
int convert_escape(const std::string& b, size_t& p) {
  int c = byte_at(b, ++p);
  if (c == 'x') {
    int value = 0, digits = 0;
    for (++p; digits < 2 && is_hex(byte_at(b, p)); ++p, ++digits) {
      int d = byte_at(b, p);
      value = value * 16 + (is_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    return digits > 0 ? value : -1;
  }
  if (is_octal(c)) {
    int value = 0;
    for (int digits = 0; digits < 3 && is_octal(byte_at(b, p)); ++p, ++digits)
      value = value * 8 + (byte_at(b, p) - '0');
    return value & 0xFF;
  }
  if (c == 0) return -1;
  ++p;
  return escape_char(c);
}

// Rewrites the physical line in reader.buf into the logical line: comments and
// leading white space go, continuation lines are joined, string literals are
// checked and kept as written.
int compact_line(Run& ctx, LineReader& reader) {
  std::string& b = reader.buf;
  size_t p = 0, w = 0;
  bool at_start = true;
  for (;;) {
    if (reader.comment_line == 0 && !at_start) {
      // Most bytes of a line are copied as they are; only these start a
      // comment, a string, a continuation or the end.
      const size_t q = p + std::strcspn(&b[p], kLineSpecialBytes);
      if (w != p) std::memmove(&b[w], &b[p], q - p);
      if (reader.positions) note_kept(*reader.positions, w, p, q - p);
      w += q - p;
      p = q;
    }
    int c = byte_at(b, p);
    if (reader.comment_line != 0) {
      if (c == '*' && b[p + 1] == '/') {
        p += 2;
        reader.comment_line = 0;
        continue;
      }
      if (c != 0) {
        ++p;
        continue;
      }
    } else if (at_start && is_white(c)) {
      if (!reader.classic) {
        ++p;
        continue;
      }
      b[w] = 0;  // in the older handling an indented line is empty
      return 1;
    } else if (c == ';') {
      b[w] = 0;
      return 1;
    } else if (c == '/' && b[p + 1] == '*') {
      p += 2;
      reader.comment_line = reader.line;
      continue;
    } else if (c == '\\' && b[p + 1] == 0) {
      if (join_next_line(ctx, reader, p) < 0) return -1;
      continue;
    } else if (c == '"') {
      int32_t quote = scan_string(ctx, reader, p + 1, false, true);
      if (quote < 0) line_error(ctx, kStringNotClosed, reader);
      if (reader.positions) note_kept(*reader.positions, w, p, static_cast<size_t>(quote) - p);
      while (p < static_cast<size_t>(quote))
        b[w++] = b[p++];
    }
    if (reader.positions) note_kept(*reader.positions, w, p, 1);
    b[w++] = b[p++];
    at_start = false;
    if (b[w - 1] == 0) return 1;
  }
}

}  // namespace

size_t skip_white(const std::string& s, size_t pos) {
  while (is_white(byte_at(s, pos)))
    ++pos;
  return pos;
}

// The lengths of the physical lines from `from` to `to`, each with its line
// feed. Places count every byte of a file, so the bytes after a Ctrl-Z and a
// last line of carriage returns alone, which hold no text, are lines too.
static void record_line_lengths(std::vector<uint32_t>& lengths, const uint8_t* from,
                                const uint8_t* to) {
  while (from < to) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(from, '\n', to - from));
    const uint8_t* next = lf ? lf + 1 : to;
    lengths.push_back(static_cast<uint32_t>(next - from));
    from = next;
  }
}

// Makes room in reader.buf up to index `last`. A line that grows by joined
// lines grows the buffer by half again, so a long logical line costs no
// more than a few copies of itself.
bool make_room(LineReader& reader, size_t last) {
  if (last < reader.cap) return true;
  reader.cap = std::max(last + kGrowStep, reader.cap + reader.cap / 2);
  reader.buf.resize(reader.cap);
  return true;
}

int read_physical_line(Run& ctx, LineReader& reader, size_t start) {
  MFile& in = *reader.stream;
  // The line is the bytes up to the line feed, or up to a Ctrl-Z, which ends
  // the file (whatever follows it is not text), or up to the end.
  const size_t line_at = std::min(in.cur, in.end);
  const uint8_t* from = in.buf.data() + line_at;
  const uint8_t* end = in.buf.data() + in.end;
  const auto* lf = static_cast<const uint8_t*>(std::memchr(from, '\n', end - from));
  const uint8_t* stop = lf ? lf : end;
  if (const void* ctrl_z = std::memchr(from, 26, stop - from)) {
    stop = static_cast<const uint8_t*>(ctrl_z);
    lf = nullptr;
  }
  // Carriage returns are dropped.
  const size_t n = static_cast<size_t>(stop - from);
  const bool has_cr = std::memchr(from, '\r', n) != nullptr;  // rare: searched for, not counted
  const size_t kept = has_cr ? n - static_cast<size_t>(std::count(from, stop, '\r')) : n;
  if (!make_room(reader, start + kept)) return -1;
  char* to = reader.buf.data() + start;
  if (kept == n) {
    std::memcpy(to, from, n);
  } else {
    std::copy_if(from, stop, to, [](uint8_t c) { return c != '\r'; });
  }
  to[kept] = 0;
  in.cur = lf ? static_cast<size_t>(lf - in.buf.data()) + 1 : std::max(in.cur, in.end);
  if (reader.positions && reader.positions->line_lengths)
    record_line_lengths(*reader.positions->line_lengths, from, in.buf.data() + in.cur);
  if (!lf && kept == 0) return 0;  // the end of the file, and no byte of a line
  count_line(ctx, reader);
  if (reader.positions) note_physical_line(*reader.positions, start, from, stop);
  return 1;
}

bool take_plain_line(Run& ctx, LineReader& reader, std::string_view& line) {
  if (reader.positions || reader.pending_empty > 0 || reader.comment_line != 0) return false;
  MFile& in = *reader.stream;
  if (in.cur >= in.end) return false;
  const uint8_t* from = in.buf.data() + in.cur;
  const uint8_t first = *from;
  if (first == '#' || (first != '\n' && is_white(first))) return false;
  const uint8_t* stop = find_line_stop(from, in.buf.data() + in.end);
  if (stop == in.buf.data() + in.end || *stop != '\n') return false;
  in.cur = static_cast<size_t>(stop - in.buf.data()) + 1;
  count_line(ctx, reader);
  line = {reinterpret_cast<const char*>(from), static_cast<size_t>(stop - from)};
  return true;
}

int read_logical_line(Run& ctx, LineReader& reader) {
  if (reader.positions) begin_logical_line(*reader.positions);
  if (reader.pending_empty > 0) {
    --reader.pending_empty;
    return store(reader, 0, 0) ? 1 : -1;
  }
  int r = read_physical_line(ctx, reader, 0);
  if (r == -1) return -1;
  if (r == 0) {
    if (reader.comment_line != 0 && !reader.classic) {
      reader.line = reader.comment_line;
      line_error(ctx, kCommentNotClosed, reader);
    }
    return 0;
  }
  return compact_line(ctx, reader);
}

int32_t scan_string(Run& ctx, LineReader& reader, size_t text, bool convert, bool join_lines) {
  std::string& b = reader.buf;
  size_t p = text, w = text;
  for (;;) {
    int c = byte_at(b, p);
    if (c == 0) return -1;
    if (c == '"') {
      if (convert) b[w] = 0;
      return static_cast<int32_t>(p);
    }
    if (c == '\\' && convert) {
      int value = convert_escape(b, p);
      if (value < 0) return -1;
      b[w++] = static_cast<char>(value);
      continue;
    }
    if (c == '\\') {
      if (b[p + 1] != 0) {
        p += 2;  // an escaped quote does not end the string
        continue;
      }
      if (!join_lines) return -1;
      if (join_next_line(ctx, reader, p) < 0) no_memory_error(ctx);
      continue;
    }
    // The second byte of a double-byte character is never a quote or an escape.
    size_t width = reader.kanji && is_lead_byte(c) ? 2 : 1;
    if (width == 2 && b[p + 1] == 0) return -1;
    for (size_t k = 0; k < width; ++k, ++p, ++w)
      if (convert) b[w] = b[p];
  }
}

// The column where the logical line's text on the line named begins (for a
// directive, its "#"); 0 when the positions are not kept.
static int32_t line_column(const LineReader& reader) {
  if (!reader.positions) return 0;
  for (const std::vector<LineSpan>* spans : {&reader.positions->kept, &reader.positions->raw})
    for (const LineSpan& s : *spans)
      if (s.line == reader.line) return s.column;
  return 0;
}

void line_error(Run& ctx, Code code, const std::string& message, const LineReader& reader) {
  const std::string* name = reader.marker_name ? &*reader.marker_name : reader.file_name;
  const bool worded =
      report(ctx, false, code, std::string(bare_text(message)),
             name && !name->empty() ? *name : ctx.source_name, reader.line, line_column(reader));
  if (worded) {
    ctx.msg_buf += message;
    ctx.msg_buf += " in line " + std::to_string(reader.line) + ".";
    if (name) ctx.msg_buf += " <" + *name + ">";
    ctx.msg_buf += "\n";
  }
  fatal(ctx);
}

void no_memory_error(Run& ctx) {
  if (report(ctx, false, kNoMemory.code, "Cannot allocate memory while reading input lines"))
    ctx.msg_buf += kNoMemory.text;
  fatal(ctx);
}

}  // namespace kantel
