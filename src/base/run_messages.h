// Messages of the run that name no source line (the command line, the
// files, the conductor track), in the form the run prints its messages in.
#pragma once

#include <string_view>

#include "base/run.h"

namespace kantel {

/// Records the message named `code` and adds `console_text` ("ERROR! ..."
/// or "Warning: ...", with its line feed) to the pending console text; in
/// the GNU form it goes to the error stream as "kantel: error: ..." instead.
void add_run_message(Run& run, Code code, std::string_view console_text);

/// Adds the error and ends the run.
[[noreturn]] void run_error(Run& run, Code code, std::string_view console_text);

/// In the GNU form the console text goes on without the message that would
/// have ended its line: the line is ended here.
void end_console_line(const Run& run, std::string& text);

}  // namespace kantel
