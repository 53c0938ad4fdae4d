// The file store of one library compilation: the caller's files in memory,
// then (when given) another store to read from. The output goes to the
// caller's sink when there is one, else it stays in memory: the library never
// writes a file itself.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/file_store.h"
#include "kantel/outputs.h"

namespace kantel {

class OverlayStore : public FileStore {
 public:
  using Sinks = std::vector<std::pair<std::string, OutputSink*>>;  // outputs by name
  OverlayStore(const std::vector<SourceFile>& given, FileStore* fallback, Sinks sinks)
      : given_(given), fallback_(fallback), sinks_(std::move(sinks)) {}

  std::optional<Bytes> read(const std::string& name) override;
  ReadStatus read_into(const std::string& name, DataBlock& block) override;
  bool was_read(const std::string& name) override;
  std::string identity(const std::string& name) override;
  std::string shown_name(const std::string& name) override;
  bool begin_output(const std::string& name) override;
  bool commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                     const uint8_t* tail, size_t tail_size) override;
  void discard_output(const std::string& name) override;
  bool same_output(const std::string& a, const std::string& b) override;

  Bytes written;  // the output committed that has no sink

 private:
  const SourceFile* find(const std::string& name) const;
  OutputSink* sink_for(const std::string& name) const;

  const std::vector<SourceFile>& given_;
  FileStore* fallback_;
  Sinks sinks_;
  std::set<std::string> read_;  // given files read
};

}  // namespace kantel
