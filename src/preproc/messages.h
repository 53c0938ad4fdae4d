// The preprocessor's messages, each with its name; those that name a line
// get the line suffix.
#pragma once

#include <cstdint>

#include "kantel/codes.h"

namespace kantel {

// The last line number a message names, and the highest a line marker sets.
constexpr int32_t kMaxLineNumber = INT32_MAX;

struct PreprocMessage {
  Code code;         // what the error is about
  const char* text;  // its console text
};

constexpr PreprocMessage kIllegal{Code::illegal_directive, "ERROR! illegal #-directive"};
constexpr PreprocMessage kStringNotClosed{Code::string_not_closed,
                                          "ERROR! string not closed or illegal '\\' escape,"};
constexpr PreprocMessage kNestingTooDeep{Code::include_nesting_too_deep,
                                         "ERROR! include nesting too deep"};
constexpr PreprocMessage kLineOutOfRange{Code::line_number_out_of_range,
                                         "ERROR! line number out of range (1 to 2147483647)"};
constexpr PreprocMessage kCommentNotClosed{Code::comment_not_closed, "ERROR! comment not closed"};
constexpr PreprocMessage kNoContinuedLine{Code::continued_line_missing,
                                          "ERROR! continued line not exist"};
constexpr PreprocMessage kTooManyLines{Code::too_many_lines, "ERROR! more than 2147483647 lines"};
constexpr PreprocMessage kNoMemory{Code::insufficient_memory,
                                   "ERROR! Cannot allocate memory while reading input lines\n"};
constexpr PreprocMessage kTooManyInclusions{
    Code::include_files_too_many, "ERROR! include files read too often (over 65536 in a run)"};
constexpr PreprocMessage kTextTooLarge{
    Code::expanded_text_too_large, "ERROR! source too large with its include files (over 256 MB)"};
constexpr PreprocMessage kUtf16{Code::file_in_utf16, "ERROR! file is in UTF-16 (save it as UTF-8)"};
// Names of the messages whose text is made where they are raised.
constexpr Code kIncludeRefused = Code::include_refused;
constexpr Code kDirectiveTooLong = Code::directive_text_too_long;
constexpr Code kDirectiveOutOfRange = Code::directive_number_out_of_range;

}  // namespace kantel
