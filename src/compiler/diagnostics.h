// Errors and warnings of the compiler, from the message tables, with the
// source line and file.
#pragma once

#include <string>

#include "base/diag_codes.h"
#include "base/limits.h"
#include "base/message_form.h"
#include "compiler/messages.h"
#include "reader/reader_state.h"

namespace kantel {

// diag and diag_warn, which every layer from the reader up calls, come to
// report_error and report_warning through the hooks the reader is handed.

/// Words error `code` with the line (and column) the reader names and ends
/// the run; `piece` as for error_text.
[[noreturn]] void report_error(Messages& messages, ErrorCode code, std::string_view piece);
/// Words warning `code` with its line and goes on; past the bound on
/// warnings the run goes on quietly.
void report_warning(Messages& messages, WarningCode code, std::string_view piece);

/// The words of error `code` alone, as the console shows them after
/// "ERROR!  ": the bound in force for a limit, the quoted piece for the codes
/// that quote one; for the others a `piece` says what was expected, after
/// the text in parentheses.
std::string error_text(const Limits& limits, ErrorCode code, std::string_view piece = {});
/// The same for a warning, as shown after "Warning: ".
std::string warning_text(WarningCode code, std::string_view piece = {});
/// Error "loop end ']' is missing" at the end of a track, named at the "["
/// of the innermost loop still open.
[[noreturn]] void loop_end_missing(Messages& messages);
/// The warning that a number of `command` was clamped to a data byte.
void diag_clamped(TrackReader& reader, const char* command);

/// Where the command being read stands, as its messages name it: the
/// include file ("" for the main source), the line and the column.
SourceSpot command_spot(const Messages& messages);

/// Where a bar line the stream passed stands, as command_spot says it; the
/// file is a name the run keeps (null: the main source).
struct BarPlace {
  const std::string* file;
  int32_t line;
  int32_t column;
};
BarPlace bar_place(const Messages& messages, const BarRead& bar);

/// A warning of "--lint" about the text at `at` (a spot from command_spot),
/// counted with the other warnings; its console form shows the column.
void lint_warning(Messages& messages, Code code, const std::string& text, const SourceSpot& at);

}  // namespace kantel
