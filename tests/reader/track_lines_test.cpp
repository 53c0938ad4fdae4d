// Line selection: track names, "=" and marker lines, the letters in use, and
// the time positions that keep sub-parts in step with their Master Part.
#include <gtest/gtest.h>

#include "reader_rig.h"

namespace kantel_test {
namespace {

// Each case reads one text in the pass of one letter's Master Part. The characters of all selected
// lines come out joined, with blanks and line feeds dropped, so "cd" may stem from two lines.
struct SelectCase {
  const char* name;
  std::string intermediate;
  char letter;
  std::string expected;  // characters of the pass, or the error's console line
};

TEST(TrackLines, SelectsTheLinesThatNameTheTrack) {
  const std::vector<SelectCase> cases = {
      {"first letter", "A c\nB d\n", 'A', "c"},
      {"second letter", "A c\nB d\n", 'B', "d"},
      {"two names, first", "AB cde\n", 'A', "cde"},
      {"two names, second", "AB cde\n", 'B', "cde"},
      {"blank ends the names", "A B cde\n", 'A', "Bcde"},
      {"name after the blank is text", "A B cde\n", 'B', ""},
      {"digit 0 is the Master Part", "0A c\n", 'A', "c"},
      {"sub-part name before the selecting name", "1AA c\n", 'A', "c"},
      {"wildcard", "? c\n", 'Q', "c"},
      {"bar and tab end the names", "A|c\nA\td\n", 'A', "cd"},
      {"line of names only is skipped", "A\nAB\nA c\n", 'A', "c"},
      {"definition, marker, directive and empty lines are skipped", "$a xyz\n#title\n\n\nA c\n",
       'A', "c"},
      {"= line belongs to every track", "A c\n= d\nB e\n", 'A', "c=d"},
      {"= line in another track's pass", "A c\n= d\nB e\n", 'B', "=de"},
      {"= right after the names is text", "A=1 c\n", 'A', "=1c"},
      {"= after another track's names is that track's text", "B=c\nA d\n", 'A', "d"},
      {"# after another track's names is no marker", "B# 9 \"x\"\nA $z\n", 'A',
       "ERROR!  no such macro 'z' in line 2.\n"},
      {"names of other tracks end at any character", "Ax\nB d\n", 'B', "d"},
      {"text glued to the name", "Ax\n", 'A', "ERROR!  track name illegal in line 1.\n"},
      {"wildcard glued to text", "?c\n", 'C', "ERROR!  track name illegal in line 1.\n"},
      {"line without a name", "A c\nx d\n", 'A', "ERROR!  track name illegal in line 2.\n"},
      {"digit without a letter", "A c\n\n1x\n", 'A', "ERROR!  track name illegal in line 3.\n"},
      {"no line of the track", "B c\n", 'A', ""},
  };
  for (const auto& t : cases) {
    // A fresh rig for each case keeps the line count and any error of one text out of the next.
    ReaderRig rig(t.intermediate);
    rig.ctx.reader.state.prescan_done = true;
    rig.ctx.reader.state.macro_table[0] = "";
    EXPECT_EQ(rig.drain(t.letter - 'A', 0), t.expected) << t.name;
  }
}

// The pass for A marks letters on lines it does not play itself. No line here names A, so only the
// "=" line, which belongs to every track, gives characters.
TEST(TrackLines, PrescanMarksTheLettersWithMasterPartLines) {
  ReaderRig rig("C c\n1D d\n2?E e\n#F\n$G g\n=H\n\nBx\n");
  EXPECT_EQ(rig.drain(0, 0), "=H");
  std::string marked;
  for (int letter = 0; letter < 26; ++letter)
    if (rig.ctx.reader.track_used[0][letter]) marked += static_cast<char>('A' + letter);
  // D is absent because "1D" names only a sub-part. E follows "2?" as a plain name and counts, and
  // B counts although text is glued to it. The letters after "#", "$" and "=" are no names.
  EXPECT_EQ(marked, "BCE");
  EXPECT_EQ(rig.ctx.reader.state.line_no, 9);  // the pass itself counted every line

  ReaderRig wildcard("? c\n");
  EXPECT_EQ(wildcard.drain(0, 0), "c");
  for (int letter = 0; letter < 26; ++letter)
    EXPECT_TRUE(wildcard.ctx.reader.track_used[0][letter]);
}

// The names are read from left to right, and reading them ends at the one that selects the line.
// In "1AA c" the 1A is passed first and marked; in "A1A c" the A selects at once, so 1A is text.
// "2?" stands for sub-part 2 of every letter and so marks it for A even on a line that goes to B.
TEST(TrackLines, MasterPassMarksTheSubPartsNamedBeforeTheSelectingName) {
  struct UsedCase {
    std::string intermediate;
    std::string digits;  // sub-parts of letter A marked in use
  };
  const std::vector<UsedCase> cases = {
      {"1AA c\n", "1"},
      {"A1A c\n", ""},
      {"3A c\n2?B d\n", "23"},
      {"9A\n", "9"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    // Only the marks left behind are of interest, so the characters of the pass are dropped.
    rig.drain(0, 0);
    std::string digits;
    for (int d = 1; d <= 9; ++d)
      if (rig.ctx.reader.track_used[d][0]) digits += static_cast<char>('0' + d);
    EXPECT_EQ(digits, t.digits) << t.intermediate;
  }
}

TEST(TrackLines, MarkersNameTheSourceLineOfMessages) {
  struct MarkerCase {
    const char* name;
    std::string intermediate;
    std::string expected;
  };
  const std::vector<MarkerCase> cases = {
      {"include file", "A c\n\n\n# 10 \"inc.mml\"\nA d\nA $z\n", " in line 11. <inc.mml>\n"},
      {"back in the main source", "# 10 \"inc.mml\"\nA c\n# 3 \"\"\nA $z\n", " in line 3.\n"},
      {"name runs to the line end", "# 10 \"inc.mml\nA $z\n", " in line 2.\n"},
      {"no number", "# x \"a\"\nA $z\n", " in line 2.\n"},
      {"number glued to the name", "#10\"a\"\nA $z\n", " in line 2.\n"},
      {"number without a name", "# 10\nA $z\n", " in line 2.\n"},
      {"escaped quote in the name", "# 5 \"a\\\"b\"\nA $z\n", " in line 5. <a\\\"b>\n"},
      {"number past 16 bits", "# 65537 \"w\"\nA $z\n", " in line 65537. <w>\n"},
      {"number kept in 32 bits", "# 4294967297 \"w\"\nA $z\n", " in line 1. <w>\n"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    rig.ctx.reader.state.prescan_done = true;
    EXPECT_EQ(rig.drain(0, 0), "ERROR!  no such macro 'z'" + t.expected) << t.name;
  }
}

TEST(TrackLines, EveryPassStartsWithoutAMarker) {
  ReaderRig rig("B $z\n# 10 \"inc.mml\"\nA c\n");
  rig.ctx.reader.state.prescan_done = true;
  EXPECT_EQ(rig.drain(0, 0), "c");
  ASSERT_TRUE(rig.ctx.reader.state.marker_file);
  EXPECT_EQ(rig.drain(1, 0), "ERROR!  no such macro 'z' in line 1.\n");
}

// Positions are in steps, and a note or rest in these texts lasts 24 of them: "A cc" is c@0 c@24,
// and the line after it starts at 48.
struct TimeCase {
  const char* name;
  std::string intermediate;
  std::string master;  // pass A, characters with their steps
  std::string sub;     // pass 1A
};

// A sub-part line starts at the step of the last Master Part line above it, not where the
// sub-part's own notes ended. In the second case 1A has only reached 24 after e, but f goes to 48,
// where "A d" starts. The move is only ever forward: after "1A ee" the "=" line belongs at 0 and
// stays at 48.
TEST(TrackLines, SubPartLinesStartAtTheirMasterPartLine) {
  const std::vector<TimeCase> cases = {
      {"sub-part after its Master Part line", "A r\n1A c\n", "r@0", "c@0"},
      {"second line aligned, not appended", "A cc\n1A e\nA d\n1A f\n", "c@0 c@24 d@48", "e@0 f@48"},
      {"line of names only takes the next line's step", "A c\nA\n1A e\nA d\n", "c@0 d@24", "e@24"},
      {"= line takes the last Master Part line's step", "A c\n1A e\nA d\n= g\n",
       "c@0 d@24 =@48 g@48", "e@0 =@24 g@24"},
      {"= line before any Master Part line has no position", "= c\nA d\n1A e\n", "=@0 c@0 d@24",
       "=@0 c@0 e@24"},
      {"a line that would go back goes on at the sub-part's time", "A c\n1A ee\n= g\n",
       "c@0 =@24 g@24", "e@0 e@24 =@48 g@48"},
      {"Master Part loop over lines: look ahead to the latest line", "A [c\nA d]2\nA g\n1A e\n",
       "c@0 d@24 c@48 d@72 g@96", "e@96"},
      {"look ahead keeps the first of equal lines", "A [c\n1A e\nA d]2\n1A f\n",
       "c@0 d@24 c@48 d@72", "e@0 f@24"},
      {"sub-part loop past the recorded lines ends the sub-part", "A c\n1A [e\nA d\n1A f]2\n",
       "c@0 d@24", "e@0 f@24 e@48"},
      {"sub-part line before its Master Part", "1A c\nA r\n", "r@0",
       "ERROR!  Master Part not found in line 1.\n"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    // The Master Part has to be played first and on the same rig, since its pass records the line
    // steps that the sub-part's pass looks up.
    EXPECT_EQ(rig.play(0, 0), t.master) << t.name;
    EXPECT_EQ(rig.play(0, 1), t.sub) << t.name;
  }
}

// A letter's Master Part records its lines afresh: the lines of the letter
// before, which had more, give its sub-parts no positions.
TEST(TrackLines, EachLettersMasterPartRecordsItsOwnLines) {
  // B records two lines where A recorded four. The loop of 1B therefore ends in its second round,
  // after f at 48, as no recorded line is left for the g.
  ReaderRig rig("A cc\nA d\nA e\nA g\nB c\n1B [f\nB d\n1B g]2\n");
  EXPECT_EQ(rig.play(0, 0), "c@0 c@24 d@48 e@72 g@96");
  EXPECT_EQ(rig.play(1, 0), "c@0 d@24");
  EXPECT_EQ(rig.play(1, 1), "f@0 g@24 f@48");
}

// "A cc" fills 48 steps, so e has to wait until 48 although the rest of 1A ends at 24. The first
// byte, hex 30, is that 48. The current step ends at 48 + 24 = 72, and the console shows that the
// move prints no message.
TEST(TrackLines, AlignmentRewritesThePendingDelta) {
  ReaderRig rig("A cc\n1A r\nA d\n1A e\n");
  rig.play(0, 0);
  EXPECT_EQ(rig.play(0, 1), "r@0 e@48");
  // The rest's pending delta 24 is rewritten as 48; the note follows it.
  EXPECT_EQ(rig.track_bytes(), "30 65 17 2E 01");
  EXPECT_EQ(rig.ctx.writer.cur_step, 72);
  EXPECT_EQ(rig.console.str(), "trk 0A: trk 1A: ");
}

TEST(TrackLines, AlignmentNeverWritesANegativeDelta) {
  ReaderRig rig("A c\n1A ee\n= g\n");
  rig.play(0, 0);
  rig.play(0, 1);
  // The second note ends at 47 and its step of rest is kept: the "=" line of
  // step 0 goes on at 48.
  EXPECT_EQ(rig.track_bytes(), "00 65 17 2E 01 65 17 2E 01 67 17 2E 01");
}

// The pass is stopped after one character to see the state that the move leaves. The move to 48
// comes before any note of 1A, so reading the e must already have started the track. A line_step
// of -1 shows that the position is used up and cannot be applied twice.
TEST(TrackLines, SubPartStartsTheTrackWhenItMovesIt) {
  ReaderRig rig("A cc\nA d\n1A e\n");
  rig.play(0, 0);
  rig.begin_pass(0, 1);
  EXPECT_EQ(next_char(rig.ctx.reader, kantel::nc_get), 'e');
  EXPECT_EQ(rig.ctx.track_started, 1);
  EXPECT_EQ(rig.ctx.ntracks, 2);
  EXPECT_EQ(rig.ctx.writer.cur_step, 48);
  EXPECT_EQ(rig.ctx.reader.state.line_step, -1);
}

TEST(TrackLines, PositionLeftUnusedByOnePassIsNotAppliedInTheNext) {
  // 1A's line has a position but no character; 2A's line follows a Master
  // Part line whose step is never known.
  ReaderRig rig("A c\nA d\n1A |\nA\n2A e\n");
  EXPECT_EQ(rig.play(0, 0), "c@0 d@24");
  EXPECT_EQ(rig.play(0, 1), "");
  // A position left over from the line of 1A would have put this e at 24.
  EXPECT_EQ(rig.play(0, 2), "e@0");
}

// With 40000 lines the last one starts at 39999 * 24 = 959976, so neither the line index nor the
// step fits a signed 16-bit number.
TEST(TrackLines, MasterTableGrowsPastSixteenBitsAndStopsAtItsBound) {
  std::string many;
  for (int i = 0; i < 40000; ++i)
    many += "A c\n";
  ReaderRig grown(many + "1A e\n");
  grown.play(0, 0);
  EXPECT_EQ(grown.play(0, 1), "e@959976");

  ReaderRig loops("A [c\nA ]20000\nA [d\nA ]20000\n1A e\n");
  // The first pass of each loop records its two lines, every repeat the line
  // of its "]" again.
  EXPECT_EQ(loops.drain(0, 0).size(), 40000u);
  // Each loop records 2 lines in its first round and 1 in each of the 19999 repeats: 2 * 20001 =
  // 40002.
  EXPECT_EQ(loops.ctx.reader.state.master_index, 40002);

  ReaderRig full("A [c\nA ]20000\n");
  full.ctx.reader.state.prescan_done = true;
  full.ctx.run.limits.master_lines = 1000;  // the message names the bound in force
  EXPECT_EQ(full.drain(0, 0),
            "ERROR!  too many Master Part lines (over 1000 in a track) in line 2.\n");
}

}  // namespace
}  // namespace kantel_test
