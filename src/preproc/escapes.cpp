/*
 * Turns the letter after a backslash into its byte; convert_escape deals with hexadecimal, octal
 * and end-of-line cases before calling it.
 */
#include "preproc/escapes.h"

namespace kantel {

uint8_t escape_char(int letter) {
  switch (letter) {
    case 'a':
      return 7;
    case 'b':
      return 8;
    case 'e':
      return 27;
    case 'f':
      return 12;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    case 'v':
      return 11;
    // An escaped quote or backslash comes through here and loses only its leading backslash.
    default:
      return static_cast<uint8_t>(letter);
  }
}

}  // namespace kantel
