// Sweeps, envelopes and LFOs through whole compilations: each case is a
// score and the events expected in its track, by absolute step.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/compile.h"

namespace {

using kantel_test::compile_source;
using kantel_test::RunResult;
using kantel_test::track_events;
using Events = std::vector<std::string>;

// Builds the same text that track_events returns, so expected and real events compare as plain
// strings: event(0, {0x90, 60, 100}) gives "0: 90 3C 64". The step is absolute, not a delta.
std::string event(int step, std::initializer_list<int> bytes) {
  std::string s = std::to_string(step) + ":";
  // Room for exactly a space, two hex digits and the closing zero; a byte above 0xFF would be cut
  // short by snprintf.
  char hex[4];
  for (int b : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    s += hex;
  }
  return s;
}

std::string cc(int step, int controller, int value) {
  return event(step, {0xB0, controller, value});
}
// A bend is 14 bits sent as two 7-bit halves, low half first. The centre 8192 becomes 00 40, and
// 8448 becomes 00 42.
std::string bend(int step, int value) {
  return event(step, {0xE0, value % 128, value / 128});
}
// A velocity of 0 is how the tests write the end of a note: the compiler ends notes with 90 and
// velocity 0, not with an 80 event.
std::string on(int step, int key, int vel) {
  return event(step, {0x90, key, vel});
}
std::string end_of_track(int step) {
  return event(step, {0xFF, 0x2F, 0x00});
}

// The set-tempo events of the conductor track.
Events tempo_events(const RunResult& r) {
  Events tempos;
  for (const std::string& e : track_events(r, 0))
    if (e.find(": FF 51 03") != std::string::npos) tempos.push_back(e);
  return tempos;
}

// One controller value at each listed step.
Events controller_path(int controller, std::initializer_list<std::pair<int, int>> points) {
  Events e;
  for (auto [step, value] : points)
    e.push_back(cc(step, controller, value));
  return e;
}

// Joins the parts in the order given and does not sort them, so a case must list its parts by
// step, and events of one step in the order they are written.
Events concat(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct TrackCase {
  const char* score;
  Events expected;
};

// Track 1 is the first compiled track, after the conductor. A failed ASSERT leaves only this
// function, so a caller's loop still runs its remaining cases; the score in the message tells
// which one failed.
void expect_track(const TrackCase& c) {
  RunResult r = compile_source(c.score);
  ASSERT_EQ(r.status, 0) << c.score << "\n" << r.console;
  EXPECT_EQ(track_events(r, 1), c.expected) << c.score;
}

constexpr int kVolume = 7;
constexpr int kPan = 10;

TEST(SweepCommand, MovesTheControllerOverTheFollowingRests) {
  const std::vector<TrackCase> cases = {
      {"A v100 UV4,0,4,-100 r4\n", concat({controller_path(kVolume, {{0, 100},
                                                                     {4, 91},
                                                                     {8, 83},
                                                                     {12, 75},
                                                                     {16, 66},
                                                                     {20, 58},
                                                                     {24, 50},
                                                                     {28, 41},
                                                                     {32, 33},
                                                                     {36, 25},
                                                                     {40, 16},
                                                                     {44, 8},
                                                                     {48, 0}}),
                                           {end_of_track(48)}})},
      {"A UB8,0,%24,2,%24,-2 r4\n",
       {bend(0, 8192), bend(8, 8277), bend(16, 8362), bend(24, 8448), bend(32, 8363),
        bend(40, 8278), bend(48, 8192), end_of_track(48)}},
      {"A UP6,10,%24,0,%24,-20 r4\n",
       concat({controller_path(kPan, {{0, 74}, {30, 69}, {36, 64}, {42, 59}, {48, 54}}),
               {end_of_track(48)}})},
      // While muted the sweep is stored but not started.
      {"A =1 UV4,0,4,-100 =0 r4\n", {end_of_track(48)}},
  };
  for (const TrackCase& c : cases)
    expect_track(c);
}

TEST(SweepCommand, BendInStepsMatchesBendInUnitsOf128) {
  RunResult coarse = compile_source("A UB8,0,%24,2 r4\n");
  RunResult fine = compile_source("A UW8,0,%24,256 r4\n");
  // Only the coarse run needs its status checked, since the comparison below ties the other run to
  // its events.
  ASSERT_EQ(coarse.status, 0) << coarse.console;
  EXPECT_EQ(track_events(fine, 1), track_events(coarse, 1));
  // Guards against both runs being wrong alike: index 3 is the point at step 24, after those at 0,
  // 8 and 16, and 2 * 128 above 8192 is 8448. If the list is too short, at() throws and the test
  // fails instead of reading past its end.
  EXPECT_EQ(track_events(fine, 1).at(3), bend(24, 8448));
}

TEST(SweepCommand, TempoSweepReachesTheConductorTrack) {
  RunResult r = compile_source("A t120 UT12,0,4,20 r4\n");
  ASSERT_EQ(r.status, 0) << r.console;
  Events tempos = tempo_events(r);
  // The data bytes are microseconds per quarter, 60000000 / tempo: 125 gives 480000, which is 07
  // 53 00. Unlike a controller, the tempo is written again at step 0 though the offset of 0 leaves
  // it unchanged.
  const Events expected = {
      "0: FF 51 03 07 A1 20",   // t120
      "0: FF 51 03 07 A1 20",   // offset 0
      "12: FF 51 03 07 53 00",  // 125
      "24: FF 51 03 07 0A E2",  // 130
      "36: FF 51 03 06 C8 1C",  // 135
      "48: FF 51 03 06 8A 1B",  // 140
  };
  EXPECT_EQ(tempos, expected);
  // The tempo steps take no time in the track itself.
  EXPECT_EQ(track_events(r, 1), (Events{end_of_track(48)}));
}

// The volume envelope FV4,0,4,-100 within one quarter note starting at `at`.
Events volume_envelope_note(int at) {
  // 100 - 100 * t / 48, cut to whole numbers, for t = 4 to 44. The path would reach 0 at step 48,
  // but the note has ended by then, so that point is not expected.
  const int values[] = {91, 83, 75, 66, 58, 50, 41, 33, 25, 16, 8};
  Events e = {on(at, 60, 100)};
  for (int i = 0; i < 11; ++i)
    e.push_back(cc(at + 4 + 4 * i, kVolume, values[i]));
  // A plain quarter note sounds for 47 of its 48 steps, so its end comes one step before the next
  // note.
  e.push_back(on(at + 47, 60, 0));
  return e;
}

// The pan LFO of IP16,6,0,24 (and with a fade of 12) within one quarter note.
Events pan_lfo_note(int at, int first) {
  // The wave swings 16 to each side of 64 and repeats after four points of 6 steps, that is 24
  // steps. Only the first value is a parameter: with the fade it is 69 instead of 80, the point at
  // step 12 is at the centre either way, and by step 18 the full depth is reached.
  const int values[] = {first, 64, 48, 64, 80, 64, 48};
  Events e = {on(at, 60, 100)};
  for (int i = 0; i < 7; ++i)
    e.push_back(cc(at + 6 + 6 * i, kPan, values[i]));
  e.push_back(on(at + 47, 60, 0));
  return e;
}

// The volume stands at 8 when the first note ends, so the 100 at step 48 has to be written, before
// the second note starts. At step 0 the envelope's offset of 0 equals v100, and one event is
// enough.
TEST(EnvelopeCommand, EveryNoteRunsTheEnvelopeAfresh) {
  const std::vector<TrackCase> cases = {
      {"A v100 FV4,0,4,-100 c4 c4\n", concat({{cc(0, kVolume, 100)},
                                              volume_envelope_note(0),
                                              {cc(48, kVolume, 100)},
                                              volume_envelope_note(48),
                                              {end_of_track(96)}})},
      // Switched off with a single 0: the level comes back and stays.
      {"A v100 FV4,0,4,-100 c4 FV0 c4\n",
       concat({{cc(0, kVolume, 100)},
               volume_envelope_note(0),
               {cc(48, kVolume, 100), on(48, 60, 100), on(95, 60, 0), end_of_track(96)}})},
  };
  for (const TrackCase& c : cases)
    expect_track(c);
}

TEST(EnvelopeCommand, TiedNotesContinueThePath) {
  // FV4,0,2,-100 over c4&c4: the tied note goes on down the same line.
  auto level = [](int t) { return (12800 - 12800 * t / 96) / 128; };
  Events e = {cc(0, kVolume, 100), on(0, 60, 100)};
  // The point at step 48 belongs to the running path, 50, and comes before the tied note's start.
  // An envelope started afresh would write 100 there.
  for (int t = 4; t <= 48; t += 4)
    e.push_back(cc(t, kVolume, level(t)));
  e.push_back(on(48, 60, 100));
  for (int t = 52; t <= 92; t += 4)
    e.push_back(cc(t, kVolume, level(t)));
  // Two starts of the same key need two ends, and both fall at step 95, one step before the tied
  // pair is over.
  e.push_back(on(95, 60, 0));
  e.push_back(on(95, 60, 0));
  e.push_back(end_of_track(96));
  expect_track({"A v100 FV4,0,2,-100 c4&c4\n", e});
}

TEST(SweepCommands, RestsAfterATieContinueThePaths) {
  // FV4,0,2,-100 over c4&r4 runs down to 0 at the rest's end; the LFO over
  // c4&\4 goes on from its last computed point, 12 steps into the "\".
  auto level = [](int t) { return (12800 - 12800 * t / 96) / 128; };
  Events envelope = {cc(0, kVolume, 100), on(0, 60, 100)};
  // Here the path does get its last point, 0 at step 96, because the rest tied to the note keeps
  // it going for the full half note.
  for (int t = 4; t <= 96; t += 4)
    envelope.push_back(cc(t, kVolume, level(t)));
  // Held by a tied rest, the note ends at step 96 itself, not one step earlier as a plain note
  // does.
  envelope.push_back(on(96, 60, 0));
  envelope.push_back(end_of_track(96));
  Events lfo = {cc(0, kPan, 64), on(0, 60, 100)};
  const int wave[] = {80, 64, 48, 64, 80, 64, 48};
  for (int i = 0; i < 7; ++i)
    lfo.push_back(cc(6 + 6 * i, kPan, wave[i]));
  // These six points run from step 60 to 90 and take the wave from its peak of 80 again; nothing
  // is expected between 42 and 60.
  for (int i = 0; i < 6; ++i)
    lfo.push_back(cc(60 + 6 * i, kPan, wave[i]));
  lfo.push_back(on(96, 60, 0));
  lfo.push_back(end_of_track(96));
  const std::vector<TrackCase> cases = {
      {"A v100 FV4,0,2,-100 c4&r4\n", envelope},
      {"A p64 IP16,6,0,24 c4&\\4\n", lfo},
  };
  for (const TrackCase& c : cases)
    expect_track(c);
}

// The level returns to 64 at step 48 in the first and third cases, since the wave stood at 48 when
// the note ended: once because the next note starts the wave again, once because of IP0.
TEST(LfoCommand, EveryNoteRunsTheWave) {
  const std::vector<TrackCase> cases = {
      {"A p64 IP16,6,0,24 c4 c4\n", concat({{cc(0, kPan, 64)},
                                            pan_lfo_note(0, 80),
                                            {cc(48, kPan, 64)},
                                            pan_lfo_note(48, 80),
                                            {end_of_track(96)}})},
      {"A p64 IP16,6,0,24,12 c4\n",
       concat({{cc(0, kPan, 64)}, pan_lfo_note(0, 69), {end_of_track(48)}})},
      {"A p64 IP16,6,0,24 c4 IP0 c4\n",
       concat({{cc(0, kPan, 64)},
               pan_lfo_note(0, 80),
               {cc(48, kPan, 64), on(48, 60, 100), on(95, 60, 0), end_of_track(96)}})},
  };
  for (const TrackCase& c : cases)
    expect_track(c);
}

// The argument counts single bend units here, so the wave moves between 8092 and 8292. The first
// event is the centre, written although no bend came before it.
TEST(LfoCommand, SwitchingOffPutsTheLevelBack) {
  // IW100,6,0,24 on the bend, then IW0.
  expect_track({"A IW100,6,0,24 c4 IW0 c4\n",
                {bend(0, 8192), on(0, 60, 100), bend(6, 8292), bend(12, 8192), bend(18, 8092),
                 bend(24, 8192), bend(30, 8292), bend(36, 8192), bend(42, 8092), on(47, 60, 0),
                 bend(48, 8192), on(48, 60, 100), on(95, 60, 0), end_of_track(96)}});
}

TEST(LfoCommand, SwitchingOffWhileMutedWritesNothing) {
  // The tempo offset is the one kind whose writer does not fall silent
  // while the track is muted.
  RunResult plain = compile_source("A t120 IT8,6,0,24 c4 IT0 c4\n");
  RunResult muted = compile_source("A t120 IT8,6,0,24 c4 =1 IT0 =0 c4\n");
  ASSERT_EQ(plain.status, 0) << plain.console;
  ASSERT_EQ(muted.status, 0) << muted.console;
  // The muted run serves as the base: its list should equal the plain run's but for the one event
  // that IT0 writes at step 48.
  Events expected = tempo_events(muted);
  // Two events at step 0 and seven points from step 6 to 42. It has to be an ASSERT, as the next
  // line reads index 2.
  ASSERT_EQ(expected.size(), 9u);                  // t120 and the wave within the first note
  EXPECT_EQ(expected[2], "6: FF 51 03 07 27 0E");  // 128
  expected.push_back("48: FF 51 03 07 A1 20");     // IT0: back to 120
  EXPECT_EQ(tempo_events(plain), expected);
}

TEST(EnvelopeCommand, SwitchingOffLeavesARunningSweepAlone) {
  // UV8,0,2,-100 runs over two rests; FV0 between them writes nothing.
  Events e;
  // Thirteen points in one unbroken line, 50 at step 48 where FV0 stands. If FV0 put the level
  // back there, an extra 100 would show up in the list.
  for (int t = 0; t <= 96; t += 8)
    e.push_back(cc(t, kVolume, (12800 - 12800 * t / 96) / 128));
  e.push_back(end_of_track(96));
  expect_track({"A v100 UV8,0,2,-100 r4 FV0 r4\n", e});
}

// The envelope's start offset gives 80 right after v100 at the same step, and its flat stage then
// writes nothing more. Were it still on, a second 80 would follow the 100 at step 48.
TEST(EnvelopeCommand, SwitchedOffItRunsAtNoLaterNote) {
  // FV4,-20,%8,0 holds the volume 20 below its level while a note sounds;
  // FV0 puts the level back, and the next note leaves it there.
  expect_track({"A v100 FV4,-20,%8,0 c4 FV0 c4\n",
                {cc(0, kVolume, 100), cc(0, kVolume, 80), on(0, 60, 100), on(47, 60, 0),
                 cc(48, kVolume, 100), on(48, 60, 100), on(95, 60, 0), end_of_track(96)}});
}

TEST(EnvelopeCommand, TempoEnvelopeIsUnclampedAndTakesNoTrackTime) {
  RunResult r = compile_source("A t120 FT12,0,4,-100 c4 c4\n");
  ASSERT_EQ(r.status, 0) << r.console;
  Events tempos = tempo_events(r);
  // Each string begins with a space because the step and its colon are put in front below, giving
  // the form track_events uses.
  const std::string t120 = " FF 51 03 07 A1 20", t95 = " FF 51 03 09 A3 1B",
                    t70 = " FF 51 03 0D 14 37", t45 = " FF 51 03 14 58 55";
  // The tempo falls by 25 every 12 steps, 120, 95, 70, 45, and starts again at step 48. Step 0 has
  // two events, one from t120 and one from the envelope's offset 0; step 48 has only the
  // envelope's.
  const Events expected = {"0:" + t120,  "0:" + t120, "12:" + t95, "24:" + t70, "36:" + t45,
                           "48:" + t120, "60:" + t95, "72:" + t70, "84:" + t45};
  EXPECT_EQ(tempos, expected);
  EXPECT_EQ(track_events(r, 1), (Events{on(0, 60, 100), on(47, 60, 0), on(48, 60, 100),
                                        on(95, 60, 0), end_of_track(96)}));
}

// Any envelope, wave or level left over from track A would add controller events between the start
// and end of B's note.
TEST(SweepCommands, NextTrackStartsWithEverythingOff) {
  RunResult r = compile_source("A v100 FV4,0,4,-100 IP16,6,0,24 c4\nB c4\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 2), (Events{on(0, 60, 100), on(47, 60, 0), end_of_track(48)}));
}

// 31 stages are the most a path can hold; WrongArgumentsStopWithTheirMessage tries 32 and expects
// an error. One step per stage lets the whole path fit within the quarter note.
TEST(SweepCommands, LongestPathsAreAccepted) {
  std::string stages;
  for (int i = 0; i < 31; ++i)
    stages += ",%1,1";
  for (const char* command : {"UV1,0", "FV1,0"}) {
    RunResult r = compile_source(std::string("A ") + command + stages + " c4\n");
    EXPECT_EQ(r.status, 0) << command << "\n" << r.console;
  }
}

// Each score goes on after the faulty command, so that the error is found
// on the command's own line.
struct ErrorCase {
  // A std::string, unlike the score of TrackCase, because some scores are put together at run time
  // from the repeated stages.
  std::string score;
  std::string line;  // the console line of the error
};

TEST(SweepCommands, WrongArgumentsStopWithTheirMessage) {
  std::string stages32;
  for (int i = 0; i < 32; ++i)
    stages32 += ",%1,1";
  // The question mark is part of the printed text: the message does not name the letter that was
  // used.
  const std::string u_wrong = "ERROR!  command 'U?' is wrong in line 1.\n";
  const std::string u_arg = "ERROR!  illegal (or too long) arg of command 'U?' in line 1.\n";
  const std::string f_wrong = "ERROR!  command 'F?' is wrong in line 1.\n";
  const std::string f_arg = "ERROR!  illegal (or too long) arg of command 'F?' in line 1.\n";
  const std::string i_wrong = "ERROR!  command 'I?' is wrong in line 1.\n";
  const std::string i_range = "ERROR!  Illegal arg of command 'I?' in line 1.\n";
  const std::vector<ErrorCase> cases = {
      {"A UX4,0,4,10 c\n", u_wrong},
      {"A UV0,0,4,10 c\n", u_arg},
      {"A UV-4,0,4,10 c\n", u_arg},
      {"A UVc c\n", u_arg},
      {"A UV4,,4,10 c\n", u_arg},
      {"A UV4,0,4 c\n", u_arg},
      {"A UV4,0,4, c\n", u_arg},
      {"A UV4,0 c\n", u_arg},
      {"A UV1,0" + stages32 + " c\n", u_arg},
      {"A FX4,0,4,10 c\n", f_wrong},
      {"A FV-1 c\n", f_arg},
      {"A FVc c\n", f_arg},
      {"A FV4,0 c\n", f_arg},
      {"A FV4,0,4,c c\n", f_arg},
      {"A FV1,0" + stages32 + " c\n", f_arg},
      {"A IX5,4,0,48 c\n", i_wrong},
      {"A IV5 c\n", i_wrong},
      {"A IV5,4,0 c\n", i_wrong},
      {"A IV5,,0,48 c\n", i_wrong},
      {"A IV5,4,0,48,0,1 c\n", i_wrong},
      {"A IV0,4,0,48 c\n", i_range},
      {"A IV5,0,0,48 c\n", i_range},
      {"A IV5,4,-1,48 c\n", i_range},
      {"A IV5,4,0,0 c\n", i_range},
      {"A IV5,4,0,48,-1 c\n", i_range},
  };
  for (const ErrorCase& c : cases) {
    RunResult r = compile_source(c.score);
    EXPECT_EQ(r.status, 1) << c.score;
    // Looks for the line inside the console text instead of comparing it all, so other output does
    // not matter. The prefix shows that the error was reported while track A compiled.
    EXPECT_NE(r.console.find("trk 0A: " + c.line), std::string::npos) << c.score << "\n"
                                                                      << r.console;
  }
}

}  // namespace
