// The events of a file the run has just written, walked in file order with
// the origin of each: the file as the run holds it, in one or two pieces, so
// that nothing is copied for the walk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "provenance/event_origins.h"

namespace kantel {

/// A format 1 file is the header and conductor track (`head`) followed by
/// the compiled tracks (`tracks`); a format 0 file is the merge alone.
struct FileParts {
  std::span<const uint8_t> head;
  std::span<const uint8_t> tracks;
  bool merged = false;  // format 0: the origins come from where the merge moved each event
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
  uint32_t marked_at = 0;          // offset of the piece in the stream its marks are over
};

/// The track chunks of the file, in order.
std::vector<TrackChunk> track_chunks(const FileParts& file);

// Reads the events of one track chunk of the well formed file the run wrote
// (deltas, running status, meta and exclusive events), one at a time, with
// each event's origin. A reader rather than a walk with a callback, so that
// the caller's loop keeps its own state in registers.
class TrackEventReader {
 public:
  /// A chunk of a format 1 file; `marks` gives the origins (the conductor's
  /// or the compiled tracks', read in file order).
  TrackEventReader(const TrackChunk& chunk, OriginMarks::Cursor& marks)
      : m_(chunk.piece),
        base_(chunk.base),
        marked_at_(chunk.marked_at),
        p_(chunk.begin),
        end_(chunk.end),
        marks_(&marks) {}
  /// The chunk of a format 0 file: the origins come from where the merge moved each event.
  TrackEventReader(const TrackChunk& chunk, const EventOrigins& org)
      : m_(chunk.piece), base_(chunk.base), p_(chunk.begin), end_(chunk.end), merged_(&org) {}

  /// The next piece of the same track: its steps and running status go on.
  void resume(const TrackChunk& chunk) {
    m_ = chunk.piece;
    base_ = chunk.base;
    marked_at_ = chunk.marked_at;
    p_ = chunk.begin;
    end_ = chunk.end;
  }

  bool next(FileEvent& e) {
    // Millions of events pass here: the position lives in a local, and a
    // channel event's length comes from a table.
    const uint8_t* const m = m_.data();
    size_t p = p_;
    if (p >= end_) return false;
    uint32_t delta = m[p++];
    if (delta >= 0x80) delta = long_number(delta, p);
    if (p >= end_) return false;
    const size_t at = p;
    uint8_t b = m[p];
    if (b >= 0x80) {
      ++p;
      if (b < 0xF0) status_ = b;
    } else {
      b = status_;
    }
    if (b < 0xF0) {
      p += kDataBytes[b >> 4];
    } else {
      if (b == 0xFF) ++p;  // the type
      if (p < end_) {
        const uint32_t first = m[p++];
        p += first >= 0x80 ? long_number(first, p) : first;
      }
    }
    p_ = p;
    step_ += static_cast<int32_t>(delta);
    e.step = step_;
    e.offset = base_ + static_cast<uint32_t>(at);
    e.origin =
        merged_ ? merged_origin(e.offset) : marks_->at(marked_at_ + static_cast<uint32_t>(at));
    return true;
  }

 private:
  // The bytes after a channel event's status; running status (below 0x80) has none.
  static constexpr uint8_t kDataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

  // A number of more than one byte, its first byte already read.
  uint32_t long_number(uint32_t first, size_t& p) const {
    uint32_t v = first & 0x7F;
    while (p < end_) {
      const uint8_t b = m_[p++];
      v = (v << 7) | (b & 0x7F);
      if (b < 0x80) break;
    }
    return v;
  }
  // The merge moved the events of each track in their order: one cursor a track.
  uint32_t merged_origin(uint32_t at);

  std::span<const uint8_t> m_;
  uint32_t base_;
  uint32_t marked_at_ = 0;
  size_t p_, end_;
  int32_t step_ = 0;
  uint8_t status_ = 0;
  OriginMarks::Cursor* marks_ = nullptr;   // format 1
  const EventOrigins* merged_ = nullptr;   // format 0
  std::vector<OriginMarks::Cursor> from_;  // format 0: by the track an event came from
  size_t moved_ = 0;
};

}  // namespace kantel
