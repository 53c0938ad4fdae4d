#include "driver/map_file.h"

#include <algorithm>
#include <cstdio>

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

void put_int(std::string& out, int64_t v) {
  out += std::to_string(v);
}

void put_place(std::string& out, const SourcePos& p) {
  out += ',';
  put_int(out, p.file);
  out += ',';
  put_int(out, p.line);
  out += ',';
  put_int(out, p.column);
}

// [track, step, offset] and, when a command wrote it, file, line, column,
// and for an event from a macro the call's file, line and column.
void put_event(std::string& out, const EventPlace& e) {
  out += '[';
  put_int(out, e.track);
  out += ',';
  put_int(out, e.step);
  out += ',';
  put_int(out, e.offset);
  if (e.ref.pos.known()) {
    put_place(out, e.ref.pos);
    if (e.ref.call.known()) put_place(out, e.ref.call);
  }
  out += ']';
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
    put_int(out, steps[static_cast<size_t>(t)]);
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

std::string map_json(const Context& ctx) {
  std::string out = "{\"format\":\"kantel-source-map\",\"version\":";
  put_int(out, kMapVersion);
  out += ",\n\"files\":[";
  const auto& files = ctx.source_map->files;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += ',';
    put_string(out, files[i]);
  }
  out += "],\n";
  put_tracks(out, ctx);
  out += "\"events\":[";
  bool first = true;
  for (const EventPlace& e : ctx.org.placed) {
    out += first ? "\n" : ",\n";
    first = false;
    put_event(out, e);
  }
  out += "]}\n";
  return out;
}

}  // namespace kantel
