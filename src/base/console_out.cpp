#include "base/console_out.h"

#include <ostream>

namespace kantel {

ConsoleOut& ConsoleOut::operator<<(std::string_view text) {
  if (stream_)
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  else
    std::fwrite(text.data(), 1, text.size(), file_);
  return *this;
}

void ConsoleOut::flush() {
  if (stream_)
    stream_->flush();
  else
    std::fflush(file_);
}

}  // namespace kantel
