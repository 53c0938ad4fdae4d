// The command line: switches from KANTEL_OPTIONS and the arguments, the
// source and output names. One parser serves the program (its arguments)
// and the library (CompileOptions::switches), so a switch means the same in
// both.
#pragma once

#include <string>
#include <vector>

#include "base/run.h"

namespace kantel {

extern const char* const kBanner;
extern const char* const kUsage;

/// The variable's tokens are inserted between the program name and the first
/// argument; bytes of 0x80 and above never separate.
void merge_env_options(const char* value, std::vector<std::string>& args);

/// A message about the arguments, for the run to show in its form.
struct ArgumentMessage {
  bool warning = false;
  std::string code;          // its name, such as "unknown_switch"
  std::string message;       // the words alone
  std::string console_text;  // as the console form shows it ("" none)
};

/// What a list of arguments says. The parse stops at the first argument it
/// refuses; what it found before stays.
struct ParsedArguments {
  Options opt;                            // what the switches set
  std::vector<std::string> switches;      // the switch arguments, with the values they took
  std::vector<std::string> names;         // the file names
  std::vector<ArgumentMessage> messages;  // in order; the refusal's last
  bool refused = false;                   // the arguments end the run with the usage text
};

/// Ends the parse: the arguments are refused with the error `console_text`
/// ("ERROR! ...", with its line feed) named `code`.
[[noreturn]] void refuse_arguments(ParsedArguments& p, const char* code, std::string console_text);

/// Parses args[first..]. With `names` (the program) up to two file names
/// are taken and "--" makes every later argument a name; without (the
/// library), anything that is not a switch is refused.
ParsedArguments parse_arguments(const std::vector<std::string>& args, size_t first, bool names);

/// Handles one switch group (the text after its "-"); `next` is the index of
/// the following argument, moved on when -t or -I takes it.
void parse_switches(ParsedArguments& p, const std::string& group,
                    const std::vector<std::string>& args, size_t& next);

/// Offset of the base name: the last "/", "\\" or ":" that is not the second
/// byte of a Shift-JIS character; 0 when there is none.
size_t base_name_offset(const std::string& path);
/// The output name derived from the source path as typed.
std::string derive_output_name(const std::string& path);

}  // namespace kantel
