// Channel events of a compiled track: running status, de-duplicating caches
// of controllers and bend, RPN/NRPN selection, and the delta times. Every
// event written is followed by a delta, so a track stream always ends with a
// pending delta that the next element may take back and enlarge.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/mfile.h"
#include "midi/conductor.h"
#include "midi/ctl_kind.h"
#include "midi/failure.h"

namespace kantel {

struct EventWriter {
  MFile* fp = nullptr;                  // the track stream being written (the compiled tracks)
  ConductorList* cond = nullptr;        // where tempo offsets (kind 8) go
  MidiFailureSink* failures = nullptr;  // where data that cannot be written is reported
  int16_t channel = 0;                  // MIDI channel 0..15 of every channel event
  int16_t mute = 0;                     // set by "=": the testing writers stay silent
  int32_t cur_step = 0;                 // step of the end of the track: sum of deltas written
  int16_t running_status = 0;           // upper nibble of the last status written; 0 none
  int32_t last_delta = 0;               // value of the pending delta
  int32_t last_delta_pos = 0;           // offset where the pending delta begins
  int16_t last_mod = -1;                // last value sent for controller 1; -1 unknown
  int16_t last_volume = -1;             // controller 7
  int16_t last_pan = -1;                // controller 10
  int16_t last_expr = -1;               // controller 11
  int16_t last_bend = -1;               // last pitch bend sent, 0..16383; -1 unknown
  int32_t last_rpn = -1;                // selected RPN as msb*256+lsb of the bytes sent; -1 none
  int32_t last_nrpn = -1;               // selected NRPN, the same way; -1 none
};

void write_vlq_groups(MFile& f, uint32_t value);

/// Variable-length quantity, most significant group first. Most deltas take
/// one byte; they are written here.
inline void write_vlq(MFile& f, uint32_t value) {
  if (value < 0x80) {
    mf_putc(static_cast<int>(value), f);
    return;
  }
  write_vlq_groups(f, value);
}

/// The largest delta time a track can hold: four 7-bit groups.
constexpr int32_t kMaxDeltaTime = 0x0FFFFFFF;

/// Stores a variable-length quantity (up to five groups for 32 bits) at p;
/// returns the byte after it.
inline uint8_t* store_vlq(uint8_t* p, uint32_t value) {
  if (value < 0x80) {
    *p = static_cast<uint8_t>(value);
    return p + 1;
  }
  int shift = 28;
  while ((value >> shift) == 0)
    shift -= 7;
  for (; shift > 0; shift -= 7)
    *p++ = static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F));
  *p = static_cast<uint8_t>(value & 0x7F);
  return p + 1;
}

[[noreturn]] void delta_out_of_range(EventWriter& w, int32_t d);

/// Writes d as the new pending delta and moves cur_step by it. A delta below
/// 0 or above kMaxDeltaTime is reported to w.failures instead of being written.
inline void put_delta(EventWriter& w, MFile& f, int32_t d) {
  // A delta time has at most four 7-bit groups and cannot go back in time;
  // anything else would make the file unreadable from this point on.
  if (d < 0 || d > kMaxDeltaTime) delta_out_of_range(w, d);
  w.cur_step += d;
  w.last_delta_pos = mf_pos(f);
  w.last_delta = d;
  write_vlq(f, static_cast<uint32_t>(d));
}

/// Takes back the pending delta: cur_step and the stream move back to it.
inline int32_t withdraw_delta(EventWriter& w, MFile& f) {
  w.cur_step -= w.last_delta;
  mf_setpos(f, w.last_delta_pos);
  return w.last_delta;
}

/// Resets running status, caches and parameter selections (track start and
/// every change of channel).
void reset_writer(EventWriter& w);
/// After a meta or exclusive event the next channel event needs its status.
inline void forget_status(EventWriter& w) {
  w.running_status = 0;
}

/// A channel message of two data bytes; the status byte is written only when
/// the running status differs.
/// The status byte of a channel message at `p`, unless the running status is
/// already `state`; returns where the data bytes go.
inline uint8_t* store_status(EventWriter& w, uint8_t* p, int state) {
  if (w.running_status != state) {
    *p++ = static_cast<uint8_t>((state << 4) + w.channel);
    w.running_status = static_cast<int16_t>(state);
  }
  return p;
}
inline void channel_message(EventWriter& w, int state, int data1, int data2) {
  uint8_t* p = store_status(w, mf_claim(*w.fp, w.running_status != state ? 3 : 2), state);
  p[0] = static_cast<uint8_t>(data1);
  p[1] = static_cast<uint8_t>(data2);
}

inline void note_on(EventWriter& w, int key, int vel) {
  channel_message(w, 9, key, vel);
}
inline void note_off(EventWriter& w, int key, int vel) {
  channel_message(w, 8, key, vel);
}
/// A message of a note that began on `channel`, which the track may have
/// left since: a synthesizer ends a note only on the channel it sounds on.
/// On the track's channel it is channel_message; on another the status is
/// written whole, and the track's next message writes its own again.
inline void note_message_on(EventWriter& w, int channel, int state, int key, int vel) {
  if (channel == w.channel) return channel_message(w, state, key, vel);
  uint8_t* p = mf_claim(*w.fp, 3);
  p[0] = static_cast<uint8_t>((state << 4) + channel);
  p[1] = static_cast<uint8_t>(key);
  p[2] = static_cast<uint8_t>(vel);
  w.running_status = 0;
}
/// Whole notes written one after another, each in one store: its note-on,
/// `gate` steps, its end (a note-off of velocity off_vel, 0..127, or a
/// note-on of velocity 0 when that is 0) and `tail` steps as the pending
/// delta. The bytes and the writer's state are those of note_on, put_delta,
/// the end and put_delta one after another. The state is held here until
/// finish() hands it back: kept in the writer, every byte stored would make
/// the next note read it all again. Nothing else may write to the stream in
/// between; the caller checks that both deltas and the track's end fit.
class NotePairs {
 public:
  explicit NotePairs(EventWriter& w)
      : w_(&w),
        status_(w.running_status),
        on_status_(static_cast<uint8_t>(0x90 + w.channel)),
        cur_step_(w.cur_step),
        last_delta_(w.last_delta),
        last_delta_pos_(w.last_delta_pos) {
    take_room();
  }

  [[gnu::always_inline]] void put(int key, int vel, int32_t gate, int off_vel, int32_t tail) {
    if (room_end_ - p_ < kRoom) grow();
    uint8_t* p = p_;
    if (status_ != 9) *p++ = on_status_;
    p[0] = static_cast<uint8_t>(key);
    p[1] = static_cast<uint8_t>(vel);
    p = store_vlq(p + 2, static_cast<uint32_t>(gate));
    if (off_vel != 0) {
      *p++ = static_cast<uint8_t>(on_status_ - 0x10);
      status_ = 8;
    } else {
      status_ = 9;
    }
    p[0] = static_cast<uint8_t>(key);
    p[1] = static_cast<uint8_t>(off_vel);
    p += 2;
    last_delta_pos_ = static_cast<int32_t>(p - base_);
    last_delta_ = tail;
    cur_step_ += gate + tail;
    p_ = store_vlq(p, static_cast<uint32_t>(tail));
    shaped_last_ = false;
  }

  /// Sets the values of put_shaped. A note of them takes the same bytes but
  /// for its key whenever the running status is the one such a note leaves
  /// (after the first of them, that is), so they are put together once here.
  void shape(int vel, int32_t gate, int off_vel, int32_t tail) {
    shape_ = {vel, gate, off_vel, tail};
    shape_status_ = off_vel != 0 ? 8 : 9;
    std::array<uint8_t, kRoom> bytes{};
    uint8_t* p = bytes.data();
    if (shape_status_ != 9) *p++ = on_status_;
    shape_key_at_[0] = static_cast<uint8_t>(p - bytes.data());
    p[1] = static_cast<uint8_t>(vel);
    p = store_vlq(p + 2, static_cast<uint32_t>(gate));
    if (off_vel != 0) *p++ = static_cast<uint8_t>(on_status_ - 0x10);
    shape_key_at_[1] = static_cast<uint8_t>(p - bytes.data());
    p[1] = static_cast<uint8_t>(off_vel);
    p += 2;
    shape_tail_at_ = static_cast<uint8_t>(p - bytes.data());
    shape_size_ = static_cast<uint8_t>(store_vlq(p, static_cast<uint32_t>(tail)) - bytes.data());
    std::memcpy(shape_words_.data(), bytes.data(), kRoom);
  }

  /// As put(key, ...) with the values given to shape().
  [[gnu::always_inline]] void put_shaped(int key) {
    if (status_ != shape_status_)
      return put(key, shape_.vel, shape_.gate, shape_.off_vel, shape_.tail);
    if (room_end_ - p_ < kRoom) grow();
    std::memcpy(p_, &shape_words_[0], sizeof shape_words_[0]);
    std::memcpy(p_ + sizeof shape_words_[0], &shape_words_[1], sizeof shape_words_[1]);
    p_[shape_key_at_[0]] = static_cast<uint8_t>(key);
    p_[shape_key_at_[1]] = static_cast<uint8_t>(key);
    cur_step_ += shape_.gate + shape_.tail;
    p_ += shape_size_;
    shaped_last_ = true;  // where its pending delta stands follows from p_
  }

  /// The step at the end of the notes written so far.
  int32_t cur_step() const { return cur_step_; }
  /// The stream's position as the notes written so far leave it.
  size_t pos() const { return static_cast<size_t>(p_ - base_); }
  /// The stream's size as the notes written so far leave it.
  size_t size() const { return std::max(end_, static_cast<size_t>(p_ - base_)); }

  /// The stream and the writer as the notes left them; the object may be
  /// used again after it, starting from the writer's state as it is then.
  void finish() {
    EventWriter& w = *w_;
    if (shaped_last_) {
      last_delta_ = shape_.tail;
      last_delta_pos_ = static_cast<int32_t>(p_ - base_) - (shape_size_ - shape_tail_at_);
    }
    w.running_status = status_;
    w.cur_step = cur_step_;
    w.last_delta = last_delta_;
    w.last_delta_pos = last_delta_pos_;
    mf_commit(*w.fp, p_);
  }
  void restart() {
    EventWriter& w = *w_;
    shaped_last_ = false;
    status_ = w.running_status;
    cur_step_ = w.cur_step;
    last_delta_ = w.last_delta;
    last_delta_pos_ = w.last_delta_pos;
    take_room();
  }

 private:
  // The room a note needs, with the shape's bytes copied whole: two events
  // of three bytes and two deltas of four, rounded up.
  static constexpr ptrdiff_t kRoom = 16;

  struct Values {
    int vel;
    int32_t gate;
    int off_vel;
    int32_t tail;
  };

  void take_room() {
    MFile& f = *w_->fp;
    p_ = mf_reserve(f, kRoom);
    base_ = f.buf.data();
    room_end_ = base_ + f.buf.size();
    end_ = f.end;
  }
  // Out of line, and without the object: were its address to leave the
  // notes' loop, its fields could no longer stay in registers there.
  [[gnu::noinline]] static void commit_and_grow(MFile& f, uint8_t* p) {
    mf_commit(f, p);
    mf_reserve(f, kRoom);
  }
  void grow() {
    MFile& f = *w_->fp;
    commit_and_grow(f, p_);
    base_ = f.buf.data();
    p_ = base_ + f.cur;
    room_end_ = base_ + f.buf.size();
    end_ = f.end;
  }

  EventWriter* w_;
  uint8_t* p_ = nullptr;         // where the next note goes
  uint8_t* base_ = nullptr;      // the stream's first byte
  uint8_t* room_end_ = nullptr;  // the end of the room the stream has
  size_t end_ = 0;               // the stream's end of content when the room was taken
  int16_t status_;               // running status, as in the writer
  uint8_t on_status_;            // note-on status byte of the writer's channel
  int32_t cur_step_;
  int32_t last_delta_;
  int32_t last_delta_pos_;
  bool shaped_last_ = false;   // the last note was shaped: its delta is the shape's
  Values shape_{};             // put_shaped's values
  int16_t shape_status_ = -1;  // the running status its bytes need (-1 none)
  // Its bytes, keys 0, status byte where needed: in two words, not an array,
  // so that the notes' loop can keep them in registers.
  std::array<uint64_t, 2> shape_words_{};
  std::array<uint8_t, 2> shape_key_at_{};  // where the key stands in them, twice
  uint8_t shape_tail_at_ = 0;              // where its pending delta begins
  uint8_t shape_size_ = 0;                 // how many of them a note takes
};

/// One whole note in one store (see NotePairs).
[[gnu::always_inline]] inline void write_note_pair(EventWriter& w, int key, int vel, int32_t gate,
                                                   int off_vel, int32_t tail) {
  NotePairs notes(w);
  notes.put(key, vel, gate, off_vel, tail);
  notes.finish();
}

// The writers below are inline: the controller steps of sweeps, envelopes
// and LFOs write one of them per point.

void poly_press(EventWriter& w, int key, int value);
inline void cc_raw(EventWriter& w, int controller, int value) {
  channel_message(w, 11, controller, value);
}
void put_cc(EventWriter& w, int controller, int value);
inline void bend_raw(EventWriter& w, int value) {
  channel_message(w, 14, value % 128, value / 128);
}
void put_bend(EventWriter& w, int value);
/// Channel pressure: a message of one data byte.
inline void press_raw(EventWriter& w, int value) {
  uint8_t* p = store_status(w, mf_claim(*w.fp, w.running_status != 13 ? 2 : 1), 13);
  *p = static_cast<uint8_t>(value);
}
void put_press(EventWriter& w, int value);
/// Program change; `always_status` writes the status byte whatever the
/// running status (the restore after a mute).
void program_change(EventWriter& w, int program, bool always_status);
void put_rpn(EventWriter& w, int msb, int lsb, int data);
void nrpn_raw(EventWriter& w, int msb, int lsb, int data);
void put_nrpn(EventWriter& w, int msb, int lsb, int data);
/// Whether `value` differs from the last value sent for the controller, which
/// becomes `value`; true for a controller without a cache. Controller -1
/// forgets every cache.
inline bool cc_changed(EventWriter& w, int controller, int value) {
  if (value == -1) return false;
  int16_t* cache = nullptr;
  switch (controller) {
    case -1:
      w.last_mod = w.last_volume = w.last_pan = w.last_expr = -1;
      return false;
    case 1:
      cache = &w.last_mod;
      break;
    case 7:
      cache = &w.last_volume;
      break;
    case 10:
      cache = &w.last_pan;
      break;
    case 11:
      cache = &w.last_expr;
      break;
    default:
      return true;
  }
  if (*cache == value) return false;
  *cache = static_cast<int16_t>(value);
  return true;
}
/// The same for the bend; -1 forgets it.
inline bool bend_changed(EventWriter& w, int value) {
  if (value == -1) {
    w.last_bend = -1;
    return false;
  }
  if (w.last_bend == value) return false;
  w.last_bend = static_cast<int16_t>(value);
  return true;
}
void put_kind(EventWriter& w, int kind, int value);
/// put_delta(w, *w.fp, d) and then the event put_kind_raw writes for kind K
/// (one that takes time in the track), in one claim of the stream: a queued
/// controller step writes its delta and its event together.
template <int K>
[[gnu::always_inline]] inline void put_delta_kind_raw(EventWriter& w, int32_t d, int value) {
  static_assert(K != kind_tempo, "the tempo offset takes no time in the track");
  if (d < 0 || d > kMaxDeltaTime) delta_out_of_range(w, d);
  MFile& f = *w.fp;
  // A delta of four groups, a status and two data bytes.
  uint8_t* p = mf_reserve(f, 8);
  w.cur_step += d;
  w.last_delta_pos = mf_pos(f);
  w.last_delta = d;
  p = store_vlq(p, static_cast<uint32_t>(d));
  if constexpr (K == kind_cutoff || K == kind_resonance) {
    mf_commit(f, p);
    nrpn_raw(w, 1, kind_number[K], value);
  } else {
    constexpr int state = K == kind_bend ? 14 : K == kind_pressure ? 13 : 11;
    p = store_status(w, p, state);
    if constexpr (K == kind_bend) {
      p[0] = static_cast<uint8_t>(value % 128);
      p[1] = static_cast<uint8_t>(value / 128);
      p += 2;
    } else if constexpr (K == kind_pressure) {
      *p++ = static_cast<uint8_t>(value);
    } else {
      p[0] = static_cast<uint8_t>(kind_number[K]);
      p[1] = static_cast<uint8_t>(value);
      p += 2;
    }
    mf_commit(f, p);
  }
}
/// The event of a kind with no de-duplication and no delta; a tempo offset
/// goes to the conductor list, `step_offset` steps after the track's end.
inline void put_kind_raw(EventWriter& w, int kind, int value, int32_t step_offset) {
  switch (kind) {
    case kind_expression:
    case kind_pan:
    case kind_volume:
    case kind_modulation:
      cc_raw(w, kind_number[kind], value);
      break;
    case kind_bend:
      bend_raw(w, value);
      break;
    case kind_cutoff:
    case kind_resonance:
      nrpn_raw(w, 1, kind_number[kind], value);
      break;
    case kind_pressure:
      press_raw(w, value);
      break;
    default:
      cond_append(*w.cond, cond_tempo_offset, static_cast<int16_t>(value),
                  w.cur_step + step_offset);
      break;
  }
}

}  // namespace kantel
