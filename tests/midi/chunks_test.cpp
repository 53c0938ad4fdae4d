/*
 * Checks the byte layout of a MIDI file's frame: the file header, a track chunk with its length
 * field, and the fixed start of the conductor track. A track is opened with begin_track, filled,
 * then closed with end_track, which uses the position handed out at the start to fill in the
 * length. Expected streams are compared as hexadecimal text.
 */
#include "midi/chunks.h"

#include <gtest/gtest.h>

#include "midi/conductor.h"
#include "stream_hex.h"

namespace kantel {
namespace {

TEST(Chunks, HeaderCarriesFormatPlaceholderCountAndDivision) {
  struct Case {
    int format;
    int16_t timebase;
    const char* bytes;
  } cases[] = {
      {1, 48, "4D 54 68 64 00 00 00 06 00 01 00 01 00 30"},
      {0, 480, "4D 54 68 64 00 00 00 06 00 00 00 01 01 E0"},
  };
  for (const Case& c : cases) {
    MFilePtr f = mf_open_mem();
    // 11 is the offset of the track count's low byte: four bytes of "MThd", four of length, two of
    // format, then the count at 10 and 11.
    EXPECT_EQ(begin_smf(*f, c.format, c.timebase), 11);
    EXPECT_EQ(stream_hex(*f), c.bytes);
  }
}

TEST(Chunks, EmptyTrackHasLengthFour) {
  WriterFixture f;
  mf_putc(0x55, *f.fp);
  int32_t len_pos = -1;
  begin_track(f.w, *f.fp, len_pos);
  EXPECT_EQ(len_pos, 5);
  EXPECT_EQ(f.w.last_delta_pos, 9);
  EXPECT_EQ(f.w.last_delta, 0);
  end_track(*f.fp, len_pos);
  EXPECT_EQ(f.bytes(), "55 4D 54 72 6B 00 00 00 04 00 FF 2F 00");
  EXPECT_EQ(mf_pos(*f.fp), 13);
}

TEST(Chunks, LengthCountsUpToTheEndEvenAfterAShrunkDelta) {
  WriterFixture f;
  int32_t len_pos;
  begin_track(f.w, *f.fp, len_pos);
  note_on(f.w, 60, 100);
  put_delta(f.w, *f.fp, 16384);
  // The track's end comes right after the note on: three bytes are left over
  // and the end of track covers them.
  withdraw_delta(f.w, *f.fp);
  // The one-byte 00 lands at offset 12, where 81 80 00 stood, and the end event covers offsets 13
  // to 15. The length is then 16 - 8 = 8.
  put_delta(f.w, *f.fp, 0);
  end_track(*f.fp, len_pos);
  EXPECT_EQ(f.bytes(), "4D 54 72 6B 00 00 00 08 00 90 3C 64 00 FF 2F 00");
  EXPECT_EQ(mf_pos(*f.fp), static_cast<int32_t>(mf_size(*f.fp)));
}

TEST(Chunks, ConductorHeadWithTitleAndCopyright) {
  std::string x200;
  for (int i = 0; i < 200; ++i)
    x200 += " 78";
  struct Case {
    std::optional<std::string> title;
    std::optional<std::string> copyright;
    std::string bytes;
  } cases[] = {
      {std::nullopt, std::nullopt, "FF 03 00 00 FF 02 00"},
      {"", "", "FF 03 00 00 FF 02 00"},
      {"ab", "(c)", "FF 03 02 61 62 00 FF 02 03 28 63 29"},
      {std::string(200, 'x'), std::nullopt, "FF 03 81 48" + x200 + " 00 FF 02 00"},
  };
  for (const Case& c : cases) {
    MFilePtr f = mf_open_mem();
    begin_conductor(*f, c.title, c.copyright);
    EXPECT_EQ(stream_hex(*f), c.bytes);
  }
}

TEST(Chunks, EmptyScoreGivesHeaderAndBareConductorTrack) {
  WriterFixture f;
  MFile& out = *f.fp;
  begin_smf(out, 1, 48);
  int32_t cond_len_pos;
  begin_track(f.w, out, cond_len_pos);
  begin_conductor(out, std::nullopt, std::nullopt);
  EXPECT_FALSE(cond_write(f.cond, f.w, out, 100));
  end_track(out, cond_len_pos);
  EXPECT_EQ(f.bytes(),
            "4D 54 68 64 00 00 00 06 00 01 00 01 00 30 "
            "4D 54 72 6B 00 00 00 0C 00 FF 03 00 00 FF 02 00 00 FF 2F 00");
}

}  // namespace
}  // namespace kantel
