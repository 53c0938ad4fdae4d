// The command line: switches from KANTEL_OPTIONS and the arguments, the
// source and output names.
#pragma once

#include <string>
#include <vector>

#include "compiler/context.h"

namespace kantel {

extern const char* const kBanner;
extern const char* const kUsage;

/// The variable's tokens are inserted between the program name and the first
/// argument; bytes of 0x80 and above never separate.
void merge_env_options(const char* value, std::vector<std::string>& args);

/// Handles one switch group (the text after its "-"); `next` is the index of
/// the following argument, moved on when -t takes it.
void parse_switches(Context& ctx, const std::string& group, const std::vector<std::string>& args,
                    size_t& next);

/// Handles one long option ("--seed n" or "--seed=n"); `next` as for
/// parse_switches. An unknown name ends the run with the usage text.
void parse_long_option(Context& ctx, const std::string& arg, const std::vector<std::string>& args,
                       size_t& next);

/// Prints the usage text and ends the run.
[[noreturn]] void usage(Context& ctx);

/// Offset of the base name: the last "/", "\\" or ":" that is not the second
/// byte of a Shift-JIS character; 0 when there is none.
size_t base_name_offset(const std::string& path);
/// The output name derived from the source path as typed.
std::string derive_output_name(const std::string& path);

}  // namespace kantel
