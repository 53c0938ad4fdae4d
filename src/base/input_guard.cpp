#include "base/input_guard.h"

#include <algorithm>

namespace kantel {

ReadStatus InputGuard::read(const std::string& name, DataBlock& block) {
  FileIdentity id;
  ReadStatus status = read_regular_file(name, block, left_, id);
  if (status != ReadStatus::ok) return status;
  // Cannot wrap, since a successful read holds at most left_ bytes. With a limit of 100, a file of
  // 60 leaves 40, and one of 50 is then too_large.
  left_ -= block.size();
  read_.push_back(id);
  return status;
}

bool InputGuard::was_read(const std::string& name) const {
  // A store that has read nothing (the program's own, which only writes)
  // need not look at the name.
  if (read_.empty()) return false;
  FileIdentity id;
  return identify_file(name, id) && std::find(read_.begin(), read_.end(), id) != read_.end();
}

}  // namespace kantel
