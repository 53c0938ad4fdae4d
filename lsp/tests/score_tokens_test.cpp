// The server's tokens agree with the TextMate grammar, scope for scope: on
// lines that show every rule, and on random lines of the language's
// characters. What the grammar leaves unnamed (the regions' own "meta."
// names, blanks) the server leaves out too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "score_tokens.h"
#include "textmate_lines.h"

namespace {

using dump_test::Json;

const Json& grammar() {
  static const Json g = [] {
    std::ifstream in(std::filesystem::path(KANTEL_SOURCE_DIR) / "editors" / "kantel.tmLanguage.json");
    return dump_test::parse_json(std::string(std::istreambuf_iterator<char>(in), {}));
  }();
  return g;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::vector<std::string> named(const std::vector<std::string>& tokens) {
  std::vector<std::string> out;
  for (const std::string& t : tokens) {
    size_t eq = t.rfind('=');
    std::string scope = t.substr(eq + 1);
    if (scope.empty() || scope.rfind("meta.", 0) == 0 || blank(t.substr(0, eq))) continue;
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> server_tokens(const std::string& line) {
  std::vector<std::string> out;
  for (const lsp::Token& t : lsp::tokenize(line).tokens) {
    std::string text = line.substr(t.offset, t.length);
    if (!blank(text)) out.push_back(text + "=" + std::string(lsp::scope_of(t.kind)));
  }
  return out;
}

TEST(ScoreTokens, AgreeWithTheGrammarOnEveryRule) {
  const char* lines[] = {
      "A t120 o4 l8 c+4. d-- e* r4 ^8 \\4 c&c>",
      "1A2B? kr20,2 BS64 MON10 KJf+ FV4,%48 Kc Ac,40",
      "A $a $3b $ [c:d]3 L ; rest",
      "AB EX 0x41,{T b4_1} WT\"a\\\"b\\x41\" Z{z0=60} v+z0 ! c d",
      "=1 c /* x */ d",
      "$a c e ; x",
      "$3b [c / d]17 t(90 t) __2 _-1 IP16,6,0,24 UV4,0,1,-100 TC80 TR2 BW8192 BR2 BT3,4",
      "#title \"Song\"",
      "#tim 96",
      "#swap ()<>",
      "#Title \"x\"",
      "#includes",
      "# 12 \"f.mml\"",
      "#include \"drums.mml\" ; the drums",
      "  A c",
      "Ac",
      "A x5 0x5 x{1F} %30.. 12... y91,&8 H0,8 @40 ~66 N1,8,64 M24,50 D-10 J36 Q6 q2,12 RT S P X s w64 G40 V10 ) (8",
      "A {N 0xAB} {t b8_255} } EE 0xB0,7,100 WI\"\\101\\n\" WL\"la\" + \"cd\" WM\"m\" WC\"q\"",
      "A \"unclosed string",
      "/* a comment at the start */ A c",
      "; only a comment",
      "A Z{z1 = z0 + 7, z2=x1F ; c} c",
      "A c | d | e",
  };
  dump_test::Tokenizer t(grammar());
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(server_tokens(line), named(t.line(line)));
  }
}

TEST(ScoreTokens, AgreeWithTheGrammarOnRandomLines) {
  static const std::string alphabet =
      "ABCDZ?=123 \t|$[]:/!\"\\;{}cdefgabhrKJIMONBSWTEXkRUFVPCtlvpoxyzq_*&^%+-.,0123456789()<>#";
  std::mt19937 rng(27);
  dump_test::Tokenizer t(grammar());
  for (int i = 0; i < 400; ++i) {
    std::string line = i % 3 == 0 ? "A " : i % 3 == 1 ? "$a " : "";
    size_t n = rng() % 40;
    for (size_t k = 0; k < n; ++k)
      line += alphabet[rng() % alphabet.size()];
    // A line that ends in a backslash continues on the next, which a one-line engine cannot show.
    while (!line.empty() && line.back() == '\\') line.pop_back();
    SCOPED_TRACE(line);
    EXPECT_EQ(server_tokens(line), named(t.line(line)));
  }
}

}  // namespace
