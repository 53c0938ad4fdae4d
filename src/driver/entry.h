// The program's entry point, independent of the process: tests and the fuzz
// target call it in-process with a console stream and a file store.
#pragma once

#include <string>
#include <vector>

#include "base/console_out.h"
#include "base/file_store.h"
#include "driver/tuning.h"

namespace kantel {

/// args[0] is the program name; env_options the value of KANTEL_OPTIONS or
/// null. Returns the exit status: 0 after a completed run, 1 after any error.
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files);
/// The same, tuned (the tests', the fuzz target's, the benchmarks').
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning);

}  // namespace kantel
