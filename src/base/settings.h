// What a run is told before it starts: the switches, and the settings the
// source's directives make while it is preprocessed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kantel {

// Switches of the command line and KANTEL_OPTIONS; each one flips its flag.
struct Options {
  bool opt_format1 = true;         // format 1 output; false: merged format 0 ("-f")
  int16_t opt_transpose = 0;       // semitones added to every note ("-t")
  bool opt_swap_octave = false;    // ">" and "<" exchanged ("-x", "#swap <>"; toggles)
  bool opt_swap_velocity = false;  // ")" and "(" exchanged ("-v", "#swap ()"; toggles)
  bool opt_kanji = true;           // Shift-JIS lead bytes in strings ("-m" turns off)
  bool opt_warn_only = false;      // unknown characters only warn ("-w")
  bool opt_classic = false;        // older handling of comments and macro texts ("-c")
  bool opt_lint = false;           // warnings for probable mistakes ("--lint")

  // Not flags: "-I" adds a directory, "--seed" sets the seed.
  std::vector<std::string> include_dirs;  // searched for include files, in order
  std::optional<uint32_t> seed;           // of the random velocity spread; none: the clock
};

// Settings of the source's directives.
struct Directives {
  std::optional<std::string> title_text;      // "#title", first meta event of the conductor
  std::optional<std::string> copyright_text;  // "#copyright"
  int16_t timebase = 48;                      // steps per quarter note ("#timebase")
  int16_t xtempo = 100;                       // tempo scale in percent ("#xtempo")
  bool german = false;                        // German note names ("#german", toggles)
  bool bc525 = false;                         // compatibility mode ("#bc525")
};

// The switches and the directives: the preprocessor sets them, the reader
// and the compiler read them.
struct Settings {
  Options opt;     // the switches
  Directives dir;  // the directives of the source
};

}  // namespace kantel
