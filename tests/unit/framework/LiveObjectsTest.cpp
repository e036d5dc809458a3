// The live-object count that DllCanUnloadNow reads: each thread counts what it makes and what it
// destroys, an ended thread's counts are folded into the process's, and a reader summing while
// threads run never sees fewer objects than those that live through its reading.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "TestObjects.h"

using KOVA::vxLiveObjects;

namespace {

// Objects handed from the threads that make them to the thread that releases them.
class Handover {
 public:
  void Put(Widget* w) {
    {
      std::scoped_lock lock(m_lock);
      m_items.push_back(w);
    }
    m_ready.notify_one();
  }
  // The next object; null once Close was called and nothing is left.
  Widget* Take() {
    std::unique_lock lock(m_lock);
    m_ready.wait(lock, [&] { return !m_items.empty() || m_closed; });
    if (m_items.empty()) return nullptr;
    Widget* w = m_items.front();
    m_items.pop_front();
    return w;
  }
  void Close() {
    {
      std::scoped_lock lock(m_lock);
      m_closed = true;
    }
    m_ready.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<Widget*> m_items;
  bool m_closed = false;
};

std::vector<Widget*> MakeWidgets(int n) {
  std::vector<Widget*> made;
  for (int i = 0; i < n; ++i) made.push_back(new Widget(nullptr));
  return made;
}

void ReleaseAll(const std::vector<Widget*>& widgets) {
  for (Widget* w : widgets) w->Release();
}

TEST(LiveObjectsAcrossThreads, ObjectsCountWhereverTheyAreMadeAndReleased) {
  const LONG before = vxLiveObjects();
  // Made on a thread that ends while they live: its counts are folded, the objects still count.
  std::vector<Widget*> fromEnded;
  std::thread([&] { fromEnded = MakeWidgets(100); }).join();
  EXPECT_EQ(vxLiveObjects(), before + 100);
  // Released on another thread than their own, which also ends.
  std::thread([&] { ReleaseAll(fromEnded); }).join();
  EXPECT_EQ(vxLiveObjects(), before);

  // Made here, released on a thread: this thread's count stays above, the other's below.
  std::vector<Widget*> fromHere = MakeWidgets(40);
  EXPECT_EQ(vxLiveObjects(), before + 40);
  std::thread([&] { ReleaseAll(fromHere); }).join();
  EXPECT_EQ(vxLiveObjects(), before);
}

// Producers make objects that one consumer releases, so every producer's own count only grows
// and the consumer's only falls; producers end and new ones start while a reader sums. The
// objects held here live through every reading: no reading may come out below them.
TEST(LiveObjectsAcrossThreads, ConcurrentReadingNeverFallsBelowTheObjectsLivingThroughout) {
  std::vector<Widget*> held = MakeWidgets(3);
  const LONG floor = vxLiveObjects();
  Handover handover;
  std::thread consumer([&] {
    while (Widget* w = handover.Take()) w->Release();
  });
  std::atomic<bool> producing{true};
  std::atomic<LONG> lowest{floor};
  std::thread reader([&] {
    while (producing.load()) {
      LONG n = vxLiveObjects();
      if (n < lowest.load()) lowest.store(n);
    }
  });
  constexpr int c_rounds = 20, c_producers = 4, c_objects = 500;
  for (int round = 0; round < c_rounds; ++round) {
    std::vector<std::thread> producers;
    for (int p = 0; p < c_producers; ++p)
      producers.emplace_back([&] {
        for (int i = 0; i < c_objects; ++i) handover.Put(new Widget(nullptr));
      });
    for (std::thread& t : producers) t.join();
  }
  handover.Close();
  consumer.join();
  producing.store(false);
  reader.join();
  EXPECT_GE(lowest.load(), floor);
  EXPECT_EQ(vxLiveObjects(), floor);
  ReleaseAll(held);
  EXPECT_EQ(vxLiveObjects(), floor - 3);
}

}  // namespace
