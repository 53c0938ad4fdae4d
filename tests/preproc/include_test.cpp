// Include files and line markers: the marker lines of the intermediate text
// and the file and line that messages name.
#include <gtest/gtest.h>

#include "preproc/preproc_fixture.h"

namespace kantel {
namespace {

const std::string kNotClosed = "ERROR! string not closed or illegal '\\' escape,";

TEST(Include, MarkersFrameTheIncludedLines) {
  Preproc p;
  p.add_file("drums.inc", "B c\n");
  EXPECT_EQ(p.text_of("A cde\n#include \"drums.inc\"\nA fga\n"),
            "A cde\n# 1 \"drums.inc\"\nB c\n# 3 \"\"\nA fga\n");
}

// The last spelling also shows that indentation, a tab before the name and a trailing ; comment
// are accepted.
TEST(Include, EveryAbbreviationAndTheBareStringInclude) {
  const std::string expected = "A c\n# 1 \"f\"\nB d\nB e\n# 3 \"\"\nA g\n";
  for (const char* directive : {"#i \"f\"", "#inc \"f\"", "#include \"f\"", "#\"f\"", "# \"f\" ",
                                "  #include\t\"f\" ; why"}) {
    Preproc p;
    p.add_file("f", "B d\nB e\n");
    EXPECT_EQ(p.text_of(std::string("A c\n") + directive + "\nA g\n"), expected) << directive;
  }
}

// Messages then name the file as it was opened, escapes converted.
TEST(Include, TheFileOpensConvertedAndTheMarkerNamesItSo) {
  Preproc p;
  // The content has no final line break, yet the output has one after B c; without it the
  // returning marker would not start a line of its own.
  p.add_file("drums.inc", "B c");
  EXPECT_EQ(p.text_of("#include \"d\\x72ums.inc\"\n"), "# 1 \"drums.inc\"\nB c\n# 2 \"\"\n");
}

// A name that would end the marker line's quoted name early, or run past
// its closing quote, keeps the name as written.
TEST(Include, ANameTheMarkerCannotCarryStaysAsWritten) {
  // The file is added under its converted name, so the include succeeds only if the escapes are
  // converted for opening, while the marker repeats the written form. Printed raw, the byte 81
  // would take the closing quote as its second half.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\"b", "a\\x22b"},    // a quote
      {"a\\", "a\\x5c"},     // a backslash before the closing quote
      {"a\x81", "a\\x81"},   // a Shift-JIS lead byte before it
  };
  for (const auto& [file, written] : cases) {
    Preproc p;
    p.add_file(file, "B c\n");
    EXPECT_EQ(p.text_of("#include \"" + written + "\"\n"),
              "# 1 \"" + written + "\"\nB c\n# 2 \"\"\n")
        << written;
  }
}

TEST(Include, NestedFilesReturnToTheirIncluder) {
  Preproc p;
  p.add_file("a", "A 1\n#include \"b\"\nA 3\n");
  p.add_file("b", "B 1\n");
  EXPECT_EQ(p.text_of("x\n#include \"a\"\ny\n"),
            "x\n# 1 \"a\"\nA 1\n# 1 \"b\"\nB 1\n# 3 \"a\"\nA 3\n# 3 \"\"\ny\n");
}

TEST(Include, AContinuedDirectiveLineIsNumberedByItsMarkerAlone) {
  Preproc p;
  p.add_file("inc", "C e\n");
  EXPECT_EQ(p.text_of("A c\n#include \\\n\"inc\"\nB d\n"), "A c\n# 1 \"inc\"\nC e\n# 4 \"\"\nB d\n");
  // The reader's count agrees with the marker: the error is on line 5.
  Preproc q;
  q.add_file("inc", "C e\n");
  EXPECT_EQ(q.error_of("A c\n#include \\\n\"inc\"\nB d\n\"open\n"), kNotClosed + " in line 5.\n");
}

TEST(Include, AnIncludeAfterAMarkerReturnsToTheMarkedFile) {
  Preproc p;
  p.add_file("f", "B d\n");
  EXPECT_EQ(p.text_of("#20 \"orig.mml\"\n#include \"f\"\nA\n"),
            "# 20 \"orig.mml\"\n# 1 \"f\"\nB d\n# 21 \"orig.mml\"\nA\n");
}

TEST(Include, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* what;
    std::string source;
    std::map<std::string, std::string> files;
    std::string error;
  };
  // A message adds the file name in angle brackets only when the line belongs to a named file.
  // Where f is present but empty, opening it cannot fail, so the error must come from the
  // directive's form. A file that includes itself is stopped by the nesting limit. A comment may
  // not run from an include file into its includer, so it is reported under the include file's
  // name.
  const std::vector<Case> cases = {
      {"an error inside an include file",
       "A c\n#include \"drums.inc\"\n",
       {{"drums.inc", "B c\n\"open\n"}},
       kNotClosed + " in line 2. <drums.inc>\n"},
      {"a missing file is named converted, on the includer's line",
       "A c\n#i \"n\\x6fpe\"\n",
       {},
       "ERROR! cannot find include file 'nope' in line 2.\n"},
      {"a missing file inside an include",
       "#include \"a\"\n",
       {{"a", "\n#include \"b\"\n"}},
       "ERROR! cannot find include file 'b' in line 2. <a>\n"},
      {"text after the name",
       "#include \"f\" x\n",
       {{"f", ""}},
       "ERROR! illegal #-directive in line 1.\n"},
      {"a name that is not a string",
       "#include f\n",
       {{"f", ""}},
       "ERROR! illegal #-directive in line 1.\n"},
      {"a name with an illegal escape", "#include \"f\\x\"\n", {}, kNotClosed + " in line 1.\n"},
      {"a file that includes itself",
       "#include \"loop\"\n",
       {{"loop", "A c\n#include \"loop\"\n"}},
       "ERROR! include nesting too deep in line 2. <loop>\n"},
      {"a comment left open at the end of an include file",
       "#include \"c\"\nA\n",
       {{"c", "A\n/* x\n"}},
       "ERROR! comment not closed in line 2. <c>\n"},
  };
  for (const auto& c : cases) {
    Preproc p;
    for (const auto& [name, content] : c.files)
      p.add_file(name, content);
    EXPECT_EQ(p.error_of(c.source), c.error) << c.what;
  }
}

TEST(Include, SixteenLevelsNestButNotSeventeen) {
  for (int levels : {16, 17}) {
    Preproc p;
    for (int i = 1; i < levels; ++i)
      p.add_file("f" + std::to_string(i), "#include \"f" + std::to_string(i + 1) + "\"\n");
    p.add_file("f" + std::to_string(levels), "A c\n");
    PreprocResult r = p.run("#include \"f1\"\n");
    if (levels == 16) {
      EXPECT_EQ(r.error, "");
      EXPECT_NE(r.intermediate.find("# 1 \"f16\"\nA c\n# 2 \"f15\"\n"), std::string::npos);
    } else {
      EXPECT_EQ(r.error, "ERROR! include nesting too deep in line 1. <f16>\n");
    }
  }
}

// The second part adds up to 40000 + 40000 + 30000 = 110000 lines, more than an unsigned 16-bit
// count holds, while each marker must still carry the right number.
TEST(Include, TheWholeTextMayHoldMoreLinesThanSixteenBitsCount) {
  Preproc p;
  p.add_file("big", std::string(40000, '\n') + "\"x\n");
  // The include's lines keep their numbers past 32767, and so does the
  // source after it.
  EXPECT_EQ(p.error_of("#include \"big\"\n"), kNotClosed + " in line 40001. <big>\n");
  Preproc q;
  q.add_file("big", std::string(40000, '\n'));
  std::string intermediate = q.text_of("#include \"big\"\n#include \"big\"\n" + std::string(30000, '\n'));
  const std::string first = "# 1 \"big\"\n" + std::string(40000, '\n') + "# 2 \"\"\n";
  const std::string second = "# 1 \"big\"\n" + std::string(40000, '\n') + "# 3 \"\"\n";
  // Compared inside EXPECT_TRUE, so a mismatch prints the size and not two texts of over 100,000
  // lines.
  EXPECT_TRUE(intermediate == first + second + std::string(30000, '\n')) << intermediate.size();
}

// Both bounds count every inclusion of a file again: the text as it grows,
// and the include directives carried out.
TEST(Include, TheTextAndTheIncludesAreBoundedAsIncluded) {
  const std::string three = "#include \"a\"\n#include \"a\"\n#include \"a\"\n";
  for (int32_t bound : {3, 2}) {
    Preproc p;
    p.run_io.limits.inclusions = bound;
    p.add_file("a", "A c\n");
    PreprocResult r = p.run(three);
    EXPECT_EQ(
        r.error,
        bound == 3 ? "" : "ERROR! include files read too often (over 65536 in a run) in line 3.\n");
  }
  // Each inclusion makes 215 bytes: two markers and two lines of a hundred.
  const std::string line(99, 'c');
  for (size_t bound : {size_t{645}, size_t{600}}) {
    Preproc p;
    p.run_io.limits.expanded_text = bound;
    // Dropping two characters makes room for the leading A and blank, so both lines are 100 bytes
    // with their line break.
    p.add_file("a", "A " + line.substr(2) + "\n" + line + "\n");
    PreprocResult r = p.run(three);
    EXPECT_EQ(r.error,
              bound == 645
                  ? ""
                  : "ERROR! source too large with its include files (over 256 MB) in line 2. <a>\n")
        << r.intermediate.size();
  }
}

TEST(LineMarker, SetsTheNumberAndNameOfTheNextLine) {
  // Markers in the source come out in one spelling: a blank after the #, the number, a blank and a
  // quoted name, which is empty if none was given. Escapes in the name stay as written, and a
  // continued marker becomes one line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#100 \"inc.mml\"\nA c\n", "# 100 \"inc.mml\"\nA c\n"},
      {"# 5\nA c\n", "# 5 \"\"\nA c\n"},
      {"#\t7\"x\\\"y\" \nA c\n", "# 7 \"x\\\"y\"\nA c\n"},
      {"#32767 \"a\"\nA c\n", "# 32767 \"a\"\nA c\n"},
      {"#2147483647 \"a\"\nA c\n", "# 2147483647 \"a\"\nA c\n"},
      {"#10 \\\n\"f\"\nA c\n", "# 10 \"f\"\nA c\n"},
  };
  for (const auto& [source, intermediate] : cases)
    EXPECT_EQ(text_of(source), intermediate) << source;
}

TEST(LineMarker, MessagesFollowTheMarker) {
  struct Case {
    std::string source;
    std::map<std::string, std::string> files;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"#100 \"x.mml\"\nA\n\"abc\n", {}, kNotClosed + " in line 101. <x.mml>\n"},
      {"#100 \"x.mml\"\n#50\n\"abc\n", {}, kNotClosed + " in line 50.\n"},
      {"#10 \\\n\"f\"\n\"x\n", {}, kNotClosed + " in line 10. <f>\n"},
      // Inside an include the marker's name wins in messages.
      {"#include \"inc\"\n",
       {{"inc", "#7 \"other\"\n\"x\n"}},
       kNotClosed + " in line 7. <other>\n"},
      {"#12abc\n", {}, "ERROR! illegal #-directive in line 1.\n"},
      {"\n#12 \"a\" x\n", {}, "ERROR! illegal #-directive in line 2.\n"},
      {"#12 \"a\\\n", {}, "ERROR! continued line not exist in line 1.\n"},
      {"#0\n", {}, "ERROR! line number out of range (1 to 2147483647) in line 1.\n"},
      {"\n\n#2147483648 \"a\"\n",
       {},
       "ERROR! line number out of range (1 to 2147483647) in line 3.\n"},
      {"#99999999999999999999\n",
       {},
       "ERROR! line number out of range (1 to 2147483647) in line 1.\n"},
      {"#32767\nA\n\"x\n", {}, kNotClosed + " in line 32768.\n"},
      {"#2147483647\nA\nB\n", {}, "ERROR! more than 2147483647 lines in line 2147483647.\n"},
  };
  for (const auto& c : cases) {
    Preproc p;
    for (const auto& [name, content] : c.files)
      p.add_file(name, content);
    EXPECT_EQ(p.error_of(c.source), c.error) << c.source;
  }
}

// The number 7 is taken over, but the name in the text stays inc, although messages would name
// other, as tested above.
TEST(LineMarker, InsideAnIncludeTheIntermediateTextNamesTheIncludeFile) {
  Preproc p;
  p.add_file("inc", "#7 \"other\"\nB c\n");
  EXPECT_EQ(p.text_of("#include \"inc\"\n"), "# 1 \"inc\"\n# 7 \"inc\"\nB c\n# 2 \"\"\n");
}

// The same Preproc is used twice on purpose: line numbers, file names or nesting left from the
// first run would show up in the second text.
TEST(Preprocess, RunsTwiceInOneProcessWithNothingLeftOver) {
  Preproc p;
  p.add_file("f", "B d\n");
  const std::string source = "#title \"x\"\n#include \"f\"\nA c\n";
  std::string first = p.text_of(source);
  EXPECT_EQ(p.text_of(source), first);
}

}  // namespace
}  // namespace kantel
