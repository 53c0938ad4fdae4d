#include "payload.h"

#include <map>

namespace studio {

using nlohmann::json;

namespace {

// Length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
size_t sequence_length(const std::string& s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  size_t n = b < 0x80                 ? 1
             : b >= 0xC2 && b <= 0xDF ? 2
             : b >= 0xE0 && b <= 0xEF ? 3
             : b >= 0xF0 && b <= 0xF4 ? 4
                                      : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  if (n == 3 && ((b == 0xE0 && byte(i + 1) < 0xA0) || (b == 0xED && byte(i + 1) >= 0xA0))) return 0;
  if (n == 4 && ((b == 0xF0 && byte(i + 1) < 0x90) || (b == 0xF4 && byte(i + 1) >= 0x90))) return 0;
  return n;
}

std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t eol = bytes.find('\n', start);
    std::string line = bytes.substr(start, eol == std::string::npos ? eol : eol - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (eol == std::string::npos) break;
    start = eol + 1;
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

json position_json(const Position& p, const std::vector<std::vector<std::string>>& lines) {
  if (p.file < 0 || p.file >= int(lines.size())) return nullptr;
  const auto& file = lines[p.file];
  int col = p.line >= 1 && p.line <= int(file.size()) ? utf16_index(file[p.line - 1], p.column) : 0;
  return {{"f", p.file}, {"l", p.line}, {"c", col}};
}

json tracks_json(const GoodResult& g) {
  json tracks = json::array();
  const auto& summaries = g.compilation.tracks;
  for (size_t i = 0; i < g.model.chunks.size(); ++i) {
    const ChunkInfo& chunk = g.model.chunks[i];
    // A format 1 file starts with the conductor track; the compiled tracks follow.
    std::string name = g.model.format == 0 ? "all" : i == 0 ? "conductor" : "";
    std::string title = chunk.name;
    if (g.model.format == 1 && i >= 1 && i - 1 < summaries.size()) {
      name = summaries[i - 1].name;
      if (!summaries[i - 1].title.empty()) title = summaries[i - 1].title;
    }
    tracks.push_back({{"name", name}, {"title", utf8_text(title)}, {"channel", chunk.channel}});
  }
  return tracks;
}

}  // namespace

std::string utf8_text(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = sequence_length(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

int utf16_index(const std::string& line, int column) {
  int index = 0;
  for (size_t i = 0; i < line.size() && int(i) < column - 1;) {
    size_t n = sequence_length(line, i);
    index += n == 4 ? 2 : 1;
    i += n == 0 ? 1 : n;
  }
  return index;
}

json files_json(const Compilation& c) {
  json files = json::array();
  for (size_t i = 0; i < c.files.size(); ++i) {
    json lines = json::array();
    for (const auto& line : split_lines(i < c.sources.size() ? c.sources[i] : ""))
      lines.push_back(utf8_text(line));
    files.push_back({{"name", utf8_text(c.files[i].filename().string())}, {"lines", lines}});
  }
  return files;
}

json good_json(const GoodResult& g) {
  const ScoreModel& m = g.model;
  std::vector<std::vector<std::string>> lines;
  for (const auto& s : g.compilation.sources)
    lines.push_back(split_lines(s));
  std::map<uint32_t, const EventSource*> by_offset;
  for (const auto& e : g.compilation.events)
    by_offset[e.offset] = &e;
  json notes = json::array();
  for (const Note& n : m.notes) {
    json note = {{"t", n.track},
                 {"ch", n.channel},
                 {"k", n.key},
                 {"v", n.velocity},
                 {"s", n.start},
                 {"e", n.end},
                 {"on", m.seconds(n.start)},
                 {"off", m.seconds(n.end)}};
    auto it = by_offset.find(n.offset);
    if (it != by_offset.end()) {
      note["src"] = position_json(it->second->pos, lines);
      note["call"] = position_json(it->second->call, lines);
    }
    notes.push_back(std::move(note));
  }
  json tempos = json::array();
  for (const Tempo& t : m.tempos)
    tempos.push_back({{"step", t.step}, {"uspq", t.usec_per_quarter}, {"sec", t.seconds}});
  return {{"version", g.version},
          {"format", m.format},
          {"division", m.division},
          {"endStep", m.end_step},
          {"duration", m.seconds(m.end_step)},
          {"tempos", tempos},
          {"bars", m.bars},
          {"tracks", tracks_json(g)},
          {"notes", notes},
          {"positions", g.compilation.positions},
          {"files", files_json(g.compilation)},
          {"audio", "/api/audio?v=" + std::to_string(g.version)}};
}

json state_json(int version, const std::string& score, const Compilation& current,
                const GoodResult* good, const SoundStatus& sound) {
  json diagnostics = json::array();
  for (const auto& d : current.diagnostics) {
    int file = -1;
    // The compiler names a file below the working directory from there.
    std::error_code ec;
    const std::filesystem::path named = std::filesystem::absolute(d.file, ec).lexically_normal();
    for (size_t i = 0; i < current.files.size(); ++i)
      if (current.files[i].filename() == d.file || current.files[i] == d.file ||
          current.files[i] == named)
        file = int(i);
    int column = 0;  // as the page counts: UTF-16 units from the line's start, 1-based
    if (file >= 0 && d.column > 0) {
      auto lines = split_lines(current.sources[file]);
      if (d.line >= 1 && d.line <= int(lines.size()))
        column = utf16_index(lines[d.line - 1], d.column) + 1;
    }
    diagnostics.push_back({{"severity", d.error ? "error" : "warning"},
                           {"message", utf8_text(d.message)},
                           {"name", utf8_text(d.file)},
                           {"file", file},
                           {"line", d.line},
                           {"column", column}});
  }
  return {{"version", version},
          {"score", utf8_text(score)},
          {"ok", current.status == 0},
          {"console", utf8_text(current.console)},
          {"diagnostics", diagnostics},
          {"files", files_json(current)},
          {"sound",
           {{"available", sound.available},
            {"soundfont", sound.soundfont},
            {"missing", sound.missing}}},
          {"good", good ? good_json(*good) : json(nullptr)}};
}

}  // namespace studio
