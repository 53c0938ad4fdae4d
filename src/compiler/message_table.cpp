// The message texts of the compiler's errors and warnings, by code. A limit's
// message shows the bound in force where the text says {limit}.
#include "compiler/message_table.h"

#include <cstddef>

namespace kantel {

// Keeps the wording as constant data, so that a code can serve directly as the index of its row. A
// row gives the fixed text and, through its quote value, what follows it: a text that ends in an
// open "'" is paired with a value that closes it, and a row that names none gets Quote::none. Row
// 0 of both tables has a null text, since it stands for no message. The order of the rows is
// checked while compiling, so a misplaced row stops the build instead of giving a wrong message. A
// separate small lookup supplies hints for single characters.
constexpr std::array<MessageText, kErrorCodes> error_table = {{
    {ErrorCode{}, nullptr},
    {err_loop_end_missing, "loop end ']' is missing"},
    {err_length_negative, "length parameter is negative"},
    {err_loop_start_missing, "loop start '[' is missing"},
    {err_loop_exit_wrong, "loop out ':' is wrong"},
    {err_macro_name_wrong, "macro name '$?' is wrong"},
    {err_macro_call_wrong, "macro call '$?' is wrong"},
    {err_octave_wrong, "octave 'o?' is wrong"},
    {err_beat_wrong, "beat 'BT?,?' is wrong"},
    {err_control_change_wrong, "control change 'y?,?' is wrong"},
    {err_tempo_wrong, "tempo 't?' is wrong"},
    {err_bend_range_wrong, "bend range 'BR?' is wrong"},
    // Split so that the two question marks are not taken for a trigraph.
    {err_parameter_wrong,
     "parameter 'x?"
     "?' or '0x?"
     "?' is wrong"},
    {err_no_command_b, "no such a command 'B?'"},
    {err_velocity_wrong, "velocity 'k?' is wrong"},
    {err_volume_wrong, "volume 'v?' is wrong"},
    {err_expression_wrong, "expression 'E?' is wrong"},
    {err_bend_set_wrong, "bend set 'BS?' is wrong"},
    {err_relative_bend_set_wrong, "relative bend set 'BB?' is wrong"},
    {err_exclusive_wrong, "exclusive 'EX?' is wrong"},
    {err_relative_transfer_wrong, "relative transfer '__?' or '*?' is wrong"},
    {err_transfer_wrong, "transfer '_?' s wrong"},
    {err_bank_select_wrong, "bank select 'H?,?' is wrong"},
    {err_program_change_wrong, "program change '@?' is wrong"},
    {err_no_command_r, "no such a command 'R?'"},
    {err_filter_argument_wrong, "illegal (or too long) arg of command 'F?'"},
    {err_modulation_on_wrong, "modulation 'MON?' is wrong"},
    {err_no_command_mo, "no such a command 'MO?'"},
    {err_modulation_wrong, "modulation 'M?' is wrong"},
    {err_command_f_wrong, "command 'F?' is wrong"},
    {err_command_i_wrong, "command 'I?' is wrong"},
    {err_detune_wrong, "detune 'D?' is wrong"},
    {err_nrpn_wrong, "NRPN 'N?' is wrong"},
    {err_nrpn_too_many_parameters, "Too many parameters in NRPN 'Nn1,n2,n3'"},
    {err_command_bw_wrong, "command 'BW?' is wrong"},
    {err_command_equals_wrong, "command '=?' is wrong"},
    {err_master_part_not_found, "Master Part not found"},
    {err_key_off_velocity_wrong, "key off velocity 'w?' is wrong"},
    {err_command_k_wrong, "command 'K?' is wrong"},
    {err_poly_press_wrong, "poli press 'A?' is wrong"},
    {err_channel_press_wrong, "channel press 'G?' is wrong"},
    {err_command_q_wrong, "command 'Q?' is wrong"},
    {err_command_j_wrong, "command 'J?' is wrong"},
    {err_loop_nest_too_deep, "loop nest too deep"},
    {err_macro_call_wrong_in_macro, "macro call '$?' is wrong (in macro)"},
    {err_undefined_macro_in_macro, "undefined macro call '$?' (in macro)"},
    {err_loop_nest_too_deep_in_macro, "loop nest too deep (in macro)"},
    {err_loop_start_missing_in_macro, "loop start '[' is missing (in macro)"},
    {err_loop_end_missing_in_macro, "loop end ']' is missing (in macro)"},
    {err_string_concatenation_illegal, "illegal string concatenation"},
    {err_command_z_wrong, "command 'Z{....}' is wrong"},
    {err_variable_z_wrong, "variable z? is wrong"},
    {err_command_u_wrong, "command 'U?' is wrong"},
    {err_command_u_argument_wrong, "illegal (or too long) arg of command 'U?'"},
    {err_command_tc_wrong, "command 'TC?' is wrong"},
    {err_command_tr_wrong, "command 'TR?' is wrong"},
    {err_track_name_too_long, "track name is too long"},
    {err_text_too_long, "text too long"},
    {err_command_w_wrong, "command W?\"....\" is wrong"},
    {err_command_i_argument_wrong, "Illegal arg of command 'I?'"},
    {err_too_many_tracks, "too many tracks"},
    {err_memory_insufficient, "memory insufficient"},
    {err_string_end_missing_in_macro, "string end '\"' is missing (in macro)"},
    {err_recursive_macro_call, "recursive macro call"},
    {err_cannot_interpret, "cannot interpret '", Quote::piece},
    {err_no_such_macro, "no such macro '", Quote::piece},
    {err_loop_exit_outside_loop, "':' not within loop"},
    {err_track_name_illegal, "track name illegal"},
    {err_command_t_wrong, "command 'T?' is wrong"},
    {err_command_kj_ki_wrong, "command 'KJ?' or 'KI?' is wrong"},
    {err_macro_too_long, "macro text too long (over {limit} characters) (in macro)"},
    {err_loop_count, "loop count too large"},
    {err_macro_loop_count, "loop count too large (in macro)"},
    {err_macro_loop_work, "loop repeats too often (in macro)"},
    {err_empty_loop, "empty loop repeats too often"},
    {err_length_too_long, "length parameter is too long"},
    {err_delta_too_long, "time between two events is too long"},
    {err_track_too_long, "track is too long"},
    {err_output_too_large, "output too large (over {limit} of tracks)"},
    {err_text_repeats, "track text too long (over {limit} characters)"},
    {err_queue_full, "too many pending steps (over {limit})"},
    {err_tempo_events, "too many tempo and meter events (over {limit})"},
    {err_state_lines, "too many state lines 'S' (over {limit} in a track)"},
    {err_path_points, "too many sweep, envelope and LFO points (over {limit})"},
    {err_master_lines, "too many Master Part lines (over {limit} in a track)"},
    {err_total_text, "track text read too often (over {limit} characters in all tracks)"},
}};

// Warning codes count from 0 on their own, so an index into this table means something else in
// error_table. The five rows must match kWarningCodes: with a smaller count the initializer does
// not compile, and with a larger one the order check fails. The quote value completes the text:
// for the piece "v200", the last row reads "value out of range (0..127) of 'v200'; clamped".
constexpr std::array<MessageText, kWarningCodes> warning_table = {{
    {WarningCode{}, nullptr},
    {warn_cannot_interpret, "cannot interpret '", Quote::piece_ignored},
    {warn_slash_loop_exit, "loop out '/' is obsolete (please use ':' instead)"},
    {warn_caret_rest, "using '^' instead of 'r' is obsolete (use 'r')"},
    {warn_data_clamped, "value out of range (0..127) of '", Quote::piece_clamped},
}};

// Characters that other notations use for what is written otherwise here.
struct CharacterHint {
  // Compared with a piece of exactly one char, so a character that takes several bytes in the
  // source text cannot be listed here.
  char character;
  // A string literal, which lives as long as the program; character_hint hands out this pointer
  // itself, so nobody frees it.
  const char* hint;
};
// The size follows from the rows, and the lookup walks them all, so a new hint needs only a new
// row. If a character stood here twice, the first row would win.
constexpr CharacterHint character_hint_table[] = {
    {'#', "the sharp is +, as in c+"},
};

const char* character_hint(std::string_view piece) {
  // The size is tested before piece[0] is read, so an empty piece reads nothing. "#" finds its
  // hint, while "##" matches no row, because a hint is for a lone character.
  for (const CharacterHint& h : character_hint_table)
    if (piece.size() == 1 && piece[0] == h.character) return h.hint;
  // No hint is an ordinary result, so a caller has to test for null before using the text.
  return nullptr;
}

// Each entry stands at the index of its code.
template <typename Table>
constexpr bool in_code_order(const Table& table) {
  // A row left out shifts the ones after it: without the row of code 3, code 4 stands at index 3
  // and the check fails there. Rows missing at the end are filled with code 0, which differs from
  // their index, so they are found too. A negative code becomes a huge value in the cast and
  // matches no index.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (static_cast<std::size_t>(table[i].code) != i) return false;
  return true;
}
// Compares codes only: a wrong text or quote value in the right row still compiles. A new code
// therefore needs its row at the matching place, and its wording has to be checked by eye.
static_assert(in_code_order(error_table) && in_code_order(warning_table));

}  // namespace kantel
