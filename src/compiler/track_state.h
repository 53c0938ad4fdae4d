// The per-track compile state, reset at the start of every track pass.
// (The channel, the track's step position and the mute flag belong to the
// event writer: ctx.writer.channel, ctx.writer.cur_step, ctx.writer.mute.)
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kantel {

struct TrackState {
  int16_t octave = 4;                   // key = 12 * (octave + 1) + semitone
  int16_t transpose = 0;                // semitones added to every key
  int16_t key_signature = 0;            // sharps (+) or flats (-) for letters without accidental
  int16_t def_length = 48;              // default note length in steps (timebase at reset)
  int16_t velocity = 100;               // note-on velocity
  int16_t rel_vel_step = 4;             // amount of "(" and ")" without a number
  std::array<int16_t, 9> kind_value{};  // level of each controller kind; -1 not given yet
  int16_t pan_step = 0;                 // automatic pan change per note
  int16_t pan_bounce = 0;               // nonzero: pan_step reverses at the edge; zero: stops
  int16_t vel_step = 0;                 // automatic velocity change per note
  int16_t vel_bounce = 0;               // like pan_bounce, for the velocity
  int16_t vel_rand_range = 0;           // width of the random velocity spread; 0 none
  int16_t vel_rand_shape = 0;           // shape of the random spread
  int16_t mod_delay = -1;               // steps from note-on to delayed modulation; -1 off
  int16_t mod_depth = 0;                // delayed modulation amount (kept across tracks)
  uint32_t mod_origin = 0;              // the "M" command that set it (positions kept only)
  int16_t keyoff_velocity = 0;          // velocity of note ends
  int16_t program = -1;                 // last program number; -1 none
  int16_t program_offset = 0;           // added to every program number
  int16_t bank_msb = 0;                 // bank select values of "H"
  int16_t bank_lsb = 0;
  std::array<int16_t, 256> zvar{};  // variables z0..z255
  int16_t gate_ratio = 8;           // "Q": sounding part in eighths
  int16_t gate_cut = 1;             // "q": steps cut off every note
  int16_t gate_min = 0;             // "q": shortest sounding length; -1 rhythm mode
  int16_t fixed_key = 0;            // nonzero: every note sounds this key
  bool tied = false;                // the last element was tied to the next
  int32_t state_lines = 0;          // "S" lines issued in this track
  std::string track_title;          // the track's name, shown at its end (<= 256 bytes)
};

}  // namespace kantel
