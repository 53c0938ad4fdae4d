// The diagnostic codes: one list gives each its name and a number that stays
// from one version to the next, so that a caller may store either.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kantel/codes.h"

namespace kantel_test {
namespace {

using kantel::Code;

TEST(Codes, NumbersAreFixedByGroup) {
  EXPECT_EQ(static_cast<int>(Code::loop_end_missing), 1);
  EXPECT_EQ(static_cast<int>(Code::total_text), 85);
  EXPECT_EQ(static_cast<int>(Code::slash_loop_exit), 102);
  EXPECT_EQ(static_cast<int>(Code::data_clamped), 104);
  EXPECT_EQ(static_cast<int>(Code::key_clamped), 201);
  EXPECT_EQ(static_cast<int>(Code::unknown_switch), 301);
}

// Every code of the list has its own name, and the name leads back to it.
TEST(Codes, EveryNameLeadsBackToItsCode) {
  std::set<std::string> names;
  auto check = [&](Code code, const char* spelled) {
    EXPECT_STREQ(kantel::code_name(code), spelled);
    EXPECT_EQ(kantel::code_named(spelled), code) << spelled;
    EXPECT_TRUE(names.insert(spelled).second) << spelled << " twice";
  };
#define KANTEL_CHECK(name, n) check(Code::name, #name);
#define KANTEL_SKIP(name, n)
  KANTEL_ERRORS(KANTEL_CHECK)
  KANTEL_WARNINGS(KANTEL_CHECK, KANTEL_SKIP)
  KANTEL_LINTS(KANTEL_CHECK)
  KANTEL_RUN_CODES(KANTEL_CHECK)
#undef KANTEL_CHECK
#undef KANTEL_SKIP
  EXPECT_STREQ(kantel::code_name(Code::none), "");
  EXPECT_STREQ(kantel::code_name(static_cast<Code>(99)), "");
  EXPECT_EQ(kantel::code_named("no_such_code"), std::nullopt);
  EXPECT_EQ(kantel::code_named(""), std::nullopt);
}

}  // namespace
}  // namespace kantel_test
