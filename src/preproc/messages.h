// The preprocessor's messages; those that name a line get the line suffix.
#pragma once

#include <cstdint>

namespace kantel {

// The last line number a message names, and the highest a line marker sets.
constexpr int32_t kMaxLineNumber = INT32_MAX;

constexpr char kIllegal[] = "ERROR! illegal #-directive";
constexpr char kStringNotClosed[] = "ERROR! string not closed or illegal '\\' escape,";
constexpr char kNestingTooDeep[] = "ERROR! include nesting too deep";
constexpr char kLineOutOfRange[] = "ERROR! line number out of range (1 to 2147483647)";
constexpr char kCommentNotClosed[] = "ERROR! comment not closed";
constexpr char kNoContinuedLine[] = "ERROR! continued line not exist";
constexpr char kTooManyLines[] = "ERROR! more than 2147483647 lines";
constexpr char kNoMemory[] = "ERROR! Cannot allocate memory while reading input lines\n";

}  // namespace kantel
