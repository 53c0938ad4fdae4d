// Every bundled example compiles cleanly, in format 1 and format 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/compile.h"
#include "support/examples.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

// Runs each example with the whole set beside it, so that one file can read another, and decodes
// the output to check its structure and format.
TEST(Examples, EachCompilesWithoutWarnings) {
  const std::map<std::string, std::string> files = bundled_examples();
  // Without a minimum, an empty set would pass with nothing compiled.
  ASSERT_GE(files.size(), 5u);
  for (const auto& [name, text] : files) {
    // The switches go before the two names; an empty list expects format 1, "-f" format 0.
    for (const std::vector<std::string>& sw : {std::vector<std::string>{}, {"-f"}}) {
      SCOPED_TRACE(name + (sw.empty() ? "" : " -f"));
      std::vector<std::string> args = sw;
      args.push_back(name);
      args.push_back("out.mid");
      RunResult r = run_binary(args, files);
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(r.console.find("Warning"), std::string::npos) << r.console;
      EXPECT_EQ(r.console.find("ERROR"), std::string::npos) << r.console;
      ASSERT_TRUE(r.files.count("out.mid"));
      DecodedMidi m = decode_midi({r.files["out.mid"].begin(), r.files["out.mid"].end()});
      EXPECT_EQ(m.error, "");
      EXPECT_EQ(m.format, sw.empty() ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace kantel_test
