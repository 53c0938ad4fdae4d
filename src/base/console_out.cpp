/*
 * Routes console text to a string, else a stream, else a C file, whose text is held back until
 * settle() releases it.
 */
#include "base/console_out.h"

#include <ostream>

namespace kantel {

ConsoleOut& ConsoleOut::operator<<(std::string_view text) {
  if (text_)
    text_->append(text);
  else if (stream_)
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  else if (holding_)
    held_ += text;
  else
    std::fwrite(text.data(), 1, text.size(), file_);
  return *this;
}

void ConsoleOut::flush() {
  settle();
  if (stream_)
    stream_->flush();
  else if (file_)
    std::fflush(file_);
}

void ConsoleOut::use_alternate() {
  if (alternate_) file_ = alternate_;
}

void ConsoleOut::settle() {
  if (!holding_) return;
  // Cleared first, or operator<< would append held_ to itself instead of writing it out.
  holding_ = false;
  *this << held_;
  held_.clear();
}

}  // namespace kantel
