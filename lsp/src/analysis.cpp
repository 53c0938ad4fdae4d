/*
 * Compiles a score with the text of the open documents and sorts the outcome by file. analyze()
 * passes the documents in memory, then builds paths index for index with result.files and groups
 * the diagnostics under the same spelling, which lets file_index() compare plain strings. The MIDI
 * bytes wait in the result until prepare() walks them.
 */
#include "analysis.h"

#include <filesystem>

namespace lsp {

std::string absolute_path(const std::string& name) {
  // A failure to resolve gives the name back unchanged. "." and ".." are folded in the text alone,
  // so symbolic links are not followed.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

int Analysis::file_index(const std::string& path) const {
  for (size_t i = 0; i < paths.size(); ++i)
    if (paths[i] == path) return static_cast<int>(i);
  return -1;
}

const MidiWalk& Analysis::prepare() {
  if (!walk) walk = std::make_unique<MidiWalk>(result.midi);
  return *walk;
}

kantel::CompileOptions server_options() {
  kantel::CompileOptions o;
  o.lint = true;
  o.read_disk = true;
  o.positions = true;
  // The random velocity spread repeats, so a hover tells what a rerun gives.
  o.seed = 0;
  return o;
}

std::unique_ptr<Analysis> analyze(const std::string& main_path, const DocumentStore& docs,
                                  bool events) {
  auto a = std::make_unique<Analysis>();
  a->main_path = main_path;
  a->with_events = events;
  std::vector<kantel::SourceFile> files;
  for (const auto& [uri, doc] : docs.all()) {
    files.push_back({doc->name(), doc->text()});
    if (doc->name() == main_path) a->version = doc->version();
  }
  kantel::CompileOptions options = server_options();
  options.positions = events;
  a->result = kantel::compile(main_path, files, options);
  // The score keeps the name it was given (a URI when it has no path).
  auto place = [&](const std::string& f) { return f == main_path ? f : absolute_path(f); };
  for (const std::string& f : a->result.files)
    a->paths.push_back(place(f));
  // Makes an empty entry for the score and each file read, so a file without diagnostics still has
  // a list in by_path.
  a->by_path[main_path];
  for (const std::string& p : a->paths)
    a->by_path[p];
  for (const kantel::Diagnostic& d : a->result.diagnostics) {
    std::string path = d.file.empty() ? main_path : place(d.file);
    a->by_path[path].push_back({d.severity, kantel::code_name(d.code), d.message, d.line, d.column});
  }
  return a;
}

}  // namespace lsp
