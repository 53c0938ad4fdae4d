// A compilation context over an intermediate text in memory, set up as the
// driver sets up a pass, for the micro-benchmarks of the reader and writer.
#pragma once

#include <sstream>
#include <string>

#include "compiler/context.h"
#include "midi/event_writer.h"
#include "reader/char_stream.h"
#include "reader/track_lines.h"

namespace kantel_micro {

class MicroRig {
 public:
  explicit MicroRig(const std::string& fp1_text) : ctx(console, store) {
    ctx.fp1 = kantel::mf_open_mem(fp1_text.size() + 1);
    for (unsigned char c : fp1_text)
      kantel::mf_putc(c, *ctx.fp1);
    ctx.fp2 = kantel::mf_open_mem();
    ctx.wr.fp = ctx.fp2.get();
    ctx.rd.master_table.assign(1024, kantel::MasterEntry{-1, 0});
    ctx.rd.prescan_done = true;
    ctx.rd.macro_table[0] = "cdef";  // $a
  }

  /// The state the driver and the compile loop leave before a pass of the
  /// Master Part of `letter`.
  void begin_pass(int letter) {
    ctx.cur_letter = static_cast<int16_t>(letter);
    ctx.cur_digit = 0;
    ctx.rd.master_index = 0;
    for (auto& entry : ctx.rd.master_table)
      entry.step = -1;
    ctx.rd.line_step = -1;
    kantel::mf_seek(*ctx.fp1, 0, 0);
    ctx.track_started = 1;
    // Each iteration is a run of its own: the text read by earlier ones must
    // not count against the run-wide bound.
    ctx.rd.run_read = 0;
    ctx.rd.pass_read = 0;
    ctx.rd.delivered = 0;
    kantel::begin_reader_pass(ctx);
    ctx.rd.delivered = 0;
    kantel::next_char(ctx, kantel::nc_reset);
  }

  std::ostringstream console;
  kantel::MemoryStore store;
  kantel::Context ctx;
};

}  // namespace kantel_micro
