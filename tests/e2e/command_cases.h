// Cases of the command handlers end to end: a track's MML text beside the
// events it must produce, or beside the one error line it must print.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compile.h"

namespace kantel_test {

struct EventCase {
  const char* mml;                  // text of track A
  std::vector<std::string> events;  // "step: HEX", the end of track left out
};

struct ErrorCase {
  const char* mml;      // text of track A, on line 1
  const char* message;  // what follows "ERROR!  "
};

/// Compiles `mml` as the only track and lists its events, the end of track
/// left out. A failed compilation is reported as a test failure.
inline std::vector<std::string> events_of(const std::string& mml,
                                          const std::vector<std::string>& switches = {}) {
  RunResult r = compile_source("A " + mml + "\n", switches);
  EXPECT_EQ(r.status, 0) << mml << "\n" << r.console;
  EXPECT_EQ(r.midi.error, "") << mml;
  if (r.status != 0 || r.midi.tracks.size() < 2) return {"compilation failed"};
  std::vector<std::string> events = r.midi.tracks[1].events;
  EXPECT_EQ(events.back().substr(events.back().find(':')), ": FF 2F 00") << mml;
  events.pop_back();
  return events;
}

/// The raw bytes of the only track's chunk, running status as written.
inline std::string raw_of(const std::string& mml) {
  RunResult r = compile_source("A " + mml + "\n");
  EXPECT_EQ(r.status, 0) << mml << "\n" << r.console;
  if (r.status != 0 || r.midi.tracks.size() < 2) return "compilation failed";
  return hex(r.midi.tracks[1].raw);
}

inline void expect_events(const std::vector<EventCase>& cases,
                          const std::vector<std::string>& switches = {}) {
  for (const EventCase& c : cases)
    EXPECT_EQ(events_of(c.mml, switches), c.events) << c.mml;
}

/// Each case stops the run with its message on the track's header line, exit
/// status 1 and no output file left. A note follows each case on its line,
/// so that a command that reads on to find its argument meets it there.
inline void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    RunResult r = compile_source(std::string("A ") + c.mml + " c\n");
    EXPECT_EQ(r.status, 1) << c.mml;
    EXPECT_EQ(r.console, std::string("Kantel Compiler Ver5.29 (DOS version)\n") +
                             "trk 0A: ERROR!  " + c.message + " in line 1.\n")
        << c.mml;
    EXPECT_EQ(r.files.count("song.mid"), 0u) << c.mml;
  }
}

}  // namespace kantel_test
