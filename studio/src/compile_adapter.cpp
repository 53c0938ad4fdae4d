// The one place where the studio calls the compiler. With the library's
// public header at hand it calls kantel::compile(), reading the score's files
// from disk; before that, the program's in-process entry point over a store
// that reads the score's folder and keeps every write in memory, with the
// console text read back into data. Either way the result comes back in the
// studio's own shape, and nothing is written.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "compilation.h"

#if __has_include("kantel/compile.h")
#include "kantel/compile.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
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
  c.status = r.status;
  c.midi = std::move(r.midi);
  c.console = std::move(r.console);
  for (auto& d : r.diagnostics)
    c.diagnostics.push_back(
        {d.severity == kantel::Severity::error, d.message, d.file, d.line, d.column});
  for (auto& t : r.tracks)
    c.tracks.push_back({t.name, t.title});
}

}  // namespace

Compilation compile_score(const fs::path& score) {
  // Named by its whole path, the score's includes are found beside it
  // whatever the working directory; the files read are named the same way.
  fs::path main = fs::absolute(score).lexically_normal();
  kantel::CompileOptions options;
  options.read_disk = true;
  Compilation c;
  // The score is read once, here: the text the page shows is the text compiled.
  std::string text = read_bytes(main);
  kantel::CompileResult r = kantel::compile(main.string(), {{main.string(), text}}, options);
  for (const auto& name : r.files) {
    c.files.push_back(opened_path(name, main.parent_path()));
    // An include saved between its compilation and this read is compiled
    // again right after: the save wakes the watcher.
    c.sources.push_back(c.files.back() == main ? text : read_bytes(c.files.back()));
  }
  if (c.files.empty()) {
    c.files.push_back(main);
    c.sources.push_back(text);
  }
  copy_result(r, c);
  return c;
}

}  // namespace studio

#else
#include <optional>
#include <regex>
#include <sstream>

#include "base/file_store.h"
#include "driver/entry.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

// Reads from the score's folder; the output and anything else written stays
// in the map, so a compilation never touches the disk beyond reading.
class ReadOnlyDiskStore : public kantel::MemoryStore {
 public:
  explicit ReadOnlyDiskStore(fs::path dir) : dir_(std::move(dir)) {}

  std::optional<kantel::Bytes> read(const std::string& name) override {
    if (files.count(name)) return MemoryStore::read(name);
    fs::path path = fs::path(name).is_absolute() ? fs::path(name) : dir_ / name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    kantel::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // A file read twice (two passes) is one file of the compilation.
    fs::path normal = path.lexically_normal();
    if (std::find(read_paths.begin(), read_paths.end(), normal) == read_paths.end()) {
      read_paths.push_back(normal);
      read_bytes.emplace_back(bytes.begin(), bytes.end());
    }
    return bytes;
  }

  std::vector<fs::path> read_paths;     // every file read, in order
  std::vector<std::string> read_bytes;  // and what it held

 private:
  fs::path dir_;
};

const std::regex kMessage(R"re(^(ERROR!  |Warning: )(.*?)(?: in line (\d+)\.(?: <(.*)>)?)?$)re");
const std::regex kTrack(R"re(^trk (\d)([A-Z]): +-?\d+ steps "(.*)"$)re");

void read_console(const std::string& text, Compilation& c) {
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, kTrack)) {
      std::string name = m[1] == "0" ? m[2].str() : m[1].str() + m[2].str();
      c.tracks.push_back({name, m[3]});
    } else if (std::regex_match(line, m, kMessage)) {
      Diagnostic d;
      d.error = m[1] == "ERROR!  ";
      d.message = m[2];
      d.line = m[3].matched ? std::stoi(m[3]) : 0;
      d.file = m[4].matched ? m[4].str() : (d.line ? c.files.front().filename().string() : "");
      c.diagnostics.push_back(d);
    }
  }
}

// The console without the program's banner line, as the library gives it.
std::string without_banner(const std::string& text) {
  if (text.rfind("Kantel Compiler", 0) != 0) return text;
  size_t eol = text.find('\n');
  return eol == std::string::npos ? "" : text.substr(eol + 1);
}

}  // namespace

Compilation compile_score(const fs::path& score) {
  fs::path dir = score.parent_path().empty() ? fs::path(".") : score.parent_path();
  ReadOnlyDiskStore store(dir);
  std::string name = score.filename().string();
  std::ostringstream console;
  Compilation c;
  c.status = kantel::kantel_main({"kantel", name}, nullptr, console, store);
  c.console = without_banner(console.str());
  c.files = store.read_paths;
  c.sources = store.read_bytes;
  if (c.files.empty()) {
    c.files.push_back(score.lexically_normal());
    c.sources.emplace_back();
  }
  if (c.status == 0) {
    std::string out = fs::path(name).replace_extension(".mid").string();
    auto it = store.files.find(out);
    if (it != store.files.end()) c.midi.assign(it->second.begin(), it->second.end());
  }
  read_console(c.console, c);
  return c;
}

}  // namespace studio

#endif
