#include "midi/event_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "midi/ctl_kind.h"
#include "stream_hex.h"

namespace kantel {
namespace {

// A delta is written in groups of seven bits, highest first, with the top bit set on all but the
// last byte: 128 is 81 00. Four groups hold at most 268435455.
TEST(Delta, EncodesEveryLengthOfQuantity) {
  struct Case {
    int32_t d;
    const char* bytes;
  } cases[] = {
      {0, "00"},
      {127, "7F"},
      {128, "81 00"},
      {16383, "FF 7F"},
      {16384, "81 80 00"},
      {2097151, "FF FF 7F"},
      {2097152, "81 80 80 00"},
      {268435455, "FF FF FF 7F"},
  };
  for (const Case& c : cases) {
    WriterFixture f;
    f.w.cur_step = 10;
    // A byte ahead of the delta makes its position 1, so a position that was simply left at 0
    // would show.
    mf_putc(0x42, *f.fp);
    put_delta(f.w, *f.fp, c.d);
    EXPECT_EQ(f.bytes(), std::string("42 ") + c.bytes) << c.d;
    EXPECT_EQ(f.w.cur_step, 10 + c.d) << c.d;
    EXPECT_EQ(f.w.last_delta, c.d) << c.d;
    EXPECT_EQ(f.w.last_delta_pos, 1) << c.d;
  }
}

TEST(Delta, OutOfRangeStopsTheRunAndWritesNothing) {
  // A delta alone, and a queued step's delta with its event in one claim.
  using Put = void (*)(EventWriter&, int32_t);
  const Put writers[] = {
      [](EventWriter& w, int32_t d) { put_delta(w, *w.fp, d); },
      [](EventWriter& w, int32_t d) { put_delta_kind_raw<kind_pan>(w, d, 64); },
  };
  for (Put put : writers) {
    for (int32_t d : {-1, -200, 268435456, INT32_MAX}) {
      WriterFixture f;
      put_delta(f.w, *f.fp, 5);
      try {
        put(f.w, d);
        ADD_FAILURE() << d << " was written";
      } catch (const Reported& r) {
        EXPECT_EQ(r.failure, MidiFailure::delta_out_of_range);
        EXPECT_EQ(r.value, d);
      }
      EXPECT_EQ(f.bytes(), "05");
      EXPECT_EQ(f.w.cur_step, 5);
      EXPECT_EQ(f.w.last_delta_pos, 0);
    }
  }
}

TEST(Delta, WithdrawAndRewriteLongerAndShorter) {
  WriterFixture f;
  mf_putc(0x11, *f.fp);
  put_delta(f.w, *f.fp, 0);
  // The step is set by hand to show that withdrawing takes off only the delta's own value: 96 - 0
  // + 200 = 296, and later 296 - 200 = 96.
  f.w.cur_step = 96;
  // Letting 200 steps pass: 81 48 replaces 00.
  int32_t back = withdraw_delta(f.w, *f.fp);
  EXPECT_EQ(back, 0);
  put_delta(f.w, *f.fp, back + 200);
  EXPECT_EQ(f.bytes(), "11 81 48");
  EXPECT_EQ(f.w.cur_step, 296);
  // Shrinking it again: the next event overwrites the byte left over.
  back = withdraw_delta(f.w, *f.fp);
  EXPECT_EQ(back, 200);
  EXPECT_EQ(f.w.cur_step, 96);
  // Position 1 now holds 05, but the old 48 still stands at position 2 until note_on puts its
  // status there. A shortened delta must therefore be followed by another write before the track
  // is complete.
  put_delta(f.w, *f.fp, 5);
  note_on(f.w, 60, 100);
  put_delta(f.w, *f.fp, 0);
  EXPECT_EQ(f.bytes(), "11 05 90 3C 64 00");
  EXPECT_EQ(f.w.cur_step, 101);
}

// Runs a sequence of writer calls on a fresh track and gives the bytes.
struct Sequence {
  // Shown on failure, since the lambda itself cannot be printed.
  const char* what;
  std::function<void(EventWriter&)> calls;
  const char* bytes;
};

void expect_sequences(const std::vector<Sequence>& cases) {
  for (const Sequence& c : cases) {
    WriterFixture f;
    c.calls(f.w);
    EXPECT_EQ(f.bytes(), c.bytes) << c.what;
  }
}

TEST(EventWriter, RunningStatus) {
  expect_sequences({
      {"note on after a control change carries its status, the second does not",
       [](EventWriter& w) {
         // put_cc has already written the 00 in front of the next event, so note_on follows
         // directly. After note_on the caller has to put the delta itself.
         put_cc(w, 7, 100);
         note_on(w, 60, 100);
         put_delta(w, *w.fp, 0);
         note_on(w, 64, 90);
       },
       "B0 07 64 00 90 3C 64 00 40 5A"},
      {"a meta event in between brings the status back",
       [](EventWriter& w) {
         put_cc(w, 64, 127);
         mf_putc(0xFF, *w.fp);  // a text event written by the text commands
         mf_putc(0x01, *w.fp);
         mf_putc(0x00, *w.fp);
         // A meta event ends running status. Without this call the writer would still count on B0
         // and send the last controller as a bare 40 00.
         forget_status(w);
         put_delta(w, *w.fp, 0);
         put_cc(w, 64, 0);
       },
       "B0 40 7F 00 FF 01 00 00 B0 40 00 00"},
      {"a change of channel brings the status back",
       [](EventWriter& w) {
         note_on(w, 60, 100);
         w.channel = 3;
         // The running status holds the message kind without the channel. Setting the channel
         // alone would leave note_on thinking its status was already sent, and the note would
         // sound on the old channel.
         reset_writer(w);
         note_on(w, 60, 100);
         note_off(w, 60, 0);
       },
       "90 3C 64 93 3C 64 83 3C 00"},
      {"each message kind has its own status and data bytes",
       [](EventWriter& w) {
         poly_press(w, 60, 5);
         // The low seven bits go first: 8192 is 64 * 128 + 0, sent as 00 40.
         bend_raw(w, 8192);
         bend_raw(w, 16383);
         press_raw(w, 7);
         program_change(w, 3, false);
         program_change(w, 4, false);
       },
       "A0 3C 05 E0 00 40 7F 7F D0 07 C0 03 04"},
      {"the program change of a restore always carries its status",
       [](EventWriter& w) {
         program_change(w, 3, false);
         // The last argument forces the status byte out even where running status would cover it.
         // Later program changes can rely on it again, as the bare 05 shows.
         program_change(w, 4, true);
         program_change(w, 5, false);
       },
       "C0 03 C0 04 05"},
  });
}

TEST(EventWriter, ControllerAndBendCaches) {
  expect_sequences({
      {"a repeated volume is sent once",
       [](EventWriter& w) {
         // The repeated call leaves out its delta along with its message, so a dropped value adds
         // no bytes at all.
         put_cc(w, 7, 100);
         put_cc(w, 7, 100);
       },
       "B0 07 64 00"},
      {"after a change of channel it is sent again",
       [](EventWriter& w) {
         put_cc(w, 7, 100);
         w.channel = 1;
         reset_writer(w);
         put_cc(w, 7, 100);
       },
       "B0 07 64 00 B1 07 64 00"},
      {"modulation, pan and expression are cached each on its own",
       [](EventWriter& w) {
         for (int c : {1, 10, 11, 1, 10, 11})
           put_cc(w, c, 64);
         put_cc(w, 10, 65);
       },
       "B0 01 40 00 0A 40 00 0B 40 00 0A 41 00"},
      {"controllers without a cache are always sent",
       [](EventWriter& w) {
         put_cc(w, 64, 127);
         put_cc(w, 64, 127);
       },
       "B0 40 7F 00 40 7F 00"},
      {"a reset of the caches lets the same values through again",
       [](EventWriter& w) {
         put_cc(w, 7, 100);
         put_bend(w, 8192);
         // Controller -1 stands for all cached controllers. The bend has a cache of its own and
         // needs its own reset, with -1 as the value.
         cc_changed(w, -1, 0);
         bend_changed(w, -1);
         put_cc(w, 7, 100);
         put_bend(w, 8192);
       },
       "B0 07 64 00 E0 00 40 00 B0 07 64 00 E0 00 40 00"},
      {"the value -1 changes nothing, not even with the reset controller",
       [](EventWriter& w) {
         put_cc(w, 7, 100);
         // A value of -1 is turned away before the controller is looked at, so the cached volume
         // survives and the second 100 stays silent.
         EXPECT_FALSE(cc_changed(w, -1, -1));
         EXPECT_FALSE(cc_changed(w, 7, -1));
         put_cc(w, 7, 100);
       },
       "B0 07 64 00"},
      {"a repeated bend is sent once, a new one again",
       [](EventWriter& w) {
         put_bend(w, 100);
         put_bend(w, 100);
         put_bend(w, 101);
       },
       "E0 64 00 00 65 00 00"},
      {"channel pressure has no cache",
       [](EventWriter& w) {
         put_press(w, 9);
         put_press(w, 9);
       },
       "D0 09 00 09 00"},
  });
}

// The put_ writers obey the mute flag and must leave their caches alone while it is set, because a
// cache stands for what was really sent. If the muted volume 100 were remembered, a real 100 after
// the mute would be held back. note_on does not look at the flag.
TEST(EventWriter, MuteSilencesTheTestingWritersOnly) {
  WriterFixture f;
  put_cc(f.w, 7, 90);
  put_bend(f.w, 300);
  put_rpn(f.w, 0, 0, 2);
  const std::string before = f.bytes();
  f.w.mute = 1;
  put_cc(f.w, 7, 100);
  put_cc(f.w, 64, 1);
  put_bend(f.w, 200);
  put_rpn(f.w, 0, 1, 64);
  put_nrpn(f.w, 1, 32, 5);
  put_press(f.w, 9);
  put_kind(f.w, kind_pan, 3);
  EXPECT_EQ(f.bytes(), before);
  EXPECT_EQ(f.w.last_volume, 90);
  EXPECT_EQ(f.w.last_pan, -1);
  EXPECT_EQ(f.w.last_bend, 300);
  // Still the selection of RPN 0/0, not the 1 that the muted 0/1 would have stored.
  EXPECT_EQ(f.w.last_rpn, 0);
  EXPECT_EQ(f.w.last_nrpn, -1);
  note_on(f.w, 60, 1);
  EXPECT_EQ(f.bytes(), before + " 90 3C 01");
  // Back on, the cached values still describe what was sent.
  f.w.mute = 0;
  // Volume 90 was the last one sent, so nothing is written here. The bend differs from 300 and
  // goes out as 200 = 1 * 128 + 72, bytes 48 01.
  put_cc(f.w, 7, 90);
  put_bend(f.w, 200);
  EXPECT_EQ(f.bytes(), before + " 90 3C 01 E0 48 01 00");
}

// Selecting takes two controllers, 101 and 100 for an RPN or 99 and 98 for an NRPN, and is skipped
// while the same parameter is still selected; the data on controller 6 is never skipped. Choosing
// one sort forgets the other. The pair 255/255 makes 65535, which in 16 bits would equal the -1
// that marks no selection, so it has to be tested.
TEST(EventWriter, ParameterSelection) {
  expect_sequences({
      {"an RPN is selected once and its data sent each time",
       [](EventWriter& w) {
         put_rpn(w, 0, 0, 2);
         put_rpn(w, 0, 0, 2);
       },
       "B0 65 00 00 64 00 00 06 02 00 06 02 00"},
      {"another RPN selects again",
       [](EventWriter& w) {
         put_rpn(w, 0, 0, 2);
         put_rpn(w, 0, 1, 64);
       },
       "B0 65 00 00 64 00 00 06 02 00 65 00 00 64 01 00 06 40 00"},
      {"an NRPN of the same numbers after an RPN selects again, and the reverse",
       [](EventWriter& w) {
         put_rpn(w, 1, 32, 2);
         put_nrpn(w, 1, 32, 3);
         put_nrpn(w, 1, 32, 4);
         put_rpn(w, 1, 32, 5);
       },
       "B0 65 01 00 64 20 00 06 02 00 63 01 00 62 20 00 06 03 00 06 04 00 "
       "65 01 00 64 20 00 06 05 00"},
      {"the raw NRPN writes no delta after its data",
       [](EventWriter& w) {
         // The selecting controllers still carry their deltas; only the data byte is left open, so
         // the second call's 06 follows the first's 09 at once.
         nrpn_raw(w, 1, 33, 9);
         nrpn_raw(w, 1, 33, 10);
       },
       "B0 63 01 00 62 21 00 06 09 06 0A"},
      {"numbers above 255 select what their bytes say",
       [](EventWriter& w) {
         // A selection goes out with each of these three calls, as the pair in force changes from
         // 1/32 to 2/32 and back.
         put_nrpn(w, 1, 288, 1);  // sends 99 = 1, 98 = 0x20
         put_nrpn(w, 2, 32, 1);   // 1 * 256 + 288 would be 2 * 256 + 32
         put_nrpn(w, 1, 32, 1);   // the same bytes as the first: no selection
       },
       "B0 63 01 00 62 20 00 06 01 00 63 02 00 62 20 00 06 01 00 63 01 00 62 20 00 06 01 00"},
      {"255/255 is a number like any other", [](EventWriter& w) { put_nrpn(w, 255, 255, 0); },
       "B0 63 FF 00 62 FF 00 06 00 00"},
  });
}

TEST(EventWriter, KindsChooseTheirMessage) {
  struct Case {
    int kind;
    const char* bytes;
  } cases[] = {
      {kind_expression, "B0 0B 50 00"},
      {kind_pan, "B0 0A 50 00"},
      {kind_volume, "B0 07 50 00"},
      {kind_bend, "E0 50 00 00"},
      {kind_cutoff, "B0 63 01 00 62 20 00 06 50 00"},
      {kind_resonance, "B0 63 01 00 62 21 00 06 50 00"},
      {kind_modulation, "B0 01 50 00"},
      {kind_pressure, "D0 50 00"},
  };
  for (const Case& c : cases) {
    WriterFixture f;
    put_kind(f.w, c.kind, 80);
    // For cutoff and resonance only the selection is remembered, so the second call still sends
    // its data. Pressure remembers nothing and repeats its byte under running status.
    put_kind(f.w, c.kind, 80);  // the cached kinds stay silent the second time
    std::string twice = c.bytes;
    if (c.kind == kind_cutoff || c.kind == kind_resonance) twice += " 06 50 00";
    if (c.kind == kind_pressure) twice += " 50 00";
    EXPECT_EQ(f.bytes(), twice) << c.kind;
    EXPECT_TRUE(f.cond.cond_list.empty());
  }
}

TEST(EventWriter, RawKindsIgnoreMuteAndCachesAndWriteNoDelta) {
  struct Case {
    int kind;
    const char* bytes;
  } cases[] = {
      {kind_volume, "B0 07 50 07 50"},
      {kind_bend, "E0 50 00 50 00"},
      {kind_cutoff, "B0 63 01 00 62 20 00 06 50 06 50"},
      {kind_pressure, "D0 50 50"},
  };
  for (const Case& c : cases) {
    WriterFixture f;
    f.w.mute = 1;
    // Even with the mute set both calls write. Running status and the parameter selection still
    // apply, which is why the second call is shorter.
    put_kind_raw(f.w, c.kind, 80, 0);
    put_kind_raw(f.w, c.kind, 80, 0);
    EXPECT_EQ(f.bytes(), c.bytes) << c.kind;
  }
}

TEST(EventWriter, TempoKindGoesToTheConductorList) {
  WriterFixture f;
  f.w.cur_step = 96;
  put_kind(f.w, kind_tempo, -7);
  // The last argument is a distance in steps from the current one: 96 + 30 = 126. It lets a tempo
  // be placed ahead without moving the writer.
  put_kind_raw(f.w, kind_tempo, 12, 30);
  EXPECT_EQ(f.bytes(), "");
  ASSERT_EQ(f.cond.cond_list.size(), 2u);
  EXPECT_EQ(f.cond.cond_list[0].kind, cond_tempo_offset);
  EXPECT_EQ(f.cond.cond_list[0].value, -7);
  EXPECT_EQ(f.cond.cond_list[0].step, 96);
  EXPECT_EQ(f.cond.cond_list[1].value, 12);
  EXPECT_EQ(f.cond.cond_list[1].step, 126);
}

}  // namespace
}  // namespace kantel

namespace kantel {
namespace {

// A whole note as its events, written one by one.
void write_one_by_one(WriterFixture& f, int key, int vel, int32_t gate, int off_vel, int32_t tail) {
  note_on(f.w, key, vel);
  put_delta(f.w, *f.fp, gate);
  if (off_vel != 0)
    note_off(f.w, key, off_vel);
  else
    note_on(f.w, key, 0);
  put_delta(f.w, *f.fp, tail);
}

// The bytes and the writer's state that the next event depends on.
void expect_same_writer(const WriterFixture& a, const WriterFixture& b, const std::string& what) {
  EXPECT_EQ(a.bytes(), b.bytes()) << what;
  EXPECT_EQ(a.w.cur_step, b.w.cur_step) << what;
  EXPECT_EQ(a.w.running_status, b.w.running_status) << what;
  EXPECT_EQ(a.w.last_delta, b.w.last_delta) << what;
  EXPECT_EQ(a.w.last_delta_pos, b.w.last_delta_pos) << what;
  EXPECT_EQ(a.fp->end, b.fp->end) << what;
}

// write_note_pair is the shortcut's whole note in one store: its bytes and the
// writer's state after it must be those of the events written one by one,
// whatever the running status, the lengths of both deltas and the kind of end.
TEST(NotePair, WritesWhatTheEventsOneByOneWrite) {
  struct Case {
    int16_t running_status;  // before the note
    int16_t channel;
    int key, vel;
    int32_t gate;
    int off_vel;  // 0: the end is a note-on of velocity 0
    int32_t tail;
  } cases[] = {
      {0, 0, 60, 100, 24, 0, 24},           // the first event of a track
      {9, 0, 60, 100, 24, 0, 24},           // running status carries the note-on
      {8, 3, 61, 1, 47, 64, 1},             // after a note-off: the status again
      {9, 15, 127, 127, 0, 0, 0},           // no gate, no tail
      {9, 2, 0, 64, 127, 9, 128},           // a one-byte gate, a two-byte tail
      {0, 9, 36, 90, 128, 0, 16383},        // two-byte deltas
      {9, 1, 72, 80, 16384, 127, 2097152},  // three and four bytes
      {8, 4, 50, 70, 268435455, 1, 268435455},
  };
  for (const Case& c : cases) {
    WriterFixture one, split;
    for (WriterFixture* f : {&one, &split}) {
      f->w.channel = c.channel;
      f->w.cur_step = 1000;
      put_delta(f->w, *f->fp, 5);  // the pending delta the note follows
      f->w.running_status = c.running_status;
    }
    write_note_pair(one.w, c.key, c.vel, c.gate, c.off_vel, c.tail);
    write_one_by_one(split, c.key, c.vel, c.gate, c.off_vel, c.tail);
    expect_same_writer(one, split,
                       "key " + std::to_string(c.key) + " gate " + std::to_string(c.gate));
  }
}

// NotePairs holds the writer's state across many notes, and copies the
// bytes of a shaped note whole: a long row of notes, shaped and not, mixed
// so that the running status changes under the shape, must still write the
// events one by one, and go on across the stream's growth.
TEST(NotePair, ARowOfNotesWritesWhatTheEventsOneByOneWrite) {
  struct Shape {
    int16_t running_status;  // before the row
    int16_t channel;
    int vel;
    int32_t gate;
    int off_vel;
    int32_t tail;
  } shapes[] = {
      {0, 0, 100, 24, 0, 24},      // ends as note-ons: the status stays
      {9, 5, 90, 20, 64, 4},       // ends as note-offs: the status each time
      {8, 15, 1, 0, 0, 0},         // no gate, no tail
      {0, 2, 127, 200, 9, 16384},  // deltas of two and three bytes
      {9, 9, 64, 600000, 0, 1},    // a gate of three bytes
  };
  for (const Shape& sh : shapes) {
    WriterFixture row, split;
    for (WriterFixture* f : {&row, &split}) {
      f->w.channel = sh.channel;
      put_delta(f->w, *f->fp, 3);
      f->w.running_status = sh.running_status;
    }
    NotePairs notes(row.w);
    notes.shape(sh.vel, sh.gate, sh.off_vel, sh.tail);
    for (int i = 0; i < 3000; ++i) {
      const int key = (i * 37) % 128;
      // Every seventh note has values of its own and the other kind of end.
      const bool own = i % 7 == 3;
      const int vel = own ? 33 : sh.vel;
      const int32_t gate = own ? 130 : sh.gate;
      const int off_vel = own ? (sh.off_vel == 0 ? 5 : 0) : sh.off_vel;
      const int32_t tail = own ? 2 : sh.tail;
      if (own)
        notes.put(key, vel, gate, off_vel, tail);
      else
        notes.put_shaped(key);
      write_one_by_one(split, key, vel, gate, off_vel, tail);
    }
    EXPECT_EQ(notes.cur_step(), split.w.cur_step);
    EXPECT_EQ(notes.size(), split.fp->end);
    notes.finish();
    expect_same_writer(row, split, "channel " + std::to_string(sh.channel));
  }
}

}  // namespace
}  // namespace kantel

namespace kantel {
namespace {

// A queued step writes its delta and its event in one claim: the bytes and
// the writer's state after it must be those of put_delta and put_kind_raw one
// after the other, for every kind that takes time, whatever the running
// status, the NRPN selected, the delta's length and where in the stream the
// writer stands (after a withdrawn delta it writes over the stream's end).
template <int K>
void put_step_both_ways(WriterFixture& fused, WriterFixture& split, int32_t d, int value) {
  put_delta_kind_raw<K>(fused.w, d, value);
  put_delta(split.w, *split.fp, d);
  put_kind_raw(split.w, K, value, 0);
}

TEST(EventWriter, AStepsDeltaAndEventInOneClaimWriteWhatTheyWriteApart) {
  using Put = void (*)(WriterFixture&, WriterFixture&, int32_t, int);
  struct Kind {
    int kind;
    Put put;
    int top;  // the largest value of the kind
  } kinds[] = {
      {kind_expression, put_step_both_ways<kind_expression>, 127},
      {kind_pan, put_step_both_ways<kind_pan>, 127},
      {kind_volume, put_step_both_ways<kind_volume>, 127},
      {kind_bend, put_step_both_ways<kind_bend>, 16383},
      {kind_cutoff, put_step_both_ways<kind_cutoff>, 127},
      {kind_resonance, put_step_both_ways<kind_resonance>, 127},
      {kind_modulation, put_step_both_ways<kind_modulation>, 127},
      {kind_pressure, put_step_both_ways<kind_pressure>, 127},
  };
  const int16_t statuses[] = {0, 9, 11, 13, 14};
  const int32_t nrpns[] = {-1, 0x0120, 0x0121};
  const int32_t deltas[] = {0, 1, 127, 128, 16383, 16384, 2097151, 2097152, kMaxDeltaTime};
  for (const Kind& k : kinds) {
    for (int16_t status : statuses) {
      for (int32_t nrpn : nrpns) {
        for (int32_t d : deltas) {
          for (bool over_the_end : {false, true}) {
            WriterFixture fused, split;
            for (WriterFixture* f : {&fused, &split}) {
              f->w.channel = 7;
              f->w.cur_step = 480;
              put_kind_raw(f->w, kind_volume, 3, 0);
              put_delta(f->w, *f->fp, 300);  // two bytes
              if (over_the_end) {
                put_kind_raw(f->w, kind_pressure, 1, 0);
                put_delta(f->w, *f->fp, 0);
                withdraw_delta(f->w, *f->fp);
              }
              f->w.running_status = status;
              f->w.last_nrpn = nrpn;
              f->w.last_rpn = 0x0000;
            }
            const int value = (d % 3 == 0) ? k.top : static_cast<int>(d % (k.top + 1));
            k.put(fused, split, d, value);
            const std::string what = "kind " + std::to_string(k.kind) + " status " +
                                     std::to_string(status) + " nrpn " + std::to_string(nrpn) +
                                     " delta " + std::to_string(d) +
                                     (over_the_end ? " over the end" : "");
            expect_same_writer(fused, split, what);
            EXPECT_EQ(fused.fp->cur, split.fp->cur) << what;
            EXPECT_EQ(fused.w.last_nrpn, split.w.last_nrpn) << what;
            EXPECT_EQ(fused.w.last_rpn, split.w.last_rpn) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kantel
