#include "midi/format0.h"

#include <vector>

#include "midi/chunks.h"

namespace kantel {

namespace {

struct MergeTrack {
  int32_t pending = 0;       // steps from the last event written to this track's next event
  bool ended = false;        // its end of track has been read
  int16_t merge_status = 0;  // last status byte read from it; 0 none yet
};

// The merge of one run: where each track is read and what is written.
struct Merge {
  const MergeInput& in;
  EventWriter& w;
  MFile& merged;
  std::vector<MergeTrack> tracks;
  int32_t carry = 0;  // delta of an end of track taken back, added to the next delta

  [[noreturn]] void no_track_end() { w.failures->fail(MidiFailure::merge_no_track_end, 0); }
  [[noreturn]] void abnormal_code(int code) {
    w.failures->fail(MidiFailure::merge_abnormal_code, code);
  }

  MFile& source(int i) { return i == 0 ? *in.output : *in.tracks; }
  int32_t& read_pos(int i) { return (*in.track_start)[i]; }

  int merge_getc(int i) { return mf_getc(source(i)); }
  // A byte inside an event: the data must not run out before the end of track.
  int event_byte(int i) {
    int c = merge_getc(i);
    if (c == -1) no_track_end();
    return c;
  }
  void copy_byte(int i) { mf_putc(event_byte(i), merged); }

  // Up to four 7-bit groups; a byte below 0x80 or the end of the data ends it.
  // `raw`, when given, receives the bytes as read.
  int32_t read_vlq(int i, std::vector<uint8_t>* raw = nullptr) {
    int32_t value = 0;
    for (int n = 0; n < 4; ++n) {
      int c = merge_getc(i);
      if (c == -1) break;
      if (raw) raw->push_back(static_cast<uint8_t>(c));
      value = (value << 7) | (c & 0x7F);
      if (c < 0x80) break;
    }
    return value;
  }

  void read_pending(int i) {
    mf_setpos(source(i), read_pos(i));
    tracks[i].pending = read_vlq(i);
    mf_tell(source(i), read_pos(i));
  }

  void copy_counted(int i) {
    std::vector<uint8_t> length_bytes;
    int32_t length = read_vlq(i, &length_bytes);
    for (uint8_t b : length_bytes)
      mf_putc(b, merged);
    for (int32_t n = 0; n < length; ++n)
      copy_byte(i);
  }

  void copy_channel_event(int i, int c) {
    MergeTrack& t = tracks[i];
    if (c < 0x80) {
      // Running status: a data byte with no status before it is not an event.
      if (t.merge_status == 0) abnormal_code(c);
      mf_putc(t.merge_status, merged);
      mf_putc(c, merged);
    } else {
      t.merge_status = static_cast<int16_t>(c);
      mf_putc(c, merged);
      copy_byte(i);
    }
    int kind = t.merge_status >> 4;
    if (kind != 0xC && kind != 0xD) copy_byte(i);
  }

  // Returns false at the end of the track (FF 2F 00), which is not copied.
  bool copy_meta(int i) {
    int type = event_byte(i);
    if (type == 0x2F) {
      int length = event_byte(i);
      if (length != 0) w.failures->fail(MidiFailure::merge_abnormal_end, length);
      return false;
    }
    mf_putc(0xFF, merged);
    mf_putc(type, merged);
    copy_counted(i);
    return true;
  }

  // Copies the next event of track i; false when it was the end of the track.
  bool copy_event(int i) {
    if (in.moved)
      in.moved->push_back({static_cast<uint32_t>(mf_pos(merged)), static_cast<int16_t>(i),
                           static_cast<uint32_t>(mf_pos(source(i)))});
    int c = merge_getc(i);
    if (c == -1) no_track_end();
    if (c < 0xF0) {
      copy_channel_event(i, c);
    } else if (c == 0xF0 || c == 0xF7) {
      mf_putc(c, merged);
      copy_counted(i);
    } else if (c == 0xFF) {
      return copy_meta(i);
    } else {
      abnormal_code(c);
    }
    return true;
  }

  // The track whose next event comes first; the lowest index among equals.
  // Every pending time is eligible however large, so no event is ever left
  // behind or written out of order.
  int select_track() const {
    int sel = -1;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
      if (tracks[i].ended) continue;
      if (sel < 0 || tracks[i].pending < tracks[sel].pending) sel = i;
    }
    return sel;
  }

  void pass_time(int sel) {
    int32_t passed = tracks[sel].pending;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
      if (i != sel && !tracks[i].ended) tracks[i].pending -= passed;
    }
  }

  void run() {
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i)
      read_pending(i);
    int ended_count = 0;
    while (ended_count < static_cast<int>(tracks.size())) {
      int sel = select_track();
      mf_setpos(source(sel), read_pos(sel));
      put_delta(w, merged, tracks[sel].pending + carry);
      carry = 0;
      pass_time(sel);
      if (!copy_event(sel)) {
        // The end of a track is not copied: its delta moves on to the next event.
        carry = w.last_delta;
        mf_setpos(merged, w.last_delta_pos);
        if (in.moved) in.moved->pop_back();
        tracks[sel].ended = true;
        ++ended_count;
        continue;
      }
      tracks[sel].pending = read_vlq(sel);
      mf_tell(source(sel), read_pos(sel));
    }
  }
};

}  // namespace

MFilePtr to_format0(const MergeInput& in, EventWriter& w) {
  MFilePtr merged = mf_open_mem();
  begin_smf(*merged, 0, in.timebase);
  int32_t len_pos = 0;
  begin_track(w, *merged, len_pos);
  // The first delta of the merge takes the place of the one begin_track wrote.
  mf_setpos(*merged, w.last_delta_pos);
  Merge merge{in, w, *merged, std::vector<MergeTrack>(in.ntracks > 0 ? in.ntracks : 0)};
  merge.run();
  put_delta(w, *merged, 0);
  end_track(*merged, len_pos);
  return merged;
}

}  // namespace kantel
