// Plain notes standing next to other commands take a shortcut past the
// general note compiler. Each case puts a note against one of the things the
// shortcut must leave to the general path (or may take itself): the bytes,
// the console and the status must be the general path's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/compile.h"
#include "support/examples.h"
#include "support/smallest_bound.h"

namespace kantel_test {
namespace {

RunResult general_path(const std::string& score, const std::vector<std::string>& switches = {}) {
  kantel::Tuning general;
  general.shortcuts = false;
  return compile_source_tuned(general, score, switches);
}

// The status, the console, the output and every other file written (the
// source map with "--map").
void expect_same_as_general(const std::string& score,
                            const std::vector<std::string>& switches = {}) {
  RunResult fast = compile_source(score, switches);
  RunResult slow = general_path(score, switches);
  EXPECT_EQ(fast.status, slow.status) << score;
  EXPECT_EQ(fast.console, slow.console) << score;
  EXPECT_EQ(fast.output, slow.output) << score;
  EXPECT_EQ(fast.files, slow.files) << score;
}

const char* const kEdgeCases[] = {
    // letters, accidentals and what follows them
    "A cdefgab r\n",
    "A c+d-e++f--g r\n",
    "A c+ +d r\n",
    "A c+|+d r\n",
    "A c* d r\n",
    "A c*d+*e r\n",
    "A KJg fcf KJb- eba r\n",
    "A KIe fcg r\n",
    "A o9 _20 cd o0 < cd r\n",
    "#german\nA hcbd r\n",
    "#bc525\nA c--d c-*d r\n",
    "A c +d r\n",
    "A c | - - d r\n",
    "A c- -\n",
    // a length, parameters or a tie behind separators
    "A c d4 e r\n",
    "A c |4 e r\n",
    "A c |,90 d r\n",
    "A c\t&d e r\n",
    "A c d. e r\n",
    "A c d^8 e r\n",
    "A c d%3 e r\n",
    "A c d-8 e r\n",
    "A c,90d e r\n",
    // lengths written in digits, and the forms left to the general path
    "A c4d8e16f2g1 r\n",
    "A c+8 d-16 e 4 r\n",
    "A c 1 6 d r\n",
    "A c4.d r\n",
    "A c4^8d r\n",
    "A c4-16d r\n",
    "A c%12d r\n",
    "A c99999d r\n",
    "A c123456d r\n",
    "A c0d r\n",
    "A c8,90d r\n",
    "A c8&d r\n",
    "A c16\nA d8 r\n",
    "A l0 c4d8 r\n",
    "A q100 c4d16 r\n",
    "A q3,20 c4d16e32 r\n",
    "A RT c4d8 r\n",
    "A c,,-3 d4e8 r\n",
    "#timebase 480\nA c1c2c3 r\n",
    "#timebase 32767\nA c1 d r\n",
    "#timebase 1\nA c4c8 r\n",
    // rests among the notes
    "A crd r8e r16 r\n",
    "A r4r8c r\n",
    "A r+c r\n",
    "A r,90c r\n",
    "A r&c r\n",
    "A r0c r\n",
    "A [r]3c r\n",
    "A cr\nA d r\n",
    "A v90r4c r\n",
    "A c^d^8e r\n",
    "A RT cr8d r\n",
    "A c,,-5 rr8d r\n",
    "A c&rd r\n",
    "A UV4,0,4,-20 crdr r\n",
    "A = rc = rd\n",
    // loops, macro calls and line ends right after a note
    "A c [d e]2 f r\n",
    "A c[de]2f r\n",
    "A [cd:e]3 f r\n",
    "$a ef\nA c$a d r\n",
    "A cd\nA ef r\n",
    "A cd|\nA ef r\n",
    "A c d \nA e f\n",
    "1A cd\n2A ef\n0A g r\n",
    "A cd ! ef\n",
    // lengths and gates
    "A l0 cd r\n",
    "A l%1 cdef r\n",
    "A l1 cdef r\n",
    "A Q0 cd r\n",
    "A Q1 cd r\n",
    "A q100 cd r\n",
    "A q-10 cd r\n",
    "A q0,-5 cd r\n",
    "A q2,30 cd r\n",
    "A RT cd q1,0 cd r\n",
    "A c,,-2 de r\n",
    "A c,,-30 d c,,-2 ef r\n",
    // ties and notes that sound on
    "A c&de r\n",
    "A c0 de r\n",
    "A c0e0 gc r\n",
    "A c& de r\n",
    "A \\ cd r\n",
    "A c\\d r\n",
    // velocities and key-off velocities
    "A w0 cd r\n",
    "A w200 cd r\n",
    "A w-5 cd r\n",
    "A k200 cd r\n",
    "A k100,4,1 cdefg r\n",
    "A p64,8,1 cdef r\n",
    // things waiting to be written around the notes
    "A M12,30 cd r\n",
    "A UV4,0,4,-20 cdef r\n",
    "A FP6,0,%24,20 cdef r\n",
    "A IV8,6,0,24 cdef IV0 gab r\n",
    "A = cd = ef r\n",
    "A v90 cd E100 ef y91,40 ga r\n",
    "A Kc d r\n",
    "A Ac,40 d r\n",
    "A C10 cd C2 ef r\n",
    // a run of notes meeting other elements and commands
    "A cdef4g r\n",
    "A cde&fg r\n",
    "A cd,90ef r\n",
    "A cdeS fg r\n",
    "A cde>fg<ab r\n",
    "A cdr8ef r\n",
    "A cdec0fg r\n",
    "A cdef\\ga r\n",
    "A cd=ef=ga r\n",
    "A cd@5ef r\n",
    "1A cdefg\n2A efgab\n0A cdefgab r\n",
    "A cdefgab\nA cdefgab r\n",
    "A [cdefgab]3 r\n",
    // octave steps inside a run
    "A c>d<e>>f<<<g r\n",
    "A c > d |< e r\n",
    "A c>\nA d r\n",
    "A c><\nA d r\n",
    "A c>r<d r\n",
    "A c>d+<e-- r\n",
    "A c>d4<e16 r\n",
    "A c>,90\n",
    "A c>[d]2 r\n",
    "$a ef\nA c>$a<d r\n",
    "A o0 c<d<e o9 c>d>e>f r\n",
    "A o3000 c>d<e r\n",
    "A o-3000 c<d>e r\n",
    "A _127 c>d r\n",
    "A _-127 c<d r\n",
    "A KJc+ o-1 b>b+<<b r\n",
    "A KJd c>f<c f+>f r\n",
    "A J60 c>d<e r\n",
    "A _3 c>d<e r\n",
    "A RT c>d<e r\n",
    // a note before the line's end, and what the next line brings
    "A c\nA +d r\n",
    "A c\nA -d r\n",
    "A c\nA --d r\n",
    "A c\nA *d r\n",
    "A c\nA 4 d r\n",
    "A c\nA .d r\n",
    "A c\nA ^8 d r\n",
    "A c\nA %3 d r\n",
    "A c\nA ,90 d r\n",
    "A c\nA &d r\n",
    "A c\nA >d r\n",
    "A c \nA d r\n",
    "A c|\nB d\nA e r\n",
    "A c\nA\nA d r\n",
    "A c\n1A d\n0A e r\n",
    "$a ef\nA c\nA $a r\n",
    "$a 4f\nA c\nA $a r\n",
    "A c+\nA +d r\n",
    "A c4\nA 8d r\n",
    "A c\n",
    "A c \n",
    "A c!\n",
    "A c[d]2\n",
    "A c[d:e]2 f\n",
    "A [c]3 d\n",
    "A c\n#timebase 96\nA d r\n",
    // errors and warnings reached right after a plain note
    "A cdj\n",
    "A cd]\n",
    "A cd:\n",
    "A cd$z\n",
    "A cd[e\n",
};

TEST(PlainNotes, AgreeWithTheGeneralPathAtEveryEdge) {
  for (const char* score : kEdgeCases)
    expect_same_as_general(score);
  for (const char* score : {"A cdef r\n", "A RT cd r\n", "A cdj\n", "A c>d<<e\nA f>g\n"}) {
    expect_same_as_general(score, {"-t3"});
    expect_same_as_general(score, {"-w"});
    expect_same_as_general(score, {"-x"});
  }
}

// A run that keeps positions marks each of its commands where the general
// path marks it: the map and the messages' places name the same bytes.
TEST(PlainNotes, PositionsInARunAreTheGeneralPaths) {
  for (const char* score : kEdgeCases) {
    expect_same_as_general(score, {"--map"});
    expect_same_as_general(score, {"--map", "-f", "--message-format=gnu", "-w"});
  }
}

// A big score's map is written on a second thread from pieces of the
// tracks, each cut where a command begins once the tracks have grown by a
// piece: in these long lines, inside runs, at notes, rests and octave steps
// (the notes at the lines' starts move the cuts from one to the other).
TEST(PlainNotes, MapPiecesCutInsideRunsAreTheGeneralPaths) {
  for (const char* start : {"", "c", "cd", "cde"}) {
    std::string score = "$m e>f<\n";
    for (int line = 0; line < 80; ++line) {
      score += line % 3 ? "A l16 " : "B l8 ";
      score += start;
      for (int i = 0; i < 60; ++i)
        score += i % 20 == 7 ? "c [d e]2 $m f " : "cd+e4>f<g r8a--b r ";
      score += "\n";
    }
    kantel::Tuning fast_tuning;
    fast_tuning.map_worker_from = 0;
    kantel::Tuning general = fast_tuning;
    general.shortcuts = false;
    RunResult fast = compile_source_tuned(fast_tuning, score, {"--map"});
    RunResult slow = compile_source_tuned(general, score, {"--map"});
    ASSERT_EQ(fast.status, 0) << fast.console;
    EXPECT_EQ(fast.console, slow.console) << start;
    EXPECT_EQ(fast.output, slow.output) << start;
    ASSERT_EQ(fast.files.count("song.map.json"), 1u);
    EXPECT_EQ(fast.files, slow.files) << start;
  }
}

// The bundled examples are scores as musicians write them: lengths, rests,
// ties, chords, controllers and sweeps among the notes.
TEST(PlainNotes, ExamplesGiveTheGeneralPathsBytes) {
  namespace fs = std::filesystem;
  const std::map<std::string, std::string> files = kantel_test::bundled_examples();
  ASSERT_GE(files.size(), 5u);
  kantel::Tuning general;
  general.shortcuts = false;
  for (const auto& [name, text] : files) {
    RunResult fast = compile_source(text, {}, files);
    RunResult slow = compile_source_tuned(general, text, {}, files);
    EXPECT_EQ(fast.status, 0) << name << "\n" << fast.console;
    EXPECT_EQ(fast.console, slow.console) << name;
    EXPECT_EQ(fast.output, slow.output) << name;
  }
}

// The bounds against runaway scores are checked before every note of a run,
// as before every command: a long run stops where the general path stops.
TEST(PlainNotes, BoundsHoldInsideARunOfNotes) {
  std::string score = "A ";
  for (int i = 0; i < 40; ++i)
    score += "cdefgab";
  score += "\n";
  kantel::Tuning fast_tuning;
  fast_tuning.limits.track_bytes = 100;
  kantel::Tuning general = fast_tuning;
  general.shortcuts = false;
  RunResult fast = compile_source_tuned(fast_tuning, score);
  RunResult slow = compile_source_tuned(general, score);
  EXPECT_EQ(fast.status, 1);
  EXPECT_NE(last_line(fast).find("output too large"), std::string::npos) << fast.console;
  EXPECT_EQ(fast.console, slow.console);
  EXPECT_TRUE(fast.output.empty());
}

// Scores whose runs of plain notes meet the bounds at every kind of element
// a run takes: long runs, octave steps, rests and lengths in digits, runs
// across line ends, and runs broken by a tie, a loop or a macro call.
std::vector<std::string> bodies_with_runs() {
  std::string notes = "A ";
  std::string steps = "A ";
  std::string lines;
  std::string across;
  std::string broken = "$m e>f<g\n";
  std::string parts;  // a sub-part's runs, read while its lines' steps are due
  for (int i = 0; i < 200; ++i) {
    notes += "cdefgab";
    steps += "c>d<e+f4r8";
    lines += "A cde\n";
  }
  const char* const breaks[] = {"A cd&e f>g&a<b\n", "A c[d>e<f]3g a\n", "A cd $m a>b<\n",
                                "A c>d [e $m]2 f<g\n"};
  for (int i = 0; i < 40; ++i) {
    across += i % 2 ? "A cd>e f<<g>\n" : "A a b>c< d16e+ r c\n";
    broken += breaks[i % 4];
    parts += "A cdef>g<ab\n1A c>d<e16fg r\n";
  }
  return {notes + "\n", steps + "\n", lines, across, broken, parts};
}

// The bounds on the characters read and on the output, reached inside a run
// at every kind of element it takes: the run stops with the general path's
// message where the general path stops.
TEST(PlainNotes, EveryBoundStopsARunWhereTheGeneralPathStops) {
  const struct {
    size_t track_bytes;
    int64_t track_text;
    const char* message;
  } bounds[] = {
      {100, int64_t{16} << 20, "output too large"},
      {1000, int64_t{16} << 20, "output too large"},
      {size_t{64} << 20, 50, "track text too long"},
      {size_t{64} << 20, 333, "track text too long"},
  };
  for (const std::string& body : bodies_with_runs()) {
    for (const auto& b : bounds) {
      kantel::Tuning fast_tuning;
      fast_tuning.limits.track_bytes = b.track_bytes;
      fast_tuning.limits.track_text = b.track_text;
      kantel::Tuning general = fast_tuning;
      general.shortcuts = false;
      RunResult fast = compile_source_tuned(fast_tuning, body);
      RunResult slow = compile_source_tuned(general, body);
      EXPECT_EQ(fast.status, 1) << body;
      EXPECT_NE(last_line(fast).find(b.message), std::string::npos) << fast.console;
      EXPECT_EQ(fast.console, slow.console) << body;
      EXPECT_TRUE(fast.output.empty());
    }
  }
}

// A run that counts one character or one byte fewer than the general path,
// or checks a bound one element late, still stops with the same message on
// the same line; but the smallest bound under which the score compiles
// moves. At that bound and one below, the run and the general path give the
// same status, console and files, also where the run keeps positions.
TEST(PlainNotes, TheSmallestBoundThatCompilesIsTheGeneralPaths) {
  using SetBound = void (*)(kantel::Limits&, int64_t);
  const struct {
    const char* name;
    SetBound set;
    const char* message;  // the message one below the smallest bound
  } bounds[] = {
      {"output", [](kantel::Limits& l, int64_t n) { l.track_bytes = static_cast<size_t>(n); },
       "output too large"},
      {"characters per pass", [](kantel::Limits& l, int64_t n) { l.track_text = n; },
       "track text too long"},
  };
  const std::vector<std::vector<std::string>> switch_sets = {{}, {"--map"}};
  for (const std::string& body : bodies_with_runs()) {
    kantel::ShortcutCounts counts;
    kantel::Tuning counting;
    counting.counts = &counts;
    ASSERT_EQ(compile_source_tuned(counting, body).status, 0) << body;
    ASSERT_GT(counts.run_elements, 0) << "no run in:\n" << body;
    for (const auto& switches : switch_sets) {
      for (const auto& b : bounds) {
        SCOPED_TRACE(std::string(b.name) + " bound" + (switches.empty() ? "" : " with --map") +
                     ", score:\n" + body);
        auto compile_at = [&](bool shortcuts, int64_t bound) {
          kantel::Tuning tuning;
          tuning.shortcuts = shortcuts;
          b.set(tuning.limits, bound);
          return compile_source_tuned(tuning, body, switches);
        };
        // Every body compiles within this many characters and bytes.
        const int64_t ample = int64_t{1} << 16;
        auto smallest = [&](bool shortcuts) {
          return smallest_bound(
              0, ample, [&](int64_t bound) { return compile_at(shortcuts, bound).status == 0; });
        };
        const int64_t bound = smallest(true);
        EXPECT_EQ(bound, smallest(false));
        for (int64_t at : {bound, bound - 1}) {
          RunResult fast = compile_at(true, at);
          RunResult slow = compile_at(false, at);
          EXPECT_EQ(fast.status, at == bound ? 0 : 1) << "at " << at << "\n" << fast.console;
          if (at < bound) {
            EXPECT_NE(last_line(fast).find(b.message), std::string::npos);
          }
          EXPECT_EQ(fast.status, slow.status) << "at " << at;
          EXPECT_EQ(fast.console, slow.console) << "at " << at;
          EXPECT_EQ(fast.output, slow.output) << "at " << at;
          EXPECT_EQ(fast.files, slow.files) << "at " << at;
        }
      }
    }
  }
}

// Rests that follow each other lengthen one delta time: past the largest
// delta a file can hold, the general path gives its message.
TEST(PlainNotes, RestsPastTheLargestDeltaStopAsTheGeneralPathStops) {
  std::string score = "#timebase 8191\nA c";
  for (int i = 0; i < 8200; ++i)
    score += "r1";
  score += "c\n";
  RunResult fast = compile_source(score);
  RunResult slow = general_path(score);
  EXPECT_EQ(fast.status, 1);
  EXPECT_NE(last_line(fast).find("too long"), std::string::npos) << last_line(fast);
  EXPECT_EQ(fast.console, slow.console);
}

// The shortcut on its own terms: notes next to each other and to other
// commands give the events a musician reads off the score.
TEST(PlainNotes, AdjacentNotesGiveTheirEvents) {
  RunResult r = compile_source("A l8 q0 c+d |e-<c r w9 d e\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> expected = {
      "0: 90 3D 64",   "24: 90 3D 00",  // q0: the note sounds its whole length
      "24: 90 3E 64",  "48: 90 3E 00",  "48: 90 3F 64",  "72: 90 3F 00",
      "72: 90 30 64",  "96: 90 30 00",  "120: 90 32 64", "144: 80 32 09",
      "144: 90 34 64", "168: 80 34 09", "168: FF 2F 00",
  };
  EXPECT_EQ(track_events(r, 1), expected);

  // Octave steps inside the run, a key signature (d major: f and c sharp),
  // and a note before the line's end that the next line leaves as it is.
  r = compile_source("A l8 q0 k90 KJd c>c<<f+ f* g\nA >a\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> across = {
      "0: 90 3D 5A",   "24: 90 3D 00",   // c sharp from the key signature
      "24: 90 49 5A",  "48: 90 49 00",   // an octave up
      "48: 90 36 5A",  "72: 90 36 00",   // two down; the written sharp
      "72: 90 35 5A",  "96: 90 35 00",   // the natural sign
      "96: 90 37 5A",  "120: 90 37 00",  // before the line's end
      "120: 90 45 5A", "144: 90 45 00",  // up again on the next line
      "144: FF 2F 00",
  };
  EXPECT_EQ(track_events(r, 1), across);

  // Lengths in digits, one behind a separator.
  r = compile_source("A q0 c4d16e 2 r\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> with_lengths = {
      "0: 90 3C 64",  "48: 90 3C 00",  "48: 90 3E 64",  "60: 90 3E 00",
      "60: 90 40 64", "156: 90 40 00", "204: FF 2F 00",
  };
  EXPECT_EQ(track_events(r, 1), with_lengths);
}

}  // namespace
}  // namespace kantel_test

namespace kantel_test {
namespace {

// The shortcut is taken where it should be: a plain run is read and written
// by the run, a plain note the general reader took goes into the track in
// one store, and with the shortcuts off neither happens, for the same bytes.
TEST(PlainNotes, ShortcutsAreTakenForPlainNotesOnly) {
  struct Case {
    const char* score;
    int64_t run_elements;  // notes and rests taken by a run
    int64_t one_store;     // notes the general reader wrote in one store
  } cases[] = {
      {"A cdefgab r\n", 7, 0},  // the rest before the line end is the general path's
      {"A c d e f g\n", 4, 1},
      {"A c4d8r8e16 f\n", 4, 1},
      {"A c,90 d,90 e\n", 0, 3},  // parameters: the general reader, then one store each
      {"A c&d e\n", 0, 1},        // a tie: neither for c and d
      {"A [cde]2\n", 5, 1},       // "]" is the stream's: the note before it looks past it
      {"A cd\nA ef\n", 3, 1},     // the note before the line's end too; the last finds the end
      {"A c>d<e\n", 2, 1},        // octave steps inside the run
      {"A c\nA +d\n", 0, 2},      // a sharp on the next line: the general reader from the look
      {"#german\nA cdefgah\n", 0, 7},
  };
  for (const Case& c : cases) {
    kantel::ShortcutCounts counts;
    kantel::Tuning tuning;
    tuning.counts = &counts;
    RunResult fast = compile_source_tuned(tuning, c.score);
    ASSERT_EQ(fast.status, 0) << c.score << fast.console;
    EXPECT_EQ(counts.run_elements, c.run_elements) << c.score;
    EXPECT_EQ(counts.one_store, c.one_store) << c.score;

    kantel::ShortcutCounts none;
    tuning.counts = &none;
    tuning.shortcuts = false;
    RunResult slow = compile_source_tuned(tuning, c.score);
    EXPECT_EQ(none.run_elements + none.one_store, 0) << c.score;
    EXPECT_EQ(slow.output, fast.output) << c.score;
  }
}

}  // namespace
}  // namespace kantel_test
