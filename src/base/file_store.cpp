#include "base/file_store.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kantel {

bool FileStore::read_into(const std::string& name, DataBlock& block) {
  std::optional<Bytes> data = read(name);
  if (!data) return false;
  block.assign(data->begin(), data->end());
  return true;
}

namespace {

// Opens a file for reading; null for a directory or when it cannot be opened.
std::FILE* open_to_read(const std::string& name, size_t& size) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return nullptr;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  size = static_cast<size_t>(st.st_size);
  return f;
}

}  // namespace

std::optional<Bytes> DiskStore::read(const std::string& name) {
  size_t size = 0;
  std::FILE* f = open_to_read(name, size);
  if (!f) return std::nullopt;
  Bytes data;
  data.reserve(size);  // read without growing on the way
  uint8_t chunk[32768];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  return data;
}

bool DiskStore::read_into(const std::string& name, DataBlock& block) {
  size_t size = 0;
  std::FILE* f = open_to_read(name, size);
  if (!f) return false;
  // Pieces of 32 KiB until a short read, into a block sized for the whole
  // file (and grown should the file have grown meanwhile).
  constexpr size_t kPiece = 32768;
  block.resize(size + kPiece);
  size_t got = 0;
  for (size_t n = kPiece; n == kPiece; got += n) {
    if (got + kPiece > block.size()) block.resize(2 * block.size());
    n = std::fread(block.data() + got, 1, kPiece, f);
  }
  std::fclose(f);
  block.resize(got);
  return true;
}

// An existing file is not emptied here: freeing its blocks can make the
// file system wait (for a discard), and the write at the end of the run
// replaces the content anyway, or the file is removed after a failure.
bool DiskStore::create(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "ab");
  if (!f) return false;
  return std::fclose(f) == 0;
}

bool DiskStore::write(const std::string& name, const uint8_t* data, size_t size) {
  return write_joined(name, data, size, nullptr, 0);
}

// The content is written over the old one in place and the file then cut to
// its length: emptying the file first would free its blocks only for new
// ones to be taken, which can make the file system wait.
bool DiskStore::write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                             const uint8_t* tail, size_t tail_size) {
  std::FILE* f = std::fopen(name.c_str(), "r+b");
  const bool in_place = f != nullptr;
  if (!f) f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = head_size == 0 || std::fwrite(head, 1, head_size, f) == head_size;
  ok = ok && (tail_size == 0 || std::fwrite(tail, 1, tail_size, f) == tail_size);
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok && in_place && std::filesystem::is_regular_file(name, ec)) {
    std::filesystem::resize_file(name, head_size + tail_size, ec);
    ok = !ec;
  }
  return ok;
}

void DiskStore::remove(const std::string& name) {
  std::remove(name.c_str());
}

bool DiskStore::same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<Bytes> MemoryStore::read(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::create(const std::string& name) {
  if (name.empty()) return false;
  files[name].clear();
  return true;
}

bool MemoryStore::write(const std::string& name, const uint8_t* data, size_t size) {
  files[name].assign(data, data + size);
  return true;
}

bool MemoryStore::write_joined(const std::string& name, const uint8_t* head, size_t head_size,
                               const uint8_t* tail, size_t tail_size) {
  Bytes& file = files[name];
  file.assign(head, head + head_size);
  file.insert(file.end(), tail, tail + tail_size);
  return true;
}

void MemoryStore::remove(const std::string& name) {
  files.erase(name);
}

bool MemoryStore::same_file(const std::string& a, const std::string& b) {
  return a == b && files.count(a) != 0;
}

}  // namespace kantel
