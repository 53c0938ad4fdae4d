/*
 * Sends console text to the one destination the object was built with; for a C file with an
 * alternate, the text waits in held_ until settle or flush, so use_alternate can still redirect
 * it.
 */
#include "base/console_out.h"

#include <cerrno>

#include "platform/program.h"

namespace kantel {

ConsoleOut& ConsoleOut::operator<<(std::string_view text) {
  if (text_)
    text_->append(text);
  else if (stream_)
    stream_write_(stream_, text);
  else if (holding_ || sink_)
    held_ += text;
  else if (!write_text(file_, text.data(), text.size()))
    note_loss();
  return *this;
}

// The first failure's reason is kept: later ones follow from it.
void ConsoleOut::note_loss() {
  if (lost_ == 0) lost_ = errno != 0 ? errno : -1;
}

void ConsoleOut::flush() {
  if (sink_) {
    if (!held_.empty()) sink_(held_);
    held_.clear();
    return;
  }
  settle();
  if (stream_)
    stream_flush_(stream_);
  else if (file_ && std::fflush(file_) != 0)
    note_loss();
}

void ConsoleOut::use_alternate() {
  if (alternate_) file_ = alternate_;
}

void ConsoleOut::settle() {
  if (!holding_) return;
  // Cleared before the write: while it is set, operator<< would append the text to held_ again.
  holding_ = false;
  *this << held_;
  held_.clear();
}

}  // namespace kantel
