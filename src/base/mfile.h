// Memory-resident streams: every file and temporary stream of the compiler.
// A read stream holds the whole file from the moment it is opened; a write
// stream collects its bytes and writes its file only when it is closed; a
// memory-only stream never touches a file. Byte access is inline and never
// calls the operating system, and any position can be revisited and patched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/data_block.h"
#include "base/file_store.h"

namespace kantel {

struct MFile {
  DataBlock buf;               // the data block; grows as bytes are written
  size_t cur = 0;              // offset of the next byte read or written
  size_t end = 0;              // one past the last byte of content
  int16_t mode = -1;           // 0 read, 1 write, -1 memory-only
  std::string name;            // the file of a read or write stream
  FileStore* store = nullptr;  // where that file lives

  MFile() = default;
  MFile(const MFile&) = delete;
  MFile& operator=(const MFile&) = delete;
  /// A write stream dropped unwritten leaves its file as it was: whatever
  /// ends the run, the owner's destructor discards the output.
  ~MFile();
};

using MFilePtr = std::unique_ptr<MFile>;

/// Mode text beginning with "r" loads the file; any other makes the output
/// ready, to be written whole when the stream is closed (the file is left as
/// it is until then, and after mf_free). Null when the file cannot be read
/// or written.
MFilePtr mf_open(FileStore& store, const std::string& name, const char* mode);
/// The same, with the reason when a file is not read.
MFilePtr mf_open(FileStore& store, const std::string& name, const char* mode, ReadStatus& why);
/// A memory-only stream, empty; its block starts with room for `capacity`
/// bytes and grows as needed. It may take over the memory of a block no
/// longer needed.
MFilePtr mf_open_mem(size_t capacity = 4096, DataBlock reuse = {});

inline int mf_getc(MFile& f) {
  return f.cur < f.end ? f.buf[f.cur++] : -1;
}

void mf_grow(MFile& f, size_t needed);

inline void mf_putc(int c, MFile& f) {
  const size_t at = f.cur;
  if (at >= f.buf.size()) mf_grow(f, at + 1);
  // The positions move before the byte is stored: a byte store may alias
  // them, and would make them be read again.
  f.cur = at + 1;
  if (at + 1 > f.end) f.end = at + 1;
  f.buf.data()[at] = static_cast<uint8_t>(c);
}

void mf_seek_any(MFile& f, int32_t offset, int whence);

/// Room for n bytes at the current position, which moves past them: the
/// event writer stores a whole event at once.
inline uint8_t* mf_claim(MFile& f, size_t n) {
  const size_t at = f.cur;
  if (at + n > f.buf.size()) mf_grow(f, at + n);
  f.cur = at + n;
  if (at + n > f.end) f.end = at + n;
  return f.buf.data() + at;
}

/// Room for up to n bytes at the current position, which stays: the writer
/// stores what it needs and then hands the end of it to mf_commit. For a run
/// of bytes whose length is known only as they are stored.
inline uint8_t* mf_reserve(MFile& f, size_t n) {
  if (f.cur + n > f.buf.size()) mf_grow(f, f.cur + n);
  return f.buf.data() + f.cur;
}
/// The position moves to `stop`, a point in the room mf_reserve gave.
inline void mf_commit(MFile& f, const uint8_t* stop) {
  f.cur = static_cast<size_t>(stop - f.buf.data());
  if (f.cur > f.end) f.end = f.cur;
}

/// whence 0: from the start; 1: from the current position; other: no move.
/// A step back inside the content, the stream's one byte of look-back, is
/// taken inline.
inline void mf_seek(MFile& f, int32_t offset, int whence) {
  if (whence == 1 && offset < 0 && f.cur >= static_cast<size_t>(-int64_t{offset}) &&
      f.cur <= f.end) {
    f.cur -= static_cast<size_t>(-int64_t{offset});
    return;
  }
  mf_seek_any(f, offset, whence);
}
inline void mf_tell(const MFile& f, int32_t& pos) {
  pos = static_cast<int32_t>(f.cur);
}
inline int32_t mf_pos(const MFile& f) {
  return static_cast<int32_t>(f.cur);
}
/// Zero-fills the bytes from the end of the content up to the position, so
/// that a gap holds no leftover when it becomes content.
void mf_fill_gap(MFile& f);

inline void mf_setpos(MFile& f, const int32_t& pos) {
  if (f.cur > f.end) f.end = f.cur;
  f.cur = static_cast<size_t>(pos < 0 ? 0 : pos);
  if (f.cur > f.end) mf_fill_gap(f);
}
inline size_t mf_size(const MFile& f) {
  return f.end;
}
/// Writes the bytes of `text` at the position.
void write_str(MFile& f, std::string_view text);

/// A write stream writes its content to its file. False when the bytes did
/// not reach the file. The stream is released either way.
bool mf_close(MFilePtr& f);
/// Releases a stream without writing anything before its owner would.
void mf_free(MFilePtr& f);
/// Writes dst's content followed by src's to dst's file; src stays unchanged.
bool mf_append_close(MFilePtr& dst, const MFile& src);
/// Writes only src's content to dst's file; src stays unchanged.
bool mf_replace_close(MFilePtr& dst, const MFile& src);

}  // namespace kantel
