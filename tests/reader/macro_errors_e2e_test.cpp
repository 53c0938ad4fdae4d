// Macro definitions are read by the driver before any track: their errors
// end the whole run and name the line of the intermediate text.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(MacroErrorsEndToEnd, EndTheRunWithTheLineOfTheIntermediateText) {
  struct E2eCase {
    const char* name;
    std::string source;
    std::map<std::string, std::string> includes;
    std::string last_line;
  };
  const std::vector<E2eCase> cases = {
      {"main source",
       "A c\n\n$a ]\n",
       {},
       "ERROR!  loop start '[' is missing (in macro) in line 3.\n"},
      // The include's lines follow a marker line; the definition is line 3 of
      // the intermediate text, though it is line 1 of its file.
      {"include file",
       "A c\n#include \"inc.mml\"\n",
       {{"inc.mml", "$a $b\n"}},
       "ERROR!  undefined macro call '$?' (in macro) in line 3.\n"},
  };
  for (const auto& t : cases) {
    RunResult r = compile_source(t.source, {}, t.includes);
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_TRUE(ends_with(r.console, t.last_line)) << t.name << ": " << r.console;
    EXPECT_EQ(r.files.count("song.mid"), 0u) << t.name;
  }
}

}  // namespace
}  // namespace kantel_test
