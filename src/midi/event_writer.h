// Channel events of a compiled track: running status, de-duplicating caches
// of controllers and bend, RPN/NRPN selection, and the delta times. Every
// event written is followed by a delta, so a track stream always ends with a
// pending delta that the next element may take back and enlarge.
#pragma once

#include <cstdint>

#include "driver/mfile.h"
#include "midi/conductor.h"

namespace kantel {

struct EventWriter {
  MFile* fp = nullptr;            // the track stream being written (fp2)
  ConductorList* cond = nullptr;  // where tempo offsets (kind 8) go
  int16_t channel = 0;            // MIDI channel 0..15 of every channel event
  int16_t mute = 0;               // set by "=": the testing writers stay silent
  int32_t cur_step = 0;           // step of the end of the track: sum of deltas written
  int16_t running_status = 0;     // upper nibble of the last status written; 0 none
  int32_t last_delta = 0;         // value of the pending delta
  int32_t last_delta_pos = 0;     // offset where the pending delta begins
  int16_t last_mod = -1;          // last value sent for controller 1; -1 unknown
  int16_t last_volume = -1;       // controller 7
  int16_t last_pan = -1;          // controller 10
  int16_t last_expr = -1;         // controller 11
  int16_t last_bend = -1;         // last pitch bend sent, 0..16383; -1 unknown
  int32_t last_rpn = -1;          // selected RPN as msb*256+lsb of the bytes sent; -1 none
  int32_t last_nrpn = -1;         // selected NRPN, the same way; -1 none
};

/// Variable-length quantity, most significant group first.
void write_vlq(MFile& f, uint32_t value);

/// The largest delta time a track can hold: four 7-bit groups.
constexpr int32_t kMaxDeltaTime = 0x0FFFFFFF;

/// Writes d as the new pending delta and moves cur_step by it. A delta below
/// 0 or above kMaxDeltaTime throws Fatal (stage run) instead of being written.
void put_delta(EventWriter& w, MFile& f, int32_t d);
/// Takes back the pending delta: cur_step and the stream move back to it.
int32_t withdraw_delta(EventWriter& w, MFile& f);

/// Resets running status, caches and parameter selections (track start and
/// every change of channel).
void reset_writer(EventWriter& w);
/// After a meta or exclusive event the next channel event needs its status.
inline void forget_status(EventWriter& w) {
  w.running_status = 0;
}

void note_on(EventWriter& w, int key, int vel);
void note_off(EventWriter& w, int key, int vel);
void poly_press(EventWriter& w, int key, int value);
void cc_raw(EventWriter& w, int controller, int value);
void put_cc(EventWriter& w, int controller, int value);
void bend_raw(EventWriter& w, int value);
void put_bend(EventWriter& w, int value);
void press_raw(EventWriter& w, int value);
void put_press(EventWriter& w, int value);
/// Program change; `always_status` writes the status byte whatever the
/// running status (the restore after a mute).
void program_change(EventWriter& w, int program, bool always_status);
void put_rpn(EventWriter& w, int msb, int lsb, int data);
void nrpn_raw(EventWriter& w, int msb, int lsb, int data);
void put_nrpn(EventWriter& w, int msb, int lsb, int data);
bool cc_changed(EventWriter& w, int controller, int value);
bool bend_changed(EventWriter& w, int value);
void put_kind(EventWriter& w, int kind, int value);
void put_kind_raw(EventWriter& w, int kind, int value, int32_t step_offset);

}  // namespace kantel
