// "U" sweeps, "F" envelopes and "I" LFOs: a letter after the command names
// the controller kind, the values that are levels of the kind are stored
// scaled by its multiplier. None of them writes events directly: the sweep
// generator here and the note generators queue timed steps.
#include "commands/sweeps.h"

#include <array>

#include "compiler/diagnostics.h"
#include "compiler/event_queue.h"
#include "compiler/numbers.h"
#include "compiler/sweep_path.h"
#include "midi/ctl_kind.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

struct KindLetter {
  char letter;         // the letter after "U", "F" or "I"
  int16_t kind;        // the ctl_kind it names
  int16_t multiplier;  // applied to levels: start, changes, depth
};

// "B" and "W" both move the bend: "B" in units of 128 bend steps, "W" in steps.
constexpr std::array<KindLetter, 10> kind_letters = {{
    {'E', kind_expression, 128},
    {'P', kind_pan, 128},
    {'V', kind_volume, 128},
    {'B', kind_bend, 128},
    {'W', kind_bend, 1},
    {'C', kind_cutoff, 128},
    {'R', kind_resonance, 128},
    {'M', kind_modulation, 128},
    {'A', kind_pressure, 128},
    {'T', kind_tempo, 16},
}};

// Error codes of the two path commands: a wrong kind letter, a wrong argument.
struct PathErrors {
  ErrorCode letter;
  ErrorCode arg;
};
constexpr PathErrors sweep_errors{err_command_u_wrong, err_command_u_argument_wrong};
constexpr PathErrors envelope_errors{err_command_f_wrong, err_filter_argument_wrong};
constexpr ErrorCode lfo_wrong = err_command_i_wrong;
constexpr ErrorCode lfo_range = err_command_i_argument_wrong;

const KindLetter& read_kind(TrackReader& reader, ErrorCode code) {
  const int16_t ch = next_char(reader, nc_get);
  for (const KindLetter& kl : kind_letters)
    if (kl.letter == ch) return kl;
  diag(reader, code);
}

int16_t read_required(const NumberParts& parts, ErrorCode code) {
  int16_t form = 0;
  const int16_t value = read_number(parts, form);
  if (form == form_omitted) diag(parts.reader, code);
  return value;
}

void expect_comma(TrackReader& reader, ErrorCode code) {
  if (next_char(reader, nc_get) != ',') diag(reader, code);
}

int16_t scaled(int16_t value, int16_t multiplier) {
  return static_cast<int16_t>(value * multiplier);
}

// "," start "," len1 "," chg1 ["," len2 "," chg2 ...] after the interval.
// Returns the total of the stage lengths.
int32_t read_path(TrackCompiler& ctx, PathTable& path, int16_t multiplier, ErrorCode code) {
  expect_comma(ctx.reader, code);
  path[path_start] = scaled(read_required(ctx.numbers(), code), multiplier);
  expect_comma(ctx.reader, code);
  int32_t total = 0;
  int stages = 0;
  for (;;) {
    const int16_t length = read_length(ctx.numbers());
    path[path_length(stages)] = length;
    total += length;
    expect_comma(ctx.reader, code);
    path[path_change(stages)] = scaled(read_required(ctx.numbers(), code), multiplier);
    ++stages;
    if (next_char(ctx.reader, nc_peek) != ',') break;
    if (stages == kMaxStages) diag(ctx, code);
    next_char(ctx.reader, nc_skip);
  }
  path[path_stages] = static_cast<int16_t>(stages);
  return total;
}

// Switching an envelope or LFO off puts the level back where the commands
// left it, unless a sweep of the kind is still carrying it.
void restore_level(TrackCompiler& ctx, int kind) {
  if (ctx.writer.mute || queue_has_kind(ctx, kind)) return;
  const int16_t level = ctx.track_state.kind_value[kind];
  if (level != -1) put_kind(ctx.writer, kind, level);
}

}  // namespace

void cmd_sweep(TrackCompiler& ctx) {
  const KindLetter& kl = read_kind(ctx.reader, sweep_errors.letter);
  int16_t form = 0;
  const int16_t interval = read_number(ctx.numbers(), form);
  if (form == form_omitted || interval <= 0) diag(ctx, sweep_errors.arg);
  PathTable path = ctx.sweeps.sweep_table[kl.kind];
  path[path_interval] = interval;
  const int32_t total = read_path(ctx, path, kl.multiplier, sweep_errors.arg);
  ctx.sweeps.sweep_table[kl.kind] = path;
  if (!ctx.writer.mute) start_sweep(ctx, total, kl.kind);
}

void cmd_envelope(TrackCompiler& ctx) {
  const KindLetter& kl = read_kind(ctx.reader, envelope_errors.letter);
  int16_t form = 0;
  const int16_t interval = read_number(ctx.numbers(), form);
  if (form == form_omitted || interval < 0) diag(ctx, envelope_errors.arg);
  PathTable& stored = ctx.sweeps.envelope_table[kl.kind];
  if (interval == 0) {
    stored[path_interval] = 0;
    ctx.sweeps.generators_on &= ~envelope_bit(kl.kind);
    restore_level(ctx, kl.kind);
    return;
  }
  PathTable path = stored;
  path[path_interval] = interval;
  read_path(ctx, path, kl.multiplier, envelope_errors.arg);
  stored = path;
  ctx.sweeps.env_origin[kl.kind] = ctx.prov.org.now;
  ctx.sweeps.generator_set = true;
  ctx.sweeps.generators_on |= envelope_bit(kl.kind);
}

void cmd_lfo(TrackCompiler& ctx) {
  const KindLetter& kl = read_kind(ctx.reader, lfo_wrong);
  LfoTable values{};
  int count = 0;
  for (;;) {
    values[count++] = read_required(ctx.numbers(), lfo_wrong);
    if (next_char(ctx.reader, nc_peek) != ',') break;
    if (count == static_cast<int>(values.size())) diag(ctx, lfo_wrong);
    next_char(ctx.reader, nc_skip);
  }
  LfoTable& stored = ctx.sweeps.lfo_table[kl.kind];
  if (count == 1 && values[lfo_depth] == 0) {
    stored[lfo_depth] = 0;
    ctx.sweeps.generators_on &= ~lfo_bit(kl.kind);
    restore_level(ctx, kl.kind);
    return;
  }
  if (count < 4) diag(ctx, lfo_wrong);
  values[lfo_depth] = scaled(values[lfo_depth], kl.multiplier);
  if (values[lfo_depth] == 0 || values[lfo_interval] <= 0 || values[lfo_period] <= 0 ||
      values[lfo_delay] < 0 || values[lfo_fade] < 0)
    diag(ctx, lfo_range);
  stored = values;
  ctx.sweeps.lfo_origin[kl.kind] = ctx.prov.org.now;
  ctx.sweeps.generator_set = true;
  ctx.sweeps.generators_on |= lfo_bit(kl.kind);
}

void start_sweep(TrackCompiler& ctx, int32_t total, int kind) {
  GeneratorState& g = ctx.sweeps.gen[kind];
  g.env_end = g.env_base = g.lfo_end = g.lfo_base = 0;
  int16_t& level = ctx.track_state.kind_value[kind];
  if (level == -1) level = kind_default[kind];
  const PathTable& path = ctx.sweeps.sweep_table[kind];
  const int32_t base = static_cast<int16_t>(level * kind_scale[kind]);
  const KindUnits units(kind);
  ctx.sweeps.sweep_value[kind] = level;
  int16_t cur = clamp_level(kind, base + path[path_start]);
  StepBurst burst(ctx, kind);
  burst.add(units(cur) - units(base), 0);
  int32_t last = units(cur);
  const int32_t interval = path[path_interval];
  if (interval <= 0) return;
  const int32_t start = base + path[path_start];
  PathWalk walk(path);
  PointCount count(ctx);
  for (int32_t t = interval; t <= total; t += interval) {
    count.one();
    const PathPoint p = walk.at(t);
    if (p.hit == PathHit::beyond) break;
    if (p.hit == PathHit::inside) cur = clamp_level(kind, start + p.offset);
    if (units(cur) != last) {
      burst.add(units(cur) - last, t);
      last = units(cur);
    }
  }
  burst.finish();
}

}  // namespace kantel
