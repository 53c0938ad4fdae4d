// The one place where the studio calls the compiler: the library's
// kantel::compile(), reading the score's files from disk and writing none,
// its result copied into the studio's own shape.
#include <fstream>
#include <iterator>
#include <optional>

#include "compilation.h"
#include "kantel/compile.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_bytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where a file the compiler names was read: as named when that is a path
// from here, else beside the score.
fs::path opened_path(const std::string& name, const fs::path& dir) {
  fs::path p(name);
  std::error_code ec;
  if (p.is_relative() && !fs::exists(p, ec) && fs::exists(dir / p, ec)) p = dir / p;
  return fs::absolute(p, ec).lexically_normal();
}

void copy_result(kantel::CompileResult& r, Compilation& c) {
  c.status = static_cast<int>(r.status);
  c.midi = std::move(r.midi);
  c.console = std::move(r.console);
  for (auto& d : r.diagnostics)
    c.diagnostics.push_back(
        {d.severity == kantel::Severity::error, d.message, d.file, d.line, d.column});
  for (auto& t : r.tracks)
    c.tracks.push_back({t.name, t.title});
}

// Source positions come with the library's `positions` option and its
// `events`; until the library has them, the studio goes without.
template <class Options>
void ask_for_positions(Options& options) {
  if constexpr (requires { options.positions = true; }) options.positions = true;
}

template <class Result>
void copy_positions(Result& r, Compilation& c) {
  if constexpr (requires { r.events; }) {
    c.positions = true;
    for (const auto& e : r.events)
      c.events.push_back({e.track,
                          e.offset,
                          {e.pos.file, e.pos.line, e.pos.column},
                          {e.call.file, e.call.line, e.call.column}});
  }
}

}  // namespace

Compilation compile_score(const fs::path& score) {
  // Named by its whole path, the score's includes are found beside it
  // whatever the working directory; the files read are named the same way.
  fs::path main = fs::absolute(score).lexically_normal();
  kantel::CompileOptions options;
  options.read_disk = true;
  ask_for_positions(options);
  Compilation c;
  // The score is read once, here: the text the page shows is the text
  // compiled. A score that is gone (an editor between its delete and its
  // write) is left to the compiler, which says so.
  std::optional<std::string> text = read_bytes(main);
  std::vector<kantel::SourceFile> given;
  if (text) given.push_back({main.string(), *text});
  kantel::CompileResult r = kantel::compile(main.string(), given, options);
  for (const auto& name : r.files) {
    c.files.push_back(opened_path(name, main.parent_path()));
    // An include saved between its compilation and this read is compiled
    // again right after: the save wakes the watcher.
    c.sources.push_back(c.files.back() == main && text ? *text
                                                       : read_bytes(c.files.back()).value_or(""));
  }
  if (c.files.empty()) {
    c.files.push_back(main);
    c.sources.push_back(text.value_or(""));
  }
  copy_result(r, c);
  copy_positions(r, c);
  return c;
}

}  // namespace studio
