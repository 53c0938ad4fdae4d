// The file store of one library compilation: the caller's files in memory,
// then (when given) another store to read from; everything written stays in
// memory, so the library never writes a file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/file_store.h"
#include "kantel/compile.h"

namespace kantel {

class OverlayStore : public FileStore {
 public:
  OverlayStore(const std::vector<SourceFile>& given, FileStore* fallback)
      : given_(given), fallback_(fallback) {}

  std::optional<Bytes> read(const std::string& name) override;
  bool read_into(const std::string& name, DataBlock& block) override;
  bool create(const std::string& name) override;
  bool write(const std::string& name, const uint8_t* data, size_t size) override;
  bool write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                    const uint8_t* tail, size_t tail_size) override;
  void remove(const std::string& name) override;
  bool same_file(const std::string& a, const std::string& b) override;

  std::map<std::string, Bytes> written;  // every file written, by name

 private:
  const SourceFile* find(const std::string& name) const;

  const std::vector<SourceFile>& given_;
  FileStore* fallback_;
};

}  // namespace kantel
