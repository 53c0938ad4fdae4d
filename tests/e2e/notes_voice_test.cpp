// Notes together with the commands that change how they sound: mute,
// velocity and pan steps, the random spread, key-off velocity, delayed
// modulation, sweeps running across rests and ties.
#include <algorithm>
#include <set>

#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct EventsCase {
  const char* score;
  Events events;
};

void expect_all(const std::vector<EventsCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

TEST(NoteVoice, MutedStretchTakesNoTimeAndEndsTheSoundingNotesOnce) {
  expect_all({
      // The held c ends at the mute and not again when e starts afresh.
      {"A c4,,-100 =1 d =0 e\n",
       {"0: 90 3C 64", "48: 90 3C 00", "48: 90 40 64", "95: 90 40 00", "96: FF 2F 00"}},
      {"A c =1 d4 r4 e4 =0 f\n",
       {"0: 90 3C 64", "47: 90 3C 00", "48: 90 41 64", "95: 90 41 00", "96: FF 2F 00"}},
  });
}

TEST(NoteVoice, VelocityAndPanSteps) {
  expect_all({
      // Past 127 the step turns round (bounce) and the value goes the other way.
      {"A k100,30,1 c%1 c%1 c%1 c%1\n",
       {"0: 90 3C 46", "0: 90 3C 00", "1: 90 3C 28", "1: 90 3C 00", "2: 90 3C 0A", "2: 90 3C 00",
        "3: 90 3C 28", "3: 90 3C 00", "4: FF 2F 00"}},
      // Without bounce the step stops; rests do not step.
      {"A k100,30 c%1 r c%1\n",
       {"0: 90 3C 46", "0: 90 3C 00", "49: 90 3C 46", "49: 90 3C 00", "50: FF 2F 00"}},
      {"A p120,10,1 c%1 c%1 c%1\n",
       {"0: B0 0A 78", "0: B0 0A 6E", "0: 90 3C 64", "0: 90 3C 00", "1: B0 0A 64", "1: 90 3C 64",
        "1: 90 3C 00", "2: B0 0A 5A", "2: 90 3C 64", "2: 90 3C 00", "3: FF 2F 00"}},
      // A step wider than the whole range still leaves a valid data byte.
      {"A p64,200 c%1\n",
       {"0: B0 0A 40", "0: B0 0A 00", "0: 90 3C 64", "0: 90 3C 00", "1: FF 2F 00"}},
      {"A k100,300 c%1\n", {"0: 90 3C 00", "0: 90 3C 00", "1: FF 2F 00"}},
  });
}

TEST(NoteVoice, KeyOffVelocity) {
  expect_all({
      {"A w64 c\n", {"0: 90 3C 64", "47: 80 3C 40", "48: FF 2F 00"}},
      {"A c,,,50\n", {"0: 90 3C 64", "47: 80 3C 32", "48: FF 2F 00"}},
      // Out of range it is held to a data byte: 127, or a note-on of velocity 0.
      {"A w200 c\n", {"0: 90 3C 64", "47: 80 3C 7F", "48: FF 2F 00"}},
      {"A w-5 c\n", {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
  });
}

// The velocities of the note-ons of a track.
std::vector<int> velocities(const Events& events) {
  std::vector<int> v;
  for (const auto& e : events)
    if (e.find(": 90 ") != std::string::npos && e.substr(e.size() - 2) != "00")
      v.push_back(std::stoi(e.substr(e.size() - 2), nullptr, 16));
  return v;
}

TEST(NoteVoice, RandomSpreadStaysInItsRange) {
  struct Case {
    const char* spread;
    int low, high;  // the widest spread its arithmetic allows around 100
  };
  const std::vector<Case> cases = {
      {"kr20", 83, 117},    // shape 1: -3 to 17 either way
      {"kr20,2", 82, 118},  // shape 2: 0 to 18
      {"kr20,0", 81, 119},  // shape 0: no divisor, an unshaped spread of 0 to 19
  };
  for (const auto& c : cases) {
    std::vector<int> v = velocities(track1(std::string("A ") + c.spread + " [c%1]200\n"));
    ASSERT_EQ(v.size(), 200u) << c.spread;
    EXPECT_GE(*std::min_element(v.begin(), v.end()), c.low) << c.spread;
    EXPECT_LE(*std::max_element(v.begin(), v.end()), c.high) << c.spread;
    EXPECT_GT(std::set<int>(v.begin(), v.end()).size(), 5u) << c.spread;
  }
  // A range of 1 spreads by nothing, and "kr" alone switches the spread off.
  for (const char* off : {"A kr1 [c%1]20\n", "A kr20 kr [c%1]20\n"})
    EXPECT_EQ(velocities(track1(off)), std::vector<int>(20, 100)) << off;
  // The spread never leaves 0..127.
  std::vector<int> top = velocities(track1("A k127 kr100,0 [c%1]100\n"));
  EXPECT_LE(*std::max_element(top.begin(), top.end()), 127);
  EXPECT_GE(*std::min_element(top.begin(), top.end()), 27);
}

TEST(NoteVoice, DelayedModulationRestartsAtEveryFreshNote) {
  expect_all({
      {"A M12,20 c c4& c4\n",
       {"0: B0 01 00", "0: 90 3C 64", "12: B0 01 14", "47: 90 3C 00", "48: B0 01 00",
        "48: 90 3C 64", "60: B0 01 14", "96: 90 3C 64", "143: 90 3C 00", "143: 90 3C 00",
        "144: FF 2F 00"}},
      // A delay beyond the sounding length only brings the modulation back to 0.
      {"A M50,20 c\n", {"0: B0 01 00", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
  });
}

TEST(NoteVoice, EnvelopeStartsAgainAfterARest) {
  Events ev = track1("A v100 FV4,0,4,-100 c4 r4 c4\n");
  // "v100", eleven steps within each note, and the second note back to 100 at its note-on.
  EXPECT_EQ(std::count_if(ev.begin(), ev.end(),
                          [](const std::string& e) { return e.find("B0 07") != e.npos; }),
            24);
  EXPECT_NE(std::find(ev.begin(), ev.end(), "96: B0 07 64"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "140: B0 07 08"), ev.end());
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "48: B0 07 08"), 0);
}

// The volume events of a track, each with its step.
Events volume_events(const Events& events) {
  Events v;
  for (const auto& e : events)
    if (e.find("B0 07") != e.npos) v.push_back(e);
  return v;
}

TEST(NoteVoice, SweepStepsKeepTheirTimesAcrossRests) {
  const Events sweep = {"0: B0 07 64",  "4: B0 07 5B",  "8: B0 07 53",  "12: B0 07 4B",
                        "16: B0 07 42", "20: B0 07 3A", "24: B0 07 32", "28: B0 07 29",
                        "32: B0 07 21", "36: B0 07 19", "40: B0 07 10", "44: B0 07 08",
                        "48: B0 07 00"};
  EXPECT_EQ(volume_events(track1("A v100 UV4,0,4,-100 r4 c\n")), sweep);
  // In rhythm mode a rest sounds for no time; its length still lets the sweep run.
  EXPECT_EQ(volume_events(track1("A RT v100 UV4,0,4,-100 r4 c\n")), sweep);
  EXPECT_EQ(volume_events(track1("A v100 UV4,0,4,-100 \\4 c\n")), sweep);
  // Across a continuation whose time was still pending, the steps stay at 70 and 130.
  EXPECT_EQ(track1("A v100 c%10& UV60,0,%120,-100 \\%48 c%100\n"),
            (Events{"0: B0 07 64", "0: 90 3C 64", "58: 90 3C 64", "70: B0 07 32", "130: B0 07 00",
                    "157: 90 3C 00", "157: 90 3C 00", "158: FF 2F 00"}));
}

TEST(NoteVoice, StateLineShowsTheLevels) {
  RunResult r = compile_source("A v90 E80 p30 @5 H1,2 BS5 k70 S\n");
  EXPECT_EQ(console_of(r),
            "trk 0A: \n --- H1,2 @5 o4 v90 k70 E80 p30 BS5(BW640) q1,0 Q8 l4 (0 step)\n"
            "              0 step  \"\"\n");
}

TEST(NoteVoice, TrackLineShowsTheTitle) {
  EXPECT_EQ(console_of(compile_source("A C1\"Piano\" c\n")), "trk 0A:      48 steps \"Piano\"\n");
}

TEST(NoteVoice, ChannelNumbersInArguments) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A C10 qR S\n", " q0,0 "}, {"A C11 qR S\n", " q10,0 "},   {"A C3 qR S\n", " q3,0 "},
      {"A C3 qC S\n", " q3,0 "},  {"A C16 qC+1 S\n", " q17,0 "},
  };
  for (const auto& [score, part] : cases) {
    std::string text = console_of(compile_source(score));
    EXPECT_NE(text.find(part), std::string::npos) << score << "\n" << text;
  }
}

TEST(NoteVoice, OpenLoopIsReportedAfterTheTrackLine) {
  // The message names the line of the track's last character.
  EXPECT_EQ(failure_of("A [c\n"),
            "trk 0A:      48 steps \"\"\nERROR!  loop end ']' is missing in line 1.\n");
}

TEST(NoteVoice, TrackPositionBeyond32BitsIsAnError) {
  RunResult ok = compile_source("A [[r%32767]8000 P]8 c\n");
  ASSERT_EQ(ok.status, 0) << ok.console;
  EXPECT_EQ(ok.midi.tracks.at(1).end_step, 2097088048);
  EXPECT_EQ(failure_of("A [[r%32767]8000 P]9 c\n"),
            "trk 0A: ERROR!  track is too long in line 1.\n");
}

}  // namespace
}  // namespace kantel_test
