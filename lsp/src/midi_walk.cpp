/*
 * Reads a MIDI file once into a flat list of events with absolute steps and a list of meter
 * changes, then answers questions from the two. Tracks are walked in file order, so events stay
 * sorted by offset, which find needs, and each track's events stay together, which note_length
 * needs. The meters of all tracks are sorted by step before bar_beat can use them.
 */
#include "midi_walk.h"

#include <algorithm>

namespace lsp {

namespace {

uint32_t be32(const std::vector<uint8_t>& f, size_t at) {
  return uint32_t{f[at]} << 24 | uint32_t{f[at + 1]} << 16 | uint32_t{f[at + 2]} << 8 | f[at + 3];
}

// A variable-length quantity at `at`; false when it runs past `end`.
bool vlq(const std::vector<uint8_t>& f, size_t& at, size_t end, uint32_t& value) {
  value = 0;
  // Seven bits per byte, high part first, in at most four bytes: 0x81 0x48 gives 1 * 128 + 72 =
  // 200.
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return false;
    uint8_t b = f[at++];
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Data bytes of a channel message of this status.
int data_bytes(uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

}  // namespace

MidiWalk::MidiWalk(const std::vector<uint8_t>& file) {
  // Anything but a MIDI header leaves both lists empty, and find then answers -1.
  if (file.size() < 14 || be32(file, 0) != 0x4D546864) return;
  uint32_t header = be32(file, 4);
  if (header >= 6) division_ = std::max(1, (file[12] << 8 | file[13]) & 0x7FFF);
  size_t at = 8 + size_t{header};
  for (uint16_t track = 0; at + 8 <= file.size(); ++track) {
    size_t end = std::min(file.size(), at + 8 + size_t{be32(file, at + 4)});
    // Chunks that are no tracks are stepped over, but still count in the track number.
    if (be32(file, at) == 0x4D54726B) walk_track(file, at + 8, end, track);
    at = end;
  }
  // Stable, so of two meters at one step the later read wins: the earlier spans 0 steps and adds
  // no bar.
  std::stable_sort(meters_.begin(), meters_.end(),
                   [](const Meter& a, const Meter& b) { return a.step < b.step; });
  if (meters_.empty() || meters_[0].step > 0) meters_.insert(meters_.begin(), {0, 4, 4});
}

void MidiWalk::walk_track(const std::vector<uint8_t>& f, size_t at, size_t end, uint16_t track) {
  int32_t step = 0;
  uint8_t running = 0;
  while (at < end) {
    uint32_t delta;
    if (!vlq(f, at, end, delta) || at >= end) return;
    step += static_cast<int32_t>(delta);
    // The offset is taken after the delta time: at the status byte, or at the first data byte when
    // the status is left out.
    WalkedEvent e{static_cast<uint32_t>(at), step, track, f[at], 0, 0};
    if (f[at] >= 0xF0) {
      ++at;
      if (e.status == 0xFF) {
        if (at >= end) return;
        e.data1 = f[at++];
      }
      uint32_t n;
      if (!vlq(f, at, end, n)) return;
      if (e.status == 0xFF && e.data1 == 0x58 && n >= 2 && at + 2 <= end)
        meters_.push_back({step, std::max<int>(1, f[at]), 1 << std::min<int>(f[at + 1], 6)});
      at += n;
      running = 0;
    } else {
      // A channel message may omit its status and reuse the last one; meta and system exclusive
      // events cancel it above.
      if (f[at] & 0x80) running = f[at++];
      if (!running) return;
      e.status = running;
      int n = data_bytes(running);
      if (at + static_cast<size_t>(n) > end) return;
      e.data1 = f[at];
      e.data2 = n == 2 ? f[at + 1] : 0;
      at += static_cast<size_t>(n);
    }
    events_.push_back(e);
  }
}

long MidiWalk::find(uint32_t offset) const {
  auto it = std::lower_bound(events_.begin(), events_.end(), offset,
                             [](const WalkedEvent& e, uint32_t o) { return e.offset < o; });
  if (it == events_.end() || it->offset != offset) return -1;
  return it - events_.begin();
}

int32_t MidiWalk::note_length(size_t index) const {
  const WalkedEvent& on = events_[index];
  // The first note-off of the same channel and key ends the note, and the search stops where the
  // next track begins.
  for (size_t i = index + 1; i < events_.size() && events_[i].track == on.track; ++i) {
    const WalkedEvent& e = events_[i];
    bool off = (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
    if (off && (e.status & 0x0F) == (on.status & 0x0F) && e.data1 == on.data1)
      return e.step - on.step;
  }
  return -1;
}

BarBeat MidiWalk::bar_beat(int32_t step) const {
  BarBeat b;
  int32_t start = 0;  // step of the current meter's first bar
  for (size_t i = 0; i < meters_.size(); ++i) {
    const Meter& m = meters_[i];
    int32_t beat_steps = std::max(1, division_ * 4 / m.unit);
    int32_t bar_steps = beat_steps * m.beats;
    bool last = i + 1 == meters_.size() || meters_[i + 1].step > step;
    if (last) {
      // With division 48 in 6/8, a beat is 24 steps and a bar 144: step 200 adds one bar, and the
      // 56 steps left give beat 3 with 8 extra.
      int32_t in = step - start;
      b.bar += in / bar_steps;
      b.beat = static_cast<int>(in % bar_steps / beat_steps) + 1;
      b.extra = in % beat_steps;
      return b;
    }
    // A meter that changes inside a bar starts a bar of its own.
    int32_t span = meters_[i + 1].step - start;
    // Rounded up, so a cut bar counts whole: 200 steps of 96-step bars add 3.
    b.bar += (span + bar_steps - 1) / bar_steps;
    start = meters_[i + 1].step;
  }
  return b;
}

std::string key_name(int key) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // Key 60 is C4 and key 0 is C-1.
  return std::string(names[key % 12]) + std::to_string(key / 12 - 1);
}

}  // namespace lsp
