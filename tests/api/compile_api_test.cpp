// The library API: a score compiled from files in memory gives the program's
// bytes and console text, its errors and warnings as data with their files
// and lines, its tracks, and nothing of the process touched; two
// compilations at once share nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/usage.h"
#include "kantel/compile.h"
#include "support/compile.h"
#include "support/temp_dir.h"

namespace kantel_test {
namespace {

using kantel::CompileOptions;
using kantel::CompileResult;
using kantel::Diagnostic;
using kantel::Severity;
using kantel::SourceFile;

TEST(CompileApi, GivesTheProgramsBytesAndConsoleWithoutTheBanner) {
  const std::string song = "#title \"Two\"\n#include \"drums.mml\"\nA l8 cdef\n1A r g\n";
  const std::string drums = "B v90 c4 d4\n";
  for (const std::vector<std::string>& switches :
       std::vector<std::vector<std::string>>{{}, {"-f"}, {"-t", "2"}, {"-x", "-v"}}) {
    CompileOptions options = kantel::parse_switches(switches).options;
    CompileResult r =
        kantel::compile("song.mml", {{"song.mml", song}, {"drums.mml", drums}}, options);
    RunResult program = compile_source(song, switches, {{"drums.mml", drums}});
    ASSERT_EQ(r.status, kantel::Status::ok) << r.console;
    EXPECT_EQ(r.midi, program.output);
    EXPECT_EQ(std::string(kantel::kBanner) + r.console, program.console);
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_EQ(r.files, (std::vector<std::string>{"song.mml", "drums.mml"}));
  }
}

TEST(CompileApi, SummarizesEachTrack) {
  CompileResult r =
      kantel::compile("song.mml", {{"song.mml", "A C1\"lead\" c d\n1A r c\nB c1\n"}}, {});
  ASSERT_EQ(r.status, kantel::Status::ok) << r.console;
  ASSERT_EQ(r.tracks.size(), 3u) << r.console;
  EXPECT_EQ(r.tracks[0].name, "A");
  EXPECT_EQ(r.tracks[0].steps, 96);
  EXPECT_EQ(r.tracks[0].title, "lead");
  EXPECT_EQ(r.tracks[1].name, "1A");
  EXPECT_EQ(r.tracks[1].steps, 96);
  EXPECT_EQ(r.tracks[2].name, "B");
  EXPECT_EQ(r.tracks[2].steps, 192);
}

TEST(CompileApi, ReportsErrorsAndWarningsWithTheirFileAndLine) {
  struct Case {
    const char* what;
    std::vector<SourceFile> files;
    std::vector<std::string> switches;
    kantel::Status status;
    Diagnostic expected;
  } cases[] = {
      {"loop in the main source",
       {{"song.mml", "A c\nA [d e\n"}},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::loop_end_missing, "loop end ']' is missing", "song.mml", 2,
        3}},
      {"loop in an include file",
       {{"song.mml", "#include \"inc.mml\"\nA c\n"}, {"inc.mml", "\nB c ]\n"}},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::loop_start_missing, "loop start '[' is missing", "inc.mml", 2, 5}},
      {"macro in an include file",
       {{"song.mml", "A c\n#include \"inc.mml\"\n"}, {"inc.mml", "A $z\n"}},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::no_such_macro, "no such macro 'z'", "inc.mml", 1, 4}},
      {"include file missing",
       {{"song.mml", "A c\n#include \"gone.mml\"\n"}},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::include_refused, "cannot find include file 'gone.mml'", "song.mml", 2,
        1}},
      {"directive in an include file",
       {{"song.mml", "#include \"inc.mml\"\n"}, {"inc.mml", "A c\n#bogus\n"}},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::illegal_directive, "illegal #-directive", "inc.mml", 2, 1}},
      {"unknown character as a warning",
       {{"song.mml", "A c Y d\n"}},
       {"-w"},
       kantel::Status::ok,
       {Severity::warning, kantel::Code::cannot_interpret, "cannot interpret 'Y'; ignored", "song.mml", 1, 5}},
      {"source missing",
       {},
       {},
       kantel::Status::failed,
       {Severity::error, kantel::Code::source_not_found, "Unable to open song.mml", "", 0}},
  };
  // Columns come with the positions; without them the rest is the same.
  for (const bool positions : {true, false})
    for (const Case& c : cases) {
      CompileOptions options = kantel::parse_switches(c.switches).options;
      options.positions = positions;
      CompileResult r = kantel::compile("song.mml", c.files, options);
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.console;
      EXPECT_EQ(r.midi.empty(), c.status != kantel::Status::ok) << c.what;
      ASSERT_EQ(r.diagnostics.size(), 1u) << c.what << "\n" << r.console;
      const Diagnostic& d = r.diagnostics[0];
      EXPECT_EQ(d.severity, c.expected.severity) << c.what;
      EXPECT_EQ(d.code, c.expected.code) << c.what;
      EXPECT_STREQ(kantel::code_name(d.code), kantel::code_name(c.expected.code)) << c.what;
      EXPECT_EQ(d.message, c.expected.message) << c.what;
      EXPECT_EQ(d.file, c.expected.file) << c.what;
      EXPECT_EQ(d.line, c.expected.line) << c.what;
      EXPECT_EQ(d.column, positions ? c.expected.column : 0) << c.what;
      // The console words the same message.
      EXPECT_NE(r.console.find(c.expected.message.substr(0, 12)), std::string::npos)
          << c.what << "\n"
          << r.console;
    }
}

// Lint and the GNU message form as options: the lint warnings among the
// diagnostics, and the GNU form's text apart from the console's.
TEST(CompileApi, LintAndTheGnuFormAreOptions) {
  CompileOptions options;
  options.lint = true;
  options.message_format = kantel::MessageFormat::gnu;
  CompileResult r = kantel::compile("song.mml", {{"song.mml", "A C17 c\n"}}, options);
  EXPECT_EQ(r.status, kantel::Status::ok) << r.console;
  ASSERT_EQ(r.diagnostics.size(), 1u) << r.console;
  const Diagnostic& d = r.diagnostics[0];
  EXPECT_EQ(d.severity, Severity::warning);
  EXPECT_EQ(d.code, kantel::Code::channel_wrapped);
  EXPECT_EQ(d.message, "channel 'C17' is out of range 1..16; counted round to channel 1");
  EXPECT_EQ(d.file, "song.mml");
  EXPECT_EQ(d.line, 1);
  EXPECT_EQ(d.column, 3);
  EXPECT_EQ(r.errors, "song.mml:1:3: warning: " + d.message + "\n");
  EXPECT_EQ(r.console.find("Warning"), std::string::npos) << r.console;
  // Without them: no lint warning, and the same file.
  CompileResult plain = kantel::compile("song.mml", {{"song.mml", "A C17 c\n"}});
  EXPECT_TRUE(plain.diagnostics.empty());
  EXPECT_EQ(plain.errors, "");
  EXPECT_EQ(plain.midi, r.midi);
}

// The include search path and the seed of the velocity spread, as options.
TEST(CompileApi, IncludeDirectoriesAndSeedAreOptions) {
  const std::vector<SourceFile> files = {{"song.mml", "#include \"drums.mml\"\nA kr20 [c]16\n"},
                                         {"lib/drums.mml", "B c d\n"}};
  CompileResult without = kantel::compile("song.mml", files, {});
  EXPECT_EQ(without.status, kantel::Status::failed);
  CompileOptions options;
  options.include_dirs = {"lib"};
  options.seed = 5;
  CompileResult first = kantel::compile("song.mml", files, options);
  CompileResult again = kantel::compile("song.mml", files, options);
  ASSERT_EQ(first.status, kantel::Status::ok) << first.console;
  EXPECT_EQ(first.files, (std::vector<std::string>{"song.mml", "lib/drums.mml"}));
  EXPECT_EQ(first.midi, again.midi);
  // The same seed given as a switch gives the same spread; another seed another.
  CompileOptions as_switch = kantel::parse_switches({"--seed=5", "-I", "lib"}).options;
  EXPECT_EQ(kantel::compile("song.mml", files, as_switch).midi, first.midi);
  options.seed = 6;
  EXPECT_NE(kantel::compile("song.mml", files, options).midi, first.midi);
}

// Files on disk are read only when asked for, and nothing is printed.
TEST(CompileApi, ReadsTheDiskOnlyWhenAsked) {
  namespace fs = std::filesystem;
  const kantel_test::TempDir dir("kantel-api");
  dir.write("disk.mml", "A c d\n");
  const std::string path = (dir / "disk.mml").string();
  testing::internal::CaptureStdout();
  CompileResult memory_only = kantel::compile(path, {}, {});
  CompileOptions from_disk;
  from_disk.read_disk = true;
  CompileResult disk = kantel::compile(path, {}, from_disk);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(memory_only.status, kantel::Status::failed);
  ASSERT_FALSE(memory_only.diagnostics.empty());
  EXPECT_EQ(memory_only.diagnostics[0].code, kantel::Code::source_not_found);
  EXPECT_EQ(disk.status, kantel::Status::ok) << disk.console;
  EXPECT_FALSE(disk.midi.empty());
  // The library writes no file: only the score is in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Compilations on several threads at once, each of another score, give what
// each gives alone, round after round.
TEST(CompileApi, ParallelCompilationsShareNothing) {
  std::vector<std::vector<SourceFile>> scores;
  for (int i = 0; i < 6; ++i) {
    std::string text = "#timebase " + std::to_string(48 * (i + 1)) + "\nA t" +
                       std::to_string(100 + i) + " l8 [cdef" + "gab"[i % 3] + "]4 r\n";
    text += "B FV" + std::to_string(i + 1) + ",0,%8,-16 c4&c4 E100 d\n";
    text += i % 2 ? "C y7,100 e r Y\n" : "C $q\n";  // a warning or an error
    scores.push_back({{"song.mml", text}});
  }
  CompileOptions warn_only;
  warn_only.warn_only = true;
  std::vector<CompileResult> alone;
  for (const auto& files : scores)
    alone.push_back(kantel::compile("song.mml", files, warn_only));
  for (int round = 0; round < 20; ++round) {
    std::vector<CompileResult> together(scores.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < scores.size(); ++i)
      threads.emplace_back([&, i] {
        together[i] = kantel::compile("song.mml", scores[i], warn_only);
      });
    for (std::thread& t : threads)
      t.join();
    for (size_t i = 0; i < scores.size(); ++i) {
      EXPECT_EQ(together[i].status, alone[i].status) << i;
      EXPECT_EQ(together[i].midi, alone[i].midi) << i;
      EXPECT_EQ(together[i].console, alone[i].console) << i;
      EXPECT_EQ(together[i].diagnostics.size(), alone[i].diagnostics.size()) << i;
    }
  }
  // The scores differ from one another, so equal results are no accident.
  EXPECT_NE(alone[1].midi, alone[3].midi);
  EXPECT_EQ(alone[0].status, kantel::Status::failed);
  EXPECT_EQ(alone[1].status, kantel::Status::ok);
}

}  // namespace
}  // namespace kantel_test
