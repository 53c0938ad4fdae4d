// A block of memory that another thread may be reading: before the block
// moves to grow, that thread must be done with it.
#pragma once

namespace kantel {

class GrowGuard {
 public:
  virtual ~GrowGuard() = default;
  /// Called before the block moves; returns when nobody reads it.
  virtual void before_move() = 0;
};

}  // namespace kantel
