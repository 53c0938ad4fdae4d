// Malformed and truncated files: the exact message with its byte offset,
// exit status 1, and the listing of what was read before the fault.
#include <gtest/gtest.h>

#include "dump_support.h"
#include "support/midi_decoder.h"

namespace dump_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Works on its own copy, so shared constants can be passed in. A `size` beyond the end would pad
// with zeros instead of cutting.
Bytes cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// `at` must lie inside the file, as the index is not checked. The change is made to a copy.
Bytes with_byte(Bytes b, size_t at, uint8_t v) {
  b[at] = v;
  return b;
}

Bytes joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes one_track(const std::string& body) {
  return smf(0, 48, {body});
}

// The whole file has 22 bytes, 14 of header and 8 of an empty chunk; the cut leaves the header
// with its track count of 1. It must be defined before the table that uses it, because these
// objects are initialised in the order in which they stand.
const Bytes header_only = cut(one_track(""), 14);  // a header that announces one track

// One broken file and the complete report expected for it. The offsets follow from the layout:
// with the track count raised to 2, a file with one four-byte track ends after 14 + 8 + 4 = 26
// bytes, so track 2 is missed at 0x1a. Lengths carry seven bits per byte: 85 00 is 5 * 128 + 0 =
// 640, and FF FF FF 7F is 268435455.
struct ErrorCase {
  const char* what;
  Bytes file;
  const char* message;  // after "kantel-dump: "
  // Only complete events count. In the file cut at 0x1c, the note on at 0x16 to 0x19 is listed,
  // while the next event has only its delta and status byte left, which gives 1.
  size_t listed;        // events listed before the fault
};

// Track 1's events begin at byte 0x16 in all these files.
const ErrorCase error_cases[] = {
    {"an empty file", {}, "truncated header at byte 0x0", 0},
    {"a cut header id", {'M', 'T', 'h'}, "truncated header at byte 0x3", 0},
    {"another kind of file",
     {'R', 'I', 'F', 'F', 0, 0, 0, 4},
     "not a Standard MIDI File (no \"MThd\") at byte 0x0",
     0},
    {"a short header length", kantel_test::unhex("4D 54 68 64 00 00 00 05 00 01 00 01 00"),
     "header length 5 is too short at byte 0x4", 0},
    {"a cut header", cut(header_only, 11), "truncated header at byte 0xb", 0},
    {"a header length beyond the file", with_byte(header_only, 4, 0xFF),
     "truncated header at byte 0xe", 0},
    {"an unknown format", with_byte(header_only, 9, 3), "unknown format 3 at byte 0x8", 0},
    {"a missing MTrk", with_byte(one_track("00 FF 2F 00"), 11, 2),
     "missing track 2 (no \"MTrk\") at byte 0x1a", 1},
    {"garbage where a chunk belongs", joined(header_only, {0, 1, 2, 3, 0, 0, 0, 0}),
     "expected \"MTrk\" for track 1 at byte 0xe", 0},
    {"a cut chunk header", joined(header_only, {'M', 'T', 'r'}), "truncated track 1 at byte 0x11",
     0},
    {"a file cut within an event", cut(one_track("00 90 3C 64 30 80 3C 40 00 FF 2F 00"), 0x1c),
     "truncated track 1 at byte 0x1c", 1},
    {"a file cut between events", cut(one_track("00 90 3C 64 30 80 3C 40 00 FF 2F 00"), 0x1a),
     "truncated track 1 at byte 0x1a", 1},
    {"a chunk length beyond the file", with_byte(one_track("00 FF 2F 00"), 18, 0x7F),
     "truncated track 1 at byte 0x1a", 1},
    {"a lying meta length", one_track("00 FF 01 FF FF FF 7F 41 00 FF 2F 00"),
     "meta event length 268435455 runs past the end of track 1 at byte 0x19", 0},
    {"a lying exclusive length", one_track("00 F0 85 00 7E F7 00 FF 2F 00"),
     "exclusive event length 640 runs past the end of track 1 at byte 0x18", 0},
    {"a delta of five bytes", one_track("00 90 3C 64 81 81 81 81 00 80 3C 40 00 FF 2F 00"),
     "bad variable-length quantity in track 1 at byte 0x1a", 1},
    {"a meta length of five bytes", one_track("00 FF 01 80 80 80 80 00 00 FF 2F 00"),
     "bad variable-length quantity in track 1 at byte 0x19", 0},
    {"a data byte first", one_track("00 3C 64 00 FF 2F 00"),
     "data byte 0x3c without running status in track 1 at byte 0x17", 0},
    {"running status after a meta event", one_track("00 90 3C 64 00 FF 01 00 00 3C 00 00 FF 2F 00"),
     "data byte 0x3c without running status in track 1 at byte 0x1f", 2},
    {"running status after an exclusive event",
     one_track("00 90 3C 64 00 F0 01 F7 00 3C 00 00 FF 2F 00"),
     "data byte 0x3c without running status in track 1 at byte 0x1f", 2},
    {"a status byte among the data", one_track("00 90 3C 90 00 FF 2F 00"),
     "status byte 0x90 where a data byte belongs in track 1 at byte 0x19", 0},
    {"a real-time byte", one_track("00 F8 00 FF 2F 00"),
     "unexpected status byte 0xf8 in track 1 at byte 0x17", 0},
    {"a system common byte", one_track("00 F2 00 00 00 FF 2F 00"),
     "unexpected status byte 0xf2 in track 1 at byte 0x17", 0},
    {"no end of track", one_track("00 90 3C 64"), "no end-of-track event in track 1 at byte 0x1a",
     1},
    {"an event cut by its chunk", smf(1, 48, {"00 90 3C", "00 FF 2F 00"}),
     "event runs past the end of track 1 at byte 0x19", 0},
    {"bytes after the end of track", one_track("00 FF 2F 00 00 00"),
     "2 bytes after the end-of-track event in track 1 at byte 0x1a", 1},
    {"a cut unknown chunk", joined(header_only, {'X', 'F', 'I', 'H', 0, 0, 1, 0, 'a'}),
     "truncated chunk \"XFIH\" at byte 0x17", 0},
};

TEST(DumpErrors, NameTheFaultAndItsOffset) {
  for (const ErrorCase& c : error_cases) {
    SCOPED_TRACE(c.what);
    DumpResult r = dump(c.file);
    EXPECT_EQ(r.status, 1);
    // The whole error text is compared, so a second message or a missing line end fails too.
    EXPECT_EQ(r.err, std::string("kantel-dump: ") + c.message + "\n");
    EXPECT_EQ(listed_events(r.out).size(), c.listed) << r.out;
  }
}

// Track 1 takes 8 + 9 bytes after the 14 of the header, so track 2 starts at 31 and its events at
// 39. Its two complete events take four bytes each and the next delta one, which puts the faulty
// data byte at 48, or 0x30. The meta event in between has ended the running status, so 3C cannot
// continue the note on.
TEST(DumpErrors, ListTheTracksBeforeTheFault) {
  Bytes f = smf(1, 48, {"00 FF 03 01 41 00 FF 2F 00", "00 90 3C 64 00 FF 01 00 00 3C 00"});
  DumpResult r = dump(f);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(event_texts(r.out),
            (std::vector<std::string>{"track name \"A\"", "end of track",
                                      "note on c4 (60) velocity 100", "text \"\""}));
  EXPECT_EQ(r.err, "kantel-dump: data byte 0x3c without running status in track 2 at byte 0x30\n");
}

// A file with every kind of event, for the sweeps below.
const Bytes rich = smf(1, 48,
                       {"00 FF 03 01 41 00 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08 "
                        "81 10 FF 58 04 06 03 18 08 00 FF 2F 00",
                        "00 C0 05 00 B0 65 00 00 64 00 00 06 02 00 90 3C 64 2F 3C 00 "
                        "00 F0 05 7E 7F 09 01 F7 00 F7 01 F7 10 E1 40 50 00 FF 2F 00"});

TEST(DumpErrors, EveryCutOfASoundFileIsReportedNeverMisread) {
  // The uncut file has to pass first; otherwise the failures below would prove nothing about the
  // cuts.
  ASSERT_EQ(dump(rich).status, 0);
  // Takes every proper prefix of the 103 bytes, from the empty file to the one that lacks only its
  // last byte.
  for (size_t n = 0; n < rich.size(); ++n) {
    SCOPED_TRACE(n);
    for (bool svg : {false, true}) {
      DumpResult r = dump(cut(rich, n), svg);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("kantel-dump: ", 0), 0u);
      // A listing may keep the events read before the cut, but a drawing is all or nothing: no
      // part of an SVG may reach the output.
      if (svg) {
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

// A changed byte may still leave a valid file, for example with another velocity, so either
// outcome is accepted. What must hold is that the status is 0 or 1 and agrees with the error text.
// With five values and two modes this makes 1030 runs over the 103 bytes.
TEST(DumpErrors, AnyChangedByteGivesAListingOrAMessage) {
  for (size_t at = 0; at < rich.size(); ++at)
    for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      SCOPED_TRACE(at);
      for (bool svg : {false, true}) {
        DumpResult r = dump(with_byte(rich, at, v), svg);
        ASSERT_TRUE(r.status == 0 || r.status == 1);
        // Checks both directions: a failure must have a message, and a success must not have one.
        EXPECT_EQ(r.status == 1, !r.err.empty());
      }
    }
}

// Repeats some of the in-process checks on the real program, where the two streams are captured in
// separate files. This covers the program's own handling of streams and exit status, which dump()
// does not reach.
TEST(DumpErrors, TheProgramKeepsMessagesOnStandardError) {
  DumpResult broken = run_dump(cut(one_track("00 90 3C 64 30 80 3C 40 00 FF 2F 00"), 0x1c));
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "kantel-dump: truncated track 1 at byte 0x1c\n");
  EXPECT_EQ(event_texts(broken.out), (std::vector<std::string>{"note on c4 (60) velocity 100"}));
  // The cut at 0x18 leaves two of the four event bytes, so there is no complete event, and with
  // --svg nothing may be printed.
  DumpResult no_svg = run_dump(cut(one_track("00 FF 2F 00"), 0x18), {"--svg"});
  EXPECT_EQ(no_svg.status, 1);
  EXPECT_EQ(no_svg.out, "");
  EXPECT_EQ(no_svg.err, "kantel-dump: truncated track 1 at byte 0x18\n");
  DumpResult sound = run_dump(one_track("00 FF 2F 00"));
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.err, "");
  EXPECT_EQ(event_texts(sound.out), (std::vector<std::string>{"end of track"}));
}

// Both streams are compared in full. `err` is a std::string because many cases join a message and
// the usage text.
struct CommandLineCase {
  std::vector<std::string> args;
  int status;
  const char* out;
  std::string err;
};

TEST(DumpErrors, CommandLine) {
  // The same text is expected on standard output with status 0 when asked for, and on standard
  // error with status 1 after a mistake in the arguments.
  const char* usage =
      "usage: kantel-dump [--svg] [--map FILE.map.json] FILE.mid\n"
      "  lists a Standard MIDI File as text, one line per event;\n"
      "  --svg draws its notes as an SVG piano roll on standard output\n"
      "  --map names, beside each event (or in each note's tooltip), the place in\n"
      "        the score that wrote it, from the map \"kantel --map\" wrote\n"
      "  --help, --version: this text, the version\n";
  // Some cases fix which answer wins. --version is answered even after a file name. Of two unknown
  // options only the first is named, and of three files the second, being the first one too many.
  // An unreadable map or score gets its message without the usage text, since the arguments
  // themselves were well formed.
  const CommandLineCase cases[] = {
      {{}, 1, "", usage},
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "kantel-dump 5.29\n", ""},
      {{"a.mid", "--version"}, 0, "kantel-dump 5.29\n", ""},
      {{"--frobnicate", "a.mid"},
       1,
       "",
       std::string("kantel-dump: unknown option '--frobnicate'\n") + usage},
      {{"a.mid", "b.mid", "c.mid"},
       1,
       "",
       std::string("kantel-dump: too many files: 'b.mid' (one file at a time)\n") + usage},
      {{"a.mid", "--map"},
       1,
       "",
       std::string("kantel-dump: '--map' needs the name of a map file\n") + usage},
      {{"--map", "a.map.json", "--map", "b.map.json", "a.mid"},
       1,
       "",
       std::string("kantel-dump: '--map' is given twice\n") + usage},
      {{"-x", "--svg", "--bogus"},
       1,
       "",
       std::string("kantel-dump: unknown option '-x'\n") + usage},
      {{"--map", "/nonexistent/none.map.json", "a.mid"},
       1,
       "",
       "kantel-dump: cannot read '/nonexistent/none.map.json'\n"},
      {{"/nonexistent/none.mid"}, 1, "", "kantel-dump: cannot read '/nonexistent/none.mid'\n"},
      {{"/tmp"}, 1, "", "kantel-dump: '/tmp' is not a regular file\n"},
  };
  for (const CommandLineCase& c : cases) {
    // The case without arguments has no first element to use as its label.
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    // No file is added to the arguments here, unlike in run_dump, so a case can also test a
    // missing file name.
    DumpResult r = run_dump_args(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace dump_test
