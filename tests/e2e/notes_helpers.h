// Shared helpers of the end-to-end tests of notes: compile a score and list
// the events of its first compiled track, or the console after the banner.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/usage.h"
#include "support/compile.h"

namespace kantel_test {

using Events = std::vector<std::string>;

/// The events of the first compiled track of a score that must compile.
inline Events track1(const std::string& score, const std::vector<std::string>& switches = {}) {
  RunResult r = compile_source(score, switches);
  EXPECT_EQ(r.status, 0) << score << "\n" << r.console;
  EXPECT_EQ(r.midi.error, "") << score;
  if (r.status != 0) return {};
  return track_events(r, 1);
}

/// The console text after the banner.
inline std::string console_of(const RunResult& r) {
  std::string banner = kantel::kBanner;
  EXPECT_EQ(r.console.substr(0, banner.size()), banner);
  return r.console.substr(std::min(banner.size(), r.console.size()));
}

/// A score that must fail: its console after the banner, and no output left.
inline std::string failure_of(const std::string& score,
                              const std::vector<std::string>& switches = {}) {
  RunResult r = compile_source(score, switches);
  EXPECT_EQ(r.status, 1) << score;
  EXPECT_EQ(r.files.count("song.mid"), 0u) << score;
  return console_of(r);
}

}  // namespace kantel_test
