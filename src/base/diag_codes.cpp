/*
 * Translates between a Code, its name and the enums the layers report with, through tables that
 * the list macros fill at compile time.
 */
#include "base/diag_codes.h"

#include <array>
#include <cstddef>

namespace kantel {

namespace {

struct Named {
  Code code;
  const char* name;
};

#define KANTEL_NAMED(name, n) {Code::name, #name},
// Expands to nothing: such a warning gets no row in kNamed, so code_name gives "" for it, though
// warning_codes still maps its number.
#define KANTEL_NOT_NAMED(name, n)
constexpr Named kNamed[] = {
    KANTEL_ERRORS(KANTEL_NAMED) KANTEL_WARNINGS(KANTEL_NAMED, KANTEL_NOT_NAMED)
        KANTEL_LINTS(KANTEL_NAMED) KANTEL_RUN_CODES(KANTEL_NAMED)};
#undef KANTEL_NOT_NAMED

#define KANTEL_WARNING_CODE(name, n) table[n] = Code::name;
constexpr std::array<Code, kWarningCodes> warning_codes() {
  std::array<Code, kWarningCodes> table{};
  KANTEL_WARNINGS(KANTEL_WARNING_CODE, KANTEL_WARNING_CODE)
  return table;
}
#undef KANTEL_WARNING_CODE
#undef KANTEL_NAMED

constexpr auto kWarningCode = warning_codes();

}  // namespace

const char* code_name(Code code) {
  for (const Named& n : kNamed)
    if (n.code == code) return n.name;
  return "";
}

std::optional<Code> code_named(std::string_view name) {
  for (const Named& n : kNamed)
    if (name == n.name) return n.code;
  return std::nullopt;
}

Code code_of(ErrorCode code) {
  // An error's number is its Code.
  return static_cast<Code>(code);
}

Code code_of(WarningCode code) {
  return kWarningCode[static_cast<std::size_t>(code)];
}

Code code_of(LintCode code) {
  // Lint numbers sit 200 below their Code: lint 3 is Code 203.
  return static_cast<Code>(200 + code);
}

}  // namespace kantel
