#include "framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lsp {

namespace {

// One header line without its line end; false at the end of the input.
// A header line is short: a longer one is cut, so garbage without line
// ends cannot fill the memory.
bool header_line(std::istream& in, std::string& line) {
  line.clear();
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() < 1024) line.push_back(static_cast<char>(c));
  }
  return false;
}

bool is_length_field(const std::string& line) {
  static const std::string name = "content-length:";
  if (line.size() < name.size()) return false;
  return std::equal(name.begin(), name.end(), line.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The value of a Content-Length field, or -1 when it is no number.
long long length_of(const std::string& line) {
  size_t at = line.find(':') + 1;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  long long n = -1;
  auto [end, ec] = std::from_chars(line.data() + at, line.data() + line.size(), n);
  while (end < line.data() + line.size() && (*end == ' ' || *end == '\t')) ++end;
  if (ec != std::errc() || end != line.data() + line.size() || n < 0) return -1;
  return n;
}

}  // namespace

Frame read_frame(std::istream& in) {
  Frame f;
  long long length = -2;  // -2 no field, -1 a field that is no number
  std::string line;
  bool any = false;
  for (;;) {
    if (!header_line(in, line)) return f;
    if (line.empty()) {
      if (any) break;
      continue;  // blank lines between frames are tolerated
    }
    any = true;
    if (is_length_field(line)) length = length_of(line);
  }
  if (length < 0 || static_cast<unsigned long long>(length) > kMaxFrameBytes) {
    f.kind = Frame::malformed;
    f.error = length == -2 ? "no Content-Length header"
              : length == -1 ? "Content-Length is not a number"
                             : "message too large";
    // A length too large to hold is skipped without keeping it.
    if (length > 0) in.ignore(length);
    return f;
  }
  f.body.resize(static_cast<size_t>(length));
  in.read(f.body.data(), length);
  if (in.gcount() != length) return Frame{};
  f.kind = Frame::message;
  return f;
}

void write_frame(std::ostream& out, const std::string& body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

}  // namespace lsp
