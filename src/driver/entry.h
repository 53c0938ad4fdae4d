// The program's entry point, independent of the process: tests and the fuzz
// target call it in-process with a console stream and a file store.
#pragma once

#include <string>
#include <vector>

#include "base/console_out.h"
#include "base/file_store.h"
#include "base/limits.h"
#include "compiler/context.h"

namespace kantel {

/// args[0] is the program name; env_options the value of KANTEL_OPTIONS or
/// null. Returns the exit status: 0 after a completed run, 1 after any error.
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files);
/// How tests, the fuzz target and the benchmarks run the compiler; the
/// program runs with the defaults.
struct Tuning {
  Limits limits;                     // bounds against runaway scores
  bool shortcuts = true;             // false: every element through the general note compiler
  ShortcutCounts* counts = nullptr;  // when given: how often the shortcuts were taken
};

/// The same, tuned.
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning);

}  // namespace kantel
