#include "compiler/diagnostics.h"

#include <cstdio>

#include "base/diag_codes.h"
#include "base/limits.h"
#include "compiler/message_table.h"
#include "midi/chunks.h"

namespace kantel {

namespace {

// A count of 2^20 units is spoken of as a million of them.
std::string in_millions(int64_t n, const char* unit) {
  if (n % (1 << 20) == 0) return std::to_string(n >> 20) + unit;
  return std::to_string(n);
}

// The bound in force that a limit's message names.
std::string limit_value(const Limits& limits, ErrorCode code) {
  switch (code) {
    case err_output_too_large:
      if (limits.track_bytes % (1 << 20) == 0)
        return std::to_string(limits.track_bytes >> 20) + " MiB";
      return std::to_string(limits.track_bytes) + " bytes";
    case err_text_repeats:
      return in_millions(limits.track_text, " million");
    case err_queue_full:
      return std::to_string(limits.pending_steps);
    case err_tempo_events:
      return std::to_string(limits.tempo_events);
    case err_state_lines:
      return std::to_string(limits.state_lines);
    case err_path_points:
      return in_millions(limits.path_points, " million");
    case err_macro_too_long:
      return std::to_string(limits.macro_text);
    case err_master_lines:
      return std::to_string(limits.master_lines);
    case err_total_text:
      return in_millions(limits.total_text, " million");
    default:
      return "";
  }
}

std::string worded(const Context& ctx, const MessageText& m, std::string limit) {
  std::string text = m.text;
  const size_t at = text.find("{limit}");
  if (at != std::string::npos) text.replace(at, 7, limit);
  if (m.quote == Quote::piece) text += ctx.msg_line + "'";
  if (m.quote == Quote::piece_ignored) text += ctx.msg_line + "'; ignored";
  if (m.quote == Quote::piece_clamped) text += ctx.msg_line + "'; clamped";
  return text;
}

}  // namespace

std::string error_text(const Context& ctx, ErrorCode code) {
  return worded(ctx, error_table[code], limit_value(ctx.limits, code));
}

std::string warning_text(const Context& ctx, WarningCode code) {
  return worded(ctx, warning_table[code], "");
}

// " in line N." with the source line, through the last line marker read, and
// the include file's name when the line is not in the main source. A
// command's message names the line of the last character it read.
namespace {

// The line a message names and its file: an include file's name, or none
// for the main source.
struct MessageLine {
  int32_t line;
  const std::string* include;  // null: the main source
};

MessageLine message_line(const Context& ctx) {
  const ReaderState& rd = ctx.rd;
  int32_t line = rd.line_no;
  const std::optional<std::string>* marker = &rd.marker_file;
  if (!rd.in_stream && rd.got_any) {
    line = rd.got_line;
    marker = &rd.pass_markers[rd.got_marker];
  } else if (rd.marker_file) {
    line = line + rd.marker_line - rd.marker_at - 1;
  }
  return {line, *marker && !(*marker)->empty() ? &**marker : nullptr};
}

// Words the message with its line into msg_buf and records it.
void append_message(Context& ctx, bool warning, const char* code, const std::string& text) {
  const MessageLine at = message_line(ctx);
  report(ctx, warning, code, text, at.include ? *at.include : ctx.source_name, at.line);
  ctx.msg_buf += (warning ? "Warning: " : "ERROR!  ") + text;
  ctx.msg_buf += " in line " + std::to_string(at.line) + ".";
  if (at.include) ctx.msg_buf += " <" + *at.include + ">";
  ctx.msg_buf += "\n";
}

}  // namespace

void Context::report_error(ErrorCode code) {
  append_message(*this, false, error_name(code), error_text(*this, code));
  fatal(*this, Stage::run);
}

void Context::report_warning(WarningCode code) {
  // A warning inside a loop repeats with every pass; past the limit the run
  // goes on quietly instead of flooding the console.
  if (++warnings > limits.warnings) return;
  append_message(*this, true, warning_name(code), warning_text(*this, code));
  if (warnings == limits.warnings)
    msg_buf += "Warning: " + std::to_string(warnings) + " warnings; no more are shown\n";
  flush_msg(*this);
}

void diag_clamped(Context& ctx, const char* command) {
  ctx.msg_line = command;
  diag_warn(ctx, warn_data_clamped);
}

void start_track(Context& ctx) {
  char header[32];
  std::snprintf(header, sizeof header, "trk %d%c: ", ctx.cur_digit, 'A' + ctx.cur_letter);
  ctx.msg_buf += header;
  ctx.ntracks++;
  if (ctx.ntracks >= 64) diag(ctx, err_too_many_tracks);
  begin_track(ctx.wr, *ctx.fp2, ctx.trk_len_pos);
}

}  // namespace kantel
