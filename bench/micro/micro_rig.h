// A compilation context over an intermediate text in memory, set up as the
// driver sets up a pass, for the micro-benchmarks of the reader and writer.
#pragma once

#include <sstream>
#include <string>

#include "driver/compilation.h"
#include "midi/event_writer.h"
#include "reader/char_stream.h"
#include "reader/track_lines.h"

namespace kantel_micro {

class MicroRig {
 public:
  explicit MicroRig(const std::string& intermediate) : comp(console, store), ctx(comp.compiler) {
    ctx.reader.text.bytes.buf.resize(intermediate.size() + 1);
    for (unsigned char c : intermediate)
      kantel::mf_putc(c, ctx.reader.text.bytes);
    ctx.streams.tracks = kantel::mf_open_mem();
    ctx.writer.fp = ctx.streams.tracks.get();
    ctx.reader.state.master_table.assign(1024, kantel::MasterEntry{-1, 0});
    ctx.reader.state.prescan_done = true;
    ctx.reader.state.macro_table[0] = "cdef";  // $a
  }

  /// The state the driver and the compile loop leave before a pass of the
  /// Master Part of `letter`.
  void begin_pass(int letter) {
    ctx.reader.cur_letter = static_cast<int16_t>(letter);
    ctx.reader.cur_digit = 0;
    ctx.reader.state.master_index = 0;
    for (auto& entry : ctx.reader.state.master_table)
      entry.step = -1;
    ctx.reader.state.line_step = -1;
    kantel::mf_seek(ctx.reader.text.bytes, 0, 0);
    ctx.track_started = 1;
    // Each iteration is a run of its own: the text read by earlier ones must
    // not count against the run-wide bound.
    ctx.reader.state.run_read = 0;
    ctx.reader.state.pass_read = 0;
    ctx.reader.state.delivered = 0;
    kantel::begin_reader_pass(ctx.reader);
    ctx.reader.state.delivered = 0;
    kantel::next_char(ctx.reader, kantel::nc_reset);
  }

  std::ostringstream console;
  kantel::MemoryStore store;
  kantel::Compilation comp;
  kantel::TrackCompiler& ctx;
};

}  // namespace kantel_micro
