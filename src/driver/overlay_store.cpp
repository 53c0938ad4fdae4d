#include "driver/overlay_store.h"

namespace kantel {

const SourceFile* OverlayStore::find(const std::string& name) const {
  for (const SourceFile& f : given_)
    if (f.name == name) return &f;
  return nullptr;
}

std::optional<Bytes> OverlayStore::read(const std::string& name) {
  if (const SourceFile* f = find(name)) return Bytes(f->bytes.begin(), f->bytes.end());
  if (fallback_) return fallback_->read(name);
  return std::nullopt;
}

bool OverlayStore::read_into(const std::string& name, DataBlock& block) {
  if (const SourceFile* f = find(name)) {
    block.assign(f->bytes.begin(), f->bytes.end());
    return true;
  }
  return fallback_ && fallback_->read_into(name, block);
}

bool OverlayStore::create(const std::string& name) {
  written[name].clear();
  return true;
}

bool OverlayStore::write(const std::string& name, const uint8_t* data, size_t size) {
  written[name].assign(data, data + size);
  return true;
}

bool OverlayStore::write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                                const uint8_t* tail, size_t tail_size) {
  Bytes& out = written[name];
  out.reserve(head_size + tail_size);
  out.assign(head, head + head_size);
  out.insert(out.end(), tail, tail + tail_size);
  return true;
}

void OverlayStore::remove(const std::string& name) {
  written.erase(name);
}

bool OverlayStore::same_file(const std::string& a, const std::string& b) {
  if (fallback_) return fallback_->same_file(a, b);
  return a == b && find(a) != nullptr;
}

}  // namespace kantel
