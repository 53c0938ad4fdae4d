/*
 * Opens, grows, repositions and closes streams whose content sits in one block of memory. Opening
 * for reading loads the file whole; opening for writing only announces the output to the store,
 * which gets the bytes in one commit at close. Until then mode 1 marks an output still pending,
 * which the destructor discards.
 */
#include "base/mfile.h"

#include <algorithm>
#include <cstring>

namespace kantel {

MFilePtr mf_open(FileStore& store, const std::string& name, const char* mode) {
  ReadStatus why;
  return mf_open(store, name, mode, why);
}

MFilePtr mf_open(FileStore& store, const std::string& name, const char* mode, ReadStatus& why) {
  auto f = std::make_unique<MFile>();
  f->name = name;
  f->store = &store;
  why = ReadStatus::ok;
  if (mode[0] == 'r') {
    why = store.read_into(name, f->buf);
    if (why != ReadStatus::ok) return nullptr;
    f->end = f->buf.size();
    f->mode = 0;
  } else {
    if (!store.begin_output(name)) return nullptr;
    f->buf.resize(4096);
    f->mode = 1;
  }
  return f;
}

MFilePtr mf_open_mem(size_t capacity, DataBlock reuse) {
  auto f = std::make_unique<MFile>();
  f->buf = std::move(reuse);
  f->buf.resize(capacity);
  return f;
}

void mf_grow(MFile& f, size_t needed) {
  // Doubling keeps many small writes from copying the block each time: a full block of 4096 bytes
  // grows to 12288.
  f.buf.resize(std::max(needed, f.buf.size() * 2 + 4096));
}

void mf_seek_any(MFile& f, int32_t offset, int whence) {
  // mf_setpos may have left the position past the end, with the gap zeroed; that gap becomes
  // content here.
  f.end = std::max(f.end, f.cur);
  int64_t target;
  if (whence == 1)
    target = static_cast<int64_t>(f.cur) + offset;
  else if (whence == 0)
    target = offset;
  else
    return;
  // A target before the start stops at 0: offset -5 from position 3 gives -2, then 0.
  f.cur = static_cast<size_t>(std::max<int64_t>(target, 0));
  // A seek past the end makes the gap part of the content.
  if (f.cur > f.end) {
    mf_fill_gap(f);
    f.end = f.cur;
  }
}

void mf_fill_gap(MFile& f) {
  if (f.cur > f.buf.size()) mf_grow(f, f.cur);
  std::memset(f.buf.data() + f.end, 0, f.cur - f.end);
}

MFile::~MFile() {
  if (mode == 1 && store) store->discard_output(name);
}

// The store has the file's fate now, written or not: the stream's own
// destructor must not discard it again.
static bool write_out(MFilePtr& file, const MFile& head, const MFile* tail) {
  // In mf_close head is the stream itself, so its bytes must be committed before the reset frees
  // them.
  const bool ok = file->store->commit_output(file->name, head.buf.data(), head.end,
                                             tail ? tail->buf.data() : nullptr, tail ? tail->end : 0);
  file->mode = -1;
  file.reset();
  return ok;
}

bool mf_close(MFilePtr& f) {
  if (f && f->mode == 1) return write_out(f, *f, nullptr);
  f.reset();
  return true;
}

void mf_free(MFilePtr& f) {
  f.reset();
}

bool mf_append_close(MFilePtr& dst, const MFile& src) {
  return write_out(dst, *dst, &src);
}

bool mf_replace_close(MFilePtr& dst, const MFile& src) {
  return write_out(dst, src, nullptr);
}

void write_str(MFile& f, std::string_view text) {
  // Empty text may have a null data pointer, which memcpy must not be given.
  if (!text.empty()) std::memcpy(mf_claim(f, text.size()), text.data(), text.size());
}

}  // namespace kantel
