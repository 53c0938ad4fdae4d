// The base protocol's framing: each message is a header block ("Content-Length:
// n", other fields ignored, ended by an empty line) and n bytes of JSON.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace lsp {

struct Frame {
  enum Kind { message, malformed, end };
  Kind kind = end;
  std::string body;   // the JSON text of a message
  std::string error;  // what was wrong with a malformed frame
};

// A message larger than this is refused and skipped: a score of several
// megabytes fits many times over, and nothing larger is held in memory.
constexpr size_t kMaxFrameBytes = size_t{256} << 20;

/// The next frame of `in`. A header block without a usable length is
/// malformed and consumed; the stream then goes on with the next block.
/// `end` at the end of the input, also in the middle of a frame.
Frame read_frame(std::istream& in);

/// Writes `body` as one frame and flushes it.
void write_frame(std::ostream& out, const std::string& body);

}  // namespace lsp
