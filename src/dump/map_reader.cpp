#include "dump/map_reader.h"

#include <algorithm>
#include <array>

#include "dump/json_scan.h"

namespace kantel::dump {

namespace {

constexpr int64_t kKnownVersion = 2;
constexpr uint64_t kMaxPlaces = INT32_MAX;      // bytes of all files; columns fit in 32 bits
constexpr int64_t kMaxStep = int64_t{1} << 62;  // far past any file, far from overflow

// The members the reader looks at. Their values are read once the whole text
// has been found sound and its version known, in this order: each is checked
// against those before it, and the events against all.
enum Member { kFormat, kVersion, kFiles, kTracks, kUnplaced, kCalls, kEvents, kMembers };
constexpr const char* member_names[kMembers] = {"format",   "version", "files", "tracks",
                                                "unplaced", "calls",   "events"};
constexpr bool member_required[kMembers] = {false, false, true, true, false, false, true};

struct Call {
  size_t event;    // the event's number
  uint32_t place;  // the place of the call
};

class MapParser {
 public:
  MapParser(const std::string& text, SourceMapFile& map) : s_(text), map_(map), j_(text) {}

  std::string run() {
    if (!scan()) return j_.error;
    std::string format;
    int64_t version = 0;
    if (at_[kFormat] && !(seek(kFormat) && j_.string(format))) return j_.error;
    if (at_[kVersion] && !(seek(kVersion) && j_.integer(version))) return j_.error;
    if (format != "kantel-source-map") return "not a kantel source map";
    if (version != kKnownVersion)
      return "source map version " + std::to_string(version) + " is not known";
    for (int m = 0; m < kMembers; ++m)
      if (member_required[m] && !at_[m])
        return "a map without \"" + std::string(member_names[m]) + "\"";
    if (!(read_files() && read_tracks() && read_unplaced() && read_calls() && read_events()))
      return j_.error;
    return check_counts();
  }

 private:
  // The whole text, where each known member's value begins.
  bool scan() {
    if (!j_.object([&](const std::string& key) {
          const auto* m = std::find(std::begin(member_names), std::end(member_names), key);
          if (m == std::end(member_names)) return j_.skip();
          const size_t i = static_cast<size_t>(m - std::begin(member_names));
          if (at_[i]) return j_.fail("\"" + key + "\" given twice");
          at_[i] = j_.pos;  // after the colon: never 0
          const bool sound = j_.skip();
          end_[i] = j_.pos;
          return sound;
        }))
      return false;
    return j_.at_end() || j_.fail("text after the map");
  }

  bool seek(Member m) {
    j_.pos = at_[m];
    return true;
  }

  bool once(bool& seen) {
    if (seen) return j_.fail("a member given twice");
    seen = true;
    return true;
  }

  bool read_files() {
    seek(kFiles);
    return j_.array([&] {
      MapSource& f = map_.files.emplace_back();
      f.start = total_;
      bool named = false, lined = false;
      if (!j_.object([&](const std::string& key) {
            if (key == "name") return once(named) && j_.string(f.name);
            if (key == "lines") return once(lined) && j_.array([&] { return line(f); });
            return j_.skip();
          }))
        return false;
      return (named && lined) || j_.fail("a file without \"name\" or \"lines\"");
    });
  }

  bool line(MapSource& f) {
    int64_t length = 0;
    if (!j_.integer(length)) return false;
    if (length < 0) return j_.fail("a line length below 0");
    total_ += static_cast<uint64_t>(length);
    if (total_ > kMaxPlaces) return j_.fail("files too large for a map");
    f.ends.push_back(total_);
    return true;
  }

  bool read_tracks() {
    seek(kTracks);
    return j_.array([&] {
      MapTrack& t = map_.tracks.emplace_back();
      t.first = counted_;
      bool named = false, stepped = false, counted = false;
      int64_t steps = 0, count = 0;
      if (!j_.object([&](const std::string& key) {
            if (key == "name") return once(named) && j_.string(t.name);
            if (key == "steps") return once(stepped) && j_.integer(steps);
            if (key == "events") return once(counted) && j_.integer(count);
            return j_.skip();
          }))
        return false;
      if (!named || !stepped || !counted)
        return j_.fail("a track without \"name\", \"steps\" or \"events\"");
      if (steps < 0 || count < 0) return j_.fail("a track's steps or events below 0");
      t.steps = static_cast<uint64_t>(steps);
      t.count = static_cast<size_t>(count);
      counted_ += t.count;
      // Every event takes bytes of the text: more cannot be listed.
      return counted_ <= s_.size() || j_.fail("the tracks count more events than a map can list");
    });
  }

  bool read_unplaced() {
    if (!at_[kUnplaced]) return true;
    seek(kUnplaced);
    return j_.array([&] {
      int64_t n = 0;
      if (!j_.integer(n)) return false;
      if (n < 0 || static_cast<uint64_t>(n) >= counted_)
        return j_.fail("an unplaced event out of range");
      if (!unplaced_.empty() && static_cast<size_t>(n) <= unplaced_.back())
        return j_.fail("unplaced events not ascending");
      unplaced_.push_back(static_cast<size_t>(n));
      return true;
    });
  }

  // A flat list of pairs, `each` called with every pair.
  template <typename Each>
  bool pairs(Member m, const char* odd, Each each) {
    seek(m);
    int64_t got[2];
    int k = 0;
    if (!j_.array([&] {
          if (!j_.integer(got[k])) return false;
          if (++k < 2) return true;
          k = 0;
          return each(got[0], got[1]);
        }))
      return false;
    return k == 0 || j_.fail(odd);
  }

  bool read_calls() {
    if (!at_[kCalls]) return true;
    int64_t event = 0, place = 0;
    return pairs(kCalls, "calls of an odd count of numbers", [&](int64_t de, int64_t dp) {
      if (!calls_.empty() && de <= 0) return j_.fail("calls not ascending");
      event += de;
      place += dp;
      if (event < 0 || static_cast<uint64_t>(event) >= counted_)
        return j_.fail("a call out of range");
      if (place < 0 || static_cast<uint64_t>(place) >= total_)
        return j_.fail("a call place out of range");
      calls_.push_back({static_cast<size_t>(event), static_cast<uint32_t>(place)});
      return true;
    });
  }

  bool read_events() {
    // Each event takes at least four bytes ("0,0,").
    map_.events.reserve(std::min(counted_, (end_[kEvents] - at_[kEvents]) / 4 + 1));
    return pairs(kEvents, "events of an odd count of numbers",
                 [&](int64_t ds, int64_t dp) { return event(ds, dp); });
  }

  bool event(int64_t step_delta, int64_t place_delta) {
    const size_t n = map_.events.size();
    if (n >= counted_) {  // to be told with the counts
      ++beyond_;
      return true;
    }
    while (n >= map_.tracks[track_].first + map_.tracks[track_].count)
      ++track_;
    if (n == map_.tracks[track_].first) step_ = 0;
    step_ += step_delta;
    if (step_ < 0) return j_.fail("a step below 0");
    if (step_ > kMaxStep) return j_.fail("a step out of range");
    MapEvent e;
    e.step = static_cast<uint64_t>(step_);
    if (next_unplaced_ < unplaced_.size() && unplaced_[next_unplaced_] == n) {
      ++next_unplaced_;
      if (place_delta != 0) return j_.fail("an unplaced event with a place");
    } else {
      place_ += place_delta;
      if (place_ < 0 || static_cast<uint64_t>(place_) >= total_)
        return j_.fail("a place out of range");
      e.place = static_cast<uint32_t>(place_);
    }
    if (next_call_ < calls_.size() && calls_[next_call_].event == n)
      e.call = calls_[next_call_++].place;
    map_.events.push_back(e);
    return true;
  }

  std::string check_counts() const {
    const size_t listed = map_.events.size() + beyond_;
    if (listed != counted_)
      return "the tracks count " + std::to_string(counted_) + " events, the map lists " +
             std::to_string(listed);
    for (size_t i = 0; i < map_.tracks.size(); ++i) {
      const MapTrack& t = map_.tracks[i];
      const uint64_t last = t.count ? map_.events[t.first + t.count - 1].step : 0;
      if (last != t.steps)
        return "track " + std::to_string(i + 1) + " ends at step " + std::to_string(last) +
               ", not at its steps " + std::to_string(t.steps);
    }
    return "";
  }

  const std::string& s_;
  SourceMapFile& map_;
  JsonScan j_;
  std::array<size_t, kMembers> at_{};         // where each member's value begins; 0 absent
  std::array<size_t, kMembers> end_{};        // where it ends
  uint64_t total_ = 0;                        // the bytes of all files
  size_t counted_ = 0;                        // the events the tracks count
  std::vector<size_t> unplaced_;              // the events without a place, ascending
  std::vector<Call> calls_;                   // the events a macro call brought, ascending
  size_t track_ = 0;                          // the track of the event being read
  int64_t step_ = 0;                          // its step
  int64_t place_ = 0;                         // the place of the last placed event
  size_t next_unplaced_ = 0, next_call_ = 0;  // the next entries of those lists to meet
  size_t beyond_ = 0;                         // events listed past the tracks' count
};

// File (from 0), line and column (from 1) of a place; file -1 for none.
void locate(const std::vector<MapSource>& files, uint32_t place, int32_t& file, int32_t& line,
            int32_t& column) {
  if (place == MapEvent::none) return;
  auto f = std::upper_bound(files.begin(), files.end(), uint64_t{place},
                            [](uint64_t p, const MapSource& s) { return p < s.start; });
  if (f == files.begin()) return;
  --f;
  auto end = std::upper_bound(f->ends.begin(), f->ends.end(), uint64_t{place});
  if (end == f->ends.end()) return;
  const uint64_t line_start = end == f->ends.begin() ? f->start : *(end - 1);
  file = static_cast<int32_t>(f - files.begin());
  line = static_cast<int32_t>(end - f->ends.begin() + 1);
  column = static_cast<int32_t>(place - line_start + 1);
}

}  // namespace

size_t SourceMapFile::track_of(size_t n) const {
  auto t = std::upper_bound(tracks.begin(), tracks.end(), n,
                            [](size_t i, const MapTrack& track) { return i < track.first; });
  if (t == tracks.begin() || n >= (t - 1)->first + (t - 1)->count) return tracks.size();
  return static_cast<size_t>(t - 1 - tracks.begin());
}

bool SourceMapFile::holds(size_t n, size_t track, uint64_t step) const {
  return n < events.size() && events[n].step == step && track_of(n) == track;
}

MapPlace SourceMapFile::place(size_t n) const {
  MapPlace p;
  if (n >= events.size()) return p;
  locate(files, events[n].place, p.file, p.line, p.column);
  locate(files, events[n].call, p.call_file, p.call_line, p.call_column);
  return p;
}

std::string SourceMapFile::text(const MapPlace& p, bool call) const {
  const int32_t f = call ? p.call_file : p.file;
  if (f < 0 || static_cast<size_t>(f) >= files.size()) return "";
  return files[static_cast<size_t>(f)].name + ":" + std::to_string(call ? p.call_line : p.line) +
         ":" + std::to_string(call ? p.call_column : p.column);
}

std::string read_source_map(const std::string& text, SourceMapFile& map) {
  return MapParser(text, map).run();
}

}  // namespace kantel::dump
