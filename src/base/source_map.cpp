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
  return static_cast<int32_t>(files.size() - 1);
}

SourcePos SourceMap::locate(uint32_t offset) const {
  auto after = std::upper_bound(segments.begin(), segments.end(), offset,
                                [](uint32_t at, const TextSegment& s) { return at < s.at; });
  if (after == segments.begin()) return {};
  const TextSegment& s = *(after - 1);
  if (s.file < 0) return {};
  return {s.file, s.line, s.column + static_cast<int32_t>(offset - s.at)};
}

}  // namespace kantel
