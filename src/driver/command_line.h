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

/// What a list of arguments says. The parse stops at the first argument it
/// refuses; what it found before stays.
struct ParsedArguments {
  Options opt;                        // what the switches set
  std::vector<std::string> switches;  // the switch arguments, with the values they took
  std::vector<std::string> names;     // the file names
  std::string notes;                  // console text of the switches (obsolete ones)
  std::vector<Report> reports;        // the same, and the refusal, as data
  bool refused = false;               // the arguments end the run with the usage text
  std::string refusal;                // console text before the usage text ("" for none)
};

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
