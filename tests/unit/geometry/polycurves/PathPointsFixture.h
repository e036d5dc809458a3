// Paths for the vertex and end-point tests, built from coordinates and held with their one
// reference, with the few looks inside that the tests need.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"

namespace vxtest::polycurves {
inline namespace path_points_fixture_h {

// A path whose record the test reaches, and which answers its Z awareness from that record
// (the one thing the end tests ask of awareness).
class ProbePath : public KOVA::Path {
 public:
  ProbePath() : Path(static_cast<IUnknown*>(nullptr)) {}
  HRESULT get_ZAware(VARIANT_BOOL* aware) override {
    *aware = (Awareness() & kovaAttrZ) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  uint16_t& Flags() { return m_flags; }
  KOVA::PathAttributeState* Record() { return m_attributes; }
  // Takes a segment as it is, with a reference of its own.
  void Append(ISegment* s) {
    AppendSegment(s);
    InvalThis(KOVA::geometryInvalAll);
  }
};

struct HeldPath {
  ProbePath* p = new ProbePath;
  HeldPath() = default;
  // Lines through the points (a single point makes a one-point path), aware of `flags`.
  explicit HeldPath(const std::vector<WKSPoint>& points, uint8_t flags = 0, const std::vector<double>& zs = {},
                    ISpatialReference* sr = nullptr) {
    EXPECT_EQ(p->BuildLines(static_cast<LONG>(points.size()), points.data(), zs.empty() ? nullptr : zs.data(),
                            nullptr, nullptr, flags, sr),
              S_OK);
  }
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;
  ~HeldPath() { static_cast<IPath*>(p)->Release(); }
  ProbePath* operator->() const { return p; }
  IPointCollection4* pc() const { return p; }
  IPath* path() const { return p; }
};

// Points handed to the path, each held with its one reference.
struct HeldPoints {
  std::vector<IPoint*> points;
  explicit HeldPoints(std::initializer_list<WKSPoint> xy) {
    for (const WKSPoint& q : xy) points.push_back(static_cast<IPoint*>(new KOVA::Point(q, nullptr)));
  }
  HeldPoints(const HeldPoints&) = delete;
  HeldPoints& operator=(const HeldPoints&) = delete;
  ~HeldPoints() {
    for (IPoint* q : points) q->Release();
  }
  IPoint** data() { return points.empty() ? nullptr : points.data(); }
  LONG size() const { return static_cast<LONG>(points.size()); }
  IPoint* operator[](size_t i) const { return points[i]; }
};

inline std::vector<WKSPoint> Vertices(IPointCollection4* pc) {
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> v(static_cast<size_t>(n));
  if (n > 0) {
    EXPECT_EQ(pc->QueryWKSPoints(0, n, v.data()), S_OK);
  }
  return v;
}

inline LONG Segments(IPath* path) {
  KOVA::ComPtr<ISegmentCollection> sc;
  sc.QueryFrom(path);
  LONG n = -1;
  sc->get_SegmentCount(&n);
  return n;
}

inline KOVA::ComPtr<ISegment> SegmentOf(IPath* path, LONG i) {
  KOVA::ComPtr<ISegmentCollection> sc;
  sc.QueryFrom(path);
  KOVA::ComPtr<ISegment> s;
  EXPECT_EQ(sc->get_Segment(i, s.Address()), S_OK);
  return s;
}

inline kovaGeometryType KindOf(IPath* path, LONG i) {
  kovaGeometryType t = kovaGeometryNull;
  SegmentOf(path, i)->get_GeometryType(&t);
  return t;
}

inline bool Same(const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
  return true;
}

inline ::testing::AssertionResult HasVertices(IPointCollection4* pc, const std::vector<WKSPoint>& want) {
  std::vector<WKSPoint> got = Vertices(pc);
  if (Same(got, want)) return ::testing::AssertionSuccess();
  auto text = [](const std::vector<WKSPoint>& v) {
    std::string s;
    for (const WKSPoint& q : v) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
    return s;
  };
  return ::testing::AssertionFailure() << "vertices " << text(got) << ", expected " << text(want);
}

// The Z of vertex i, NaN when it has none.
inline double ZAt(IPointCollection4* pc, LONG i) {
  KOVA::Point q(static_cast<IUnknown*>(nullptr));
  EXPECT_EQ(pc->QueryPoint(i, &q), S_OK);
  double z = std::nan("");
  q.get_VertexAttribute(kovaAttrZ, &z);
  return z;
}

}  // namespace path_points_fixture_h
}  // namespace vxtest::polycurves
