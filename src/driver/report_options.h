// The long options that choose how the run reports: the form of its
// messages and the warnings for probable mistakes.
#pragma once

#include <string>
#include <vector>

#include "compiler/context.h"

namespace kantel {

/// "--message-format": "gnu" or "console" (the default); anything else ends
/// the run with the usage text.
void set_message_format(Context& ctx, const std::string& value);
/// "--lint" (it takes no value).
void set_lint(Context& ctx, const std::string& value);

/// Takes the message format from the arguments before anything else is
/// read, so that the command line's own errors come in that form too. A
/// value that is not a format is left to set_message_format to refuse.
void choose_message_format(Context& ctx, const std::vector<std::string>& args);

}  // namespace kantel
