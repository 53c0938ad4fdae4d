// One compilation of a score as the studio sees it: what the compiler gave
// back, in the shape of the library's result, whichever way it was called.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace studio {

struct Position {
  int file = -1;   // index into Compilation::files, -1 none
  int line = 0;    // 1-based physical line
  int column = 0;  // 1-based byte column, 0 when not known
};

struct EventSource {
  int track = 0;        // index of the track chunk, 0 = the first MTrk chunk
  uint32_t offset = 0;  // byte offset of the event in `midi` (after its delta time)
  Position pos;         // the command that wrote it
  Position call;        // the macro call that brought it, file -1 when none
};

struct Diagnostic {
  bool error = true;
  std::string message;  // the message text alone
  std::string file;     // the file as named, "" when none
  int line = 0;         // 0 when the message names none
  int column = 0;       // 0 when not known
};

struct TrackSummary {
  std::string name;   // "A", "1A"
  std::string title;  // "" when none
};

struct Compilation {
  int status = 1;                            // 0 completed, 1 failed
  std::vector<uint8_t> midi;                 // empty after a failure
  std::string console;                       // console text without the banner
  std::vector<Diagnostic> diagnostics;       // in order
  std::vector<TrackSummary> tracks;          // one per compiled track
  std::vector<std::filesystem::path> files;  // files read: [0] the score, then each include
  std::vector<std::string> sources;          // the bytes of each file, as compiled
  bool positions = false;                    // `events` holds every event's source
  std::vector<EventSource> events;
};

/// Compiles the score at `score` (includes found beside it). Reads files
/// only; writes none.
Compilation compile_score(const std::filesystem::path& score);

}  // namespace studio
