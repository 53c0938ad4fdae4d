#include "dump/dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "dump/listing.h"
#include "dump/map_match.h"
#include "dump/map_reader.h"
#include "dump/piano_roll.h"
#include "kantel/version.h"
#include "dump/smf.h"

namespace kantel::dump {

namespace {

constexpr const char* usage =
    "usage: kantel-dump [--svg] [--map FILE.map.json] FILE.mid\n"
    "  lists a Standard MIDI File as text, one line per event;\n"
    "  --svg draws its notes as an SVG piano roll on standard output\n"
    "  --map names, beside each event (or in each note's tooltip), the place in\n"
    "        the score that wrote it, from the map \"kantel --map\" wrote\n"
    "  --help, --version: this text, the version\n";
constexpr const char* version = "kantel-dump " KANTEL_VERSION_SHORT "\n";

struct Arguments {
  bool svg = false;
  bool help = false;
  std::string map;  // the source map to read; "" none
  bool version = false;
  std::vector<std::string> files;
  bool bad = false;  // an unknown option
};

Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--svg")
      a.svg = true;
    else if (s == "--map" && i + 1 < args.size() && a.map.empty())
      a.map = args[++i];
    else if (s == "--help" || s == "-h")
      a.help = true;
    else if (s == "--version")
      a.version = true;
    else if (s.size() > 1 && s[0] == '-')
      a.bad = true;
    else
      a.files.push_back(s);
  }
  return a;
}

// Far above any MIDI file, small enough that the file in memory and its
// listing's bookkeeping cannot take the machine's memory.
constexpr uint64_t max_file_bytes = uint64_t{256} << 20;

// The whole file into `bytes`; the reason it was not read, or "".
std::string read_all(int fd, const std::string& name, size_t size, std::vector<uint8_t>& bytes) {
  // One byte more than measured: the end of a file that has not grown is
  // read without growing the buffer, which would double it.
  bytes.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > max_file_bytes) return "'" + name + "' is too large (limit 256 MB)";
      bytes.resize(got + 65536);  // the file has grown since it was measured
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read '" + name + "': " + std::strerror(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return "";
}

std::string read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "cannot read '" + name + "'";
  struct stat st {};
  std::string why;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    why = "cannot read '" + name + "'";
  else if (!S_ISREG(st.st_mode))
    why = "'" + name + "' is not a regular file";
  else if (static_cast<uint64_t>(st.st_size) > max_file_bytes)
    why = "'" + name + "' is too large (limit 256 MB)";
  else
    why = read_all(fd, name, static_cast<size_t>(st.st_size), bytes);
  close(fd);
  return why;
}

}  // namespace

int dump_bytes(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err,
               DumpMode mode) {
  return dump_bytes(data, size, out, err, mode, nullptr);
}

int dump_bytes(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err,
               DumpMode mode, const SourceMapFile* map) {
  std::span<const uint8_t> bytes(data, size);
  std::optional<MatchedMap> matched;
  if (map) matched = match_map(bytes, *map);
  const MatchedMap* m = matched ? &*matched : nullptr;
  SmfFile f = mode == DumpMode::listing ? write_listing(bytes, out, m)
                                        : write_piano_roll(bytes, out, nullptr, m);
  if (!f.error.empty()) {
    err << "kantel-dump: " << f.error << "\n";
    return 1;
  }
  if (!m || (!m->unheld && !m->unnamed)) return 0;
  if (m->unheld)
    err << "kantel-dump: the source map names " << m->unheld
        << " events the file does not hold: it was written for another file\n";
  else
    err << "kantel-dump: the file holds " << m->unnamed
        << " events the source map does not name: it was written for another file\n";
  return 1;
}

int dump_bytes(const uint8_t* data, size_t size, std::ostream& out) {
  return dump_bytes(data, size, out, out);
}

namespace {

// The map named by "--map", read before anything is printed.
std::string read_map(const std::string& name, SourceMapFile& map) {
  std::string text;
  {
    std::vector<uint8_t> bytes;
    std::string why = read_file(name, bytes);
    if (!why.empty()) return why;
    text.assign(bytes.begin(), bytes.end());
  }  // the bytes go before the events take their room: a map may be large
  std::string why = read_source_map(text, map);
  return why.empty() ? "" : "'" + name + "': " + why;
}

int dump_file(const Arguments& a, std::ostream& out, std::ostream& err) {
  SourceMapFile map;
  if (!a.map.empty()) {
    std::string why = read_map(a.map, map);
    if (!why.empty()) {
      err << "kantel-dump: " << why << "\n";
      return 1;
    }
  }
  std::vector<uint8_t> bytes;
  std::string why = read_file(a.files[0], bytes);
  if (!why.empty()) {
    err << "kantel-dump: " << why << "\n";
    return 1;
  }
  errno = 0;
  int status =
      dump_bytes(bytes.data(), bytes.size(), out, err, a.svg ? DumpMode::svg : DumpMode::listing,
                 a.map.empty() ? nullptr : &map);
  out.flush();
  // A listing or picture that did not all land is no result (a full disk, a
  // closed pipe, /dev/full).
  if (!out) {
    const int e = errno;
    err << "kantel-dump: cannot write the output" << (e ? std::string(": ") + std::strerror(e) : "")
        << "\n";
    return 1;
  }
  return status;
}

}  // namespace

int dump_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a = parse_arguments(args);
  if (a.help || a.version) {
    out << (a.help ? usage : version);
    return 0;
  }
  if (a.bad || a.files.size() != 1) {
    err << usage;
    return 1;
  }
  try {
    return dump_file(a, out, err);
  } catch (const std::bad_alloc&) {
    err << "kantel-dump: out of memory\n";
    return 1;
  }
}

}  // namespace kantel::dump
