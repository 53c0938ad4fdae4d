// The tokens of a score as an editor colours them. The kinds and their
// boundaries follow editors/kantel.tmLanguage.json rule for rule, so that
// the server's semantic tokens and the grammar agree; the server also
// finds commands, notes, macros, directives and bar lines through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class Tok : uint8_t {
  comment_line,    // "; ..." to the line's end
  comment_block,   // the inside of "/* ... */"
  comment_mark,    // "/*" and "*/"
  directive_mark,  // the "#" of a directive or a line marker
  directive,       // a directive's name, or an abbreviation of one
  directive_bad,   // a name that abbreviates no directive
  line_number,     // the number of a line marker ("# 12 ...")
  swap,            // "()" or "<>" after #swap
  macro_mark,      // the "$" of a definition
  macro_name,      // the name a definition defines
  macro_call,      // "$a", "$3b" in text
  macro_call_bad,  // "$" without a letter
  track,           // the track names that begin a line
  note_prefix,     // "K" (note-on only) or "A" (key pressure) before a note
  note,            // c d e f g a b h
  accidental,      // + ++ - -- * after a note or a key
  rest,            // r, the obsolete ^, the tie's "\"
  tie,             // &
  key,             // the key letter of KJ / KI
  command,         // a command's letters
  command_bad,     // a letter that is no command
  octave,          // < >
  number,          // decimal
  hex,             // 0x5A x5A x{1F}
  length,          // %30, 4., dots
  count,           // the repeat count after "]"
  variable,        // z0
  string,          // text inside quotes
  string_begin,    // the opening quote
  string_end,      // the closing quote
  escape,          // \n \x41 \101 inside a string
  loop_begin,      // [
  loop_end,        // ]
  loop_exit,       // : or the obsolete /
  end_of_text,     // !
  ignored,         // what follows "!" on its line
  separator,       // ,
  arithmetic,      // + - between terms
  bar,             // |
  brace_open,      // { of a block in a message or of Z{
  brace_close,     // }
  encoding,        // T or N after the { of an encoded block
  width,           // B4_ inside an encoded block
  assignment,      // = inside Z{ }
};

/// The grammar's scope of a kind, without the ".kantel" suffix.
std::string_view scope_of(Tok kind);

struct Token {
  uint32_t offset;  // byte offset in the text
  uint32_t length;  // bytes
  Tok kind;
};

/// What a line of the score is, as its first characters say.
enum class LineKind : uint8_t { other, directive, line_marker, macro, track, continued };

struct LineInfo {
  LineKind kind = LineKind::other;
  uint32_t first_token = 0;  // index of the line's first token
  uint32_t end_token = 0;    // one past its last
};

struct ScoreTokens {
  std::vector<Token> tokens;  // in text order
  std::vector<LineInfo> lines;
};

/// Tokens of a whole text; any bytes at all give some tokens, never a failure.
ScoreTokens tokenize(std::string_view text);

/// The full name of a directive that `word` abbreviates ("inc" -> "include"), "" none.
std::string_view directive_name(std::string_view word);

}  // namespace lsp
