// Transformations built on the stack, as the library's own code builds them, on eight threads at
// once: each instance belongs to its thread, and nothing they touch is shared.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "geometry3d/transformations/AffineTransformation2D.h"
#include "geometry3d/transformations/ProjectiveTransformation2D.h"

namespace {

using KOVA::AffineTransformation2D;
using KOVA::ProjectiveTransformation2D;

TEST(TransformationStackThreads, StackInstancesOnEightThreadsKeepTheirOwnResults) {
  constexpr int c_threads = 8;
  // One counter per thread, sized before any thread starts: the elements never move, and writes to
  // different elements do not race.
  std::vector<int> wrong(c_threads, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < c_threads; ++k) {
    // k is copied because the loop goes on changing it while the thread runs.
    threads.emplace_back([k, &wrong] {
      for (int round = 0; round < 200; ++round) {
        AffineTransformation2D t(nullptr);
        // The move depends on thread and round, so a result leaking in from another thread would
        // differ.
        t.Move(k, round);
        t.Rotate(0.25 * k);
        WKSPoint from[3] = {{0, 0}, {1, 0}, {0, 1}};
        WKSPoint to[3];
        double xy[6] = {0, 0, 1, 0, 0, 1};
        // Input and output are the same array, so the transform runs in place.
        t.TransformPointsFF(kovaTransformForward, 3, xy, xy);
        for (int i = 0; i < 3; ++i) to[i] = {xy[2 * i], xy[2 * i + 1]};
        AffineTransformation2D fit(nullptr);
        if (fit.DefineFromControlPointsEx(3, from, to) != S_OK) ++wrong[k];
        // to[1] is the image of (1, 0), which the reverse of the fitted map must return.
        double back[2] = {to[1].X, to[1].Y};
        fit.TransformPointsFF(kovaTransformReverse, 1, back, back);
        if (std::fabs(back[0] - 1) > 1e-9 || std::fabs(back[1]) > 1e-9) ++wrong[k];

        ProjectiveTransformation2D p(nullptr);
        WKSPoint a[5] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 4}};
        WKSPoint b[5];
        for (int i = 0; i < 5; ++i) {
          // d runs from 1 to 1.07, so no division by zero; for k = 0 the map is affine.
          const double d = 1 + 0.001 * k * a[i].X;
          // With k = 2 and round = 3, (5, 4) has d = 1.01 and maps to (12 / 1.01, 7 / 1.01).
          b[i] = {(2 * a[i].X + k) / d, (a[i].Y + round) / d};
        }
        if (p.DefineFromControlPointsEx(5, a, b) != S_OK) ++wrong[k];
        double q[2] = {b[4].X, b[4].Y};
        p.TransformPointsFF(kovaTransformReverse, 1, q, q);
        if (std::fabs(q[0] - 5) > 1e-6 || std::fabs(q[1] - 4) > 1e-6) ++wrong[k];
      }
    });
  }
  // Joining makes the counters' final values visible here, and a thread destroyed while still
  // joinable would end the process.
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < c_threads; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

}  // namespace
