// An output file that appears whole or not at all. The bytes go into a new
// temporary file beside the target and are renamed over it only once they
// have all landed, so a failed, interrupted or concurrent run never leaves a
// torn or emptied file behind: the name holds its old bytes or the new ones.
// Outputs that are not regular files (a terminal, a pipe, a device, "-" for
// standard output) cannot be replaced that way and are written directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/signal_cleanup.h"

namespace kantel {

class AtomicOutput {
 public:
  AtomicOutput() = default;
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;
  ~AtomicOutput() { discard(); }

  /// Makes ready to write `name`: "-" is standard output, an existing file
  /// that is not a regular one is opened as it is, anything else gets its
  /// temporary file now (beside the target of a symlink). False when the
  /// output cannot be written: a missing or read-only directory, a read-only
  /// file, a directory.
  bool begin(const std::string& name);
  /// Writes `head` then `tail` and puts the file in place. False when not
  /// every byte landed; the output's name is then as it was before.
  bool commit(const uint8_t* head, size_t head_size, const uint8_t* tail, size_t tail_size);
  /// The first half of commit: writes the bytes (an output written directly
  /// is then done), and the temporary file waits for publish.
  bool write_out(const uint8_t* head, size_t head_size, const uint8_t* tail, size_t tail_size);
  /// The second half: renames the temporary file written out over the
  /// target. False when that fails; the name then holds what it held.
  bool publish();
  /// Drops the temporary file; the output's name stays as it was.
  void discard();

  /// The file the name will hold once committed (a symlink's final target);
  /// empty for an output written directly.
  const std::string& target() const { return target_; }

  /// True when `name` is not a file that a run replaces: standard output
  /// ("-" or a name that reaches it), a terminal, a pipe, a device.
  static bool written_in_place(const std::string& name);

 private:
  bool begin_direct(const std::string& name);
  bool begin_standard_output();
  // `old_mode`: the permission bits of the file `target` names, which the
  // new one takes over; -1 when there is none or when the system carries
  // them over itself (Windows, through ReplaceFileW).
  bool begin_replacement(const std::string& target, int old_mode = -1);

  // The temporary file, or the output written directly: a descriptor, or on
  // Windows a handle.
  std::intptr_t fd_ = -1;
  bool direct_ = false;  // fd_ is the output itself
  std::string target_;   // what the temporary file is renamed to
  std::string temp_;     // the temporary file's name
  int slot_ = -1;        // where the signal handlers find temp_
};

/// Holds the renames of several outputs as one step against a signal and
/// against another run publishing into the same directory, so that a reader
/// finds the pairs of one run (as far as the system allows: a crash between
/// the renames still leaves one new and one old file).
class PublishLock {
 public:
  explicit PublishLock(const std::string& directory);
  ~PublishLock();
  PublishLock(const PublishLock&) = delete;
  PublishLock& operator=(const PublishLock&) = delete;

 private:
  SignalsHeld held_;        // a signal waits until both names are renamed
  std::intptr_t fd_ = -1;  // the directory, locked while this lives (on Windows a mutex)
};

/// The directory part of `path` ("" for a bare name), ending in '/' (on
/// Windows in '/', '\\' or a drive's ':').
std::string directory_of(const std::string& path);

/// Resolves the symlinks of `name`'s last component, one hop after the
/// other, relative links against the directory of the link; the result may
/// not exist (a dangling link), and is empty for a loop of links. Sets
/// `direct` when a hop leads into /proc (/dev/stdout and its kind name a
/// descriptor, not a place in a directory). On Windows, the final path of a
/// symbolic link or junction that exists; any other name as it is.
std::string resolve_output_target(const std::string& name, bool& direct);

}  // namespace kantel
