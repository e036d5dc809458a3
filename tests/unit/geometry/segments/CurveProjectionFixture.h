// What the curve projection tests share: fake systems whose arithmetic is PROJ's, PROJ run on
// the tests' own points, and the thread's four projection working values, which every
// operation must leave as it found them.
#pragma once

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "client/GeometryProjectionFakes.h"
#include "framework/ThreadGlobals.h"

namespace vxtest::segments {
inline namespace curve_projection_fixture_h {

using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

// A geographic system and a projected one over it, each with its one reference.
struct Systems {
  FakeGCS* gcs;
  FakePCS* pcs;
  explicit Systems(const char* projected = "EPSG:32633", double centralLongitude = 15)
      : gcs(new FakeGCS()), pcs(new FakePCS(projected, 1, gcs)) {
    pcs->centralLongitude = centralLongitude;
  }
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;
  ~Systems() {
    pcs->Release();
    gcs->Release();
  }
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(pcs); }
};

// PROJ on a copy of the points, in the fake's direction.
inline std::vector<WKSPoint> Proj(FakePCS* pcs, PJ_DIRECTION direction, std::vector<WKSPoint> p) {
  proj_trans_generic(pcs->Operation(), direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint),
                     p.size(), nullptr, 0, 0, nullptr, 0, 0);
  return p;
}
inline WKSPoint Proj(FakePCS* pcs, PJ_DIRECTION direction, WKSPoint p) {
  return Proj(pcs, direction, std::vector{p})[0];
}

// The thread's projection working values, compared bit for bit (NaN equals NaN).
struct ThreadValues {
  double halfTurn, tolerance, left;
  bool nearPole;
  static ThreadValues Now() {
    const KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    return {g->gcsHalfTurn, g->gcsAngleTolerance, g->projectionLongitudeShift, g->projectionNearPole};
  }
  bool operator==(const ThreadValues& o) const {
    return std::memcmp(&halfTurn, &o.halfTurn, sizeof(double)) == 0 &&
           std::memcmp(&tolerance, &o.tolerance, sizeof(double)) == 0 &&
           std::memcmp(&left, &o.left, sizeof(double)) == 0 && nearPole == o.nearPole;
  }
};

// Checks on destruction that the thread's values are what they were at construction.
class ExpectThreadValuesKept {
 public:
  ExpectThreadValuesKept() : m_before(ThreadValues::Now()) {}
  ~ExpectThreadValuesKept() {
    EXPECT_TRUE(ThreadValues::Now() == m_before) << "the thread's projection values changed";
  }
  ExpectThreadValuesKept(const ExpectThreadValuesKept&) = delete;
  ExpectThreadValuesKept& operator=(const ExpectThreadValuesKept&) = delete;

 private:
  ThreadValues m_before;
};

// Whether the segment holds sr (none when sr is null), compared as objects.
template <class S>
bool Holds(S* segment, ISpatialReference* sr) {
  KOVA::ComPtr<IUnknown> held, wanted;
  if (segment->SpatialReference()) held.QueryFrom(segment->SpatialReference());
  if (sr) wanted.QueryFrom(sr);
  return held.Get() == wanted.Get();
}

inline bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
inline double Distance(const WKSPoint& a, const WKSPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace curve_projection_fixture_h
}  // namespace vxtest::segments
