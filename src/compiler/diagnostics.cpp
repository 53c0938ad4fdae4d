#include "compiler/diagnostics.h"

#include "base/diag_codes.h"
#include "base/limits.h"
#include "base/run_messages.h"
#include "compiler/message_table.h"
#include "reader/source_position.h"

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

std::string worded(const MessageText& m, std::string limit, std::string_view piece) {
  std::string text = m.text;
  const size_t at = text.find("{limit}");
  if (at != std::string::npos) text.replace(at, 7, limit);
  if (m.quote == Quote::piece) text += std::string(piece) + "'";
  if (m.quote == Quote::piece_ignored) text += std::string(piece) + "'; ignored";
  if (m.quote == Quote::piece_clamped) text += std::string(piece) + "'; clamped";
  // A message that quotes nothing may say what was expected instead.
  if (m.quote == Quote::none && !piece.empty()) text += " (" + std::string(piece) + ")";
  return text;
}

// A character no command takes, with what it was probably meant as.
std::string with_hint(std::string text, std::string_view piece) {
  if (const char* hint = character_hint(piece)) text += " (" + std::string(hint) + ")";
  return text;
}

}  // namespace

std::string error_text(const Limits& limits, ErrorCode code, std::string_view piece) {
  std::string text = worded(error_table[code], limit_value(limits, code), piece);
  return code == err_cannot_interpret ? with_hint(std::move(text), piece) : text;
}

std::string warning_text(WarningCode code, std::string_view piece) {
  std::string text = worded(warning_table[code], "", piece);
  return code == warn_cannot_interpret ? with_hint(std::move(text), piece) : text;
}

// The line a message names, through the last line marker read, and the
// include file's name when the line is not in the main source (else null).
// A command's message names the line of the last character it read.
struct MessageAt {
  int32_t line;  // as the console names it
  const std::string* include;
  int32_t column = 0;       // 0 when not known
  int32_t column_line = 0;  // the physical line of the column; 0 the line named
};

// The line the column stands on: the GNU form and the lint warnings name it.
static int32_t exact_line(const MessageAt& at) {
  return at.column_line ? at.column_line : at.line;
}

static bool in_file(const Messages& m, const MessageAt& at, const SourcePos& p) {
  const std::string& file = at.include ? *at.include : m.run.source_name;
  return p.known() && m.run.source_map->files[p.file] == file;
}

// The column of the first of `candidates` that stands on the line a message
// names, in the file it names, so that the column never points into another
// line. A logical line joined from continued lines is named by its first
// line; the character taken `last`, on a later one, gives its own line too.
// Nothing changes when no positions are kept.
static void place_column(const Messages& m, MessageAt& at, const SourcePos& last,
                         std::initializer_list<SourcePos> candidates) {
  if (!m.run.source_map) return;
  for (const SourcePos& p : candidates) {
    if (in_file(m, at, p) && p.line == at.line) {
      at.column = p.column;
      return;
    }
  }
  if (in_file(m, at, last) && last.line > at.line) {
    at.column = last.column;
    at.column_line = last.line;
  }
}

// A command's message points at the command, else (when the message names a
// later line) at the character it examined last: the one it got, or the one
// a peek left next; in a macro's text at the call. The stream's own messages
// point at the byte it took last, else the one it reads next.
static void place_message(const Messages& m, MessageAt& at, bool in_command) {
  const auto next = static_cast<uint32_t>(mf_pos(m.reader.text.bytes));
  const SourcePos ahead = stream_position(m.reader).pos;
  if (in_command) {
    const SourceRef cmd = resolve(m.run, m.cmd_ref), got = got_position(m.reader);
    return place_column(m, at, got.pos, {cmd.pos, cmd.call, got.pos, got.call, ahead});
  }
  const SourcePos taken = next > 0 ? resolve(m.run, {next - 1, kNoOffset}).pos : SourcePos{};
  place_column(m, at, taken, {taken, ahead});
}

static MessageAt message_at(const Messages& m) {
  const ReaderState& state = m.reader.state;
  int32_t line = state.line_no;
  const std::optional<std::string>* marker = &state.marker_file;
  const bool in_command = !state.in_stream && state.got_any;
  if (in_command) {
    line = state.got_line;
    marker = &state.pass_markers[state.got_marker];
  } else if (state.marker_file) {
    line = line + state.marker_line - state.marker_at - 1;
  }
  MessageAt at{line, *marker && !(*marker)->empty() ? &**marker : nullptr};
  place_message(m, at, in_command);
  return at;
}

// "ERROR!  " or "Warning: ", the text and " in line N." with the include
// file's name, into the console text; or the message in the GNU form, the
// source named too, onto the error stream. The column shows in the console
// form only where asked: the older messages never had one.
static void add_message(Messages& m, bool warning, Code code, const std::string& text,
                        const MessageAt& at, bool show_column) {
  const std::string& file = at.include ? *at.include : m.run.source_name;
  if (!report(m.run, warning, code, text, file, exact_line(at), at.column)) return;
  std::string& out = m.run.msg_buf;
  out += warning ? "Warning: " : "ERROR!  ";
  out += text;
  // The older messages keep the line they always named.
  out += " in line " + std::to_string(show_column ? exact_line(at) : at.line);
  if (show_column && at.column > 0) out += ", column " + std::to_string(at.column);
  out += ".";
  if (at.include) out += " <" + *at.include + ">";
  out += "\n";
}

// Counts a warning; false past the limit, where the run goes on quietly
// instead of flooding the console (a warning inside a loop repeats with
// every pass).
static bool count_warning(Messages& m) {
  return ++m.warnings <= m.run.limits.warnings;
}

// After a warning: the notice at the limit, and the console text printed.
static void end_warning(Messages& m) {
  if (m.warnings == m.run.limits.warnings)
    add_run_message(m.run, Code::warnings_not_shown,
                    "Warning: " + std::to_string(m.warnings) + " warnings; no more are shown\n");
  // The GNU form leaves the track's line whole on the console.
  if (m.run.message_format == MessageFormat::console) flush_msg(m.run);
}

SourceSpot command_spot(const Messages& m) {
  const MessageAt at = message_at(m);
  return {at.include ? *at.include : std::string(), exact_line(at), at.column};
}

BarPlace bar_place(const Messages& m, const BarRead& bar) {
  const std::optional<std::string>& marker = m.reader.state.pass_markers[bar.marker];
  MessageAt at{bar.line, marker && !marker->empty() ? &*marker : nullptr};
  const SourceRef ref = resolve(m.run, bar.ref);
  place_column(m, at, ref.pos, {ref.pos, ref.call});
  return {at.include, exact_line(at), at.column};
}

void lint_warning(Messages& m, Code code, const std::string& text, const SourceSpot& at) {
  if (!count_warning(m)) return;
  add_message(m, true, code, text, {at.line, at.file.empty() ? nullptr : &at.file, at.column},
              true);
  end_warning(m);
}

void report_error(Messages& m, ErrorCode code, std::string_view piece) {
  add_message(m, false, code_of(code), error_text(m.run.limits, code, piece), message_at(m),
              false);
  fatal(m.run);
}

void report_warning(Messages& m, WarningCode code, std::string_view piece) {
  if (!count_warning(m)) return;
  // Under "--lint" every warning gives its column, as the lint warnings do.
  add_message(m, true, code_of(code), warning_text(code, piece), message_at(m), m.all_columns);
  end_warning(m);
}

void loop_end_missing(Messages& m) {
  // The innermost loop still open: its "[" is what the "]" is missing for.
  const ReaderState& state = m.reader.state;
  const LoopEntry& loop = state.loop_stack[state.loop_depth - 1];
  const std::optional<std::string>& marker = state.pass_markers[loop.marker];
  const int32_t line = loop.line + (marker ? loop.marker_line - loop.marker_at - 1 : 0);
  MessageAt at{line, marker && !marker->empty() ? &*marker : nullptr};
  const SourceRef bracket = resolve(m.run, {static_cast<uint32_t>(loop.pos - 1), kNoOffset});
  place_column(m, at, bracket.pos, {bracket.pos});
  add_message(m, false, code_of(err_loop_end_missing),
              error_text(m.run.limits, err_loop_end_missing), at, false);
  fatal(m.run);
}

void diag_clamped(TrackReader& reader, const char* command) {
  diag_warn(reader, warn_data_clamped, command);
}

}  // namespace kantel
