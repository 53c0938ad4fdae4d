// The editor files: the TextMate grammar and the problem matcher are sound
// JSON, the grammar's rules hang together and scope the tokens of the
// language as meant, and the matcher finds the compiler's real messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "json_lite.h"
#include "textmate_lines.h"
#include "support/compile.h"

namespace dump_test {
namespace {

// A missing file gives an empty text, which parse_json rejects by throwing, so a wrong path cannot
// pass for an empty document.
Json load(const std::string& name) {
  std::ifstream in(std::filesystem::path(KANTEL_SOURCE_DIR) / "editors" / name);
  std::string text(std::istreambuf_iterator<char>(in), {});
  return parse_json(text);
}

// Parsed at the first call and shared by the tests afterwards; the reference stays valid until the
// program ends.
const Json& grammar() {
  static const Json g = load("kantel.tmLanguage.json");
  return g;
}

// Calls `f` on an object before going down into its members. It visits every object, also plain
// maps such as the repository, whose keys are names chosen by the grammar, so `f` must not assume
// that it was given a rule.
void for_each_rule(const Json& node, const std::function<void(const Json&)>& f) {
  if (node.kind == Json::object) {
    f(node);
    for (const auto& [key, v] : node.members)
      for_each_rule(v, f);
  } else if (node.kind == Json::array) {
    for (const Json& v : node.items)
      for_each_rule(v, f);
  }
}

TEST(EditorFiles, TheGrammarHangsTogether) {
  const Json& g = grammar();
  ASSERT_EQ(g.kind, Json::object);
  ASSERT_TRUE(g.get("scopeName"));
  EXPECT_EQ(g.get("scopeName")->text, "source.kantel");
  ASSERT_TRUE(g.get("fileTypes"));
  ASSERT_EQ(g.get("fileTypes")->items.size(), 1u);
  EXPECT_EQ(g.get("fileTypes")->items[0].text, "mml");
  const Json* repo = g.get("repository");
  ASSERT_TRUE(repo);
  size_t regexes = 0;
  for_each_rule(g, [&](const Json& rule) {
    // An include has to be local: "#notes" would be looked up in the repository as "notes". A
    // failed ASSERT here leaves only the lambda, and the walk goes on with the next object.
    if (const Json* inc = rule.get("include")) {
      ASSERT_EQ(inc->text.substr(0, 1), "#");
      EXPECT_TRUE(repo->get(inc->text.substr(1))) << inc->text;
    }
    const Json* name = rule.get("name");
    // The root is left out because its name is not held to the scope ending. The check for a
    // string skips maps in which "name" is a key for something else.
    if (&rule != &g && name && name->kind == Json::string) {
      // ".kantel" has seven characters. A name must be longer than that, so the bare ending is
      // compared as "" and fails.
      EXPECT_EQ(name->text.size() > 7 ? name->text.substr(name->text.size() - 7) : "", ".kantel")
          << name->text;
    }
    // The double negation turns the pointers into booleans: a rule has both "begin" and "end" or
    // neither.
    EXPECT_EQ(!!rule.get("begin"), !!rule.get("end"));
    for (const char* key : {"match", "begin", "end"})
      if (const Json* re = rule.get(key); re && re->kind == Json::string) {
        // A pattern that does not compile is reported with its text, and the loop still tries the
        // others.
        EXPECT_NO_THROW(compile(re->text)) << re->text;
        ++regexes;
      }
  });
  // Without this floor the test would also pass if the walk met no patterns at all.
  EXPECT_GT(regexes, 30u);
}


// One source line and its expected tokens, each written as text, "=", scope. The first "=" may
// belong to the text: "==keyword.operator.assignment" is the token "=" with its scope. Scopes
// stand here without the ".kantel" ending that the grammar's names carry.
struct TokenCase {
  const char* line;
  std::vector<std::string> tokens;
};

TEST(EditorFiles, TheGrammarScopesTheLanguage) {
  // Several cases put the same characters in different places to pin down the context. "+" is an
  // accidental after the note in "c+4." but arithmetic after the command in "v+z0". "$a" is a
  // macro call inside a track line but a definition at the start of a line. "4." is a note length,
  // while a plain "4" is a decimal number. Blanks between tokens are not listed, but those inside
  // comments are kept.
  const TokenCase cases[] = {
      {"A t120 o4 l8 c+4. d-- e* r4 ^8 \\4 c&c>",
       {"A=entity.name.tag.track",       "t=keyword.other.command",
        "120=constant.numeric.decimal",  "o=keyword.other.command",
        "4=constant.numeric.decimal",    "l=keyword.other.command",
        "8=constant.numeric.decimal",    "c=constant.language.note",
        "+=keyword.operator.accidental", "4.=constant.numeric.length",
        "d=constant.language.note",      "--=keyword.operator.accidental",
        "e=constant.language.note",      "*=keyword.operator.accidental",
        "r=constant.language.rest",      "4=constant.numeric.decimal",
        "^=constant.language.rest",      "8=constant.numeric.decimal",
        "\\=constant.language.rest",     "4=constant.numeric.decimal",
        "c=constant.language.note",      "&=keyword.operator.tie",
        "c=constant.language.note",      ">=keyword.operator.octave"}},
      {"1A2B? kr20,2 BS64 MON10 KJf+ FV4,%48 Kc",
       {"1A2B?=entity.name.tag.track", "kr=keyword.other.command", "20=constant.numeric.decimal",
        ",=punctuation.separator.parameter", "2=constant.numeric.decimal",
        "BS=keyword.other.command", "64=constant.numeric.decimal", "MON=keyword.other.command",
        "10=constant.numeric.decimal", "KJ=keyword.other.command", "f=constant.language.key",
        "+=keyword.operator.accidental", "FV=keyword.other.command", "4=constant.numeric.decimal",
        ",=punctuation.separator.parameter", "%48=constant.numeric.length",
        "K=keyword.other.note-prefix", "c=constant.language.note"}},
      {"A $a $3b [c:d]3 L ; rest",
       {"A=entity.name.tag.track", "$a=support.function.macro", "$3b=support.function.macro",
        "[=keyword.control.loop.begin", "c=constant.language.note", ":=keyword.control.loop.exit",
        "d=constant.language.note", "]=keyword.control.loop.end", "3=constant.numeric.count",
        "L=invalid.illegal.command", "; rest=comment.line.semicolon"}},
      {"AB EX 0x41,{T b4_1} WT\"a\\\"b\\x41\" Z{z0=60} v+z0 ! c d",
       {"AB=entity.name.tag.track",
        "EX=keyword.other.command",
        "0x41=constant.numeric.hex",
        ",=punctuation.separator.parameter",
        "{=punctuation.section.braces.begin",
        "T=storage.modifier.encoding",
        "b4_=storage.modifier.width",
        "1=constant.numeric.decimal",
        "}=punctuation.section.braces.end",
        "WT=keyword.other.command",
        "\"=punctuation.definition.string.begin",
        "a=string.quoted.double",
        "\\\"=constant.character.escape",
        "b=string.quoted.double",
        "\\x41=constant.character.escape",
        "\"=punctuation.definition.string.end",
        "Z=keyword.other.command",
        "{=punctuation.section.braces.begin",
        "z0=variable.other.z",
        "==keyword.operator.assignment",
        "60=constant.numeric.decimal",
        "}=punctuation.section.braces.end",
        "v=keyword.other.command",
        "+=keyword.operator.arithmetic",
        "z0=variable.other.z",
        "!=keyword.control.end",
        " c d=comment.line.ignored"}},
      {"=1 c /* x */ d",
       {"==keyword.other.command", "1=constant.numeric.decimal", "c=constant.language.note",
        "/*=punctuation.definition.comment", " x =comment.block",
        "*/=punctuation.definition.comment", "d=constant.language.note"}},
      {"$a c e ; x",
       {"$=punctuation.definition.macro", "a=entity.name.function.macro",
        "c=constant.language.note", "e=constant.language.note", "; x=comment.line.semicolon"}},
      {"#title \"Song\"",
       {"#=punctuation.definition.directive", "title=keyword.control.directive",
        "\"=punctuation.definition.string.begin", "Song=string.quoted.double",
        "\"=punctuation.definition.string.end"}},
      {"#tim 96",
       {"#=punctuation.definition.directive", "tim=keyword.control.directive",
        "96=constant.numeric.decimal"}},
      {"#swap ()<>",
       {"#=punctuation.definition.directive", "swap=keyword.control.directive",
        "()=keyword.operator.swap", "<>=keyword.operator.swap"}},
      {"#Title \"x\"",
       {"#=punctuation.definition.directive", "Title=invalid.illegal.directive",
        "\"=punctuation.definition.string.begin", "x=string.quoted.double",
        "\"=punctuation.definition.string.end"}},
      {"#includes", {"#=punctuation.definition.directive", "includes=invalid.illegal.directive"}},
      {"# 12 \"f.mml\"",
       {"#=punctuation.definition.directive", "12=constant.numeric.line",
        "\"=punctuation.definition.string.begin", "f.mml=string.quoted.double",
        "\"=punctuation.definition.string.end"}},
  };
  Tokenizer t(grammar());
  for (const TokenCase& c : cases) {
    // Puts the source line into a failure report, since the token lists alone do not show which
    // case they belong to.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(t.line(c.line), c.tokens);
  }
}

// The problem matchers and what they found in one console line.
struct Problem {
  // The fields hold the captured text unconverted, so line numbers are compared as strings.
  // `column` has a default, which lets a case without a column leave it out and expect "".
  std::string matcher, severity, file, line, message, column = "";
};

// Tries every matcher on every line of the console text. A line that two matchers accept gives two
// entries, so callers can detect overlapping patterns by counting the results.
std::vector<Problem> problems(const std::string& console) {
  static const Json m = load("kantel-problem-matcher.json");
  std::vector<Problem> found;
  std::istringstream in(console);
  std::string text;
  while (std::getline(in, text)) {
    for (const Json& pm : m.get("problemMatcher")->items) {
      // Each matcher must have a single object as its "pattern", holding the expression and the
      // group number of each field read below; the lookups rely on these members being there.
      const Json& p = *pm.get("pattern");
      std::smatch g;
      // The search may succeed anywhere in the line, so only anchors in the expression itself tie
      // it to the line's start or end.
      if (!std::regex_search(text, g, std::regex(p.get("regexp")->text))) continue;
      // The JSON number under `key` is the index of a capture group. A group that took no part in
      // the match gives an empty string, which is how an optional column comes out as "".
      auto group = [&](const char* key) { return g[static_cast<int>(p.get(key)->value)].str(); };
      found.push_back({pm.get("name")->text, group("severity"), group("file"), group("line"),
                       group("message"), group("column")});
    }
  }
  return found;
}

// `score` is the text to compile, `switches` the compiler options and `files` the include files by
// name. `what` only labels a failure.
struct MatcherCase {
  const char* what;
  std::string score;
  std::vector<std::string> switches;
  std::map<std::string, std::string> files;
  Problem expected;
};

TEST(EditorFiles, TheProblemMatcherFindsTheCompilersMessages) {
  const MatcherCase cases[] = {
      {"a compile error",
       "A c d\nA e L\n",
       {},
       {},
       {"kantel", "ERROR", ".", "2", "cannot interpret 'L'"}},
      {"a compile error in an include file",
       "A c\n#include \"inc.mml\"\n",
       {},
       {{"inc.mml", "\nA c L\n"}},
       {"kantel-include", "ERROR", "inc.mml", "2", "cannot interpret 'L'"}},
      {"a preprocessor error",
       "A c\n#foo\n",
       {},
       {},
       {"kantel", "ERROR", ".", "2", "illegal #-directive"}},
      {"a preprocessor error in an include file",
       "#include \"inc.mml\"\n",
       {},
       {{"inc.mml", "A c\n#bar\n"}},
       {"kantel-include", "ERROR", "inc.mml", "2", "illegal #-directive"}},
      {"a warning",
       "A c\nA e L\n",
       {"-w"},
       {},
       {"kantel", "Warning", ".", "2", "cannot interpret 'L'; ignored"}},
      {"a warning in an include file",
       "A c\n#include \"inc.mml\"\n",
       {"-w"},
       {{"inc.mml", "\nA c L\n"}},
       {"kantel-include", "Warning", "inc.mml", "2", "cannot interpret 'L'; ignored"}},
      {"a lint warning, with its column",
       "A C17 c\n",
       {"--lint"},
       {},
       {"kantel", "Warning", ".", "1",
        "channel 'C17' is out of range 1..16; counted round to channel 1", "3"}},
      {"a lint warning in an include file",
       "#include \"inc.mml\"\n",
       {"--lint"},
       {{"inc.mml", "\nA v200 c\n"}},
       {"kantel-include", "Warning", "inc.mml", "2",
        "level 200 is out of range 0..127; written as 127", "3"}},
      {"an error in the GNU form",
       "A c d\nA e L\n",
       {"--message-format=gnu"},
       {},
       {"kantel-gnu", "error", "song.mml", "2", "cannot interpret 'L'", "5"}},
      {"an error in an include file in the GNU form",
       "A c\n#include \"inc.mml\"\n",
       {"--message-format=gnu"},
       {{"inc.mml", "\nA c L\n"}},
       {"kantel-gnu", "error", "inc.mml", "2", "cannot interpret 'L'", "5"}},
      {"a warning in the GNU form",
       "A c L\n",
       {"-w", "--message-format=gnu"},
       {},
       {"kantel-gnu", "warning", "song.mml", "1", "cannot interpret 'L'; ignored", "5"}},
  };
  for (const MatcherCase& c : cases) {
    SCOPED_TRACE(c.what);
    kantel_test::RunResult r = kantel_test::compile_source(c.score, c.switches, c.files);
    // The GNU form's messages are on standard error.
    std::vector<Problem> found = problems(r.console + r.errors);
    // Exactly one problem is wanted: none means that the message was missed, two that matchers
    // overlap. It has to be an ASSERT because the checks below index the first entry.
    ASSERT_EQ(found.size(), 1u) << r.console;
    EXPECT_EQ(found[0].matcher, c.expected.matcher);
    EXPECT_EQ(found[0].severity, c.expected.severity);
    EXPECT_EQ(found[0].file, c.expected.file);
    EXPECT_EQ(found[0].line, c.expected.line);
    EXPECT_EQ(found[0].message, c.expected.message);
    EXPECT_EQ(found[0].column, c.expected.column);
  }
}

// The title and the quoted text both contain "in line N.", a mention of a line that must not be
// taken for a message. The compile has to succeed first, so that no real error message is among
// the lines searched.
TEST(EditorFiles, TheProblemMatcherIgnoresTheOtherLines) {
  kantel_test::RunResult r =
      kantel_test::compile_source("#title \"in line 3.\"\nA C1\"in line 2.\" c S d\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(problems(r.console).empty()) << r.console;
}

}  // namespace
}  // namespace dump_test

namespace dump_test {
namespace {

// The README's VS Code snippet works when pasted into an extension: VS Code
// applies a grammar only to a language the extension declares.
TEST(EditorFiles, TheReadmesExtensionSnippetDeclaresTheGrammarsLanguage) {
  std::ifstream in(std::filesystem::path(KANTEL_SOURCE_DIR) / "README.md");
  const std::string readme(std::istreambuf_iterator<char>(in), {});
  // The search is for this exact spelling, blank included. An unreadable README gives an empty
  // text and fails at the next check.
  const size_t at = readme.find("\"contributes\": {");
  ASSERT_NE(at, std::string::npos) << "the README shows no extension snippet";
  // The snippet runs up to the line break before the closing code fence.
  const size_t end = readme.find("\n```", at);
  ASSERT_NE(end, std::string::npos);
  // The cut starts at a member's name, so braces are put around it to make a whole object. Since
  // parse_json accepts nothing after the value, a surplus brace or stray text in the snippet
  // throws here.
  const Json snippet = parse_json("{" + readme.substr(at, end - at) + "}");
  const Json* contributes = snippet.get("contributes");
  // These pointers are checked before the loops below follow them.
  ASSERT_TRUE(contributes && contributes->get("languages") && contributes->get("grammars"));
  std::vector<std::string> declared;
  for (const Json& language : contributes->get("languages")->items) {
    ASSERT_TRUE(language.get("id"));
    declared.push_back(language.get("id")->text);
  }
  ASSERT_EQ(contributes->get("grammars")->items.size(), 1u);
  const Json& g = contributes->get("grammars")->items[0];
  ASSERT_TRUE(g.get("language") && g.get("scopeName"));
  // The grammar entry has to refer to one of the language ids collected above; their order and
  // number do not matter.
  EXPECT_NE(std::find(declared.begin(), declared.end(), g.get("language")->text), declared.end());
  // Ties the README to the grammar file: changing the scope name in one of them alone fails here.
  EXPECT_EQ(g.get("scopeName")->text, grammar().get("scopeName")->text);
}

}  // namespace
}  // namespace dump_test
