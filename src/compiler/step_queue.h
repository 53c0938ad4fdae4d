// The controller steps waiting in a track's queue, ordered by due time and,
// among equal times, by the order they were added. Steps arrive in bursts
// that are already in order (the points of a sweep, of one note's envelope
// or LFO), each burst of one kind, channel and origin: a burst is kept as a
// run that holds those once and only a time and a difference per point, and
// a small heap holds one place per run, keyed by the run's next point. So
// adding a step is an append, and taking the step due first a step along its
// run and a sift among the few runs at work.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "compiler/queue_entry.h"

namespace kantel {

class StepQueue {
 public:
  /// A step of a run: `time` steps after the clock reading it counts from,
  /// and its difference.
  struct Point {
    int32_t time;
    int16_t diff;
  };

  bool empty() const { return heap_.empty(); }
  size_t size() const { return size_; }

  /// The step taken first. The queue must not be empty.
  QueueEntry front() const { return entry(heap_.front()); }
  /// Its due time and order alone.
  int64_t front_due() const { return heap_.front().due; }
  uint64_t front_order() const { return heap_.front().order; }

  /// Orders are unique; a step continues the run of the last push only when
  /// its order is the next one.
  [[gnu::always_inline]] void push(const QueueEntry& e) {
    if (e.order == next_order_ && tail_ != nullptr) {
      Run& run = *tail_;
      const int64_t time = e.due - run.start;
      if (shares_fields(run, e) && time >= run.last_time &&
          time <= std::numeric_limits<int32_t>::max()) {
        run.points.push_back({static_cast<int32_t>(time), e.value});
        run.last_time = static_cast<int32_t>(time);
        next_order_ = e.order + 1;
        ++size_;
        return;
      }
    }
    start_run(e.due, e.order, e.kind, e.value, e.channel, e.origin);
    next_order_ = e.order + 1;
    ++size_;
  }

  /// A step that comes right after the last push, with its kind, channel
  /// and origin and the next order; there must have been no pop or clear
  /// since that push. It extends the run that push went to when it can.
  [[gnu::always_inline]] void push_next(int64_t due, int16_t diff) {
    Run& run = *tail_;
    const int64_t time = due - run.start;
    if (time >= run.last_time && time <= std::numeric_limits<int32_t>::max()) {
      run.points.push_back({static_cast<int32_t>(time), diff});
      run.last_time = static_cast<int32_t>(time);
    } else {
      start_run(due, next_order_, run.kind, diff, run.channel, run.origin);
    }
    ++next_order_;
    ++size_;
  }

  /// push_next(clock + p.time, p.diff) for each of the n (> 0) steps in
  /// turn; their times must not go back. Appended at once when they all
  /// extend the run, as they do but where a run ends or a time leaves a
  /// point's reach.
  void push_next_all(int64_t clock, const Point* steps, size_t n) {
    Run& run = *tail_;
    const int64_t from = clock - run.start;
    const int64_t last = from + steps[n - 1].time;
    if (from + steps[0].time < run.last_time || last > std::numeric_limits<int32_t>::max()) {
      for (size_t i = 0; i < n; ++i)
        push_next(clock + steps[i].time, steps[i].diff);
      return;
    }
    // Every time, moved to count from the run's start, lies between the
    // run's last and the last of these: within a point's reach.
    std::vector<Point>& points = run.points;
    points.insert(points.end(), steps, steps + n);
    // Most bursts began their run, and count from its start already.
    if (from != 0) {
      Point* added = points.data() + points.size() - n;
      const uint32_t shift = static_cast<uint32_t>(from);
      for (size_t i = 0; i < n; ++i)
        added[i].time = static_cast<int32_t>(static_cast<uint32_t>(added[i].time) + shift);
    }
    run.last_time = static_cast<int32_t>(last);
    next_order_ += n;
    size_ += n;
  }

  [[gnu::always_inline]] QueueEntry pop() {
    Place& top = heap_.front();
    const QueueEntry e = entry(top);
    Run& run = *top.run;
    --size_;
    const auto next = run.points.begin() + static_cast<ptrdiff_t>(++run.head);
    if (next == run.points.end()) {
      retire(run);
      return e;
    }
    // The place's new key is built whole and stored once where it sinks to:
    // stored in parts and read back whole, it would wait for the parts.
    const Place moved{run.start + next->time, top.order + 1, &run, next->diff, top.kind};
    if (run.head >= kCompactAfter && 2 * run.head >= run.points.size()) compact(run);
    sift_down(moved);
    return e;
  }

  void clear() {
    for (Run& run : runs_) {
      run.points.clear();
      run.head = 0;
    }
    heap_.clear();
    free_.clear();
    for (Run& run : runs_)
      free_.push_back(&run);
    tail_ = nullptr;
    size_ = 0;
  }

  /// Calls `f` on every step waiting, in no particular order.
  template <typename F>
  void for_each(F f) const {
    for (const Place& p : heap_) {
      const Run& run = *p.run;
      for (size_t i = run.head; i < run.points.size(); ++i) {
        const Point& point = run.points[i];
        f(QueueEntry{run.start + point.time, p.order + (i - run.head), run.kind, point.diff, 0,
                     run.channel, run.origin});
      }
    }
  }

 private:
  static constexpr size_t kCompactAfter = 4096;  // points taken before a run drops them

  struct Run {
    std::vector<Point> points;  // in order of due time from `head` on
    size_t head = 0;            // the first point not yet taken
    int64_t start = 0;          // the clock reading the points' times count from
    int32_t last_time = 0;      // the time of the last point
    int16_t kind = 0;           // what every point of the run shares
    int16_t channel = 0;
    uint32_t origin = 0;
  };

  // A run in the heap, keyed by its next point, which it holds but for the
  // fields the run keeps.
  struct Place {
    int64_t due;     // when the run's next point is due
    uint64_t order;  // that point's insertion number; those after it follow on
    Run* run;
    int16_t diff;  // that point's difference
    int16_t kind;  // the run's kind
  };

  // The run's next step, whole again.
  static QueueEntry entry(const Place& p) {
    return {p.due, p.order, p.kind, p.diff, 0, p.run->channel, p.run->origin};
  }

  static bool before(const Place& a, const Place& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  }

  static bool shares_fields(const Run& run, const QueueEntry& e) {
    return e.kind == run.kind && e.channel == run.channel && e.origin == run.origin;
  }

  // The fields come one by one: an entry just put together in memory a
  // field at a time would be read back in wider pieces than were stored,
  // and wait for the stores.
  [[gnu::noinline]] void start_run(int64_t due, uint64_t order, int16_t kind, int16_t diff,
                                   int16_t channel, uint32_t origin) {
    Run* r;
    if (!free_.empty()) {
      r = free_.back();
      free_.pop_back();
    } else {
      r = &runs_.emplace_back();
    }
    Run& run = *r;
    run.start = due;
    run.last_time = 0;
    run.kind = kind;
    run.channel = channel;
    run.origin = origin;
    run.points.push_back({0, diff});
    tail_ = r;
    const Place place{due, order, r, diff, kind};
    heap_.push_back(place);
    sift_up(place);
  }

  // The run at the top holds nothing more: the last place takes its place.
  [[gnu::noinline]] void retire(Run& run) {
    run.points.clear();
    run.head = 0;
    free_.push_back(&run);
    if (tail_ == &run) tail_ = nullptr;
    const Place last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) sift_down(last);
  }

  // A run that is pushed to while it is taken from would otherwise keep
  // every point it ever held.
  [[gnu::noinline]] static void compact(Run& run) {
    run.points.erase(run.points.begin(), run.points.begin() + static_cast<ptrdiff_t>(run.head));
    run.head = 0;
  }

  // The last place, `moving`, rises to where it belongs.
  void sift_up(const Place& moving) {
    Place* h = heap_.data();
    size_t at = heap_.size() - 1;
    while (at > 0) {
      const size_t parent = (at - 1) / 2;
      if (!before(moving, h[parent])) break;
      h[at] = h[parent];
      at = parent;
    }
    h[at] = moving;
  }

  // The top place is replaced by `moving`, which sinks to where it belongs,
  // most often one or two levels among the few runs at work.
  void sift_down(const Place& moving) {
    Place* h = heap_.data();
    const size_t n = heap_.size();
    size_t at = 0;
    for (size_t child = 1; child < n; child = 2 * at + 1) {
      if (child + 1 < n && before(h[child + 1], h[child])) ++child;
      if (!before(h[child], moving)) break;
      h[at] = h[child];
      at = child;
    }
    h[at] = moving;
  }

  std::deque<Run> runs_;      // every run, in use or free; a run never moves
  std::vector<Place> heap_;   // the runs that hold points, as a heap
  std::vector<Run*> free_;    // the runs that hold none
  Run* tail_ = nullptr;       // the run the last push went to, while it holds points
  uint64_t next_order_ = 0;   // the order a push must have to continue that run
  size_t size_ = 0;           // steps waiting
};

}  // namespace kantel
