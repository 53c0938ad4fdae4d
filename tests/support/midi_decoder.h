// A small reader of Standard MIDI Files for the tests: every event listed
// with its absolute step and its complete bytes in hex (status included even
// where the file used running status).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kantel_test {

struct DecodedTrack {
  std::vector<std::string> events;  // "step: HEX BYTES", e.g. "47: 90 3C 00"
  int32_t end_step = 0;             // step of the end-of-track event
  std::vector<uint8_t> raw;         // the chunk's event bytes as written
};

struct DecodedMidi {
  int format = -1;
  int ntracks = 0;
  int division = 0;
  std::vector<DecodedTrack> tracks;
  std::string error;  // empty when the file is well formed
};

DecodedMidi decode_midi(const std::vector<uint8_t>& file);
std::string hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> unhex(const std::string& text);

}  // namespace kantel_test
