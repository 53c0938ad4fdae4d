// Whole compilations for the tests: in-process over a memory file store, or
// through the real kantel binary in a fresh temporary directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/entry.h"
#include "support/midi_decoder.h"

namespace kantel_test {

struct RunResult {
  int status = -1;                           // exit status
  std::string console;                       // everything printed on standard output
  std::string errors;                        // standard error, where it is kept apart
  std::map<std::string, std::string> files;  // every file left afterwards, by name
  std::vector<uint8_t> output;               // the output file ("song.mid"), if written
  DecodedMidi midi;                          // the output decoded
};

/// Compiles `source` as "song.mml" with the given arguments before the file
/// name, in-process. Extra files (include files) are placed beside it.
RunResult compile_source(const std::string& source, const std::vector<std::string>& switches = {},
                         const std::map<std::string, std::string>& extra_files = {},
                         const char* env_options = nullptr);

/// As compile_source, under other bounds, with the shortcuts off, or counting them.
RunResult compile_source_tuned(const kantel::Tuning& tuning, const std::string& source,
                               const std::vector<std::string>& switches = {},
                               const std::map<std::string, std::string>& extra_files = {});

/// The shell words that start the program under test: the build's kantel,
/// or KANTEL_TEST_BIN (such as kantel.exe) started by KANTEL_TEST_RUNNER
/// (such as wine) when the environment names them.
std::string kantel_command();
/// The same words unquoted, for a shell variable that is expanded unquoted
/// ($K): the build's paths hold no blanks.
std::string kantel_words();

/// True when the program under test is the Windows build.
bool testing_windows_build();

/// Runs the kantel binary with `args` in a fresh temporary directory holding
/// `files`; collects the console, the exit status and every file left.
RunResult run_binary(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& files,
                     const char* env_options = nullptr);

/// As run_binary, with standard error kept apart in `errors`.
RunResult run_binary_split(const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& files);

/// The console's last line, without its line feed.
std::string last_line(const RunResult& r);

/// The events of track `index` of a result (1 = the first compiled track).
const std::vector<std::string>& track_events(const RunResult& r, size_t index);

}  // namespace kantel_test
