#include "provenance/origin_marks.h"

#include <algorithm>

namespace kantel {

void OriginMarks::Words::grow(size_t needed) {
  const size_t room = std::max(needed, room_ * 2 + 1024);
  std::unique_ptr<uint32_t[]> words(new uint32_t[room]);  // not cleared: written before read
  std::copy(words_.get(), words_.get() + used_, words.get());
  words_ = std::move(words);
  room_ = room;
}

OriginMarks::Place OriginMarks::last_place(uint32_t offset) const {
  // Called before the new mark's word is counted: it is the last word, or the escape's three.
  const size_t width = !escapes_.empty() && escapes_.back().word + 3 == words_.size() ? 3 : 1;
  return {words_.size() - width, offset, last_offset_, last_origin_};
}

void OriginMarks::add_rare(uint32_t offset, uint32_t origin, uint32_t step, int64_t turn) {
  if (step <= kStepMask && turn >= -kTurnLimit && turn < kTurnLimit) {
    words_.push_back(step | zigzag(turn) << kStepBits);
  } else {
    escapes_.push_back({words_.size(), offset, last_offset_, last_origin_});
    words_.push_back(kTag);
    words_.push_back(offset);
    words_.push_back(origin);
  }
  if (count_ % kCheckpointEvery == 0) checkpoints_.push_back(last_place(offset));
}

void OriginMarks::mark_each(const Mark* marks, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (has_pending_ && count_ % kCheckpointEvery != 0) {
      // mark()'s common case, and push()'s: each mark lies past the one
      // pending, which is packed in one word. A store of a word could
      // change any field as far as the compiler knows, so they are locals;
      // the words this loop may pack stop short of the room's end (push()
      // keeps two words of room) and of the next checkpoint.
      uint32_t offset = pending_offset_, origin = pending_origin_;
      uint32_t last_offset = last_offset_, last_origin = last_origin_;
      uint32_t* const first = words_.tail();
      const size_t room = words_.room();
      const size_t to_checkpoint = kCheckpointEvery - count_ % kCheckpointEvery;
      const size_t most = std::min(room > 2 ? room - 2 : 0, to_checkpoint);
      uint32_t* const stop = first + std::min(most, n - i);
      uint32_t* w = first;
      for (; w != stop; ++w, ++i) {
        const Mark m = marks[i];
        if (m.offset <= offset || m.origin == origin) break;
        const uint32_t step = offset - last_offset;
        const int64_t turn = int64_t{origin} - int64_t{last_origin};
        // -kTurnLimit <= turn < kTurnLimit, in one test
        const bool near = static_cast<uint64_t>(turn + kTurnLimit) < uint64_t{2 * kTurnLimit};
        if (step > kStepMask || !near) break;
        *w = step | zigzag(turn) << kStepBits;
        last_offset = offset;
        last_origin = origin;
        offset = m.offset;
        origin = m.origin;
      }
      const auto packed = static_cast<size_t>(w - first);
      words_.added(packed);
      count_ += packed;
      last_offset_ = last_offset;
      last_origin_ = last_origin;
      pending_offset_ = offset;
      pending_origin_ = origin;
      if (i == n) return;
      if (packed > 0) continue;  // the room or a checkpoint, or a mark of its own
    }
    mark(marks[i].offset, marks[i].origin);
    ++i;
  }
}

size_t OriginMarks::words_before(uint32_t offset) const {
  size_t n = words_.size();
  size_t escape = escapes_.size();
  uint32_t at = last_offset_;  // the offset of the mark whose word ends at n
  while (n > 0 && at >= offset) {
    if (escape > 0 && escapes_[escape - 1].word + 3 == n) {
      at = escapes_[escape - 1].last_offset;
      n -= 3;
      --escape;
    } else {
      at -= words_[n - 1] & kStepMask;
      --n;
    }
  }
  return n;
}

void OriginMarks::drop_words(size_t n) {
  words_.drop_front(n);
  // The places of the words kept move with them; those of the words
  // dropped are not needed: the stream goes back no further.
  for (std::vector<Place>* places : {&escapes_, &checkpoints_}) {
    auto kept =
        std::find_if(places->begin(), places->end(), [n](const Place& p) { return p.word >= n; });
    places->erase(places->begin(), kept);
    for (Place& p : *places)
      p.word -= n;
  }
}

void OriginMarks::pop_escape() {
  last_offset_ = escapes_.back().last_offset;
  last_origin_ = escapes_.back().last_origin;
  escapes_.pop_back();
  words_.shrink(words_.size() - 3);
}

void OriginMarks::Cursor::start(uint32_t offset) {
  started_ = true;
  if (!checkpoints_) return read_next();
  const std::vector<Place>& points = *checkpoints_;
  // The last checkpoint at or before the offset: the marks before it cannot matter.
  auto after = std::upper_bound(points.begin(), points.end(), offset,
                                [](uint32_t a, const Place& p) { return a < p.offset; });
  if (after != points.begin()) {
    const Place& p = *(after - 1);
    word_ = p.word;
    next_offset_ = p.last_offset;
    next_origin_ = p.last_origin;
  }
  read_next();
}

}  // namespace kantel
