// Reading the files of a run safely: only regular files are read (a FIFO
// would block the run, a device such as /dev/zero never ends), no more than a
// bound of bytes, and every file read is remembered by its identity, so that
// no output can be written over it whatever name it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/data_block.h"

namespace kantel {

enum class ReadStatus {
  ok,
  cannot_open,  // missing or unreadable
  directory,    // a directory: told apart so that a message can say so
  not_regular,  // a FIFO, a device, a socket
  too_large,    // beyond the bytes left to the run
};

/// Bytes all the files of one run may hold together: far above any score,
/// small enough that a runaway input cannot take the machine's memory.
constexpr size_t kMaxInputBytes = size_t{256} << 20;

/// What tells one file from every other, whatever the name that reaches it:
/// the device and inode numbers, or on Windows the volume's serial number
/// and the file index.
struct FileIdentity {
  uint64_t volume = 0;  // st_dev, or the volume serial number
  uint64_t file = 0;    // st_ino, or the file index
  bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file `name` reaches (through symlinks); false when
/// there is none.
bool identify_file(const std::string& name, FileIdentity& id);

/// True when `name` reaches the pipe or file that standard output writes to
/// (a device such as /dev/null, NUL or a terminal takes both without harm).
bool is_standard_output(const std::string& name);

/// Reads the whole regular file `name` (no FIFO, pipe or device, which could
/// wait or never end) into `block`, refusing more than
/// `limit` bytes; `id` receives its identity.
ReadStatus read_regular_file(const std::string& name, DataBlock& block, size_t limit,
                             FileIdentity& id);

/// The first bytes, at most `count`, of the regular file `name` into
/// `start`; false when `name` is no regular file or cannot be read.
bool read_regular_start(const std::string& name, size_t count, std::vector<uint8_t>& start);

/// The files one run has read, and the bytes they held.
class InputGuard {
 public:
  explicit InputGuard(size_t limit = kMaxInputBytes) : left_(limit) {}
  ReadStatus read(const std::string& name, DataBlock& block);
  /// True when `name` reaches a file read so far.
  bool was_read(const std::string& name) const;

 private:
  size_t left_;                     // bytes the run may still read
  std::vector<FileIdentity> read_;  // every file read, in order
};

}  // namespace kantel
