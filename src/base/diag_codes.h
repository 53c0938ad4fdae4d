// The names of every error and warning that a layer may report. The reader
// and the compiler report them by name; the compiler's message table words
// them, and the library hands the names on as text.
#pragma once

#include <cstdint>

namespace kantel {

// Every error: its name and its code. The codes number the message table.
#define KANTEL_ERRORS(X)                                                  \
  X(loop_end_missing, 1)                                                  \
  X(length_negative, 2)                                                   \
  X(loop_start_missing, 3)                                                \
  X(loop_exit_wrong, 4)                                                   \
  X(macro_name_wrong, 5)                                                  \
  X(macro_call_wrong, 6)                                                  \
  X(octave_wrong, 7)                                                      \
  X(beat_wrong, 8)                                                        \
  X(control_change_wrong, 9)                                              \
  X(tempo_wrong, 10)                                                      \
  X(bend_range_wrong, 11)                                                 \
  X(parameter_wrong, 12)                                                  \
  X(no_command_b, 13)                                                     \
  X(velocity_wrong, 14)                                                   \
  X(volume_wrong, 15)                                                     \
  X(expression_wrong, 16)                                                 \
  X(bend_set_wrong, 17)                                                   \
  X(relative_bend_set_wrong, 18)                                          \
  X(exclusive_wrong, 19)                                                  \
  X(relative_transfer_wrong, 20)                                          \
  X(transfer_wrong, 21)                                                   \
  X(bank_select_wrong, 22)                                                \
  X(program_change_wrong, 23)                                             \
  X(no_command_r, 24)                                                     \
  X(filter_argument_wrong, 25)                                            \
  X(modulation_on_wrong, 26)                                              \
  X(no_command_mo, 27)                                                    \
  X(modulation_wrong, 28)                                                 \
  X(command_f_wrong, 29)                                                  \
  X(command_i_wrong, 30)                                                  \
  X(detune_wrong, 31)                                                     \
  X(nrpn_wrong, 32)                                                       \
  X(nrpn_too_many_parameters, 33)                                         \
  X(command_bw_wrong, 34)                                                 \
  X(command_equals_wrong, 35)                                             \
  X(master_part_not_found, 36)                                            \
  X(key_off_velocity_wrong, 37)                                           \
  X(command_k_wrong, 38)                                                  \
  X(poly_press_wrong, 39)                                                 \
  X(channel_press_wrong, 40)                                              \
  X(command_q_wrong, 41)                                                  \
  X(command_j_wrong, 42)                                                  \
  X(loop_nest_too_deep, 43)                                               \
  X(macro_call_wrong_in_macro, 44)                                        \
  X(undefined_macro_in_macro, 45)                                         \
  X(loop_nest_too_deep_in_macro, 46)                                      \
  X(loop_start_missing_in_macro, 47)                                      \
  X(loop_end_missing_in_macro, 48)                                        \
  X(string_concatenation_illegal, 49)                                     \
  X(command_z_wrong, 50)                                                  \
  X(variable_z_wrong, 51)                                                 \
  X(command_u_wrong, 52)                                                  \
  X(command_u_argument_wrong, 53)                                         \
  X(command_tc_wrong, 54)                                                 \
  X(command_tr_wrong, 55)                                                 \
  X(track_name_too_long, 56)                                              \
  X(text_too_long, 57)                                                    \
  X(command_w_wrong, 58)                                                  \
  X(command_i_argument_wrong, 59)                                         \
  X(too_many_tracks, 60)                                                  \
  X(memory_insufficient, 61)                                              \
  X(string_end_missing_in_macro, 62)                                      \
  X(recursive_macro_call, 63)                                             \
  X(cannot_interpret, 64) /* quotes the piece in msg_line */              \
  X(no_such_macro, 65)    /* quotes the name in msg_line */               \
  X(loop_exit_outside_loop, 66)                                           \
  X(track_name_illegal, 67)                                               \
  X(command_t_wrong, 68)                                                  \
  X(command_kj_ki_wrong, 69)                                              \
  X(macro_too_long, 70)   /* Limits::macro_text */                        \
  X(loop_count, 71)       /* a loop count above 2^31-1 in track text */   \
  X(macro_loop_count, 72) /* the same in a macro definition */            \
  X(macro_loop_work, 73)  /* a macro's loops repeat too often */          \
  X(empty_loop, 74)       /* loops repeat without delivering anything */  \
  X(length_too_long, 75)  /* a length beyond the 16 bits that hold it */  \
  X(delta_too_long, 76)   /* more time between two events than a delta */ \
  X(track_too_long, 77)   /* a track position beyond 32 bits */           \
  X(output_too_large, 78) /* Limits::track_bytes */                       \
  X(text_repeats, 79)     /* Limits::track_text */                        \
  X(queue_full, 80)       /* Limits::pending_steps */                     \
  X(tempo_events, 81)     /* Limits::tempo_events */                      \
  X(state_lines, 82)      /* Limits::state_lines */                       \
  X(path_points, 83)      /* Limits::path_points */                       \
  X(master_lines, 84)     /* Limits::master_lines */                      \
  X(total_text, 85)       /* Limits::total_text */

// Every warning: its name and its code.
#define KANTEL_WARNINGS(X)                                                \
  X(cannot_interpret, 1) /* an unknown character under "-w"; quotes it */ \
  X(slash_loop_exit, 2)  /* "/" for ":" */                                \
  X(caret_rest, 3)       /* "^" for "r" */                                \
  X(data_clamped, 4)     /* a data byte outside 0..127; quotes the command */

#define KANTEL_ERROR_ENUM(name, code) err_##name = code,
#define KANTEL_WARNING_ENUM(name, code) warn_##name = code,

enum ErrorCode : int16_t { err_none = 0, KANTEL_ERRORS(KANTEL_ERROR_ENUM) };
enum WarningCode : int16_t { KANTEL_WARNINGS(KANTEL_WARNING_ENUM) };

#undef KANTEL_ERROR_ENUM
#undef KANTEL_WARNING_ENUM

constexpr int kErrorCodes = err_total_text + 1;       // codes 1..85; 0 is none
constexpr int kWarningCodes = warn_data_clamped + 1;  // codes 1..4; 0 is none

/// The name of an error as text, such as "loop_end_missing".
const char* error_name(ErrorCode code);
/// The name of a warning as text, such as "cannot_interpret".
const char* warning_name(WarningCode code);

}  // namespace kantel
