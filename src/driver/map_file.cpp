#include "driver/map_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <thread>

#include "driver/command_line.h"
#include "driver/map_places.h"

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

// Numbers go straight into the stream's block: a map holds millions of
// them, almost all of one or two digits, so the digits are counted first and
// then stored two at a time from the end, without the general conversion's
// work for any base.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr size_t kMostPerNumber = 21;  // a sign and the digits of any 64-bit value

// Below this many bytes of tracks a second writer costs more than it saves.
constexpr size_t kSplitBytes = size_t{1} << 18;

int digit_count(uint64_t v) {
  int n = 1;
  while (v >= 100) {
    v /= 100;
    n += 2;
  }
  return v >= 10 ? n + 1 : n;
}

inline char* put_digits(char* p, uint64_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  const int n = digit_count(v);
  char* q = p + n;
  while (v >= 100) {
    const auto pair = static_cast<size_t>(v % 100) * 2;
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

/// `v` and a comma after it.
inline char* put_number(char* p, int64_t v) {
  if (v < 0) {
    *p++ = '-';
    p = put_digits(p, static_cast<uint64_t>(-v));
  } else {
    p = put_digits(p, static_cast<uint64_t>(v));
  }
  *p = ',';
  return p + 1;
}

// Room in the stream's block, handed out a piece at a time. The writers keep
// their position in a local pointer: a store through a char pointer might
// change any member, which would then be read again for every byte.
class TextRoom {
 public:
  explicit TextRoom(MFile& out) : out_(out) {}
  /// Room for `n` bytes from `p` on (null: the first piece); the end of the room is `limit()`.
  char* make(char* p, size_t n) {
    if (p && static_cast<size_t>(limit_ - p) >= n) return p;
    if (p) mf_commit(out_, reinterpret_cast<uint8_t*>(p));
    const size_t size = std::max(kPiece, n);
    p = reinterpret_cast<char*>(mf_reserve(out_, size));
    limit_ = p + size;
    return p;
  }
  const char* limit() const { return limit_; }
  /// Everything up to `p` is the stream's content.
  void done(char* p) { mf_commit(out_, reinterpret_cast<uint8_t*>(p)); }

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  MFile& out_;
  char* limit_ = nullptr;
};

char* put_text(TextRoom& room, char* p, const std::string& text) {
  p = room.make(p, text.size());
  return std::copy(text.begin(), text.end(), p);
}

// A list of numbers: "name":[a,b,c]
char* put_list(TextRoom& room, char* p, const std::string& name, const std::vector<int64_t>& v) {
  p = put_text(room, p, "\"" + name + "\":[");
  for (int64_t n : v) {
    p = room.make(p, kMostPerNumber + 1);
    p = put_number(p, n);
  }
  if (!v.empty()) --p;  // the comma after the last number
  return put_text(room, p, "],");
}

std::string files_member(const SourceMap& map) {
  std::string out = "\"files\":[";
  for (size_t i = 0; i < map.files.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"name\":";
    put_string(out, map.files[i]);
    out += ",\"lines\":[";
    const std::vector<uint32_t>& lines = map.line_lengths[i];
    for (size_t l = 0; l < lines.size(); ++l) {
      if (l > 0) out += ',';
      out += std::to_string(lines[l]);
    }
    out += "]}";
  }
  return out + "],\n";
}

// The title and copyright directives are places of their own; every other
// origin is a command's text.
struct OriginPlace {
  uint32_t at = kNoPlace;
  uint32_t call = kNoPlace;
};

OriginPlace place_of(const Context& ctx, PlaceNumbers& places, uint32_t origin) {
  if (origin == kOriginTitle) return {places.of(ctx.source_map->title_pos), kNoPlace};
  if (origin == kOriginCopyright) return {places.of(ctx.source_map->copyright_pos), kNoPlace};
  const TextRef ref = origin_text(ctx.org, origin);
  return {places.of_text(ref.at), places.of_text(ref.call)};
}

// A track's object: its name, the place delta of each event, the events no
// command wrote, the macro calls and its last step.
char* put_track(const Context& ctx, const FileParts& file, const TrackChunk& chunk,
                const std::string& name, PlaceNumbers& places, TextRoom& room, char* p) {
  std::string open = "{\"name\":";
  put_string(open, name);
  p = put_text(room, p, open + ",\"events\":[");
  std::vector<int64_t> unplaced, calls;
  int64_t number = 0, last_place = 0, last_call_event = 0, last_call = 0;
  int32_t last_step = 0;
  uint32_t memo_origin = kOriginNone;  // the events of one command follow each other
  OriginPlace memo;
  const char* limit = room.limit();
  TrackEventReader events(ctx.org, file, chunk);
  FileEvent e;
  while (events.next(e)) {
    if (limit - p < static_cast<ptrdiff_t>(kMostPerNumber + 1)) {
      p = room.make(p, kMostPerNumber + 1);
      limit = room.limit();
    }
    if (e.origin != memo_origin) {
      memo = place_of(ctx, places, e.origin);
      memo_origin = e.origin;
    }
    last_step = e.step;
    if (memo.at == kNoPlace) {
      p = put_number(p, 0);
      unplaced.push_back(number);
    } else {
      p = put_number(p, int64_t{memo.at} - last_place);
      last_place = memo.at;
      if (memo.call != kNoPlace) {
        calls.push_back(number - last_call_event);
        calls.push_back(int64_t{memo.call} - last_call);
        last_call_event = number;
        last_call = memo.call;
      }
    }
    ++number;
  }
  if (number > 0) --p;  // the comma after the last number
  p = put_text(room, p, "],");
  p = put_list(room, p, "unplaced", unplaced);
  p = put_list(room, p, "calls", calls);
  return put_text(room, p, "\"steps\":" + std::to_string(last_step) + "}");
}

// The track's name as the console prints it: a format 0 file has one track,
// a format 1 file the conductor track, then each compiled one.
std::string track_name(const Context& ctx, size_t t) {
  if (ctx.opt.opt_format1 == 0 || t == 0 || t - 1 >= ctx.org.track_names.size()) return "";
  return ctx.org.track_names[t - 1];
}

// The tracks from `first` to before `last`, each on a line of its own.
char* put_tracks(const Context& ctx, const FileParts& file, const std::vector<TrackChunk>& chunks,
                 size_t first, size_t last, TextRoom& room, char* p) {
  PlaceNumbers places(*ctx.source_map);
  for (size_t t = first; t < last; ++t) {
    p = put_text(room, p, t == 0 ? "\n" : ",\n");
    p = put_track(ctx, file, chunks[t], track_name(ctx, t), places, room, p);
  }
  return p;
}

// Where the tracks are split between two writers working at once: about
// half the file's bytes on each side; none for a small file or one core.
size_t split_point(const std::vector<TrackChunk>& chunks) {
  size_t total = 0;
  for (const TrackChunk& c : chunks)
    total += c.end - c.begin;
  if (chunks.size() < 2 || total < kSplitBytes || std::thread::hardware_concurrency() < 2)
    return chunks.size();
  // A track goes to the first writer when its middle comes before the file's.
  size_t before = 0, t = 0;
  while (t + 1 < chunks.size() && 2 * before + (chunks[t].end - chunks[t].begin) <= total) {
    before += chunks[t].end - chunks[t].begin;
    ++t;
  }
  return std::max<size_t>(t, 1);
}

}  // namespace

std::string map_name_for(const std::string& out_name, const std::string& source_path) {
  const std::string& beside = out_name == "-" ? source_path : out_name;
  const size_t base = base_name_offset(beside);
  const size_t dot = beside.rfind('.');
  if (dot == std::string::npos || dot <= base) return beside + ".map.json";
  return beside.substr(0, dot) + ".map.json";
}

void write_map_json(const Context& ctx, const FileParts& file, MFile& head, MFilePtr& tail) {
  const std::vector<TrackChunk> chunks = track_chunks(file);
  const size_t split = split_point(chunks);
  // The second half of the tracks is written at the same time into a piece of
  // its own, which the store puts after the first: nothing is copied.
  std::exception_ptr failed;
  std::thread second;
  if (split < chunks.size()) {
    tail = mf_open_mem(file.head.size() + file.tracks.size());
    second = std::thread([&, out = tail.get()] {
      try {
        TextRoom room(*out);
        char* p = put_tracks(ctx, file, chunks, split, chunks.size(), room, nullptr);
        room.done(put_text(room, p, "]}\n"));
      } catch (...) {
        failed = std::current_exception();
      }
    });
  }
  try {
    TextRoom room(head);
    char* p = put_text(
        room, nullptr,
        "{\"format\":\"kantel-source-map\",\"version\":" + std::to_string(kMapVersion) + ",\n");
    p = put_text(room, p, files_member(*ctx.source_map));
    p = put_text(room, p, "\"tracks\":[");
    p = put_tracks(ctx, file, chunks, 0, split, room, p);
    if (split == chunks.size()) p = put_text(room, p, "]}\n");
    room.done(p);
  } catch (...) {
    if (second.joinable()) second.join();
    throw;
  }
  if (second.joinable()) second.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace kantel
