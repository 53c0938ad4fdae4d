// Pitch bend, RPN, NRPN, filter and modulation commands end to end.
#include "e2e/command_cases.h"

namespace kantel_test {
namespace {

TEST(BendRpn, BendSet) {
  expect_events({
      // The first bend of a track starts from the centre 8192.
      {"BS+1", {"0: E0 00 41"}},
      {"~+1", {"0: E0 00 41"}},
      {"BS64,0", {"0: E0 00 40"}},
      // Without a fine part the fine part is cleared.
      {"BS64,100BS64", {"0: E0 64 40", "0: E0 00 40"}},
      {"BS+1,+5", {"0: E0 05 41"}},
      {"BS127,127", {"0: E0 7F 7F"}},
      {"BS200", {"0: E0 7F 7F"}},
      {"BS-1", {"0: E0 00 3F"}},
      {"BS0,-1", {"0: E0 00 00"}},
  });
}

TEST(BendRpn, RelativeAndWordBend) {
  expect_events({
      {"BB-64", {"0: E0 00 00"}},
      {"BB64", {"0: E0 7F 7F"}},
      // "BB" moves by semitone steps of 128 whatever its sign.
      {"BB2BB+2", {"0: E0 00 42", "0: E0 00 44"}},
      {"BW100", {"0: E0 64 00"}},
      {"BW+10", {"0: E0 0A 40"}},
      {"BW-9000", {"0: E0 00 00"}},
      // A bend equal to the last one written is not written again.
      {"BW8192BW8192", {"0: E0 00 40"}},
      {"BS64BW8192", {"0: E0 00 40"}},
      {"BW8192sBW8192", {"0: E0 00 40", "0: E0 00 40"}},
  });
}

TEST(BendRpn, BendMovesARunningSweep) {
  expect_events({{"UB8,0,%24,2,%24,-2 BW+100 r2",
                  {"0: E0 64 40", "8: E0 39 41", "16: E0 0E 42", "24: E0 64 42", "32: E0 0F 42",
                   "40: E0 3A 41", "48: E0 64 40"}}});
}

TEST(BendRpn, RegisteredParameters) {
  expect_events({
      {"BR2BR12", {"0: B0 65 00", "0: B0 64 00", "0: B0 06 02", "0: B0 06 0C"}},
      {"BR2N1,8,5BR2",
       {"0: B0 65 00", "0: B0 64 00", "0: B0 06 02", "0: B0 63 01", "0: B0 62 08", "0: B0 06 05",
        "0: B0 65 00", "0: B0 64 00", "0: B0 06 02"}},
      {"BR2D5",
       {"0: B0 65 00", "0: B0 64 00", "0: B0 06 02", "0: B0 65 00", "0: B0 64 01", "0: B0 06 45"}},
      {"D-10", {"0: B0 65 00", "0: B0 64 01", "0: B0 06 36"}},
      {"D+10", {"0: B0 65 00", "0: B0 64 01", "0: B0 06 4A"}},
      {"D0D-100D100", {"0: B0 65 00", "0: B0 64 01", "0: B0 06 40", "0: B0 06 00", "0: B0 06 7F"}},
  });
}

TEST(BendRpn, NrpnAndFilter) {
  expect_events({
      {"N1,8,5N1,8,6", {"0: B0 63 01", "0: B0 62 08", "0: B0 06 05", "0: B0 06 06"}},
      // The low 8 bits of each number are written.
      {"N1,8,256", {"0: B0 63 01", "0: B0 62 08", "0: B0 06 7F"}},
      // The filter levels start from 64.
      {"TC+10", {"0: B0 63 01", "0: B0 62 20", "0: B0 06 4A"}},
      {"TR-4", {"0: B0 63 01", "0: B0 62 21", "0: B0 06 3C"}},
      {"TC10TR200",
       {"0: B0 63 01", "0: B0 62 20", "0: B0 06 0A", "0: B0 63 01", "0: B0 62 21", "0: B0 06 7F"}},
  });
}

TEST(BendRpn, Modulation) {
  expect_events({
      {"MON5MOF", {"0: B0 01 05", "0: B0 01 00"}},
      {"MON5MON5", {"0: B0 01 05"}},
      // Not clamped: the low 8 bits go out unchecked.
      {"MON200", {"0: B0 01 7F"}},
      // Delayed modulation: back to 0 at the note-on, the depth after the delay.
      {"M10,50c", {"0: B0 01 00", "0: 90 3C 64", "10: B0 01 32", "47: 90 3C 00"}},
      // A note that sounds no longer than the delay gets only the 0.
      {"M10,50c%11", {"0: B0 01 00", "0: 90 3C 64", "10: 90 3C 00"}},
      // "MOF" switches the delayed modulation off.
      {"M10,50MOFc", {"0: B0 01 00", "0: 90 3C 64", "47: 90 3C 00"}},
  });
}

TEST(BendRpn, BeatGoesToTheConductorTrack) {
  RunResult r = compile_source("A BT3,8\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string>& conductor = r.midi.tracks[0].events;
  EXPECT_NE(std::find(conductor.begin(), conductor.end(), "0: FF 58 04 03 03 18 08"),
            conductor.end());
}

TEST(BendRpn, Errors) {
  expect_errors({
      {"BR", "bend range 'BR?' is wrong"},   {"BR-2", "bend range 'BR?' is wrong"},
      {"BX", "no such a command 'B?'"},      {"B", "no such a command 'B?'"},
      {"BS", "bend set 'BS?' is wrong"},     {"BS1,", "bend set 'BS?' is wrong"},
      {"~", "bend set 'BS?' is wrong"},      {"BB", "relative bend set 'BB?' is wrong"},
      {"MON", "modulation 'MON?' is wrong"}, {"MON-1", "modulation 'MON?' is wrong"},
      {"MOX", "no such a command 'MO?'"},    {"M", "modulation 'M?' is wrong"},
      {"M10", "modulation 'M?' is wrong"},   {"M10,-5", "modulation 'M?' is wrong"},
      {"M+1,5", "modulation 'M?' is wrong"}, {"D", "detune 'D?' is wrong"},
      {"N1,8", "NRPN 'N?' is wrong"},        {"N1 8,5", "NRPN 'N?' is wrong"},
      {"N-1,8,5", "NRPN 'N?' is wrong"},     {"N1,8,5,", "Too many parameters in NRPN 'Nn1,n2,n3'"},
      {"BW", "command 'BW?' is wrong"},      {"TC", "command 'TC?' is wrong"},
      {"TR", "command 'TR?' is wrong"},
      {"TX",
       "command 'T?' is wrong (TC or TR, filter cutoff or resonance; the tempo is t, as in t120)"},
      {"T120",
       "command 'T?' is wrong (TC or TR, filter cutoff or resonance; the tempo is t, as in t120)"},
  });
}

}  // namespace
}  // namespace kantel_test
