// A track compiler on its own parts over an intermediate text in memory,
// set up as the driver sets up a pass, for the micro-benchmarks of the
// reader and writer.
#pragma once

#include <sstream>
#include <string>

#include "compiler/track_compiler.h"
#include "midi/event_writer.h"
#include "reader/char_stream.h"
#include "reader/track_lines.h"
#include "support/compiler_parts.h"

namespace kantel_micro {

class MicroRig {
 public:
  explicit MicroRig(const std::string& intermediate) : ctx(parts.compiler) {
    ctx.reader.text.bytes.buf.resize(intermediate.size() + 1);
    for (unsigned char c : intermediate)
      kantel::mf_putc(c, ctx.reader.text.bytes);
    ctx.streams.tracks = kantel::mf_open_mem();
    ctx.writer.fp = ctx.streams.tracks.get();
    kantel::begin_reader_run(ctx.reader);
    ctx.reader.state.prescan_done = true;
    ctx.reader.state.macro_table[0] = "cdef";  // $a
  }

  /// The state the driver and the compile loop leave before a pass of the
  /// Master Part of `letter`.
  void begin_pass(int letter) {
    kantel::begin_track_pass(ctx.reader, letter, 0);
    ctx.track_started = true;
    // Each iteration is a run of its own: the text read by earlier ones must
    // not count against the run-wide bound.
    ctx.reader.state.run_read = 0;
    ctx.reader.state.pass_read = 0;
    ctx.reader.state.delivered = 0;
    kantel::begin_reader_pass(ctx.reader);
    ctx.reader.state.delivered = 0;
    kantel::next_char(ctx.reader, kantel::nc_reset);
  }

  kantel_test::CompilerParts parts;
  std::ostringstream& console = parts.console;
  kantel::TrackCompiler& ctx;
};

}  // namespace kantel_micro
