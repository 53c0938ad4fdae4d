// Which command wrote the events of a stream: the compiler numbers the
// origins of what it writes, and a stream's marks say from which byte on
// events come from which origin. The MIDI layer only carries the numbers, and
// tells them here as tags.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "midi/event_tags.h"

namespace kantel {

constexpr uint32_t kOriginNone = 0;       // written by no command (the end of a track)
constexpr uint32_t kOriginTitle = 1;      // the "#title" directive
constexpr uint32_t kOriginCopyright = 2;  // the "#copyright" directive

// The marks of a stream, about one for every command that writes. A big
// score has millions, so a mark is usually one word: how far after the one
// before it begins, and how far its origin lies from that one's. A mark that
// does not fit takes three words (a tag, its offset and its origin).
class OriginMarks final : public EventTagSink {
  // The packed words: room reserved for millions that is neither cleared
  // nor touched before it is written, and one check of room per mark.
  class Words {
   public:
    size_t size() const { return used_; }
    size_t room() const { return room_ - used_; }
    const uint32_t* data() const { return words_.get(); }
    uint32_t back() const { return words_[used_ - 1]; }
    uint32_t operator[](size_t i) const { return words_[i]; }
    /// Only where room() is not 0.
    void push_in_room(uint32_t w) { words_[used_++] = w; }
    void push_back(uint32_t w) {
      if (used_ == room_) grow(used_ + 1);
      words_[used_++] = w;
    }
    void pop_back() { --used_; }
    /// Where the next word goes, for up to room() words stored in a row
    /// and then counted by `added`.
    uint32_t* tail() { return words_.get() + used_; }
    void added(size_t n) { used_ += n; }
    void shrink(size_t n) { used_ = n; }
    /// The first `n` words go; those after them move to the front.
    void drop_front(size_t n) {
      std::copy(words_.get() + n, words_.get() + used_, words_.get());
      used_ -= n;
    }
    void reserve(size_t n) {
      if (n > room_) grow(n);
    }

   private:
    void grow(size_t needed);

    std::unique_ptr<uint32_t[]> words_;
    size_t used_ = 0;  // words written
    size_t room_ = 0;  // words the block holds
  };

  // Where a mark's word begins and what came before it: for a cursor that
  // starts midway, and for taking an escaped mark back.
  struct Place {
    size_t word;
    uint32_t offset;       // the mark's own offset
    uint32_t last_offset;  // the mark before it
    uint32_t last_origin;
  };

 public:
  /// From `offset` on, events come from `origin`. Marks at or after the
  /// offset are dropped: the stream went back, and what they covered is
  /// written anew.
  void mark(uint32_t offset, uint32_t origin) {
    // The last mark waits unpacked: a command that writes nothing is
    // followed by one at the same offset, which replaces it.
    if (has_pending_) {
      if (pending_offset_ < offset) {
        if (pending_origin_ == origin) return;
        push(pending_offset_, pending_origin_);
        pending_offset_ = offset;
        pending_origin_ = origin;
        return;
      }
      has_pending_ = false;
    }
    while (count_ > 0 && last_offset_ >= offset)
      pop();
    if (count_ > 0 && last_origin_ == origin) return;
    pending_offset_ = offset;
    pending_origin_ = origin;
    has_pending_ = true;
  }
  struct Mark {
    uint32_t offset;
    uint32_t origin;
  };
  /// mark() of each in turn. For the commands of a run, which go forward in
  /// offset and origin: those are packed with the state in locals.
  void mark_each(const Mark* marks, size_t n);
  /// The last mark packed too: before the marks are read.
  void flush() {
    if (!has_pending_) return;
    push(pending_offset_, pending_origin_);
    has_pending_ = false;
  }
  /// What a MIDI writer tells: the same as a mark.
  void tag(uint32_t offset, uint32_t origin) override { mark(offset, origin); }
  void reserve(size_t marks) { words_.reserve(marks); }
  size_t size() const { return count_ + (has_pending_ ? 1 : 0); }
  /// How many of the words are marks that begin before `offset`: those
  /// stay as they are once the stream cannot go back before it.
  size_t words_before(uint32_t offset) const;
  /// The first `n` words, copied and read elsewhere (at most what
  /// words_before gives for a floor the stream no longer goes back past),
  /// are no longer kept: the block's first pages serve for the whole
  /// stream. The words and their count start after them from then on, and
  /// a cursor over these marks answers only for the marks after them.
  void drop_words(size_t n);
  /// The words so far (flushed), for a copy.
  const uint32_t* words() const { return words_.data(); }
  size_t word_count() const { return words_.size(); }

  /// Reads the origins of offsets asked for in ascending order; it may
  /// start anywhere.
  class Cursor {
   public:
    /// Over the marks as they are now (flushed).
    explicit Cursor(const OriginMarks& marks)
        : words_(marks.words_.data()),
          limit_(marks.words_.size()),
          checkpoints_(&marks.checkpoints_) {}
    /// Over nothing yet: the words come by `renew`, from the start.
    Cursor() = default;
    /// The first `count` words of marks that have grown since (and may have
    /// moved): the cursor goes on where it was.
    void renew(const uint32_t* words, size_t count) {
      words_ = words;
      limit_ = count;
      next_at_ = 0;
      if (started_ && !has_next_) read_next();
    }
    /// The words before this many are read and matter no more: a holder
    /// of the words that grow piece by piece may drop them.
    size_t words_read() const { return word_; }
    /// The first `n` words were dropped (at most words_read(); only for a
    /// cursor with no checkpoints).
    void forget(size_t n) { word_ -= n; }
    uint32_t at(uint32_t offset) {
      if (offset < next_at_) return origin_;
      if (!started_) start(offset);
      while (has_next_ && next_offset_ <= offset) {
        origin_ = next_origin_;
        read_next();
      }
      next_at_ = has_next_ ? next_offset_ : UINT32_MAX;
      return origin_;
    }

   private:
    void start(uint32_t offset);
    void read_next() {
      const uint32_t* const w = words_;
      has_next_ = word_ < limit_;
      if (!has_next_) return;
      const uint32_t packed = w[word_];
      if (packed == kTag) {
        next_offset_ = w[word_ + 1];
        next_origin_ = w[word_ + 2];
        word_ += 3;
        return;
      }
      next_offset_ += packed & kStepMask;
      next_origin_ = static_cast<uint32_t>(int64_t{next_origin_} + unzigzag(packed >> kStepBits));
      ++word_;
    }

    const uint32_t* words_ = nullptr;
    size_t limit_ = 0;  // words that may be read
    const std::vector<Place>* checkpoints_ =
        nullptr;       // where to start midway; null: from the first
    size_t word_ = 0;  // the word after the next mark
    uint32_t next_offset_ = 0, next_origin_ = kOriginNone;
    bool has_next_ = false;
    uint32_t next_at_ = 0;           // until this offset the origin stays
    uint32_t origin_ = kOriginNone;  // of the offset asked for last
    bool started_ = false;
  };

 private:
  static constexpr int kStepBits = 12;
  static constexpr uint32_t kStepMask = (1u << kStepBits) - 1;
  static constexpr int64_t kTurnLimit = int64_t{1} << 18;  // zigzag in the 19 bits left
  static constexpr uint32_t kTag = UINT32_MAX;             // never a packed word: its top bit is 0
  static constexpr size_t kCheckpointEvery = 1024;

  static uint32_t zigzag(int64_t v) { return static_cast<uint32_t>(v < 0 ? (-v) * 2 - 1 : v * 2); }
  static int64_t unzigzag(uint32_t z) {
    return (z & 1) ? -static_cast<int64_t>(z >> 1) - 1 : static_cast<int64_t>(z >> 1);
  }
  Place last_place(uint32_t offset) const;
  void push(uint32_t offset, uint32_t origin) {
    const uint32_t step = offset - last_offset_;
    const int64_t turn = int64_t{origin} - int64_t{last_origin_};
    // Nearly every mark: one word, with room for it and no checkpoint due.
    if (step <= kStepMask && turn >= -kTurnLimit && turn < kTurnLimit && words_.room() >= 3 &&
        count_ % kCheckpointEvery != 0)
      words_.push_in_room(step | zigzag(turn) << kStepBits);
    else
      add_rare(offset, origin, step, turn);
    ++count_;
    last_offset_ = offset;
    last_origin_ = origin;
  }
  // Taking back the last mark: its steps back, or what its escape kept.
  // (Taking back the first mark leaves the offset 0 and no origin, as before it.)
  void pop() {
    if (!escapes_.empty() && escapes_.back().word + 3 == words_.size()) {
      pop_escape();
    } else {
      const uint32_t w = words_.back();
      words_.pop_back();
      last_offset_ -= w & kStepMask;
      last_origin_ = static_cast<uint32_t>(int64_t{last_origin_} - unzigzag(w >> kStepBits));
    }
    --count_;
    if (!checkpoints_.empty() && checkpoints_.back().word >= words_.size()) checkpoints_.pop_back();
  }
  void pop_escape();
  // A mark that does not fit one word, needs room or is due a checkpoint.
  void add_rare(uint32_t offset, uint32_t origin, uint32_t step, int64_t turn);

  Words words_;
  std::vector<Place> escapes_;      // every escaped mark
  std::vector<Place> checkpoints_;  // every kCheckpointEvery-th mark
  size_t count_ = 0;
  uint32_t last_offset_ = 0;  // of the last mark packed; 0 and none before the first
  uint32_t last_origin_ = kOriginNone;
  bool has_pending_ = false;  // the last mark, not packed yet
  uint32_t pending_offset_ = 0;
  uint32_t pending_origin_ = kOriginNone;
};

}  // namespace kantel
