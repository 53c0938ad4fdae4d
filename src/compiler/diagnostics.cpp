#include "compiler/diagnostics.h"

#include <cstdio>

#include "base/limits.h"
#include "compiler/message_table.h"
#include "midi/chunks.h"

namespace kantel {

// The text of the message, with the offending piece that some codes quote.
static void append_message(Context& ctx, int code) {
  if (code > 0) {
    ctx.msg_buf += "ERROR!  ";
    ctx.msg_buf += error_table[code];
  } else {
    ctx.msg_buf += "Warning: ";
    ctx.msg_buf += warning_table[-code];
  }
  if (code == -1)
    ctx.msg_buf += ctx.msg_line + "'; ignored";
  else if (code == 64 || code == 65)
    ctx.msg_buf += ctx.msg_line + "'";
}

// " in line N." with the source line, through the last line marker read, and
// the include file's name when the line is not in the main source. A
// command's message names the line of the last character it read.
static void append_line_suffix(Context& ctx) {
  const ReaderState& rd = ctx.rd;
  int32_t line = rd.line_no;
  const std::optional<std::string>* marker = &rd.marker_file;
  if (!rd.in_stream && rd.got_any) {
    line = rd.got_line;
    marker = &rd.pass_markers[rd.got_marker];
  } else if (rd.marker_file) {
    line = line + rd.marker_line - rd.marker_at - 1;
  }
  ctx.msg_buf += " in line " + std::to_string(line) + ".";
  if (*marker && !(*marker)->empty()) ctx.msg_buf += " <" + **marker + ">";
  ctx.msg_buf += "\n";
}

void Context::report_error(int code) {
  append_message(*this, code);
  append_line_suffix(*this);
  fatal(*this, Stage::run);
}

void Context::report_warning(int code) {
  // A warning inside a loop repeats with every pass; past the limit the run
  // goes on quietly instead of flooding the console.
  if (++warnings > limits.warnings) return;
  append_message(*this, code);
  append_line_suffix(*this);
  if (warnings == limits.warnings)
    msg_buf += "Warning: " + std::to_string(warnings) + " warnings; no more are shown\n";
  flush_msg(*this);
}

void start_track(Context& ctx) {
  char header[32];
  std::snprintf(header, sizeof header, "trk %d%c: ", ctx.cur_digit, 'A' + ctx.cur_letter);
  ctx.msg_buf += header;
  ctx.ntracks++;
  if (ctx.ntracks >= 64) diag(ctx, 60);
  begin_track(ctx.wr, *ctx.fp2, ctx.trk_len_pos);
}

}  // namespace kantel
