/*
 * Turns a compilation into what the page is sent. make_good() packs a completed one and takes over
 * its MIDI bytes; state_json() describes the current one, failed or not, and points to the good
 * result by URL. make_good() empties only the MIDI and the events, so the state can still be built
 * from the same compilation afterwards.
 */
#include "payload.h"

namespace studio {

using nlohmann::json;

namespace {

// Where the page puts a 1-based byte column: UTF-16 units from the line's
// start, 1-based; 0 when not known.
int page_column(const std::string& source, int line, int column) {
  if (line < 1 || column < 1) return 0;
  size_t from = 0;
  for (int l = 1; l < line; ++l) {
    from = source.find('\n', from);
    if (from == std::string::npos) return 0;
    ++from;
  }
  size_t end = source.find('\n', from);
  std::string text = source.substr(from, end == std::string::npos ? end : end - from);
  // The '\r' of a CRLF ending is not part of the line's text.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return utf16_index(text, column) + 1;
}

// The compiler names a file below the working directory from there, others
// as they were found.
int file_index(const Compilation& c, const std::string& name) {
  // Relative names are resolved from the working directory. The first entry that matches as named,
  // by absolute path or by bare file name wins, so the score at index 0 is tried before its
  // includes.
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::absolute(name, ec).lexically_normal();
  for (size_t i = 0; i < c.files.size(); ++i)
    if (c.files[i] == name || c.files[i] == named || c.files[i].filename() == name) return int(i);
  return -1;
}

json files_json(const Compilation& c) {
  json files = json::array();
  for (size_t i = 0; i < c.files.size(); ++i)
    files.push_back({{"name", display_name(c.files[i])},
                     {"text", utf8_text(i < c.sources.size() ? c.sources[i] : "")}});
  return files;
}

json good_json(const GoodResult& g) {
  // The version in each URL changes with the result, so a cached answer for an older one is not
  // taken for it.
  return {{"version", g.version},
          {"names", g.names},
          {"bytes", g.packed.size()},
          {"score", "/api/score.bin?v=" + std::to_string(g.version)},
          {"midi", "/api/score.mid?v=" + std::to_string(g.version)},
          {"seconds", g.seconds}};
}

}  // namespace

std::string display_name(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec && file.is_absolute()) {
    // From /home/a, the file /home/a/x/s.mml becomes x/s.mml, while /home/b/s.mml would start with
    // ".." and keeps its full path.
    std::filesystem::path rel = file.lexically_relative(here);
    if (!rel.empty() && *rel.begin() != "..") return utf8_text(rel.string());
  }
  return utf8_text(file.string());
}

std::shared_ptr<GoodResult> make_good(int version, Compilation& c) {
  auto g = std::make_shared<GoodResult>();
  g->version = version;
  {
    // Reading and packing come before the move below, since both work on data still held by c. The
    // inner scope frees the model as soon as its length is known.
    ScoreModel model = read_score_model(c.midi);
    g->packed = pack_score({&model, c.positions ? &c.events : nullptr, &c.sources, &c.tracks});
    g->end_step = model.end_step;
    g->seconds = model.seconds(model.end_step);
  }
  g->midi = std::move(c.midi);
  c.events = {};
  for (const auto& f : c.files)
    g->names.push_back(display_name(f));
  g->files = c.files;
  return g;
}

json state_json(int version, const std::string& score, const Compilation& current,
                const GoodResult* good, const SoundStatus& sound) {
  json diagnostics = json::array();
  for (const auto& d : current.diagnostics) {
    int file = file_index(current, d.file);
    // Converting the column needs the line's text, so a message whose file is not in the list gets
    // 0; the check also keeps -1 from being used as an index.
    int column = file >= 0 ? page_column(current.sources[file], d.line, d.column) : 0;
    std::string name = file >= 0 ? display_name(current.files[file]) : display_name(d.file);
    diagnostics.push_back({{"severity", d.error ? "error" : "warning"},
                           {"message", utf8_text(d.message)},
                           {"name", name},
                           {"file", file},
                           {"line", d.line},
                           {"column", column}});
  }
  return {{"version", version},
          {"score", display_name(score)},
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
