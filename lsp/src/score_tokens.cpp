/*
 * Splits a score into classified tokens, one physical line at a time. tokenize() cuts the text at
 * line ends and hands each line to Lexer::line, which finds out what region the line begins, or
 * that it continues one, and passes the rest to mml, directive_text or a plain search for
 * comments. The Lexer carries the region and any open comment, string or variable block from line
 * to line, so lines must be read in order from the top. Bytes that fit nothing are skipped without
 * a token.
 */
#include "score_tokens.h"

#include <array>
#include <cstring>

namespace lsp {

namespace {

// Scopes by kind, in the order of Tok.
constexpr std::array<std::string_view, 44> kScopes = {
    "comment.line.semicolon",
    "comment.block",
    "punctuation.definition.comment",
    "punctuation.definition.directive",
    "keyword.control.directive",
    "invalid.illegal.directive",
    "constant.numeric.line",
    "keyword.operator.swap",
    "punctuation.definition.macro",
    "entity.name.function.macro",
    "support.function.macro",
    "invalid.illegal.macro-call",
    "entity.name.tag.track",
    "keyword.other.note-prefix",
    "constant.language.note",
    "keyword.operator.accidental",
    "constant.language.rest",
    "keyword.operator.tie",
    "constant.language.key",
    "keyword.other.command",
    "invalid.illegal.command",
    "keyword.operator.octave",
    "constant.numeric.decimal",
    "constant.numeric.hex",
    "constant.numeric.length",
    "constant.numeric.count",
    "variable.other.z",
    "string.quoted.double",
    "punctuation.definition.string.begin",
    "punctuation.definition.string.end",
    "constant.character.escape",
    "keyword.control.loop.begin",
    "keyword.control.loop.end",
    "keyword.control.loop.exit",
    "keyword.control.end",
    "comment.line.ignored",
    "punctuation.separator.parameter",
    "keyword.operator.arithmetic",
    "punctuation.separator.bar",
    "punctuation.section.braces.begin",
    "punctuation.section.braces.end",
    "storage.modifier.encoding",
    "storage.modifier.width",
    "keyword.operator.assignment",
};
// This catches a scope added without its kind, or the reverse, but not two entries in the wrong
// order; scope_of indexes the table by the kind's value.
static_assert(kScopes.size() == static_cast<size_t>(Tok::assignment) + 1);

// The order matters for shortened words, as directive_name takes the first match: "t" and "ti"
// give "timebase", and "title" needs at least "tit".
constexpr std::string_view kDirectives[] = {"bc525",   "copyright", "german", "include",
                                            "swap",    "timebase",  "title",  "xtempo"};

// Two-letter commands; "MO" takes a third letter.
constexpr std::string_view kPairs[] = {"BS", "BB", "BW", "BR", "BT", "TC", "TR", "EX", "EE",
                                       "kr", "RT", "WT", "WI", "WL", "WM", "WC", "__", "t(",
                                       "t)"};

bool digit(char c) { return c >= '0' && c <= '9'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool hexdigit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool blank(char c) { return c == ' ' || c == '\t'; }
// strchr also finds the terminating zero, so without the first test the 0 that at() returns past
// the line would count as a member of every set.
bool in(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// What the current line belongs to, which decides how its text is read; none means that only
// comments are looked for.
enum class Region : uint8_t { none, directive, line_marker, macro, track };

struct Lexer {
  std::string_view t;  // the whole text
  ScoreTokens out;
  Region region = Region::none;  // the line region a continued line is still in
  bool in_comment = false;       // inside "/* ... */"
  bool in_string = false;        // inside a string carried over a line end
  bool in_vars = false;          // inside Z{ ... }
  size_t end = 0;                // end of the current line (before its line end)

  // Empty tokens are dropped here, so callers can pass a length of 0 for an optional part, such as
  // a missing accidental.
  void emit(size_t at, size_t n, Tok kind) {
    if (n) out.tokens.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(n), kind});
  }
  // Gives 0 from the line's end on, so looking ahead needs no bounds check and never sees the next
  // line.
  char at(size_t i) const { return i < end ? t[i] : 0; }

  // A line ends its region unless its last byte is a backslash.
  bool continues() const { return end > 0 && t[end - 1] == '\\'; }

  void line(size_t b, size_t e);
  bool begin_region(size_t& p, size_t b, LineInfo& info);
  size_t block_comment(size_t p);
  size_t string_body(size_t p);
  void mml(size_t p);
  void directive_text(size_t p, bool marker);
  bool comment_at(size_t& p);
  bool command_at(size_t& p);
  bool note_at(size_t& p);
  bool number_at(size_t& p);
  bool operator_at(size_t& p);
};

// Inside a block comment from p; past its "*/", or the line's end.
size_t Lexer::block_comment(size_t p) {
  // The search stops at the line's end; when nothing closes the comment there, in_comment stays
  // set and the next line comes back here.
  size_t close = t.substr(0, end).find("*/", p);
  if (close == std::string_view::npos) {
    emit(p, end - p, Tok::comment_block);
    return end;
  }
  emit(p, close - p, Tok::comment_block);
  emit(close, 2, Tok::comment_mark);
  in_comment = false;
  return close + 2;
}

bool Lexer::comment_at(size_t& p) {
  if (at(p) == ';') {
    emit(p, end - p, Tok::comment_line);
    p = end;
    return true;
  }
  if (at(p) == '/' && at(p + 1) == '*') {
    emit(p, 2, Tok::comment_mark);
    in_comment = true;
    p = block_comment(p + 2);
    return true;
  }
  return false;
}

// Inside a string from p; past its closing quote, or the line's end.
size_t Lexer::string_body(size_t p) {
  size_t run = p;
  while (p < end) {
    char c = t[p];
    if (c == '"') {
      emit(run, p - run, Tok::string);
      emit(p, 1, Tok::string_end);
      in_string = false;
      return p + 1;
    }
    if (c != '\\') {
      ++p;
      continue;
    }
    emit(run, p - run, Tok::string);
    // The escape's length counts its backslash: "\x4" is 3 and "\x41" is 4, "\7" is 2 and "\101"
    // is 4. A backslash that ends the line is a token of 1.
    size_t n = 1;
    char d = at(p + 1);
    if (d == 'x' && hexdigit(at(p + 2)))
      n = hexdigit(at(p + 3)) ? 4 : 3;
    else if (d >= '0' && d <= '7')
      n = at(p + 2) >= '0' && at(p + 2) <= '7' ? (at(p + 3) >= '0' && at(p + 3) <= '7' ? 4 : 3) : 2;
    else if (p + 1 < end)
      n = 2;
    emit(p, n, Tok::escape);
    p += n;
    run = p;
  }
  emit(run, end - run, Tok::string);
  // A string lives past the line's end only when a backslash joins the next line; otherwise it
  // ends here even without its quote.
  if (!continues()) in_string = false;
  return end;
}


// Tries the longer forms before the single letters, so "BT" is one command and not a bad "B"
// followed by "T". On success p is past the command; on failure it is unchanged, so the next
// matcher can try the same byte.
bool Lexer::command_at(size_t& p) {
  char c = at(p), d = at(p + 1);
  if (c == 'M' && d == 'O' && (at(p + 2) == 'N' || at(p + 2) == 'F')) {
    emit(p, 3, Tok::command);
    p += 3;
    return true;
  }
  for (std::string_view pair : kPairs)
    if (c == pair[0] && d == pair[1]) {
      emit(p, 2, Tok::command);
      p += 2;
      return true;
    }
  // "KJa+" becomes the command "KJ", the key "a" and the accidental "+"; a doubled sign is one
  // token of two bytes.
  if (c == 'K' && (d == 'J' || d == 'I') && at(p + 2) >= 'a' && at(p + 2) <= 'h') {
    emit(p, 2, Tok::command);
    emit(p + 2, 1, Tok::key);
    p += 3;
    char s = at(p);
    if (s == '+' || s == '-') {
      size_t n = at(p + 1) == s ? 2 : 1;
      emit(p, n, Tok::accidental);
      p += n;
    }
    return true;
  }
  if (in(c, "FUI") && in(d, "EPVBWCRMAT")) {
    emit(p, 2, Tok::command);
    p += 2;
    return true;
  }
  if ((c == 'B' || c == 'b') && d >= '1' && d <= '8' && at(p + 2) == '_') {
    emit(p, 3, Tok::width);
    p += 3;
    return true;
  }
  if (c == '{') {
    emit(p, 1, Tok::brace_open);
    size_t n = in(d, "TtNn") ? 1 : 0;
    emit(p + 1, n, Tok::encoding);
    p += 1 + n;
    return true;
  }
  // comment_line stands for no match here, as no single character of this list has that kind. The
  // letters that are bad on their own get this far only when none of the longer forms above
  // fitted.
  Tok kind = c == '}'                               ? Tok::brace_close
             : in(c, "BTRWFUIZ")                    ? Tok::command_bad
             : in(c, "lVSCvpGHyPXswkEoJQqMNDt~@=()_*") ? Tok::command
             : in(c, "<>")                          ? Tok::octave
                                                    : Tok::comment_line;
  if (kind == Tok::comment_line) return false;
  emit(p, 1, kind);
  ++p;
  return true;
}

bool Lexer::note_at(size_t& p) {
  char c = at(p);
  // q is the note letter itself, one byte further when a "K" or "A" stands before it: "Kc" gives a
  // prefix and a note, "c" just the note.
  size_t q = p + ((c == 'K' || c == 'A') && at(p + 1) >= 'a' && at(p + 1) <= 'h' ? 1 : 0);
  if (at(q) >= 'a' && at(q) <= 'h') {
    emit(p, q - p, Tok::note_prefix);
    emit(q, 1, Tok::note);
    p = q + 1;
    char s = at(p);
    size_t n = s == '*' ? 1 : (s == '+' || s == '-') ? (at(p + 1) == s ? 2 : 1) : 0;
    emit(p, n, Tok::accidental);
    p += n;
    return true;
  }
  if (in(c, "r^\\") || c == '&') {
    emit(p, 1, c == '&' ? Tok::tie : Tok::rest);
    ++p;
    return true;
  }
  return false;
}

// Tries hex first, then "%" lengths, decimals and "z" variables. A "0x" without two hex digits or
// a closed brace group after it falls through, and its "0" is read as a decimal.
bool Lexer::number_at(size_t& p) {
  size_t q = p + (at(p) == '0' && at(p + 1) == 'x' ? 1 : 0);
  if (at(q) == 'x') {
    size_t n = 0;
    if (at(q + 1) == '{') {
      size_t close = q + 2;
      while (hexdigit(at(close))) ++close;
      if (at(close) == '}') n = close + 1 - p;
    } else if (hexdigit(at(q + 1)) && hexdigit(at(q + 2))) {
      // The length is counted from p, so a leading "0" is part of the token: "x4F" is 3 bytes and
      // "0x4F" is 4.
      n = q + 3 - p;
    }
    if (n) {
      emit(p, n, Tok::hex);
      p += n;
      return true;
    }
  }
  size_t q2 = p;
  if (at(p) == '%') {
    ++q2;
    while (digit(at(q2))) ++q2;
    while (at(q2) == '.') ++q2;
    emit(p, q2 - p, Tok::length);
    p = q2;
    return true;
  }
  if (digit(at(p))) {
    while (digit(at(q2))) ++q2;
    // Dots turn a number into a length: "4" is a number, while "4." and "8.." are lengths.
    bool dots = at(q2) == '.';
    while (at(q2) == '.') ++q2;
    emit(p, q2 - p, dots ? Tok::length : Tok::number);
    p = q2;
    return true;
  }
  if (at(p) == 'z') {
    ++q2;
    while (digit(at(q2))) ++q2;
    emit(p, q2 - p, Tok::variable);
    p = q2;
    return true;
  }
  return false;
}

bool Lexer::operator_at(size_t& p) {
  char c = at(p);
  // Dots directly after digits were already taken by number_at; these follow something else, as in
  // "c.".
  if (c == '.') {
    size_t q = p;
    while (at(q) == '.') ++q;
    emit(p, q - p, Tok::length);
    p = q;
    return true;
  }
  Tok kind = c == ','          ? Tok::separator
             : c == '+' || c == '-' ? Tok::arithmetic
             : c == '|'            ? Tok::bar
                                   : Tok::comment_line;
  if (kind == Tok::comment_line) return false;
  emit(p, 1, kind);
  ++p;
  return true;
}

// The text of a macro definition or a track line from p to the line's end.
void Lexer::mml(size_t p) {
  while (p < end) {
    char c = t[p];
    // An open comment or string comes before all else, since it may have been carried over from
    // the line before.
    if (in_comment) {
      p = block_comment(p);
      continue;
    }
    if (in_string) {
      p = string_body(p);
      continue;
    }
    if (comment_at(p)) continue;
    // Inside the braces only numbers, operators, "=" and comments are recognised, so letters there
    // do not turn into notes or commands.
    if (in_vars) {
      if (c == '}') {
        emit(p, 1, Tok::brace_close);
        in_vars = false;
        ++p;
      } else if (c == '=') {
        emit(p++, 1, Tok::assignment);
      } else if (!number_at(p) && !operator_at(p)) {
        ++p;
      }
      continue;
    }
    if (c == '"') {
      emit(p, 1, Tok::string_begin);
      in_string = true;
      p = string_body(p + 1);
      continue;
    }
    if (c == '$') {
      // q is where the macro's letter should be, after an optional digit: "$3a" is a call of three
      // bytes, while "$3" or a lone "$" is a bad call.
      size_t q = p + 1 + (digit(at(p + 1)) ? 1 : 0);
      bool named = lower(at(q));
      emit(p, q - p + (named ? 1 : 0), named ? Tok::macro_call : Tok::macro_call_bad);
      p = q + (named ? 1 : 0);
      continue;
    }
    if (c == '[' || c == ':' || c == '/') {
      emit(p++, 1, c == '[' ? Tok::loop_begin : Tok::loop_exit);
      continue;
    }
    if (c == ']') {
      emit(p++, 1, Tok::loop_end);
      size_t q = p;
      while (digit(at(q))) ++q;
      emit(p, q - p, Tok::count);
      p = q;
      continue;
    }
    // The rest of the line is one ignored token, so quotes or comment marks in it open nothing.
    if (c == '!') {
      emit(p, 1, Tok::end_of_text);
      emit(p + 1, end - p - 1, Tok::ignored);
      p = end;
      continue;
    }
    // This has to come before command_at, which takes a "Z" on its own for a bad command.
    if (c == 'Z' && at(p + 1) == '{') {
      emit(p, 1, Tok::command);
      emit(p + 1, 1, Tok::brace_open);
      in_vars = true;
      p += 2;
      continue;
    }
    // The order settles shared letters: "b4_" is a width and not the note "b", because commands
    // are tried before notes.
    if (command_at(p) || note_at(p) || number_at(p) || operator_at(p)) continue;
    if (in(c, "LOYijmnu")) emit(p, 1, Tok::command_bad);
    ++p;
  }
}

// The text of a directive or a line marker from p.
void Lexer::directive_text(size_t p, bool marker) {
  while (p < end) {
    if (in_comment) {
      p = block_comment(p);
    } else if (in_string) {
      p = string_body(p);
    } else if (comment_at(p)) {
    } else if (t[p] == '"') {
      emit(p, 1, Tok::string_begin);
      in_string = true;
      p = string_body(p + 1);
    } else if (!marker && digit(t[p])) {
      size_t q = p;
      while (digit(at(q))) ++q;
      emit(p, q - p, Tok::number);
      p = q;
    } else if (!marker && ((t[p] == '(' && at(p + 1) == ')') || (t[p] == '<' && at(p + 1) == '>'))) {
      emit(p, 2, Tok::swap);
      p += 2;
    } else {
      ++p;
    }
  }
}

// The begin of a line's region, at the line's first byte b.
bool Lexer::begin_region(size_t& p, size_t b, LineInfo& info) {
  size_t q = b;
  while (blank(at(q))) ++q;
  if (at(q) == '#') {
    size_t w = q + 1;
    while (blank(at(w))) ++w;
    size_t e = w;
    // A number after the "#" makes a line marker, a word makes a directive; blanks may stand
    // between.
    if (digit(at(w))) {
      while (digit(at(e))) ++e;
      emit(q, 1, Tok::directive_mark);
      emit(w, e - w, Tok::line_number);
      region = Region::line_marker;
      info.kind = LineKind::line_marker;
    } else {
      while (digit(at(e)) || lower(at(e)) || upper(at(e))) ++e;
      emit(q, 1, Tok::directive_mark);
      std::string_view word = t.substr(w, e - w);
      emit(w, e - w, directive_name(word).empty() ? Tok::directive_bad : Tok::directive);
      region = Region::directive;
      info.kind = LineKind::directive;
    }
    p = e;
    return true;
  }
  if (at(q) == '$') {
    // n is the length of the name without its "$": 2 for "$3a", 1 for "$a". The name token leaves
    // the "$" out, unlike a call token, which starts with it.
    size_t n = digit(at(q + 1)) ? 2 : 1;
    if (!lower(at(q + n))) return false;
    emit(q, 1, Tok::macro_mark);
    emit(q + 1, n, Tok::macro_name);
    region = Region::macro;
    info.kind = LineKind::macro;
    p = q + 1 + n;
    return true;
  }
  size_t e = q;
  // Each round takes one track name, a capital or "?" with an optional digit before it, so "1A2B"
  // is read in two rounds.
  for (;;) {
    size_t d = digit(at(e)) ? 1 : 0;
    if (!upper(at(e + d)) && at(e + d) != '?') break;
    e += d + 1;
  }
  char next = at(e);
  // The names count only when the line's end, a blank, "|" or "=" follows; "ABc" is therefore no
  // track line.
  bool names = e > q && (next == 0 || blank(next) || next == '|' || next == '=');
  if (!names && at(q) != '=') return false;
  emit(q, e - q, Tok::track);
  region = Region::track;
  info.kind = LineKind::track;
  // Without names the line starts with "=", and p stays on it so that mml reads it as a command.
  p = names ? e : q;
  return true;
}

void Lexer::line(size_t b, size_t e) {
  end = e;
  LineInfo info;
  info.first_token = static_cast<uint32_t>(out.tokens.size());
  size_t p = b;
  // A line that starts inside a comment outside any region is not tested for a new one, even when
  // the comment closes on it.
  if (region != Region::none)
    info.kind = LineKind::continued;
  else if (!in_comment)
    begin_region(p, b, info);
  if (region == Region::macro || region == Region::track) {
    mml(p);
  } else if (region != Region::none) {
    directive_text(p, region == Region::line_marker);
  } else {
    while (p < end)
      if (in_comment)
        p = block_comment(p);
      else if (!comment_at(p))
        ++p;
  }
  // A backslash at the end of a line joins the next to its region; so does
  // a block comment that is still open.
  if (!in_comment && !continues()) {
    // Strings and variable blocks end with their region, so one left open cannot change how the
    // next line is read.
    region = Region::none;
    in_string = false;
    in_vars = false;
  }
  // The range is half open, and empty for a line without tokens, so users must compare the two
  // ends before reading the first token.
  info.end_token = static_cast<uint32_t>(out.tokens.size());
  out.lines.push_back(info);
}

}  // namespace

std::string_view scope_of(Tok kind) { return kScopes[static_cast<size_t>(kind)]; }

// Finds a directive by any leading part of its name, case included; a word longer than the name,
// such as "titles", matches nothing. The result points into the fixed table and not into the text,
// so it outlives the text.
std::string_view directive_name(std::string_view word) {
  if (word.empty()) return {};
  for (std::string_view name : kDirectives)
    if (name.substr(0, word.size()) == word) return name;
  return {};
}

ScoreTokens tokenize(std::string_view text) {
  Lexer lx{text, {}};
  size_t b = 0;
  // The test includes text.size(), so an empty text has one empty line, and a text that ends in a
  // line end has an empty line after it.
  while (b <= text.size()) {
    size_t e = b;
    while (e < text.size() && text[e] != '\n' && text[e] != '\r') ++e;
    lx.line(b, e);
    if (e >= text.size()) break;
    // "\r\n" is one line end of two bytes; a lone "\r" or "\n" is one of its own.
    b = e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1);
  }
  // A member of a local object is not moved implicitly on return, so without std::move the token
  // lists would be copied.
  return std::move(lx.out);
}

}  // namespace lsp
