// The line index: a pass that goes from one of its lines to the next through
// the index reads the same characters, raises the same errors on the same
// lines and counts the same text passed over as a pass that reads every line.
#include "reader/line_index.h"

#include <gtest/gtest.h>

#include <random>

#include "reader_rig.h"

namespace kantel_test {
namespace {

// Passes in the driver's order (each letter's Master Part, then its
// sub-parts), each as its characters or its error, the line it ended on and
// what it counted as read.
std::string transcript(const std::string& intermediate, bool indexed, int64_t total_text) {
  ReaderRig rig(intermediate);
  rig.ctx.reader.state.use_line_index = indexed;
  rig.ctx.run.limits.total_text = total_text;
  rig.ctx.reader.state.macro_table[0] = "";  // "$a" has a text
  std::string out;
  for (int letter = 0; letter < 4; ++letter) {
    for (int digit = 0; digit <= 2; ++digit) {
      out += std::string(1, static_cast<char>('0' + digit)) + static_cast<char>('A' + letter) +
             ": " + rig.drain(letter, digit) + " | line " +
             std::to_string(rig.ctx.reader.state.line_no) + ", passed " +
             std::to_string(rig.ctx.reader.state.pass_read) + ", runs " +
             std::to_string(rig.ctx.reader.state.run_bytes_passed) + "\n";
    }
  }
  for (int digit = 0; digit <= 2; ++digit)
    for (int letter = 0; letter < 26; ++letter)
      if (rig.ctx.reader.track_used[digit][letter])
        out += std::to_string(digit) + static_cast<char>('A' + letter) + " ";
  return out;
}

// Line shapes that matter to the selection: names of one, several or no
// tracks, names alone, "=", definition and marker lines, illegal names, text
// glued to a name, loops that span lines, and empty lines in short and long
// runs.
class LineGenerator {
 public:
  explicit LineGenerator(uint32_t seed) : rng_(seed) {}

  std::string text() {
    std::string s;
    if (pick(0, 3) == 0) s += empty_lines();
    const int lines = pick(1, 14);
    for (int i = 0; i < lines; ++i) {
      s += line();
      if (i + 1 < lines || pick(0, 3) != 0) s += '\n';
      if (pick(0, 2) == 0) s += empty_lines();
    }
    return s;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  const T& one_of(const std::vector<T>& v) {
    return v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

  std::string empty_lines() {
    return std::string(static_cast<size_t>(one_of<int>({1, 2, 7, 8, 9, 12})), '\n');
  }

  std::string line() {
    static const std::vector<std::string> whole = {
        "= e", "=f[g", "$a c", "# 7 \"inc.mml\"", "#title x", "# 3 \"\"", "x c", " c", "1 c", "1x",
        "?",   "? d]", "A1",   "A1x c",           "?c",       "B$a",
    };
    if (pick(0, 5) == 0) return one_of(whole);
    static const std::vector<std::string> names = {"A",  "B",  "C",  "D", "1A", "2A",
                                                   "1B", "0C", "2?", "?", "1D", "Z"};
    std::string s;
    for (int n = pick(1, 3); n > 0; --n)
      s += one_of(names);
    static const std::vector<std::string> texts = {
        "",    " c",      "|d e", "=f",    "\tg", "x",     " [c", " d]3",
        " e]", " [a:b]2", " r!c", " $a c", " $z", " [c d", " ]2", " c ]",
    };
    return s + one_of(texts);
  }

  std::mt19937 rng_;
};

TEST(LineIndex, PassesReadWhatReadingEveryLineReads) {
  LineGenerator gen(20270103);
  for (int i = 0; i < 600; ++i) {
    const std::string intermediate = gen.text();
    // Low bounds on the text read, so that a byte counted differently ends
    // a pass elsewhere.
    const int64_t total = i % 3 == 0 ? int64_t{1} << 40 : 8 + i % 97;
    SCOPED_TRACE("text " + std::to_string(i) + ", bound " + std::to_string(total) + ":\n" + intermediate);
    EXPECT_EQ(transcript(intermediate, true, total), transcript(intermediate, false, total));
  }
}

// The long empty runs the index finds are those the line-by-line reading
// finds for itself when nothing was indexed.
TEST(LineIndex, FindsTheEmptyRunsOfTheLineByLineReading) {
  const std::vector<std::string> texts = {
      std::string(9, '\n') + "A c\n",
      "A c" + std::string(8, '\n') + "B d" + std::string(7, '\n') + "A e" + std::string(30, '\n'),
      "A\n" + std::string(12, '\n') + "A c\n\n\nA d" + std::string(8, '\n'),
  };
  for (const std::string& intermediate : texts) {
    ReaderRig indexed(intermediate);
    kantel::index_lines(indexed.ctx.reader);
    ReaderRig plain(intermediate);
    plain.ctx.reader.state.prescan_done = true;
    EXPECT_EQ(plain.drain(0, 0), indexed.drain(0, 0));
    ASSERT_TRUE(plain.ctx.reader.state.empty_runs_found);
    ASSERT_EQ(plain.ctx.reader.state.empty_runs.size(), indexed.ctx.reader.state.empty_runs.size())
        << intermediate;
    for (size_t r = 0; r < plain.ctx.reader.state.empty_runs.size(); ++r) {
      EXPECT_EQ(plain.ctx.reader.state.empty_runs[r].start,
                indexed.ctx.reader.state.empty_runs[r].start);
      EXPECT_EQ(plain.ctx.reader.state.empty_runs[r].end,
                indexed.ctx.reader.state.empty_runs[r].end);
    }
  }
}

// Short lines that each name many letters would make the lists larger than
// the text many times over: the passes then read every line, with the same result.
TEST(LineIndex, ManyNamesOnShortLinesReadEveryLine) {
  std::string dense;
  for (int i = 0; i < 2000; ++i)
    dense += "ABCDEFGHIJKLMNOPQRSTUVWXYZ c\n";
  std::string sparse;
  for (int i = 0; i < 2000; ++i)
    sparse += std::string(1, static_cast<char>('A' + i % 26)) + " c\n";
  struct Case {
    const std::string* intermediate;
    bool built;
  };
  for (const Case& t : {Case{&dense, false}, Case{&sparse, true}}) {
    ReaderRig rig(*t.intermediate);
    const std::string text = rig.drain(1, 0);
    EXPECT_FALSE(rig.ctx.reader.state.prescan_done);  // only letter A's pass indexes
    kantel::index_lines(rig.ctx.reader);
    EXPECT_EQ(rig.ctx.reader.state.line_index.built, t.built);
    EXPECT_EQ(rig.drain(1, 0), text);
    EXPECT_EQ(rig.ctx.reader.state.line_no, 2001);
  }
}

}  // namespace
}  // namespace kantel_test
