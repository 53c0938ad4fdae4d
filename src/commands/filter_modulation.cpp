// The filter NRPNs "TC" and "TR", modulation "MON"/"MOF" and the delayed
// modulation "M" that notes apply by themselves.
#include "commands/args.h"
#include "commands/bend_rpn.h"
#include "commands/channel_voice.h"
#include "compiler/event_queue.h"
#include "midi/ctl_kind.h"

namespace kantel {

// Both letters end in level_command, which takes a plain or signed number, clamps it to 0..127 and
// raises the error passed here when the number is missing.
void cmd_filter(TrackCompiler& ctx) {
  switch (get_char(ctx.reader)) {
    case 'C':
      return level_command(ctx, kind_cutoff, err_command_tc_wrong);
    case 'R':
      return level_command(ctx, kind_resonance, err_command_tr_wrong);
    default:
      diag(ctx, err_command_t_wrong,
           "TC or TR, filter cutoff or resonance; the tempo is t, as in t120");
  }
}

// "MON" n or "MOF", the "MO" consumed up to the "O".
static void modulation_on_off(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  int16_t& level = ts.kind_value[kind_modulation];
  // -1 means no level has been set yet; the default replaces it so that the difference taken below
  // starts from a real level.
  if (level == -1) level = kind_default[kind_modulation];
  // Copied now because level is a reference into the track state, which the switch overwrites.
  int16_t old = level;
  // The caller only peeked at the "O", so it is still waiting here.
  skip_char(ctx.reader);
  switch (get_char(ctx.reader)) {
    case 'N':
      level = data_byte(ctx.reader, read_plain(ctx.numbers(), err_modulation_on_wrong), "MON");
      break;
    case 'F':
      level = 0;
      break;
    default:
      diag(ctx, err_no_command_mo);
  }
  int16_t& swept = ctx.sweeps.sweep_value[kind_modulation];
  // Shifts a running sweep by the same change: level 40 to 100 moves a swept value of 50 to 110.
  swept = static_cast<int16_t>(swept + level - old);
  ts.mod_delay = -1;
  // Pending queue entries of this kind carry the change themselves, so a direct event is written
  // only when there are none.
  if (!queue_has_kind(ctx, kind_modulation)) put_kind(ctx.writer, kind_modulation, level);
}

// Peeking leaves the first digit of the delay unread for read_plain when no "O" follows.
void cmd_modulation(TrackCompiler& ctx) {
  if (peek_char(ctx.reader) == 'O') return modulation_on_off(ctx);
  TrackState& ts = ctx.track_state;
  // Only the stored level drops to 0, with no event written here; a later "MON" measures its
  // change from 0.
  ts.kind_value[kind_modulation] = 0;
  ts.mod_delay = read_plain(ctx.numbers(), err_modulation_wrong);
  expect_comma(ctx.reader, err_modulation_wrong);
  ts.mod_depth = read_plain(ctx.numbers(), err_modulation_wrong);
  ts.mod_origin = ctx.prov.org.now;
}

}  // namespace kantel
