// The queue of runs against the plain binary heap it stands in for: whatever
// runs are pushed and however pops are interleaved, the entries come out in
// the same order.
#include "compiler/run_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <random>
#include <vector>

namespace kantel {
namespace {

struct Item {
  int64_t due;
  uint64_t order;
};

struct ItemBefore {
  bool operator()(const Item& a, const Item& b) const {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  }
};

struct ItemAfter {
  bool operator()(const Item& a, const Item& b) const { return ItemBefore{}(b, a); }
};

using Oracle = std::priority_queue<Item, std::vector<Item>, ItemAfter>;

// Pops one entry from both and checks they agree.
void pop_both(RunQueue<Item, ItemBefore>& q, Oracle& oracle) {
  ASSERT_FALSE(q.empty());
  Item want = oracle.top();
  oracle.pop();
  Item got = q.pop();
  ASSERT_EQ(got.due, want.due);
  ASSERT_EQ(got.order, want.order);
  ASSERT_EQ(q.size(), oracle.size());
}

struct Shape {
  const char* name;
  int bursts;     // runs pushed, each in order
  int longest;    // entries in the longest run
  int max_step;   // largest step between entries of a run (0: all due at once)
  int pops;       // entries taken after each burst, at the most
};

// Bursts that overlap in time, ties within and across runs, long runs that
// are taken from while they grow (the compaction of a run), and runs that
// start before, within and after the ones waiting.
const Shape kShapes[] = {
    {"overlapping runs", 400, 40, 12, 30},
    {"every entry due at once", 200, 30, 0, 20},
    {"one long run taken as it grows", 60, 9000, 3, 8000},
    {"many short runs, few pops", 3000, 3, 50, 1},
    {"runs of single entries", 5000, 1, 1, 2},
};

TEST(RunQueue, TakesEntriesInTheOrderOfAHeap) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    std::mt19937 rng(12345);
    RunQueue<Item, ItemBefore> q;
    Oracle oracle;
    uint64_t order = 0;
    int64_t clock = 0;
    for (int b = 0; b < s.bursts; ++b) {
      int64_t due = clock + static_cast<int64_t>(rng() % 64);
      int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(s.longest));
      for (int i = 0; i < n; ++i) {
        Item it{due, order++};
        q.push(it);
        oracle.push(it);
        if (s.max_step) due += static_cast<int64_t>(rng() % static_cast<unsigned>(s.max_step + 1));
      }
      int pops = static_cast<int>(rng() % static_cast<unsigned>(s.pops + 1));
      for (int p = 0; p < pops && !oracle.empty(); ++p) {
        clock = oracle.top().due;
        pop_both(q, oracle);
      }
    }
    while (!oracle.empty())
      pop_both(q, oracle);
    EXPECT_TRUE(q.empty());
  }
}

TEST(RunQueue, AnEntryPushedOutOfOrderStartsARunOfItsOwn) {
  RunQueue<Item, ItemBefore> q;
  q.push({10, 0});
  q.push({20, 1});
  q.push({5, 2});  // earlier than the run's last entry
  q.push({15, 3});
  std::vector<uint64_t> orders;
  while (!q.empty())
    orders.push_back(q.pop().order);
  EXPECT_EQ(orders, (std::vector<uint64_t>{2, 0, 3, 1}));
}

TEST(RunQueue, ClearLeavesNothingAndTheQueueWorksOn) {
  RunQueue<Item, ItemBefore> q;
  for (uint64_t i = 0; i < 100; ++i)
    q.push({static_cast<int64_t>(i % 7), i});
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.size(), 0u);
  int seen = 0;
  q.for_each([&seen](const Item&) { ++seen; });
  EXPECT_EQ(seen, 0);
  q.push({3, 1});
  q.push({1, 2});
  EXPECT_EQ(q.pop().order, 2u);
  EXPECT_EQ(q.pop().order, 1u);
}

}  // namespace
}  // namespace kantel
