// Where the streams find their files: the disk for the real program, a map
// of names to bytes for tests and the fuzz target.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "base/data_block.h"
#include "base/input_guard.h"

namespace kantel {

using Bytes = std::vector<uint8_t>;

class FileStore {
 public:
  virtual ~FileStore() = default;
  /// Whole content of a file, or nothing when it cannot be read.
  virtual std::optional<Bytes> read(const std::string& name) = 0;
  /// The same, straight into a stream's data block (sized to the content),
  /// with the reason when the file is not read.
  virtual ReadStatus read_into(const std::string& name, DataBlock& block);
  /// True when `name` reaches a file this store has read, whatever its
  /// spelling: such a file is never an output.
  virtual bool was_read(const std::string& name) = 0;
  /// True when the output `name` is where the console text goes ("-", or
  /// /dev/stdout and the like): the console text must then go elsewhere.
  virtual bool is_console(const std::string& name) { return name == "-"; }
  /// What every name of the file read as `name` shares: a file included
  /// under two spellings is one file.
  virtual std::string identity(const std::string& name) { return "name " + name; }
  /// How messages name the file read as `name`.
  virtual std::string shown_name(const std::string& name) { return name; }

  /// Makes ready to write the output `name`; false when it cannot be
  /// written. Nothing of what the name holds changes until commit_output.
  virtual bool begin_output(const std::string& name) = 0;
  /// Puts `head` followed by `tail` in place as the output's whole content,
  /// without joining them in memory first. False when the bytes did not all
  /// land; the output's name then holds what it held before.
  virtual bool commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                             const uint8_t* tail, size_t tail_size) = 0;
  /// Forgets an output begun and not committed; what its name holds stays.
  virtual void discard_output(const std::string& name) = 0;

  /// The first half of commit_output, for outputs that appear together: the
  /// bytes are written, and the name changes only with publish_outputs.
  virtual bool stage_output(const std::string& name, const uint8_t* head, size_t head_size,
                            const uint8_t* tail, size_t tail_size) {
    return commit_output(name, head, head_size, tail, tail_size);
  }
  /// Puts the staged outputs `names` in place, in that order, as one step as
  /// far as the store can; the first that fails is returned, and it and
  /// those after it keep what they held. Empty when all are in place.
  virtual std::string publish_outputs(const std::vector<std::string>& names) {
    (void)names;
    return "";
  }
  /// True when the output `name` is written where it is rather than
  /// replaced (standard output, a device, a pipe): a file named after it,
  /// such as its map, is put beside the source instead.
  virtual bool written_in_place(const std::string& name) { return name == "-"; }
  /// True when the outputs `a` and `b` would land in one file.
  virtual bool same_output(const std::string& a, const std::string& b) { return a == b; }
  /// The first bytes, at most `count`, that the output `name` holds before
  /// it is written, when it is a file the output would replace; nothing
  /// when there is none (or it is a device, a pipe). Not a read of the run.
  virtual std::optional<Bytes> output_start(const std::string& name, size_t count) {
    (void)name;
    (void)count;
    return std::nullopt;
  }
};

/// Files on disk. Outputs are written whole or not at all (AtomicOutput);
/// inputs are regular files only, within kMaxInputBytes together.
class DiskStore : public FileStore {
 public:
  explicit DiskStore(size_t input_limit = kMaxInputBytes) : inputs_(input_limit) {}
  std::optional<Bytes> read(const std::string& name) override;
  ReadStatus read_into(const std::string& name, DataBlock& block) override;
  bool was_read(const std::string& name) override;
  bool is_console(const std::string& name) override;
  /// The file's device and inode.
  std::string identity(const std::string& name) override;
  /// Relative to the working directory when the file lies below it.
  std::string shown_name(const std::string& name) override;
  bool begin_output(const std::string& name) override;
  bool commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                     const uint8_t* tail, size_t tail_size) override;
  void discard_output(const std::string& name) override;
  bool stage_output(const std::string& name, const uint8_t* head, size_t head_size,
                    const uint8_t* tail, size_t tail_size) override;
  std::string publish_outputs(const std::vector<std::string>& names) override;
  bool written_in_place(const std::string& name) override;
  /// The same final target (through symlinks), or the same existing file.
  bool same_output(const std::string& a, const std::string& b) override;
  std::optional<Bytes> output_start(const std::string& name, size_t count) override;

 private:
  /// The output begun as `name`, taken out of the outputs begun; null when
  /// there is none or when it would replace a file this run has read.
  std::unique_ptr<AtomicOutput> take_output(const std::string& name);

  InputGuard inputs_;
  std::map<std::string, std::unique_ptr<AtomicOutput>> outputs_;  // begun, by name
  std::map<std::string, std::unique_ptr<AtomicOutput>> staged_;   // written out, by name
};

class MemoryStore : public FileStore {
 public:
  std::map<std::string, Bytes> files;  // name as given -> content

  std::optional<Bytes> read(const std::string& name) override;
  bool was_read(const std::string& name) override;
  bool begin_output(const std::string& name) override;
  bool commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                     const uint8_t* tail, size_t tail_size) override;
  void discard_output(const std::string& name) override;
  std::optional<Bytes> output_start(const std::string& name, size_t count) override;

 private:
  std::set<std::string> read_;     // names read
  std::set<std::string> pending_;  // outputs begun and not committed
};

}  // namespace kantel
