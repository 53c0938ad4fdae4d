// kantel: compiles an MML score into a Standard MIDI File.
#include <cstdlib>
#include <iostream>

#include "driver/entry.h"
#include "driver/file_store.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kantel::DiskStore disk;
  std::vector<std::string> args(argv, argv + argc);
  return kantel::kantel_main(std::move(args), std::getenv("KANTEL_OPTIONS"), std::cout, disk);
}
