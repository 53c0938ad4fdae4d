// Format 0 output ("-f") end to end.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

TEST(Format0Output, EmptyScoreIsTheConductorTrackAlone) {
  RunResult r = compile_source("; no tracks\n", {"-f"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(hex(r.output),
            "4D 54 68 64 00 00 00 06 00 00 00 01 00 30 4D 54 72 6B 00 00 00 0C "
            "00 FF 03 00 00 FF 02 00 00 FF 2F 00");
}

}  // namespace
}  // namespace kantel_test
