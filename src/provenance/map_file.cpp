#include "provenance/map_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "preproc/utf8.h"

namespace kantel {

namespace {

// A JSON string: quotes, backslashes and control bytes escaped; UTF-8 as it
// is. JSON text is UTF-8 throughout, so a byte of a name in another encoding
// (Latin-1, Shift-JIS) is written as the Latin-1 character of its value.
void put_string(std::string& out, const std::string& s) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = bytes[i];
    const size_t n = c >= 0x80 ? utf8_sequence_length(bytes, s.size(), i) : 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || n == 0) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out.append(s, i, n);
      i += n - 1;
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

OriginPlace place_of(const SourceMap& map, std::span<const TextRef> refs, PlaceNumbers& places,
                     uint32_t origin) {
  if (origin == kOriginTitle) return {places.of(map.title_pos), kNoPlace};
  if (origin == kOriginCopyright) return {places.of(map.copyright_pos), kNoPlace};
  const TextRef ref = origin_text(refs, origin);
  return {places.of_text(ref.at), places.of_text(ref.call)};
}

char* open_track(TextRoom& room, char* p, const std::string& name) {
  std::string open = "{\"name\":";
  put_string(open, name);
  return put_text(room, p, open + ",\"events\":[");
}

// The place delta of each event the reader gives, after those of the
// track's pieces before. The state lives in locals while the text is
// stored: a store through a char pointer may alias any member.
char* put_events(const TrackMapSource& source, TrackEventReader& events, TrackMapState& t,
                 TextRoom& room, char* p) {
  int64_t number = t.number, last_place = t.last_place;
  int64_t last_call_event = t.last_call_event, last_call = t.last_call;
  int32_t last_step = t.last_step;
  uint32_t memo_origin = t.memo_origin;  // the events of one command follow each other
  OriginPlace memo{t.memo_at, t.memo_call};
  p = room.make(p, kMostPerNumber + 1);
  const char* limit = room.limit();
  FileEvent e;
  while (events.next(e)) {
    if (limit - p < static_cast<ptrdiff_t>(kMostPerNumber + 1)) {
      p = room.make(p, kMostPerNumber + 1);
      limit = room.limit();
    }
    if (e.origin != memo_origin) {
      memo = place_of(source.map, source.refs, source.places, e.origin);
      memo_origin = e.origin;
    }
    last_step = e.step;
    if (memo.at == kNoPlace) {
      p = put_number(p, 0);
      t.unplaced.push_back(number);
    } else {
      p = put_number(p, int64_t{memo.at} - last_place);
      last_place = memo.at;
      if (memo.call != kNoPlace) {
        t.calls.push_back(number - last_call_event);
        t.calls.push_back(int64_t{memo.call} - last_call);
        last_call_event = number;
        last_call = memo.call;
      }
    }
    ++number;
  }
  t.number = number;
  t.last_place = last_place;
  t.last_call_event = last_call_event;
  t.last_call = last_call;
  t.last_step = last_step;
  t.memo_origin = memo_origin;
  t.memo_at = memo.at;
  t.memo_call = memo.call;
  return p;
}

// After the events: the events no command wrote, the macro calls and the
// track's last step.
char* close_track(const TrackMapState& t, TextRoom& room, char* p) {
  if (t.number > 0) --p;  // the comma after the last number
  p = put_text(room, p, "],");
  p = put_list(room, p, "unplaced", t.unplaced);
  p = put_list(room, p, "calls", t.calls);
  return put_text(room, p, "\"steps\":" + std::to_string(t.last_step) + "}");
}

// A track's object: its name, the place delta of each event, the events no
// command wrote, the macro calls and its last step.
char* put_track(const TrackMapSource& source, TrackEventReader& events, const std::string& name,
                TextRoom& room, char* p) {
  TrackMapState t;
  p = open_track(room, p, name);
  p = put_events(source, events, t, room, p);
  return close_track(t, room, p);
}

// The track's name as the console prints it: a format 0 file has one track,
// a format 1 file the conductor track, then each compiled one.
std::string track_name(const RunMapSource& run, const FileParts& file, size_t t) {
  if (file.merged || t == 0 || t - 1 >= run.org.track_names.size()) return "";
  return run.org.track_names[t - 1];
}

// The beginning of the map, and its first track: the conductor track of a
// format 1 file, the one track of a format 0 file.
char* put_head(const RunMapSource& run, const FileParts& file, const TrackChunk& first,
               const TrackMapSource& source, OriginMarks::Cursor& conductor, TextRoom& room) {
  char* p = put_text(
      room, nullptr,
      "{\"format\":\"kantel-source-map\",\"version\":" + std::to_string(kMapVersion) + ",\n");
  p = put_text(room, p, files_member(run.map));
  p = put_text(room, p, "\"tracks\":[\n");
  TrackEventReader events =
      file.merged ? TrackEventReader(first, run.org) : TrackEventReader(first, conductor);
  return put_track(source, events, track_name(run, file, 0), room, p);
}

}  // namespace

void write_map_json(const RunMapSource& run, const FileParts& file, MFile& out) {
  const std::vector<TrackChunk> chunks = track_chunks(file);
  if (chunks.empty()) return;  // a file the run wrote has its conductor track at least
  PlaceNumbers places(run.map);
  const TrackMapSource source{run.map, run.org.refs, places};
  OriginMarks::Cursor conductor(run.org.conductor_marks), tracks(run.org.track_marks);
  TextRoom room(out);
  char* p = put_head(run, file, chunks[0], source, conductor, room);
  for (size_t t = 1; t < chunks.size(); ++t) {
    p = put_text(room, p, ",\n");
    TrackEventReader events(chunks[t], tracks);
    p = put_track(source, events, track_name(run, file, t), room, p);
  }
  room.done(put_text(room, p, kMapEnd));
}

void write_map_head(const RunMapSource& run, const FileParts& file, MFile& out) {
  const std::vector<TrackChunk> chunks = track_chunks({file.head, {}, file.merged});
  if (chunks.empty()) return;
  PlaceNumbers places(run.map);
  const TrackMapSource source{run.map, run.org.refs, places};
  OriginMarks::Cursor conductor(run.org.conductor_marks);
  TextRoom room(out);
  room.done(put_head(run, file, chunks[0], source, conductor, room));
}

void TrackMapText::begin(const std::string& name, MFile& out) {
  state_ = TrackMapState{};
  TextRoom room(out);
  room.done(open_track(room, put_text(room, nullptr, ",\n"), name));
}

void TrackMapText::add(const TrackMapSource& source, TrackEventReader& events, MFile& out) {
  TextRoom room(out);
  room.done(put_events(source, events, state_, room, nullptr));
}

void TrackMapText::end(MFile& out) {
  // The comma after the last number is taken back by the end, as in one piece.
  TextRoom room(out);
  char* p = room.make(nullptr, 1);
  room.done(close_track(state_, room, p));
}

}  // namespace kantel
