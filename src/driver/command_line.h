// The command line: switches from KANTEL_OPTIONS and the arguments, the
// source and output names, read into the library's options
// (kantel::parse_switches, which the program reads its arguments with).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run.h"
#include "kantel/compile.h"

namespace kantel {

/// The variable's tokens are inserted before the arguments; bytes of 0x80
/// and above never separate.
void merge_env_options(std::string_view value, std::vector<std::string>& args);

/// A message about the arguments, for the run to show in its form.
struct ArgumentMessage {
  bool warning = false;
  Code code = Code::none;    // what it is about, such as Code::unknown_switch
  std::string message;       // the words alone
  std::string console_text;  // as the console form shows it
};

/// What a list of arguments says. The parse stops at the first argument it
/// refuses; what it found before stays.
struct ParsedArguments {
  CompileOptions opt;                     // what the switches set
  std::vector<std::string> names;         // the file names
  std::vector<ArgumentMessage> messages;  // in order; the refusal's last
  bool refused = false;                   // the arguments end the run with the usage text
  size_t from_env = 0;                    // the first arguments, those of KANTEL_OPTIONS
};

/// Ends the parse: the arguments are refused with the error `console_text`
/// ("ERROR! ...", with its line feed).
[[noreturn]] void refuse_arguments(ParsedArguments& p, Code code, std::string console_text);

/// Parses the arguments: up to two file names, and after "--" every
/// argument is one. The first `from_env` came from KANTEL_OPTIONS.
ParsedArguments parse_arguments(const std::vector<std::string>& args, size_t from_env = 0);

/// Handles one switch group (the text after its "-"); `next` is the index of
/// the following argument, moved on when -t or -I takes it.
void parse_switch_group(ParsedArguments& p, const std::string& group,
                        const std::vector<std::string>& args, size_t& next);

/// Offset of the base name: the last "/", "\\" or ":" that is not the second
/// byte of a Shift-JIS character; 0 when there is none.
size_t base_name_offset(const std::string& path);
/// The output name derived from the source path as typed.
std::string derive_output_name(const std::string& path);
/// "song.map.json" for the output "song.mid" (its extension replaced), or
/// beside the source for an output written in place (standard output, a
/// device, a pipe), where no file of the map's name belongs.
std::string map_name_for(const std::string& out_name, const std::string& source_path,
                         bool output_in_place);

}  // namespace kantel
