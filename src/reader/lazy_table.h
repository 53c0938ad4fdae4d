// A table that takes its room when one of its values is first reached: the
// tables of a run that never uses them stay untouched pages (the macro
// tables are 17 KB, which every start zeroed before the first line was read).
#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace kantel {

template <class T, size_t N>
class LazyTable {
 public:
  /// The value at `i`; the table's room is made (every value as T{}) on the
  /// first call.
  T& operator[](size_t i) { return room()[i]; }
  /// T{} while the table has no room.
  const T& operator[](size_t i) const { return values_ ? (*values_)[i] : empty_value(); }

  /// Every value once the table has room, nothing before.
  T* begin() { return values_ ? values_->data() : nullptr; }
  T* end() { return values_ ? values_->data() + N : nullptr; }
  const T* begin() const { return values_ ? values_->data() : nullptr; }
  const T* end() const { return values_ ? values_->data() + N : nullptr; }

 private:
  std::array<T, N>& room() {
    if (!values_) values_ = std::make_unique<std::array<T, N>>();
    return *values_;
  }
  static const T& empty_value() {
    static const T empty{};
    return empty;
  }

  std::unique_ptr<std::array<T, N>> values_;  // null until a value is reached
};

}  // namespace kantel
