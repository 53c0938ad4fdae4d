// The file store of one library compilation: the caller's files in memory,
// then (when given) another store to read from; the output stays in memory,
// so the library never writes a file.
#pragma once

#include <map>
#include <set>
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
  ReadStatus read_into(const std::string& name, DataBlock& block) override;
  bool was_read(const std::string& name) override;
  bool begin_output(const std::string& name) override;
  bool commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                     const uint8_t* tail, size_t tail_size) override;
  void discard_output(const std::string& name) override;

  std::map<std::string, Bytes> written;  // every output committed, by name

 private:
  const SourceFile* find(const std::string& name) const;

  const std::vector<SourceFile>& given_;
  FileStore* fallback_;
  std::set<std::string> read_;  // given files read
};

}  // namespace kantel
