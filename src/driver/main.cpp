// kantel: compiles an MML score into a Standard MIDI File.
#include <cstdio>
#include <cstdlib>

#include "base/file_store.h"
#include "driver/entry.h"

int main(int argc, char** argv) {
  kantel::DiskStore disk;
  std::vector<std::string> args(argv, argv + argc);
  return kantel::kantel_main(std::move(args), std::getenv("KANTEL_OPTIONS"),
                             kantel::ConsoleOut(stdout, stderr), disk);
}
