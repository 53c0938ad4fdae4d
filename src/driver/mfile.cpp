/*
 * Holds whole files in memory. Reading loads everything at open, while output reaches the store
 * only in a closing function, as the bytes up to end. Each closing function resets the caller's
 * pointer even when the write fails, so the result must be taken from its return value.
 */
#include "driver/mfile.h"

#include <algorithm>

namespace kantel {

MFilePtr mf_open(FileStore& store, const std::string& name, const char* mode) {
  auto f = std::make_unique<MFile>();
  f->name = name;
  f->store = &store;
  if (mode[0] == 'r') {
    auto data = store.read(name);
    if (!data) return nullptr;
    f->buf = std::move(*data);
    f->end = f->buf.size();
    f->mode = 0;
  } else {
    if (!store.create(name)) return nullptr;
    f->buf.resize(65536);
    f->mode = 1;
  }
  return f;
}

MFilePtr mf_open_mem() {
  auto f = std::make_unique<MFile>();
  f->buf.resize(65536);
  return f;
}

void mf_grow(MFile& f, size_t needed) {
  // At least doubling keeps repeated growth cheap: 65536 bytes become 135168 when one more is
  // needed.
  f.buf.resize(std::max(needed, f.buf.size() * 2 + 4096));
}

void mf_seek_any(MFile& f, int32_t offset, int whence) {
  // The position may be ahead of end; moving back without this would cut those bytes from the
  // content.
  f.end = std::max(f.end, f.cur);
  int64_t target;
  if (whence == 1)
    target = static_cast<int64_t>(f.cur) + offset;
  else if (whence == 0)
    target = offset;
  else
    return;
  f.cur = static_cast<size_t>(std::max<int64_t>(target, 0));
  // A seek past the end makes the gap part of the content.
  if (f.cur > f.buf.size()) mf_grow(f, f.cur);
  f.end = std::max(f.end, f.cur);
}

static bool write_out(MFile& file, const MFile& content) {
  return file.store->write(file.name, content.buf.data(), content.end);
}

bool mf_close(MFilePtr& f) {
  bool ok = true;
  if (f && f->mode == 1) ok = write_out(*f, *f);
  f.reset();
  return ok;
}

void mf_free(MFilePtr& f) {
  f.reset();
}

bool mf_append_close(MFilePtr& dst, const MFile& src) {
  MFile joined;
  // The buffer is usually larger than its content, so copying past end would put spare bytes
  // between the two parts.
  joined.buf.assign(dst->buf.begin(), dst->buf.begin() + dst->end);
  joined.buf.insert(joined.buf.end(), src.buf.begin(), src.buf.begin() + src.end);
  joined.end = joined.buf.size();
  bool ok = write_out(*dst, joined);
  dst.reset();
  return ok;
}

bool mf_replace_close(MFilePtr& dst, const MFile& src) {
  bool ok = write_out(*dst, src);
  dst.reset();
  return ok;
}

}  // namespace kantel
