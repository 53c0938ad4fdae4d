// kantel: compiles an MML score into a Standard MIDI File.
#include <cstdio>

#include "base/file_store.h"
#include "cli/entry.h"
#include "kantel/outputs.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  kantel::use_byte_streams();
  // The disk takes the output; the library reads the score from it itself.
  kantel::DiskStore disk;
  std::optional<std::string> env = kantel::environment_value("KANTEL_OPTIONS");
  return kantel::kantel_main(kantel::program_arguments(argc, argv), env ? env->c_str() : nullptr,
                             kantel::ConsoleOut(stdout, stderr), kantel::ConsoleOut(stderr), disk,
                             [](const std::string& source, kantel::CompileOptions options,
                                const kantel::Outputs& to) {
                               options.read_disk = true;
                               return kantel::compile(source, {}, options, to);
                             });
}
