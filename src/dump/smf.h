// A Standard MIDI File as kantel-dump reads it: the header, then the chunks
// in file order and every event of every track with its absolute step,
// handed one after the other to a visitor and not kept, so that reading a
// file of any size takes memory only for the file's own bytes. Payloads are
// not copied: events point into those bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kantel::dump {

struct SmfEvent {
  size_t offset = 0;       // file offset of the event's first byte after its delta time
  size_t number = 0;       // its place in its track chunk, from 0
  uint64_t step = 0;       // absolute step: the sum of the deltas up to this event
  uint8_t status = 0;      // status in force: 0x80-0xEF channel, 0xF0/0xF7 exclusive, 0xFF meta
  bool running = false;    // the status byte was omitted (running status)
  uint8_t type = 0;        // meta events: the type byte
  uint8_t d1 = 0, d2 = 0;  // channel events: the data bytes (d2 unused for 0xC0/0xD0)
  size_t data_pos = 0;     // meta and exclusive events: file offset of the payload
  uint32_t data_len = 0;   // meta and exclusive events: payload length in bytes
};

struct SmfChunk {
  size_t offset = 0;      // file offset of the chunk's four-letter id
  std::string id;         // "MTrk", or the id of a chunk that is skipped
  uint32_t length = 0;    // the length field as written
  int track = 0;          // 1-based track number for "MTrk" chunks, 0 for skipped chunks
  uint64_t end_step = 0;  // step of the last event read so far
};

struct SmfFile {
  std::span<const uint8_t> bytes;  // the whole file
  int format = -1;                 // -1 while the header has not been read
  int ntracks = 0;                 // track count of the header
  uint16_t division = 0;           // the header's division word as written
  size_t trailing = 0;             // bytes after the last track that were not read
  std::string error;               // empty for a sound file; else the reason and its byte offset
};

/// What a reader of the file does with its parts, in file order.
class SmfVisitor {
 public:
  virtual ~SmfVisitor() = default;
  virtual void header(const SmfFile&) {}
  /// Every chunk, "MTrk" or skipped, the broken one too.
  virtual void chunk_begin(const SmfFile&, const SmfChunk&) {}
  virtual void event(const SmfFile&, const SmfChunk&, const SmfEvent&) {}
  /// After the last event of a track chunk read whole (end_step is final).
  virtual void chunk_end(const SmfFile&, const SmfChunk&) {}
  /// True stops the reading before the next event (the output has failed).
  virtual bool stopped() const { return false; }
};

/// Reads the whole file, handing every part to `visitor`. Never throws on
/// malformed input: it stops at the first fault, after handing over
/// everything read before it, and sets `error`.
SmfFile read_smf(std::span<const uint8_t> bytes, SmfVisitor& visitor);

/// True when the division counts ticks per quarter note (not SMPTE frames).
inline bool ticks_per_quarter(const SmfFile& f) {
  return f.division != 0 && !(f.division & 0x8000);
}

}  // namespace kantel::dump
