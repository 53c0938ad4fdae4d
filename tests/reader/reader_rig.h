// A track reader over an intermediate text in memory, with the per-pass
// set-up that the driver and the compile loop perform, and a small stand-in
// compiler that lets time pass for notes so that time positions can be seen.
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "compiler/compile_loop.h"
#include "compiler/diagnostics.h"
#include "midi/chunks.h"
#include "midi/event_writer.h"
#include "reader/char_stream.h"
#include "reader/macros.h"
#include "reader/track_lines.h"
#include "support/compiler_parts.h"

namespace kantel_test {

class ReaderRig {
 public:
  explicit ReaderRig(const std::string& intermediate) : ctx(parts.compiler) {
    for (unsigned char c : intermediate)
      kantel::mf_putc(c, ctx.reader.text.bytes);
    kantel::mf_seek(ctx.reader.text.bytes, 0, 0);
    ctx.streams.tracks = kantel::mf_open_mem();
    ctx.writer.fp = ctx.streams.tracks.get();
    kantel::begin_reader_run(ctx.reader);
  }

  /// Letter 0..25 and digit 0..9, set up as for a pass of that track.
  void begin_pass(int letter, int digit) {
    kantel::begin_track_pass(ctx.reader, letter, digit);
    ctx.track_started = false;
    kantel::begin_reader_pass(ctx.reader);
    ctx.writer.cur_step = 0;
    next_char(ctx.reader, kantel::nc_reset);
  }

  /// Every character of the pass, by get, until -1; or the text of the
  /// error that ended it.
  std::string drain(int letter = 0, int digit = 0, int16_t raw = 0) {
    begin_pass(letter, digit);
    return catching([&] {
      std::string out;
      for (int c; (c = next_char(ctx.reader, kantel::nc_get, raw)) != -1;) {
        out += static_cast<char>(c);
        if (out.size() > 100000) return out + "...runaway";
      }
      return out;
    });
  }

  /// A pass through the stand-in compiler: each "c"..."g" is a note of 24
  /// steps (its start and an end event 23 steps later), each "r" a rest of 24.
  /// Lists the characters with the step at which each was read ("c@0 d@24").
  std::string play(int letter, int digit) {
    begin_pass(letter, digit);
    return catching([&] {
      std::string out;
      if (next_char(ctx.reader, kantel::nc_peek) == -1) return out;
      kantel::start_track(ctx);
      ctx.track_started = true;
      for (int c; (c = next_char(ctx.reader, kantel::nc_get)) != -1;) {
        if (!out.empty()) out += ' ';
        out += static_cast<char>(c) + ("@" + std::to_string(ctx.writer.cur_step));
        if (c >= 'c' && c <= 'g') note(c);
        if (c == 'r') pass_time(24);
      }
      next_char(ctx.reader, kantel::nc_reset);
      kantel::flush_msg(ctx.run);  // the end of a track prints its line
      return out;
    });
  }

  /// The text of the error raised by `f`, or "no error".
  std::string catching(const std::function<std::string()>& f) {
    try {
      return f();
    } catch (kantel::Fatal& e) {
      return e.text;
    }
  }

  /// The bytes of the last track chunk begun in the tracks' stream, after its length field.
  std::string track_bytes() const {
    const auto& f = *ctx.streams.tracks;
    std::string out;
    for (size_t i = ctx.trk_len_pos + 4; i < f.end; ++i) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X", f.buf[i]);
      out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
  }

  CompilerParts parts;
  std::ostringstream& console = parts.console;
  kantel::TrackCompiler& ctx;

 private:
  void pass_time(int32_t steps) {
    int32_t pending = kantel::withdraw_delta(ctx.writer, *ctx.streams.tracks);
    kantel::put_delta(ctx.writer, *ctx.streams.tracks, pending + steps);
  }
  void note(int c) {
    kantel::mf_putc(c, *ctx.streams.tracks);
    kantel::put_delta(ctx.writer, *ctx.streams.tracks, 23);
    kantel::mf_putc('.', *ctx.streams.tracks);
    kantel::put_delta(ctx.writer, *ctx.streams.tracks, 1);
  }
};

}  // namespace kantel_test
