#include "compiler/diagnostics.h"

#include <cstdio>

#include "base/limits.h"
#include "base/run_messages.h"
#include "compiler/message_table.h"
#include "midi/chunks.h"

namespace kantel {

// The text of the message alone, with the offending piece that some codes
// quote.
static std::string message_text(Context& ctx, int code) {
  std::string text = code > 0 ? error_table[code] : warning_table[-code];
  if (code == -1)
    text += ctx.msg_line + "'; ignored";
  else if (code == 64 || code == 65)
    text += ctx.msg_line + "'";
  return text;
}

// The line a message names, through the last line marker read, and the
// include file's name when the line is not in the main source (else null).
// A command's message names the line of the last character it read.
struct MessageLine {
  int16_t line;
  const std::string* include;
};

static MessageLine message_line(const Context& ctx) {
  const ReaderState& rd = ctx.rd;
  int16_t line = rd.line_no;
  const std::optional<std::string>* marker = &rd.marker_file;
  if (!rd.in_stream && rd.got_any) {
    line = rd.got_line;
    marker = &rd.pass_markers[rd.got_marker];
  } else if (rd.marker_file) {
    line = static_cast<int16_t>(line + rd.marker_line - rd.marker_at - 1);
  }
  return {line, *marker && !(*marker)->empty() ? &**marker : nullptr};
}

// "ERROR!  " or "Warning: ", the text and " in line N." with the include
// file's name, into the console text; or the message in the GNU form, the
// source named too, onto the error stream.
static void add_message(Context& ctx, int code) {
  const MessageLine at = message_line(ctx);
  if (ctx.opt.message_format == MessageFormat::gnu) {
    const SourceSpot spot{at.include ? *at.include : ctx.source_name, at.line, 0};
    ctx.errors << gnu_message(code > 0, message_text(ctx, code), &spot);
    ctx.errors.flush();
    return;
  }
  ctx.msg_buf += code > 0 ? "ERROR!  " : "Warning: ";
  ctx.msg_buf += message_text(ctx, code);
  ctx.msg_buf += " in line " + std::to_string(at.line) + ".";
  if (at.include) ctx.msg_buf += " <" + *at.include + ">";
  ctx.msg_buf += "\n";
}

void Context::report_error(int code) {
  add_message(*this, code);
  fatal(*this, Stage::run);
}

void Context::report_warning(int code) {
  // A warning inside a loop repeats with every pass; past the limit the run
  // goes on quietly instead of flooding the console.
  if (++warnings > limits.warnings) return;
  add_message(*this, code);
  if (warnings == limits.warnings)
    add_run_message(*this,
                    "Warning: " + std::to_string(warnings) + " warnings; no more are shown\n");
  // The GNU form leaves the track's line whole on the console.
  if (opt.message_format == MessageFormat::console) flush_msg(*this);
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
