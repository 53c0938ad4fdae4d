/*
 * Reads a score and its include files into one sequence, taking text from open documents before
 * the disk. Reader::file loads a file, then goes through its lines and descends into an include at
 * the line where it stands. One counter numbers the uses through the whole descent, so uses from
 * different files can be compared by position.
 */
#include "score_set.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis.h"
#include "uri.h"

namespace lsp {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxDepth = 16;
// A file larger than this is not read for navigation (the compiler's own
// bound on its input is of this order too).
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

bool readable(const std::string& path, const DocumentStore& docs) {
  std::error_code ec;
  return docs.find_name(path) || fs::is_regular_file(path, ec);
}

// A file that is too large, or whose size cannot be read, gives a view with a name and URI but
// empty text, tokens and outline.
std::unique_ptr<SourceView> load(const std::string& name, const DocumentStore& docs) {
  auto v = std::make_unique<SourceView>();
  v->name = name;
  if (const Document* d = docs.find_name(name)) {
    v->uri = d->uri();
    v->text = d->text();
  } else {
    v->uri = path_to_uri(name);
    std::error_code ec;
    if (fs::file_size(name, ec) > kMaxFileBytes || ec) return v;
    std::ifstream in(name, std::ios::binary);
    v->text.assign(std::istreambuf_iterator<char>(in), {});
  }
  v->lines = TextLines(v->text);
  v->tokens = tokenize(v->text);
  v->outline = outline(v->text, v->tokens);
  return v;
}

struct Reader {
  const DocumentStore& docs;
  ScoreSet& set;
  size_t seq = 0;  // uses read so far

  void file(const std::string& name, int depth) {
    // A view is in the list before its includes are read, so a file that includes itself, directly
    // or through others, stops here.
    for (const auto& f : set.files)
      if (f->name == name) return;
    set.files.push_back(load(name, docs));
    // The views are held by pointer, so v and o stay valid while nested calls grow the list.
    const SourceView* v = set.files.back().get();
    size_t d = 0, c = 0, inc = 0;
    const ScoreOutline& o = v->outline;
    // Definitions and calls line by line, an include file's where its line stands.
    for (int line = 0; line < v->lines.count(); ++line) {
      // On one line definitions are numbered before calls, so a definition has a lower number than
      // the calls in its own text.
      for (; d < o.definitions.size() && o.definitions[d].line == line; ++d)
        set.definitions.push_back({v, o.definitions[d], seq++});
      for (; c < o.calls.size() && o.calls[c].line == line; ++c)
        set.calls.push_back({v, o.calls[c], seq++});
      for (; inc < o.includes.size() && o.includes[inc].line == line; ++inc) {
        std::string path = resolve_include(name, o.includes[inc].name, docs);
        if (!path.empty() && depth < kMaxDepth) file(path, depth + 1);
      }
    }
  }
};

}  // namespace

std::string resolve_include(const std::string& includer, const std::string& name,
                            const DocumentStore& docs) {
  if (name.empty()) return "";
  fs::path beside = fs::path(includer).parent_path() / name;
  if (name[0] == '/') return readable(name, docs) ? name : "";
  // A file beside the includer wins over the same name resolved by absolute_path.
  std::string first = fs::path(includer).has_parent_path() ? beside.lexically_normal().string() : name;
  if (readable(first, docs)) return first;
  std::string here = absolute_path(name);
  return readable(here, docs) ? here : "";
}

ScoreSet read_score_set(const std::string& root, const DocumentStore& docs) {
  ScoreSet set;
  Reader{docs, set}.file(root, 0);
  return set;
}

}  // namespace lsp
