// The codes of every error and warning kantel reports, made from the one
// list in kantel/code_list.h. A diagnostic's code says what went wrong
// whatever the words; code_name() gives it as text ("loop_end_missing"), the
// same text in every interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kantel/code_list.h"
#include "kantel/export.h"

namespace kantel {

#define KANTEL_CODE_ERROR(name, n) name = n,
#define KANTEL_CODE_WARNING(name, n) name = 100 + n,
#define KANTEL_CODE_SHARED(name, n)
#define KANTEL_CODE_LINT(name, n) name = 200 + n,
#define KANTEL_CODE_RUN(name, n) name = 300 + n,

/// What a diagnostic is about. The numbers stay as they are from one version
/// to the next: errors of a score 1..99, its warnings 100..199, "--lint"
/// 200..299, the run's own messages from 300; new codes are added at the end
/// of their group.
enum class Code : uint16_t {
  none = 0,
  KANTEL_ERRORS(KANTEL_CODE_ERROR)
  KANTEL_WARNINGS(KANTEL_CODE_WARNING, KANTEL_CODE_SHARED)
  KANTEL_LINTS(KANTEL_CODE_LINT)
  KANTEL_RUN_CODES(KANTEL_CODE_RUN)
};

#undef KANTEL_CODE_ERROR
#undef KANTEL_CODE_WARNING
#undef KANTEL_CODE_SHARED
#undef KANTEL_CODE_LINT
#undef KANTEL_CODE_RUN

/// The code as text, such as "loop_end_missing"; "" for Code::none and for a
/// number that names no code.
KANTEL_API const char* code_name(Code code);

/// The code a name stands for; none when it names no code.
KANTEL_API std::optional<Code> code_named(std::string_view name);

}  // namespace kantel
