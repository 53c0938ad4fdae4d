#include "dump/dump.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dump/listing.h"
#include "dump/piano_roll.h"
#include "dump/smf.h"

namespace kantel::dump {

namespace {

constexpr const char* usage =
    "usage: kantel-dump [--svg] FILE.mid\n"
    "  lists a Standard MIDI File as text, one line per event;\n"
    "  --svg draws its notes as an SVG piano roll on standard output\n"
    "  --help, --version: this text, the version\n";
constexpr const char* version = "kantel-dump 5.29\n";

struct Arguments {
  bool svg = false;
  bool help = false;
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

// The whole file, or false when it cannot be read.
bool read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int dump_bytes(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err,
               DumpMode mode) {
  SmfFile f = read_smf(std::span<const uint8_t>(data, size));
  if (mode == DumpMode::listing) write_listing(f, out);
  if (!f.error.empty()) {
    err << "kantel-dump: " << f.error << "\n";
    return 1;
  }
  if (mode == DumpMode::svg) write_piano_roll(f, out);
  return 0;
}

int dump_bytes(const uint8_t* data, size_t size, std::ostream& out) {
  return dump_bytes(data, size, out, out);
}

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
  std::vector<uint8_t> bytes;
  if (!read_file(a.files[0], bytes)) {
    err << "kantel-dump: cannot read '" << a.files[0] << "'\n";
    return 1;
  }
  return dump_bytes(bytes.data(), bytes.size(), out, err,
                    a.svg ? DumpMode::svg : DumpMode::listing);
}

}  // namespace kantel::dump
