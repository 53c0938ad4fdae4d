// Semantic tokens: the grammar's scopes as the protocol's standard token types.
#include <array>

#include "lsp_features.h"

namespace lsp {

namespace {

// The names a client receives in the legend; a token then carries only its index here. `Type`
// below lists the same types in the same order, so a change to one must be made to both.
constexpr std::array<const char*, 11> kTypes = {"comment", "keyword",  "function", "number",
                                                "string",  "operator", "variable", "namespace",
                                                "enumMember", "modifier", "macro"};
// `none` is 11, one past the last name in `kTypes`, so it must never reach the client.
enum Type { comment, keyword, function, number, string, op, variable, ns, constant, modifier, macro, none };

// The type of each kind, in the order of Tok; none for punctuation and
// what the grammar marks invalid, which the grammar's own colours show.
constexpr std::array<Type, 44> kTypeOf = {
    comment,  comment, comment, macro,    macro,    none,     number,   op,       function,
    function, function, none,   ns,       keyword,  constant, op,       constant, op,
    constant, keyword, none,    op,       number,   number,   number,   number,   variable,
    string,   string,  string,  string,   keyword,  keyword,  keyword,  keyword,  comment,
    none,     op,      none,    none,     none,     modifier, modifier, op,
};
// Ties the table's size to `Tok`, whose last kind must stay `assignment`. It checks the count
// alone; the order of the entries has to be kept by hand.
static_assert(kTypeOf.size() == static_cast<size_t>(Tok::assignment) + 1);

// Modifiers travel as a bit mask, so 1 is bit 0, the first name in `tokenModifiers`.
constexpr int kDeclaration = 1;  // the first modifier

}  // namespace

json semantic_legend() {
  json types = json::array();
  for (const char* t : kTypes)
    types.push_back(t);
  return {{"tokenTypes", types}, {"tokenModifiers", {"declaration"}}};
}

json semantic_tokens(const FeatureContext& c) {
  const ScoreTokens& st = c.doc.tokens();
  const TextLines& lines = c.doc.lines();
  std::vector<int> data;
  data.reserve(st.tokens.size() * 5);
  Position last{0, 0};
  TextLines::Cursor cursor(lines, c.enc);
  for (const Token& t : st.tokens) {
    Type type = kTypeOf[static_cast<size_t>(t.kind)];
    if (type == none) continue;
    Position a = cursor.to(t.offset);
    Position b = cursor.to(t.offset + t.length);
    // Drops a token that crosses a line end or has no width, since the columns of two lines cannot
    // be subtracted to give a length.
    if (b.line != a.line || b.character <= a.character) continue;
    data.push_back(a.line - last.line);
    data.push_back(a.line == last.line ? a.character - last.character : a.character);
    data.push_back(b.character - a.character);
    data.push_back(type);
    data.push_back(t.kind == Tok::macro_name || t.kind == Tok::macro_mark ? kDeclaration : 0);
    last = a;
  }
  return {{"data", std::move(data)}};
}

}  // namespace lsp
