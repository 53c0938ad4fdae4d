/*
 * Turns offsets into the intermediate text back into file, line and column, and keeps the table of
 * files they refer to. The per-file lists grow together, so one index serves them all. Lookups
 * bisect the segments, which must therefore ascend by `at`.
 */
#include "base/source_map.h"

#include <algorithm>
#include <cstddef>

namespace kantel {

int32_t SourceMap::file_index(const std::string& name, const std::string& identity,
                              int32_t read_at) {
  // A file met again under another name keeps its first index, name and `read_at`.
  auto it = std::find(identities.begin(), identities.end(), identity);
  if (it != identities.end()) return static_cast<int32_t>(it - identities.begin());
  files.push_back(name);
  identities.push_back(identity);
  read_index.push_back(read_at);
  line_lengths.emplace_back();
  recorded.push_back(false);
  return static_cast<int32_t>(files.size() - 1);
}

std::vector<uint32_t>* SourceMap::lines_to_record(int32_t file) {
  if (file < 0 || static_cast<size_t>(file) >= line_lengths.size()) return nullptr;
  std::vector<uint32_t>& lines = line_lengths[static_cast<size_t>(file)];
  if (recorded[static_cast<size_t>(file)]) return nullptr;
  // Set before any line is read, so a file included again while still being read gets null and its
  // lines are not recorded twice.
  recorded[static_cast<size_t>(file)] = true;
  return &lines;
}

SourcePos SourceMap::locate(uint32_t offset) const {
  // One past the last segment is no valid hint, so the whole list is searched.
  size_t hint = segments.size();
  return locate(offset, hint);
}

SourcePos SourceMap::locate(uint32_t offset, size_t& hint) const {
  const size_t i = segment_at(offset, hint);
  if (i == segments.size() || segments[i].file < 0) return {};
  const TextSegment& seg = segments[i];
  // With a segment at offset 100 and column 5, offset 103 gives column 8.
  return {seg.file, seg.line, seg.column + static_cast<int32_t>(offset - seg.at)};
}

// From the segment found last, forward in steps that double until the
// offset is passed, then halving: a track's next command is usually a few
// lines on, where the other tracks' lines lie between.
size_t SourceMap::find_segment(uint32_t offset, size_t& hint) const {
  const std::vector<TextSegment>& s = segments;
  auto before = [&](size_t i) { return offset < s[i].at; };
  size_t low = 0, high = s.size();  // s[low].at <= offset < s[high].at, or the ends
  if (hint < s.size() && !before(hint)) {
    low = hint;
    size_t step = 1;
    while (low + step < s.size() && !before(low + step)) {
      low += step;
      step *= 2;
    }
    // From hint 4 the probes are 5, 7 and 11; if 11 begins past the offset, the search covers 7 to
    // 10.
    high = std::min(s.size(), low + step);
  } else if (s.empty() || before(0)) {
    return s.size();
  }
  auto after = std::upper_bound(s.begin() + static_cast<std::ptrdiff_t>(low),
                                s.begin() + static_cast<std::ptrdiff_t>(high), offset,
                                [](uint32_t a, const TextSegment& t) { return a < t.at; });
  // The segment before the first one past the offset holds it; the last segment has no upper end.
  hint = static_cast<size_t>(after - s.begin()) - 1;
  return hint;
}

}  // namespace kantel
