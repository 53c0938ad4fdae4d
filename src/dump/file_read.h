// kantel-dump's input: a whole regular file, never a FIFO or a device that
// would make it wait or read for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kantel::dump {

/// Far above any MIDI file, small enough that the file in memory and its
/// listing's bookkeeping cannot take the machine's memory.
constexpr uint64_t max_file_bytes = uint64_t{256} << 20;

/// The whole file `name` (UTF-8) into `bytes`; the reason it was not read,
/// or "".
std::string read_file(const std::string& name, std::vector<uint8_t>& bytes);

inline std::string not_regular_text(const std::string& name) {
  return "'" + name + "' is not a regular file";
}

inline std::string too_large_text(const std::string& name) {
  return "'" + name + "' is too large (limit 256 MB)";
}

/// The reading itself, the same on every system: the whole file, measured
/// at `size` bytes, into `bytes`. `read_piece(at, room)` reads at most
/// `room` bytes to `at` and gives how many (0 at the end), or -1 when the
/// read failed, when `failed()` gives the reason. Returns the reason the
/// file was not read, or "".
template <typename ReadPiece, typename Failed>
std::string read_growing(const std::string& name, size_t size, std::vector<uint8_t>& bytes,
                         ReadPiece read_piece, Failed failed) {
  // One byte more than measured: the end of a file that has not grown is
  // read without growing the buffer, which would double it.
  bytes.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > max_file_bytes) return too_large_text(name);
      bytes.resize(got + 65536);  // the file has grown since it was measured
    }
    const int64_t n = read_piece(bytes.data() + got, bytes.size() - got);
    if (n < 0) return failed();
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return "";
}

}  // namespace kantel::dump
