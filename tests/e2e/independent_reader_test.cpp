// The bundled example, read back by an independent MIDI reader (midicsv):
// the format 1 and the format 0 file must hold the same notes at the same times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "support/compile.h"
#include "support/examples.h"
#include "support/temp_dir.h"

namespace kantel_test {
namespace {

// Runs a shell command and returns its standard output, with its wait status in `status`. The test
// compiles one score as a format 1 and as a format 0 file, writes both into a temporary directory
// and has midicsv turn each into text. notes_of() reduces that text to a sorted list of note
// starts and ends, and the two lists must be equal.
std::string run(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  status = pclose(p);
  return out;
}

// "time, channel, note, velocity" of every note-on (velocity 0 and note-off as ends).
std::vector<std::string> notes_of(const std::string& csv) {
  std::vector<std::string> notes;
  std::istringstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    std::string field;
    while (std::getline(ls, field, ','))
      f.push_back(field.substr(field.find_first_not_of(' ')));
    // Fields are track, time, type, channel, note, velocity. The track stays out of the string, as
    // a format 0 file has only one: "2, 96, Note_on_c, 0, 60, 0" becomes "96 end 0 60".
    if (f.size() == 6 && (f[2] == "Note_on_c" || f[2] == "Note_off_c")) {
      bool end = f[2] == "Note_off_c" || f[5] == "0";
      notes.push_back(f[1] + (end ? " end " : " on ") + f[3] + " " + f[4]);
    }
  }
  // midicsv prints track after track, so the two files give different orders until sorted; text
  // order is enough to compare.
  std::sort(notes.begin(), notes.end());
  return notes;
}

TEST(IndependentReader, FormatOneAndZeroHoldTheSameNotes) {
  int status;
  run("command -v midicsv >/dev/null 2>&1", status);
  if (status != 0) GTEST_SKIP() << "midicsv is not installed";
  const std::map<std::string, std::string> files = bundled_examples();
  RunResult f1 = run_binary({"overture.mml", "f1.mid"}, files);
  RunResult f0 = run_binary({"-f", "overture.mml", "f0.mid"}, files);
  ASSERT_EQ(f1.status, 0) << f1.console;
  ASSERT_EQ(f0.status, 0) << f0.console;
  const TempDir dir("kantel-csv");
  dir.write("f1.mid", f1.files.at("f1.mid"));
  dir.write("f0.mid", f0.files.at("f0.mid"));
  std::string csv1 = run("midicsv " + (dir / "f1.mid").string() + " 2>&1", status);
  ASSERT_EQ(status, 0) << csv1;
  std::string csv0 = run("midicsv " + (dir / "f0.mid").string() + " 2>&1", status);
  ASSERT_EQ(status, 0) << csv0;
  EXPECT_NE(csv1.find("Header, 1,"), std::string::npos);
  EXPECT_NE(csv0.find("Header, 0, 1,"), std::string::npos);
  std::vector<std::string> n1 = notes_of(csv1), n0 = notes_of(csv0);
  // Two empty lists would be equal too.
  EXPECT_GT(n1.size(), 100u);
  EXPECT_EQ(n1, n0);
}

}  // namespace
}  // namespace kantel_test
