// Runs of the real binary that are stopped by a signal, that hit the file
// size limit, or that write one output at the same time: the output's name
// always holds a whole file (the old one, or one run's new one) and no
// temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// A score that keeps the compiler busy for most of a second, well within its
// bounds, from a source of a hundred bytes: four tracks, each of which counts
// through millions of rests.
std::string long_score() {
  std::string score;
  for (char letter = 'A'; letter <= 'D'; ++letter)
    score += std::string(1, letter) + " [[[r]100]100]300 c\n";
  return score;
}

struct Child {
  pid_t pid = -1;
  int status = 0;
};

// Starts the compiler in `dir` with `args`; standard output goes to
// `stdout_fd` (or /dev/null), with the file size limit `fsize` when set.
// Signals start with their default actions, as from a shell, but for those
// `ignored` (as nohup leaves SIGHUP).
Child start(const fs::path& dir, const std::vector<std::string>& args, int stdout_fd = -1,
            rlim_t fsize = RLIM_INFINITY, const std::vector<int>& ignored = {}) {
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = stdout_fd >= 0 ? stdout_fd : open("/dev/null", O_WRONLY);
    dup2(out, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
      signal(sig, SIG_DFL);
    for (int sig : ignored)
      signal(sig, SIG_IGN);
    if (fsize != RLIM_INFINITY) {
      rlimit lim{fsize, fsize};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<char*> argv{const_cast<char*>(KANTEL_BIN)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    unsetenv("KANTEL_OPTIONS");
    execv(KANTEL_BIN, argv.data());
    _exit(127);
  }
  return c;
}

void wait_for(Child& c) {
  waitpid(c.pid, &c.status, 0);
}

// Waits until the run has made its temporary file (it has read its source
// and is compiling); false when it ended first.
bool wait_for_temp_file(const fs::path& dir, Child& c) {
  for (int i = 0; i < 5000; ++i) {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string()[0] == '.') return true;
    if (waitpid(c.pid, &c.status, WNOHANG) == c.pid) {
      c.pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The names the directory holds after an interrupted run: the score, and
// the old output when there was one.
std::set<std::string> left_after(const std::string& score, bool had_output) {
  std::set<std::string> names{score + ".mml"};
  if (had_output) names.insert(score + ".mid");
  return names;
}

TEST(InterruptedRuns, EachSignalLeavesTheOutputAsItWasAndNoTemporary) {
  TempDir dir;
  write_file(dir / "long.mml", long_score());
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool had_output : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (had_output ? ", old output" : ", no output"));
      fs::remove(dir / "long.mid");
      if (had_output) write_file(dir / "long.mid", "old");
      Child c = start(dir.path(), {"long.mml"});
      ASSERT_TRUE(wait_for_temp_file(dir.path(), c)) << "the run ended before the signal";
      kill(c.pid, sig);
      wait_for(c);
      ASSERT_TRUE(WIFSIGNALED(c.status)) << "status " << c.status;
      EXPECT_EQ(WTERMSIG(c.status), sig);
      if (had_output) {
        EXPECT_EQ(read_file(dir / "long.mid"), "old");
      }
      EXPECT_EQ(names_in(dir.path()), left_after("long", had_output));
    }
  }
}

// The run's own handlers take the signals that would end it; one that it
// was started with ignored stays ignored, also when it comes while they are
// set, and the run ends as it would have.
TEST(InterruptedRuns, ASignalIgnoredAtTheStartStaysIgnored) {
  TempDir dir;
  write_file(dir / "long.mml", long_score());
  for (int sig : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    write_file(dir / "long.mid", "old");
    Child c = start(dir.path(), {"long.mml"}, -1, RLIM_INFINITY, {sig});
    ASSERT_TRUE(wait_for_temp_file(dir.path(), c)) << "the run ended before the signal";
    kill(c.pid, sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(c.pid, sig);
    wait_for(c);
    ASSERT_TRUE(WIFEXITED(c.status)) << "status " << c.status;
    EXPECT_EQ(WEXITSTATUS(c.status), 0);
    EXPECT_EQ(read_file(dir / "long.mid").substr(0, 4), "MThd");
    EXPECT_EQ(names_in(dir.path()), left_after("long", true));
  }
}

// A second signal hard on the first (as `timeout` sends SIGTERM to the run
// and then to its group) must not end the run before the first one's
// cleanup is done. The race is short, so it is run many times.
TEST(InterruptedRuns, ASecondSignalRightAfterTheFirstLeavesNoTemporary) {
  TempDir dir;
  write_file(dir / "long.mml", long_score());
  const std::pair<int, int> pairs[] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGHUP}, {SIGINT, SIGTERM}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(std::string(strsignal(first)) + " then " + strsignal(second));
    for (const bool map : {false, true}) {
      for (int round = 0; round < 60; ++round) {
        Child c = start(dir.path(), map ? std::vector<std::string>{"--map", "long.mml"}
                                        : std::vector<std::string>{"long.mml"});
        ASSERT_TRUE(wait_for_temp_file(dir.path(), c)) << "the run ended before the signal";
        kill(c.pid, first);
        kill(c.pid, second);
        wait_for(c);
        ASSERT_TRUE(WIFSIGNALED(c.status)) << "status " << c.status;
        ASSERT_EQ(names_in(dir.path()), left_after("long", false)) << "round " << round;
      }
    }
  }
}

TEST(InterruptedRuns, AClosedConsolePipeEndsTheRunAndLeavesTheOutputAsItWas) {
  TempDir dir;
  write_file(dir / "long.mml", long_score());
  for (bool had_output : {true, false}) {
    SCOPED_TRACE(had_output ? "old output" : "no output");
    fs::remove(dir / "long.mid");
    if (had_output) write_file(dir / "long.mid", "old");
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    Child c = start(dir.path(), {"long.mml"}, pipe_fds[1]);
    close(pipe_fds[1]);
    close(pipe_fds[0]);  // as "kantel long.mml | head -1" once head is done
    wait_for(c);
    ASSERT_TRUE(WIFSIGNALED(c.status)) << "status " << c.status;
    EXPECT_EQ(WTERMSIG(c.status), SIGPIPE);
    if (had_output) {
      EXPECT_EQ(read_file(dir / "long.mid"), "old");
    }
    EXPECT_EQ(names_in(dir.path()), left_after("long", had_output));
  }
}

TEST(InterruptedRuns, TheFileSizeLimitFailsTheWriteAndKeepsTheOldOutput) {
  TempDir dir;
  write_file(dir / "song.mml", "A [c]200\n");
  write_file(dir / "song.mid", "old");
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Child c = start(dir.path(), {"song.mml"}, pipe_fds[1], 256);
  close(pipe_fds[1]);
  std::string console;
  char buf[512];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
    console.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  wait_for(c);
  ASSERT_TRUE(WIFEXITED(c.status)) << "status " << c.status;
  EXPECT_EQ(WEXITSTATUS(c.status), 1);
  EXPECT_NE(console.find("ERROR! Unable to write song.mid\n"), std::string::npos) << console;
  EXPECT_EQ(read_file(dir / "song.mid"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"song.mml", "song.mid"}));
}

// Several runs of two scores write one output at once; whenever it is
// looked at, and at the end, it holds the old bytes or one run's whole file.
TEST(InterruptedRuns, ConcurrentRunsOnOneOutputEachLeaveAWholeFile) {
  TempDir dir;
  write_file(dir / "a.mml", "A [cdef]20000\n");
  write_file(dir / "b.mml", "A [gab]30000\n");
  for (const char* name : {"a", "b"}) {
    Child c = start(dir.path(), {std::string(name) + ".mml", std::string(name) + ".ref"});
    wait_for(c);
    ASSERT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0);
  }
  const std::set<std::string> whole = {"old", read_file(dir / "a.ref"), read_file(dir / "b.ref")};
  ASSERT_NE(read_file(dir / "a.ref"), read_file(dir / "b.ref"));
  for (int round = 0; round < 3; ++round) {
    write_file(dir / "out.mid", "old");
    std::vector<Child> runs;
    for (int i = 0; i < 8; ++i)
      runs.push_back(start(dir.path(), {i % 2 ? "a.mml" : "b.mml", "out.mid"}));
    int looks = 0;
    for (size_t done = 0; done < runs.size();) {
      EXPECT_EQ(whole.count(read_file(dir / "out.mid")), 1u) << "a torn file";
      ++looks;
      done = 0;
      for (Child& c : runs)
        if (c.pid < 0 || waitpid(c.pid, &c.status, WNOHANG) == c.pid) {
          c.pid = -1;
          ++done;
        }
    }
    for (const Child& c : runs)
      EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << c.status;
    EXPECT_EQ(whole.count(read_file(dir / "out.mid")), 1u);
    EXPECT_NE(read_file(dir / "out.mid"), "old");
    EXPECT_GT(looks, 0);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"a.mml", "b.mml", "a.ref", "b.ref", "out.mid"}));
  }
}

// The same with their maps: at the end the output and its map come from one
// run, never the file of one and the map of another.
TEST(InterruptedRuns, ConcurrentMapRunsLeaveAFileAndItsOwnMap) {
  TempDir dir;
  write_file(dir / "a.mml", "A [cdef]5000\n");
  write_file(dir / "b.mml", "A [gab]7000\n");
  std::set<std::pair<std::string, std::string>> pairs;
  for (const char* name : {"a", "b"}) {
    Child c = start(dir.path(), {"--map", std::string(name) + ".mml", "out.mid"});
    wait_for(c);
    ASSERT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0);
    pairs.insert({read_file(dir / "out.mid"), read_file(dir / "out.map.json")});
  }
  ASSERT_EQ(pairs.size(), 2u);
  for (int round = 0; round < 20; ++round) {
    std::vector<Child> runs;
    for (int i = 0; i < 6; ++i)
      runs.push_back(start(dir.path(), {"--map", i % 2 ? "a.mml" : "b.mml", "out.mid"}));
    for (Child& c : runs) {
      wait_for(c);
      EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << c.status;
    }
    ASSERT_EQ(pairs.count({read_file(dir / "out.mid"), read_file(dir / "out.map.json")}), 1u)
        << "round " << round;
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"a.mml", "b.mml", "out.mid", "out.map.json"}));
  }
}

}  // namespace
}  // namespace kantel_test
