// The program's output file: the MIDI file the library hands over goes into
// the file store under the output's name (on disk: whole or not at all). A
// staged output is only written out; it appears with the others of its run
// when the program publishes them together.
#pragma once

#include <string>

#include "base/file_store.h"
#include "kantel/outputs.h"

namespace kantel {

class StoreSink : public OutputSink {
 public:
  StoreSink(FileStore& files, std::string name, bool staged = false)
      : files_(files), name_(std::move(name)), staged_(staged) {}
  StoreSink(const StoreSink&) = delete;
  StoreSink& operator=(const StoreSink&) = delete;
  /// An output begun and never written is dropped: its name keeps what it held.
  ~StoreSink() override { discard(); }

  bool open() override {
    open_ = files_.begin_output(name_);
    return open_;
  }
  bool write(const uint8_t* head, size_t head_size, const uint8_t* tail,
             size_t tail_size) override {
    if (!staged_) {
      open_ = false;
      return files_.commit_output(name_, head, head_size, tail, tail_size);
    }
    return files_.stage_output(name_, head, head_size, tail, tail_size);
  }
  void discard() override {
    if (open_) files_.discard_output(name_);
    open_ = false;
  }

 private:
  FileStore& files_;
  std::string name_;
  bool staged_;        // written out only, until published with the others
  bool open_ = false;  // begun and not yet in place
};

}  // namespace kantel
