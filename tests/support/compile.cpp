/*
 * Runs whole compilations for the tests and gathers what they leave in a RunResult. One path calls
 * kantel_main in-process over a MemoryStore; the other builds a shell command, runs the binary in
 * a temporary directory and reads its output through a pipe. Both collect every file present
 * afterwards, the inputs among them, and decode "song.mid" if there is one. The in-process path
 * names the score "song.mml" itself, while callers of the binary pass the file name in the
 * arguments and the score among the files.
 */
#include "support/compile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file_store.h"
#include "cli/entry.h"
#include "support/temp_dir.h"

namespace kantel_test {

namespace fs = std::filesystem;

static std::vector<uint8_t> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

// The score is stored first, so an extra file also named "song.mml" would replace it. The switches
// go before the file name, as on a command line. If no "song.mid" is made, the output stays empty
// and the decoded format stays -1.
static RunResult compile_in_memory(const std::string& source,
                                   const std::vector<std::string>& switches,
                                   const std::map<std::string, std::string>& extra_files,
                                   const char* env_options, const kantel::Tuning& tuning) {
  kantel::MemoryStore store;
  store.files["song.mml"] = bytes_of(source);
  for (const auto& [name, content] : extra_files)
    store.files[name] = bytes_of(content);
  std::vector<std::string> args{"kantel"};
  args.insert(args.end(), switches.begin(), switches.end());
  args.push_back("song.mml");
  std::ostringstream console, errors;
  RunResult r;
  r.status = kantel::kantel_main(args, env_options, console, errors, store, tuning);
  r.console = console.str();
  r.errors = errors.str();
  for (const auto& [name, content] : store.files)
    r.files[name] = std::string(content.begin(), content.end());
  auto it = store.files.find("song.mid");
  if (it != store.files.end()) {
    r.output = it->second;
    r.midi = decode_midi(r.output);
  }
  return r;
}

RunResult compile_source(const std::string& source, const std::vector<std::string>& switches,
                         const std::map<std::string, std::string>& extra_files,
                         const char* env_options) {
  return compile_in_memory(source, switches, extra_files, env_options, kantel::Tuning{});
}

RunResult compile_source_tuned(const kantel::Tuning& tuning, const std::string& source,
                               const std::vector<std::string>& switches,
                               const std::map<std::string, std::string>& extra_files) {
  return compile_in_memory(source, switches, extra_files, nullptr, tuning);
}

static std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nothing is special to the shell inside single quotes except the quote itself. Each one closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
static std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The runner is left unquoted on purpose, so that it may hold several words, such as a program and
// its options. Unset and empty both mean no runner.
static std::string runner_words() {
  const char* runner = std::getenv("KANTEL_TEST_RUNNER");
  return runner && *runner ? std::string(runner) + " " : "";
}

static std::string program_under_test() {
  const char* bin = std::getenv("KANTEL_TEST_BIN");
  return bin && *bin ? bin : KANTEL_BIN;
}

std::string kantel_command() {
  return runner_words() + shell_quote(program_under_test());
}

std::string kantel_words() {
  return runner_words() + program_under_test();
}

// The length test keeps size() - 4 from wrapping below zero on short names; a bare ".exe" does not
// count.
bool testing_windows_build() {
  const char* bin = std::getenv("KANTEL_TEST_BIN");
  const std::string name = bin ? bin : "";
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
}

// Everything has to be read into the result before the return, because the temporary directory is
// removed there.
static RunResult run_binary_in(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& files,
                               const char* env_options, bool split_errors) {
  const TempDir temp;
  const fs::path& dir = temp.path();
  // Beside the directory, so that it is not taken for a file the run left.
  const fs::path errors = dir.string() + ".err";
  for (const auto& [name, content] : files) {
    // Names may hold directories, as in "sub/a.mml".
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  std::string cmd = "cd " + shell_quote(dir.string()) + " && ";
  // Without a given value the variable is removed, so that one set in the tester's own environment
  // cannot change the run.
  cmd +=
      env_options ? "KANTEL_OPTIONS=" + shell_quote(env_options) + " " : "env -u KANTEL_OPTIONS ";
  cmd += kantel_command();
  for (const auto& a : args)
    cmd += " " + shell_quote(a);
  cmd += split_errors ? " 2>" + shell_quote(errors.string()) : std::string(" 2>&1");
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  // The pipe is read to its end before pclose, since a program that fills it would otherwise block
  // and never exit.
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
    r.console.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) r.files[fs::relative(e.path(), dir).string()] = read_file(e.path());
  auto it = r.files.find("song.mid");
  if (it != r.files.end()) {
    r.output = bytes_of(it->second);
    r.midi = decode_midi(r.output);
  }
  if (split_errors) {
    r.errors = read_file(errors);
    // The error file lies outside the temporary directory, whose removal does not reach it.
    fs::remove(errors);
  }
  return r;
}

RunResult run_binary(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& files, const char* env_options) {
  return run_binary_in(args, files, env_options, false);
}

RunResult run_binary_split(const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& files) {
  return run_binary_in(args, files, nullptr, true);
}

std::string last_line(const RunResult& r) {
  std::string text = r.console;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // With no line feed left, rfind gives npos, and npos + 1 is 0, so the whole text is the last
  // line. "a\nb\n" gives "b".
  return text.substr(text.rfind('\n') + 1);
}

// The reference points into `r`, which must outlive its use. A missing track is reported as a
// failure that does not stop the test, and the static empty list gives the caller something valid
// to go on with.
const std::vector<std::string>& track_events(const RunResult& r, size_t index) {
  static const std::vector<std::string> none;
  if (index >= r.midi.tracks.size()) {
    ADD_FAILURE() << "no track " << index << " in the output; console:\n" << r.console;
    return none;
  }
  return r.midi.tracks[index].events;
}

}  // namespace kantel_test
