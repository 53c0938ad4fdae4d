// What a program takes from the system it runs on, in one form everywhere:
// its arguments and environment as UTF-8 text, its standard streams as
// bytes. On Windows the arguments come from the wide command line, so a
// score named in any script works whatever the console's code page.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kantel {

/// The program's arguments, program name first, as UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);

/// The value of the environment variable `name`, as UTF-8; nothing when it
/// is not set.
std::optional<std::string> environment_value(const char* name);

/// Standard input, output and error carry bytes as they are: no line feed
/// becomes a carriage return and line feed on the way.
void use_byte_streams();

/// A write to a closed pipe fails and is reported instead of ending the
/// program silently (for a program with no temporary files to remove).
void ignore_broken_pipe();

/// Writes UTF-8 text to `file`: bytes to a file or a pipe, characters to a
/// console window, which would otherwise show them in its own code page.
/// False when not all of it was written.
bool write_text(std::FILE* file, const char* text, size_t size);

}  // namespace kantel
