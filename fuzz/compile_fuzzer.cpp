// libFuzzer target: a whole compilation in-process on arbitrary bytes.
// The first byte picks the switches; the rest is the source, and whatever
// follows a NUL, SOH pair is the include file "inc.mml". Each input is also
// compiled with the plain note shortcut off and every track pass reading
// every line, and with the source map (with the shortcut and without), and
// the runs compared.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_store.h"
#include "cli/entry.h"

namespace {

struct Run {
  int status;
  std::string console;
  std::optional<std::vector<uint8_t>> output;  // song.mid, when left behind
  std::optional<std::vector<uint8_t>> map;     // song.map.json, when left behind
};

Run compile(const std::vector<std::string>& args, const std::string& source,
            const std::string& include, const kantel::Tuning& tuning) {
  kantel::MemoryStore store;
  store.files["song.mml"].assign(source.begin(), source.end());
  store.files["inc.mml"].assign(include.begin(), include.end());
  std::ostringstream console;
  Run run{kantel::kantel_main(args, nullptr, console, store, tuning), {}, {}};
  run.console = console.str();
  auto it = store.files.find("song.mid");
  if (it != store.files.end()) run.output = it->second;
  it = store.files.find("song.map.json");
  if (it != store.files.end()) run.map = it->second;
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const switches[] = {"-f", "-x", "-v", "-m", "-w", "-c", "-t3"};
  std::vector<std::string> args{"kantel"};
  for (int bit = 0; bit < 7; ++bit)
    if (data[0] & (1 << bit)) args.push_back(switches[bit]);
  // A fixed seed makes the random velocity spread ("kr") the same in both
  // runs below, so those inputs are compared too.
  args.push_back("--seed=1");
  args.push_back("song.mml");

  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string source = rest, include;
  size_t split = rest.find(std::string("\0\1", 2));
  if (split != std::string::npos) {
    source = rest.substr(0, split);
    include = rest.substr(split + 2);
  }
  // Bounds far below the real ones: a runaway input ends fast under the
  // sanitizers, and the bounds themselves are exercised.
  kantel::Tuning tuning;
  kantel::Limits& limits = tuning.limits;
  limits.track_bytes = 1 << 20;
  limits.track_text = 1 << 18;
  limits.total_text = 1 << 20;
  limits.expanded_text = 1 << 20;
  limits.inclusions = 1 << 10;
  limits.master_lines = 1 << 14;
  limits.macro_text = 1 << 14;
  limits.pending_steps = 1 << 12;
  limits.tempo_events = 1 << 14;
  limits.path_points = 1 << 20;
  limits.state_lines = 64;
  limits.warnings = 32;
  Run fast = compile(args, source, include, tuning);
  // A failed run must leave no output; a completed one exactly one.
  if ((fast.status == 0) != fast.output.has_value()) __builtin_trap();
  // The shortcut for plain notes must write what the general path writes,
  // and the passes that go through the line index what reading every line
  // gives.
  tuning.shortcuts = false;
  tuning.line_index = false;
  Run general = compile(args, source, include, tuning);
  if (general.status != fast.status || general.console != fast.console ||
      general.output != fast.output)
    __builtin_trap();
  // Keeping positions for the source map changes nothing else, and the map
  // is written exactly when the MIDI file is.
  tuning.shortcuts = true;
  tuning.line_index = true;
  args.insert(args.end() - 1, "--map");
  Run mapped = compile(args, source, include, tuning);
  if (mapped.status != fast.status || mapped.console != fast.console ||
      mapped.output != fast.output || mapped.map.has_value() != fast.output.has_value())
    __builtin_trap();
  // The shortcut keeps the positions the general path keeps: the same map.
  tuning.shortcuts = false;
  Run mapped_general = compile(args, source, include, tuning);
  if (mapped_general.status != mapped.status || mapped_general.console != mapped.console ||
      mapped_general.map != mapped.map)
    __builtin_trap();
  return 0;
}
