// The message texts of the compiler's errors and warnings, by code.
#include "compiler/message_table.h"

namespace kantel {

const std::array<const char*, kErrorCodes> error_table = {
    nullptr,
    "loop end ']' is missing",         // 1
    "length parameter is negative",    // 2
    "loop start '[' is missing",       // 3
    "loop out ':' is wrong",           // 4
    "macro name '$?' is wrong",        // 5
    "macro call '$?' is wrong",        // 6
    "octave 'o?' is wrong",            // 7
    "beat 'BT?,?' is wrong",           // 8
    "control change 'y?,?' is wrong",  // 9
    "tempo 't?' is wrong",             // 10
    "bend range 'BR?' is wrong",       // 11
    // Split so that the two question marks are not taken for a trigraph.
    "parameter 'x?"
    "?' or '0x?"
    "?' is wrong",                                // 12
    "no such a command 'B?'",                     // 13
    "velocity 'k?' is wrong",                     // 14
    "volume 'v?' is wrong",                       // 15
    "expression 'E?' is wrong",                   // 16
    "bend set 'BS?' is wrong",                    // 17
    "relative bend set 'BB?' is wrong",           // 18
    "exclusive 'EX?' is wrong",                   // 19
    "relative transfer '__?' or '*?' is wrong",   // 20
    "transfer '_?' s wrong",                      // 21
    "bank select 'H?,?' is wrong",                // 22
    "program change '@?' is wrong",               // 23
    "no such a command 'R?'",                     // 24
    "illegal (or too long) arg of command 'F?'",  // 25
    "modulation 'MON?' is wrong",                 // 26
    "no such a command 'MO?'",                    // 27
    "modulation 'M?' is wrong",                   // 28
    "command 'F?' is wrong",                      // 29
    "command 'I?' is wrong",                      // 30
    "detune 'D?' is wrong",                       // 31
    "NRPN 'N?' is wrong",                         // 32
    "Too many parameters in NRPN 'Nn1,n2,n3'",    // 33
    "command 'BW?' is wrong",                     // 34
    "command '=?' is wrong",                      // 35
    "Master Part not found",                      // 36
    "key off velocity 'w?' is wrong",             // 37
    "command 'K?' is wrong",                      // 38
    "poli press 'A?' is wrong",                   // 39
    "channel press 'G?' is wrong",                // 40
    "command 'Q?' is wrong",                      // 41
    "command 'J?' is wrong",                      // 42
    "loop nest too deep",                         // 43
    "macro call '$?' is wrong (in macro)",        // 44
    "undefined macro call '$?' (in macro)",       // 45
    "loop nest too deep (in macro)",              // 46
    "loop start '[' is missing (in macro)",       // 47
    "loop end ']' is missing (in macro)",         // 48
    "illegal string concatenation",               // 49
    "command 'Z{....}' is wrong",                 // 50
    "variable z? is wrong",                       // 51
    "command 'U?' is wrong",                      // 52
    "illegal (or too long) arg of command 'U?'",  // 53
    "command 'TC?' is wrong",                     // 54
    "command 'TR?' is wrong",                     // 55
    "track name is too long",                     // 56
    "text too long",                              // 57
    "command W?\"....\" is wrong",                // 58
    "Illegal arg of command 'I?'",                // 59
    "too many tracks",                            // 60
    "memory insufficient",                        // 61
    "string end '\"' is missing (in macro)",      // 62
    "recursive macro call",                       // 63
    "cannot interpret '",                         // 64
    "no such macro '",                            // 65
    "':' not within loop",                        // 66
    "track name illegal",                         // 67
    "command 'T?' is wrong",                      // 68
    "command 'KJ?' or 'KI?' is wrong",            // 69
    // Limits of this compiler that a score can reach.
    "macro text too long (over 1048576 characters) (in macro)",              // 70
    "loop count too large",                                                  // 71
    "loop count too large (in macro)",                                       // 72
    "loop repeats too often (in macro)",                                     // 73
    "empty loop repeats too often",                                          // 74
    "length parameter is too long",                                          // 75
    "time between two events is too long",                                   // 76
    "track is too long",                                                     // 77
    "output too large (over 32 MiB of tracks)",                              // 78
    "track text too long (over 16 million characters)",                      // 79
    "too many pending steps (over 262144)",                                  // 80
    "too many tempo and meter events (over 1048576)",                        // 81
    "too many state lines 'S' (over 4096 in a track)",                       // 82
    "too many sweep, envelope and LFO points (over 64 million)",             // 83
    "too many Master Part lines (over 4194304 in a track)",                  // 84
    "track text read too often (over 64 million characters in all tracks)",  // 85
};

const std::array<const char*, 4> warning_table = {
    nullptr,
    "cannot interpret '",                                 // -1
    "loop out '/' is obsolete (please use ':' instead)",  // -2
    "using '^' instead of 'r' is obsolete (use 'r')",     // -3
};

}  // namespace kantel
