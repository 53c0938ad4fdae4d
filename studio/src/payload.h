// What the page receives after every compilation: a small JSON state (the
// files' text once, the console and messages) pushed as an event, and the
// last good result in its compact binary form (score_pack.h), fetched by
// its version.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "compilation.h"
#include "score_pack.h"
#include "synth.h"

namespace studio {

/// The last compilation that completed, reduced to what is served from it.
struct GoodResult {
  int version = 0;
  std::vector<uint8_t> midi;
  std::vector<uint8_t> packed;            // pack_score() of it
  std::vector<std::string> names;         // its files, as the page names them
  std::vector<std::filesystem::path> files;
  uint64_t end_step = 0;
  double seconds = 0;                     // its length
};

/// Reads the model of a completed compilation and packs it; the compilation's
/// bulk (its MIDI file) is moved into the result.
std::shared_ptr<GoodResult> make_good(int version, Compilation& c);

/// A file's name as the page shows it: relative to the working directory
/// when it lies below it, else as it is.
std::string display_name(const std::filesystem::path& file);

nlohmann::json state_json(int version, const std::string& score, const Compilation& current,
                          const GoodResult* good, const SoundStatus& sound);

}  // namespace studio
