#include "base/source_map.h"

#include <algorithm>

namespace kantel {

int32_t SourceMap::file_index(const std::string& name, const std::string& opened_as,
                              int32_t read_at) {
  auto it = std::find(opened.begin(), opened.end(), opened_as);
  if (it != opened.end()) return static_cast<int32_t>(it - opened.begin());
  files.push_back(name);
  opened.push_back(opened_as);
  read_index.push_back(read_at);
  line_lengths.emplace_back();
  return static_cast<int32_t>(files.size() - 1);
}

std::vector<uint32_t>* SourceMap::lines_to_record(int32_t file) {
  if (file < 0 || static_cast<size_t>(file) >= line_lengths.size()) return nullptr;
  std::vector<uint32_t>& lines = line_lengths[static_cast<size_t>(file)];
  if (recorded.size() < line_lengths.size()) recorded.resize(line_lengths.size(), false);
  if (recorded[static_cast<size_t>(file)]) return nullptr;
  recorded[static_cast<size_t>(file)] = true;
  return &lines;
}

SourcePos SourceMap::locate(uint32_t offset) const {
  size_t hint = segments.size();
  return locate(offset, hint);
}

SourcePos SourceMap::locate(uint32_t offset, size_t& hint) const {
  const std::vector<TextSegment>& s = segments;
  auto holds = [&](size_t i) {
    return i < s.size() && s[i].at <= offset && (i + 1 == s.size() || offset < s[i + 1].at);
  };
  if (!holds(hint)) {
    if (holds(hint + 1)) {
      ++hint;
    } else {
      auto after = std::upper_bound(s.begin(), s.end(), offset,
                                    [](uint32_t at, const TextSegment& t) { return at < t.at; });
      if (after == s.begin()) return {};
      hint = static_cast<size_t>(after - s.begin()) - 1;
    }
  }
  const TextSegment& seg = s[hint];
  if (seg.file < 0) return {};
  return {seg.file, seg.line, seg.column + static_cast<int32_t>(offset - seg.at)};
}

}  // namespace kantel
