// What the lines of a score declare and use: macro definitions and calls,
// include lines, track lines and directives, found through its tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "score_tokens.h"

namespace lsp {

struct MacroUse {
  std::string slot;     // "a", "3b" ("0a" is "a")
  uint32_t offset;      // of the name's first byte ("$" included for a call)
  uint32_t length;
  int line;             // 0-based
  bool in_definition;   // a call inside a definition's text
};

struct IncludeLine {
  std::string name;  // as written between the quotes
  int line;
  uint32_t offset, length;  // the quoted name, quotes included
};

struct TrackLine {
  std::string names;  // "A", "1A2B", "?"
  int line;
  uint32_t offset, length;  // the names
};

struct DirectiveLine {
  std::string name;  // its full name: "title"
  std::string text;  // the line's text from the "#"
  int line;
  uint32_t offset, length;  // the whole line
};

struct ScoreOutline {
  std::vector<MacroUse> definitions;  // in text order
  std::vector<MacroUse> calls;
  std::vector<IncludeLine> includes;
  std::vector<TrackLine> tracks;
  std::vector<DirectiveLine> directives;
};

ScoreOutline outline(std::string_view text, const ScoreTokens& tokens);

/// The slot a macro name stands for: "0a" and "a" are one.
std::string macro_slot(std::string_view name);

/// The text of a string token run from `offset` (after the opening quote) up
/// to the closing quote, escapes left as written.
std::string quoted_text(std::string_view text, const ScoreTokens& tokens, size_t first_token);

}  // namespace lsp
