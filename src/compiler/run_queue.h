// A priority queue for entries that arrive in runs already in order: every
// burst a generator queues (the points of a sweep, of one note's envelope or
// LFO) is due later and later. Each run is kept as it came, and a small heap
// holds one place per run, ordered by the run's first entry; so taking the
// entry due first costs a step along its run and a sift among the few runs
// at work, not a sift among all the entries waiting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kantel {

/// `Before(a, b)` is a strict order: a is taken before b. Entries that tie
/// in it come out in the order they were pushed when each run is in order
/// (an entry pushed after another in the same run never goes before it).
template <typename Entry, typename Before>
class RunQueue {
 public:
  bool empty() const { return heap_.empty(); }
  size_t size() const { return size_; }

  /// The entry taken first. The queue must not be empty.
  const Entry& front() const { return runs_[heap_.front()].front(); }

  void push(const Entry& e) {
    if (tail_ != kNone && !before(e, runs_[tail_].items.back())) {
      runs_[tail_].items.push_back(e);  // the run's first entry, and so the heap, stay as they are
    } else {
      tail_ = new_run();
      runs_[tail_].items.push_back(e);
      heap_.push_back(tail_);
      std::push_heap(heap_.begin(), heap_.end(), later_run());
    }
    ++size_;
  }

  Entry pop() {
    const uint32_t r = heap_.front();
    Run& run = runs_[r];
    Entry e = run.front();
    ++run.head;
    if (run.head >= kCompactAfter && 2 * run.head >= run.items.size()) {
      // A run that is pushed to while it is taken from would otherwise keep
      // every entry it ever held.
      run.items.erase(run.items.begin(), run.items.begin() + static_cast<ptrdiff_t>(run.head));
      run.head = 0;
    }
    if (run.head == run.items.size()) {
      run.items.clear();
      run.head = 0;
      free_.push_back(r);
      if (tail_ == r) tail_ = kNone;
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    // The run at the top has a new first entry (or the last run took its
    // place): it sinks to where it belongs, most often nowhere.
    if (!heap_.empty()) sift_down();
    --size_;
    return e;
  }

  void clear() {
    for (Run& run : runs_) {
      run.items.clear();
      run.head = 0;
    }
    heap_.clear();
    free_.clear();
    for (uint32_t r = 0; r < runs_.size(); ++r)
      free_.push_back(r);
    tail_ = kNone;
    size_ = 0;
  }

  /// Calls `f` on every entry waiting, in no particular order.
  template <typename F>
  void for_each(F f) const {
    for (uint32_t r : heap_)
      for (size_t i = runs_[r].head; i < runs_[r].items.size(); ++i)
        f(runs_[r].items[i]);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kCompactAfter = 4096;  // entries taken before a run drops them

  struct Run {
    std::vector<Entry> items;  // in order from `head` on
    size_t head = 0;           // the first entry not yet taken
    const Entry& front() const { return items[head]; }
  };

  static bool before(const Entry& a, const Entry& b) { return Before{}(a, b); }

  // Heap order over runs: the run whose first entry is taken later sinks.
  struct LaterRun {
    const std::vector<Run>* runs;
    bool operator()(uint32_t a, uint32_t b) const {
      return before((*runs)[b].front(), (*runs)[a].front());
    }
  };
  LaterRun later_run() const { return {&runs_}; }

  void sift_down() {
    const size_t n = heap_.size();
    const uint32_t moving = heap_[0];
    const Entry& key = runs_[moving].front();
    size_t at = 0;
    for (;;) {
      size_t child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && before(runs_[heap_[child + 1]].front(), runs_[heap_[child]].front()))
        ++child;
      if (!before(runs_[heap_[child]].front(), key)) break;
      heap_[at] = heap_[child];
      at = child;
    }
    heap_[at] = moving;
  }

  uint32_t new_run() {
    if (!free_.empty()) {
      uint32_t r = free_.back();
      free_.pop_back();
      return r;
    }
    runs_.emplace_back();
    return static_cast<uint32_t>(runs_.size() - 1);
  }

  std::vector<Run> runs_;       // every run, in use or free
  std::vector<uint32_t> heap_;  // the runs that hold entries, as a heap
  std::vector<uint32_t> free_;  // the runs that hold none
  uint32_t tail_ = kNone;       // the run the last push went to, while it holds entries
  size_t size_ = 0;             // entries waiting
};

}  // namespace kantel
