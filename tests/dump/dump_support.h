// Hand-made Standard MIDI Files and runs of kantel-dump for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dump_test {

/// A file with the given header words and one "MTrk" chunk per entry of
/// `tracks`, each given as its event bytes in hex ("00 FF 2F 00").
std::vector<uint8_t> smf(int format, int division, const std::vector<std::string>& tracks);

/// `body` in hex, wrapped in an "MTrk" chunk with its length.
std::vector<uint8_t> track_chunk(const std::string& body);

struct DumpResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

/// dump_bytes in-process.
DumpResult dump(const std::vector<uint8_t>& file, bool svg = false);

/// One event line of a listing, split at the columns of its track's heading.
struct ListedEvent {
  std::string offset, step, position, channel, text;
};

/// Every event line of a listing, all tracks in order.
std::vector<ListedEvent> listed_events(const std::string& listing);

/// The text column of every event line.
std::vector<std::string> event_texts(const std::string& listing);

/// Runs the kantel-dump binary on `file` (written to a temporary file) with
/// `options` before its name; stdout and stderr are kept apart.
DumpResult run_dump(const std::vector<uint8_t>& file, const std::vector<std::string>& options = {});

/// Runs the binary with exactly these arguments in the current directory.
DumpResult run_dump_args(const std::vector<std::string>& args);

}  // namespace dump_test
