/*
 * Turns the tokens of a score into lists of what its lines declare and use. outline() goes through
 * the lines once, passing each to add_line for track, directive and include entries and then
 * scanning the same line's tokens for macro names and calls. The lists therefore come out in text
 * order, which code that merges them by line number relies on.
 */
#include "score_outline.h"

namespace lsp {

std::string macro_slot(std::string_view name) {
  // Only a leading zero is dropped: "0a" becomes "a", while "3b" keeps its digit and stays a slot
  // of its own.
  if (name.size() == 2 && name[0] == '0') name.remove_prefix(1);
  return std::string(name);
}

std::string quoted_text(std::string_view text, const ScoreTokens& tokens, size_t first) {
  std::string out;
  for (size_t i = first; i < tokens.tokens.size(); ++i) {
    const Token& t = tokens.tokens[i];
    if (t.kind == Tok::string_end || (t.kind != Tok::string && t.kind != Tok::escape)) break;
    out += text.substr(t.offset, t.length);
  }
  return out;
}

namespace {

// The include line's quoted name, from its tokens.
void add_include(std::string_view text, const ScoreTokens& st, const LineInfo& li, int line,
                 ScoreOutline& out) {
  for (uint32_t i = li.first_token; i < li.end_token; ++i) {
    if (st.tokens[i].kind != Tok::string_begin) continue;
    uint32_t begin = st.tokens[i].offset;
    uint32_t end = begin + 1;
    uint32_t j = i + 1;
    // Without a closing quote the range ends with the last token of the line, so an unfinished
    // name still gets a range; with one, the quote itself is included.
    for (; j < li.end_token && st.tokens[j].kind != Tok::string_end; ++j)
      end = st.tokens[j].offset + st.tokens[j].length;
    if (j < li.end_token) end = st.tokens[j].offset + 1;
    out.includes.push_back({quoted_text(text, st, i + 1), line, begin, end - begin});
    return;
  }
}

void add_line(std::string_view text, const ScoreTokens& st, int line, ScoreOutline& out) {
  const LineInfo& li = st.lines[static_cast<size_t>(line)];
  if (li.first_token == li.end_token) return;
  const Token& first = st.tokens[li.first_token];
  // A line that starts with "=" is of the track kind but has no track token in front, so it adds
  // no entry.
  if (li.kind == LineKind::track && first.kind == Tok::track)
    out.tracks.push_back({std::string(text.substr(first.offset, first.length)), line, first.offset,
                          first.length});
  if (li.kind == LineKind::directive && li.first_token + 1 < li.end_token) {
    const Token& word = st.tokens[li.first_token + 1];
    std::string name(directive_name(text.substr(word.offset, word.length)));
    size_t end = text.find_first_of("\r\n", first.offset);
    if (end == std::string_view::npos) end = text.size();
    out.directives.push_back({name, std::string(text.substr(first.offset, end - first.offset)),
                              line, first.offset, static_cast<uint32_t>(end - first.offset)});
    if (name == "include") add_include(text, st, li, line, out);
  }
}

}  // namespace

ScoreOutline outline(std::string_view text, const ScoreTokens& st) {
  ScoreOutline out;
  bool in_definition = false;
  for (size_t line = 0; line < st.lines.size(); ++line) {
    const LineInfo& li = st.lines[line];
    // Continued lines keep the flag of the line they continue, so a call on the second line of a
    // definition still counts as inside it.
    if (li.kind != LineKind::continued) in_definition = li.kind == LineKind::macro;
    add_line(text, st, static_cast<int>(line), out);
    for (uint32_t i = li.first_token; i < li.end_token; ++i) {
      const Token& t = st.tokens[i];
      std::string_view s = text.substr(t.offset, t.length);
      if (t.kind == Tok::macro_name)
        out.definitions.push_back({macro_slot(s), t.offset, t.length, static_cast<int>(line), false});
      else if (t.kind == Tok::macro_call)
        out.calls.push_back(
            {macro_slot(s.substr(1)), t.offset, t.length, static_cast<int>(line), in_definition});
    }
  }
  return out;
}

}  // namespace lsp
