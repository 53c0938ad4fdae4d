#include "dump/map_reader.h"

#include <algorithm>
#include <array>

#include "dump/json_scan.h"
#include "dump/text_format.h"

namespace kantel::dump {

namespace {

constexpr int64_t kKnownVersion = 2;
// The limit also keeps every real place below UINT32_MAX, which MapEvent::none uses for "no
// place".
constexpr uint64_t kMaxPlaces = INT32_MAX;  // bytes of all files; columns fit in 32 bits

// The members the reader looks at, of the map and of each track. Their values
// are read once the whole object has been found sound, in this order: each is
// checked against those before it, and the events against all.
enum MapMember { kFormat, kVersion, kFiles, kTracks, kMapMembers };
// Indexed by MapMember, so the names must stay in the order of the enum; the same holds for
// track_members and TrackMember.
constexpr const char* map_members[kMapMembers] = {"format", "version", "files", "tracks"};
enum TrackMember { kName, kSteps, kUnplaced, kCalls, kEvents, kTrackMembers };
constexpr const char* track_members[kTrackMembers] = {"name", "steps", "unplaced", "calls",
                                                      "events"};

struct Call {
  size_t event;    // the event's number in its track
  uint32_t place;  // the place of the call
};

class MapParser {
 public:
  MapParser(const std::string& text, SourceMapFile& map) : s_(text), map_(map), j_(text) {}

  std::string run() {
    std::array<size_t, kMapMembers> at{};
    if (!(members(map_members, at) && (j_.at_end() || j_.fail("text after the map"))))
      return j_.error;
    std::string format;
    int64_t version = 0;
    // A missing format or version is no fault here: the empty string or 0 left in place is turned
    // down by the comparisons below.
    if (at[kFormat] && !(seek(at[kFormat]) && j_.string(format))) return j_.error;
    if (at[kVersion] && !(seek(at[kVersion]) && j_.integer(version))) return j_.error;
    if (format != "kantel-source-map") return "not a kantel source map";
    if (version != kKnownVersion)
      return "source map version " + std::to_string(version) + " is not known";
    for (MapMember m : {kFiles, kTracks})
      if (!at[m]) return "a map without \"" + std::string(map_members[m]) + "\"";
    if (!(seek(at[kFiles]) && read_files() && seek(at[kTracks]) &&
          j_.array([&] { return read_track(); })))
      return j_.error;
    return "";
  }

 private:
  // An object whose members are skipped, noting where the value of each of
  // `names` begins (0 for none: a value never begins the text).
  template <size_t N>
  bool members(const char* const (&names)[N], std::array<size_t, N>& at) {
    return j_.object([&](const std::string& key) {
      const auto* m = std::find(std::begin(names), std::end(names), key);
      // Unknown members are passed over, so a map may carry more than this reader uses.
      if (m == std::end(names)) return j_.skip();
      size_t& where = at[static_cast<size_t>(m - std::begin(names))];
      if (where) return j_.fail("\"" + key + "\" given twice");
      where = j_.pos;
      return j_.skip();
    });
  }

  // Returns true so that a jump can stand in a chain of && before the read it prepares.
  bool seek(size_t pos) {
    j_.pos = pos;
    return true;
  }

  bool once(bool& seen) {
    if (seen) return j_.fail("a member given twice");
    seen = true;
    return true;
  }

  bool read_files() {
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
      if (!named || !lined) return j_.fail("a file without \"name\" or \"lines\"");
      // The name is printed in listings and pictures: nothing in it may
      // reach a terminal or an XML reader as a control character or as
      // bytes that are not UTF-8.
      f.name = visible_text({reinterpret_cast<const uint8_t*>(f.name.data()), f.name.size()});
      return true;
    });
  }

  bool line(MapSource& f) {
    int64_t length = 0;
    if (!j_.integer(length)) return false;
    if (length < 0) return j_.fail("a line length below 0");
    // The sum cannot overflow: total_ was within kMaxPlaces before, and integer() gives at most 12
    // digits. Lengths of 10 and 5 in the first file give ends 10 and 15.
    total_ += static_cast<uint64_t>(length);
    if (total_ > kMaxPlaces) return j_.fail("files too large for a map");
    f.ends.push_back(total_);
    return true;
  }

  bool read_track() {
    std::array<size_t, kTrackMembers> at{};
    if (!members(track_members, at)) return false;
    // The reads below jump about inside the track, so the byte after its closing brace is kept;
    // the list of tracks must go on from there.
    const size_t after = j_.pos;
    if (!at[kName] || !at[kSteps] || !at[kEvents])
      return j_.fail("a track without \"name\", \"steps\" or \"events\"");
    MapTrack& t = map_.tracks.emplace_back();
    t.first = map_.events.size();
    int64_t steps = 0;
    if (!(seek(at[kName]) && j_.string(t.name) && seek(at[kSteps]) && j_.integer(steps)))
      return false;
    if (steps < 0) return j_.fail("a track's steps below 0");
    t.steps = static_cast<uint64_t>(steps);
    // Both lists are shared by all tracks, so entries left from the previous track would attach to
    // events of this one.
    unplaced_.clear();
    calls_.clear();
    if (at[kUnplaced] && !(seek(at[kUnplaced]) && read_unplaced())) return false;
    if (at[kCalls] && !(seek(at[kCalls]) && read_calls())) return false;
    if (!(seek(at[kEvents]) && read_events())) return false;
    t.count = map_.events.size() - t.first;
    // The lists are ascending: what was not met lies past the track's events.
    if (next_unplaced_ < unplaced_.size())
      return seek(at[kUnplaced]) && j_.fail("an unplaced event out of range");
    if (next_call_ < calls_.size()) return seek(at[kCalls]) && j_.fail("a call out of range");
    return seek(after);
  }

  bool read_unplaced() {
    return j_.array([&] {
      int64_t n = 0;
      if (!j_.integer(n)) return false;
      // A rough bound, since the events are not read yet: each event takes at least one byte of
      // the text, so no valid number exceeds its size. read_track() finds the numbers past the
      // real count afterwards.
      if (n < 0 || static_cast<uint64_t>(n) > s_.size())
        return j_.fail("an unplaced event out of range");
      if (!unplaced_.empty() && static_cast<size_t>(n) <= unplaced_.back())
        return j_.fail("unplaced events not ascending");
      unplaced_.push_back(static_cast<size_t>(n));
      return true;
    });
  }

  bool read_calls() {
    // The list is flat pairs of differences, event then place, and k tells which half comes next.
    // [2, 40, 3, -5] means event 2 called from place 40 and event 5 from place 35. Events must
    // rise, while places may go back.
    int64_t got[2], event = 0, place = 0;
    int k = 0;
    if (!j_.array([&] {
          if (!j_.integer(got[k])) return false;
          if (++k < 2) return true;
          k = 0;
          if (!calls_.empty() && got[0] <= 0) return j_.fail("calls not ascending");
          event += got[0];
          place += got[1];
          if (event < 0 || static_cast<uint64_t>(event) > s_.size())
            return j_.fail("a call out of range");
          if (place < 0 || static_cast<uint64_t>(place) >= total_)
            return j_.fail("a call place out of range");
          calls_.push_back({static_cast<size_t>(event), static_cast<uint32_t>(place)});
          return true;
        }))
      return false;
    return k == 0 || j_.fail("calls of an odd count of numbers");
  }

  bool read_events() {
    const size_t first = map_.events.size();
    // Each number is the difference from the last placed event. An unplaced event still takes an
    // entry, which must be 0, and leaves `place` alone: [4, 0, 3] with event 1 unplaced gives
    // places 4, none and 7.
    int64_t place = 0;  // the last place of the track
    next_unplaced_ = next_call_ = 0;
    return j_.array([&] {
      int64_t delta = 0;
      if (!j_.integer(delta)) return false;
      const size_t n = map_.events.size() - first;
      MapEvent e;
      if (next_unplaced_ < unplaced_.size() && unplaced_[next_unplaced_] == n) {
        ++next_unplaced_;
        if (delta != 0) return j_.fail("an unplaced event with a place");
      } else {
        place += delta;
        if (place < 0 || static_cast<uint64_t>(place) >= total_)
          return j_.fail("a place out of range");
        e.place = static_cast<uint32_t>(place);
      }
      // One comparison per event is enough because calls_ is strictly ascending. An unplaced event
      // can have a call too.
      if (next_call_ < calls_.size() && calls_[next_call_].event == n)
        e.call = calls_[next_call_++].place;
      map_.events.push_back(e);
      return true;
    });
  }

  const std::string& s_;
  SourceMapFile& map_;
  JsonScan j_;
  uint64_t total_ = 0;                        // the bytes of all files
  std::vector<size_t> unplaced_;              // the track's events without a place, ascending
  std::vector<Call> calls_;                   // those a macro call brought, ascending
  size_t next_unplaced_ = 0, next_call_ = 0;  // the next entries of those lists to meet
};

// File (from 0), line and column (from 1) of a place; file -1 for none.
void locate(const std::vector<MapSource>& files, uint32_t place, int32_t& file, int32_t& line,
            int32_t& column) {
  if (place == MapEvent::none) return;
  // Finds the last file starting at or before the place. An empty file shares its start with the
  // next one, and taking the last skips the empty one.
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

MapPlace SourceMapFile::place(size_t track, size_t n) const {
  MapPlace p;
  // An index out of range gives the default place, whose file numbers of -1 make text() return "".
  if (track >= tracks.size() || n >= tracks[track].count) return p;
  const MapEvent& e = events[tracks[track].first + n];
  locate(files, e.place, p.file, p.line, p.column);
  locate(files, e.call, p.call_file, p.call_line, p.call_column);
  return p;
}

std::string SourceMapFile::text(const MapPlace& p, bool call) const {
  const int32_t f = call ? p.call_file : p.file;
  if (f < 0 || static_cast<size_t>(f) >= files.size()) return "";
  return files[static_cast<size_t>(f)].name + ":" + std::to_string(call ? p.call_line : p.line) +
         ":" + std::to_string(call ? p.call_column : p.column);
}

// Entries are appended and places count from 0, so `map` must come in empty. After a fault in the
// files or tracks it keeps what was read before, so use it only when "" is returned.
std::string read_source_map(const std::string& text, SourceMapFile& map) {
  return MapParser(text, map).run();
}

}  // namespace kantel::dump
