// No run destroys a file: the real binary in fresh directories, each case a
// situation before the run, the command, and everything the directory holds
// afterwards (temporary files would show up there too).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/compile.h"
#include "support/temp_dir.h"
#include "support/midi_decoder.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

// With no length given, each of the four notes is a quarter of 48 steps, so this score makes the
// 192 steps that kGoodLast expects.
const char kGood[] = "A cdef\n";
const char kBad[] = "A c4-2\n";  // "length parameter is negative"

// Binary mode and the unformatted iterator keep every byte, whitespace included. A file that
// cannot be opened gives an empty string, so here it looks the same as an empty file.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "MIDI" for a file a strict reader accepts whole, "map" for a source map,
// else its bytes; a mode
// other than 644 is added; links show their target, other nodes their kind.
std::string describe_entry(const fs::directory_entry& e) {
  // lstat looks at the entry itself. With stat a link would be described as its target, and the
  // cases that check whether a link survived could not tell the two apart.
  struct stat st {};
  lstat(e.path().c_str(), &st);
  // The link's text is kept as written, not resolved: "-> ./good.mid" and "-> good.mid" are
  // different results. The mode check below is never reached for links, whose own permissions mean
  // nothing here.
  if (S_ISLNK(st.st_mode)) return "-> " + fs::read_symlink(e.path()).string();
  // This and the next test must come before read_file: opening a FIFO that has no writer blocks,
  // and reading a device such as /dev/full never reaches an end.
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "char device";
  if (S_ISDIR(st.st_mode)) return "dir";
  std::string content = read_file(e.path());
  std::string text = content;
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the rest of the file.
  if (content.rfind("MThd", 0) == 0) {
    DecodedMidi m = decode_midi(std::vector<uint8_t>(content.begin(), content.end()));
    // The decoder's message becomes part of the description, so a damaged file fails the
    // comparison and shows why in the same line.
    text = m.error.empty() ? "MIDI" : "broken MIDI: " + m.error;
  }
  // Only the opening bytes are looked at. These tests check that a map landed in the right place,
  // not what it says.
  if (content.rfind("{\"format\":\"kantel-source-map\"", 0) == 0) text = "map";
  char mode[16];
  std::snprintf(mode, sizeof mode, " mode %o", st.st_mode & 0777);
  // Under umask 022 a new file asked for with 0666 gets 0644, so ordinary files show their content
  // alone. The suffix follows the content directly, newline included: a file holding "old" with
  // mode 444 reads "old\n mode 444".
  return (st.st_mode & 0777) == 0644 ? text : text + mode;
}

// Gives one entry for each thing below dir, keyed by its path relative to dir, such as
// "sub/real.mid". Hidden names are included, so a leftover temporary file becomes an extra key.
std::map<std::string, std::string> describe(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // The iterator does not descend through links to directories. lexically_relative works on the
  // path text alone, so a link keeps its own name as key and is not resolved to its target's.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[e.path().lexically_relative(dir).string()] = describe_entry(e);
  return out;
}

struct ShellResult {
  // Stays -1 when the shell did not exit normally, a value no real exit status can have.
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs `command` in `dir` with $K naming the compiler.
ShellResult shell(const fs::path& dir, const std::string& command) {
  // $K is used unquoted in the commands, so the shell splits it into words and it may hold a
  // launcher as well as a program. KANTEL_OPTIONS is unset so that the caller's environment cannot
  // change a result. The braces make 2>&1 cover the whole command, while redirections inside it
  // still win. An exit inside the braces ends this shell with that status. The directory is put in
  // single quotes, so its path must not contain one.
  std::string cmd = "cd '" + dir.string() + "' && umask 022 && K='" + kantel_words() +
                    "' && export K && unset KANTEL_OPTIONS && { " + command + " ; } 2>&1";
  ShellResult r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  // The pipe is drained to its end before pclose waits for the shell. Waiting first could hang
  // once the output fills the pipe. The end comes only when background processes holding the pipe
  // have finished too.
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
    r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Takes a copy so that it can cut one closing newline. "a\nb\n" gives "b". Text without another
// newline comes back whole, because npos + 1 wraps to 0, and empty text stays empty.
std::string last_line_of(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

// One row of a test table, filled by position: a new field belongs at the end with a default, or
// the existing rows shift.
struct FileCase {
  const char* situation;
  // Runs after the standard files and devices exist, so it can link to them or overwrite them. It
  // must exit with 0.
  std::string setup;  // shell commands that make the "before"
  std::string command;
  int status;
  std::string last_line;  // of the console
  // Lists only what differs from the files run_cases puts in every directory. An entry with one of
  // their names replaces the expected content, and there is no way to say that one of them is
  // gone, so commands remove their own helper files.
  std::map<std::string, std::string> after;
  // Root passes permission checks whatever the mode bits say, so a case built on chmod 444 or 555
  // would not fail as expected there.
  bool needs_non_root = false;  // permissions that bind
  bool posix_only = false;      // symlinks, modes, FIFOs, devices by their POSIX names
};

// "null" and "full" in every directory: devices of their own where the test
// may make them (as root, where a fault could remove the system's), else
// symlinks to the system's, which the run cannot remove.
const char kDevices[] =
    "if [ \"$(id -u)\" = 0 ]; then mknod null c 1 3 && mknod full c 1 7; "
    "else ln -s /dev/null null && ln -s /dev/full full; fi";

// Runs each case in a directory of its own: standard files, then setup, then the command, then a
// comparison of status, last console line and the complete directory. Cases that do not apply are
// passed over silently and the rest still run.
void run_cases(const std::vector<FileCase>& cases) {
  // Must agree with the "id -u" test in kDevices: that one decides whether null and full are
  // device nodes or links, this one which of the two is expected.
  const bool root = geteuid() == 0;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.situation);
    if (c.needs_non_root && root) continue;
    if (c.posix_only && testing_windows_build()) continue;
    TempDir dir;
    dir.write("good.mml", kGood);
    dir.write("bad.mml", kBad);
    dir.write("song.mml", "#include \"inc.mml\"\nA c\n");
    dir.write("inc.mml", "B d\n");
    // Joined with && so that a failing mknod or ln fails the setup as well. An empty setup adds
    // nothing, since a trailing && would be a syntax error.
    ShellResult setup = shell(dir.path(), kDevices + (c.setup.empty() ? "" : " && " + c.setup));
    // A fatal assertion returns from run_cases, so a broken setup also ends the cases after it.
    // This needs the function to return void. The checks below are non-fatal, so one wrong status
    // still lets the directory be compared.
    ASSERT_EQ(setup.status, 0) << setup.output;
    ShellResult r = shell(dir.path(), c.command);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(last_line_of(r.output), c.last_line) << r.output;
    // The starting point for every case: the four scores written above and the two devices, all
    // expected unchanged unless the case says otherwise.
    std::map<std::string, std::string> expected = {{"good.mml", kGood},
                                                   {"bad.mml", kBad},
                                                   {"song.mml", "#include \"inc.mml\"\nA c\n"},
                                                   {"inc.mml", "B d\n"},
                                                   {"null", root ? "char device" : "-> /dev/null"},
                                                   {"full", root ? "char device" : "-> /dev/full"}};
    // Assignment, not insert, so that a case can override a standard file, as the one that
    // rewrites inc.mml to include inc2.mml does.
    for (const auto& [name, what] : c.after)
      expected[name] = what;
    // Compares the whole map: a missing file, a changed one and an unexpected extra one all fail.
    EXPECT_EQ(describe(dir.path()), expected);
  }
}

// The console's last line for good.mml: 4 notes of 48 steps are 192, and the quotes are empty
// because the score gives the track no title.
const char kGoodLast[] = "trk 0A:     192 steps \"\"";
const char kNegative[] = "trk 0A: ERROR!  length parameter is negative in line 1.";

// Without an output argument the result goes beside the source with .mid as its extension. The
// pairs of good.mml and bad.mml over the same old file show that it changes only after a compile
// that succeeds.
TEST(FileSafety, OutputsAfterSuccessAndFailure) {
  // The read-only directory case uses bad.mml on purpose: the expected message is the one about
  // opening, not kNegative, which shows that the output is checked before the score is compiled.
  // In the chain of links, sub/l1 holds "real.mid", which counts from the link's own directory, so
  // the file replaced is sub/real.mid.
  run_cases({
      {"no old output, failure", "", "$K bad.mml", 1, kNegative, {}},
      {"old output kept after a failure",
       "echo old > bad.mid",
       "$K bad.mml",
       1,
       kNegative,
       {{"bad.mid", "old\n"}}},
      {"old output replaced after a success",
       "echo old > good.mid",
       "$K good.mml",
       0,
       kGoodLast,
       {{"good.mid", "MIDI"}}},
      {"the old file's permissions carry over",
       "echo old > good.mid && chmod 600 good.mid",
       "$K good.mml",
       0,
       kGoodLast,
       {{"good.mid", "MIDI mode 600"}},
       false,
       true},
      {"a read-only old output is not replaced",
       "echo old > good.mid && chmod 444 good.mid",
       "$K good.mml",
       1,
       "ERROR! Unable to open good.mid",
       {{"good.mid", "old\n mode 444"}},
       true},
      {"a read-only directory fails before compiling",
       "mkdir ro && chmod 555 ro",
       "$K bad.mml ro/x.mid",
       1,
       "ERROR! Unable to open ro/x.mid",
       {{"ro", "dir"}},
       true},
      {"a directory as output",
       "mkdir d",
       "$K good.mml d",
       1,
       "ERROR! Unable to open d",
       {{"d", "dir"}}},
      {"symlink output: the target is replaced, the link stays",
       "echo old > real.mid && ln -s real.mid link.mid",
       "$K good.mml link.mid",
       0,
       kGoodLast,
       {{"real.mid", "MIDI"}, {"link.mid", "-> real.mid"}},
       false,
       true},
      {"symlink output: the target survives a failure",
       "echo old > real.mid && ln -s real.mid link.mid",
       "$K bad.mml link.mid",
       1,
       kNegative,
       {{"real.mid", "old\n"}, {"link.mid", "-> real.mid"}},
       false,
       true},
      {"a chain of symlinks into another directory",
       "mkdir sub && echo old > sub/real.mid && ln -s real.mid sub/l1 && ln -s sub/l1 l2.mid",
       "$K good.mml l2.mid",
       0,
       kGoodLast,
       {{"sub", "dir"},
        {"sub/real.mid", "MIDI"},
        {"sub/l1", "-> real.mid"},
        {"l2.mid", "-> sub/l1"}},
       false,
       true},
      {"dangling symlink: success creates the target",
       "ln -s new.mid dangling.mid",
       "$K good.mml dangling.mid",
       0,
       kGoodLast,
       {{"new.mid", "MIDI"}, {"dangling.mid", "-> new.mid"}},
       false,
       true},
      {"a loop of symlinks",
       "ln -s loop2.mid loop1.mid && ln -s loop1.mid loop2.mid",
       "$K good.mml loop1.mid",
       1,
       "ERROR! Unable to open loop1.mid",
       {{"loop1.mid", "-> loop2.mid"}, {"loop2.mid", "-> loop1.mid"}},
       false,
       true},
      {"dangling symlink: a failure leaves nothing",
       "ln -s new.mid dangling.mid",
       "$K bad.mml dangling.mid",
       1,
       kNegative,
       {{"dangling.mid", "-> new.mid"}},
       false,
       true},
  });
}

// song.mml is used because it reads inc.mml. The spellings, the hard link and the symlink all
// reach the same file, so comparing names as text would not be enough to pass.
TEST(FileSafety, NothingTheRunReadsIsWritten) {
  auto refused = [](const std::string& name) {
    return "ERROR! Output file " + name + " is an include file";
  };
  // The absolute case cannot know its temporary path, so sed turns it into DIR. The compiler's
  // status is saved in s first, because sed and rm would replace it, and log is removed before the
  // directory is compared. In the nested case inc.mml also has a bad length after its include, so
  // the expected message shows that the refusal comes before that error.
  run_cases({
      {"output = include", "", "$K song.mml inc.mml", 1, refused("inc.mml"), {}},
      {"output = include, another spelling",
       "",
       "$K song.mml ./inc.mml",
       1,
       refused("./inc.mml"),
       {}},
      {"output = include, through a directory",
       "mkdir sub",
       "$K song.mml sub/../inc.mml",
       1,
       refused("sub/../inc.mml"),
       {{"sub", "dir"}}},
      {"output = include, absolute",
       "",
       "$K song.mml \"$PWD/inc.mml\" > log; s=$?; sed \"s|$PWD|DIR|\" log; rm log; exit $s",
       1,
       refused("DIR/inc.mml"),
       {}},
      {"output = a hard link of the include",
       "ln inc.mml hard.mid",
       "$K song.mml hard.mid",
       1,
       refused("hard.mid"),
       {{"hard.mid", "B d\n"}}},
      {"output = a symlink to the include",
       "ln -s inc.mml link.mid",
       "$K song.mml link.mid",
       1,
       refused("link.mid"),
       {{"link.mid", "-> inc.mml"}}},
      {"output = an include of an include, the include failing later",
       "printf '#include \"inc2.mml\"\\nB c4-2\\n' > inc.mml && echo 'C e' > inc2.mml",
       "$K song.mml inc2.mml",
       1,
       refused("inc2.mml"),
       {{"inc.mml", "#include \"inc2.mml\"\nB c4-2\n"}, {"inc2.mml", "C e\n"}}},
      {"output = the source through a symlink",
       "ln -s good.mml link.mid",
       "$K good.mml link.mid",
       1,
       "ERROR! Output file link.mid is the source file",
       {{"link.mid", "-> good.mml"}}},
  });
}

// Covers devices, pipes and FIFOs, which must be written in place, and the streams on which the
// console text goes. Where the output is standard output, the console text moves to standard
// error, so the MIDI bytes stay unmixed.
TEST(FileSafety, OutputsThatAreNotRegularFiles) {
  // In a pipeline the status is that of cat, so there the MIDI description is the real check. "old
  // log" and its newline are 8 bytes, so tail -c +9 starts at the first MIDI byte. The FIFO cases
  // start a reader first, because opening a FIFO for writing waits for one, and wait for it so
  // that got.bin is complete. A failing run must open the FIFO too, or that reader would never
  // end.
  run_cases({
      {"a console that takes nothing fails the run; the file written stays whole",
       "",
       "$K good.mml > full",
       1,
       "kantel: cannot write the console text: No space left on device",
       {{"good.mid", "MIDI"}},
       false,
       true},
      {"the MIDI file on standard output, the console text lost on standard error",
       "",
       "$K good.mml - > out.bin 2> full",
       1,
       "",
       {{"out.bin", "MIDI"}},
       false,
       true},
      {"\"-\": the MIDI file on standard output, the console on standard error",
       "",
       "$K good.mml - > out.bin 2> console.txt",
       0,
       "",
       {{"out.bin", "MIDI"},
        {"console.txt",
         "Kantel Compiler Ver5.29 (DOS version)\n" + std::string(kGoodLast) + "\n"}}},
      {"\"-\" after a failure: nothing on standard output",
       "",
       "$K bad.mml - > out.bin 2> console.txt",
       1,
       "",
       {{"out.bin", ""},
        {"console.txt",
         "Kantel Compiler Ver5.29 (DOS version)\n" + std::string(kNegative) + "\n"}}},
      {"/dev/stdout into a pipe: the console goes to standard error as for \"-\"",
       "",
       "$K good.mml /dev/stdout 2>/dev/null | cat > piped.bin",
       0,
       "",
       {{"piped.bin", "MIDI"}},
       false,
       true},
      {"/dev/fd/1 and /proc/self/fd/1 into a pipe: the descriptor's pipe, through links",
       "",
       "$K good.mml /dev/fd/1 2>/dev/null | cat > piped.bin && "
       "$K good.mml /proc/self/fd/1 2>/dev/null | cat > piped2.bin",
       0,
       "",
       {{"piped.bin", "MIDI"}, {"piped2.bin", "MIDI"}},
       false,
       true},
      {"/dev/null as output with standard output there too: the console stays",
       "",
       "$K good.mml /dev/null > console.txt; $K good.mml /dev/null > /dev/null 2> err.txt",
       0,
       "",
       {{"console.txt", "Kantel Compiler Ver5.29 (DOS version)\n" + std::string(kGoodLast) + "\n"},
        {"err.txt", ""}},
       false,
       true},
      {"/dev/stdout appended to a file: after what it held, as for \"-\"",
       "echo 'old log' > log && echo 'old log' > log2",
       "$K good.mml /dev/stdout >> log 2>/dev/null && $K good.mml /dev/fd/1 >> log2 2>/dev/null && "
       "head -1 log && tail -c +9 log > tail.mid && cmp log log2 && rm log log2",
       0,
       "old log",
       {{"tail.mid", "MIDI"}},
       false,
       true},
      {"the file standard output is appended to, by its name or through a link: after what it "
       "held, as for \"-\"",
       "echo 'old log' > log && echo 'old log' > log2 && ln -s log2 link",
       "$K good.mml log >> log 2>/dev/null && $K good.mml link >> log2 2>/dev/null && "
       "head -1 log && tail -c +9 log > tail.mid && cmp log log2 && rm log log2",
       0,
       "old log",
       {{"tail.mid", "MIDI"}, {"link", "-> log2"}},
       false,
       true},
      {"\"-\" into a pipe",
       "",
       "$K good.mml - 2>/dev/null | cat > piped.bin",
       0,
       "",
       {{"piped.bin", "MIDI"}}},
      {"a FIFO as output is written, not replaced",
       "mkfifo fifo.mid",
       "cat fifo.mid > got.bin & $K good.mml fifo.mid; s=$?; wait; exit $s",
       0,
       kGoodLast,
       {{"fifo.mid", "fifo"}, {"got.bin", "MIDI"}},
       false,
       true},
      {"a FIFO as output survives a failure",
       "mkfifo fifo.mid",
       "cat fifo.mid > got.bin & $K bad.mml fifo.mid; s=$?; wait; exit $s",
       1,
       kNegative,
       {{"fifo.mid", "fifo"}, {"got.bin", ""}},
       false,
       true},
      {"a null device as output is written", "", "$K good.mml null", 0, kGoodLast, {},
       false,
       true},
      {"a null device as output survives a failure", "", "$K bad.mml null", 1, kNegative, {},
       false,
       true},
      {"a full device as output: the write fails, the device stays",
       "",
       "$K good.mml full",
       1,
       "ERROR! Unable to write full",
       {},
       false,
       true},
  });
}

// The map is named after the output when that is a file the run replaces;
// beside the source when the output is written in place. It never lands in
// the output or in a file read, and a map that cannot be written leaves the
// old MIDI file as well as the old map.
TEST(FileSafety, TheMapAndItsOutput) {
  // The map's name is the output's with .map.json in place of .mid, so good.mid gives
  // good.map.json. The symlink, dangling link and hard link cases all expect this message; the
  // dangling one has no file yet whose identity could be compared.
  const std::string aliases = "ERROR! Map file good.map.json is the output file";
  run_cases({
      {"beside the output", "", "$K --map good.mml x.mid", 0, kGoodLast,
       {{"x.mid", "MIDI"}, {"x.map.json", "map"}}},
      {"the null device as output: beside the source",
       "",
       "$K --map good.mml /dev/null && $K --map good.mml null > /dev/null",
       0,
       kGoodLast,
       {{"good.map.json", "map"}},
       false,
       true},
      {"/dev/stdout as output: beside the source",
       "",
       "$K --map good.mml /dev/stdout > out.bin 2>/dev/null",
       0,
       "",
       {{"out.bin", "MIDI"}, {"good.map.json", "map"}},
       false,
       true},
      {"a map that is a symlink to the output",
       "echo old > good.mid && ln -s good.mid good.map.json",
       "$K --map good.mml",
       1,
       aliases,
       {{"good.mid", "old\n"}, {"good.map.json", "-> good.mid"}}},
      {"a map that is a dangling symlink to the output",
       "ln -s ./good.mid good.map.json",
       "$K --map good.mml",
       1,
       aliases,
       {{"good.map.json", "-> ./good.mid"}},
       false,
       true},
      {"a map that is a hard link of the output",
       "echo old > good.mid && ln good.mid good.map.json",
       "$K --map good.mml",
       1,
       aliases,
       {{"good.mid", "old\n"}, {"good.map.json", "old\n"}}},
      {"a map that is a symlink to an include",
       "ln -s inc.mml song.map.json",
       "$K --map song.mml",
       1,
       "ERROR! Map file song.map.json is an include file",
       {{"song.map.json", "-> inc.mml"}}},
      {"a map that cannot be written keeps the old MIDI file",
       "echo old > x.mid && ln -s full x.map.json",
       "$K --map good.mml x.mid",
       1,
       "ERROR! Unable to write x.map.json",
       {{"x.mid", "old\n"}, {"x.map.json", "-> full"}}},
  });
}

// A FIFO without a writer or the endless /dev/zero could hang a run that tried to read it. timeout
// ends such a run with status 124, which differs from the expected 1, so a hang shows up as a
// failure.
TEST(FileSafety, InputsThatAreNotRegularFiles) {
  // The name "src" without an extension also leads to src.mml, and a directory of the bare name is
  // passed over when such a score exists. The sparse file is 257 MB against a limit of 256. It is
  // removed inside the command because describe would otherwise read all of it into memory.
  run_cases({
      {"a FIFO as source",
       "mkfifo src.mml",
       "timeout 10 $K src.mml",
       1,
       "ERROR! Source file src.mml is not a regular file",
       {{"src.mml", "fifo"}},
       false,
       true},
      {"a FIFO as source found by its extension",
       "mkfifo src.mml",
       "timeout 10 $K src",
       1,
       "ERROR! Source file src.mml is not a regular file",
       {{"src.mml", "fifo"}},
       false,
       true},
      {"a FIFO as include",
       "mkfifo f.mml && echo '#include \"f.mml\"' > in.mml",
       "timeout 10 $K in.mml",
       1,
       "ERROR! include file 'f.mml' is not a regular file in line 1.",
       {{"f.mml", "fifo"}, {"in.mml", "#include \"f.mml\"\n"}},
       false,
       true},
      {"/dev/zero as source",
       "",
       "timeout 10 $K /dev/zero",
       1,
       "ERROR! Source file /dev/zero is not a regular file",
       {},
       false,
       true},
      {"/dev/zero as include",
       "echo '#include \"/dev/zero\"' > in.mml",
       "timeout 10 $K in.mml",
       1,
       "ERROR! include file '/dev/zero' is not a regular file in line 1.",
       {{"in.mml", "#include \"/dev/zero\"\n"}},
       false,
       true},
      {"a directory as source",
       "mkdir dir.mml",
       "$K dir.mml",
       1,
       "ERROR! Source file dir.mml is not a regular file",
       {{"dir.mml", "dir"}}},
      {"a directory of the name, and no score of the name with .mml",
       "mkdir src",
       "$K src",
       1,
       "ERROR! Source file src is not a regular file",
       {{"src", "dir"}}},
      {"a directory of the name gives way to the score with .mml",
       "mkdir good",
       "$K good",
       0,
       kGoodLast,
       {{"good", "dir"}, {"good.mid", "MIDI"}}},
      {"a directory as include",
       "mkdir dd && echo '#include \"dd\"' > in.mml",
       "$K in.mml",
       1,
       "ERROR! include file 'dd' is not a regular file in line 1.",
       {{"dd", "dir"}, {"in.mml", "#include \"dd\"\n"}}},
      {"a source beyond the input limit (sparse)",
       "truncate -s 257M big.mml",
       "$K big.mml; s=$?; rm big.mml; exit $s",
       1,
       "ERROR! Source file big.mml is too large (input limit 256 MB)",
       {}},
  });
}

// Twenty tracks that each count through millions of rests: seconds of work.
std::string long_score() {
  // Each track nests 100 x 100 x 300 = 3,000,000 rests, 60 million over the 20 tracks. The text
  // must match byte for byte what the shell loop in the Ctrl-C case writes to long.mml, since the
  // directory check compares the two: change both together.
  std::string score;
  for (int t = 1; t <= 20; ++t)
    score += "A" + std::to_string(t) + " [[[r]100]100]300 c\n";
  return score;
}

// The same promises in the names of Windows, for kantel.exe.
TEST(FileSafety, WindowsNames) {
  // Skipping here reports the whole test as skipped, where the posix_only rows in run_cases are
  // passed over without a trace.
  if (!testing_windows_build()) GTEST_SKIP() << "the Windows build's cases, run under Wine";
  auto refused = [](const std::string& name) {
    return "ERROR! Output file " + name + " is an include file";
  };
  const std::string kLongScore = long_score();
  // The Ctrl-C case polls for a name ending in tmp up to 400 times at 0.05 s, about 20 s, so that
  // the interrupt arrives while the temporary file exists. Its expected status is 0 because the
  // closing echo succeeds, and the compiler's own status is in the printed text. Names in capitals
  // must match the lower-case files, as Windows ignores case.
  run_cases({
      {"output = include, in capitals", "", "$K song.mml INC.MML", 1, refused("INC.MML"), {}},
      {"output = include, with backslashes through a directory",
       "mkdir sub",
       "$K song.mml 'sub\\..\\inc.mml'",
       1,
       refused("sub\\..\\inc.mml"),
       {{"sub", "dir"}}},
      {"output = the source, by its drive letter path",
       "",
       "$K good.mml \"Z:$PWD/GOOD.MML\" > log; s=$?; sed \"s|$PWD|DIR|\" log; rm log; exit $s",
       1,
       "ERROR! Output file Z:DIR/GOOD.MML is the source file",
       {}},
      {"NUL as output is written, nothing is created", "", "$K good.mml NUL", 0, kGoodLast, {}},
      {"nul.mid is NUL too", "", "$K good.mml nul.mid", 0, kGoodLast, {}},
      {"NUL: and \\\\.\\NUL too",
       "",
       "$K good.mml NUL: && $K good.mml '\\\\.\\NUL'",
       0,
       kGoodLast,
       {}},
      {"NUL as output survives a failure", "", "$K bad.mml NUL", 1, kNegative, {}},
      {"NUL as output: the map beside the source",
       "",
       "$K --map good.mml NUL",
       0,
       kGoodLast,
       {{"good.map.json", "map"}}},
      {"a read-only old output is not replaced, for an administrator too",
       "echo old > good.mid && chmod 444 good.mid",
       "$K good.mml good.mid",
       1,
       "ERROR! Unable to open good.mid",
       {{"good.mid", "old\n mode 444"}}},
      // Wine turns SIGINT into the console's Ctrl-C; 58 is the low byte of
      // the status a Ctrl-C gives.
      {"Ctrl-C while compiling removes the temporary file, the old output stays",
       "for t in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do "
       "echo \"A$t [[[r]100]100]300 c\"; done > long.mml && echo old > long.mid",
       "$K long.mml > /dev/null & p=$!; n=0; "
       "while ! ls -a | grep -q 'tmp$' && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done; "
       "kill -INT $p; wait $p; echo \"stopped with $?\"",
       0,
       "stopped with 58",
       {{"long.mml", kLongScore}, {"long.mid", "old\n"}}},
      {"NUL as source",
       "",
       "$K NUL",
       1,
       "ERROR! Source file NUL is not a regular file",
       {}},
      {"NUL as include",
       "echo '#include \"nul\"' > in.mml",
       "$K in.mml",
       1,
       "ERROR! include file 'nul' is not a regular file in line 1.",
       {{"in.mml", "#include \"nul\"\n"}}},
  });
}

// Names in another script than Latin, as UTF-8 bytes: the same files and
// the same console text from either build (kantel.exe takes its arguments
// from the wide command line).
TEST(FileSafety, NamesInOtherScripts) {
  // Written as byte escapes, so the names do not depend on the encoding in which this source is
  // saved or compiled. This one is a single character of three bytes.
  const std::string score = "\xe6\x9b\xb2";            // "kyoku"
  const std::string drums = "\xe6\x89\x93\xe6\xa5\xbd";  // "daraku"
  // Serves both as the text printf writes and as the expected content of the score. It passes
  // through printf inside single quotes, so it must not contain a percent sign, a backslash or a
  // single quote.
  const std::string include = "#include \"" + drums + ".mml\"\nA c\n";
  // Track A of the score and track B of the include have one quarter note each, so the last
  // console line is that of B with 48 steps.
  run_cases({
      {"a score and its include file named in Japanese",
       "printf '" + include + "' > " + score + ".mml && echo 'B d' > " + drums + ".mml",
       "$K " + score + ".mml",
       0,
       "trk 0B:      48 steps \"\"",
       {{score + ".mml", include}, {drums + ".mml", "B d\n"}, {score + ".mid", "MIDI"}}},
      {"the include file named in Japanese is refused as output",
       "printf '" + include + "' > " + score + ".mml && echo 'B d' > " + drums + ".mml",
       "$K " + score + ".mml " + drums + ".mml",
       1,
       "ERROR! Output file " + drums + ".mml is an include file",
       {{score + ".mml", include}, {drums + ".mml", "B d\n"}}},
      {"a missing score named in Japanese",
       "",
       "$K " + drums,
       1,
       "ERROR! Unable to open " + drums,
       {}},
  });
}

}  // namespace
}  // namespace kantel_test
