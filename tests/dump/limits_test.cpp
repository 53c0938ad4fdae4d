// The kantel-dump binary at its limits: inputs that are not regular files or
// are too large, too little memory, and output that cannot be written. Each
// ends with a "kantel-dump: <reason>" message and status 1, never a hang, an
// abort or a success that was not one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dump_support.h"
#include "support/temp_dir.h"

namespace dump_test {
namespace {

namespace fs = std::filesystem;

struct ShellResult {
  int status = -1;
  std::string err;  // standard error; standard output goes where the command says
};

class LimitsTest : public ::testing::Test {
 protected:
  // Runs `command` in the directory with $D naming kantel-dump; standard
  // error is collected, standard output is for the command to direct.
  ShellResult shell(const std::string& command) {
    std::string cmd = "cd '" + dir_.path().string() + "' && D='" KANTEL_DUMP_BIN "' && { " + command +
                      " ; } 3>&1 1>/dev/null 2>&3";
    ShellResult r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
      r.err.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  // A sound file of `notes` notes of one key: 6 bytes each.
  void write_notes(const std::string& name, int notes) {
    std::string body = "00 90 3C 64 18 3C 00 ";
    for (int i = 1; i < notes; ++i)
      body += "18 3C 64 18 3C 00 ";
    std::vector<uint8_t> file = smf(1, 48, {body + "00 FF 2F 00"});
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  const kantel_test::TempDir dir_{"kantel-dump-limits"};
};

TEST_F(LimitsTest, InputsThatAreNotRegularFilesOrTooLarge) {
  struct Case {
    const char* what;
    std::string command;
    std::string err;
  };
  const Case cases[] = {
      {"/dev/zero", "timeout 10 $D /dev/zero", "kantel-dump: '/dev/zero' is not a regular file\n"},
      {"a FIFO", "mkfifo f.mid && timeout 10 $D f.mid",
       "kantel-dump: 'f.mid' is not a regular file\n"},
      {"a FIFO, drawn", "mkfifo g.mid && timeout 10 $D --svg g.mid",
       "kantel-dump: 'g.mid' is not a regular file\n"},
      {"beyond 256 MB (sparse)",
       "truncate -s 257M big.mid && $D big.mid; s=$?; rm big.mid; exit $s",
       "kantel-dump: 'big.mid' is too large (limit 256 MB)\n"},
      {"a directory", "mkdir d && $D d", "kantel-dump: 'd' is not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellResult r = shell(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(LimitsTest, AFailedWriteIsAFailure) {
  write_notes("song.mid", 20000);  // a listing of about 2 MB, more than a pipe holds
  struct Case {
    const char* what;
    std::string command;
    std::string err;
  };
  const Case cases[] = {
      {"listing into /dev/full", "$D song.mid > /dev/full",
       "kantel-dump: cannot write the output: No space left on device\n"},
      {"picture into /dev/full", "$D --svg song.mid > /dev/full",
       "kantel-dump: cannot write the output: No space left on device\n"},
      {"listing into a pipe closed early",
       "{ $D song.mid; echo $? > status; } | head -c 10 > /dev/null; exit $(cat status)",
       "kantel-dump: cannot write the output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellResult r = shell(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// A format 2 file keeps a meter per track: the work of finding each track's
// signatures must not grow with all the file's signatures for every track
// (40,000 tracks of 40 signatures each took a minute of processor time that
// way). The processor-time limit is far above what the listing needs, also
// under the sanitizers.
TEST_F(LimitsTest, ManyTracksOfTheirOwnMetersTakeTimeInProportion) {
  std::string body;
  for (int i = 0; i < 40; ++i)
    body += i ? "60 FF 58 04 03 02 18 08 " : "00 FF 58 04 03 02 18 08 ";
  body += "00 90 3C 64 30 80 3C 40 00 FF 2F 00";
  const std::vector<std::string> tracks(40000, body);
  const std::vector<uint8_t> file = smf(2, 48, tracks);
  std::ofstream(dir_ / "meters.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()),
             static_cast<std::streamsize>(file.size()));
  ShellResult r = shell("ulimit -t 15 && $D meters.mid > listing && tail -n 3 listing >&2");
  EXPECT_EQ(r.status, 0);
  // The last track's note comes with its 40th signature, which begins bar 40.
  EXPECT_NE(r.err.find("3744  40:1:0         1   note on c4"), std::string::npos) << r.err;
}

// Address-space limits and the sanitizers' shadow memory do not mix.
#ifndef KANTEL_SANITIZED

// A format 1 file of `bars` time signatures, one a bar, 4/4 and 3/4 in turn,
// in `sig_tracks` tracks that take them in turn (so that with more than one
// they come out of order); then a track with a note at the start of the last
// bar and one with a note on the second beat of bar 100.
std::vector<uint8_t> many_meters(int bars, int sig_tracks) {
  auto put_be = [](std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
      out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put_delta = [](std::vector<uint8_t>& out, uint64_t v) {
    uint8_t groups[10];
    int n = 0;
    do groups[n++] = v & 0x7F; while ((v >>= 7) != 0);
    while (n-- > 0)
      out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
  };
  std::vector<uint64_t> starts(bars + 1, 0);  // the step where each bar begins
  for (int b = 0; b < bars; ++b)
    starts[b + 1] = starts[b] + (b % 2 ? 144 : 192);
  std::vector<std::vector<uint8_t>> tracks(sig_tracks + 2);
  std::vector<uint64_t> at(sig_tracks + 2, 0);
  for (int b = 0; b < bars; ++b) {
    std::vector<uint8_t>& t = tracks[b % sig_tracks];
    put_delta(t, starts[b] - at[b % sig_tracks]);
    at[b % sig_tracks] = starts[b];
    for (uint8_t byte : {0xFF, 0x58, 0x04, b % 2 ? 3 : 4, 0x02, 0x18, 0x08})
      t.push_back(byte);
  }
  const uint64_t notes[2] = {starts[bars - 1], starts[99] + 48};
  for (int n = 0; n < 2; ++n) {
    std::vector<uint8_t>& t = tracks[sig_tracks + n];
    put_delta(t, notes[n]);
    for (uint8_t byte : {0x90, 0x3C, 0x64, 0x30, 0x80, 0x3C, 0x40})
      t.push_back(byte);
  }
  std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  put_be(file, static_cast<uint32_t>(tracks.size()), 2);
  put_be(file, 48, 2);
  for (std::vector<uint8_t>& t : tracks) {
    for (uint8_t byte : {0x00, 0xFF, 0x2F, 0x00})
      t.push_back(byte);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put_be(file, static_cast<uint32_t>(t.size()), 4);
    file.insert(file.end(), t.begin(), t.end());
  }
  return file;
}

TEST_F(LimitsTest, MemoryStaysWithinAFewTimesTheFileSize) {
  write_notes("big.mid", 330000);  // 2 MB
  // 30 MB of address space, the program's own 13 or so included, for a file
  // of 2 MB: the listing and the picture are written as the file is read.
  ShellResult listing = shell("ulimit -v 30000 && $D big.mid > listing");
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_GT(fs::file_size(dir_ / "listing"), 660000u * 60);  // a line for every event
  ShellResult svg = shell("ulimit -v 30000 && $D --svg big.mid > roll.svg");
  EXPECT_EQ(svg.status, 0) << svg.err;
  std::ifstream roll(dir_ / "roll.svg");
  std::string picture(std::istreambuf_iterator<char>(roll), {});
  EXPECT_NE(picture.find("330000 notes"), std::string::npos);
  EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
  // Too little memory for the file itself (200 MB, sparse): a message, not
  // an abort.
  ShellResult r = shell("truncate -s 200M huge.mid && ulimit -v 60000 && $D huge.mid");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kantel-dump: out of memory\n");
}

// Millions of time signatures in a format 1 file: the meters take about the
// file's own size once more (4.5 MB here; the program itself takes some 13 MB
// of address space), in one track or in several whose signatures interleave,
// and the bars are still counted right.
TEST_F(LimitsTest, ManyTimeSignaturesTakeAboutTheFileOnceMore) {
  for (int sig_tracks : {1, 3}) {
    SCOPED_TRACE(std::to_string(sig_tracks) + " tracks of signatures");
    const std::vector<uint8_t> file = many_meters(500000, sig_tracks);
    std::ofstream(dir_ / "meters.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    ShellResult listing = shell("ulimit -v 28000 && $D meters.mid > listing");
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::ifstream in(dir_ / "listing");
    std::string line, first_note, second_note;
    while (std::getline(in, line)) {
      if (line.find("note on") == std::string::npos) continue;
      (first_note.empty() ? first_note : second_note) = line;
    }
    EXPECT_NE(first_note.find(" 500000:1:0 "), std::string::npos) << first_note;
    EXPECT_NE(second_note.find(" 100:2:0 "), std::string::npos) << second_note;
    ShellResult svg = shell("ulimit -v 28000 && $D --svg meters.mid > roll.svg");
    EXPECT_EQ(svg.status, 0) << svg.err;
  }
}
#endif

}  // namespace
}  // namespace dump_test
