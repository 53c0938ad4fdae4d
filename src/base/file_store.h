// Where the streams find their files: the disk for the real program, a map
// of names to bytes for tests and the fuzz target.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/data_block.h"

namespace kantel {

using Bytes = std::vector<uint8_t>;

class FileStore {
 public:
  virtual ~FileStore() = default;
  /// Whole content of a file, or nothing when it cannot be read.
  virtual std::optional<Bytes> read(const std::string& name) = 0;
  /// The same, straight into a stream's data block (sized to the content);
  /// false when the file cannot be read.
  virtual bool read_into(const std::string& name, DataBlock& block);
  /// Makes sure the file exists and can be written (creating it empty when
  /// missing); false when that is refused. What it held is replaced by the
  /// next write, or the file is removed.
  virtual bool create(const std::string& name) = 0;
  /// Replaces the file's content; false when the bytes did not all land.
  virtual bool write(const std::string& name, const uint8_t* data, size_t size) = 0;
  /// Replaces the file's content with `head` followed by `tail`, without
  /// joining them in memory first.
  virtual bool write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                            const uint8_t* tail, size_t tail_size) = 0;
  virtual void remove(const std::string& name) = 0;
  /// True when both names reach the same existing file, whatever their spelling.
  virtual bool same_file(const std::string& a, const std::string& b) = 0;
};

class DiskStore : public FileStore {
 public:
  std::optional<Bytes> read(const std::string& name) override;
  bool read_into(const std::string& name, DataBlock& block) override;
  bool create(const std::string& name) override;
  bool write(const std::string& name, const uint8_t* data, size_t size) override;
  bool write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                    const uint8_t* tail, size_t tail_size) override;
  void remove(const std::string& name) override;
  bool same_file(const std::string& a, const std::string& b) override;
};

class MemoryStore : public FileStore {
 public:
  std::map<std::string, Bytes> files;  // name as given -> content

  std::optional<Bytes> read(const std::string& name) override;
  bool create(const std::string& name) override;
  bool write(const std::string& name, const uint8_t* data, size_t size) override;
  bool write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                    const uint8_t* tail, size_t tail_size) override;
  void remove(const std::string& name) override;
  bool same_file(const std::string& a, const std::string& b) override;
};

}  // namespace kantel
