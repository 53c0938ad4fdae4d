// kantel-dump: lists a Standard MIDI File as text, or draws its piano roll.
#include <iostream>
#include <string>
#include <vector>

#include "dump/dump.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // A closed pipe is a failed write, reported with status 1, not a silent
  // death by SIGPIPE.
  kantel::ignore_broken_pipe();
  kantel::use_byte_streams();
  std::ios::sync_with_stdio(false);
  return kantel::dump::dump_main(kantel::program_arguments(argc, argv), std::cout, std::cerr);
}
