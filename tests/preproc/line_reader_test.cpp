// Logical lines: bytes of a source go in, the intermediate text comes out.
#include <gtest/gtest.h>

#include <random>

#include "preproc/preproc_fixture.h"

namespace kantel {
namespace {

using namespace std::string_literals;

// Checks how the preprocessor strips, joins and ends source lines: first tables of sources with
// the exact text or error expected, then very long, many-line and random sources. Settings and
// console text stay in a Preproc, so a table row builds a fresh one and sets its switches before
// the run. text_of fails the test when the run stops with an error, and error_of when it does not,
// besides returning the string to compare. The random test gives one source to two Preproc objects
// that differ in having a source map, and compares text, console and error.
struct LineCase {
  const char* what;
  std::string source;
  std::string intermediate;
  bool classic = false;  // the "-c" switch
  bool kanji = true;     // "-m" turns it off
};

// Line feeds balance in two ways. A block comment gives its line feeds where it stands, while
// joined lines owe theirs after the joined text: "a\", "b\", "c", "d" holds four line feeds and
// gives "abc", two empty lines and "d", again four.
TEST(LineReader, LogicalLinesOfTheIntermediateText) {
  // Sources with a NUL need the s suffix, because a string built from a plain literal would end at
  // that byte. The Ctrl-Z literal is cut in two because the "c" after \x1a would otherwise be read
  // as a further hex digit.
  const std::vector<LineCase> cases = {
      {"leading blanks go, the comment goes, the blank before it stays", "  c d e ; rest\n",
       "c d e \n"},
      {"an indented line is empty in the older handling", "  c d e ; rest\nA c\n", "\nA c\n", true},
      {"a tab inside the line stays", "\tA c\td\n", "A c\td\n"},
      {"a block comment inside a line", "a/* x */b\n", "ab\n"},
      {"a block comment over three lines leaves only the text outside it",
       "A c\nB d\nx /* one\ntwo\nthree */ y\nC e\n", "A c\nB d\nx \n\ny\nC e\n"},
      {"leading blanks after a comment at the start also go", "/* c */  A c\n", "A c\n"},
      {"a semicolon and a comment opener inside a string stay", "A \"x;y/*z\" w ; gone\n",
       "A \"x;y/*z\" w \n"},
      {"an escaped quote does not end the string", "A \"a\\\"b;\" ; gone\n", "A \"a\\\"b;\" \n"},
      {"three lines joined by two backslashes, two empty lines after them", "a\\\nb\\\nc\nd\n",
       "abc\n\n\nd\n"},
      {"nothing separates the joined parts", "c d\\\ne f\n", "c de f\n\n"},
      {"the joined line keeps its leading blanks", "c d\\\n  e\n", "c d  e\n\n"},
      {"a line of only a backslash joins at the start, where blanks still go", "\\\n  A c\n",
       "A c\n\n"},
      {"a string continued by a trailing backslash", "A \"ab\\\ncd\" e\nf\n",
       "A \"abcd\" e\n\nf\n"},
      {"a trailing backslash inside a comment joins nothing", "a ;x\\\nb\n", "a \nb\n"},
      {"Ctrl-Z ends the file",
       "a\nb\x1a"
       "c\nd\n",
       "a\nb\n"},
      {"a last line without a line feed", "a\nb", "a\nb\n"},
      {"carriage returns are dropped", "a\r\nb\rc\r\n", "a\nbc\n"},
      {"a NUL ends the logical line and drops the rest of the physical line", "ab\0cd\nef\n"s,
       "ab\nef\n"},
      {"a NUL inside an open comment ends the line, the comment stays open",
       "a /* x\0 */ y\nz */b\n"s, "a \nb\n"},
      {"a double-byte character's second byte escapes nothing", "A \"\x81\\\" b\n",
       "A \"\x81\\\" b\n"},
      {"a comment open at the end of the file ends it quietly in the older handling", "a /* x\nb\n",
       "a \n\n", true},
      {"an empty file", "", ""},
      {"empty and comment lines stay as empty lines", "\n; c\n/* */\n", "\n\n\n"},
      // Lines longer than the stretches the search takes at once.
      {"a long line with a string and a comment late in it",
       "A " + std::string(60, 'c') + " \"s;t/*\" " + std::string(30, 'd') + " ; gone /* \"\n",
       "A " + std::string(60, 'c') + " \"s;t/*\" " + std::string(30, 'd') + " \n"},
      {"a carriage return in the middle of a long line",
       std::string(50, 'e') + "\r" + std::string(50, 'f') + "\r\n" + std::string(40, 'g') + "\n",
       std::string(50, 'e') + std::string(50, 'f') + "\n" + std::string(40, 'g') + "\n"},
  };
  for (const auto& c : cases) {
    Preproc p;
    p.settings.opt.opt_classic = c.classic;
    p.settings.opt.opt_kanji = c.kanji;
    EXPECT_EQ(p.text_of(c.source), c.intermediate) << c.what;
  }
}

// The kanji switch comes last with a default, so a row names it when turning it off. The row that
// does so reuses a source from the text table above, where the same bytes pass with the switch on.
struct ErrorCase {
  const char* what;
  std::string source;
  std::string error;
  bool kanji = true;
};

TEST(LineReader, ErrorsNameThePhysicalLine) {
  // Ends at the comma; the rows add " in line N." with its leading blank. The error is compared
  // whole, so spacing and the final line feed count too.
  const std::string not_closed = "ERROR! string not closed or illegal '\\' escape,";
  const std::vector<ErrorCase> cases = {
      {"a comment open at the end of the file names the line it began on", "a\n/* x\nb\nc\n",
       "ERROR! comment not closed in line 2.\n"},
      {"a backslash at the end of the last line", "a\nb\\",
       "ERROR! continued line not exist in line 2.\n"},
      {"a backslash ending the last line inside a string", "a \"b\\",
       "ERROR! continued line not exist in line 1.\n"},
      {"a string not closed on its line", "a\n\"abc\nd\"\n", not_closed + " in line 2.\n"},
      {"a NUL inside a string", "\"ab\0cd\"\n"s, not_closed + " in line 1.\n"},
      {"a double-byte lead byte at the end of a string", "\"a\x81\n", not_closed + " in line 1.\n"},
      {"without double-byte characters the same backslash escapes the quote", "A \"\x81\\\" b\n",
       not_closed + " in line 1.\n", false},
      {"an error on a continued line names its last physical line", "\"a\\\nb\nc\n",
       not_closed + " in line 2.\n"},
      {"a continued string that reaches the end of the file", "x\n\"a\\\n",
       "ERROR! continued line not exist in line 2.\n"},
  };
  for (const auto& c : cases) {
    Preproc p;
    p.settings.opt.opt_kanji = c.kanji;
    EXPECT_EQ(p.error_of(c.source), c.error) << c.what;
  }
}

TEST(LineReader, LineNumbersGoOnPast32767) {
  std::string lines(70000, '\n');
  // Compared whole: a failing comparison of texts this long is not shown.
  EXPECT_TRUE(text_of(lines + "A c") == lines + "A c\n");
  EXPECT_EQ(error_of(lines + "A \"c\n"),
            "ERROR! string not closed or illegal '\\' escape, in line 70001.\n");
}

TEST(LineReader, LogicalLinesOfAnyLength) {
  // Physical lines past the old 16-bit capacity, and one joined from many
  // continued lines, whose owed empty lines follow it.
  std::string half(40000, 'a');
  // The joined line holds 120002 characters, from physical lines of about 40000 and 80000. One
  // join owes one empty line, hence the two line feeds at the end.
  EXPECT_TRUE(text_of("A " + half + "\\\n" + half + half + "\n") ==
              "A " + half + half + half + "\n\n");
  std::string joined, expected = "A ";
  // A round adds 30 characters and one continued line, so 3000 rounds give 90000 letters and 3000
  // owed line feeds.
  for (int i = 0; i < 3000; ++i) {
    joined += half.substr(0, 30) + "\\\n";
    expected += half.substr(0, 30);
  }
  EXPECT_TRUE(text_of("A " + joined + "b\n") == expected + "b\n" + std::string(3000, '\n'));
  // The string opens after 3000 continued lines, so the physical line to name is 3001, although it
  // is still the first logical line.
  EXPECT_EQ(error_of("A " + joined + "\"x\n"),
            "ERROR! string not closed or illegal '\\' escape, in line 3001.\n");
}


// Lines that hold none of the bytes the reader looks at are taken as they
// stand; a run that keeps positions reads every line the general way. The
// two must give the same text, console and error for any source.
std::string random_source(std::mt19937& rng) {
  // The NUL piece is built by count, since a "\0" literal would give an empty string. The repeated
  // "\n" entries raise the chance of a line end, so a source tends to hold many lines.
  static const std::string pieces[] = {
      "c",  "d+", " ",  "\t", "o4", "<", ">",  "A ",  "B ",  ";x",  "/",  "/*", "*/",
      "\"", "\\", "\r", "\n", "\n", "\n", "#", "$", "\x1a", std::string(1, '\0'),
      "\x81", "\xe3\x81\x82", "  ", "#title \"t\"\n", "l8", "abcdefgh", "ccccccccccccccccc"};
  // The distribution includes its upper bound, so it must stop at the last index.
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 120);
  std::string s;
  // The count is drawn once, as the start of a countdown; 0 is possible and gives an empty source.
  for (int i = count(rng); i > 0; --i)
    s += pieces[pick(rng)];
  return s;
}

TEST(LineReader, PlainLinesReadAsTheGeneralReaderReadsThem) {
  // The fixed seed gives the same sources on every run, so a failure can be repeated.
  std::mt19937 rng(26);
  for (int i = 0; i < 4000; ++i) {
    const std::string source = random_source(rng);
    // 3 and 5 share no factor, so the four pairs of switches all come up: i = 0 is classic without
    // kanji, 1 kanji alone, 3 both, 5 neither.
    const bool classic = i % 3 == 0, kanji = i % 5 != 0;
    Preproc plain, general;
    for (Preproc* p : {&plain, &general}) {
      p->settings.opt.opt_classic = classic;
      p->settings.opt.opt_kanji = kanji;
    }
    // The map must exist before a file can be named in it, and both steps must come before the
    // run.
    general.run_io.source_map.emplace();
    general.run_io.source_map->file_index("song.mml", "song.mml", 0);
    // run is called directly because a random source may well stop with an error. That is no
    // failure here: the error and the text written before it must simply agree.
    const PreprocResult a = plain.run(source), b = general.run(source);
    ASSERT_EQ(a.intermediate, b.intermediate) << "source: " << ::testing::PrintToString(source);
    ASSERT_EQ(a.console, b.console) << "source: " << ::testing::PrintToString(source);
    ASSERT_EQ(a.error, b.error) << "source: " << ::testing::PrintToString(source);
  }
}

TEST(LineReader, PlainLinesKeepTheCountForMessages) {
  // Plain lines before the line a message names are counted; a tab that
  // leads a line is the general reader's, one inside is kept.
  EXPECT_EQ(error_of("A c\nB d\n\"x\nC e\n"),
            "ERROR! string not closed or illegal '\\' escape, in line 3.\n");
  EXPECT_EQ(text_of("A c\n\nB d\te\n\tC f\n"), "A c\n\nB d\te\nC f\n");
}

}  // namespace
}  // namespace kantel
