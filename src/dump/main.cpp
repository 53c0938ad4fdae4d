// kantel-dump: lists a Standard MIDI File as text, or draws its piano roll.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "dump/dump.h"

int main(int argc, char** argv) {
  // A closed pipe is a failed write, reported with status 1, not a silent
  // death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv, argv + argc);
  return kantel::dump::dump_main(args, std::cout, std::cerr);
}
