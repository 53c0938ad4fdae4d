/*
 * Takes the dump program from its arguments to its exit status. dump_main answers help and
 * version, refuses bad arguments, and hands the rest to dump_file, which reads the map, if one is
 * named, and then the MIDI file whole before anything is printed. dump_bytes matches the map to
 * the file, writes the listing or the piano roll, and turns a fault in the file or a map that does
 * not fit into a message and status 1.
 */
#include "dump/dump.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "dump/file_read.h"
#include "dump/listing.h"
#include "dump/map_match.h"
#include "dump/map_reader.h"
#include "dump/piano_roll.h"
#include "dump/smf.h"
#include "kantel/version.h"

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
  std::string refusal;  // what is wrong with the arguments, the first found; "" nothing
};

// Keeps the first thing found wrong: it is what the user reads first.
void refuse(Arguments& a, std::string why) {
  if (a.refusal.empty()) a.refusal = std::move(why);
}

Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& s = args[i];
    // The order of the tests matters: "--map" as the last argument is refused before the branch
    // that reads args[++i], which therefore stays in range. That branch takes the next argument as
    // it stands, even one that begins with "-". A lone "-" is too short for an option and counts
    // as a file name.
    if (s == "--svg")
      a.svg = true;
    else if (s == "--map" && i + 1 == args.size())
      refuse(a, "'--map' needs the name of a map file");
    else if (s == "--map" && !a.map.empty())
      refuse(a, "'--map' is given twice");
    else if (s == "--map")
      a.map = args[++i];
    else if (s == "--help" || s == "-h")
      a.help = true;
    else if (s == "--version")
      a.version = true;
    else if (s.size() > 1 && s[0] == '-')
      refuse(a, "unknown option '" + s + "'");
    else if (!a.files.empty())
      refuse(a, "too many files: '" + s + "' (one file at a time)");
    else
      a.files.push_back(s);
  }
  return a;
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
  // Points into the local above, so it holds only until this function returns.
  const MatchedMap* m = matched ? &*matched : nullptr;
  SmfFile f = mode == DumpMode::listing ? write_listing(bytes, out, m)
                                        : write_piano_roll(bytes, out, nullptr, m);
  if (!f.error.empty()) {
    err << "kantel-dump: " << f.error << "\n";
    return 1;
  }
  // Reached only for a file without a fault, whose own error would come first. The output is
  // already written by now, so a mismatch adds a message and status 1 but takes nothing back. When
  // both counts are set, only the events the file lacks are reported.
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
  // Declared out here because dump_bytes is given its address further down.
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
  // Cleared so that a value left over from reading the files is not given as the reason for a
  // failed write.
  errno = 0;
  int status =
      dump_bytes(bytes.data(), bytes.size(), out, err, a.svg ? DumpMode::svg : DumpMode::listing,
                 a.map.empty() ? nullptr : &map);
  // Buffered output may fail only when it is pushed out, so the flush comes before the stream is
  // tested.
  out.flush();
  // A listing or picture that did not all land is no result (a full disk, a
  // closed pipe, /dev/full).
  if (!out) {
    // Copied first, since writing the message may itself change errno. Zero means no reason is
    // known, and the message then ends without one.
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
  // Help and version win over any refusal: "--bogus --help" prints the usage on the normal output
  // with status 0. Given both, help is printed.
  if (a.help || a.version) {
    out << (a.help ? usage : version);
    return 0;
  }
  // Without a file name there may be no refusal to print, and the usage alone is the answer.
  if (!a.refusal.empty() || a.files.empty()) {
    if (!a.refusal.empty()) err << "kantel-dump: " << a.refusal << "\n";
    err << usage;
    return 1;
  }
  // By the time the message is written, unwinding has released the buffers dump_file held. Output
  // already printed stays.
  try {
    return dump_file(a, out, err);
  } catch (const std::bad_alloc&) {
    err << "kantel-dump: out of memory\n";
    return 1;
  }
}

}  // namespace kantel::dump
