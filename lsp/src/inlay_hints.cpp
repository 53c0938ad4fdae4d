// Inlay hints: the bar number where each track line starts and at each bar
// line "|". The steps there come from the compiler itself: a copy of the
// score with an empty marker at each such place is compiled, and each
// marker's step is read back from the events.
#include <algorithm>
#include <map>

#include "lsp_features.h"

namespace lsp {

namespace {

constexpr std::string_view kMarker = " WM\"\" ";  // writes an event and takes no time

struct Place {
  size_t offset;    // in the document, where the hint stands
  bool line_start;  // at a track line's start (else after a bar line)
};

// The places of the lines in [first, last].
std::vector<Place> places(const Document& doc, int first, int last) {
  const ScoreTokens& st = doc.tokens();
  std::vector<Place> out;
  for (int line = std::max(first, 0); line <= last && line < static_cast<int>(st.lines.size()); ++line) {
    const LineInfo& li = st.lines[static_cast<size_t>(line)];
    if (li.kind != LineKind::track && li.kind != LineKind::continued) continue;
    for (uint32_t i = li.first_token; i < li.end_token; ++i) {
      const Token& t = st.tokens[i];
      if (t.kind == Tok::track && i == li.first_token) out.push_back({t.offset + t.length, true});
      if (t.kind == Tok::bar) out.push_back({t.offset + 1, false});
    }
  }
  return out;
}

// The first step each marker was written at, by place; none where it was not.
std::map<size_t, int32_t> marker_steps(const FeatureContext& c, const std::vector<Place>& at,
                                       std::unique_ptr<MidiWalk>& walk) {
  std::string shadow;
  std::map<std::pair<int, int>, size_t> marker_of;  // (line, column) in the copy -> place
  const std::string& text = c.doc.text();
  size_t from = 0;
  for (const Place& p : at) {
    shadow.append(text, from, p.offset - from);
    // The marker's "W", 1-based, in the copy's line (the lines stay as they were).
    int line = c.doc.lines().line_of(p.offset);
    size_t copy_line_start = shadow.find_last_of("\r\n");
    copy_line_start = copy_line_start == std::string::npos ? 0 : copy_line_start + 1;
    marker_of[{line + 1, static_cast<int>(shadow.size() - copy_line_start) + 2}] = p.offset;
    shadow += kMarker;
    from = p.offset;
  }
  shadow.append(text, from, std::string::npos);
  std::vector<kantel::SourceFile> files;
  for (const auto& [uri, doc] : c.docs.all())
    files.push_back({doc->name(), &*doc == &c.doc ? shadow : doc->text()});
  kantel::CompileOptions o = server_options();
  o.lint = false;
  kantel::CompileResult r = kantel::compile(c.doc.name(), files, o);
  std::map<size_t, int32_t> steps;
  if (r.status != kantel::Status::ok) return steps;
  for (const kantel::EventSource& e : r.events) {
    if (e.pos.file != 0) continue;
    auto it = marker_of.find({e.pos.line, e.pos.column});
    if (it == marker_of.end()) continue;
    auto [s, fresh] = steps.try_emplace(it->second, e.step);
    if (!fresh) s->second = std::min(s->second, e.step);
  }
  walk = std::make_unique<MidiWalk>(r.midi);
  return steps;
}

}  // namespace

json inlay_hints(const FeatureContext& c, Range r) {
  json out = json::array();
  // Hints need the score's own compilation to have succeeded.
  if (!c.analysis || c.analysis->main_path != c.doc.name() || c.analysis->result.status != kantel::Status::ok)
    return out;
  std::vector<Place> at = places(c.doc, r.start.line, r.end.line);
  if (at.empty()) return out;
  std::unique_ptr<MidiWalk> walk;
  std::map<size_t, int32_t> steps = marker_steps(c, at, walk);
  for (const Place& p : at) {
    auto it = steps.find(p.offset);
    if (it == steps.end()) continue;
    BarBeat b = walk->bar_beat(it->second);
    std::string label = p.line_start ? "bar " + std::to_string(b.bar) : std::to_string(b.bar);
    if (b.beat != 1 || b.extra) label += ":" + std::to_string(b.beat);
    out.push_back({{"position", position_json(c.doc.lines().position(p.offset, c.enc))},
                   {"label", label},
                   {"paddingLeft", true},
                   {"paddingRight", p.line_start}});
  }
  return out;
}

}  // namespace lsp
