// How to compile: the switches of the kantel program as typed fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kantel {

enum class MessageFormat : uint8_t {
  console,  // "ERROR!  text in line N. <file>" among the console text
  gnu,      // "file:line:col: error: text", in CompileResult::errors
};

/// How to compile: one field per switch of the kantel program, with the
/// program's defaults.
struct CompileOptions {
  bool format0 = false;        // "-f": one merged track (format 0) instead of format 1
  int16_t transpose = 0;       // "-t": semitones added to every note (not in rhythm mode)
  bool swap_octave = false;    // "-x": ">" and "<" exchanged
  bool swap_velocity = false;  // "-v": ")" and "(" exchanged
  bool shift_jis = true;       // bytes 0x81-0x9F, 0xE0-0xFC in strings lead a
                               // Shift-JIS character ("-m" turns it off)
  bool warn_only = false;      // "-w": characters that are not commands only warn
  bool classic = false;        // "-c": older handling of comments and macro texts
  bool lint = false;           // "--lint": also warn about probable mistakes
  MessageFormat message_format = MessageFormat::console;  // "--message-format"
  std::vector<std::string> include_dirs;  // "-I": searched for include files, in order
  std::optional<uint32_t> seed;           // "--seed": of the random velocity spread;
                                          // none: the clock
  bool positions = false;                 // collect CompileResult::events; free when off
  bool read_disk = false;                 // files not given in memory are read from disk
};

}  // namespace kantel
