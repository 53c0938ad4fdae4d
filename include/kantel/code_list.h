/* The names of every error and warning kantel reports, with their numbers:
   one list, from which the compiler numbers its messages and the C++ and C
   interfaces make their codes (kantel::Code, enum kantel_code). Plain
   preprocessor lists, for C and C++ alike. */
#ifndef KANTEL_CODE_LIST_H
#define KANTEL_CODE_LIST_H

/* Every error of a score, numbered as the compiler's message table numbers
   them; its number is also its code. */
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
  X(macro_too_long, 70)   /* limit on macro_text */                        \
  X(loop_count, 71)       /* a loop count above 2^31-1 in track text */   \
  X(macro_loop_count, 72) /* the same in a macro definition */            \
  X(macro_loop_work, 73)  /* a macro's loops repeat too often */          \
  X(empty_loop, 74)       /* loops repeat without delivering anything */  \
  X(length_too_long, 75)  /* a length beyond the 16 bits that hold it */  \
  X(delta_too_long, 76)   /* more time between two events than a delta */ \
  X(track_too_long, 77)   /* a track position beyond 32 bits */           \
  X(output_too_large, 78) /* limit on track_bytes */                       \
  X(text_repeats, 79)     /* limit on track_text */                        \
  X(queue_full, 80)       /* limit on pending_steps */                     \
  X(tempo_events, 81)     /* limit on tempo_events */                      \
  X(state_lines, 82)      /* limit on state_lines */                       \
  X(path_points, 83)      /* limit on path_points */                       \
  X(master_lines, 84)     /* limit on master_lines */                      \
  X(total_text, 85)       /* limit on total_text */

/* Every warning of a score and its number; SHARED marks one that carries
   an error's name (its code is that error's). */
#define KANTEL_WARNINGS(X, SHARED)                                             \
  SHARED(cannot_interpret, 1) /* an unknown character under "-w"; quotes it */ \
  X(slash_loop_exit, 2)       /* "/" for ":" */                                \
  X(caret_rest, 3)            /* "^" for "r" */                                \
  X(data_clamped, 4)          /* a data byte outside 0..127; quotes the command */

/* Warnings of "--lint": what compiles but is probably a mistake. */
#define KANTEL_LINTS(X)                                                           \
  X(key_clamped, 1)        /* a note's key outside 0..127, written as the nearest end */ \
  X(channel_wrapped, 2)    /* "C" outside 1..16, counted round to a channel */          \
  X(meter_not_written, 3)  /* "BT" with numbers the file cannot hold as written */      \
  X(level_clamped, 4)      /* a level outside 0..127, written as the nearest end */     \
  X(bar_off_beat, 5)       /* "|" not on a bar boundary of the meter in force */       \
  X(track_ends_early, 6)   /* a track ends before the longest one */                   \
  X(program_differs, 7)    /* a track sets a program the channel's first track does not */ \
  X(bars_not_checked, 8)   /* more bar lines than the check keeps: the rest go unchecked */ \
  X(value_clamped, 9)      /* a "D", "BS" or "w" value outside its range, written as another */ \
  X(number_wrapped, 10)    /* decimal digits beyond 16 bits, read as the number they wrap to */ \
  X(length_no_steps, 11)   /* a note value so short that the length has no step */ \
  X(transpose_not_read, 12) /* "-t" with no number, or one beyond 16 bits: another is read */ \
  X(tempo_below_one, 13)   /* a "t" that brings the tempo to 0 or below, written as 1 */

/* Messages about the run rather than a command: the switches, the files,
   the preprocessor, the finished file. */
#define KANTEL_RUN_CODES(X)            \
  X(unknown_switch, 1)                 \
  X(switch_needs_argument, 2)          \
  X(switch_takes_no_argument, 3)       \
  X(seed_wrong, 4)                     \
  X(message_format_wrong, 5)           \
  X(too_many_file_names, 6)            \
  X(obsolete_switch, 7)                \
  X(source_not_found, 8)               \
  X(source_not_regular, 9)             \
  X(source_too_large, 10)              \
  X(output_is_source, 11)              \
  X(output_is_include_file, 12)        \
  X(output_not_opened, 13)             \
  X(output_not_written, 14)            \
  X(illegal_directive, 15)             \
  X(string_not_closed, 16)             \
  X(include_nesting_too_deep, 17)      \
  X(line_number_out_of_range, 18)      \
  X(comment_not_closed, 19)            \
  X(continued_line_missing, 20)        \
  X(too_many_lines, 21)                \
  X(include_refused, 22)               \
  X(directive_text_too_long, 23)       \
  X(directive_number_out_of_range, 24) \
  X(insufficient_memory, 25)           \
  X(delta_out_of_range, 26)            \
  X(tempo_pop_without_push, 27)        \
  X(format0_merge_failed, 28)          \
  X(tempo_push_not_closed, 29)         \
  X(warnings_not_shown, 30)            \
  X(include_files_too_many, 31)        \
  X(expanded_text_too_large, 32)       \
  X(file_in_utf16, 33)                 \
  X(obsolete_output_switch, 34)        \
  X(switch_only_on_command_line, 35)

#endif
