// The text listing of hand-made files: every column, the descriptions of
// every kind of event, and bar:beat:step under changing time signatures.
#include <gtest/gtest.h>

#include "dump_support.h"

namespace dump_test {
namespace {

// Hand-made track bodies in hex go through smf and dump, and the tests compare the printed text.
// The first test pins one whole listing, so its byte offsets, steps and positions all follow from
// the exact bytes of the two bodies here. The others read rows back through listed_events and
// check single fields: one test runs a table of track bodies, each wrapped in a file of its own.
// The last two cover divisions that give no bars and bytes left after the last track.
const std::string conductor =
    "00 FF 03 09 43 6F 6E 64 75 63 74 6F 72 "  // track name "Conductor"
    "00 FF 51 03 07 A1 20 "                    // tempo 120
    "00 FF 58 04 03 02 18 08 "                 // 3/4
    "81 10 FF 58 04 06 03 18 08 "              // 6/8 at step 144, the start of bar 2
    "00 FF 59 02 FE 00 "                       // B flat major
    "00 FF 2F 00";

// The deltas add up to the steps in the expected listing: 2F is 47, 01 makes 48, 30 adds 48 for
// 96, 10 makes 112 and 60 makes 208. The channel 2 note has to spell its status 91, because the
// channel differs and an exclusive ends running status.
const std::string piano =
    "00 FF 03 05 50 69 81 22 6F "     // a name with a Shift-JIS byte and a quote
    "00 C0 05 "                       // program change
    "00 B0 65 00 00 64 00 00 06 02 "  // RPN 0/0 = 2, in running status
    "00 90 3C 64 2F 3C 00 01 3E 64 "  // two notes, the second in running status
    "30 80 3E 40 "                    // a note off with its own status
    "00 E0 00 40 "                    // pitch bend at the centre
    "00 F0 05 7E 7F 09 01 F7 "        // exclusive: GM system on
    "10 91 40 50 60 40 00 "           // channel 2, across the change of meter
    "00 FF 2F 00";

// The expected text is one literal, so a byte added to either body moves every later offset, and
// the track lengths with it.
TEST(DumpListing, ListsEveryColumnOfAFormat1File) {
  std::vector<uint8_t> f = smf(1, 48, {conductor, piano});
  // A chunk of an unknown kind between the tracks is skipped.
  const std::vector<uint8_t> alien{'X', 'F', 'I', 'H', 0, 0, 0, 2, 'a', 'b'};
  // The insertion point is the 14 bytes of the file header, the 8 of the first chunk's head and
  // the 47 of the conductor body: 69, or 0x45. The ten alien bytes then push the second track to
  // 0x4f. The 47 must change with the length of the conductor body, or the chunk lands inside a
  // track.
  f.insert(f.begin() + 14 + 8 + 47, alien.begin(), alien.end());
  DumpResult r = dump(f);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // An offset points past the delta time, at the status byte, or at the first data byte under
  // running status: B0 stands at 0x64, but the next control change is listed at 0x68, where its
  // controller number is. Step 208 is 64 steps into the 6/8 bar that starts at 144; with eighths
  // of 24 steps that is two beats and 16 steps, so 2:3:16.
  EXPECT_EQ(r.out, R"(header: format 1, 2 tracks, division 48 ticks per quarter note
track 1: "MTrk" at byte 0xe, 47 bytes
  offset       step  bar:beat:step  ch  event
    0x17          0  1:1:0              track name "Conductor"
    0x24          0  1:1:0              tempo 120.00 BPM (500000 us per quarter)
    0x2b          0  1:1:0              time signature 3/4 (24 clocks per click, 8 32nds per quarter)
    0x34        144  2:1:0              time signature 6/8 (24 clocks per click, 8 32nds per quarter)
    0x3c        144  2:1:0              key signature Bb major (2 flats)
    0x42        144  2:1:0              end of track
chunk "XFIH" at byte 0x45, 2 bytes: skipped
track 2: "MTrk" at byte 0x4f, 59 bytes
  offset       step  bar:beat:step  ch  event
    0x58          0  1:1:0              track name "Pi\x81\"o"
    0x61          0  1:1:0          1   program change 5
    0x64          0  1:1:0          1   control change 101 (RPN MSB) 0
    0x68          0  1:1:0          1   control change 100 (RPN LSB) 0 (running status)
    0x6b          0  1:1:0          1   control change 6 (data entry MSB) 2 [RPN 0/0 pitch bend range] (running status)
    0x6e          0  1:1:0          1   note on c4 (60) velocity 100
    0x72         47  1:1:47         1   note on c4 (60) velocity 0 (note off) (running status)
    0x75         48  1:2:0          1   note on d4 (62) velocity 100 (running status)
    0x78         96  1:3:0          1   note off d4 (62) velocity 64
    0x7c         96  1:3:0          1   pitch bend 8192 (+0)
    0x80         96  1:3:0              exclusive F0 7E 7F 09 01 F7 (length 5)
    0x88        112  1:3:16         2   note on e4 (64) velocity 80
    0x8c        208  2:3:16         2   note on e4 (64) velocity 0 (note off) (running status)
    0x8f        208  2:3:16             end of track
)");
}

TEST(DumpListing, ListsAFormat0FileWithSeveralChannels) {
  // A merged file: texts, tempo and notes of two channels in one track; the
  // text between two notes of one channel makes the second spell its status.
  DumpResult r = dump(smf(0, 96,
                          {"00 FF 02 03 28 63 29 00 FF 51 03 0F 42 40 "
                           "00 90 3C 50 00 99 24 7F 60 89 24 00 00 FF 06 01 41 "
                           "00 90 3C 00 00 FF 2F 00"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("header: format 0, 1 track, division 96 ticks per quarter note\n"),
            std::string::npos);
  std::vector<ListedEvent> ev = listed_events(r.out);
  // The size is asserted before the rows are indexed, since reading past the end of the vector
  // would be undefined. The eight are two metas, three channel events, the marker, the closing
  // note and the end of track.
  ASSERT_EQ(ev.size(), 8u);
  EXPECT_EQ(ev[0].text, "copyright \"(c)\"");
  EXPECT_EQ(ev[1].text, "tempo 60.00 BPM (1000000 us per quarter)");
  // Channels are listed from 1, so the low nibble 9 of status 99 shows as 10.
  EXPECT_EQ(ev[3].channel, "10");
  EXPECT_EQ(ev[3].text, "note on c2 (36) velocity 127");
  // The delta 60 is 96 steps, one quarter at this division. With no time signature the bar is 4/4,
  // so the event falls on beat 2.
  EXPECT_EQ(ev[4].step, "96");
  EXPECT_EQ(ev[4].position, "1:2:0");
  EXPECT_EQ(ev[5].text, "marker \"A\"");
  EXPECT_EQ(ev[6].text, "note on c4 (60) velocity 0 (note off)");
}

// Each row is a track body; the row's event is its last one before the end
// of the track.
struct DescriptionCase {
  // Hex of the delta times and events without the end of track, which the test appends. Rows may
  // start with events that only set up state, such as the RPN selection before a data entry.
  const char* body;
  // Text of the channel column, empty for an event that belongs to no channel. The channel prefix
  // row fills it too: its data byte 09 gives 10.
  const char* channel;
  const char* text;
};

// Values here follow from the bytes. Pitch bend has its low seven bits first, so 7F 7F is 127 *
// 128 + 127 = 16383, or +8191 from the centre 8192. Tempo 07 B1 8A is 504202 us. The sharps byte
// of a key is signed, so FF is one flat. Metas of an unexpected length or value, such as a
// two-byte tempo, have rows of their own with their fallback text.
const DescriptionCase description_cases[] = {
    {"00 90 00 01", "1", "note on c-1 (0) velocity 1"},
    {"00 9F 7F 7F", "16", "note on g9 (127) velocity 127"},
    {"00 83 3D 40", "4", "note off c#4 (61) velocity 64"},
    {"00 90 46 64", "1", "note on a#4 (70) velocity 100"},
    {"00 A0 3C 1E", "1", "key pressure c4 (60) 30"},
    {"00 B0 00 01", "1", "control change 0 (bank select MSB) 1"},
    {"00 B0 01 10", "1", "control change 1 (modulation) 16"},
    {"00 B0 07 64", "1", "control change 7 (volume) 100"},
    {"00 B0 0A 40", "1", "control change 10 (pan) 64"},
    {"00 B0 0B 7F", "1", "control change 11 (expression) 127"},
    {"00 B0 20 02", "1", "control change 32 (bank select LSB) 2"},
    {"00 B0 40 7F", "1", "control change 64 (sustain) 127"},
    {"00 B0 5B 28", "1", "control change 91 (reverb) 40"},
    {"00 B0 03 05", "1", "control change 3 5"},
    {"00 B0 63 01 00 62 20 00 06 40", "1",
     "control change 6 (data entry MSB) 64 [NRPN 1/32] (running status)"},
    {"00 B0 65 00 00 64 01 00 26 05", "1",
     "control change 38 (data entry LSB) 5 [RPN 0/1 fine tuning] (running status)"},
    {"00 B0 64 00 00 06 02", "1", "control change 6 (data entry MSB) 2 [RPN ?/0] (running status)"},
    // The selection belongs to its channel; data entry before any is plain.
    {"00 B0 65 00 00 B1 06 02", "2", "control change 6 (data entry MSB) 2"},
    {"00 C0 05", "1", "program change 5"},
    {"00 D2 1E", "3", "channel pressure 30"},
    {"00 E0 00 00", "1", "pitch bend 0 (-8192)"},
    {"00 E0 7F 7F", "1", "pitch bend 16383 (+8191)"},
    {"00 FF 01 03 61 62 63", "", "text \"abc\""},
    {"00 FF 01 08 22 5C 09 0A 0D 01 E3 7F", "", "text \"\\\"\\\\\\t\\n\\r\\x01\\xE3\\x7F\""},
    {"00 FF 04 02 50 6E", "", "instrument name \"Pn\""},
    {"00 FF 05 00", "", "lyric \"\""},
    {"00 FF 07 01 41", "", "cue point \"A\""},
    {"00 FF 0A 01 41", "", "meta 0x0A \"A\""},
    {"00 FF 00 02 00 07", "", "sequence number 7"},
    {"00 FF 20 01 09", "10", "channel prefix"},
    {"00 FF 21 01 00", "", "port 0"},
    {"00 FF 51 03 07 B1 8A", "", "tempo 119.00 BPM (504202 us per quarter)"},
    {"00 FF 51 03 00 00 00", "", "tempo (0 us per quarter)"},
    {"00 FF 51 02 07 A1", "", "tempo (length 2) 07 A1"},
    {"00 FF 54 05 61 02 03 04 05", "", "SMPTE offset 01:02:03 frame 4.05 (30 fps)"},
    {"00 FF 58 04 03 03 18 08", "",
     "time signature 3/8 (24 clocks per click, 8 32nds per quarter)"},
    {"00 FF 58 04 06 00 18 08", "",
     "time signature 6/1 (24 clocks per click, 8 32nds per quarter)"},
    {"00 FF 58 02 05 28", "", "time signature 5/2^40"},
    {"00 FF 59 02 02 00", "", "key signature D major (2 sharps)"},
    {"00 FF 59 02 FF 01", "", "key signature d minor (1 flat)"},
    {"00 FF 59 02 00 00", "", "key signature C major (no sharps or flats)"},
    {"00 FF 59 02 09 00", "", "key signature 9 sharps, mode 0"},
    {"00 FF 7F 03 00 00 41", "", "sequencer specific 00 00 41"},
    {"00 FF 60 02 01 02", "", "meta 0x60 (length 2) 01 02"},
    {"00 F0 03 43 12 F7", "", "exclusive F0 43 12 F7 (length 3)"},
    {"00 F0 00", "", "exclusive F0 (length 0)"},
    {"00 F7 02 F3 01", "", "exclusive escape F3 01 (length 2)"},
};

TEST(DumpListing, DescribesEveryKindOfEvent) {
  for (const DescriptionCase& c : description_cases) {
    // Puts the row's bytes into any failure message, as all rows share one test.
    SCOPED_TRACE(c.body);
    DumpResult r = dump(smf(0, 48, {std::string(c.body) + " 00 FF 2F 00"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<ListedEvent> ev = listed_events(r.out);
    // Without this check a listing of fewer than two rows would make size() - 2 wrap around to a
    // huge index.
    ASSERT_GE(ev.size(), 2u);
    // The last row is the appended end of track, so the one before it is the event under test.
    const ListedEvent& e = ev[ev.size() - 2];
    EXPECT_EQ(e.channel, c.channel);
    EXPECT_EQ(e.text, c.text);
  }
}

TEST(DumpListing, NamesSmpteAndZeroDivisionsAndShowsNoBars) {
  // The high byte E7 is -25 as a signed byte, meaning 25 frames per second, and the low byte 28 is
  // 40 ticks per frame. Such steps measure time and not quarters, so there is no bar to name.
  DumpResult smpte = dump(smf(1, 0xE728, {"10 FF 2F 00"}));
  ASSERT_EQ(smpte.status, 0);
  EXPECT_NE(smpte.out.find("division SMPTE 25 frames per second, 40 ticks per frame\n"),
            std::string::npos);
  // at() throws on an empty listing, which fails the test, where [] would be undefined.
  EXPECT_EQ(listed_events(smpte.out).at(0).position, "-");
  // With 0 ticks per quarter a beat has no length to divide by, so the position is a dash here
  // too, and the file is still listed with status 0.
  DumpResult zero = dump(smf(1, 0, {"10 FF 2F 00"}));
  ASSERT_EQ(zero.status, 0);
  EXPECT_NE(zero.out.find("division 0 ticks per quarter note\n"), std::string::npos);
  EXPECT_EQ(listed_events(zero.out).at(0).position, "-");
}

TEST(DumpListing, ReportsBytesAfterTheLastTrack) {
  std::vector<uint8_t> f = smf(0, 48, {"00 FF 2F 00"});
  // Three bytes are too few for the 8-byte head of another chunk. They are reported in the listing
  // and leave the status at 0.
  f.insert(f.end(), {1, 2, 3});
  DumpResult r = dump(f);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n3 bytes after the last track: not read\n"), std::string::npos);
}

}  // namespace
}  // namespace dump_test
