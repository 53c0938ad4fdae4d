// The long options that choose how the run reports: the form of its
// messages and the warnings for probable mistakes.
#pragma once

#include <string>
#include <vector>

#include "compiler/context.h"

namespace kantel {

/// "--lint", or "--message-format=gnu" ("console" is the default; the value
/// may also be the next argument). False when `arg` is neither; `next` as for
/// parse_switches.
bool parse_report_option(Context& ctx, const std::string& arg, const std::vector<std::string>& args,
                         size_t& next);

/// Takes the message format from the arguments before anything else is
/// read, so that the command line's own errors come in that form too. A
/// value that is not a format is left to parse_report_option to refuse.
void choose_message_format(Context& ctx, const std::vector<std::string>& args);

}  // namespace kantel
