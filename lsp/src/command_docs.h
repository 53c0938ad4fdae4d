// The documentation of the commands, from doc/commands.json (built in):
// what a hover on a command shows and what a completion offers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lsp {

struct CommandArg {
  std::string name;     // "n"
  std::string range;    // "0..127; with a sign, relative"
  std::string meaning;  // "the volume"
};

struct CommandDoc {
  std::string section;               // the README's heading it stands under
  std::string syntax;                // the table's first cell, Markdown
  std::string meaning;               // the second, Markdown
  std::string example;               // the third, Markdown
  std::vector<std::string> names;    // as written in a score: "v", "BS", "#include"
  std::vector<CommandArg> args;
  std::string snippet;               // what a completion inserts ("" the name itself)
};

/// Every row of the data, in the README's order.
const std::vector<CommandDoc>& command_docs();

/// The row that documents `name`, null when none does.
const CommandDoc* find_command(std::string_view name);

/// The hover text of a row, Markdown.
std::string command_markdown(const CommandDoc& doc);

}  // namespace lsp
