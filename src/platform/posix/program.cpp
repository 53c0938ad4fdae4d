/*
 * Hands arguments, environment values and text through as plain bytes, with no conversion.
 */
#include "platform/program.h"

#include <signal.h>

#include <cstdlib>

namespace kantel {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing gives an empty string instead.
  if (!value) return std::nullopt;
  return std::string(value);
}

void use_byte_streams() {}  // they are

void ignore_broken_pipe() {
  // The default action would kill the process; ignored, the write fails with EPIPE.
  signal(SIGPIPE, SIG_IGN);
}

bool write_text(std::FILE* file, const char* text, size_t size) {
  return std::fwrite(text, 1, size, file) == size;
}

}  // namespace kantel
