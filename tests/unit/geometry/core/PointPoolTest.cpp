// The per-thread pool behind point objects: released points' blocks serve the next points of
// the same thread, a point may be released on another thread than the one that made it, and
// an ending thread leaves no block behind (LSan in the sanitizer build, TSan in its stage).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointPool.h"

namespace {

using KOVA::Point;
namespace PointPool = KOVA::PointPool;

IPoint* NewPoint(double x) { return static_cast<IPoint*>(new Point(WKSPoint{x, 2 * x}, nullptr)); }

}  // namespace

TEST(PointPool, ReleasedPointsServeTheNextOnes) {
  PointPool::Trim();
  std::vector<IPoint*> points;
  for (int i = 0; i < 100; ++i) points.push_back(NewPoint(i));
  for (IPoint* p : points) p->Release();
  EXPECT_EQ(PointPool::CachedBlocks(), 100u);
  // The new points take the released blocks and are whole points of their own.
  for (int i = 0; i < 100; ++i) {
    points[static_cast<size_t>(i)] = NewPoint(-i);
    double x = 0, y = 0;
    ASSERT_EQ(points[static_cast<size_t>(i)]->QueryCoords(&x, &y), S_OK);
    EXPECT_EQ(x, -i);
    EXPECT_EQ(y, -2 * i);
  }
  EXPECT_EQ(PointPool::CachedBlocks(), 0u);
  for (IPoint* p : points) p->Release();
  PointPool::Trim();
  EXPECT_EQ(PointPool::CachedBlocks(), 0u);
  // Blocks of other sizes never enter the list.
  void* other = PointPool::Allocate(sizeof(Point) + 8);
  ASSERT_NE(other, nullptr);
  PointPool::Free(other, sizeof(Point) + 8);
  EXPECT_EQ(PointPool::CachedBlocks(), 0u);
}

// Points made on each thread, among them a multipoint's, are released on the next thread;
// every thread then ends holding blocks in its list.
TEST(PointPoolThreads, PointsReleasedOnAnotherThreadAndThreadEnd) {
  constexpr int c_Threads = 8;
  constexpr int c_Points = 500;
  std::vector<std::vector<IPoint*>> made(c_Threads);
  std::vector<KOVA::Multipoint*> multipoints(c_Threads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_Threads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < c_Points; ++i) made[static_cast<size_t>(t)].push_back(NewPoint(i));
      std::vector<WKSPoint> xy(c_Points, WKSPoint{1, 2});
      multipoints[static_cast<size_t>(t)] = new KOVA::Multipoint(c_Points, xy.data());
    });
  }
  for (std::thread& th : threads) th.join();
  threads.clear();
  for (int t = 0; t < c_Threads; ++t) {
    threads.emplace_back([&, t] {
      const size_t from = static_cast<size_t>((t + 1) % c_Threads);
      for (IPoint* p : made[from]) p->Release();
      multipoints[from]->Release();
      EXPECT_GT(PointPool::CachedBlocks(), 0u);
      // Points made here now come from the blocks of the other thread's points.
      for (int i = 0; i < c_Points; ++i) NewPoint(i)->Release();
    });
  }
  for (std::thread& th : threads) th.join();
}
