// Channel voice commands end to end: levels, program and bank, control
// changes, channel selection, velocity and the mute switch.
#include "e2e/command_cases.h"

namespace kantel_test {
namespace {

TEST(ChannelVoice, LevelsPlainRelativeAndClamped) {
  expect_events({
      {"v100", {"0: B0 07 64"}},
      {"v+", {"0: B0 07 65"}},
      {"v-", {"0: B0 07 63"}},
      {"v+200", {"0: B0 07 7F"}},
      {"v-200", {"0: B0 07 00"}},
      {"v300", {"0: B0 07 7F"}},
      // First use starts from the kind's default.
      {"v+10", {"0: B0 07 6E"}},
      {"E-7", {"0: B0 0B 78"}},
      {"p+1", {"0: B0 0A 41"}},
      {"G+10", {"0: D0 0A"}},
      // A pan without a number is pan 2, and the next command goes on.
      {"pv100", {"0: B0 0A 02", "0: B0 07 64"}},
      {"p30,4,1v90", {"0: B0 0A 1E", "0: B0 07 5A"}},
  });
}

TEST(ChannelVoice, LevelMovesARunningSweep) {
  // While the sweep's entries wait, "v90" writes nothing; the sweep goes on
  // 10 lower.
  expect_events({{"v100UV4,0,4,-100 v90 r2",
                  {"0: B0 07 64", "0: B0 07 5A", "4: B0 07 51", "8: B0 07 49", "12: B0 07 41",
                   "16: B0 07 38", "20: B0 07 30", "24: B0 07 28", "28: B0 07 1F", "32: B0 07 17",
                   "36: B0 07 0F", "40: B0 07 06", "44: B0 07 00", "48: B0 07 00"}}});
}

TEST(ChannelVoice, PendingSweepWritesTheLevel) {
  // A one-step sweep leaves an entry due at step 0: the level command writes
  // nothing and the entry writes the new level. Pressure does not wait.
  expect_events({
      {"UV1,0,%1,0 v90 r%1", {"0: B0 07 5A"}},
      {"UE1,0,%1,0 E90 r%1", {"0: B0 0B 5A"}},
      {"UP1,0,%1,0 p90 r%1", {"0: B0 0A 5A"}},
      {"UC1,0,%1,0 TC90 r%1", {"0: B0 63 01", "0: B0 62 20", "0: B0 06 5A"}},
      {"UR1,0,%1,0 TR90 r%1", {"0: B0 63 01", "0: B0 62 21", "0: B0 06 5A"}},
      {"UM1,0,%1,0 MON90 r%1", {"0: B0 01 5A"}},
      {"UW1,0,%1,0 BW100 r%1", {"0: E0 64 00"}},
      {"UA1,0,%1,0 G90 r%1", {"0: D0 5A", "0: D0 5A"}},
  });
}

TEST(ChannelVoice, ControllerCacheDecidesWhatIsWritten) {
  expect_events({
      {"v100v100", {"0: B0 07 64"}},
      {"v100sv100", {"0: B0 07 64", "0: B0 07 64"}},
      // "y" shares the cache of the level commands ...
      {"v90y7,90", {"0: B0 07 5A"}},
      // ... but not their level: v+1 starts from the default 100.
      {"y7,90v+1", {"0: B0 07 5A", "0: B0 07 65"}},
      // Sustain has no cache; pressure is never de-duplicated.
      {"PPX", {"0: B0 40 7F", "0: B0 40 7F", "0: B0 40 00"}},
      {"G5G5", {"0: D0 05", "0: D0 05"}},
      {"y64,1y91,40", {"0: B0 40 01", "0: B0 5B 28"}},
  });
}

TEST(ChannelVoice, ProgramAndBank) {
  expect_events({
      {"@5", {"0: C0 05"}},
      {"@-1@1", {"0: C0 00"}},
      {"@+2", {}},
      {"@+2@3@4", {"0: C0 05", "0: C0 06"}},
      {"H1,2", {"0: B0 00 01", "0: B0 20 02"}},
      {"H1,2H1,2", {"0: B0 00 01", "0: B0 20 02", "0: B0 00 01", "0: B0 20 02"}},
  });
}

TEST(ChannelVoice, ChannelSelection) {
  expect_events({
      {"C2v100", {"0: B1 07 64"}},
      {"C16@1", {"0: CF 01"}},
      {"C17v100", {"0: B0 07 64"}},
      // Channels count round in both directions; no number reads as C0.
      {"C0v100", {"0: BF 07 64"}},
      {"C-1v100", {"0: BE 07 64"}},
      {"C v100", {"0: BF 07 64"}},
      {"C-32768v100", {"0: BF 07 64"}},
      // A change of channel forgets the caches and the RPN selection.
      {"v100C2v100", {"0: B0 07 64", "0: B1 07 64"}},
      {"v100C1v100", {"0: B0 07 64", "0: B0 07 64"}},
      {"BR2C2BR2",
       {"0: B0 65 00", "0: B0 64 00", "0: B0 06 02", "0: B1 65 00", "0: B1 64 00", "0: B1 06 02"}},
      // The NRPN selection and the last bend belong to the channel left.
      {"N1,8,5C2N1,8,5",
       {"0: B0 63 01", "0: B0 62 08", "0: B0 06 05", "0: B1 63 01", "0: B1 62 08", "0: B1 06 05"}},
      {"TC10C2TC10",
       {"0: B0 63 01", "0: B0 62 20", "0: B0 06 0A", "0: B1 63 01", "0: B1 62 20", "0: B1 06 0A"}},
      {"BW100C2BW100", {"0: E0 64 00", "0: E1 64 00"}},
      {"BS70C2BS70", {"0: E0 00 46", "0: E1 00 46"}},
      {"BW100C2C1BW100", {"0: E0 64 00", "0: E0 64 00"}},
  });
}

TEST(ChannelVoice, ChannelChangeWritesTheStatusAgain) {
  EXPECT_EQ(raw_of("v100E100"), "00 B0 07 64 00 0B 64 00 FF 2F 00");
  EXPECT_EQ(raw_of("v100C1E100"), "00 B0 07 64 00 B0 0B 64 00 FF 2F 00");
}

TEST(ChannelVoice, VelocityReachesTheNotes) {
  expect_events({
      {"k90c", {"0: 90 3C 5A", "47: 90 3C 00"}},
      {"k+10c", {"0: 90 3C 6E", "47: 90 3C 00"}},
      {")c", {"0: 90 3C 68", "47: 90 3C 00"}},
      {"(c", {"0: 90 3C 60", "47: 90 3C 00"}},
      {"V10(c", {"0: 90 3C 5A", "47: 90 3C 00"}},
      {")-3c", {"0: 90 3C 61", "47: 90 3C 00"}},
      {"k126)c", {"0: 90 3C 7F", "47: 90 3C 00"}},
      {"k2(c", {"0: 90 3C 00", "47: 90 3C 00"}},
      {"V(c", {"0: 90 3C 64", "47: 90 3C 00"}},
      // "kr" without numbers switches the random spread off again.
      {"kr20kr c", {"0: 90 3C 64", "47: 90 3C 00"}},
      {"k80,5 k90c c", {"0: 90 3C 5A", "47: 90 3C 00", "48: 90 3C 5A", "95: 90 3C 00"}},
      {"k80,5c c", {"0: 90 3C 55", "47: 90 3C 00", "48: 90 3C 5A", "95: 90 3C 00"}},
      // A velocity after a note: plain, relative to "k", or omitted.
      {"k90c,+10", {"0: 90 3C 64", "47: 90 3C 00"}},
      {"k90c,200", {"0: 90 3C 7F", "47: 90 3C 00"}},
      {"k90c,,0", {"0: 90 3C 5A", "48: 90 3C 00"}},
  });
  // "-v" exchanges "(" and ")".
  expect_events({{")c", {"0: 90 3C 60", "47: 90 3C 00"}}}, {"-v"});
}

TEST(ChannelVoice, KeyOffVelocity) {
  expect_events({
      {"w64c", {"0: 90 3C 64", "47: 80 3C 40"}},
      {"w10w-3c", {"0: 90 3C 64", "47: 80 3C 07"}},
      {"w10w0c", {"0: 90 3C 64", "47: 90 3C 00"}},
  });
}

TEST(ChannelVoice, MutedStretchWritesNoChannelEvents) {
  expect_events({
      {"=1v100E90p3G4@5H1,2y7,1PXBS10BR2D5N1,2,3TC5MON5", {}},
      // Texts are written in a muted stretch too.
      {"=1WT\"a\"", {"0: FF 01 01 61"}},
      {"=0v100", {"0: B0 07 64"}},
  });
}

TEST(ChannelVoice, UnmuteRestoresTheSound) {
  expect_events({
      // Bank and program given while muted, then the levels set.
      {"=1@5v80=0", {"0: B0 00 00", "0: B0 20 00", "0: C0 05", "0: B0 07 50"}},
      {"H3,4=1@7=0", {"0: B0 00 03", "0: B0 20 04", "0: B0 00 03", "0: B0 20 04", "0: C0 07"}},
      // Modulation, volume, pan, expression, then pressure.
      {"G7=1MON5v90p30E80=0",
       {"0: D0 07", "0: B0 01 05", "0: B0 07 5A", "0: B0 0A 1E", "0: B0 0B 50", "0: D0 07"}},
      // Muting forgets the program; levels equal to the last ones written
      // are not sent again, pressure always is.
      {"@5v100G3=1=0", {"0: C0 05", "0: B0 07 64", "0: D0 03", "0: D0 03"}},
      // Without a number "=" toggles.
      {"v100=v90=", {"0: B0 07 64", "0: B0 07 5A"}},
      // Pitch bend and the filter are not restored.
      {"=1BS10TC5=0", {}},
  });
}

TEST(ChannelVoice, MuteEndsTheSoundingNotesOnce) {
  expect_events({
      // A held note (negative gate) ends at the mute, and not again later.
      {"c4,,-12=1", {"0: 90 3C 64", "48: 90 3C 00"}},
      {"c4,,-12=1=0d4", {"0: 90 3C 64", "48: 90 3C 00", "48: 90 3E 64", "95: 90 3E 00"}},
      // A note end waiting in the queue ends at the mute too, and only there.
      {"c4,,-60d4=1=0e4",
       {"0: 90 3C 64", "48: 90 3E 64", "95: 90 3E 00", "96: 90 3C 00", "96: 90 40 64",
        "143: 90 40 00"}},
      // The notes of a muted stretch take no time.
      {"=1c4=0d4", {"0: 90 3E 64", "47: 90 3E 00"}},
  });
}

TEST(ChannelVoice, Errors) {
  expect_errors({
      {"y7", "control change 'y?,?' is wrong"},
      {"y7,-1", "control change 'y?,?' is wrong"},
      {"y+7,1", "control change 'y?,?' is wrong"},
      {"y7 1", "control change 'y?,?' is wrong"},
      {"k,5", "velocity 'k?' is wrong"},
      {"vc", "volume 'v?' is wrong"},
      {"E", "expression 'E?' is wrong"},
      {"H1", "bank select 'H?,?' is wrong"},
      {"H1,-2", "bank select 'H?,?' is wrong"},
      {"H,2", "bank select 'H?,?' is wrong"},
      {"@", "program change '@?' is wrong (a program number, as in @40, or an offset, as in @+1)"},
      {"@c", "program change '@?' is wrong (a program number, as in @40, or an offset, as in @+1)"},
      {"=2", "command '=?' is wrong"},
      {"=-1", "command '=?' is wrong"},
      {"w", "key off velocity 'w?' is wrong"},
      {"Gc", "channel press 'G?' is wrong"},
  });
}

}  // namespace
}  // namespace kantel_test
