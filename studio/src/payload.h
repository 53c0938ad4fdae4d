// The JSON the page receives after every compilation: the files as text, the
// console and messages, and the last good result's notes, bars and tempo map.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "compilation.h"
#include "score_model.h"
#include "synth.h"

namespace studio {

/// The last compilation that completed, with what the page draws from it.
struct GoodResult {
  int version = 0;
  Compilation compilation;
  ScoreModel model;
};

nlohmann::json files_json(const Compilation& c);
nlohmann::json good_json(const GoodResult& good);
nlohmann::json state_json(int version, const std::string& score, const Compilation& current,
                          const GoodResult* good, const SoundStatus& sound);

/// Bytes as UTF-8 text: each byte that is not part of a well-formed sequence
/// becomes U+FFFD, so one byte of the source is never two characters.
std::string utf8_text(const std::string& bytes);
/// The UTF-16 index in utf8_text(line) of the 1-based byte column `column`
/// of `line`: where the page's text puts that byte.
int utf16_index(const std::string& line, int column);

}  // namespace studio
