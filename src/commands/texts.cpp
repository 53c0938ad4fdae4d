// Quoted strings, the track title after "C" and the text meta events of "W".
#include "commands/texts.h"

#include "commands/args.h"
#include "preproc/escapes.h"

namespace kantel {

static int16_t raw_get(TrackReader& reader) {
  return next_char(reader, nc_get, 1);
}
static int16_t raw_peek(TrackReader& reader) {
  return next_char(reader, nc_peek, 1);
}
static void raw_skip(TrackReader& reader) {
  next_char(reader, nc_skip, 1);
}

static int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static int octal_digit(int c) {
  return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Up to `count` more digits of a numeric escape, each taken only when it is
// a digit of the base.
static int more_digits(TrackReader& reader, int value, int count, int base, int (*digit)(int)) {
  for (int i = 0; i < count; ++i) {
    int d = digit(raw_peek(reader));
    if (d < 0) break;
    raw_skip(reader);
    value = value * base + d;
  }
  return value & 0xFF;
}

// The byte of an escape sequence, its backslash consumed; -1 when the text
// ends after the backslash.
static int escape_byte(TrackReader& reader) {
  int c = raw_get(reader);
  if (c == -1) return -1;
  if (c == 'x') return more_digits(reader, 0, 2, 16, hex_digit);
  if (octal_digit(c) >= 0) return more_digits(reader, octal_digit(c), 2, 8, octal_digit);
  return escape_char(c);
}

int read_string(TrackReader& reader, std::string& buf, int max) {
  if (peek_char(reader) != '"') return -1;
  skip_char(reader);
  buf.clear();
  auto count = [&buf] { return static_cast<int>(buf.size()); };
  while (count() < max) {
    int c = raw_get(reader);
    if (c == '"') {
      // "ab" + "cd" reads on in the same buffer.
      if (!skip_if(reader, '+')) return count();
      if (get_char(reader) != '"') diag(reader, err_string_concatenation_illegal);
      continue;
    }
    bool escaped = c == '\\';
    if (escaped) c = escape_byte(reader);
    if (c == -1) return count();
    buf.push_back(static_cast<char>(c));
    // An escaped byte never begins a double-byte character.
    if (!escaped && kanji_lead_byte(reader, c)) {
      if (count() == max) return max;
      int trail = raw_get(reader);  // stored unexamined, even a quote or a backslash
      if (trail == -1) return count();
      buf.push_back(static_cast<char>(trail));
    }
  }
  return max;
}

void write_text_meta(EventWriter& writer, int type, const std::string& text) {
  MFile& f = *writer.fp;
  size_t length = std::min(text.find('\0'), text.size());
  mf_putc(0xFF, f);
  mf_putc(type, f);
  write_vlq(f, static_cast<uint32_t>(length));
  for (size_t i = 0; i < length; ++i)
    mf_putc(static_cast<uint8_t>(text[i]), f);
  forget_status(writer);
  put_delta(writer, f, 0);
}

void read_title(TrackReader& reader, EventWriter& writer, std::string& track_title) {
  std::string title;
  int n = read_string(reader, title, 257);
  if (n == -1) return;  // no title: the old one stays
  if (n == 257) diag(reader, err_track_name_too_long);
  title.resize(std::min(title.find('\0'), title.size()));
  track_title = title;
  write_text_meta(writer, 3, title);
}

struct TextType {
  char letter;  // after "W"
  int type;     // meta event type
};

constexpr TextType kTextTypes[] = {
    {'T', 1},  // text
    {'I', 4},  // instrument name
    {'L', 5},  // lyric
    {'M', 6},  // marker
    {'C', 7},  // cue point
};

void cmd_text(TrackCompiler& ctx) {
  int letter = get_char(ctx.reader);
  int type = -1;
  for (const TextType& t : kTextTypes)
    if (t.letter == letter) type = t.type;
  if (type == -1) diag(ctx, err_command_w_wrong);
  std::string text;
  int n = read_string(ctx.reader, text, 257);
  if (n == -1) diag(ctx, err_command_w_wrong);
  if (n == 257) diag(ctx, err_text_too_long);
  write_text_meta(ctx.writer, type, text);
}

}  // namespace kantel
