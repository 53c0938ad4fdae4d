// What the features share: ranges in the client's encoding, the token under
// a position, and diagnostics as the protocol carries them.
#include <algorithm>

#include "lsp_features.h"

namespace lsp {

json position_json(Position p) { return {{"line", p.line}, {"character", p.character}}; }

json range_json(const TextLines& lines, size_t from, size_t to, Encoding enc) {
  return {{"start", position_json(lines.position(from, enc))},
          {"end", position_json(lines.position(to, enc))}};
}

long token_at(const ScoreTokens& st, size_t offset) {
  auto it = std::upper_bound(st.tokens.begin(), st.tokens.end(), offset,
                             [](size_t o, const Token& t) { return o < t.offset; });
  if (it == st.tokens.begin()) return -1;
  --it;
  if (offset > it->offset + it->length) return -1;
  // A position right after a token's end still names it, unless the next begins there.
  return it - st.tokens.begin();
}

namespace {

// The range a message is shown on: the token at its column, or the line's
// text when it names no column.
std::pair<size_t, size_t> diagnostic_span(const TextLines& lines, const ScoreTokens& st,
                                          std::string_view text, const FileDiagnostic& d) {
  int line = std::max(0, d.line - 1);
  size_t begin = lines.line_start(line);
  size_t end = lines.line_end(line);
  if (d.line == 0) return {0, 0};
  if (d.column > 0) {
    size_t at = std::min(end, begin + static_cast<size_t>(d.column - 1));
    long t = token_at(st, at);
    if (t >= 0 && st.tokens[t].offset == at) return {at, at + st.tokens[t].length};
    size_t stop = at;
    while (stop < end && text[stop] != ' ' && text[stop] != '\t') ++stop;
    return {at, std::max(stop, std::min(end, at + 1))};
  }
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  return {begin, end};
}

}  // namespace

json diagnostics_json(const std::vector<FileDiagnostic>& diags, std::string_view text,
                      const TextLines& lines, const ScoreTokens& st, Encoding enc) {
  json out = json::array();
  for (const FileDiagnostic& d : diags) {
    auto [from, to] = diagnostic_span(lines, st, text, d);
    out.push_back({{"range", range_json(lines, from, to, enc)},
                   {"severity", d.severity == kantel::Severity::error ? 1 : 2},
                   {"code", d.code},
                   {"source", "kantel"},
                   {"message", d.message}});
  }
  return out;
}

}  // namespace lsp
