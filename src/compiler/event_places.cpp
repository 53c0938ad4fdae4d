/*
 * Walks the bytes of a finished MIDI file and pairs each event with the origin in force when it
 * was written. The walker hands over track, absolute step and file offset; the offset is looked up
 * in the recorded marks, for format 0 by way of the merge's list of moves. PlaceCache turns such
 * origins into source places afterwards.
 */
#include "compiler/event_places.h"

#include <algorithm>

namespace kantel {

namespace {

// Reads the file the run has just written, which is well formed: chunks,
// deltas, running status, meta and exclusive events.
class FileEvents {
 public:
  explicit FileEvents(const std::vector<uint8_t>& midi) : m_(midi) {}

  template <typename Visit>
  void each(Visit visit) {
    // The header chunk takes 14 bytes. A track chunk at 14 with length 20 has its events from 22
    // up to 42, where the next chunk starts.
    size_t p = 14;
    for (int32_t track = 0; p + 8 <= m_.size(); ++track) {
      const size_t length = be32(p + 4);
      const size_t end = std::min(m_.size(), p + 8 + length);
      walk_track(track, p + 8, end, visit);
      p = end;
    }
  }

 private:
  uint32_t be32(size_t p) const {
    return uint32_t{m_[p]} << 24 | uint32_t{m_[p + 1]} << 16 | uint32_t{m_[p + 2]} << 8 | m_[p + 3];
  }
  // Seven bits a byte, a set high bit meaning more follow: 0x81 0x48 gives 1 * 128 + 72 = 200.
  // Leaves p past the bytes read.
  uint32_t vlq(size_t& p, size_t end) const {
    uint32_t v = 0;
    while (p < end) {
      const uint8_t b = m_[p++];
      v = (v << 7) | (b & 0x7F);
      if (b < 0x80) break;
    }
    return v;
  }

  template <typename Visit>
  void walk_track(int32_t track, size_t p, size_t end, Visit& visit) {
    int32_t step = 0;
    uint8_t status = 0;
    while (p < end) {
      step += static_cast<int32_t>(vlq(p, end));
      if (p >= end) return;
      // Taken after the delta and before any status byte; under running status it is the first
      // data byte.
      const size_t at = p;
      uint8_t b = m_[p];
      if (b >= 0x80) {
        ++p;
        if (b < 0xF0) status = b;
      } else {
        b = status;
      }
      if (b == 0xFF) {
        ++p;  // the type
        // The right side is evaluated first, so p already stands past the length bytes when the
        // length is added.
        p += vlq(p, end);
      } else if (b == 0xF0 || b == 0xF7) {
        p += vlq(p, end);
      } else {
        const int kind = b >> 4;
        p += kind == 0xC || kind == 0xD ? 1 : 2;
      }
      visit(track, step, static_cast<uint32_t>(at));
    }
  }

  const std::vector<uint8_t>& m_;
};

// The origin of the format 0 event at `at`: that of the event it was merged from.
uint32_t merged_origin(const EventOrigins& org, uint32_t at) {
  // The search needs the moves sorted by `to`; an offset without an exact match has no origin.
  auto it = std::lower_bound(org.moved.begin(), org.moved.end(), at,
                             [](const MovedEvent& m, uint32_t a) { return m.to < a; });
  if (it == org.moved.end() || it->to != at) return kOriginNone;
  return origin_at(it->track == 0 ? org.conductor_marks : org.track_marks, it->from);
}

SourceRef origin_place(const Context& ctx, uint32_t origin) {
  if (origin == kOriginNone || origin >= ctx.org.refs.size() || !ctx.source_map) return {};
  if (origin == kOriginTitle) return {ctx.source_map->title_pos, {}};
  if (origin == kOriginCopyright) return {ctx.source_map->copyright_pos, {}};
  return resolve(ctx, ctx.org.refs[origin]);
}

// The origin of events asked for in ascending offsets: the marks are walked
// once instead of searched for each event.
class MarkCursor {
 public:
  explicit MarkCursor(const std::vector<OriginMark>& marks) : marks_(marks) {}
  // The last mark at or before the offset counts: with marks at 10 and 25, offset 24 gets the
  // first and 9 gets none.
  uint32_t at(uint32_t offset) {
    while (next_ < marks_.size() && marks_[next_].offset <= offset)
      ++next_;
    return next_ == 0 ? kOriginNone : marks_[next_ - 1].origin;
  }

 private:
  const std::vector<OriginMark>& marks_;
  size_t next_ = 0;
};

}  // namespace

PlaceCache::PlaceCache(const Context& ctx)
    : ctx_(ctx), known_(ctx.org.refs.size(), false), places_(ctx.org.refs.size()) {}

// The tables keep their size from construction, so a returned reference stays valid while the
// cache lives; origins beyond them give the empty place.
const SourceRef& PlaceCache::operator()(uint32_t origin) {
  if (origin >= known_.size()) return none_;
  if (!known_[origin]) {
    places_[origin] = origin_place(ctx_, origin);
    known_[origin] = true;
  }
  return places_[origin];
}

std::vector<EventPlace> place_events(const Context& ctx, const std::vector<uint8_t>& midi,
                                     size_t conductor_size) {
  const EventOrigins& org = ctx.org;
  const bool merged = ctx.opt.opt_format1 == 0;
  std::vector<EventPlace> places;
  places.reserve(midi.size() / 3);  // an event takes at least three bytes with its delta
  MarkCursor conductor(org.conductor_marks), tracks(org.track_marks);
  FileEvents(midi).each([&](int32_t track, int32_t step, uint32_t at) {
    uint32_t origin;
    // Track marks count from the start of fp2: with a conductor_size of 100, file offset 130 is
    // looked up as 30.
    if (merged)
      origin = merged_origin(org, at);
    else if (at < conductor_size)
      origin = conductor.at(at);
    else
      origin = tracks.at(at - static_cast<uint32_t>(conductor_size));
    places.push_back({track, step, at, origin});
  });
  return places;
}

}  // namespace kantel
