// The words of every error and warning, indexed by its code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/diag_codes.h"

namespace kantel {

// What a message quotes after its text: the piece the caller of diag hands on.
enum class Quote : int8_t {
  none,
  piece,          // the piece and a closing "'"
  piece_ignored,  // the piece and "'; ignored"
  piece_clamped,  // the piece and "'; clamped"
};

struct MessageText {
  int16_t code;      // the ErrorCode or WarningCode at this index
  const char* text;  // the message; "{limit}" stands for the bound in force
  Quote quote = Quote::none;
};

/// What a character no command takes was probably meant as, for the message
/// that quotes it; null when nothing is known of it.
const char* character_hint(std::string_view piece);

// Error texts by ErrorCode (entry 0 is empty).
extern const std::array<MessageText, kErrorCodes> error_table;
// Warning texts by WarningCode (entry 0 is empty).
extern const std::array<MessageText, kWarningCodes> warning_table;

}  // namespace kantel
