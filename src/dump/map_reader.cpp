#include "dump/map_reader.h"

#include <cctype>
#include <cstdlib>

namespace kantel::dump {

namespace {

constexpr int kKnownVersion = 1;
constexpr int kMaxDepth = 64;  // nesting of values the map does not need, when skipped

// A reader for exactly the JSON the map needs: an object whose "files" is an
// array of strings and whose "events" is an array of arrays of integers;
// other members are skipped whatever they hold.
class MapParser {
 public:
  MapParser(const std::string& text, SourceMapFile& map) : s_(text), map_(map) {}

  std::string run() {
    if (!object()) return error_.empty() ? "not a source map" : error_;
    space();
    if (p_ != s_.size()) return "text after the map";
    if (format_ != "kantel-source-map") return "not a kantel source map";
    if (version_ < 1 || version_ > kKnownVersion)
      return "source map version " + std::to_string(version_) + " is not known";
    return "";
  }

 private:
  void space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t'))
      ++p_;
  }
  bool take(char c) {
    space();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why + " at byte " + std::to_string(p_);
    return false;
  }

  bool string(std::string& out) {
    if (!take('"')) return fail("a string expected");
    while (p_ < s_.size()) {
      char c = s_[p_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= s_.size()) break;
      char e = s_[p_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (p_ + 4 > s_.size()) return fail("a short escape");
          const std::string hex = s_.substr(p_, 4);
          char* end = nullptr;
          const long v = std::strtol(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) return fail("a bad escape");
          p_ += 4;
          // The map escapes only control bytes; anything else is kept as a byte.
          out += static_cast<char>(v & 0xFF);
          break;
        }
        default:
          out += e;
      }
    }
    return fail("a string not closed");
  }

  bool integer(int64_t& v) {
    space();
    size_t start = p_;
    if (p_ < s_.size() && s_[p_] == '-') ++p_;
    size_t digits = p_;
    while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9' && p_ - digits < 12)
      ++p_;
    if (p_ == digits) return fail("a number expected");
    if (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') return fail("a number too large");
    v = std::strtoll(s_.substr(start, p_ - start).c_str(), nullptr, 10);
    return true;
  }

  // Any value, read and dropped.
  bool skip(int depth) {
    if (depth > kMaxDepth) return fail("values nested too deep");
    space();
    if (p_ >= s_.size()) return fail("a value expected");
    const char c = s_[p_];
    if (c == '"') {
      std::string ignored;
      return string(ignored);
    }
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++p_;
      if (take(close)) return true;
      do {
        if (c == '{') {
          std::string key;
          if (!string(key) || !take(':')) return fail("a member expected");
        }
        if (!skip(depth + 1)) return false;
      } while (take(','));
      return take(close) || fail("a list not closed");
    }
    size_t start = p_;
    while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '-' ||
                              s_[p_] == '+' || s_[p_] == '.'))
      ++p_;
    return p_ > start || fail("a value expected");
  }

  template <typename Each>
  bool array(Each each) {
    if (!take('[')) return fail("a list expected");
    if (take(']')) return true;
    do {
      if (!each()) return false;
    } while (take(','));
    return take(']') || fail("a list not closed");
  }

  bool event() {
    int64_t v[9];
    int n = 0;
    if (!array([&] {
          if (n == 9) return fail("an event of more than 9 numbers");
          return integer(v[n++]);
        }))
      return false;
    if (n != 3 && n != 6 && n != 9) return fail("an event of 3, 6 or 9 numbers expected");
    if (v[2] < 0 || v[2] > UINT32_MAX) return fail("an offset out of range");
    MapPlace place;
    if (n >= 6)
      place = {static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5])};
    if (n == 9) {
      place.call_file = static_cast<int32_t>(v[6]);
      place.call_line = static_cast<int32_t>(v[7]);
      place.call_column = static_cast<int32_t>(v[8]);
    }
    map_.by_offset[static_cast<uint32_t>(v[2])] = place;
    ++map_.events;
    return true;
  }

  bool member() {
    std::string key;
    if (!string(key) || !take(':')) return fail("a member expected");
    if (key == "format") return string(format_);
    if (key == "version") return integer(version_);
    if (key == "files")
      return array([&] {
        map_.files.emplace_back();
        return string(map_.files.back());
      });
    if (key == "events") return array([&] { return event(); });
    return skip(1);
  }

  bool object() {
    if (!take('{')) return fail("an object expected");
    if (take('}')) return true;
    do {
      if (!member()) return false;
    } while (take(','));
    return take('}') || fail("the map not closed");
  }

  const std::string& s_;
  SourceMapFile& map_;
  size_t p_ = 0;
  std::string error_;
  std::string format_;
  int64_t version_ = 0;
};

}  // namespace

std::string SourceMapFile::text(const MapPlace& p, bool call) const {
  const int32_t f = call ? p.call_file : p.file;
  if (f < 0 || static_cast<size_t>(f) >= files.size()) return "";
  return files[static_cast<size_t>(f)] + ":" + std::to_string(call ? p.call_line : p.line) + ":" +
         std::to_string(call ? p.call_column : p.column);
}

std::string read_source_map(const std::string& text, SourceMapFile& map) {
  return MapParser(text, map).run();
}

}  // namespace kantel::dump
