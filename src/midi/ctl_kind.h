// The controller kinds: the continuously variable channel settings that the
// level commands, sweeps, envelopes and LFOs share.
#pragma once

#include <array>
#include <cstdint>

namespace kantel {

enum CtlKind : int16_t {
  kind_expression = 0,
  kind_pan = 1,
  kind_volume = 2,
  kind_bend = 3,
  kind_cutoff = 4,
  kind_resonance = 5,
  kind_modulation = 6,
  kind_pressure = 7,
  kind_tempo = 8,
};

constexpr int kKinds = 9;

// Controller number, or the NRPN LSB for the filter kinds; -1 where neither applies.
constexpr std::array<int16_t, kKinds> kind_number = {11, 10, 7, -1, 32, 33, 1, -1, -1};
// The value a kind takes when a track first uses it.
constexpr std::array<int16_t, kKinds> kind_default = {127, 64, 100, 8192, 64, 64, 0, 0, 0};
// Fixed-point factor of sweep, envelope and LFO values of the kind.
constexpr std::array<int16_t, kKinds> kind_scale = {128, 128, 128, 1, 128, 128, 128, 128, 16};

}  // namespace kantel
