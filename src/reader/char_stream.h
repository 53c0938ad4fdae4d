// The character stream of the current track: separators skipped, loops
// repeated, macro calls expanded. -1 is the end of the track's text.
#pragma once

#include <array>
#include <cstdint>

#include "base/limits.h"
#include "reader/track_lines.h"
#include "reader/track_reader.h"

namespace kantel {

enum NextCharMode : int16_t {
  nc_reset = -1,  // back to need_line; returns 0
  nc_get = 0,     // next character, consumed
  nc_peek = 1,    // next character, not consumed
  nc_skip = 2,    // consume the character just peeked
};

/// The whole stream: every mode, every state. next_char takes the common
/// case itself and leaves the rest to this.
int16_t next_char_stream(TrackReader& ctx, int16_t mode, int16_t raw);

[[noreturn]] void text_repeated_too_often(TrackReader& ctx);
/// The compiler's time bookkeeping for the character just got, as the stream
/// at work.
void record_got_line_time(TrackReader& ctx);
/// Where the character just got stands when it came from a macro text.
void record_macro_got_ref(TrackReader& ctx);
/// Where the character just got stands, for a run that keeps positions:
/// taken for every character, so the common case is inline.
inline void record_got_ref(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  if (state.reader_state == in_macro) return record_macro_got_ref(ctx);
  state.got_ref = {static_cast<uint32_t>(mf_pos(ctx.text.bytes) - 1), kNoOffset};
}

/// Where a character that a command takes (gets, or skips after a peek)
/// stands in the source: the messages of the command name that line. A
/// character only peeked at is not the command's, and may stand lines later.
inline void note_position(ReaderState& state) {
  state.got_any = true;
  state.got_line = state.line_no + state.line_base;
  state.got_marker = state.pass_marker;
}

/// After a skip: the character a peek left is the command's now.
inline void after_skip(TrackReader& ctx) {
  note_position(ctx.state);
  if (ctx.state.track_positions) record_got_ref(ctx);
}

/// After a get: the count of characters delivered, where the character
/// stands, and the track's time bookkeeping.
inline void after_get(TrackReader& ctx) {
  ReaderState& state = ctx.state;
  if (++state.delivered > state.delivered_limit) text_repeated_too_often(ctx);
  note_position(state);
  if (state.track_positions) record_got_ref(ctx);
  if (line_time_pending(ctx)) record_got_line_time(ctx);
}

/// Bytes of a track line that the stream hands on as they are: everything
/// but the separators, the line feed, the loop brackets and exits and "$".
/// Two bit masks rather than a table: every character waits for this test,
/// and a shift answers sooner than a load.
constexpr uint64_t stream_byte_mask(bool high) {
  uint64_t mask = 0;
  for (unsigned char c : {' ', '\t', '|', '\n', '[', ']', ':', '/', '$'})
    if ((c >= 64) == high) mask |= uint64_t{1} << (c & 63);
  return mask;
}
constexpr uint64_t kSpecialLow = stream_byte_mask(false);
constexpr uint64_t kSpecialHigh = stream_byte_mask(true);

constexpr bool plain_byte(unsigned c) {
  const uint64_t special = c < 64 ? kSpecialLow : kSpecialHigh;
  return c >= 128 || ((special >> (c & 63)) & 1) == 0;
}

/// `raw` 1 returns every byte of the line unchanged (string literals).
/// A plain byte of the current line, the byte a peek left, is taken here
/// without the stream's machinery: this runs for every character of every
/// track pass.
inline int16_t next_char(TrackReader& ctx, int16_t mode, int16_t raw = 0) {
  ReaderState& state = ctx.state;
  if (state.reader_state == in_line) {
    MFile& f = ctx.text.bytes;
    if (mode == nc_skip) {
      mf_getc(f);  // the byte a peek left in place
      after_skip(ctx);
      return 0;
    }
    if ((mode == nc_get || mode == nc_peek) && !raw && f.cur < f.end) {
      size_t at = f.cur;
      // Blanks before a plain byte (after a number, mostly) pass here as the
      // stream would pass them: nothing but the position notes them.
      if (!plain_byte(f.buf[at]))
        while ((f.buf[at] == ' ' || f.buf[at] == '\t') && at + 1 < f.end)
          ++at;
      if (plain_byte(f.buf[at])) {
        const int16_t c = f.buf[at];
        state.idle_repeats = 0;
        f.cur = at;
        if (mode == nc_get) {
          ++f.cur;
          after_get(ctx);
        }
        return c;
      }
    }
  }
  return next_char_stream(ctx, mode, raw);
}

/// Decimal digits at the stream's place in the line, standing plain: the
/// first of them 1 to 9, and after them (and any blanks) a plain byte that
/// is no digit, "+" or "-", so that nothing can continue the number. They
/// are taken as peeks and skips one by one would take them (the blanks after
/// them passed), and `value` holds them in 16 bits with wrap-around. False
/// when they do not stand so, or in a run that keeps positions: then nothing
/// has moved.
inline bool take_plain_decimal(TrackReader& ctx, int16_t& value) {
  ReaderState& state = ctx.state;
  MFile& f = ctx.text.bytes;
  if (state.reader_state != in_line || state.track_positions || f.cur >= f.end) return false;
  const uint8_t* text = f.buf.data();
  size_t at = f.cur;
  if (text[at] < '1' || text[at] > '9') return false;
  uint16_t n = 0;
  for (; at < f.end && text[at] >= '0' && text[at] <= '9'; ++at)
    n = static_cast<uint16_t>(n * 10 + (text[at] - '0'));
  while (at < f.end && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  if (at == f.end) return false;
  const uint8_t next = text[at];
  if (!plain_byte(next) || next == '+' || next == '-' || (next >= '0' && next <= '9'))
    return false;
  f.cur = at;
  state.idle_repeats = 0;
  note_position(state);
  value = static_cast<int16_t>(n);
  return true;
}

/// What a peek that returned `peeked` would return if asked again, with
/// nothing read in between: a peek that found a character leaves the stream
/// as it was, so the character is taken as it is. The end of the text is
/// asked again, since a sub-part's text may go on after a line whose Master
/// Part line was never recorded.
inline int16_t peek_again(TrackReader& ctx, int16_t peeked) {
  return peeked >= 0 ? peeked : next_char(ctx, nc_peek);
}

}  // namespace kantel
