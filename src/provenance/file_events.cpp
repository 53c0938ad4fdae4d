/*
 * Splits the finished file into track chunks and, for a merged file, finds an event's origin
 * through the merge's list of moves.
 */
#include "provenance/file_events.h"

namespace kantel {

namespace {

uint32_t be32(std::span<const uint8_t> m, size_t p) {
  return uint32_t{m[p]} << 24 | uint32_t{m[p + 1]} << 16 | uint32_t{m[p + 2]} << 8 | m[p + 3];
}

void add_chunks(std::vector<TrackChunk>& out, std::span<const uint8_t> piece, uint32_t base,
                size_t p, bool compiled) {
  while (p + 8 <= piece.size()) {
    // With p at 14 and a length of 20, the events span 22 to 42; a length past the piece is cut to
    // its end.
    const size_t end = std::min(piece.size(), p + 8 + be32(piece, p + 4));
    out.push_back({piece, base, p + 8, end, compiled, 0});
    p = end;
  }
}

}  // namespace

std::vector<TrackChunk> track_chunks(const FileParts& file) {
  std::vector<TrackChunk> chunks;
  add_chunks(chunks, file.head, 0, 14, false);
  if (!file.merged)
    add_chunks(chunks, file.tracks, static_cast<uint32_t>(file.head.size()), 0, true);
  return chunks;
}

uint32_t TrackEventReader::merged_origin(uint32_t at) {
  const std::vector<MovedEvent>& moved = merged_->moved;
  // Offsets must be asked for in rising order, since moved_ never steps back.
  while (moved_ < moved.size() && moved[moved_].to < at)
    ++moved_;
  if (moved_ == moved.size() || moved[moved_].to != at) return kOriginNone;
  const MovedEvent& m = moved[moved_];
  const auto track = static_cast<size_t>(m.track);
  // Track 0 reads the conductor's marks, later tracks the compiled ones'.
  while (from_.size() <= track)
    from_.emplace_back(from_.empty() ? merged_->conductor_marks : merged_->track_marks);
  return from_[track].at(m.from);
}

}  // namespace kantel
