// "--lint": warnings for what compiles but is probably a mistake. Each hook
// is called only when ctx.lint is set; without "--lint" nothing here runs
// and no byte of the output or the console changes.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/track_compiler.h"

namespace kantel {

/// Turns the checks on for the run.
void start_lint(TrackCompiler& ctx);

/// A note whose key, before it is made a data byte, is `key`.
void lint_key(TrackCompiler& ctx, int32_t key);
/// "C" with the number `n` as written.
void lint_channel(TrackCompiler& ctx, int16_t n);
/// "BT" with its two numbers as written.
void lint_meter(TrackCompiler& ctx, int16_t numerator, int16_t denominator);
/// A level whose value, before it is clamped, is `value`.
void lint_level(TrackCompiler& ctx, int16_t value);
/// The value `value` of `command`, whose range is low..high, is written as
/// `written`.
void lint_value(TrackCompiler& ctx, const char* command, int32_t value, int32_t low, int32_t high,
                int32_t written);
/// Decimal digits were read as `value` in 16 bits; `written` is the number
/// they spell (its first digits, followed by "...", when too long to hold).
void lint_number(TrackCompiler& ctx, const std::string& written, int16_t value);
/// A note value, `written` as the text gave it, makes a length of no step.
void lint_no_steps(TrackCompiler& ctx, const std::string& written);
/// "t" appends a tempo event of `kind` and `value` to the conductor list.
void lint_tempo(TrackCompiler& ctx, int16_t kind, int16_t value);
/// "@" has set ctx.track_state.program.
void lint_program(TrackCompiler& ctx);

/// A command begins: the bar lines passed before it stand at the current step.
void lint_command(TrackCompiler& ctx);
/// The track has ended at the current step.
void lint_track_end(TrackCompiler& ctx);
/// Every track is compiled: the checks across tracks.
void lint_run_end(TrackCompiler& ctx);

}  // namespace kantel
