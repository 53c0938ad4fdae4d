// The columns of one logical line: while the line reader turns physical lines
// into a logical line, this remembers where each byte it keeps came from, so
// that the intermediate text can be mapped back to the file the user wrote.
// Only runs that ask for positions keep one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kantel {

struct LineSpan {
  size_t at;       // first byte of the run (in the line buffer, or in the logical line)
  int32_t line;    // physical line it came from
  int32_t column;  // column of that first byte
};

struct LinePositions {
  int32_t physical_line = 0;  // physical lines read from the file; line markers do not count
  std::vector<LineSpan> raw;  // the line buffer: where each joined physical line (or CR gap) begins
  std::vector<LineSpan> kept;  // the logical line: runs copied without a gap, ascending
  std::vector<uint32_t>* line_lengths =
      nullptr;  // where each physical line's length goes; null none
};

/// A physical line was read into the buffer at `start`: `from`..`stop` are
/// its bytes in the file, carriage returns included (they are dropped).
void note_physical_line(LinePositions& lp, size_t start, const uint8_t* from, const uint8_t* stop);
/// `len` bytes of the buffer at `from` became the logical line's bytes at `to`.
void note_kept(LinePositions& lp, size_t to, size_t from, size_t len);
/// A new logical line begins.
void begin_logical_line(LinePositions& lp);

}  // namespace kantel
