// kantel-dump's input: a whole regular file, never a FIFO or a device that
// would make it wait or read for ever.
#pragma once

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

}  // namespace kantel::dump
