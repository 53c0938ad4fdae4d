#include "driver/map_file.h"

#include <algorithm>
#include <charconv>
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

// Numbers are written straight into a buffer: a map holds millions of them.
char* put_int(char* p, int64_t v) {
  return std::to_chars(p, p + 24, v).ptr;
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
