/*
 * Builds small MIDI files in memory and gets their dump, either through the library call in this
 * process or by starting the real program through the shell. The builders turn hex text into track
 * chunks and put a file header before them. Both ways of running fill the same result record, so a
 * test can compare them alike. The listing parser then cuts the printed text back into fields,
 * taking its column positions from each track's heading.
 */
#include "dump_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dump/dump.h"
#include "support/midi_decoder.h"
#include "support/temp_dir.h"

namespace dump_test {

namespace fs = std::filesystem;

namespace {

// Writes the low `n` bytes of `v`, highest first: v = 48 with n = 2 appends 00 30. Higher bits are
// dropped.
void put_be(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nothing is special to the shell inside single quotes except the quote itself, so each one closes
// the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::vector<uint8_t> track_chunk(const std::string& body) {
  std::vector<uint8_t> events = kantel_test::unhex(body);
  std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
  // The length counts the event bytes alone, without the eight bytes of chunk id and length.
  put_be(out, static_cast<uint32_t>(events.size()), 4);
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

std::vector<uint8_t> smf(int format, int division, const std::vector<std::string>& tracks) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  put_be(out, format, 2);
  put_be(out, static_cast<uint32_t>(tracks.size()), 2);
  put_be(out, division, 2);
  for (const std::string& t : tracks) {
    std::vector<uint8_t> chunk = track_chunk(t);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

DumpResult dump(const std::vector<uint8_t>& file, bool svg) {
  std::ostringstream out, err;
  DumpResult r;
  r.status =
      kantel::dump::dump_bytes(file.data(), file.size(), out, err,
                               svg ? kantel::dump::DumpMode::svg : kantel::dump::DumpMode::listing);
  r.out = out.str();
  r.err = err.str();
  return r;
}

namespace {

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::vector<ListedEvent> listed_events(const std::string& listing) {
  std::vector<ListedEvent> events;
  std::istringstream in(listing);
  std::string line;
  size_t step_col = 0, pos_col = 0, ch_col = 0, text_col = std::string::npos;
  while (std::getline(in, line)) {
    if (line.rfind("  offset ", 0) == 0) {
      // The offset field ends where the word "offset" ends, so the step field starts right behind
      // it.
      step_col = line.find("offset") + 6;
      pos_col = line.find("bar:beat:step");
      ch_col = line.find(" ch ") + 1;
      text_col = line.find("event");
    } else if (line.rfind("track ", 0) == 0 || line.rfind("chunk ", 0) == 0) {
      // Lines are ignored from here until the next heading sets the columns anew.
      text_col = std::string::npos;
    } else if (text_col != std::string::npos && line.size() > text_col) {
      events.push_back({trimmed(line.substr(0, step_col)),
                        trimmed(line.substr(step_col, pos_col - step_col)),
                        trimmed(line.substr(pos_col, ch_col - pos_col)),
                        trimmed(line.substr(ch_col, text_col - ch_col)), line.substr(text_col)});
    }
  }
  return events;
}

std::vector<std::string> event_texts(const std::string& listing) {
  std::vector<std::string> texts;
  for (const ListedEvent& e : listed_events(listing))
    texts.push_back(e.text);
  return texts;
}

DumpResult run_dump_args(const std::vector<std::string>& args) {
  const kantel_test::TempDir dir("kantel-dump-out");
  std::string cmd = shell_quote(KANTEL_DUMP_BIN);
  for (const std::string& a : args)
    cmd += " " + shell_quote(a);
  cmd += " >" + shell_quote((dir / "out").string()) + " 2>" + shell_quote((dir / "err").string());
  DumpResult r;
  int st = std::system(cmd.c_str());
  // This is the shell's exit status; -1 means that the shell itself did not exit normally.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp(dir / "out");
  r.err = slurp(dir / "err");
  return r;
}

DumpResult run_dump(const std::vector<uint8_t>& file, const std::vector<std::string>& options) {
  const kantel_test::TempDir dir("kantel-dump-in");
  const fs::path name = dir / "song.mid";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program opens it.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  std::vector<std::string> args = options;
  args.push_back(name.string());
  return run_dump_args(args);
}

}  // namespace dump_test
