// UTF-8 recognition: a file written in UTF-8 has no Shift-JIS lead bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kantel {

/// True when the bytes hold at least one byte above 0x7F and are well-formed
/// UTF-8 throughout (shortest forms, no surrogates, at most U+10FFFF). A
/// Shift-JIS text of any length almost never passes: its lead bytes 0x81 to
/// 0x9F cannot begin a UTF-8 sequence.
bool is_utf8_text(const uint8_t* data, size_t size);

/// The length of the well-formed UTF-8 sequence of two to four bytes that
/// begins at data[i]; 0 when none begins there.
size_t utf8_sequence_length(const uint8_t* data, size_t size, size_t i);

}  // namespace kantel
