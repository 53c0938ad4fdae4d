/*
 * Merges format 1 tracks into one format 0 track with to_format0 and compares the result as hex.
 * Format1 writes event strings into two streams, notes where each track's events begin and runs
 * the merge; merged_events checks the file header and chunk length, then hands back the event
 * bytes alone. The writer is bound to a throwing sink before any merge, so a failure arrives as a
 * Reported exception.
 */
#include "midi/format0.h"

#include <gtest/gtest.h>

#include "midi/chunks.h"
#include "stream_hex.h"

namespace kantel {
namespace {

using kantel_test::unhex;

// Format 1 data as the driver leaves it: the header and the conductor track
// (track 0) in output, every other track chunk in tracks, each track's first
// delta recorded in track_start.
struct Format1 {
  MFilePtr output = mf_open_mem();
  MFilePtr tracks = mf_open_mem();
  std::array<int32_t, 64> track_start{};
  ThrowingSink sink;
  // The constructor stores the address of this object's own sink in w, so a Format1 must stay
  // where it was built.
  EventWriter w;

  // At most 64 chunks fit, one track_start slot each. Each chunk length counts the bytes given, so
  // a truncated event string still has a matching length.
  explicit Format1(const std::vector<std::string>& chunks) {
    w.failures = &sink;
    begin_smf(*output, 1, 48);
    for (size_t i = 0; i < chunks.size(); ++i) {
      MFile& f = i == 0 ? *output : *tracks;
      for (char c : std::string("MTrk"))
        mf_putc(c, f);
      std::vector<uint8_t> events = unhex(chunks[i]);
      for (int shift = 24; shift >= 0; shift -= 8)
        mf_putc((events.size() >> shift) & 0xFF, f);
      // Taken after the eight bytes of chunk name and length, so the merge begins at a delta time;
      // for track 1 that is offset 8.
      track_start[i] = mf_pos(f);
      for (uint8_t b : events)
        mf_putc(b, f);
    }
  }

  MFilePtr merge(int16_t ntracks) {
    return to_format0({output.get(), tracks.get(), &track_start, ntracks, 48}, w);
  }
};

// The events of the merged track, after checking the header and the chunk length.
std::string merged_events(const std::vector<std::string>& tracks) {
  Format1 data(tracks);
  MFilePtr merged = data.merge(static_cast<int16_t>(tracks.size()));
  std::string all = stream_hex(*merged);
  const std::string header = "4D 54 68 64 00 00 00 06 00 00 00 01 00 30 4D 54 72 6B ";
  EXPECT_EQ(all.substr(0, header.size()), header);
  std::vector<uint8_t> bytes = unhex(all);
  // The length is big-endian. The 22 bytes outside it are 14 of file header and 8 of chunk name
  // and length.
  size_t length = (bytes[18] << 24) | (bytes[19] << 16) | (bytes[20] << 8) | bytes[21];
  EXPECT_EQ(length, bytes.size() - 22);
  // A byte takes three characters with its space, so the length takes 12. A stream of just 22
  // bytes has 65 characters, and substr from 66 would throw.
  return all.size() > header.size() + 12 ? all.substr(header.size() + 12) : "";
}

const std::string kConductor = "00 FF 51 03 07 A1 20 00 FF 2F 00";  // t120 at step 0

TEST(Format0, MergesByTime) {
  // Lengths use seven bits per byte: 81 48 is 128 + 72 = 200, and 81 02 below is 130.
  std::string sysex = "F0 81 48";
  for (int i = 0; i < 200; ++i)
    sysex += " 11";
  std::string text130 = "FF 01 81 02";
  for (int i = 0; i < 130; ++i)
    text130 += " 41";
  // In the early-end case the first note stops at step 48 and its track ends at 96, while the
  // other note stops at 192. The last delta is therefore 192 - 48 = 144, written 81 10. In the
  // pending-times case the notes lie at 100,000,000 and 150,000,000 steps, so the second delta is
  // 50,000,000, written 97 EB E1 00.
  struct Case {
    const char* what;
    std::vector<std::string> tracks;
    std::string merged;
  } cases[] = {
      {"the conductor track alone",
       {"00 FF 03 01 41 00 FF 02 00 00 FF 51 03 07 A1 20 00 FF 58 04 04 02 18 08 00 FF 2F 00"},
       "00 FF 03 01 41 00 FF 02 00 00 FF 51 03 07 A1 20 00 FF 58 04 04 02 18 08 00 FF 2F 00"},
      {"at one step the lower track comes first",
       {kConductor, "00 90 3C 64 18 80 3C 00 00 FF 2F 00", "00 90 40 64 18 80 40 00 00 FF 2F 00"},
       "00 FF 51 03 07 A1 20 00 90 3C 64 00 90 40 64 18 80 3C 00 00 80 40 00 00 FF 2F 00"},
      {"a track that ends early passes its last delta on",
       {kConductor, "00 90 3C 64 30 80 3C 00 30 FF 2F 00",
        "00 90 40 64 81 40 80 40 00 00 FF 2F 00"},
       "00 FF 51 03 07 A1 20 00 90 3C 64 00 90 40 64 30 80 3C 00 81 10 80 40 00 00 FF 2F 00"},
      {"running status is spelled out, also across a meta event",
       {kConductor,
        "00 90 3C 64 00 40 64 00 C0 05 00 06 00 D0 10 00 FF 01 01 41 00 11 00 FF 2F 00"},
       "00 FF 51 03 07 A1 20 00 90 3C 64 00 90 40 64 00 C0 05 00 C0 06 00 D0 10 00 "
       "FF 01 01 41 00 D0 11 00 FF 2F 00"},
      {"exclusive and long meta events are copied whole",
       {kConductor, "00 " + sysex + " 00 F7 02 01 02 00 " + text130 + " 00 FF 2F 00"},
       "00 FF 51 03 07 A1 20 00 " + sysex + " 00 F7 02 01 02 00 " + text130 + " 00 FF 2F 00"},
      {"the time after the last event is not kept",
       {kConductor, "00 90 3C 64 87 40 80 3C 00 87 40 FF 2F 00"},
       "00 FF 51 03 07 A1 20 00 90 3C 64 87 40 80 3C 00 00 FF 2F 00"},
      {"pending times of 99,999,999 steps and more are merged in order",
       {"00 FF 2F 00", "AF D7 C2 00 90 3C 64 00 FF 2F 00", "C7 C3 A3 00 90 40 64 00 FF 2F 00"},
       "AF D7 C2 00 90 3C 64 97 EB E1 00 90 40 64 00 FF 2F 00"},
      {"tracks ending at the same step",
       {"00 FF 2F 00", "10 FF 2F 00", "10 FF 2F 00"},
       "00 FF 2F 00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(merged_events(c.tracks), c.merged) << c.what;
}

// stream_hex reads the buffer up to its end and ignores the read position, so the merge may move
// positions but not change bytes.
TEST(Format0, ConsumesTheReadOffsetsOnly) {
  Format1 data({kConductor, "00 90 3C 64 00 FF 2F 00"});
  const std::string out_before = stream_hex(*data.output);
  const std::string tracks_before = stream_hex(*data.tracks);
  data.merge(2);
  EXPECT_EQ(stream_hex(*data.output), out_before);
  EXPECT_EQ(stream_hex(*data.tracks), tracks_before);
}

// The reported value depends on the failure: 0 when the data runs out, the offending byte for an
// abnormal code, and the length byte of an end-of-track event when it is not 0.
TEST(Format0, UnexpectedDataStopsTheRun) {
  constexpr MidiFailure no_end = MidiFailure::merge_no_track_end;
  constexpr MidiFailure code = MidiFailure::merge_abnormal_code;
  constexpr MidiFailure bad_end = MidiFailure::merge_abnormal_end;
  struct Case {
    std::vector<std::string> tracks;
    MidiFailure failure;
    int32_t value;
  } cases[] = {
      {{kConductor, "00 90 3C 64 00"}, no_end, 0},
      {{kConductor, "00 90 3C"}, no_end, 0},  // inside an event
      {{"00 FF 51 03 07"}, no_end, 0},
      {{"00 FF 2F"}, no_end, 0},
      {{kConductor, "00 F1 00 00 FF 2F 00"}, code, 0xF1},
      {{kConductor, "00 F8 00 FF 2F 00"}, code, 0xF8},
      {{kConductor, "00 FE 00 FF 2F 00"}, code, 0xFE},
      {{kConductor, "00 3C 64 00 FF 2F 00"}, code, 0x3C},  // data before any status
      {{"00 FF 2F 01 00"}, bad_end, 1},
      {{kConductor, "00 FF 2F 1A"}, bad_end, 0x1A},
  };
  for (const Case& c : cases) {
    Format1 data(c.tracks);
    try {
      data.merge(static_cast<int16_t>(c.tracks.size()));
      ADD_FAILURE() << "no error for " << c.tracks.back();
    } catch (const Reported& r) {
      EXPECT_EQ(r.failure, c.failure) << c.tracks.back();
      EXPECT_EQ(r.value, c.value) << c.tracks.back();
    }
  }
}

}  // namespace
}  // namespace kantel
