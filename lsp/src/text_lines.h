// Lines of a document and the two ways a client counts columns: UTF-16 code
// units (the protocol's default) or bytes (UTF-8, when the client offers
// it). The compiler counts bytes; every column crosses here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class Encoding { utf16, utf8 };

struct Position {
  int line = 0;       // 0-based
  int character = 0;  // 0-based, in the negotiated encoding
};

struct Range {
  Position start, end;
};

class TextLines {
 public:
  TextLines() : starts_{0} {}
  explicit TextLines(std::string_view text);

  /// Number of lines (a text without a line end has one).
  int count() const { return static_cast<int>(starts_.size()); }
  /// Byte offset of the start of `line` (clamped to the lines there are).
  size_t line_start(int line) const;
  /// Byte offset of the end of `line`, before its line end.
  size_t line_end(int line) const;
  /// The line that holds byte `offset`.
  int line_of(size_t offset) const;

  /// Byte offset of a client position; a column past the line's end means its end.
  size_t offset(Position p, Encoding e) const;
  /// Client position of a byte offset.
  Position position(size_t offset, Encoding e) const;

  /// Positions of offsets that never go back, each counted from the last.
  class Cursor {
   public:
    Cursor(const TextLines& lines, Encoding e) : lines_(lines), enc_(e) {}
    Position to(size_t offset);

   private:
    const TextLines& lines_;
    Encoding enc_;
    size_t at_ = 0;      // the last offset asked for
    Position pos_{0, 0};  // its position
  };

 private:
  std::string_view text_;
  std::vector<size_t> starts_;  // byte offset of each line's start
};

/// Length of a UTF-8 sequence whose first byte is `b`; 1 for a byte that
/// starts none (each such byte counts as one unit on both sides).
size_t utf8_length(unsigned char b);

}  // namespace lsp
