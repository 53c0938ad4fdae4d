/*
 * Builds the one-line form of a message that tools read, and strips the console form's decoration
 * from a text.
 */
#include "base/message_form.h"

namespace kantel {

std::string gnu_message(bool error, std::string_view text, const SourceSpot* where) {
  std::string line;
  if (where && where->line > 0) {
    line = where->file + ":" + std::to_string(where->line) + ":";
    if (where->column > 0) line += std::to_string(where->column) + ":";
  } else {
    line = "kantel:";
  }
  line += error ? " error: " : " warning: ";
  line += text;
  line += '\n';
  return line;
}

std::string_view bare_text(std::string_view text) {
  for (std::string_view prefix : {"ERROR!", "Warning:"}) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    text.remove_prefix(prefix.size());
    while (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    break;
  }
  // Line feeds and commas go in any order, so "ERROR!  tempo wrong," ends as "tempo wrong"; a text
  // of nothing but commas ends empty.
  while (!text.empty() && (text.back() == '\n' || text.back() == ','))
    text.remove_suffix(1);
  return text;
}

}  // namespace kantel
