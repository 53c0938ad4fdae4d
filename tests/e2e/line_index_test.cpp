// Whole compilations with the line index and without it (every pass reading
// every line): the same bytes, console, map and status under every switch
// set, errors and warnings on the same lines, and the same text counted as
// read, so that the bound on reading ends a run at the same place.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "driver/tuning.h"
#include "support/compile.h"
#include "support/smallest_bound.h"

namespace kantel_test {
namespace {

kantel::Tuning every_line() {
  kantel::Tuning t;
  t.line_index = false;
  return t;
}

// Scores of many tracks whose lines interleave: sub-parts, "?" and "="
// lines, names alone, macro definitions and calls, include files (whose
// markers every pass reads), loops over the lines of other tracks, long runs
// of empty lines and comments, an early "!", and now and then a line with an
// error or a warning in it.
class TrackScoreGenerator {
 public:
  explicit TrackScoreGenerator(uint32_t seed) : rng_(seed) {}

  std::string score(bool with_faults) {
    std::ostringstream s;
    // Every Master Part begins before any of its sub-parts' lines.
    s << "#title \"lines\"\n$a c8d8\n$2b [e16]2\nABCDEFGZ v90\n";
    const int lines = pick(6, 30);
    for (int i = 0; i < lines; ++i) {
      if (pick(0, 6) == 0) {
        loop(s, with_faults);
      } else {
        s << line(with_faults) << '\n';
      }
      if (pick(0, 4) == 0) s << std::string(static_cast<size_t>(one_of<int>({1, 8, 9, 20})), '\n');
      if (pick(0, 9) == 0) s << "; a comment\n/* a comment\nover lines */\n";
      if (pick(0, 9) == 0) s << "#include \"inc.mml\"\n";
    }
    return s.str();
  }

  std::map<std::string, std::string> files() {
    return {{"inc.mml", "B d8 e8\n\n\n\n\n\n\n\n\n\nA f8\nC g4 $a\n"}};
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  const T& one_of(const std::vector<T>& v) {
    return v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

  // A loop of one track over the lines of others.
  void loop(std::ostringstream& s, bool with_faults) {
    static const std::vector<std::string> names = {"A", "C", "1A", "AB"};
    const std::string& name = one_of(names);
    s << name << " [ c8\n";
    for (int n = pick(1, 3); n > 0; --n)
      s << line(with_faults) << '\n';
    s << name << " d8 " << one_of<std::string>({"]2", ":e8]3", "]"}) << '\n';
  }

  std::string line(bool with_faults) {
    static const std::vector<std::string> names = {"A", "B",  "C",  "D",  "E",  "F",   "G",
                                                   "Z", "1A", "2A", "1C", "AB", "CDE", "?"};
    static const std::vector<std::string> texts = {
        "c8 d8 e8", "l16 cdef gab>c", "v100 @5 g4", "[c16 d16]3", "o5 e4. f8", "$a e4", "$2b g8",
        "r4 c4",    "t130 a4",        "p30 b8",     "[c8:d8]3",   "y10,20 c4", "c8 !",
    };
    static const std::vector<std::string> special = {"= r8", "=c16", "AB", "1A", "?"};
    static const std::vector<std::string> faults = {"x c8",  "Ax",     "?c",     "1 c",  "A $z",
                                                    "1B c8", "A L c8", "A c8 ]", "B [c8"};
    if (with_faults && pick(0, 12) == 0) return one_of(faults);
    if (pick(0, 7) == 0) return one_of(special);
    return one_of(names) + " " + one_of(texts);
  }

  std::mt19937 rng_;
};

void expect_same_run(const RunResult& a, const RunResult& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.files, b.files);
}

TEST(LineIndexRuns, EveryOutputIsThatOfReadingEveryLine) {
  TrackScoreGenerator gen(20270104);
  const std::vector<std::vector<std::string>> switch_sets = {
      {}, {"-f"}, {"--map"}, {"--lint"}, {"--message-format=gnu", "-w"}, {"-f", "--map"}};
  const kantel::Tuning plain = every_line();
  for (int i = 0; i < 120; ++i) {
    const std::string score = gen.score(i % 2 == 1);
    const auto& switches = switch_sets[static_cast<size_t>(i) % switch_sets.size()];
    SCOPED_TRACE("score " + std::to_string(i) + ":\n" + score);
    expect_same_run(compile_source(score, switches, gen.files()),
                    compile_source_tuned(plain, score, switches, gen.files()));
  }
}

// The bound on the text a run reads counts the lines a pass passes over. The
// smallest bound under which a score compiles is the same with the index, so
// every byte passed over is counted as before.
TEST(LineIndexRuns, TheBoundOnReadingEndsTheRunAtTheSamePlace) {
  TrackScoreGenerator gen(20270105);
  for (int i = 0; i < 12; ++i) {
    const std::string score = gen.score(false);
    SCOPED_TRACE("score " + std::to_string(i) + ":\n" + score);
    kantel::Tuning plain = every_line();
    if (compile_source_tuned(plain, score, {}, gen.files()).status != 0) continue;
    const int64_t passes = smallest_bound(0, plain.limits.total_text, [&](int64_t bound) {
      plain.limits.total_text = bound;
      return compile_source_tuned(plain, score, {}, gen.files()).status == 0;
    });
    const int64_t fails = passes - 1;  // the largest bound under which the run fails
    kantel::Tuning indexed;
    for (int64_t bound : {fails, passes}) {
      plain.limits.total_text = indexed.limits.total_text = bound;
      expect_same_run(compile_source_tuned(indexed, score, {}, gen.files()),
                      compile_source_tuned(plain, score, {}, gen.files()));
    }
    plain.limits.total_text = fails;
    EXPECT_NE(compile_source_tuned(plain, score, {}, gen.files()).status, 0);
  }
}

// Errors on lines the index passes in other tracks' passes are raised by the
// pass that reaches them first, with their own line.
TEST(LineIndexRuns, ErrorsOnOtherTracksLinesNameTheirLine) {
  struct ErrorCase {
    const char* name;
    std::string score;
    std::string last_line;  // the console's last line
  };
  const std::string gap(10, '\n');
  const std::vector<ErrorCase> cases = {
      {"a line without a name after another track's lines", "A c\nB d\nC e\n" + gap + "x f\nA g\n",
       "trk 0A: ERROR!  track name illegal in line 14."},
      {"an illegal line after the first track's early end", "A c !\nB d\n" + gap + "1 e\nB f\n",
       "trk 0B: ERROR!  track name illegal in line 13."},
      {"text glued to a name, in that track's pass", "A c\nB d\n" + gap + "Bx\nA e\n",
       "trk 0B: ERROR!  track name illegal in line 13."},
      {"a sub-part before its Master Part", "A c\n" + gap + "1B d\nB e\n",
       "ERROR!  Master Part not found in line 12."},
      {"a macro called in a late track", "A c\nB d\n" + gap + "A e\nZ $q\n",
       "ERROR!  no such macro 'q' in line 14."},
      {"in an include file", "A c\n#include \"inc.mml\"\nB d\n",
       "trk 0A: ERROR!  track name illegal in line 3. <inc.mml>"},
  };
  const std::map<std::string, std::string> inc = {{"inc.mml", "B c\n\nx d\n"}};
  for (const ErrorCase& t : cases) {
    RunResult indexed = compile_source(t.score, {}, inc);
    EXPECT_EQ(indexed.status, 1) << t.name;
    EXPECT_EQ(last_line(indexed), t.last_line) << t.name;
    expect_same_run(indexed, compile_source_tuned(every_line(), t.score, {}, inc));
  }
}

}  // namespace
}  // namespace kantel_test
