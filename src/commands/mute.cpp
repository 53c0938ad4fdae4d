// The mute switch "=": a muted stretch parses its commands and keeps the
// state, but writes no channel events; the unmute sends the sound again.
#include "commands/args.h"
#include "commands/channel_voice.h"
#include "compiler/event_queue.h"
#include "midi/ctl_kind.h"

namespace kantel {

// The levels sent again at an unmute, in this order.
constexpr int kRestoredKinds[] = {kind_modulation, kind_volume, kind_pan, kind_expression};

static void restore_sound(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  EventWriter& w = ctx.writer;
  if (ts.program != -1) {  // a "@" given while muted
    cc_raw(w, 0, ts.bank_msb);
    put_delta(w, *w.fp, 0);
    cc_raw(w, 32, ts.bank_lsb);
    put_delta(w, *w.fp, 0);
    program_change(w, ts.program, true);
    put_delta(w, *w.fp, 0);
  }
  for (int kind : kRestoredKinds)
    if (ts.kind_value[kind] != -1) put_kind(w, kind, ts.kind_value[kind]);
  if (ts.kind_value[kind_pressure] != -1) put_press(w, ts.kind_value[kind_pressure]);
}

void cmd_mute(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  if (form == form_omitted) {
    n = static_cast<int16_t>(ctx.writer.mute ^ 1);
  } else if (n != 0 && n != 1) {
    diag(ctx, err_command_equals_wrong);
  }
  ctx.writer.mute = n;
  if (n == 1) {
    // Muting forgets the program, so only one given while muted is restored.
    ctx.mute_restore = true;
    ctx.track_state.program = -1;
    // Every sounding note ends now, even though the track is muted; the
    // releases drop what they end, so nothing ends twice after the unmute.
    release_held(ctx);
    release_queued(ctx);
  } else if (ctx.mute_restore) {
    ctx.mute_restore = false;
    restore_sound(ctx);
  }
}

}  // namespace kantel
