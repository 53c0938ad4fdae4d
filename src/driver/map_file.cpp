#include "driver/map_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "compiler/event_places.h"
#include "driver/command_line.h"

namespace kantel {

namespace {

// A JSON string: quotes, backslashes and control bytes escaped; other bytes
// as they are (names in UTF-8 stay readable; others are the score's bytes).
void put_string(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Numbers are written straight into a buffer: a map holds millions of them,
// almost all short, so the digits are counted first and then stored two at a
// time from the end, without the general conversion's work for any base.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(uint32_t v) {
  int n = 1;
  while (v >= 100) {
    v /= 100;
    n += 2;
  }
  return v >= 10 ? n + 1 : n;
}

char* put_uint(char* p, uint32_t v) {
  const int n = digit_count(v);
  char* q = p + n;
  while (v >= 100) {
    const uint32_t pair = (v % 100) * 2;
    v /= 100;
    *--q = kDigitPairs[pair + 1];
    *--q = kDigitPairs[pair];
  }
  if (v >= 10) {
    *--q = kDigitPairs[v * 2 + 1];
    *--q = kDigitPairs[v * 2];
  } else {
    *--q = static_cast<char>('0' + v);
  }
  return p + n;
}

// Every number of a map is a count, an index, a step or an offset: none is negative.
char* put_int(char* p, int64_t v) {
  if (v < 0 || v > UINT32_MAX) return std::to_chars(p, p + 24, v).ptr;
  return put_uint(p, static_cast<uint32_t>(v));
}

char* put_place(char* p, const SourcePos& pos) {
  *p++ = ',';
  p = put_int(p, pos.file);
  *p++ = ',';
  p = put_int(p, pos.line);
  *p++ = ',';
  return put_int(p, pos.column);
}

// [track, step, offset] and, when a command wrote it, file, line, column,
// and for an event from a macro the call's file, line and column.
void put_event(MFile& out, const EventPlace& e, const SourceRef& ref, bool first) {
  char* const start = reinterpret_cast<char*>(mf_reserve(out, 9 * 24));
  char* p = start;
  if (!first) *p++ = ',';
  *p++ = '\n';
  *p++ = '[';
  p = put_int(p, e.track);
  *p++ = ',';
  p = put_int(p, e.step);
  *p++ = ',';
  p = put_int(p, e.offset);
  if (ref.pos.known()) {
    p = put_place(p, ref.pos);
    if (ref.call.known()) p = put_place(p, ref.call);
  }
  *p++ = ']';
  mf_commit(out, reinterpret_cast<uint8_t*>(p));
}

void put_tracks(std::string& out, const Context& ctx) {
  const auto& places = ctx.org.placed;
  const int32_t count = places.empty() ? 0 : places.back().track + 1;
  std::vector<int32_t> steps(static_cast<size_t>(count), 0);
  for (const EventPlace& e : places)
    steps[static_cast<size_t>(e.track)] = std::max(steps[static_cast<size_t>(e.track)], e.step);
  out += "\"tracks\":[";
  for (int32_t t = 0; t < count; ++t) {
    if (t > 0) out += ',';
    // A format 0 file has one track; a format 1 file the conductor, then each compiled one.
    std::string name;
    if (ctx.opt.opt_format1 != 0 && t > 0 &&
        static_cast<size_t>(t - 1) < ctx.org.track_names.size())
      name = ctx.org.track_names[static_cast<size_t>(t - 1)];
    out += "{\"name\":";
    put_string(out, name);
    out += ",\"steps\":";
    out += std::to_string(steps[static_cast<size_t>(t)]);
    out += '}';
  }
  out += "],\n";
}

}  // namespace

std::string map_name_for(const std::string& out_name, const std::string& source_path) {
  const std::string& beside = out_name == "-" ? source_path : out_name;
  const size_t base = base_name_offset(beside);
  const size_t dot = beside.rfind('.');
  if (dot == std::string::npos || dot <= base) return beside + ".map.json";
  return beside.substr(0, dot) + ".map.json";
}

void write_map_json(const Context& ctx, MFile& out) {
  std::string head = "{\"format\":\"kantel-source-map\",\"version\":";
  head += std::to_string(kMapVersion);
  head += ",\n\"files\":[";
  const auto& files = ctx.source_map->files;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) head += ',';
    put_string(head, files[i]);
  }
  head += "],\n";
  put_tracks(head, ctx);
  head += "\"events\":[";
  // Room for the whole map at once: an event takes about 30 bytes.
  mf_reserve(out, head.size() + 32 * ctx.org.placed.size() + 16);
  write_str(out, head);
  PlaceCache place(ctx);
  bool first = true;
  for (const EventPlace& e : ctx.org.placed) {
    put_event(out, e, place(e.origin), first);
    first = false;
  }
  write_str(out, "]}\n");
}

}  // namespace kantel
