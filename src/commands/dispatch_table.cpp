#include "commands/dispatch_table.h"

#include <cstdio>

#include "commands/bend_rpn.h"
#include "commands/channel_voice.h"
#include "commands/key_gate.h"
#include "commands/sweeps.h"
#include "commands/tempo_meter.h"
#include "commands/texts.h"
#include "compiler/compile_loop.h"
#include "compiler/diagnostics.h"
#include "compiler/inline_commands.h"
#include "compiler/notes.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

// Adapts a handler that does not need its command character.
template <void (*F)(TrackCompiler&)>
void call(TrackCompiler& ctx, int) {
  F(ctx);
}

// A character that no command takes: a warning with "-w", otherwise an error.
void not_a_command(TrackCompiler& ctx, int ch) {
  // A NUL byte quotes nothing, as the C text it once was.
  const char text = static_cast<char>(ch);
  const std::string_view piece(&text, text != 0 ? 1 : 0);
  if (!ctx.opt.opt_warn_only) diag(ctx, err_cannot_interpret, piece);
  diag_warn(ctx, warn_cannot_interpret, piece);
}

void german_b(TrackCompiler& ctx, int ch) {
  if (ctx.dir.german)
    play_note(ctx, ch);
  else
    not_a_command(ctx, ch);
}

void obsolete_rest(TrackCompiler& ctx, int) {
  diag_warn(ctx, warn_caret_rest);
  play_note(ctx, 'r');
}

// "KI" and "KJ" set the key signature; any other "K" prefixes a note-on.
void key_or_note_on(TrackCompiler& ctx, int ch) {
  int next = next_char(ctx.reader, nc_peek);
  if (next == 'I' || next == 'J')
    cmd_key_signature(ctx);
  else
    play_note(ctx, ch);
}

void old_transpose(TrackCompiler& ctx, int ch) {
  if (ctx.dir.bc525)
    cmd_rel_transpose(ctx);
  else
    not_a_command(ctx, ch);
}

constexpr std::array<CommandHandler, 256> build_table() {
  std::array<CommandHandler, 256> t{};
  // The elements go straight to the note compiler: most commands are notes.
  for (int c = 'a'; c <= 'g'; ++c)
    t[c] = play_note;
  t['r'] = play_note;
  t['\\'] = play_note;
  t['A'] = play_note;
  t['h'] = german_b;
  t['^'] = obsolete_rest;
  t['K'] = key_or_note_on;
  t['*'] = old_transpose;

  t['l'] = call<cmd_default_length>;
  t['<'] = call<cmd_octave_down>;
  t['>'] = call<cmd_octave_up>;
  t['S'] = call<cmd_state_line>;

  t['V'] = call<cmd_rel_vel_step>;
  t['C'] = call<cmd_channel>;
  t['v'] = call<cmd_volume>;
  t['p'] = call<cmd_pan>;
  t['G'] = call<cmd_pressure>;
  t['@'] = call<cmd_program>;
  t['H'] = call<cmd_bank>;
  t['y'] = call<cmd_control>;
  t['P'] = call<cmd_sustain_on>;
  t['X'] = call<cmd_sustain_off>;
  t['s'] = call<cmd_resend>;
  t['w'] = call<cmd_keyoff_velocity>;
  t['='] = call<cmd_mute>;
  t['('] = call<cmd_velocity_down>;
  t[')'] = call<cmd_velocity_up>;
  t['E'] = call<cmd_expression>;
  t['k'] = call<cmd_velocity>;

  t['B'] = call<cmd_bend_family>;
  t['~'] = call<cmd_bend_tilde>;
  t['T'] = call<cmd_filter>;
  t['M'] = call<cmd_modulation>;
  t['N'] = call<cmd_nrpn>;
  t['D'] = call<cmd_detune>;
  t['t'] = call<cmd_tempo>;
  t['W'] = call<cmd_text>;
  t['F'] = call<cmd_envelope>;
  t['I'] = call<cmd_lfo>;
  t['U'] = call<cmd_sweep>;

  t['o'] = call<cmd_octave>;
  t['_'] = call<cmd_transpose>;
  t['J'] = call<cmd_fixed_key>;
  t['Q'] = call<cmd_gate_ratio>;
  t['q'] = call<cmd_gate_cut>;
  t['R'] = call<cmd_rhythm>;
  t['Z'] = call<cmd_variables>;
  return t;
}

// Made while compiling: a table filled at every start would write its page
// before the first command is read.
constexpr std::array<CommandHandler, 256> kTable = build_table();

}  // namespace

void dispatch(TrackCompiler& ctx, int ch) {
  CommandHandler handler = ch >= 0 && ch < 256 ? kTable[ch] : nullptr;
  if (handler)
    handler(ctx, ch);
  else
    not_a_command(ctx, ch);
}

}  // namespace kantel
