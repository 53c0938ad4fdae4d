// The data block of a memory-resident stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

namespace kantel {

// The data block of a stream. It grows in place where the system allows,
// without copying what it holds or filling what is not yet written: a track
// stream of megabytes is touched only where bytes are written. Bytes beyond
// the content are undefined until written; the stream fills a gap that a
// seek past the end makes content.
class DataBlock {
 public:
  DataBlock() = default;
  DataBlock(const DataBlock& other) { assign(other.begin(), other.end()); }
  DataBlock(DataBlock&& other) noexcept
      : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  DataBlock& operator=(DataBlock other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~DataBlock() { std::free(bytes_); }

  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  uint8_t* begin() { return bytes_; }
  uint8_t* end() { return bytes_ + size_; }
  const uint8_t* begin() const { return bytes_; }
  const uint8_t* end() const { return bytes_ + size_; }

  /// Bytes added are undefined; std::bad_alloc when there is no memory.
  /// Even an empty block has memory, so that its data is never null.
  void resize(size_t n) {
    if (n > size_ || bytes_ == nullptr) {
      void* grown = std::realloc(bytes_, std::max<size_t>(n, 1));
      if (grown == nullptr) throw std::bad_alloc();
      bytes_ = static_cast<uint8_t*>(grown);
    }
    size_ = n;
  }
  template <typename It>
  void assign(It first, It last) {
    resize(0);
    resize(static_cast<size_t>(std::distance(first, last)));
    std::copy(first, last, bytes_);
  }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace kantel
