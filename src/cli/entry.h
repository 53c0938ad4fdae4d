// The kantel program over the library: the command line becomes the
// compilation's options, the output file is written through a file store.
// Tests and the fuzz target call it in-process with a console stream and a
// memory store; the program passes the disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/console_out.h"
#include "base/file_store.h"
#include "driver/tuning.h"
#include "kantel/outputs.h"

namespace kantel {

/// How the program compiles: the library's compile(), reading the disk.
using Compiler = std::function<CompileResult(const std::string& source,
                                             const CompileOptions& options, const Outputs& to)>;

/// args[0] is the program name; env_options the value of KANTEL_OPTIONS or
/// null. The score is compiled by `compile`, the output written to
/// `outputs`; the GNU form's messages go to `errors` (standard error).
/// Returns the exit status: 0 after a completed run, 1 after any error.
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                ConsoleOut errors, FileStore& outputs, const Compiler& compile);

/// The same with the sources read from `files` too (the tests' and the fuzz
/// target's memory store).
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files);
/// The same, tuned (the tests', the fuzz target's, the benchmarks').
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                FileStore& files, const Tuning& tuning);
/// The same with the GNU form's messages going to `errors` instead of the
/// console.
int kantel_main(std::vector<std::string> args, const char* env_options, ConsoleOut console,
                ConsoleOut errors, FileStore& files, const Tuning& tuning = {});

}  // namespace kantel
