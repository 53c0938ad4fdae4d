// What "--lint" gathers while the tracks compile, for the checks that can
// only be made once every track is known: the meter comes from any track,
// and track ends and programs are compared across tracks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "base/message_form.h"
#include "reader/reader_state.h"

namespace kantel {

// A bar line; one that a loop passes again at the same step is kept once.
struct LintBar {
  int32_t step;  // the track's step at the bar line
  int32_t file;  // its file: an index into LintState::bar_files
  int32_t line;  // its line and column, as messages name them
  int32_t column;
};

struct LintMeter {
  int32_t step;    // where the time signature starts
  int16_t packed;  // numerator * 100 + denominator, as the conductor list holds it
};

struct LintTrack {
  std::string name;  // "A", "1A"
  int32_t step;      // the track's length in steps
  SourceSpot at;     // the last command of the track
};

struct LintProgram {
  int16_t track;    // index of the track chunk
  int16_t channel;  // 0..15
  int16_t program;  // as written
  SourceSpot at;    // the "@"
};

// A "t" that may bring the tempo below 1: a signed one, or a number that
// wrapped below 0.
struct LintTempo {
  int32_t seq;    // its event's number in the conductor list
  SourceSpot at;  // the "t"
};

struct LintState {
  std::vector<BarRead> bars_read;      // bar lines the reader passed, until the next command
  std::vector<LintBar> bars;           // bar lines passed, in the order compiled
  std::vector<std::string> bar_files;  // the files of bar lines, each once ([0] the source)
  std::map<std::string, int32_t> bar_file_index;          // index of each name in bar_files
  bool bars_full = false;                                 // bars holds as many as the check keeps
  int32_t bars_step = -1;                                 // the step of those in bars_at_step
  std::unordered_set<BarRead, BarReadHash> bars_at_step;  // bar lines kept at bars_step
  std::vector<LintMeter> meters;                          // every "BT", in the order compiled
  std::vector<LintTrack> tracks;                          // every compiled track
  std::vector<std::string> names;     // track name by chunk index ([0] the conductor)
  std::vector<LintProgram> programs;  // every program change given
  std::vector<LintTempo> tempos;      // in the order compiled, so by seq
  // The key setting (octave and transpositions, or the fixed key) of the
  // last key warned about in this track: the notes after it that it pushes
  // out of range are the same mistake.
  std::optional<std::pair<int32_t, int16_t>> key_warned;
  // Warnings given, by code and spot: text that loops repeat warns once.
  std::set<std::tuple<int, std::string, int32_t, int32_t>> given;
};

}  // namespace kantel
