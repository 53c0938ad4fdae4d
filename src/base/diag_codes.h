// The numbers of every error and warning that a layer may report, made from
// the one list in kantel/codes.h. The reader and the compiler report them by
// number; the compiler's message table words them, and the library hands on
// their Code.
#pragma once

#include <cstdint>

#include "kantel/codes.h"

namespace kantel {

#define KANTEL_ERROR_ENUM(name, code) err_##name = code,
#define KANTEL_WARNING_ENUM(name, code) warn_##name = code,
#define KANTEL_LINT_ENUM(name, code) lint_##name = code,

enum ErrorCode : int16_t { err_none = 0, KANTEL_ERRORS(KANTEL_ERROR_ENUM) };
enum WarningCode : int16_t { KANTEL_WARNINGS(KANTEL_WARNING_ENUM, KANTEL_WARNING_ENUM) };
// Their words are in the lint table of the compiler.
enum LintCode : int16_t { KANTEL_LINTS(KANTEL_LINT_ENUM) };

#undef KANTEL_ERROR_ENUM
#undef KANTEL_WARNING_ENUM
#undef KANTEL_LINT_ENUM

constexpr int kErrorCodes = err_total_text + 1;       // codes 1..85; 0 is none
constexpr int kWarningCodes = warn_data_clamped + 1;  // codes 1..4; 0 is none

/// The Code of an error, a warning, a lint warning.
Code code_of(ErrorCode code);
Code code_of(WarningCode code);
Code code_of(LintCode code);

}  // namespace kantel
