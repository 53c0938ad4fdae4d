// Macro definitions are read by the driver before any track: their errors
// end the whole run and name the source line, in an include file too.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(MacroErrorsEndToEnd, EndTheRunWithTheSourceLine) {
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
      // The definition is line 3 of the intermediate text, which holds a
      // marker line before the include's lines, and line 1 of its file.
      {"include file",
       "A c\n#include \"inc.mml\"\n",
       {{"inc.mml", "$a $b\n"}},
       "ERROR!  undefined macro call '$?' (in macro) in line 1. <inc.mml>\n"},
      {"main source after an include file",
       "#include \"inc.mml\"\n$a ]\n",
       {{"inc.mml", "B c\nB d\n"}},
       "ERROR!  loop start '[' is missing (in macro) in line 2.\n"},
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
