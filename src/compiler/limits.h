// Bounds far above any real score, so that a runaway score (loops nested
// deep with large counts) ends quickly with a message instead of exhausting
// the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kantel {

constexpr size_t kMaxTrackBytes = size_t{32} << 20;    // all compiled track chunks together
constexpr int64_t kMaxTrackText = int64_t{16} << 20;   // characters delivered to the compiler
constexpr size_t kMaxPendingSteps = size_t{1} << 18;   // entries waiting in the event queue
constexpr size_t kMaxTempoEvents = size_t{1} << 20;    // events in the conductor list
constexpr int64_t kMaxPathPoints = int64_t{64} << 20;  // sweep, envelope and LFO points computed
constexpr int32_t kMaxStateLines = 4096;
constexpr int32_t kMaxWarnings = 1000;  // warnings printed in one run
constexpr const char* kWarningsSuppressed =
    "Warning: 1000 warnings; no more are shown\n";  // "S" state lines in one track

}  // namespace kantel
