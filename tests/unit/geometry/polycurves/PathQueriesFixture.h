// Paths for the query and smoothing tests: built from points with the lines builder, with
// curves put in through the segment array, and held by one reference.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "vexa/segments.h"

namespace vxtest::polycurves {
inline namespace path_queries_fixture_h {

// A path whose closure and from point answer even where the path's own forms are not there
// yet; where they are, theirs stand.
class QueriedPath : public KOVA::Path {
 public:
  QueriedPath() : Path(static_cast<IUnknown*>(nullptr)) {}

  HRESULT get_IsClosed(VARIANT_BOOL* closed) override {
    HRESULT hr = Path::get_IsClosed(closed);
    if (hr != E_NOTIMPL) return hr;
    *closed = VARIANT_FALSE;
    if (SegmentCount() == 0) return S_OK;
    WKSPoint a{}, b{};
    SegmentAt(0)->QueryWKSFromPoint(&a);
    SegmentAt(SegmentCount() - 1)->QueryWKSToPoint(&b);
    *closed = a.X == b.X && a.Y == b.Y ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT QueryFromPoint(IPoint* from) override {
    HRESULT hr = Path::QueryFromPoint(from);
    if (hr != E_NOTIMPL) return hr;
    if (SegmentCount()) return SegmentAt(0)->QueryFromPoint(from);
    double x = 0, y = 0;
    m_point.QueryCoords(&x, &y);
    return from->PutCoords(x, y);
  }

  // Takes the caller's reference on the segment.
  void Append(ISegment* segment) {
    AppendSegment(segment);
    segment->Release();
    InvalThis(KOVA::geometryInvalAll);
  }
  void SetSegment(LONG i, ISegment* segment) {
    PathBase::SetSegment(i, segment);
    segment->Release();
    InvalThis(KOVA::geometryInvalAll);
  }
};

struct HeldPath {
  QueriedPath* path = new QueriedPath;
  HeldPath() = default;
  HeldPath(std::initializer_list<WKSPoint> points, const double* zs = nullptr, uint8_t awareness = 0) {
    std::vector<WKSPoint> v(points);
    EXPECT_EQ(path->BuildLines(static_cast<LONG>(v.size()), v.data(), zs, nullptr, nullptr, awareness, nullptr),
              S_OK);
  }
  explicit HeldPath(const std::vector<WKSPoint>& v) {
    EXPECT_EQ(path->BuildLines(static_cast<LONG>(v.size()), v.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  }
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;
  ~HeldPath() { static_cast<IPath*>(path)->Release(); }
  QueriedPath* operator->() const { return path; }
  IPath* i() const { return path; }
};

struct HeldPt {
  KOVA::Point* p;
  HeldPt() : p(new KOVA::Point(static_cast<IUnknown*>(nullptr))) {}
  HeldPt(double x, double y) : p(new KOVA::Point(x, y, nullptr)) {}
  HeldPt(const HeldPt&) = delete;
  HeldPt& operator=(const HeldPt&) = delete;
  ~HeldPt() { static_cast<IPoint*>(p)->Release(); }
  IPoint* i() const { return p; }
  WKSPoint xy() const {
    WKSPoint c{};
    static_cast<IPoint*>(p)->QueryCoords(&c.X, &c.Y);
    return c;
  }
  bool empty() const {
    VARIANT_BOOL e = VARIANT_FALSE;
    static_cast<IPoint*>(p)->get_IsEmpty(&e);
    return e != 0;
  }
};

inline void ExpectNear(const WKSPoint& got, const WKSPoint& want, double eps = 1e-9) {
  EXPECT_NEAR(got.X, want.X, eps);
  EXPECT_NEAR(got.Y, want.Y, eps);
}

}  // namespace path_queries_fixture_h
}  // namespace vxtest::polycurves
