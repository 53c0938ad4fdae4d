// The long options that choose how the run reports: the form of its
// messages and the warnings for probable mistakes.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"

namespace kantel {

/// "--message-format": "gnu" or "console" (the default); anything else
/// refuses the arguments.
void set_message_format(ParsedArguments& p, const std::string& value);
/// "--lint" (it takes no value).
void set_lint(ParsedArguments& p, const std::string& value);

/// The message format the arguments (up to a "--") ask for,
/// taken before anything else is read, so that the arguments' own errors
/// come in that form too. A value that is not a format is left to
/// set_message_format to refuse.
MessageFormat chosen_message_format(const std::vector<std::string>& args);

}  // namespace kantel
