// Completion: commands with their documentation and argument snippets,
// macro names after "$", directives after "#", include file names.
#include <cctype>
#include <filesystem>
#include <set>

#include "command_docs.h"
#include "lsp_features.h"
#include "score_set.h"

namespace lsp {

namespace {

// CompletionItemKind and InsertTextFormat values of the protocol.
constexpr int kItemFunction = 3;
constexpr int kItemKeyword = 14;
constexpr int kItemFile = 17;
constexpr int kSnippet = 2;

// Names in the data that are no text to type.
bool typed(const std::string& name) {
  // Directives are left out because directive_items() offers them.
  return name != "track" && name != "subpart" && name != "$define" && name != "$" &&
         name != ";" && name != "/*" && name != "B_" && name[0] != '#';
}

// The row's snippet for one of its names: the snippet is written for the first.
std::string snippet_for(const CommandDoc& d, const std::string& name) {
  // What follows the first name is reused: with the names "v" and "V" and the snippet "v${1:n}",
  // "V" gives "V${1:n}". If the snippet does not begin with the first name, the bare name is
  // inserted.
  if (d.snippet.empty() || d.snippet.compare(0, d.names[0].size(), d.names[0]) != 0) return name;
  return name + d.snippet.substr(d.names[0].size());
}

// Takes byte offsets into the document and converts them to a range in the client's encoding. The
// text between them is replaced, so what the user has already typed is not doubled.
json edit(const FeatureContext& c, size_t from, size_t to, const std::string& text) {
  return {{"range", range_json(c.doc.lines(), from, to, c.enc)}, {"newText", text}};
}

json command_items() {
  json items = json::array();
  for (const CommandDoc& d : command_docs())
    for (const std::string& name : d.names) {
      if (!typed(name)) continue;
      items.push_back({{"label", name},
                       {"kind", kItemKeyword},
                       {"detail", d.syntax},
                       {"documentation", {{"kind", "markdown"}, {"value", command_markdown(d)}}},
                       {"insertText", snippet_for(d, name)},
                       {"insertTextFormat", kSnippet}});
    }
  return items;
}

json directive_items(const FeatureContext& c, size_t hash, size_t cursor) {
  json items = json::array();
  for (const CommandDoc& d : command_docs())
    for (const std::string& name : d.names)
      if (name[0] == '#')
        items.push_back({{"label", name},
                         {"kind", kItemKeyword},
                         {"documentation", {{"kind", "markdown"}, {"value", command_markdown(d)}}},
                         {"textEdit", edit(c, hash, cursor, d.snippet.empty() ? name : d.snippet)},
                         {"insertTextFormat", kSnippet}});
  return items;
}

json macro_items(const FeatureContext& c, size_t dollar, size_t cursor) {
  // With an analysis the definitions are read from its score, which may be another file than the
  // one being edited; without one the document itself is the root.
  std::string root = c.analysis ? c.analysis->main_path : c.doc.name();
  ScoreSet set = read_score_set(root, c.docs);
  json items = json::array();
  std::set<std::string> seen;
  // Walks backwards so that the last definition of a slot supplies the detail; earlier ones of the
  // same slot are skipped through `seen`.
  for (auto it = set.definitions.rbegin(); it != set.definitions.rend(); ++it) {
    if (!seen.insert(it->use.slot).second) continue;
    const SourceView& v = *it->file;
    // The detail is the rest of the definition's line after the name, cut to 80 bytes.
    size_t body = it->use.offset + it->use.length;
    std::string text = v.text.substr(body, v.lines.line_end(it->use.line) - body);
    items.push_back({{"label", "$" + it->use.slot},
                     {"kind", kItemFunction},
                     {"detail", text.size() > 80 ? text.substr(0, 80) + "..." : text},
                     {"textEdit", edit(c, dollar, cursor, "$" + it->use.slot)}});
  }
  return items;
}

// The .mml files beside the document (and in folders below it, one level).
json file_items(const FeatureContext& c, size_t from, size_t cursor) {
  namespace fs = std::filesystem;
  json items = json::array();
  // A document without a path has no folder to search.
  if (c.doc.path().empty()) return items;
  fs::path dir = fs::path(c.doc.path()).parent_path();
  std::error_code ec;
  size_t listed = 0;
  // An error ends the walk quietly with what was found so far. The limit counts files listed, not
  // entries visited.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator() && listed < 500; it.increment(ec)) {
    if (it.depth() > 1) it.disable_recursion_pending();
    if (!it->is_regular_file(ec) || it->path().extension() != ".mml") continue;
    // Names are offered relative to the document's folder, and the document itself is left out.
    std::string rel = it->path().lexically_relative(dir).string();
    if (it->path() == fs::path(c.doc.path())) continue;
    items.push_back({{"label", rel}, {"kind", kItemFile}, {"textEdit", edit(c, from, cursor, rel)}});
    ++listed;
  }
  return items;
}

}  // namespace

// Decides by the text between the line's start and the cursor alone. A line whose first character
// after blanks is "#" is settled as a directive before macros and commands are considered, so a
// "$" or a command letter in it offers neither.
json completion(const FeatureContext& c, Position p) {
  const std::string& text = c.doc.text();
  size_t cursor = c.doc.lines().offset(p, c.enc);
  size_t start = c.doc.lines().line_start(p.line);
  std::string_view before(text.data() + start, cursor - start);
  size_t first = before.find_first_not_of(" \t");
  if (first != std::string_view::npos && before[first] == '#') {
    size_t quote = before.find('"');
    // The directive's name lies between the "#" and the next blank or quote. For `#include "ba`
    // the "#" is at 0, the blank at 8 and the quote at 9, so substr(1, 7) gives "include" and the
    // edit replaces from offset 10, leaving the quote in place.
    if (quote != std::string_view::npos && directive_name(before.substr(first + 1, before.find_first_of(" \t\"", first) - first - 1)) == "include")
      return file_items(c, start + quote + 1, cursor);
    // Without a blank after the "#" the directive's name is still being typed; later on the line
    // there is nothing to offer.
    if (before.find_first_of(" \t", first) == std::string_view::npos)
      return directive_items(c, start + first, cursor);
    return json::array();
  }
  size_t dollar = before.find_last_of('$');
  // Macros are offered right after the "$" or after one letter or digit: "A $b" has the "$" at 2
  // and a size of 4, so it matches, while "$bc" falls through to the commands. The cast is needed
  // because isalnum() is undefined for negative char values, which bytes above 0x7F can be.
  if (dollar != std::string_view::npos &&
      (dollar + 1 == before.size() || (dollar + 2 == before.size() && std::isalnum(static_cast<unsigned char>(before.back())))))
    return macro_items(c, start + dollar, cursor);
  return command_items();
}

}  // namespace lsp
