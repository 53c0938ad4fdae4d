/*
 * Turns an error or warning code into its name. Two tables are built at compile time from the
 * lists in the header and checked there, so a lookup is a single array access.
 */
#include "base/diag_codes.h"

#include <array>
#include <cstddef>

namespace kantel {

namespace {

#define KANTEL_NAME_ENTRY(name, code) table[code] = #name;

constexpr std::array<const char*, kErrorCodes> error_names() {
  std::array<const char*, kErrorCodes> table{};
  KANTEL_ERRORS(KANTEL_NAME_ENTRY)
  return table;
}

constexpr std::array<const char*, kWarningCodes> warning_names() {
  std::array<const char*, kWarningCodes> table{};
  KANTEL_WARNINGS(KANTEL_NAME_ENTRY)
  return table;
}

#undef KANTEL_NAME_ENTRY

constexpr auto kErrorNames = error_names();
constexpr auto kWarningNames = warning_names();

// Every code from 1 up has a name: the lists number their entries without gaps.
constexpr bool all_named(const auto& names) {
  for (std::size_t i = 1; i < names.size(); ++i)
    if (names[i] == nullptr) return false;
  return true;
}
static_assert(all_named(kErrorNames) && all_named(kWarningNames));

}  // namespace

// Slot 0 of the table stays null, so err_none gives a null pointer. The index is not checked: a
// code must lie within 0..85.
const char* error_name(ErrorCode code) {
  return kErrorNames[code];
}

const char* warning_name(WarningCode code) {
  return kWarningNames[code];
}

}  // namespace kantel
