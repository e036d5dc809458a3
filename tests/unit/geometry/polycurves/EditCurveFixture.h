// Edit polylines built directly from parts for the curve-query and hit-test tests: each part
// from points with the lines builder, or from given segments; the fixture keeps one reference.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "PathQueriesFixture.h"
#include "vexa/segments.h"

namespace vxtest::polycurves {
inline namespace edit_curve_fixture_h {

// The length and part factory answer here as the representation's own do, so the queries
// can be tested whatever else of the representation is in place.
class BuiltPolyline : public KOVA::EditPolyline {
 public:
  BuiltPolyline() : EditPolyline(static_cast<IUnknown*>(nullptr)) {}
  ~BuiltPolyline() override {
    for (LONG i = 0; i < m_parts.Count(); ++i) m_parts[i]->Release();
    m_parts.RemoveAll();
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = nullptr;
  }
  // The reference whose tolerances the queries use (one reference taken here).
  void UseReference(ISpatialReference* sr) {
    sr->AddRef();
    m_spatialReference = sr;
  }
  void UpdateLength() override {
    double sum = 0.0;
    for (LONG i = 0; i < m_parts.Count(); ++i) {
      double length = 0.0;
      m_parts[i]->get_Length(&length);
      sum += length;
    }
    m_length = sum;
  }
  // Not asked by the queries under test.
  HRESULT get_MMin(double*) override { return E_NOTIMPL; }
  HRESULT get_MMax(double*) override { return E_NOTIMPL; }
  HRESULT MultiplyMs(double) override { return E_NOTIMPL; }
  HRESULT OffsetMs(double) override { return E_NOTIMPL; }
  IPath* CreatePart() override { return static_cast<IPath*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))); }

  // A part through the points (one point: a one-point part; none: an empty part).
  void AddLines(const std::vector<WKSPoint>& points, const std::vector<double>* zs = nullptr) {
    auto* part = new KOVA::Path(static_cast<IUnknown*>(nullptr));
    if (!points.empty()) {
      EXPECT_EQ(part->BuildLines(static_cast<LONG>(points.size()), points.data(), zs ? zs->data() : nullptr, nullptr,
                                 nullptr, zs ? 128 : 0, nullptr),
                S_OK);
    }
    m_parts.Insert(static_cast<IPath*>(part));
    if (zs) m_awareness |= 128;
  }
  // A part of the given segments (their references are taken).
  void AddSegments(const std::vector<ISegment*>& segments) {
    auto* part = new KOVA::Path(static_cast<IUnknown*>(nullptr));
    std::vector<ISegment*> v(segments);
    EXPECT_EQ(static_cast<ISegmentCollection*>(part)->AddSegments(static_cast<LONG>(v.size()), v.data()), S_OK);
    for (ISegment* s : segments) s->Release();
    m_parts.Insert(static_cast<IPath*>(part));
  }
};

struct Held {
  BuiltPolyline* poly = new BuiltPolyline;
  Held() = default;
  Held(std::initializer_list<std::vector<WKSPoint>> parts) {
    for (const auto& p : parts) poly->AddLines(p);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { poly->Release(); }
  BuiltPolyline* operator->() const { return poly; }
};

// The two ends of a line.
inline void LineEnds(ILine* line, WKSPoint* from, WKSPoint* to) {
  KOVA::Point a(static_cast<IUnknown*>(nullptr)), b(static_cast<IUnknown*>(nullptr));
  line->QueryFromPoint(&a);
  line->QueryToPoint(&b);
  static_cast<IPoint*>(&a)->QueryCoords(&from->X, &from->Y);
  static_cast<IPoint*>(&b)->QueryCoords(&to->X, &to->Y);
}

// Points held by one reference, as the path query tests hold theirs.
using Pt = vxtest::polycurves::HeldPt;

}  // namespace edit_curve_fixture_h
}  // namespace vxtest::polycurves
