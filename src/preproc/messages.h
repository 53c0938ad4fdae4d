// The preprocessor's messages; those that name a line get the line suffix.
#pragma once

namespace kantel {

constexpr char kIllegal[] = "ERROR! illegal #-directive";
constexpr char kStringNotClosed[] = "ERROR! string not closed or illegal '\\' escape,";
constexpr char kNestingTooDeep[] = "ERROR! include nesting too deep";
constexpr char kLineOutOfRange[] = "ERROR! line number out of range (1 to 32767)";
constexpr char kCommentNotClosed[] = "ERROR! comment not closed";
constexpr char kNoContinuedLine[] = "ERROR! continued line not exist";
constexpr char kTooManyLines[] = "ERROR! more than 32767 lines";
constexpr char kTextTooLong[] = "ERROR! source with its include files longer than 32767 lines";
constexpr char kNoMemory[] = "ERROR! Cannot allocate memory while reading input lines\n";

}  // namespace kantel
