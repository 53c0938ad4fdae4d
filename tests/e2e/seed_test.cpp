// The random velocity spread under "--seed": the same seed gives the same
// bytes, from the command line or from KANTEL_OPTIONS.
#include <gtest/gtest.h>

#include <set>

#include "support/compile.h"

namespace kantel_test {
namespace {

// Sixteen notes of one key, so that the velocity is what varies from note to note.
const std::string kSpread = "A kr40 [c]16\n";

// Collects the distinct velocities of key 3C in the first compiled track. The last two hex digits
// of an event are its velocity: "0: 90 3C 64" gives "64", while a velocity of "00" ends a note and
// is skipped.
std::set<std::string> note_on_velocities(const RunResult& r) {
  std::set<std::string> v;
  for (const std::string& e : track_events(r, 1))
    if (e.find(": 90 3C ") != std::string::npos && e.substr(e.size() - 2) != "00")
      v.insert(e.substr(e.size() - 2));
  return v;
}

TEST(Seed, TheSameSeedGivesTheSameBytes) {
  RunResult first = compile_source(kSpread, {"--seed", "5"});
  RunResult again = compile_source(kSpread, {"--seed=5"});
  // The fourth argument stands for KANTEL_OPTIONS; the switches stay empty, so the seed can come
  // only from there.
  RunResult from_env = compile_source(kSpread, {}, {}, "--seed 5");
  RunResult other = compile_source(kSpread, {"--seed", "6"});
  ASSERT_EQ(first.status, 0) << first.console;
  ASSERT_EQ(other.status, 0) << other.console;
  EXPECT_EQ(first.output, again.output);
  EXPECT_EQ(first.output, from_env.output);
  EXPECT_NE(first.output, other.output);
  // The seed chooses the spread; it does not switch it off.
  EXPECT_GT(note_on_velocities(first).size(), 4u);
}

// Covers both ends of the unsigned 32-bit range: 4294967295 is 2^32 - 1 and must not fall together
// with 0.
TEST(Seed, NeighbouringSeedsDiffer) {
  RunResult zero = compile_source(kSpread, {"--seed", "0"});
  RunResult one = compile_source(kSpread, {"--seed", "1"});
  RunResult top = compile_source(kSpread, {"--seed", "4294967295"});
  ASSERT_EQ(zero.status, 0) << zero.console;
  ASSERT_EQ(top.status, 0) << top.console;
  EXPECT_NE(zero.output, one.output);
  EXPECT_NE(zero.output, top.output);
}

// The environment asks for 5 and the command line for 6; the bytes must be those of 6 alone.
TEST(Seed, TheLastSeedGivenWins) {
  RunResult last = compile_source(kSpread, {"--seed", "6"}, {}, "--seed 5");
  RunResult six = compile_source(kSpread, {"--seed", "6"});
  EXPECT_EQ(last.output, six.output);
}

// The switch stands once before and once after the file name, and "song" is given without its
// extension. The check for non-empty output keeps two missing outputs from passing as equal.
TEST(Seed, TheRealBinaryRepeatsItself) {
  const std::map<std::string, std::string> files = {{"song.mml", kSpread}};
  RunResult first = run_binary({"--seed", "123", "song"}, files);
  RunResult again = run_binary({"song", "--seed", "123"}, files);
  ASSERT_EQ(first.status, 0) << first.console;
  EXPECT_FALSE(first.output.empty());
  EXPECT_EQ(first.output, again.output);
}

}  // namespace
}  // namespace kantel_test
