// Reading a whole input whose size was measured, the same on every system:
// only the call that reads one piece differs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/data_block.h"
#include "base/input_guard.h"

namespace kantel {

/// Reads to the end in pieces of at most 32 KiB into a block sized for the
/// whole file and one byte more, where a read that gives nothing shows the
/// end (grown should the file grow meanwhile), stopping one piece past the
/// limit. `read_piece(at, room)` reads at most `room` bytes to `at` and gives
/// how many it read (0 at the end), or -1 when the read failed.
template <typename ReadPiece>
ReadStatus read_to_end(DataBlock& block, size_t size, size_t limit, ReadPiece read_piece) {
  constexpr size_t kPiece = 32768;
  // No spare piece beyond the file: the block of a small file is later grown
  // into the compiled tracks' block, and growing copies all of it, spare
  // bytes included.
  block.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got > limit) return ReadStatus::too_large;
    if (got == block.size()) block.resize(2 * block.size());
    const size_t room = std::min(kPiece, block.size() - got);
    const int64_t n = read_piece(block.data() + got, room);
    if (n < 0) return ReadStatus::cannot_open;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  block.resize(got);
  return ReadStatus::ok;
}

/// Reads the first `count` bytes, fewer when the file is shorter, into
/// `start`; false when a read failed. `read_piece` as for read_to_end.
template <typename ReadPiece>
bool read_start(size_t count, std::vector<uint8_t>& start, ReadPiece read_piece) {
  start.assign(count, 0);
  size_t got = 0;
  bool ok = true;
  while (got < count) {
    const int64_t n = read_piece(start.data() + got, count - got);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    got += static_cast<size_t>(n);
  }
  start.resize(got);
  return ok;
}

}  // namespace kantel
