// The lines of the preprocessed text by the track letters they name, found by the one reading
// that marks the letters in use. A track pass goes from one of the lines it
// must read to the next without reading the lines of the other tracks, and
// leaves the reader as the line-by-line reading would have left it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kantel {

struct TrackReader;

struct IndexedLine {
  uint32_t at;   // offset in the text where the line begins
  int32_t line;  // its line_no
};

struct LineIndex {
  bool built = false;  // the lists below hold every line of the text
  // The lines whose names include each letter, with any digit: a Master
  // Part's pass marks its sub-parts there, a sub-part's pass counts its
  // Master Part's lines.
  std::array<std::vector<IndexedLine>, 26> by_letter;
  // The lines every pass reads: markers, "=" lines, lines naming "?", and
  // lines whose names are illegal (the first pass to reach one stops there).
  std::vector<IndexedLine> every;
  // Per run of empty_runs: the line feeds a pass passes at once in runs
  // 0..k-1 when it reads none of the lines before them (entry k).
  std::vector<uint64_t> run_passed;
  int32_t end_line = 1;               // line_no at the end of the text
  std::array<uint32_t, 27> cursor{};  // per list (26 is every): where the last search ended
};

/// Reads the text once: marks in row 0 of track_used every letter whose Master
/// Part is named on a line (a bare letter, or "?" for all), finds the long
/// runs of empty lines and, when the lists stay within a few times the size
/// of the text, builds the line index. Raises nothing.
void index_lines(TrackReader& ctx);

/// At the start of a line of the text: passes every line up to the next one the
/// current pass must read (or to the end of the text), counting their lines and
/// the empty runs among them as reading them one by one would. Does nothing
/// without an index, or where the line-by-line reading passes empty lines in
/// a way of its own.
void pass_other_tracks(TrackReader& ctx);

}  // namespace kantel
