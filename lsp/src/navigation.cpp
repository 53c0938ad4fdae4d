// Go to definition, references, document symbols and folding ranges.
#include <algorithm>
#include <filesystem>
#include <map>

#include "lsp_features.h"
#include "score_set.h"
#include "uri.h"

namespace lsp {

namespace {

json location(const SourceView& v, uint32_t offset, uint32_t length, Encoding enc) {
  return {{"uri", v.uri}, {"range", range_json(v.lines, offset, offset + length, enc)}};
}

// The score whose reading the document is part of.
std::string root_of(const FeatureContext& c) {
  return c.analysis ? c.analysis->main_path : c.doc.name();
}

// The macro name under the position, as a definition or a call.
struct MacroAt {
  std::string slot;
  size_t index = 0;  // in the set's definitions or calls
  bool call = false;
  bool found = false;
};

MacroAt macro_at(const FeatureContext& c, const ScoreSet& set, Position p) {
  size_t offset = c.doc.lines().offset(p, c.enc);
  MacroAt m;
  auto hit = [&](const PlacedUse& u) {
    return u.file->name == c.doc.name() && offset >= u.use.offset &&
           offset <= u.use.offset + u.use.length;
  };
  for (size_t i = 0; i < set.calls.size() && !m.found; ++i)
    if (hit(set.calls[i])) m = {set.calls[i].use.slot, i, true, true};
  for (size_t i = 0; i < set.definitions.size() && !m.found; ++i)
    if (hit(set.definitions[i])) m = {set.definitions[i].use.slot, i, false, true};
  return m;
}

// The definition a call reads: for a call in a definition, the last one of
// its slot before that definition; for a call in track text, the last one
// of the score.
const PlacedUse* definition_of(const ScoreSet& set, const PlacedUse& call) {
  const PlacedUse* found = nullptr;
  for (const PlacedUse& d : set.definitions) {
    if (call.use.in_definition && d.seq > call.seq) break;
    if (d.use.slot == call.use.slot && !(call.use.in_definition && d.use.line == call.use.line && d.file == call.file))
      found = &d;
  }
  return found;
}

}  // namespace

json definition(const FeatureContext& c, Position p) {
  ScoreSet set = read_score_set(root_of(c), c.docs);
  MacroAt m = macro_at(c, set, p);
  if (m.found && m.call) {
    const PlacedUse* d = definition_of(set, set.calls[m.index]);
    if (!d) return nullptr;
    return location(*d->file, d->use.offset, d->use.length, c.enc);
  }
  // An include line leads to its file.
  size_t offset = c.doc.lines().offset(p, c.enc);
  ScoreOutline o = outline(c.doc.text(), c.doc.tokens());
  for (const IncludeLine& inc : o.includes) {
    if (c.doc.lines().line_of(offset) != inc.line) continue;
    std::string path = resolve_include(c.doc.name(), inc.name, c.docs);
    if (path.empty()) return nullptr;
    const Document* open = c.docs.find_name(path);
    return {{"uri", open ? open->uri() : path_to_uri(path)},
            {"range", {{"start", position_json({0, 0})}, {"end", position_json({0, 0})}}}};
  }
  return nullptr;
}

json references(const FeatureContext& c, Position p, bool with_declaration) {
  ScoreSet set = read_score_set(root_of(c), c.docs);
  MacroAt m = macro_at(c, set, p);
  json out = json::array();
  if (!m.found) return out;
  if (with_declaration)
    for (const PlacedUse& d : set.definitions)
      if (d.use.slot == m.slot) out.push_back(location(*d.file, d.use.offset, d.use.length, c.enc));
  for (const PlacedUse& u : set.calls)
    if (u.use.slot == m.slot) out.push_back(location(*u.file, u.use.offset, u.use.length, c.enc));
  return out;
}

namespace {

// SymbolKind values of the protocol.
constexpr int kSymbolFunction = 12;
constexpr int kSymbolClass = 5;
constexpr int kSymbolProperty = 7;

json symbol(const std::string& name, const std::string& detail, int kind, json range,
            json selection) {
  json s = {{"name", name}, {"kind", kind}, {"range", std::move(range)},
            {"selectionRange", std::move(selection)}};
  if (!detail.empty()) s["detail"] = detail;
  return s;
}

// The title of each track as the compilation gave it.
std::string title_of(const FeatureContext& c, const std::string& track) {
  if (!c.analysis) return "";
  for (const kantel::TrackSummary& t : c.analysis->result.tracks)
    if (t.name == track || t.name == "0" + track) return t.title;
  return "";
}

// The tracks a line's names stand for: "1A2B" is 1A and 2B.
std::vector<std::string> track_names(const std::string& names) {
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size(); ++i) {
    bool sub = names[i] >= '1' && names[i] <= '9' && i + 1 < names.size();
    out.push_back(names.substr(i, sub ? 2 : 1));
    i += sub ? 1 : 0;
  }
  return out;
}

}  // namespace

json document_symbols(const FeatureContext& c) {
  const TextLines& lines = c.doc.lines();
  ScoreOutline o = outline(c.doc.text(), c.doc.tokens());
  json out = json::array();
  // Each track once, over the lines from its first to its last.
  std::map<std::string, std::pair<const TrackLine*, const TrackLine*>> tracks;
  std::vector<std::string> order;
  for (const TrackLine& t : o.tracks)
    for (const std::string& name : track_names(t.names)) {
      auto [it, fresh] = tracks.try_emplace(name, &t, &t);
      if (fresh) order.push_back(name);
      it->second.second = &t;
    }
  for (const std::string& name : order) {
    auto [first, last] = tracks[name];
    out.push_back(symbol("track " + name, title_of(c, name), kSymbolClass,
                         range_json(lines, lines.line_start(first->line), lines.line_end(last->line), c.enc),
                         range_json(lines, first->offset, first->offset + first->length, c.enc)));
  }
  for (const MacroUse& d : o.definitions)
    out.push_back(symbol("$" + d.slot, "", kSymbolFunction,
                         range_json(lines, lines.line_start(d.line), lines.line_end(d.line), c.enc),
                         range_json(lines, d.offset, d.offset + d.length, c.enc)));
  for (const DirectiveLine& d : o.directives)
    out.push_back(symbol("#" + (d.name.empty() ? std::string("?") : d.name), d.text, kSymbolProperty,
                         range_json(lines, d.offset, d.offset + d.length, c.enc),
                         range_json(lines, d.offset, d.offset + d.length, c.enc)));
  return out;
}

json folding_ranges(const FeatureContext& c) {
  const ScoreTokens& st = c.doc.tokens();
  const TextLines& lines = c.doc.lines();
  json out = json::array();
  auto fold = [&](int from, int to, const char* kind) {
    if (to <= from) return;
    json f = {{"startLine", from}, {"endLine", to}};
    if (kind) f["kind"] = kind;
    out.push_back(std::move(f));
  };
  // A block comment over several lines.
  for (size_t i = 0; i < st.tokens.size(); ++i)
    if (st.tokens[i].kind == Tok::comment_mark && c.doc.text().compare(st.tokens[i].offset, 2, "/*") == 0) {
      size_t j = i + 1;
      while (j < st.tokens.size() && st.tokens[j].kind == Tok::comment_block) ++j;
      if (j < st.tokens.size() && st.tokens[j].kind == Tok::comment_mark)
        fold(lines.line_of(st.tokens[i].offset), lines.line_of(st.tokens[j].offset), "comment");
      i = j;
    }
  // A run of lines of one kind for one set of tracks, with the lines that continue them.
  ScoreOutline o = outline(c.doc.text(), st);
  for (size_t i = 0; i < o.tracks.size();) {
    size_t j = i;
    auto joined = [&](size_t k) {
      if (o.tracks[k + 1].names != o.tracks[i].names) return false;
      for (int l = o.tracks[k].line + 1; l < o.tracks[k + 1].line; ++l)
        if (st.lines[static_cast<size_t>(l)].kind != LineKind::continued) return false;
      return true;
    };
    while (j + 1 < o.tracks.size() && joined(j)) ++j;
    int end = o.tracks[j].line;
    while (end + 1 < static_cast<int>(st.lines.size()) && st.lines[static_cast<size_t>(end) + 1].kind == LineKind::continued) ++end;
    fold(o.tracks[i].line, end, "region");
    i = j + 1;
  }
  return out;
}

}  // namespace lsp
