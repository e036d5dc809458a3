// The 3D transformation built on each thread's stack, as the geometries build it: eight threads
// compose, fit and apply their own at once, and each gets the answers one thread alone gets.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry3d/primitives/Vector3D.h"
#include "geometry3d/transformations/AffineTransformation3D.h"

namespace {

using KOVA::AffineTransformation3D;
using KOVA::Vector3D;

// One thread's work: a composed map, its inverse, a fit to its own images and a point turned
// through a stack transformation; the largest error against the closed forms.
double Work(int seed) {
  double worst = 0;
  for (int k = 0; k < 200; ++k) {
    const double a = 0.01 * (seed * 200 + k);
    AffineTransformation3D t(nullptr);
    Vector3D axis(1, 2, 3 + seed), move(seed, -k, 1);
    t.Scale(2, 3, 4);
    t.Rotate(a, &axis);
    t.Translate(&move);
    WKSPointZ from[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}, to[5];
    t.Transform(5, from, to);
    WKSPointZ back[5];
    t.TransformPointsFF(kovaTransformReverse, 5, &to[0].X, &back[0].X);
    AffineTransformation3D fit(nullptr);
    if (fit.DefineFromControlPointsEx(5, from, to) != S_OK) return 1e300;
    WKSPointZ again[5];
    fit.Transform(5, from, again);
    for (int i = 0; i < 5; ++i) {
      worst = std::fmax(worst, std::hypot(back[i].X - from[i].X, back[i].Y - from[i].Y, back[i].Z - from[i].Z));
      worst = std::fmax(worst, std::hypot(again[i].X - to[i].X, again[i].Y - to[i].Y, again[i].Z - to[i].Z));
    }
    KOVA::Point p(1, 0, nullptr);
    p.put_ZAware(VARIANT_TRUE);
    p.put_Z(0);
    Vector3D z(0, 0, 1);
    p.RotateVector3D(&z, a);
    double x = 0, y = 0;
    p.QueryCoords(&x, &y);
    worst = std::fmax(worst, std::hypot(x - std::cos(a), y - std::sin(a)));
  }
  return worst;
}

TEST(Transform3DThreads, StackInstancesOnEightThreads) {
  std::vector<double> worst(8, 1e300);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&worst, i] { worst[static_cast<size_t>(i)] = Work(i); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_LT(worst[static_cast<size_t>(i)], 1e-9) << "thread " << i;
    // The same work alone gives the same answers.
    EXPECT_EQ(worst[static_cast<size_t>(i)], Work(i)) << "thread " << i;
  }
}

}  // namespace
