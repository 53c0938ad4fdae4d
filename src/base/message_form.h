// The two forms of the run's errors and warnings: the console form, where
// each message follows the track's line on standard output, and the form
// that editors and build tools read, one "file:line:col: error: text" line
// each on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kantel/options.h"

namespace kantel {

/// Where a message points: a file as named (the source's own name for the
/// main source), its 1-based physical line and byte column (0: not known).
struct SourceSpot {
  std::string file;
  int32_t line = 0;
  int32_t column = 0;
};

/// One message in the GNU form, with its line feed: "file:line:col: " (the
/// column left out when not known), or "kantel: " when the message names no
/// line; then "error: " or "warning: " and the text.
std::string gnu_message(bool error, std::string_view text, const SourceSpot* where);

/// The text of a message without the console form's "ERROR! " or
/// "Warning: " and its blanks, and without the trailing line feed or comma
/// that leads into the line suffix.
std::string_view bare_text(std::string_view console_text);

}  // namespace kantel
