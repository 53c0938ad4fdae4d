// One line per event: byte offset, absolute step, bar:beat:step, channel and
// a description. Channel events are described from their data bytes; meta
// and exclusive events from their payload in the file.
#include "dump/listing.h"

#include <array>
#include <optional>

#include "dump/meter_map.h"
#include "dump/names.h"
#include "dump/text_format.h"
#include "dump/text_out.h"

namespace kantel::dump {

namespace {

// The parameter that data entry changes on one channel: the last RPN or
// NRPN selected there in the track, each half -1 until it is sent.
struct Selection {
  bool selected = false;                    // an RPN or NRPN has been selected on the channel
  bool nrpn = false;                        // the last selection was an NRPN
  int number[2][2] = {{-1, -1}, {-1, -1}};  // [RPN, NRPN][MSB, LSB]
};

struct TrackContext {
  explicit TrackContext(const SmfFile& file) : f(file) {}
  const SmfFile& f;
  std::array<Selection, 16> sel{};
};

std::span<const uint8_t> payload(const SmfFile& f, const SmfEvent& e) {
  return f.bytes.subspan(e.data_pos, e.data_len);
}

std::string half(int v) {
  return v < 0 ? "?" : std::to_string(v);
}

// The controllers that select a parameter: which list and which half.
struct Selector {
  int number;
  bool nrpn;
  int half;  // 0 for the MSB, 1 for the LSB
};
constexpr Selector selectors[] = {{101, false, 0}, {100, false, 1}, {99, true, 0}, {98, true, 1}};

bool is_data_entry(int number) {
  return number == 6 || number == 38 || number == 96 || number == 97;
}

// Follows the RPN and NRPN selection controllers; names the parameter that a
// data entry controller changes.
std::string selection_note(Selection& s, int number, int value) {
  for (const Selector& sel : selectors)
    if (sel.number == number) {
      s.selected = true;
      s.nrpn = sel.nrpn;
      s.number[sel.nrpn][sel.half] = value;
      return "";
    }
  if (!is_data_entry(number) || !s.selected) return "";
  const int* p = s.number[s.nrpn];
  std::string note =
      strf(" [%s %s/%s", s.nrpn ? "NRPN" : "RPN", half(p[0]).c_str(), half(p[1]).c_str());
  const char* name = !s.nrpn && p[0] >= 0 && p[1] >= 0 ? rpn_name(p[0], p[1]) : nullptr;
  return note + (name ? std::string(" ") + name : "") + "]";
}

void put_note(TextBuffer& out, int key) {
  out.put(pitch_name(key));
  out.put_int(key / 12 - 1);
  out.put(" (");
  out.put_int(key);
  out.put(')');
}

void channel_text(TrackContext& t, const SmfEvent& e, TextBuffer& out) {
  switch (e.status & 0xF0) {
    case 0x80:
    case 0x90:
      out.put((e.status & 0xF0) == 0x80 ? "note off " : "note on ");
      put_note(out, e.d1);
      out.put(" velocity ");
      out.put_int(e.d2);
      if ((e.status & 0xF0) == 0x90 && e.d2 == 0) out.put(" (note off)");
      return;
    case 0xA0:
      out.put("key pressure ");
      put_note(out, e.d1);
      out.put(' ');
      out.put_int(e.d2);
      return;
    case 0xB0: {
      out.put("control change ");
      out.put_int(e.d1);
      if (const char* name = controller_name(e.d1)) {
        out.put(" (");
        out.put(name);
        out.put(')');
      }
      out.put(' ');
      out.put_int(e.d2);
      out.put(selection_note(t.sel[e.status & 0x0F], e.d1, e.d2));
      return;
    }
    case 0xC0:
      out.put("program change ");
      out.put_int(e.d1);
      return;
    case 0xD0:
      out.put("channel pressure ");
      out.put_int(e.d1);
      return;
    default: {
      int bend = e.d1 | (e.d2 << 7);
      out.put("pitch bend ");
      out.put_int(bend);
      out.put(bend >= 8192 ? " (+" : " (");
      out.put_int(bend - 8192);
      out.put(')');
    }
  }
}

std::string tempo_text(std::span<const uint8_t> d) {
  unsigned usec = (d[0] << 16) | (d[1] << 8) | d[2];
  if (usec == 0) return "tempo (0 us per quarter)";
  return strf("tempo %.2f BPM (%u us per quarter)", 60000000.0 / usec, usec);
}

std::string time_signature_text(std::span<const uint8_t> d) {
  std::string den = d[1] < 32 ? std::to_string(1u << d[1]) : strf("2^%d", d[1]);
  std::string text = strf("time signature %d/", d[0]) + den;
  if (d.size() >= 4) text += strf(" (%d clocks per click, %d 32nds per quarter)", d[2], d[3]);
  return text;
}

std::string key_signature_text(std::span<const uint8_t> d) {
  int sf = static_cast<int8_t>(d[0]);
  std::string name = d[1] <= 1 ? key_name(sf, d[1] == 1) : "";
  if (name.empty()) return strf("key signature %d sharps, mode %d", sf, d[1]);
  if (sf == 0) return "key signature " + name + " (no sharps or flats)";
  int n = sf < 0 ? -sf : sf;
  return "key signature " + name +
         strf(" (%d %s%s)", n, sf < 0 ? "flat" : "sharp", n > 1 ? "s" : "");
}

std::string smpte_text(std::span<const uint8_t> d) {
  static constexpr const char* rates[] = {"24", "25", "29.97", "30"};
  return strf("SMPTE offset %02d:%02d:%02d frame %d.%02d (%s fps)", d[0] & 0x1F, d[1], d[2], d[3],
              d[4], rates[(d[0] >> 5) & 3]);
}

// The description of a meta event whose payload has the length its type
// needs; nullopt when it does not, so the event is shown in hex.
std::optional<std::string> known_meta_text(const SmfEvent& e, std::span<const uint8_t> d) {
  size_t n = d.size();
  switch (e.type) {
    case 0x00:
      if (n == 2) return strf("sequence number %d", (d[0] << 8) | d[1]);
      break;
    case 0x20:
      if (n == 1) return "channel prefix";
      break;
    case 0x21:
      if (n == 1) return strf("port %d", d[0]);
      break;
    case 0x2F:
      if (n == 0) return "end of track";
      break;
    case 0x51:
      if (n == 3) return tempo_text(d);
      break;
    case 0x54:
      if (n == 5) return smpte_text(d);
      break;
    case 0x58:
      if (n == 2 || n == 4) return time_signature_text(d);
      break;
    case 0x59:
      if (n == 2) return key_signature_text(d);
      break;
    case 0x7F:
      return "sequencer specific " + hex_bytes(d);
  }
  return std::nullopt;
}

std::string meta_text(const SmfFile& f, const SmfEvent& e) {
  std::span<const uint8_t> d = payload(f, e);
  const char* name = meta_name(e.type);
  std::string label = name ? name : strf("meta 0x%02X", e.type);
  if (meta_is_text(e.type)) return label + " " + quote_text(d);
  if (auto known = known_meta_text(e, d)) return *known;
  std::string text = label + strf(" (length %zu)", d.size());
  if (!d.empty()) text.append(" ").append(hex_bytes(d));
  return text;
}

std::string exclusive_text(const SmfFile& f, const SmfEvent& e) {
  std::span<const uint8_t> d = payload(f, e);
  std::string bytes = hex_bytes(d);
  if (e.status == 0xF0)
    return std::string("exclusive F0").append(d.empty() ? "" : " ").append(bytes) +
           strf(" (length %zu)", d.size());
  return "exclusive escape " + bytes + strf(" (length %zu)", d.size());
}

// The channel column: 1 to 16 for channel events and the channel prefix.
void channel_column(const SmfFile& f, const SmfEvent& e, TextBuffer& out) {
  if (e.status < 0xF0)
    out.put_int((e.status & 0x0F) + 1);
  else if (e.status == 0xFF && e.type == 0x20 && e.data_len == 1)
    out.put_int((f.bytes[e.data_pos] & 0x0F) + 1);
}

// The source column and the macro call of an event, when the map has them.
struct EventSource {
  std::string at;    // "song.mml:3:5", or ""
  std::string call;  // " (called at song.mml:4:1)", or ""
};

EventSource event_source(const MatchedMap& map, const SmfChunk& c, const SmfEvent& e) {
  const MapPlace place = map.place(c.track, e.number);
  std::string call = map.map->text(place, true);
  return {map.map->text(place), call.empty() ? "" : " (called at " + call + ")"};
}

// "offset step  bar:beat:step ch [source] event", each field padded as the
// heading is.
void write_event(TrackContext& t, MeterMap& meter, const SmfEvent& e, TextOut& out,
                 const EventSource* source) {
  size_t at = out.mark();
  out.put("0x");
  out.put_hex(e.offset);
  out.align_right(at, 8);
  out.put(' ');
  at = out.mark();
  out.put_uint(e.step);
  out.align_right(at, 10);
  out.put("  ");
  at = out.mark();
  meter.put_position(e.step, out);
  out.pad_to(at, 14);
  out.put(' ');
  at = out.mark();
  channel_column(t.f, e, out);
  out.pad_to(at, 3);
  out.put(' ');
  if (source) {
    at = out.mark();
    out.put(source->at);
    out.pad_to(at, 20);
    out.put(' ');
  }
  if (e.status < 0xF0)
    channel_text(t, e, out);
  else
    out.put(e.status == 0xFF ? meta_text(t.f, e) : exclusive_text(t.f, e));
  if (e.running) out.put(" (running status)");
  if (source) out.put(source->call);
  out.end_line();
}

std::string division_text(uint16_t division) {
  if (division & 0x8000)
    return strf("SMPTE %d frames per second, %d ticks per frame",
                -static_cast<int8_t>(division >> 8), division & 0xFF);
  return strf("%d ticks per quarter note", division);
}

// The second reading of the file: every part is written as it is read.
class ListingWriter : public SmfVisitor {
 public:
  ListingWriter(SignatureCollector& signatures, TextOut& out, const MatchedMap* map)
      : signatures_(signatures), out_(out), map_(map) {}

  void header(const SmfFile& f) override {
    out_.put(strf("header: format %d, %d track%s, division ", f.format, f.ntracks,
                  f.ntracks == 1 ? "" : "s"));
    out_.put(division_text(f.division));
    out_.end_line();
    // One map for the whole file, which takes the signatures' memory over.
    if (f.format != 2) meter_.emplace(f, std::move(signatures_.signatures));
  }

  void chunk_begin(const SmfFile& f, const SmfChunk& c) override {
    if (!c.track) {
      out_.put(strf("chunk \"%s\" at byte 0x%zx, %u bytes: skipped\n", c.id.c_str(), c.offset,
                    c.length));
      return;
    }
    out_.put(strf("track %d: \"MTrk\" at byte 0x%zx, %u bytes\n", c.track, c.offset, c.length));
    out_.put(strf("%8s %10s  %-14s %-3s ", "offset", "step", "bar:beat:step", "ch"));
    if (map_) out_.put(strf("%-20s ", "source"));
    out_.put("event");
    out_.end_line();
    track_.emplace(f);
    if (f.format == 2) {
      const std::span<const Signature> own = signatures_.in_track(f, c.track);
      meter_.emplace(f, std::vector<Signature>(own.begin(), own.end()));
    }
  }

  void event(const SmfFile&, const SmfChunk& c, const SmfEvent& e) override {
    if (!map_) return write_event(*track_, *meter_, e, out_, nullptr);
    const EventSource source = event_source(*map_, c, e);
    write_event(*track_, *meter_, e, out_, &source);
  }

  // A listing that cannot be written is not worth reading on for.
  bool stopped() const override { return !out_.good(); }

 private:
  SignatureCollector& signatures_;
  TextOut& out_;
  std::optional<MeterMap> meter_;
  std::optional<TrackContext> track_;
  const MatchedMap* map_;  // the places of the events; null none
};

}  // namespace

SmfFile write_listing(std::span<const uint8_t> bytes, std::ostream& out, const MatchedMap* map) {
  SignatureCollector collector;
  read_smf(bytes, collector);
  TextOut text(out);
  ListingWriter writer(collector, text, map);
  SmfFile f = read_smf(bytes, writer);
  if (f.error.empty() && f.trailing)
    text.put(strf("%zu bytes after the last track: not read\n", f.trailing));
  return f;
}

}  // namespace kantel::dump
