// Text put together piece by piece in one buffer: the listing formats its
// lines without a temporary string or a printf call per field, and hands
// them to the stream in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kantel::dump {

class TextBuffer {
 public:
  void put(char c) { buf_.push_back(c); }
  void put(std::string_view s) { buf_.append(s); }
  void put_uint(uint64_t v);
  void put_int(int64_t v);
  void put_hex(uint64_t v);  // lower case, without "0x"
  void put_fixed2(double v);  // two decimals, as printf's "%.2f" writes them

  /// Where the next piece begins, for the field helpers below.
  size_t mark() const { return buf_.size(); }
  /// Blanks before what was put since `from`, to fill a field of `width`.
  void align_right(size_t from, size_t width);
  /// Blanks after what was put since `from`, to fill a field of `width`.
  void pad_to(size_t from, size_t width);

  const std::string& text() const { return buf_; }

 protected:
  std::string buf_;
};

/// A buffer that writes itself to `out` whenever a line ends past a block,
/// and at the end.
class TextOut : public TextBuffer {
 public:
  explicit TextOut(std::ostream& out);
  ~TextOut() { flush(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void end_line() {
    buf_.push_back('\n');
    if (buf_.size() >= kBlock) flush();
  }
  void flush();
  /// False once a write to the stream has failed.
  bool good() const { return static_cast<bool>(out_); }

 private:
  static constexpr size_t kBlock = size_t{1} << 16;
  std::ostream& out_;
};

}  // namespace kantel::dump
