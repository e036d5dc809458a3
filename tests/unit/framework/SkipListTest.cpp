#include "framework/SkipList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/AllocationHooks.h"

using KOVA::SkipList;
using KOVA::SkipListIterator;
using KOVA::SkipListStorage;

namespace {

// A key and an identity, so that equal keys can be told apart.
struct Item {
  int key;
  int id;
};

// Orders by key, counts its calls and, when armed, throws at the call it was told to.
struct ByKey {
  int64_t* calls;
  int64_t* throwAt;  // the call (counted from the arming) that throws; negative: never

  int operator()(const Item* a, const Item* b, SkipListIterator<Item>* at) const {
    ++*calls;
    if (*throwAt == 0) {
      *throwAt = -1;
      throw std::runtime_error("comparator failed");
    }
    if (*throwAt > 0) --*throwAt;
    // The iterator the list hands over stands on the element compared.
    if (at->Current() != b) throw std::logic_error("the iterator stands elsewhere");
    return (a->key > b->key) - (a->key < b->key);
  }
};

using List = SkipList<Item, SkipListStorage::Pointers, ByKey>;
using CopyList = SkipList<Item, SkipListStorage::Copies, ByKey>;

// A list with its comparator's counters.
template <class L>
struct Counted {
  int64_t calls = 0;
  int64_t throwAt = -1;
  L list;
  explicit Counted(size_t batchSize, bool backLinks = false) : list(ByKey{&calls, &throwAt}, batchSize, backLinks) {}
};

template <class L>
std::vector<const Item*> Walk(const L& list) {
  std::vector<const Item*> out;
  SkipListIterator<Item> it(list);
  for (const Item* e = it.First(); e; e = it.Next()) out.push_back(e);
  return out;
}

std::vector<int> Ids(const std::vector<const Item*>& items) {
  std::vector<int> out;
  for (const Item* e : items) out.push_back(e->id);
  return out;
}

// The reference: a multiset in which an element goes before the ones equal to it (an insert
// hinted at the lower bound goes just before it), with a position of its own.
struct Less {
  bool operator()(const Item* a, const Item* b) const { return a->key < b->key; }
};
struct Oracle {
  std::multiset<Item*, Less> set;
  std::multiset<Item*, Less>::iterator at = set.end();

  Item* Current() const { return at == set.end() ? nullptr : *at; }
  void Insert(Item* e) { at = set.insert(set.lower_bound(e), e); }
  Item* Find(const Item* key) {
    if (set.empty()) return nullptr;
    at = set.lower_bound(const_cast<Item*>(key));
    return Current();
  }
  Item* First() {
    at = set.begin();
    return Current();
  }
  Item* Next() {
    if (at != set.end()) ++at;
    return Current();
  }
  bool RemoveCurrent() {
    if (at == set.end()) return false;
    at = set.erase(at);
    return true;
  }
  bool Remove(const Item* e) {
    for (auto i = set.lower_bound(const_cast<Item*>(e)); i != set.end() && (*i)->key == e->key; ++i) {
      if (*i == e) {
        at = set.erase(i);
        return true;
      }
    }
    return false;
  }
  std::vector<const Item*> Walk() const { return {set.begin(), set.end()}; }
};

TEST(SkipListTest, EqualKeysComeOutNewestFirstAndFindAnswersTheNewest) {
  struct Case {
    const char* name;
    std::vector<Item> inserted;  // in order of insertion
    std::vector<int> walked;     // ids in list order
    int findKey;
    int found;  // id; -1 for none
  };
  const Case cases[] = {
      {"three equal", {{5, 1}, {5, 2}, {5, 3}}, {3, 2, 1}, 5, 3},
      {"equal run between others", {{1, 1}, {9, 2}, {5, 3}, {5, 4}, {5, 5}}, {1, 5, 4, 3, 2}, 5, 5},
      {"equal to the first", {{2, 1}, {4, 2}, {2, 3}}, {3, 1, 2}, 2, 3},
      {"equal to the last", {{2, 1}, {4, 2}, {4, 3}}, {1, 3, 2}, 4, 3},
      {"interleaved runs", {{1, 1}, {2, 2}, {1, 3}, {2, 4}, {1, 5}}, {5, 3, 1, 4, 2}, 2, 4},
      {"find between keys", {{1, 1}, {3, 2}, {3, 3}}, {1, 3, 2}, 2, 3},
      {"find beyond every key", {{1, 1}, {3, 2}}, {1, 2}, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items = c.inserted;
    Counted<List> l(4);
    for (Item& e : items) {
      EXPECT_EQ(l.list.Insert(&e), &e);
      EXPECT_EQ(l.list.Current(), &e);
    }
    EXPECT_EQ(Ids(Walk(l.list)), c.walked);
    const Item key{c.findKey, 0};
    const Item* found = l.list.Find(&key);
    EXPECT_EQ(found ? found->id : -1, c.found);
    EXPECT_EQ(l.list.Current(), found);
  }
}

// Random operations with few distinct keys (long runs of equal ones) on a list that keeps its
// finger, on one sent back to the first element before every search (a cold search), and on the
// reference: all three answer alike at every step.
TEST(SkipListTest, FingerSearchAnswersAsAColdSearchAndTheReference) {
  for (bool backLinks : {false, true}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (backLinks ? " with back links" : ""));
      std::mt19937 random(seed);
      std::deque<Item> items;
      Counted<List> warm(7, backLinks), cold(7, backLinks);
      Oracle oracle;
      auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
      for (int step = 0; step < 4000; ++step) {
        const int op = pick(10);
        if (op < 4) {
          items.push_back({pick(30), step});
          Item* e = &items.back();
          cold.list.First();
          ASSERT_EQ(warm.list.Insert(e), e);
          ASSERT_EQ(cold.list.Insert(e), e);
          oracle.Insert(e);
        } else if (op < 6) {
          const Item key{pick(32) - 1, -1};
          cold.list.First();
          Item* expected = oracle.Find(&key);
          ASSERT_EQ(warm.list.Find(&key), expected);
          ASSERT_EQ(cold.list.Find(&key), expected);
        } else if (op < 8) {
          Item* expected = oracle.Next();
          ASSERT_EQ(warm.list.Next(), expected);
          ASSERT_EQ(cold.list.Next(), expected);
        } else if (op == 8) {
          const bool expected = oracle.RemoveCurrent();
          ASSERT_EQ(warm.list.RemoveCurrent(), expected);
          ASSERT_EQ(cold.list.RemoveCurrent(), expected);
        } else if (!items.empty()) {
          const Item* e = &items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
          const bool expected = oracle.Remove(e);
          if (expected) cold.list.First();  // a failed removal leaves the position where it was
          ASSERT_EQ(warm.list.Remove(e), expected);
          ASSERT_EQ(cold.list.Remove(e), expected);
        }
        if (pick(50) == 0) {
          ASSERT_EQ(warm.list.First(), oracle.First());
          cold.list.First();
        }
        ASSERT_EQ(warm.list.Current(), oracle.Current());
        ASSERT_EQ(cold.list.Current(), oracle.Current());
        ASSERT_EQ(warm.list.Count(), oracle.set.size());
      }
      EXPECT_EQ(Walk(warm.list), oracle.Walk());
      EXPECT_EQ(Walk(cold.list), oracle.Walk());
      if (backLinks) {
        std::vector<const Item*> backward;
        SkipListIterator<Item> it(warm.list);
        for (const Item* e = it.Last(); e; e = it.Previous()) backward.push_back(e);
        const std::vector<const Item*> forward = oracle.Walk();
        EXPECT_EQ(backward, std::vector<const Item*>(forward.rbegin(), forward.rend()));
      }
    }
  }
}

// What the finger is for: keys that mostly increase cost a few comparisons each, keys near the
// last one too, where a search from the first element costs the logarithm of the count.
TEST(SkipListTest, SearchesNearThePositionCostFewComparisons) {
  constexpr int n = 20000;
  std::vector<Item> items(n);
  Counted<List> l(5000);
  std::mt19937 random(7);
  for (int i = 0; i < n; ++i) items[i] = {4 * i + static_cast<int>(random() % 9) - 4, i};
  for (Item& e : items) l.list.Insert(&e);
  EXPECT_LT(static_cast<double>(l.calls) / n, 5.0);

  int64_t warm = 0, cold = 0;
  for (int i = 0; i < 2000; ++i) {
    const Item key{4 * (n / 2 + i), -1};
    l.calls = 0;
    l.list.Find(&key);
    warm += l.calls;
    l.list.First();
    l.calls = 0;
    l.list.Find(&key);
    cold += l.calls;
  }
  EXPECT_LT(warm * 3, cold) << warm << " against " << cold;
}

TEST(SkipListTest, RemovesByElementAmongEqualKeys) {
  struct Case {
    const char* name;
    int removedId;  // -1: an element equal to others but not in the list
    bool removed;
    std::vector<int> left;
    int current;  // id after the removal; -1 for none
  };
  // Walked: 1(k1) 5(k3) 4(k3) 3(k3) 2(k5).
  const Case cases[] = {
      {"first element", 1, true, {5, 4, 3, 2}, 5},
      {"newest of the equal", 5, true, {1, 4, 3, 2}, 4},
      {"middle of the equal", 4, true, {1, 5, 3, 2}, 3},
      {"oldest of the equal", 3, true, {1, 5, 4, 2}, 2},
      {"last element", 2, true, {1, 5, 4, 3}, -1},
      {"not in the list", -1, false, {1, 5, 4, 3, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items = {{1, 1}, {5, 2}, {3, 3}, {3, 4}, {3, 5}};
    Item stranger{3, 99};
    Counted<List> l(2);
    for (Item& e : items) l.list.Insert(&e);
    const Item* target = c.removedId < 0 ? &stranger : &items[static_cast<size_t>(c.removedId - 1)];
    EXPECT_EQ(l.list.Remove(target), c.removed);
    EXPECT_EQ(Ids(Walk(l.list)), c.left);
    EXPECT_EQ(l.list.Count(), c.left.size());
    if (c.removed) {
      EXPECT_EQ(l.list.Current() ? l.list.Current()->id : -1, c.current);
    }
  }
}

TEST(SkipListTest, RemovesByIteratorAndMovesItOn) {
  std::vector<Item> items = {{2, 1}, {2, 2}, {1, 3}, {4, 4}, {2, 5}};
  Counted<List> l(3, true);
  for (Item& e : items) l.list.Insert(&e);
  ASSERT_EQ(Ids(Walk(l.list)), (std::vector<int>{3, 5, 2, 1, 4}));

  // Every other element, walking from the first; the list's position is elsewhere meanwhile.
  l.list.Find(&items[3]);
  SkipListIterator<Item> it(l.list);
  it.First();
  while (it.Current()) {
    EXPECT_TRUE(l.list.Remove(it));
    EXPECT_EQ(l.list.Current(), it.Current());
    it.Next();
  }
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{5, 1}));
  EXPECT_FALSE(l.list.Remove(it));  // standing on none

  // The last one; the iterator then stands on none, and back links still hold.
  EXPECT_EQ(it.First(), &items[4]);
  EXPECT_EQ(it.Next(), &items[0]);
  EXPECT_TRUE(l.list.Remove(it));
  EXPECT_EQ(it.Current(), nullptr);
  EXPECT_EQ(it.Last(), &items[4]);
  EXPECT_EQ(it.Previous(), nullptr);

  // An iterator of another list removes nothing.
  Counted<List> other(3);
  Item lone{2, 7};
  other.list.Insert(&lone);
  SkipListIterator<Item> foreign(other.list);
  EXPECT_FALSE(l.list.Remove(foreign));
  EXPECT_EQ(l.list.Count(), 1u);
  EXPECT_EQ(other.list.Count(), 1u);
}

// A comparator that throws at any call of an insertion, a search or a removal leaves the
// elements, the count, the position and the nodes as they were; the list goes on working as
// the reference does, and as a twin that never met the throw: with the same comparisons, so the
// nodes and the finger are the twin's too. The searches run far from the position, through
// several levels, so that a throw can come in the middle of a descent.
TEST(SkipListTest, AThrowingComparatorLeavesTheListIntactAndUsable) {
  constexpr size_t kBatch = 1024;
  constexpr int kKeys = 200;
  std::mt19937 random(5);
  std::deque<Item> items;
  for (int i = 0; i < 600; ++i) items.push_back({static_cast<int>(random() % kKeys), i});
  Item probe{kKeys - 10, 1000};
  struct Op {
    const char* name;
    std::function<void(List&)> run;
  };
  const Op ops[] = {
      {"insert", [&](List& l) { l.Insert(&probe); }},
      {"find", [&](List& l) { l.Find(&probe); }},
      {"remove", [&](List& l) { l.Remove(&items[17]); }},
  };
  for (const Op& op : ops) {
    for (int64_t k = 0;; ++k) {
      SCOPED_TRACE(testing::Message() << op.name << ", throwing at call " << k);
      Counted<List> l(kBatch), twin(kBatch);
      Oracle oracle;
      for (size_t i = 0; i < items.size(); ++i) {
        l.list.Insert(&items[i]);
        twin.list.Insert(&items[i]);
        oracle.Insert(&items[i]);
      }
      const Item start{5, -1};
      l.list.Find(&start);
      twin.list.Find(&start);
      oracle.Find(&start);
      const std::vector<const Item*> before = Walk(l.list);
      const Item* current = l.list.Current();
      l.throwAt = k;
      bool threw = false;
      try {
        op.run(l.list);
      } catch (const std::runtime_error&) {
        threw = true;
      }
      if (!threw) {
        l.throwAt = -1;
        ASSERT_GT(k, 0) << "no comparison made";
        break;
      }
      EXPECT_EQ(Walk(l.list), before);
      EXPECT_EQ(l.list.Count(), before.size());
      EXPECT_EQ(l.list.Current(), current);
      // Usable: searches and insertions answer as the reference does, and the insertions up to
      // the batch size need no second batch, so no node was lost.
      l.calls = twin.calls = 0;
      for (int i = 0; i < 200; ++i) {
        items.push_back({static_cast<int>(random() % kKeys), 2000 + i});
        Item* e = &items.back();
        if (i % 2) {
          ASSERT_EQ(l.list.Insert(e), e);
          twin.list.Insert(e);
          oracle.Insert(e);
        } else {
          ASSERT_EQ(l.list.Find(e), oracle.Find(e));
          twin.list.Find(e);
        }
        ASSERT_EQ(l.list.Current(), oracle.Current());
        ASSERT_EQ(l.calls, twin.calls);
      }
      EXPECT_EQ(l.list.Capacity(), kBatch);
      EXPECT_EQ(Walk(l.list), oracle.Walk());
      EXPECT_TRUE(l.list.Remove(&items[17]));
      oracle.Remove(&items[17]);
      EXPECT_EQ(Walk(l.list), oracle.Walk());
      l.list.Clear();
      items.resize(600);
    }
  }
}

TEST(SkipListTest, AFailedBatchLeavesTheListAsItWas) {
  std::vector<Item> items(6);
  for (int i = 0; i < 6; ++i) items[i] = {5 - i, i};
  Counted<List> l(3);
  for (int i = 0; i < 3; ++i) l.list.Insert(&items[i]);
  const std::vector<const Item*> before = Walk(l.list);
  bool failed = false;
  {
    vxtest::FailAllocation fail(0);
    try {
      l.list.Insert(&items[3]);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(Walk(l.list), before);
  EXPECT_EQ(l.list.Capacity(), 3u);

  // The batch built afterwards is the one a list that never failed builds: the same
  // comparisons for the same insertions.
  Counted<List> plain(3);
  for (int i = 0; i < 3; ++i) plain.list.Insert(&items[i]);
  l.calls = plain.calls = 0;
  for (int i = 3; i < 6; ++i) {
    l.list.Insert(&items[i]);
    plain.list.Insert(&items[i]);
  }
  EXPECT_EQ(l.calls, plain.calls);
  EXPECT_EQ(Walk(l.list), Walk(plain.list));
}

// Nodes come a batch at a time and are reused; only Clear returns them.
TEST(SkipListTest, GrowsByBatchesAndReusesNodesWithoutAllocating) {
  constexpr size_t kBatch = 5;
  std::vector<Item> items(12);
  for (int i = 0; i < 12; ++i) items[i] = {(i * 7) % 12, i};
  Counted<List> l(kBatch);
  EXPECT_EQ(l.list.Capacity(), 0u);
  for (int i = 0; i < 11; ++i) {
    vxtest::CountAllocations count;
    l.list.Insert(&items[i]);
    EXPECT_EQ(count.Calls(), i % kBatch == 0 ? 1u : 0u) << "insertion " << i;
  }
  EXPECT_EQ(l.list.Capacity(), 3 * kBatch);

  // Emptied by removals and filled again: the freed nodes serve, nothing is allocated.
  while (l.list.First()) l.list.RemoveCurrent();
  EXPECT_EQ(l.list.Capacity(), 3 * kBatch);
  {
    vxtest::CountAllocations count;
    for (int i = 0; i < 11; ++i) l.list.Insert(&items[i]);
    EXPECT_EQ(count.Calls(), 0u);
  }
  EXPECT_EQ(Walk(l.list).size(), 11u);
  EXPECT_EQ(l.list.Capacity(), 3 * kBatch);

  // Clear returns every batch; the list starts over.
  l.list.Clear();
  EXPECT_EQ(l.list.Capacity(), 0u);
  EXPECT_EQ(l.list.Count(), 0u);
  EXPECT_EQ(l.list.Current(), nullptr);
  EXPECT_EQ(l.list.First(), nullptr);
  l.list.Insert(&items[11]);
  EXPECT_EQ(Ids(Walk(l.list)), std::vector<int>{11});
}

// Lists fed the same operations have the same shape, which the comparisons they make show; one
// seed for every list, and no state shared between lists, so two threads get what one gets.
TEST(SkipListThreadsTest, ListsFedAlikeBuildTheSameShapeOnAnyThread) {
  constexpr int n = 3000;
  std::vector<Item> items(n);
  std::mt19937 random(3);
  for (int i = 0; i < n; ++i) items[i] = {static_cast<int>(random() % 1000), i};
  struct Result {
    int64_t calls = 0;
    std::vector<const Item*> walked;
  };
  auto build = [&items](Result* out) {
    Counted<List> l(64);
    for (Item& e : items) l.list.Insert(&e);
    for (int i = 0; i < n; i += 3) l.list.Remove(&items[i]);
    for (int i = 0; i < n; i += 3) l.list.Insert(&items[i]);
    out->calls = l.calls;
    out->walked = Walk(l.list);
  };
  Result alone, a, b;
  build(&alone);
  std::thread first(build, &a), second(build, &b);
  first.join();
  second.join();
  EXPECT_EQ(a.calls, alone.calls);
  EXPECT_EQ(b.calls, alone.calls);
  EXPECT_EQ(a.walked, alone.walked);
  EXPECT_EQ(b.walked, alone.walked);
}

TEST(SkipListTest, EmptyListEdgesMakeNoComparison) {
  Counted<List> l(4, true);
  Item a{1, 1}, b{2, 2}, c{3, 3};
  EXPECT_EQ(l.list.Find(&a), nullptr);
  EXPECT_EQ(l.list.First(), nullptr);
  EXPECT_EQ(l.list.Next(), nullptr);
  EXPECT_EQ(l.list.Current(), nullptr);
  EXPECT_FALSE(l.list.RemoveCurrent());
  EXPECT_FALSE(l.list.Remove(&a));
  SkipListIterator<Item> none(l.list);
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
  EXPECT_FALSE(l.list.Remove(none));
  EXPECT_EQ(l.calls, 0);

  // The first insertion compares nothing; removing the only element empties the list again.
  l.list.Insert(&b);
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(l.list.Current(), &b);
  EXPECT_TRUE(l.list.RemoveCurrent());
  EXPECT_EQ(l.list.Count(), 0u);
  EXPECT_EQ(l.list.Current(), nullptr);
  EXPECT_EQ(l.list.Find(&b), nullptr);
  EXPECT_EQ(l.calls, 0);

  // Past the last element Next answers null and the position stays there: a key beyond every
  // element is appended after one comparison.
  l.list.Insert(&a);
  l.list.Insert(&b);
  l.list.First();
  EXPECT_EQ(l.list.Next(), &b);
  EXPECT_EQ(l.list.Next(), nullptr);
  EXPECT_EQ(l.list.Next(), nullptr);
  l.calls = 0;
  l.list.Insert(&c);
  EXPECT_EQ(l.calls, 1);
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{1, 2, 3}));
  // Without a search the element is linked at the position, unseen.
  Item d{7, 4};
  l.calls = 0;
  EXPECT_EQ(l.list.Next(), nullptr);
  EXPECT_EQ(l.list.Insert(&d, false), &d);
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(l.list.Remove(&d));
  EXPECT_EQ(l.list.Find(&c), &c);
  const Item beyond{9, 0};
  EXPECT_EQ(l.list.Find(&beyond), nullptr);
  EXPECT_EQ(l.list.Current(), nullptr);
  EXPECT_FALSE(l.list.RemoveCurrent());
  EXPECT_EQ(l.list.Count(), 3u);
}

TEST(SkipListTest, WalkingBackwardNeedsBackLinks) {
  Counted<List> l(4);
  Item a{1, 1};
  l.list.Insert(&a);
  SkipListIterator<Item> it(l.list);
  EXPECT_EQ(it.Current(), &a);
  EXPECT_THROW(it.Previous(), KOVA::VxUsageError);
  EXPECT_THROW(it.Last(), KOVA::VxUsageError);
  SkipListIterator<Item> unset;
  EXPECT_EQ(unset.First(), nullptr);
  EXPECT_EQ(unset.Next(), nullptr);
}

// Copies live in the list: the caller's value may change or go, answers point at the copies.
TEST(SkipListTest, CopiesAreTheListsOwn) {
  Counted<CopyList> l(3, true);
  std::vector<const Item*> stored;
  for (int i = 0; i < 8; ++i) {
    Item value{(i * 5) % 4, i};
    const Item* copy = l.list.Insert(&value);
    EXPECT_NE(copy, &value);
    EXPECT_EQ(copy->id, i);
    value.key = 100;  // the copy keeps its key
    stored.push_back(copy);
  }
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{4, 0, 5, 1, 6, 2, 7, 3}));
  const Item key{2, -1};
  EXPECT_EQ(l.list.Find(&key), stored[6]);
  const Item lookalike = *stored[2];  // equal in every byte, but not the list's
  EXPECT_FALSE(l.list.Remove(&lookalike));
  EXPECT_TRUE(l.list.Remove(stored[2]));
  EXPECT_EQ(l.list.Current(), stored[7]);
  // A removed copy's node takes the next value.
  const Item value{2, 20};
  EXPECT_EQ(l.list.Insert(&value), stored[2]);
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{4, 0, 5, 1, 20, 6, 7, 3}));
  // A throwing comparator leaves the copies alone.
  l.throwAt = 0;
  const Item another{1, 30};
  EXPECT_THROW(l.list.Insert(&another), std::runtime_error);
  EXPECT_EQ(Ids(Walk(l.list)), (std::vector<int>{4, 0, 5, 1, 20, 6, 7, 3}));
  EXPECT_EQ(l.list.Capacity(), 9u);
  EXPECT_EQ(l.list.Insert(&another)->id, 30);
  EXPECT_EQ(l.list.Capacity(), 9u);
}

// A plain function serves as the comparator (the default comparator type).
int CompareDoubles(const double* a, const double* b, SkipListIterator<double>*) { return (*a > *b) - (*a < *b); }

TEST(SkipListTest, TakesAPlainFunctionAsComparator) {
  SkipList<double> list(CompareDoubles, 100);
  double values[] = {3.5, -1, 2, 8, 2};
  for (double& v : values) list.Insert(&v);
  std::vector<double*> order;
  SkipListIterator<double> it(list);
  for (double* v = it.First(); v; v = it.Next()) order.push_back(v);
  EXPECT_EQ(order, (std::vector<double*>{&values[1], &values[4], &values[2], &values[0], &values[3]}));
}

}  // namespace
