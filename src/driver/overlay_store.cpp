#include "driver/overlay_store.h"

namespace kantel {

const SourceFile* OverlayStore::find(const std::string& name) const {
  // With duplicate names the first file given wins.
  for (const SourceFile& f : given_)
    if (f.name == name) return &f;
  return nullptr;
}

std::optional<Bytes> OverlayStore::read(const std::string& name) {
  if (const SourceFile* f = find(name)) {
    read_.insert(name);
    return Bytes(f->bytes.begin(), f->bytes.end());
  }
  if (fallback_) return fallback_->read(name);
  return std::nullopt;
}

ReadStatus OverlayStore::read_into(const std::string& name, DataBlock& block) {
  if (const SourceFile* f = find(name)) {
    read_.insert(name);
    block.assign(f->bytes.begin(), f->bytes.end());
    return ReadStatus::ok;
  }
  return fallback_ ? fallback_->read_into(name, block) : ReadStatus::cannot_open;
}

bool OverlayStore::was_read(const std::string& name) {
  return read_.count(name) != 0 || (fallback_ && fallback_->was_read(name));
}

// A file given in memory is known by its name; one from the other store as
// that store knows it.
std::string OverlayStore::identity(const std::string& name) {
  if (find(name) || !fallback_) return FileStore::identity(name);
  return fallback_->identity(name);
}

std::string OverlayStore::shown_name(const std::string& name) {
  if (find(name) || !fallback_) return FileStore::shown_name(name);
  return fallback_->shown_name(name);
}

OutputSink* OverlayStore::sink_for(const std::string& name) const {
  for (const auto& [output, sink] : sinks_)
    if (sink && output == name) return sink;
  return nullptr;
}

bool OverlayStore::begin_output(const std::string& name) {
  OutputSink* sink = sink_for(name);
  // An output kept in memory needs no opening and succeeds at once.
  return !sink || sink->open();
}

bool OverlayStore::commit_output(const std::string& name, const uint8_t* head, size_t head_size,
                                 const uint8_t* tail, size_t tail_size) {
  if (OutputSink* sink = sink_for(name)) {
    // The last look before the bytes leave: a file this run has read is
    // never the output, whichever name reached it meanwhile.
    if (!name.empty() && was_read(name)) return false;
    return sink->write(head, head_size, tail, tail_size);
  }
  written.reserve(head_size + tail_size);
  // There is one buffer whatever the name: a second commit without a sink replaces the first, head
  // before tail.
  written.assign(head, head + head_size);
  written.insert(written.end(), tail, tail + tail_size);
  return true;
}

void OverlayStore::discard_output(const std::string& name) {
  if (OutputSink* sink = sink_for(name))
    sink->discard();
  else
    written.clear();
}

// Outputs are the caller's; where they land, the other store knows.
bool OverlayStore::same_output(const std::string& a, const std::string& b) {
  return fallback_ ? fallback_->same_output(a, b) : a == b;
}

}  // namespace kantel
