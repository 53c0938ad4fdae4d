// The compact form of a compiled score that the page draws and plays: one
// binary buffer of typed arrays (notes, tempos, bars, meters, controls,
// texts, tracks, source positions), decoded by web/common/score.js, where
// the layout is described. No JSON and no library beyond the standard one,
// so that the WebAssembly build can link it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compilation.h"
#include "score_model.h"

namespace studio {

struct PackInput {
  const ScoreModel* model = nullptr;
  const std::vector<EventSource>* events = nullptr;  // sorted by offset or not; may be null
  const std::vector<std::string>* sources = nullptr; // the bytes of each file, for columns
  const std::vector<TrackSummary>* tracks = nullptr; // one per compiled track
};

std::vector<uint8_t> pack_score(const PackInput& in);

/// The UTF-16 index in the page's text of the 1-based byte column `column`
/// of `line`: malformed bytes count one each, as U+FFFD.
int utf16_index(const std::string& line, int column);
/// Bytes as UTF-8 text: each byte that is not part of a well-formed sequence
/// becomes U+FFFD, so one byte of the source is never two characters.
std::string utf8_text(const std::string& bytes);

}  // namespace studio
