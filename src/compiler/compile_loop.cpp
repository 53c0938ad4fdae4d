// The compile loop of one track pass: the state reset, the track start, the
// commands, the end-of-track line and the release of the sounding notes.
#include "compiler/compile_loop.h"

#include <cinttypes>
#include <cstdio>

#include "base/limits.h"
#include "compiler/diagnostics.h"
#include "provenance/event_origins.h"
#include "compiler/event_queue.h"
#include "compiler/generators.h"
#include "compiler/inline_commands.h"
#include "compiler/lint.h"
#include "compiler/message_table.h"
#include "midi/chunks.h"
#include "midi/ctl_kind.h"
#include "reader/char_stream.h"
#include "reader/track_lines.h"

namespace kantel {

namespace {

// Everything of the previous track goes, except the tempo offset level and
// the delayed modulation depth, which carry over to the next track.
void reset_track_state(TrackCompiler& ctx) {
  TrackState fresh;
  fresh.def_length = ctx.dir.timebase;
  fresh.kind_value.fill(-1);
  fresh.kind_value[kind_tempo] = ctx.track_state.kind_value[kind_tempo];
  fresh.mod_depth = ctx.track_state.mod_depth;
  ctx.track_state = std::move(fresh);
  ctx.writer.channel = 0;
  ctx.writer.cur_step = 0;
  ctx.writer.mute = 0;
}

void reset_queues(TrackCompiler& ctx) {
  queue_clear(ctx);
  ctx.queues.hold_table.clear();
  ctx.queues.tied_offs.clear();
}

// No envelope, sweep or LFO stays on, and the generators start afresh.
void reset_sweeps(TrackCompiler& ctx) {
  for (int k = 0; k < kKinds; ++k) {
    ctx.sweeps.envelope_table[k][0] = 0;
    ctx.sweeps.sweep_table[k][0] = 0;
    ctx.sweeps.lfo_table[k][0] = 0;
    GeneratorState& g = ctx.sweeps.gen[k];
    g.env_end = g.env_base = g.lfo_end = g.lfo_base = 0;
  }
  ctx.sweeps.generator_set = false;
  ctx.sweeps.generators_on = 0;
  envelope_step(ctx, 0, false, -1);
  lfo_step(ctx, 0, false, -1);
}

void reset_reading(TrackCompiler& ctx) {
  begin_reader_pass(ctx.reader);
}

void reset_track(TrackCompiler& ctx) {
  reset_track_state(ctx);
  reset_queues(ctx);
  reset_sweeps(ctx);
  reset_writer(ctx.writer);
  reset_reading(ctx);
}

void end_of_track_line(TrackCompiler& ctx) {
  int32_t step = ctx.writer.cur_step;
  char line[512];
  std::snprintf(line, sizeof line, " %6" PRId32 " step%c \"%s\"\n", step, step > 1 ? 's' : ' ',
                ctx.track_state.track_title.c_str());
  ctx.track_lines.push_back(
      {ctx.reader.cur_digit, ctx.reader.cur_letter, step, ctx.track_state.track_title});
  append_msg(ctx, line);
  flush_msg(ctx.run);
}

}  // namespace

void start_track(TrackCompiler& ctx) {
  char header[32];
  std::snprintf(header, sizeof header, "trk %d%c: ", ctx.reader.cur_digit,
                'A' + ctx.reader.cur_letter);
  ctx.run.msg_buf += header;
  ctx.ntracks++;
  if (ctx.ntracks >= 64) diag(ctx, err_too_many_tracks);
  begin_track(ctx.writer, *ctx.streams.tracks, ctx.trk_len_pos);
}

int compile_track(TrackCompiler& ctx) {
  reset_track(ctx);
  if (!ctx.track_started) {
    int16_t first = next_char(ctx.reader, nc_peek);
    if (first == -1 || first == '!') {
      next_char(ctx.reader, nc_reset);
      return -1;
    }
    start_track(ctx);
    ctx.track_started = true;
  }
  // Everything after a "!" is ignored.
  for (int16_t c = next_char(ctx.reader, nc_get); c != -1 && c != '!';
       c = next_char(ctx.reader, nc_get)) {
    check_limits(ctx);
    command_begins(ctx);
    if (ctx.lint) lint_command(*ctx.lint);
    dispatch(ctx, c);
  }
  next_char(ctx.reader, nc_reset);
  if (ctx.lint) lint_track_end(*ctx.lint);
  end_of_track_line(ctx);
  if (ctx.reader.state.loop_depth != 0) loop_end_missing(ctx.messages);
  // What the track's end releases keeps the origin of the note it ends.
  release_held(ctx);
  release_queued(ctx);
  // A note tied to nothing would otherwise never end in the file.
  release_tied(ctx);
  return 0;
}

}  // namespace kantel
