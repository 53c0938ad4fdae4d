// libFuzzer target: a whole compilation in-process on arbitrary bytes.
// The first byte picks the switches; the rest is the source, and whatever
// follows a NUL, SOH pair is the include file "inc.mml".
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "driver/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const switches[] = {"-f", "-x", "-v", "-m", "-w", "-c", "-t3"};
  std::vector<std::string> args{"kantel"};
  for (int bit = 0; bit < 7; ++bit)
    if (data[0] & (1 << bit)) args.push_back(switches[bit]);
  args.push_back("song.mml");

  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string source = rest, include;
  size_t split = rest.find(std::string("\0\1", 2));
  if (split != std::string::npos) {
    source = rest.substr(0, split);
    include = rest.substr(split + 2);
  }
  kantel::MemoryStore store;
  store.files["song.mml"].assign(source.begin(), source.end());
  store.files["inc.mml"].assign(include.begin(), include.end());
  // Bounds far below the real ones: a runaway input ends fast under the
  // sanitizers, and the bounds themselves are exercised.
  kantel::Limits limits;
  limits.track_bytes = 1 << 20;
  limits.track_text = 1 << 18;
  limits.pending_steps = 1 << 12;
  limits.tempo_events = 1 << 14;
  limits.path_points = 1 << 20;
  limits.state_lines = 64;
  limits.warnings = 32;
  std::ostringstream console;
  int status = kantel::kantel_main(args, nullptr, console, store, limits);
  // A failed run must leave no output; a completed one exactly one.
  bool has_output = store.files.count("song.mid") != 0;
  if ((status == 0) != has_output) __builtin_trap();
  return 0;
}
