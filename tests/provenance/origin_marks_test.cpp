// The packed marks must answer every offset as a plain list of marks does:
// the same marks dropped when the stream goes back, the same origin for each
// offset, whether a cursor starts at the beginning or in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "provenance/origin_marks.h"

namespace kantel {
namespace {

// The meaning of the marks, in the plainest form.
struct PlainMarks {
  struct Mark {
    uint32_t offset, origin;
  };
  std::vector<Mark> marks;
  void mark(uint32_t offset, uint32_t origin) {
    while (!marks.empty() && marks.back().offset >= offset)
      marks.pop_back();
    if (marks.empty() || marks.back().origin != origin) marks.push_back({offset, origin});
  }
  uint32_t at(uint32_t offset) const {
    auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                  [](uint32_t a, const Mark& m) { return a < m.offset; });
    return after == marks.begin() ? kOriginNone : (after - 1)->origin;
  }
};

// A stream written forward with some steps back, commands of the text and
// of macros (origins far apart), long events and repeated origins.
void write_stream(uint32_t seed, OriginMarks& packed, PlainMarks& plain, uint32_t& end) {
  std::mt19937 rng(seed);
  uint32_t offset = 10, text = 3;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t kind = rng() % 20;
    uint32_t origin;
    if (kind == 0) {
      origin = 0x80000000u + rng() % 50;  // a macro's command
    } else if (kind == 1) {
      origin = kOriginNone;
    } else if (kind == 2) {
      text += 400000;  // far on in the text
      origin = text;
    } else if (kind == 3 && text > 500) {
      text -= 300;  // a loop's later pass
      origin = text;
    } else {
      text += rng() % 4;
      origin = text;
    }
    const uint32_t back = rng() % 10 == 0 ? rng() % 12 : 0;
    offset = offset > back ? offset - back : 0;
    packed.mark(offset, origin);
    plain.mark(offset, origin);
    offset += rng() % 7 == 0 ? 5000 + rng() % 3000 : rng() % 9;
  }
  end = offset + 10;
}

TEST(OriginMarks, AnswerAsThePlainListDoes) {
  for (uint32_t seed : {1u, 2u, 3u, 77u}) {
    OriginMarks packed;
    PlainMarks plain;
    uint32_t end = 0;
    write_stream(seed, packed, plain, end);
    packed.flush();
    ASSERT_EQ(packed.size(), plain.marks.size()) << "seed " << seed;
    ASSERT_GT(plain.marks.size(), 2048u) << "the cursors must start past checkpoints";
    // From the start, every offset in order; then from points in the middle.
    std::vector<uint32_t> starts = {0, plain.marks[1500].offset, plain.marks[1500].offset + 1,
                                    plain.marks[2100].offset - 1, end};
    // Around every mark, where the answer changes.
    std::vector<uint32_t> asked;
    for (const PlainMarks::Mark& m : plain.marks)
      for (uint32_t at : {m.offset - 1, m.offset, m.offset + 1, m.offset + 40})
        asked.push_back(at);
    std::sort(asked.begin(), asked.end());
    for (uint32_t start : starts) {
      OriginMarks::Cursor cursor(packed);
      for (uint32_t at : asked) {
        if (at < start) continue;
        ASSERT_EQ(cursor.at(at), plain.at(at))
            << "seed " << seed << " start " << start << " at " << at;
      }
    }
  }
}

// Checks cursors that start at many places against the plain list.
void expect_same_answers(OriginMarks& packed, const PlainMarks& plain, size_t start_every) {
  packed.flush();
  ASSERT_EQ(packed.size(), plain.marks.size());
  for (size_t s = 0; s < plain.marks.size(); s += start_every) {
    const uint32_t start = plain.marks[s].offset;
    OriginMarks::Cursor cursor(packed);
    for (size_t m = s; m < std::min(plain.marks.size(), s + 64); ++m)
      for (uint32_t at : {plain.marks[m].offset, plain.marks[m].offset + 1}) {
        if (at < start) continue;
        ASSERT_EQ(cursor.at(at), plain.at(at)) << "start " << start << " at " << at;
      }
  }
}

TEST(OriginMarks, StepsBackOverACheckpointDropIt) {
  // The stream goes back over several marks right where checkpoints fall
  // (every 1024th mark), by plain and by escaped marks, and is written on
  // with other origins: a checkpoint left behind by a mark taken back would
  // send a cursor that starts after it into the wrong words.
  for (uint32_t seed : {5u, 6u, 7u}) {
    std::mt19937 rng(seed);
    OriginMarks packed;
    PlainMarks plain;
    uint32_t offset = 4, origin = 500;
    for (int i = 0; i < 9000; ++i) {
      const bool near_checkpoint = plain.marks.size() % 1024 < 6 || plain.marks.size() % 1024 > 1020;
      if (near_checkpoint && rng() % 3 == 0 && offset > 40) offset -= 1 + rng() % 40;
      origin = rng() % 11 == 0 ? origin + 300000 : origin + 1 + rng() % 3;  // some escaped
      packed.mark(offset, origin);
      plain.mark(offset, origin);
      offset += 1 + rng() % 5;
    }
    SCOPED_TRACE(seed);
    expect_same_answers(packed, plain, 7);
  }
}

TEST(OriginMarks, TakenBackToNothingStartAfresh) {
  OriginMarks marks;
  marks.mark(100, 7);
  marks.mark(5000000, 0x80000001u);  // escaped: too far on, and an origin far away
  marks.mark(50, 9);                 // the stream went back before both
  EXPECT_EQ(marks.size(), 1u);
  marks.mark(60, 9);  // the same origin: no new mark
  marks.mark(70, 4);
  EXPECT_EQ(marks.size(), 2u);
  marks.flush();
  OriginMarks::Cursor cursor(marks);
  EXPECT_EQ(cursor.at(49), kOriginNone);
  EXPECT_EQ(cursor.at(50), 9u);
  EXPECT_EQ(cursor.at(69), 9u);
  EXPECT_EQ(cursor.at(70), 4u);
  EXPECT_EQ(cursor.at(5000000), 4u);
}

// The marks of a run of commands are made some at a time: each batch must
// leave the words, the count and the answers that one mark after another
// leaves, whatever the batch holds (marks that go back or stay, origins that
// repeat or lie far off) and wherever it meets a checkpoint or the end of
// the room.
TEST(OriginMarks, MarksInBatchesAreMarksOneByOne) {
  for (uint32_t seed : {21u, 22u, 23u}) {
    std::mt19937 rng(seed);
    std::vector<OriginMarks::Mark> sequence;
    uint32_t offset = 4, origin = 500;
    for (int i = 0; i < 7000; ++i) {
      const uint32_t kind = rng() % 40;
      if (kind == 0 && offset > 20) offset -= 1 + rng() % 20;  // the stream went back
      if (kind == 1) offset += 5000;                           // too far for a word
      if (kind == 2) origin += 300000;                         // a turn too far for a word
      if (kind == 3) origin = 0x80000000u + rng() % 50;        // a macro's command
      if (kind > 5) origin += 1 + rng() % 3;  // the run's next command (kind 4, 5: the same)
      sequence.push_back({offset, origin});
      offset += rng() % 6 == 0 ? 0 : 1 + rng() % 8;  // some commands write nothing
    }
    OriginMarks one_by_one, batched;
    PlainMarks plain;
    for (const OriginMarks::Mark& m : sequence) {
      one_by_one.mark(m.offset, m.origin);
      plain.mark(m.offset, m.origin);
    }
    for (size_t i = 0; i < sequence.size();) {
      const size_t n = std::min<size_t>(sequence.size() - i, rng() % 70);
      batched.mark_each(sequence.data() + i, n);
      i += n;
    }
    SCOPED_TRACE(seed);
    ASSERT_EQ(batched.size(), one_by_one.size());
    one_by_one.flush();
    batched.flush();
    ASSERT_EQ(batched.word_count(), one_by_one.word_count());
    for (size_t w = 0; w < one_by_one.word_count(); ++w)
      ASSERT_EQ(batched.words()[w], one_by_one.words()[w]) << "word " << w;
    expect_same_answers(batched, plain, 5);
  }
}

// A reader on another thread copies the words of the marks before a floor
// the stream can no longer go back past, and reads them on as more come.
// Those words must never change after (the marks at the floor and beyond
// may still be taken back), and read together with the later words they
// must answer as the plain list does at the end.
TEST(OriginMarks, WordsBeforeAFloorStayAsTheyAre) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    std::mt19937 rng(seed);
    OriginMarks packed;
    PlainMarks plain;
    std::vector<uint32_t> copied;  // what the reader has of the words
    uint32_t offset = 4, origin = 500, floor = 0;
    for (int i = 0; i < 6000; ++i) {
      if (i % 97 == 0) {
        // The stream's pending delta begins a little before where it stands.
        floor = std::max<uint32_t>(floor, offset > 3 ? offset - rng() % 4 : 0);
        packed.flush();
        const size_t n = packed.words_before(floor);
        ASSERT_GE(n, copied.size()) << "seed " << seed << " mark " << i;
        for (size_t w = 0; w < copied.size(); ++w)
          ASSERT_EQ(packed.words()[w], copied[w]) << "seed " << seed << " word " << w;
        copied.assign(packed.words(), packed.words() + n);
      }
      // Back over the last few marks (never past the floor), escaped origins,
      // commands that write nothing (the next mark at the same offset).
      if (rng() % 5 == 0) offset = std::max<uint32_t>(floor, offset > 6 ? offset - rng() % 6 : 0);
      origin = rng() % 13 == 0 ? origin + 400000 : origin + rng() % 3;
      packed.mark(offset, origin);
      plain.mark(offset, origin);
      offset += rng() % 3 == 0 ? 0 : 1 + rng() % 4;
    }
    packed.flush();
    for (size_t w = 0; w < copied.size(); ++w)
      ASSERT_EQ(packed.words()[w], copied[w]) << "seed " << seed << " word " << w;
    // The copy covers every offset before the last floor.
    OriginMarks::Cursor cursor;
    cursor.renew(copied.data(), copied.size());
    for (uint32_t at = 0; at < floor; ++at)
      ASSERT_EQ(cursor.at(at), plain.at(at)) << "seed " << seed << " at " << at;
  }
}

// The words a reader has copied may be dropped by the writer, which goes on
// in the first words of its block: the copies and the words left at the end
// must be the words of marks that never dropped any, through steps back,
// escaped marks and checkpoints.
TEST(OriginMarks, WordsDroppedOnceCopiedLeaveTheSameWords) {
  for (uint32_t seed : {31u, 32u}) {
    std::mt19937 rng(seed);
    OriginMarks dropping, keeping;
    PlainMarks plain;
    std::vector<uint32_t> copied;  // every word the reader was handed
    uint32_t offset = 4, origin = 500, floor = 0;
    for (int i = 0; i < 6000; ++i) {
      if (i % 89 == 0) {
        floor = std::max<uint32_t>(floor, offset > 3 ? offset - rng() % 4 : 0);
        dropping.flush();
        const size_t n = dropping.words_before(floor);
        copied.insert(copied.end(), dropping.words(), dropping.words() + n);
        dropping.drop_words(n);
      }
      if (rng() % 5 == 0) offset = std::max<uint32_t>(floor, offset > 6 ? offset - rng() % 6 : 0);
      origin = rng() % 13 == 0 ? origin + 400000 : origin + rng() % 3;
      for (OriginMarks* marks : {&dropping, &keeping})
        marks->mark(offset, origin);
      plain.mark(offset, origin);
      offset += rng() % 3 == 0 ? 0 : 1 + rng() % 4;
    }
    dropping.flush();
    keeping.flush();
    copied.insert(copied.end(), dropping.words(), dropping.words() + dropping.word_count());
    SCOPED_TRACE(seed);
    ASSERT_EQ(copied.size(), keeping.word_count());
    for (size_t w = 0; w < copied.size(); ++w)
      ASSERT_EQ(copied[w], keeping.words()[w]) << "word " << w;
    ASSERT_EQ(dropping.size(), keeping.size());
    OriginMarks::Cursor cursor;
    cursor.renew(copied.data(), copied.size());
    for (uint32_t at = 0; at < offset + 10; ++at)
      ASSERT_EQ(cursor.at(at), plain.at(at)) << "at " << at;
  }
}

}  // namespace
}  // namespace kantel
