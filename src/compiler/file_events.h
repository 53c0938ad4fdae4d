// The events of a file the run has just written, walked in file order with
// the origin of each: the file as the run holds it, in one or two pieces, so
// that nothing is copied for the walk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "compiler/event_origins.h"

namespace kantel {

/// A format 1 file is the header and conductor track (`head`) followed by
/// the compiled tracks (`tracks`); a format 0 file is the merge alone.
struct FileParts {
  std::span<const uint8_t> head;
  std::span<const uint8_t> tracks;
  bool merged = false;  // format 0: the origins come from where the merge moved each event
};

// The origin of events asked for in ascending offsets: the marks are walked
// once instead of searched for each event.
class MarkCursor {
 public:
  explicit MarkCursor(const std::vector<OriginMark>& marks) : marks_(&marks) {}
  uint32_t at(uint32_t offset) {
    const std::vector<OriginMark>& marks = *marks_;
    if (!started_) {
      // A cursor may start anywhere: the merge reads each track from its own first event.
      started_ = true;
      next_ = static_cast<size_t>(
          std::upper_bound(marks.begin(), marks.end(), offset,
                           [](uint32_t a, const OriginMark& m) { return a < m.offset; }) -
          marks.begin());
    }
    while (next_ < marks.size() && marks[next_].offset <= offset)
      ++next_;
    return next_ == 0 ? kOriginNone : marks[next_ - 1].origin;
  }

 private:
  const std::vector<OriginMark>* marks_;
  size_t next_ = 0;
  bool started_ = false;
};

struct FileEvent {
  int32_t step = 0;     // absolute step
  uint32_t offset = 0;  // offset in the file of its first byte after its delta
  uint32_t origin = 0;  // the command that wrote it
};

/// A track chunk of the file: where its events lie.
struct TrackChunk {
  std::span<const uint8_t> piece;  // the part of the file that holds it
  uint32_t base = 0;               // offset of the piece in the whole file
  size_t begin = 0, end = 0;       // its events, in the piece
  bool compiled = false;           // format 1: one of the compiled tracks (after the conductor)
};

/// The track chunks of the file, in order.
std::vector<TrackChunk> track_chunks(const FileParts& file);

// Reads the events of one track chunk of the well formed file the run wrote
// (deltas, running status, meta and exclusive events), one at a time, with
// each event's origin. A reader rather than a walk with a callback, so that
// the caller's loop keeps its own state in registers.
class TrackEventReader {
 public:
  TrackEventReader(const EventOrigins& org, const FileParts& file, const TrackChunk& chunk)
      : org_(org),
        merged_(file.merged),
        m_(chunk.piece),
        base_(chunk.base),
        p_(chunk.begin),
        end_(chunk.end),
        marks_(chunk.compiled ? org.track_marks : org.conductor_marks) {}

  bool next(FileEvent& e) {
    if (p_ >= end_) return false;
    step_ += static_cast<int32_t>(vlq());
    if (p_ >= end_) return false;
    const size_t at = p_;
    uint8_t b = m_[p_];
    if (b >= 0x80) {
      ++p_;
      if (b < 0xF0) status_ = b;
    } else {
      b = status_;
    }
    if (b == 0xFF) {
      ++p_;  // the type
      p_ += vlq();
    } else if (b == 0xF0 || b == 0xF7) {
      p_ += vlq();
    } else {
      const int kind = b >> 4;
      p_ += kind == 0xC || kind == 0xD ? 1 : 2;
    }
    e.step = step_;
    e.offset = base_ + static_cast<uint32_t>(at);
    e.origin = merged_ ? merged_origin(e.offset) : marks_.at(static_cast<uint32_t>(at));
    return true;
  }

 private:
  uint32_t vlq() {
    uint32_t v = 0;
    while (p_ < end_) {
      const uint8_t b = m_[p_++];
      v = (v << 7) | (b & 0x7F);
      if (b < 0x80) break;
    }
    return v;
  }
  // The merge moved the events of each track in their order: one cursor a track.
  uint32_t merged_origin(uint32_t at);

  const EventOrigins& org_;
  bool merged_;
  std::span<const uint8_t> m_;
  uint32_t base_;
  size_t p_, end_;
  int32_t step_ = 0;
  uint8_t status_ = 0;
  MarkCursor marks_;
  std::vector<MarkCursor> from_;  // format 0: by the track an event came from
  size_t moved_ = 0;
};

}  // namespace kantel
