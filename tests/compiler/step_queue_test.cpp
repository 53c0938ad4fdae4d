// The queue of step runs against the plain binary heap of whole entries it
// stands in for: whatever bursts are pushed (whole, or the short way of a
// burst's later steps, one by one or in groups), however pops are interleaved and whatever comes back
// out of order, the steps come out the same, every field.
#include "compiler/step_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <random>
#include <tuple>
#include <vector>

namespace kantel {
namespace {

struct DueAfter {
  bool operator()(const QueueEntry& a, const QueueEntry& b) const {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
};

using Oracle = std::priority_queue<QueueEntry, std::vector<QueueEntry>, DueAfter>;

auto fields(const QueueEntry& e) {
  return std::make_tuple(e.due, e.order, e.kind, e.value, e.channel, e.origin);
}

void expect_same(const QueueEntry& got, const QueueEntry& want) {
  EXPECT_EQ(fields(got), fields(want));
}

// Pops one entry from both and checks they agree, front first.
QueueEntry pop_both(StepQueue& q, Oracle& oracle) {
  EXPECT_FALSE(q.empty());
  const QueueEntry want = oracle.top();
  oracle.pop();
  EXPECT_EQ(q.front_due(), want.due);
  EXPECT_EQ(q.front_order(), want.order);
  expect_same(q.front(), want);
  const QueueEntry got = q.pop();
  expect_same(got, want);
  EXPECT_EQ(q.size(), oracle.size());
  return got;
}

// What for_each visits is what the oracle holds.
void expect_same_contents(const StepQueue& q, Oracle oracle) {
  std::vector<std::tuple<int64_t, uint64_t, int16_t, int16_t, int16_t, uint32_t>> seen, want;
  q.for_each([&seen](const QueueEntry& e) { seen.push_back(fields(e)); });
  for (; !oracle.empty(); oracle.pop())
    want.push_back(fields(oracle.top()));
  std::sort(seen.begin(), seen.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(seen, want);
}

struct Shape {
  const char* name;
  int bursts;        // bursts pushed, each in order
  int longest;       // steps in the longest burst
  int max_step;      // largest step between steps of a burst (0: all due at once)
  int64_t gap;       // the largest jump within a burst, now and then
  int pops;          // steps taken after each burst, at the most
  int split;         // one step in `split` of a burst changes kind, channel or origin (0 never)
  int come_back;     // one popped step in `come_back` is pushed again, late (0 never)
  bool same_fields;  // every burst has the fields of the first
  bool chained;      // each burst goes on from the last: not due before it
};

// Bursts that overlap in time, ties within and across runs, long runs that
// are taken from while they grow (the compaction of a run), runs broken by a
// change of kind, channel or origin, jumps beyond what a point's time holds,
// and steps taken out and put back with their old order (overdue steps).
const Shape kShapes[] = {
    {"overlapping runs", 400, 40, 12, 0, 30, 0, 0, false, false},
    {"every step due at once", 200, 30, 0, 0, 20, 0, 0, false, false},
    {"one long run taken as it grows", 60, 9000, 3, 0, 8000, 0, 0, true, true},
    {"many short runs, few pops", 3000, 3, 50, 0, 1, 0, 0, false, false},
    {"runs of single steps", 5000, 1, 1, 0, 2, 0, 0, false, false},
    {"bursts broken by their fields", 400, 40, 6, 0, 30, 5, 0, false, false},
    {"jumps beyond a point's reach", 300, 20, 4, int64_t{3} << 31, 15, 0, 0, true, true},
    {"steps that come back late", 400, 30, 5, 0, 25, 7, 4, false, false},
    {"bursts of one kind that begin before the last ends", 400, 20, 6, 0, 10, 0, 0, true, false},
};

TEST(StepQueue, TakesStepsInTheOrderOfAHeapOfWholeEntries) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    std::mt19937 rng(12345);
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    StepQueue q;
    Oracle oracle;
    uint64_t order = 0;
    int64_t clock = 0;
    QueueEntry e{0, 0, 0, 0, 0, 0, 0};
    std::vector<StepQueue::Point> held;  // steps of a group not yet pushed
    int64_t held_from = 0;                // the clock their times count from
    auto flush_held = [&] {
      if (held.empty()) return;
      q.push_next_all(held_from, held.data(), held.size());
      held.clear();
    };
    for (int b = 0; b < s.bursts; ++b) {
      int64_t due = s.chained ? std::max(e.due, clock) : clock + below(64);
      if (!s.same_fields || b == 0)
        e = {due,
             0,
             static_cast<int16_t>(below(9)),
             0,
             0,
             static_cast<int16_t>(below(16)),
             static_cast<uint32_t>(below(1000))};
      const int n = 1 + below(s.longest);
      for (int i = 0; i < n; ++i) {
        e.due = due;
        e.order = order++;
        e.value = static_cast<int16_t>(below(2000) - 1000);
        bool same = i > 0;
        if (s.split && below(s.split) == 0) {
          e.kind = static_cast<int16_t>(below(9));
          e.channel = static_cast<int16_t>(below(16));
          e.origin = static_cast<uint32_t>(below(1000));
          same = false;
        }
        // A step after the first of its burst, with its fields, may come
        // the short way a generator's points take, alone or held with the
        // ones after it and pushed in a group, their times from the
        // group's first.
        const int way = same ? below(3) : 0;
        if (way != 2) flush_held();
        if (way == 2 && !held.empty() &&
            e.due - held_from > std::numeric_limits<int32_t>::max())
          flush_held();
        if (way == 2) {
          if (held.empty()) held_from = e.due;
          held.push_back({static_cast<int32_t>(e.due - held_from), e.value});
        } else if (way == 1) {
          q.push_next(e.due, e.value);
        } else {
          q.push(e);
        }
        oracle.push(e);
        if (s.max_step) due += below(s.max_step + 1);
        if (s.gap && below(8) == 0) due += s.gap;
      }
      flush_held();
      std::vector<QueueEntry> back;
      const int pops = below(s.pops + 1);
      for (int p = 0; p < pops && !oracle.empty(); ++p) {
        clock = oracle.top().due;
        const QueueEntry got = pop_both(q, oracle);
        if (s.come_back && below(s.come_back) == 0) back.push_back(got);
      }
      for (const QueueEntry& late : back) {
        q.push(late);
        oracle.push(late);
      }
      if (b % 50 == 0) expect_same_contents(q, oracle);
      if (::testing::Test::HasFailure()) return;
    }
    while (!oracle.empty())
      pop_both(q, oracle);
    EXPECT_TRUE(q.empty());
  }
}

TEST(StepQueue, AStepDueBeforeItsRunsLastStartsARunOfItsOwn) {
  StepQueue q;
  q.push({10, 0, 2, 1, 0, 0, 0});
  q.push({20, 1, 2, 2, 0, 0, 0});
  q.push({15, 2, 2, 3, 0, 0, 0});  // after the run's first step, before its last
  q.push({5, 3, 2, 4, 0, 0, 0});   // before the first of every run
  std::vector<int16_t> values;
  while (!q.empty())
    values.push_back(q.pop().value);
  EXPECT_EQ(values, (std::vector<int16_t>{4, 1, 3, 2}));
}

TEST(StepQueue, ClearLeavesNothingAndTheQueueWorksOn) {
  StepQueue q;
  for (uint64_t i = 0; i < 100; ++i)
    q.push({static_cast<int64_t>(i % 7), i, 1, 0, 0, 0, 0});
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.size(), 0u);
  int seen = 0;
  q.for_each([&seen](const QueueEntry&) { ++seen; });
  EXPECT_EQ(seen, 0);
  q.push({3, 100, 1, 7, 0, 0, 0});  // the order right after the last push before the clear
  q.push({1, 101, 1, 8, 0, 0, 0});
  EXPECT_EQ(q.pop().value, 8);
  EXPECT_EQ(q.pop().value, 7);
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace kantel
