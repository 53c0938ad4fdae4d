// "--lint": warnings for what compiles but is probably a mistake. Each hook
// is called only when the compiler has a Linter; without "--lint" nothing
// here runs and no byte of the output or the console changes.
#pragma once

#include <cstdint>
#include <string>

#include "base/settings.h"
#include "compiler/lint_state.h"
#include "compiler/messages.h"
#include "compiler/track_state.h"
#include "midi/conductor.h"
#include "midi/event_writer.h"
#include "reader/track_reader.h"

namespace kantel {

struct TrackCompiler;

// The checks: what they gather, and the parts of the track compiler they
// look at (the track's step, channel and key setting, the track's name, the
// bar lines the reader passed and the tempo events) and give their warnings
// through.
struct Linter {
  Linter(Messages& messages_out, TrackReader& track_reader, const EventWriter& event_writer,
         const TrackState& track_state, const Options& options, const Directives& directives,
         const int16_t& chunks, ConductorList& conductor_list)
      : messages(messages_out),
        reader(track_reader),
        writer(event_writer),
        track(track_state),
        opt(options),
        dir(directives),
        ntracks(chunks),
        conductor(conductor_list) {}
  Linter(const Linter&) = delete;
  Linter& operator=(const Linter&) = delete;

  Messages& messages;         // where the warnings go, and the place they name
  TrackReader& reader;        // the track's name; the bar lines it passed
  const EventWriter& writer;  // the current step and channel
  const TrackState& track;    // the key setting and the program
  const Options& opt;         // the transposition of "-t"
  const Directives& dir;      // the timebase
  const int16_t& ntracks;     // track chunks begun so far
  ConductorList& conductor;   // the tempo events, which the end of the run resolves
  LintState state;            // what the checks gather
};

/// Turns the checks on for the run: the compiler gets its Linter.
void start_lint(TrackCompiler& ctx);

/// A note whose key, before it is made a data byte, is `key`.
void lint_key(Linter& lint, int32_t key);
/// "C" with the number `n` as written.
void lint_channel(Linter& lint, int16_t n);
/// "BT" with its two numbers as written.
void lint_meter(Linter& lint, int16_t numerator, int16_t denominator);
/// A level whose value, before it is clamped, is `value`.
void lint_level(Linter& lint, int16_t value);
/// The value `value` of `command`, whose range is low..high, is written as
/// `written`.
void lint_value(Linter& lint, const char* command, int32_t value, int32_t low, int32_t high,
                int32_t written);
/// Decimal digits were read as `value` in 16 bits; `written` is the number
/// they spell (its first digits, followed by "...", when too long to hold).
void lint_number(Linter& lint, const std::string& written, int16_t value);
/// A note value, `written` as the text gave it, makes a length of no step.
void lint_no_steps(Linter& lint, const std::string& written);
/// "t" appends a tempo event of `kind` and `value` to the conductor list.
void lint_tempo(Linter& lint, int16_t kind, int16_t value);
/// "@" has set the track's program.
void lint_program(Linter& lint);

/// A command begins: the bar lines passed before it stand at the current step.
void lint_command(Linter& lint);
/// The track has ended at the current step.
void lint_track_end(Linter& lint);
/// Every track is compiled: the checks across tracks.
void lint_run_end(Linter& lint);

}  // namespace kantel
