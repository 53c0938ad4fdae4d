/*
 * Records where each line starts, then converts between byte offsets and client positions. UTF-8
 * columns are plain subtraction, while UTF-16 columns need a walk over the characters. Every walk
 * steps through `char_bytes`, so malformed bytes count the same in both directions. Only a view of
 * the text is kept, so the text must outlive the object.
 */
#include "text_lines.h"

#include <algorithm>

namespace lsp {

// Bytes below 0xC2 are ASCII, continuation bytes, or 0xC0 and 0xC1, which begin no valid sequence.
size_t utf8_length(unsigned char b) {
  if (b < 0xC2) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return b < 0xF5 ? 4 : 1;
}

namespace {

// The bytes of a character from `at` in [at, end): its sequence when whole
// and well formed, else one byte.
size_t char_bytes(std::string_view t, size_t at, size_t end) {
  size_t n = utf8_length(static_cast<unsigned char>(t[at]));
  if (at + n > end) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(t[at + i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

TextLines::TextLines(std::string_view text) : text_(text), starts_{0} {
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips to the "\n" so that "\r\n" ends one line, not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
  }
}

size_t TextLines::line_start(int line) const {
  if (line <= 0) return 0;
  if (line >= count()) return text_.size();
  return starts_[static_cast<size_t>(line)];
}

size_t TextLines::line_end(int line) const {
  if (line < 0) return 0;
  if (line + 1 >= count()) return text_.size();
  // The last byte of the line end. For "ab\r\ncd" it is 3, and stepping over the "\r" gives 2.
  size_t end = starts_[static_cast<size_t>(line) + 1] - 1;
  if (end > starts_[static_cast<size_t>(line)] && text_[end] == '\n' && text_[end - 1] == '\r')
    --end;
  return end;
}

int TextLines::line_of(size_t offset) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<int>(it - starts_.begin()) - 1;
}

size_t TextLines::offset(Position p, Encoding e) const {
  if (p.line >= count()) return text_.size();
  size_t at = line_start(p.line);
  size_t end = line_end(p.line);
  if (e == Encoding::utf8) return std::min(end, at + static_cast<size_t>(std::max(p.character, 0)));
  for (int units = 0; at < end;) {
    size_t n = char_bytes(text_, at, end);
    int w = n == 4 ? 2 : 1;
    // A column inside a surrogate pair falls back to the start of its character.
    if (units + w > p.character) break;
    units += w;
    at += n;
  }
  return at;
}

Position TextLines::position(size_t offset, Encoding e) const {
  offset = std::min(offset, text_.size());
  int line = line_of(offset);
  size_t at = line_start(line);
  if (e == Encoding::utf8) return {line, static_cast<int>(offset - at)};
  int units = 0;
  while (at < offset) {
    size_t n = char_bytes(text_, at, text_.size());
    units += n == 4 ? 2 : 1;
    at += n;
  }
  return {line, units};
}

Position TextLines::Cursor::to(size_t offset) {
  // Going back, or on to another line, needs a full count; otherwise only the bytes since the last
  // offset are walked.
  if (offset < at_ || enc_ == Encoding::utf8 || lines_.line_of(offset) != pos_.line) {
    pos_ = lines_.position(offset, enc_);
  } else {
    for (size_t i = at_; i < offset;) {
      size_t n = char_bytes(lines_.text_, i, lines_.text_.size());
      pos_.character += n == 4 ? 2 : 1;
      i += n;
    }
  }
  at_ = offset;
  return pos_;
}

}  // namespace lsp
