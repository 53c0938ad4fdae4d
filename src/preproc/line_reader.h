// The source line reader: physical lines of one file become logical lines
// with comments removed, leading white space dropped, continuation lines
// joined and string literals checked, while the physical line count is kept
// for messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_class.h"
#include "base/run.h"
#include "preproc/line_positions.h"
#include "preproc/messages.h"

namespace kantel {

// The reading state of one file; one per level of include.
struct LineReader {
  std::string buf;                         // the current line, NUL-terminated inside
  size_t cap = 0;                          // bytes of buf in use as line storage
  MFile* stream = nullptr;                 // the file being read
  const std::string* file_name = nullptr;  // include name as written; null for the source
  std::optional<std::string> marker_name;  // name of the last line marker in this file
  int32_t line = 0;                        // number of the last physical line read
  int32_t pending_empty = 0;               // empty lines owed for joined lines
  int32_t comment_line = 0;                // line where the open block comment began; 0 none
  LinePositions* positions = nullptr;      // where the kept bytes came from; null when not asked
  bool kanji = true;                       // Shift-JIS lead bytes count in this file
  bool classic = false;                    // the older handling of comments ("-c")
};

/// The first position at or after `pos` in `s` that is not white space.
size_t skip_white(const std::string& s, size_t pos);

/// Reads one physical line into reader.buf at `start`: 1 a line was read (and
/// counted), 0 end of file, -1 the buffer cannot grow.
int read_physical_line(Run& ctx, LineReader& reader, size_t start);

/// The next line when the reader would keep it byte for byte: no comment,
/// string, continuation, carriage return, Ctrl-Z or NUL in it, no white space
/// before its first byte, no "#" as that byte, and no positions kept. True
/// with `line` viewing its bytes in the file, the line read and counted;
/// false when read_logical_line must read it (nothing has moved then).
bool take_plain_line(Run& ctx, LineReader& reader, std::string_view& line);

/// Leaves the next logical line in reader.buf: 1 a line (maybe empty), 0 end of
/// file, -1 out of memory. Stops the run on reading errors.
int read_logical_line(Run& ctx, LineReader& reader);

/// Scans the string literal whose body starts at `text` in reader.buf. Returns
/// the offset of the closing quote, or -1 when the string is not closed or
/// holds an illegal escape. `convert` rewrites the body in place with its
/// escapes turned into bytes and a NUL after the last one; `join_lines` lets a
/// backslash at the end of the line continue the string on the next line.
int32_t scan_string(Run& ctx, LineReader& reader, size_t text, bool convert, bool join_lines);

/// Appends `message` and the line suffix of reader to the pending console text,
/// records it as error `code`, and ends the run.
[[noreturn]] void line_error(Run& ctx, Code code, const std::string& message,
                             const LineReader& reader);
/// The same for a message of the table.
[[noreturn]] inline void line_error(Run& ctx, const PreprocMessage& m, const LineReader& reader) {
  line_error(ctx, m.code, m.text, reader);
}

/// Ends the run with the preprocessor's out-of-memory message.
[[noreturn]] void no_memory_error(Run& ctx);

}  // namespace kantel
