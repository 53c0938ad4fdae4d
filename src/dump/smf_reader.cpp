// Reads a Standard MIDI File into the model of smf.h. Every read is checked
// against the end of the chunk and of the file before it is made, so a
// length field that lies costs no memory: payloads stay in the file's bytes,
// and each event goes to the visitor as soon as it is read.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dump/smf.h"

namespace kantel::dump {

namespace {

// The one way a fault leaves the reader; read_smf turns it into `error`.
struct ReadError {
  std::string text;
};

[[noreturn]] void fail(const std::string& what, size_t at) {
  char where[40];
  std::snprintf(where, sizeof where, " at byte 0x%zx", at);
  throw ReadError{what + where};
}

std::string format_text(const char* fmt, unsigned a, unsigned b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

uint32_t big_endian(std::span<const uint8_t> bytes, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | bytes[at + i];
  return v;
}

// Reads the events of one track chunk from `pos` up to `end`. `cut` tells
// that the chunk's length reaches past the end of the file, so `end` is the
// end of the file and running out of bytes means the file was cut short.
class TrackReader {
 public:
  TrackReader(const SmfFile& f, SmfVisitor& v, SmfChunk& chunk, size_t pos, size_t end, bool cut)
      : f_(f), v_(v), bytes_(f.bytes), chunk_(chunk), pos_(pos), end_(end), cut_(cut) {}

  // False when the visitor stopped the reading.
  bool read_all() {
    for (;;) {
      if (v_.stopped()) return false;
      if (pos_ == end_) {
        if (cut_) fail(track_text("truncated track %u"), end_);
        fail(track_text("no end-of-track event in track %u"), end_);
      }
      step_ += vlq();
      if (read_event()) break;
    }
    if (cut_) fail(track_text("truncated track %u"), end_);
    if (pos_ != end_)
      fail(format_text("%u bytes after the end-of-track event in track %u",
                       static_cast<unsigned>(end_ - pos_), chunk_.track),
           pos_);
    return true;
  }

 private:
  std::string track_text(const char* fmt) const { return format_text(fmt, chunk_.track); }

  uint8_t next() {
    if (pos_ >= end_) {
      if (cut_) fail(track_text("truncated track %u"), end_);
      fail(track_text("event runs past the end of track %u"), end_);
    }
    return bytes_[pos_++];
  }

  // A variable-length quantity of at most four bytes (28 bits).
  uint32_t vlq() {
    size_t start = pos_;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = next();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    fail(track_text("bad variable-length quantity in track %u"), start);
  }

  uint8_t data_byte() {
    size_t at = pos_;
    uint8_t b = next();
    if (b & 0x80)
      fail(format_text("status byte 0x%02x where a data byte belongs in track %u", b, chunk_.track),
           at);
    return b;
  }

  // Reads one event after its delta time; true at the end-of-track event.
  bool read_event() {
    SmfEvent ev;
    ev.offset = pos_;
    ev.number = numbered_++;
    ev.step = step_;
    uint8_t b = next();
    if (b < 0x80) {
      if (!running_)
        fail(format_text("data byte 0x%02x without running status in track %u", b, chunk_.track),
             ev.offset);
      --pos_;  // the byte is the first data byte of the running status
      ev.status = running_;
      ev.running = true;
    } else if (b < 0xF0) {
      ev.status = running_ = b;
    } else if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
      ev.status = b;
      running_ = 0;  // meta and exclusive events cancel running status
    } else {
      fail(format_text("unexpected status byte 0x%02x in track %u", b, chunk_.track), ev.offset);
    }
    if (ev.status < 0xF0) {
      ev.d1 = data_byte();
      uint8_t hi = ev.status & 0xF0;
      if (hi != 0xC0 && hi != 0xD0) ev.d2 = data_byte();
    } else {
      if (ev.status == 0xFF) ev.type = next();
      read_payload(ev, ev.status == 0xFF ? "meta event" : "exclusive event");
    }
    chunk_.end_step = step_;
    v_.event(f_, chunk_, ev);
    return ev.status == 0xFF && ev.type == 0x2F;
  }

  void read_payload(SmfEvent& ev, const char* what) {
    size_t at = pos_;
    uint32_t len = vlq();
    if (len > end_ - pos_)
      fail(std::string(what) +
               format_text(" length %u runs past the end of track %u", len, chunk_.track),
           at);
    ev.data_pos = pos_;
    ev.data_len = len;
    pos_ += len;
  }

  const SmfFile& f_;
  SmfVisitor& v_;
  std::span<const uint8_t> bytes_;
  SmfChunk& chunk_;
  size_t pos_;
  size_t end_;
  bool cut_;
  uint64_t step_ = 0;
  size_t numbered_ = 0;  // events read so far
  uint8_t running_ = 0;  // running status, 0 when none is in force
};

size_t read_header(SmfFile& f) {
  std::span<const uint8_t> b = f.bytes;
  size_t n = std::min<size_t>(b.size(), 4);
  if (n > 0 && std::memcmp(b.data(), "MThd", n) != 0)
    fail("not a Standard MIDI File (no \"MThd\")", 0);
  if (b.size() < 8) fail("truncated header", b.size());
  uint32_t length = big_endian(b, 4, 4);
  if (length < 6) fail(format_text("header length %u is too short", length), 4);
  if (8 + uint64_t{length} > b.size()) fail("truncated header", b.size());
  int format = static_cast<int>(big_endian(b, 8, 2));
  if (format > 2) fail(format_text("unknown format %u", format), 8);
  f.format = format;
  f.ntracks = static_cast<int>(big_endian(b, 10, 2));
  f.division = static_cast<uint16_t>(big_endian(b, 12, 2));
  return 8 + length;
}

bool printable_id(std::span<const uint8_t> b, size_t at) {
  for (size_t i = at; i < at + 4; ++i)
    if (b[i] < 0x20 || b[i] > 0x7E) return false;
  return true;
}

// Reads the chunk at `pos` into `c`; returns the offset after it, or 0 when
// the visitor stopped the reading.
size_t read_chunk(const SmfFile& f, SmfVisitor& v, SmfChunk& c, size_t pos, int track) {
  std::span<const uint8_t> b = f.bytes;
  if (pos == b.size())
    fail(format_text("missing track %u (no \"MTrk\")", static_cast<unsigned>(track)), pos);
  if (b.size() - pos < 8) fail(format_text("truncated track %u", track), b.size());
  if (!printable_id(b, pos)) fail(format_text("expected \"MTrk\" for track %u", track), pos);
  c = SmfChunk{};
  c.offset = pos;
  c.id.assign(b.begin() + pos, b.begin() + pos + 4);
  c.length = big_endian(b, pos + 4, 4);
  c.track = c.id == "MTrk" ? track : 0;
  v.chunk_begin(f, c);
  uint64_t end = pos + 8 + uint64_t{c.length};
  bool cut = end > b.size();
  if (!c.track) {
    if (cut) fail("truncated chunk \"" + c.id + "\"", b.size());
    return static_cast<size_t>(end);
  }
  TrackReader reader(f, v, c, pos + 8, cut ? b.size() : static_cast<size_t>(end), cut);
  if (!reader.read_all()) return 0;
  v.chunk_end(f, c);
  return static_cast<size_t>(end);
}

}  // namespace

SmfFile read_smf(std::span<const uint8_t> bytes, SmfVisitor& visitor) {
  SmfFile f;
  f.bytes = bytes;
  try {
    size_t pos = read_header(f);
    visitor.header(f);
    SmfChunk c;
    for (int track = 1; track <= f.ntracks;) {
      pos = read_chunk(f, visitor, c, pos, track);
      if (pos == 0) return f;
      if (c.track) ++track;
    }
    f.trailing = bytes.size() - pos;
  } catch (const ReadError& e) {
    f.error = e.text;
  }
  return f;
}

}  // namespace kantel::dump
