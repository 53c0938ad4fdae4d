// The one place where the studio calls the compiler. It runs the program's
// in-process entry point over a file store that reads the score's files from
// disk and keeps every write in memory, then reads the console text back into
// a structured result. Once the library API is at hand, this file becomes a
// call of kantel::compile() and a copy of its result.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include "compilation.h"
#include "driver/entry.h"
#include "base/file_store.h"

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
