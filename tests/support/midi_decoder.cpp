/*
 * Decodes a Standard MIDI File strictly into text lines that tests can compare. decode_midi checks
 * the header, then walks the track chunks and gives each one's byte range to decode_track through
 * a Cursor. The first error ends the work and is stored as text; tracks decoded before it are
 * kept. Reads past a chunk's end yield 0 and clear the cursor's flag, which the event loop checks
 * once per event.
 */
#include "support/midi_decoder.h"

#include <cstdio>

namespace kantel_test {

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// Blanks between pairs are optional: 903C and 90 3C both give two bytes.
std::vector<uint8_t> unhex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

namespace {

// Positions index the whole file, but end is the chunk's end, so a damaged track cannot read into
// the next. Once ok is false it stays false.
struct Cursor {
  const std::vector<uint8_t>& d;
  size_t pos;
  size_t end;
  bool ok = true;

  int byte() {
    if (pos >= end) {
      ok = false;
      return 0;
    }
    return d[pos++];
  }
  // Seven bits per byte, highest first, with the top bit set on all but the last: 81 48 gives 1 *
  // 128 + 72 = 200. A fourth byte that still has the top bit set is an error.
  uint32_t vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return v;
  }
};

// Has no bounds check; the caller must have made sure that n bytes exist.
uint32_t be(const std::vector<uint8_t>& d, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | d[at + i];
  return v;
}

// Writes the shortest form, so a length padded in the file is listed without its padding. 200
// splits into 01 and 48 and becomes 81 48.
void append_vlq(std::vector<uint8_t>& out, uint32_t v) {
  std::vector<uint8_t> groups;
  // The body runs once even for 0, which needs a single byte 00.
  do {
    groups.insert(groups.begin(), v & 0x7F);
    v >>= 7;
  } while (v);
  for (size_t i = 0; i + 1 < groups.size(); ++i)
    groups[i] |= 0x80;
  out.insert(out.end(), groups.begin(), groups.end());
}

// Program change and channel pressure carry one data byte; the other channel messages carry two.
int data_bytes(int status) {
  int hi = status >> 4;
  return (hi == 0xC || hi == 0xD) ? 1 : 2;
}

// Returns an empty string on success. Deltas are summed into absolute steps.
std::string decode_track(Cursor& c, DecodedTrack& t) {
  int32_t step = 0;
  int status = 0;
  while (c.ok) {
    step += static_cast<int32_t>(c.vlq());
    std::vector<uint8_t> ev;
    int b = c.byte();
    if (b == 0xFF) {
      int type = c.byte();
      uint32_t len = c.vlq();
      ev = {0xFF, static_cast<uint8_t>(type)};
      append_vlq(ev, len);
      for (uint32_t i = 0; i < len; ++i)
        ev.push_back(static_cast<uint8_t>(c.byte()));
      // Meta and exclusive events cancel running status, so the next channel event must bring its
      // own status byte.
      status = 0;
      t.events.push_back(std::to_string(step) + ": " + hex(ev));
      if (type == 0x2F) {
        t.end_step = step;
        return c.pos == c.end ? "" : "bytes after end of track";
      }
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      uint32_t len = c.vlq();
      ev = {static_cast<uint8_t>(b)};
      append_vlq(ev, len);
      for (uint32_t i = 0; i < len; ++i)
        ev.push_back(static_cast<uint8_t>(c.byte()));
      status = 0;
      t.events.push_back(std::to_string(step) + ": " + hex(ev));
      continue;
    }
    int first;
    // A byte below 80 hex is already data, and the last status is reused: after 90 3C 40, the
    // bytes 17 3C 00 are listed as 23: 90 3C 00.
    if (b < 0x80) {
      if (!status) return "running status without a status byte";
      first = b;
    } else {
      if (b >= 0xF0) return "unexpected status " + std::to_string(b);
      status = b;
      first = c.byte();
    }
    const bool two = data_bytes(status) == 2;
    const int second = two ? c.byte() : 0;
    // A strict reader takes a byte of 128 or more for the next status byte.
    if ((first | second) >= 0x80) return "status byte where a data byte belongs";
    const auto s = static_cast<uint8_t>(status);
    const auto d1 = static_cast<uint8_t>(first);
    const auto d2 = static_cast<uint8_t>(second);
    ev = two ? std::vector<uint8_t>{s, d1, d2} : std::vector<uint8_t>{s, d1};
    t.events.push_back(std::to_string(step) + ": " + hex(ev));
  }
  // Reached when the cursor ran past the chunk; the last event listed may hold zeros for absent
  // bytes.
  return "track data ran out";
}

}  // namespace

DecodedMidi decode_midi(const std::vector<uint8_t>& d) {
  DecodedMidi m;
  // The size test comes first because the reads after it need all 14 bytes.
  if (d.size() < 14 || std::string(d.begin(), d.begin() + 4) != "MThd" || be(d, 4, 4) != 6) {
    m.error = "no header";
    return m;
  }
  m.format = static_cast<int>(be(d, 8, 2));
  m.ntracks = static_cast<int>(be(d, 10, 2));
  m.division = static_cast<int>(be(d, 12, 2));
  size_t pos = 14;
  for (int i = 0; i < m.ntracks; ++i) {
    if (pos + 8 > d.size() || std::string(d.begin() + pos, d.begin() + pos + 4) != "MTrk") {
      m.error = "no track chunk " + std::to_string(i);
      return m;
    }
    size_t len = be(d, pos + 4, 4);
    if (pos + 8 + len > d.size()) {
      m.error = "track " + std::to_string(i) + " longer than the file";
      return m;
    }
    DecodedTrack t;
    // Keeps the bytes as written, where running status can still be seen.
    t.raw.assign(d.begin() + pos + 8, d.begin() + pos + 8 + len);
    Cursor c{d, pos + 8, pos + 8 + len};
    std::string err = decode_track(c, t);
    if (!err.empty()) {
      m.error = "track " + std::to_string(i) + ": " + err;
      return m;
    }
    m.tracks.push_back(std::move(t));
    pos += 8 + len;
  }
  if (pos != d.size()) m.error = "bytes after the last track";
  return m;
}

}  // namespace kantel_test
