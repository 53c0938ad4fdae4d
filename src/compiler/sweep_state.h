// Sweeps, envelopes and LFOs of the controller kinds, and the working state
// of their generators.
#pragma once

#include <array>
#include <cstdint>

namespace kantel {

// Envelope/sweep entry: [0] interval (envelope: 0 off), [1] start x multiplier,
// [2] stages 1..31, then per stage its length and its change x multiplier.
using PathTable = std::array<int16_t, 65>;
// LFO entry: depth x multiplier (0 off), interval, delay, period, fade.
using LfoTable = std::array<int16_t, 5>;

constexpr int kMaxStages = 31;

// Word positions inside a PathTable.
constexpr int path_interval = 0;
constexpr int path_start = 1;
constexpr int path_stages = 2;
constexpr int path_length(int stage) {
  return 3 + 2 * stage;
}  // stage counts from 0
constexpr int path_change(int stage) {
  return 4 + 2 * stage;
}

// Word positions inside an LfoTable.
constexpr int lfo_depth = 0;
constexpr int lfo_interval = 1;
constexpr int lfo_delay = 2;
constexpr int lfo_period = 3;
constexpr int lfo_fade = 4;

// The clocks are 32-bit so that a long chain of tied notes never wraps them
// back into the path.
struct GeneratorState {
  int16_t env_level = 0;  // current envelope level (scaled)
  int32_t env_clock = 0;  // steps since the fresh start at the last computed point
  int32_t env_sent = 0;   // last value queued, in the kind's units
  int32_t env_end = 0;    // level at the last computed point of the previous run
  int32_t env_base = 0;   // base at the last fresh start that found entries pending
  int32_t lfo_value = 0;  // current LFO value (scaled)
  int32_t lfo_clock = 0;  // LFO clock
  int32_t lfo_sent = 0;   // last value queued, in the kind's units
  int32_t lfo_end = 0;    // base of the previous run
  int32_t lfo_base = 0;   // base at the last fresh start that found entries pending
};

/// The bits of generators_on for the envelope and the LFO of kind k.
constexpr uint32_t envelope_bit(int k) {
  return uint32_t{1} << (2 * k);
}
constexpr uint32_t lfo_bit(int k) {
  return uint32_t{2} << (2 * k);
}

struct SweepState {
  std::array<PathTable, 9> sweep_table{};     // "U"
  std::array<PathTable, 9> envelope_table{};  // "F"
  std::array<LfoTable, 9> lfo_table{};        // "I"
  std::array<int16_t, 9> sweep_value{};       // running value per kind (kept across tracks)
  std::array<GeneratorState, 9> gen{};        // envelope and LFO working state per kind
  int64_t points = 0;                         // path points computed in this run
  bool generator_set = false;                 // "F" or "I" has switched one on in this track
  uint32_t generators_on = 0;                 // bit 2k: kind k's envelope is on; bit 2k+1: its LFO
  std::array<uint32_t, 9> env_origin{};       // the "F" command of each kind (positions kept only)
  std::array<uint32_t, 9> lfo_origin{};       // the "I" command of each kind (positions kept only)
};

}  // namespace kantel
