/*
 * Packs each mark into one 32-bit word, the offset step in its low bits and the zigzag origin
 * difference above, both relative to the mark before; an escape takes three words and holds both
 * values in full. Popping takes the newest mark's differences back off the running values, while a
 * cursor adds them up going forward from a checkpoint.
 */
#include "midi/origin_mark.h"

#include <algorithm>

namespace kantel {

OriginMarks::Place OriginMarks::last_place(uint32_t offset) const {
  // Called before the new mark's word is counted: it is the last word, or the escape's three.
  const size_t width = !escapes_.empty() && escapes_.back().word + 3 == words_.size() ? 3 : 1;
  return {words_.size() - width, offset, last_offset_, last_origin_};
}

void OriginMarks::push_escape(uint32_t offset, uint32_t origin) {
  escapes_.push_back({words_.size(), offset, last_offset_, last_origin_});
  words_.push_back(kTag);
  words_.push_back(offset);
  words_.push_back(origin);
}

void OriginMarks::pop() {
  // An escape at word 5 fills words 5 to 7, so it is the newest mark when the size is 8.
  if (!escapes_.empty() && escapes_.back().word + 3 == words_.size()) {
    // Full values hold no difference to subtract, so the state before them was saved.
    last_offset_ = escapes_.back().last_offset;
    last_origin_ = escapes_.back().last_origin;
    escapes_.pop_back();
    words_.resize(words_.size() - 3);
  } else {
    const uint32_t w = words_.back();
    words_.pop_back();
    last_offset_ -= w & kStepMask;
    last_origin_ = static_cast<uint32_t>(int64_t{last_origin_} - unzigzag(w >> kStepBits));
  }
  --count_;
  if (!checkpoints_.empty() && checkpoints_.back().word >= words_.size()) checkpoints_.pop_back();
  if (count_ == 0) {
    last_offset_ = 0;
    last_origin_ = kOriginNone;
  }
}

void OriginMarks::Cursor::start(uint32_t offset) {
  started_ = true;
  const std::vector<Place>& points = marks_->checkpoints_;
  // The last checkpoint at or before the offset: the marks before it cannot matter.
  auto after = std::upper_bound(points.begin(), points.end(), offset,
                                [](uint32_t a, const Place& p) { return a < p.offset; });
  // With checkpoints at 0, 40 and 90, offset 40 finds 90 and steps back to 40.
  if (after != points.begin()) {
    const Place& p = *(after - 1);
    word_ = p.word;
    // These are the values before the checkpoint's own mark, which read_next() then applies.
    next_offset_ = p.last_offset;
    next_origin_ = p.last_origin;
  }
  read_next();
}

void OriginMarks::Cursor::read_next() {
  const std::vector<uint32_t>& w = marks_->words_;
  if (word_ >= w.size()) {
    has_next_ = false;
    return;
  }
  has_next_ = true;
  if (w[word_] == kTag) {
    next_offset_ = w[word_ + 1];
    next_origin_ = w[word_ + 2];
    word_ += 3;
    return;
  }
  next_offset_ += w[word_] & kStepMask;
  next_origin_ = static_cast<uint32_t>(int64_t{next_origin_} + unzigzag(w[word_] >> kStepBits));
  ++word_;
}

}  // namespace kantel
