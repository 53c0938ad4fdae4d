// The envelope and LFO generators: at every note each one computes its path
// point by point over the sounding length and queues a step wherever the
// kind's value, in its own units, changes. Levels are held in scaled units
// (value x kind_scale) so that the paths move in fractions of a unit.
#include "compiler/generators.h"

#include <optional>

#include "compiler/event_queue.h"
#include "compiler/lfo_wave.h"
#include "compiler/sweep_path.h"
#include "midi/ctl_kind.h"

namespace kantel {

namespace {

// The part shared by both generators. Returns the base (the kind's level,
// scaled). A fresh start that finds steps of the kind still pending (a sweep
// or delayed modulation) takes this generator's earlier contribution out of
// the running value, so the pending steps carry on from the right level;
// otherwise the running value starts again from the kind's level.
int32_t begin_run(TrackCompiler& ctx, int k, bool continuing, int32_t end, int32_t& base_slot) {
  int16_t& level = ctx.track_state.kind_value[k];
  if (level == -1) level = kind_default[k];
  const int32_t base = static_cast<int16_t>(level * kind_scale[k]);
  if (continuing) return base;
  const KindUnits units(k);
  GeneratorState& g = ctx.sweeps.gen[k];
  if (queue_has_kind(ctx, k)) {
    ctx.sweeps.sweep_value[k] =
        static_cast<int16_t>(ctx.sweeps.sweep_value[k] - (units(end) - units(base_slot)));
    base_slot = base;
  } else {
    ctx.sweeps.sweep_value[k] = level;
    g.env_end = g.env_base = g.lfo_end = g.lfo_base = 0;
  }
  return base;
}

void reset_envelopes(SweepState& sw) {
  for (GeneratorState& g : sw.gen) {
    g.env_level = 0;
    g.env_clock = 0;
    g.env_sent = 0;
  }
}

void reset_lfos(SweepState& sw) {
  for (GeneratorState& g : sw.gen) {
    g.lfo_value = 0;
    g.lfo_clock = 0;
    g.lfo_sent = 0;
  }
}

}  // namespace

// The loops keep the working state in locals and store it once at the end:
// queueing a step writes through the context, which would otherwise make
// every field be read again at each point. An error ends the run, so a loop
// left by one needs no state stored.

void envelope_step(TrackCompiler& ctx, int16_t gate, bool continuing, int k) {
  if (k < 0) {
    reset_envelopes(ctx.sweeps);
    return;
  }
  const PathTable& e = ctx.sweeps.envelope_table[k];
  GeneratorState& g = ctx.sweeps.gen[k];
  const KindUnits units(k);
  const int32_t interval = e[path_interval];
  const int32_t base = begin_run(ctx, k, continuing, g.env_end, g.env_base);
  StepBurst burst(ctx, k);
  if (!continuing) {
    g.env_level = clamp_level(k, base + e[path_start]);
    g.env_clock = 0;
    burst.add(units(g.env_level) - units(base), 0);
    g.env_sent = units(g.env_level);
  }
  if (interval <= 0) return;  // switched off: nothing to compute
  const int32_t origin = g.env_clock;
  const int32_t start = base + e[path_start];
  PathWalk walk(e);
  int32_t clock = origin;
  int16_t level = g.env_level;
  int32_t sent = g.env_sent;
  int16_t prev = level;
  PointCount count(ctx);
  for (;;) {
    count.one();
    prev = level;
    clock += interval;
    if (clock - origin > gate) {  // a point exactly at the gate is still computed
      clock -= interval;
      break;
    }
    const PathPoint p = walk.at(clock);
    if (p.hit == PathHit::beyond) break;  // finished: later continuing elements compute nothing
    if (p.hit == PathHit::inside) level = clamp_level(k, start + p.offset);
    if (units(level) != units(prev)) {
      burst.add(units(level) - sent, clock - origin);
      sent = units(level);
    }
  }
  burst.finish();
  g.env_clock = clock;
  g.env_level = level;
  g.env_sent = sent;
  g.env_end = prev;
}

void lfo_step(TrackCompiler& ctx, int16_t gate, bool continuing, int k) {
  if (k < 0) {
    reset_lfos(ctx.sweeps);
    return;
  }
  const LfoTable& l = ctx.sweeps.lfo_table[k];
  GeneratorState& g = ctx.sweeps.gen[k];
  const KindUnits units(k);
  const int32_t interval = l[lfo_interval];
  const int32_t base = begin_run(ctx, k, continuing, g.lfo_end, g.lfo_base);
  StepBurst burst(ctx, k);
  if (!continuing) {
    g.lfo_value = base;
    g.lfo_clock = 0;
    burst.add(0, 0);  // the running value is written again at the note-on
    g.lfo_sent = units(g.lfo_value);
  }
  if (interval <= 0 || l[lfo_period] <= 0) return;  // no valid wave stored
  const int32_t origin = g.lfo_clock;
  const int32_t delay = l[lfo_delay];
  int32_t clock = origin;
  int32_t value = g.lfo_value;
  int32_t sent = g.lfo_sent;
  // The wave begins at the first point at or after the delay.
  std::optional<LfoWave> wave;
  PointCount count(ctx);
  for (;;) {
    count.one();
    const int32_t prev = value;
    if (clock >= delay) {
      if (wave)
        wave->advance();
      else
        wave.emplace(l, clock - delay + interval);
      value = clamp_level(k, base + wave->offset());
    }
    clock += interval;
    if (clock - origin >= gate) {  // the point at the gate is computed, not queued
      clock -= interval;
      break;
    }
    if (units(value) != units(prev)) {
      burst.add(units(value) - sent, clock - origin);
      sent = units(value);
    }
  }
  burst.finish();
  g.lfo_clock = clock;
  g.lfo_value = value;
  g.lfo_sent = sent;
  g.lfo_end = base;
}

}  // namespace kantel
