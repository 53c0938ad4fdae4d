// kantel: compiles an MML score into a Standard MIDI File.
#include <cstdio>
#include <cstdlib>

#include "base/file_store.h"
#include "cli/entry.h"
#include "kantel/outputs.h"

int main(int argc, char** argv) {
  // The disk takes the output; the library reads the score from it itself.
  kantel::DiskStore disk;
  std::vector<std::string> args(argv, argv + argc);
  return kantel::kantel_main(std::move(args), std::getenv("KANTEL_OPTIONS"),
                             kantel::ConsoleOut(stdout, stderr), kantel::ConsoleOut(stderr), disk,
                             [](const std::string& source, kantel::CompileOptions options,
                                const kantel::Outputs& to) {
                               options.read_disk = true;
                               return kantel::compile(source, {}, options, to);
                             });
}
