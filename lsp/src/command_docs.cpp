/*
 * Turns the built-in JSON into CommandDoc rows on first use and answers from them for the rest of
 * the run. command_docs() owns the rows, and the index in find_command() holds pointers into that
 * vector, so the rows must stay where they are once loaded.
 */
#include "command_docs.h"

#include <map>
#include <nlohmann/json.hpp>

namespace lsp {

extern const std::string_view command_docs_json;

namespace {

// An absent key or a value that is not a string gives "", so optional fields need no check by the
// caller.
std::string text_of(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

std::vector<CommandDoc> load() {
  std::vector<CommandDoc> docs;
  nlohmann::json data = nlohmann::json::parse(command_docs_json);
  for (const auto& section : data["sections"]) {
    for (const auto& row : section["rows"]) {
      CommandDoc d;
      d.section = section["heading"].get<std::string>();
      const auto& cells = row["cells"];
      // at() and get() throw, so a row needs three text cells, while names, args and snippet may
      // be absent.
      d.syntax = cells.at(0).get<std::string>();
      d.meaning = cells.at(1).get<std::string>();
      d.example = cells.at(2).get<std::string>();
      for (const auto& n : row.value("names", nlohmann::json::array()))
        d.names.push_back(n.get<std::string>());
      for (const auto& a : row.value("args", nlohmann::json::array()))
        d.args.push_back({text_of(a, "name"), text_of(a, "range"), text_of(a, "meaning")});
      d.snippet = text_of(row, "snippet");
      docs.push_back(std::move(d));
    }
  }
  return docs;
}

}  // namespace

const std::vector<CommandDoc>& command_docs() {
  static const std::vector<CommandDoc> docs = load();
  return docs;
}

const CommandDoc* find_command(std::string_view name) {
  // emplace() keeps the first entry, so a name found in two rows belongs to the earlier one.
  // std::less<> allows the lookup by string_view without making a string.
  static const std::map<std::string, const CommandDoc*, std::less<>> by_name = [] {
    std::map<std::string, const CommandDoc*, std::less<>> m;
    for (const CommandDoc& d : command_docs())
      for (const std::string& n : d.names)
        m.emplace(n, &d);
    return m;
  }();
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

std::string command_markdown(const CommandDoc& doc) {
  std::string md = doc.syntax + " — " + doc.meaning + "\n";
  if (!doc.args.empty()) {
    md += "\n";
    for (const CommandArg& a : doc.args)
      md += "- `" + a.name + "`: " + a.meaning + " (" + a.range + ")\n";
  }
  if (!doc.example.empty()) md += "\nExample: " + doc.example + "\n";
  md += "\n*" + doc.section + "*";
  return md;
}

}  // namespace lsp
