// Densifying a part of curve records writes line records: no line object per piece (objects and
// allocations counted), and the vertices are the ones each curve's own Densify gives its lines,
// bit for bit, for every curve kind and each way of densifying (by length, within a deviation,
// by angle).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/AllocationHooks.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "support/ObjectCounts.h"
#include "vexa/polycurve.h"

namespace {

using KOVA::Arc;
using KOVA::BezierCurve;
using KOVA::EllipticArc;

constexpr LONG kCurves = 10000;
constexpr LONG kCurvePieceLimit = 12000;  // the densifier's room for one curve within a deviation

enum class Kind { Bezier, Arc, Elliptic };

// Curve i of a chain along x, each 10 wide, their shapes varying a little from one to the next.
ComPtr<ISegment> CurveAt(Kind kind, LONG i) {
  const double x = 10.0 * i, bulge = 3 + (i % 5) * 0.5;
  ISegment* s = nullptr;
  switch (kind) {
    case Kind::Bezier: {
      const WKSPoint p[4] = {{x, 0}, {x + 2, 2 * bulge}, {x + 7, bulge}, {x + 10, 0}};
      s = static_cast<ITopologicalSegment2*>(new BezierCurve(3, p, nullptr));
      break;
    }
    case Kind::Arc:
      s = static_cast<ITopologicalSegment2*>(
          new Arc(WKSPoint{x + 5, -bulge}, WKSPoint{x, 0}, WKSPoint{x + 10, 0}, false, nullptr));
      break;
    case Kind::Elliptic:
      s = static_cast<ITopologicalSegment2*>(new EllipticArc(WKSPoint{x + 5, 0}, WKSPoint{x, 0}, WKSPoint{x + 10, 0},
                                                             0, 0.2 + (i % 5) * 0.1, false, nullptr));
      break;
  }
  ComPtr<ISegment> held;
  held.Attach(s);
  return held;
}

// A polyline of one part, the chain of curves, as records: the part built from the objects, then
// copied (a copy of the library's own path holds its curves by value).
ComPtr<IPolycurve> Chain(Kind kind) {
  ComPtr<ISegmentCollection> path;
  path.Attach(static_cast<ISegmentCollection*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))));
  std::vector<ComPtr<ISegment>> curves;
  std::vector<ISegment*> raw;
  for (LONG i = 0; i < kCurves; ++i) {
    curves.push_back(CurveAt(kind, i));
    raw.push_back(curves.back().Get());
  }
  EXPECT_EQ(path->AddSegments(kCurves, raw.data()), S_OK);
  ComPtr<IGeometryCollection> polyline;
  polyline.Attach(static_cast<IGeometryCollection*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
  ComPtr<IGeometry> part;
  EXPECT_EQ(path->QueryInterface(IID_IGeometry, part.VoidAddress()), S_OK);
  EXPECT_EQ(polyline->AddGeometry(part.Get(), nullptr, nullptr), S_OK);
  ComPtr<IClone> clone, copy;
  EXPECT_EQ(polyline->QueryInterface(IID_IClone, clone.VoidAddress()), S_OK);
  EXPECT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<IPolycurve> records;
  EXPECT_EQ(copy->QueryInterface(IID_IPolycurve, records.VoidAddress()), S_OK);
  return records;
}

std::vector<WKSPoint> PointsOf(IPolycurve* poly) {
  ComPtr<IPointCollection> points;
  EXPECT_EQ(poly->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> p(static_cast<size_t>(n));
  if (n > 0) {
    EXPECT_EQ(points->QueryWKSPoints(0, n, p.data()), S_OK);
  }
  return p;
}

// The vertices each curve's own Densify gives, under the tolerance the polyline's densification
// puts in force, with the room it gives: a piece count by length, or the curve limit within a
// deviation.
std::vector<WKSPoint> SegmentLevelPoints(Kind kind, IPolycurve* tolerance, double maxSegmentLength,
                                         double maxDeviation, bool byAngle) {
  KOVA::ToleranceScope scope(static_cast<IGeometry*>(tolerance), true, 0, false);
  GetGlobals()->densifyByAngle = byAngle;
  std::vector<WKSPoint> points;
  std::vector<ILine*> lines;
  for (LONG i = 0; i < kCurves; ++i) {
    ComPtr<ISegment> curve = CurveAt(kind, i);
    double length = 0;
    EXPECT_EQ(curve->get_Length(&length), S_OK);
    const LONG capacity =
        maxDeviation > 0 ? kCurvePieceLimit : static_cast<LONG>(std::trunc(length / maxSegmentLength) + 1);
    lines.assign(static_cast<size_t>(capacity), nullptr);
    LONG count = 0;
    EXPECT_EQ(curve->Densify(capacity, maxDeviation, &count, lines.data()), S_OK);
    for (LONG k = 0; k < count; ++k) {
      ComPtr<ISegment> line;
      EXPECT_EQ(lines[static_cast<size_t>(k)]->QueryInterface(IID_ISegment, line.VoidAddress()), S_OK);
      WKSPoint from{}, to{};
      line->QueryWKSFromPoint(&from);
      line->QueryWKSToPoint(&to);
      if (points.empty()) points.push_back(from);
      points.push_back(to);
      lines[static_cast<size_t>(k)]->Release();
    }
  }
  GetGlobals()->densifyByAngle = false;
  return points;
}

TEST(EditDensifyRecords, CurveRecordsBecomeLineRecordsWithTheSegmentsOwnVertices) {
  struct Case {
    const char* name;
    Kind kind;
    double maxSegmentLength, maxDeviation;
    bool byAngle;
  } cases[] = {
      {"Bezier by length", Kind::Bezier, 0.5, 0, false},
      {"Bezier within a deviation", Kind::Bezier, 0, 0.002, false},
      {"Bezier by angle", Kind::Bezier, 0, 0.05, true},
      {"arc by length", Kind::Arc, 0.5, 0, false},
      {"arc within a deviation", Kind::Arc, 0, 0.002, false},
      {"arc by angle", Kind::Arc, 0, 0.05, true},
      {"elliptic arc by length", Kind::Elliptic, 0.5, 0, false},
      {"elliptic arc within a deviation", Kind::Elliptic, 0, 0.002, false},
      {"elliptic arc by angle", Kind::Elliptic, 0, 0.05, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolycurve> poly = Chain(c.kind);
    ASSERT_TRUE(poly);
    const std::vector<WKSPoint> expected =
        SegmentLevelPoints(c.kind, poly.Get(), c.maxSegmentLength, c.maxDeviation, c.byAngle);
    ComPtr<IPolycurve3> byAngle;
    ASSERT_EQ(poly->QueryInterface(IID_IPolycurve3, byAngle.VoidAddress()), S_OK);
    uint64_t objects = 0, allocations = 0;
    {
      vxtest::CountObjects made;
      vxfault::CountAllocations allocated;
      const HRESULT hr = c.byAngle ? byAngle->DensifyByAngle(c.maxSegmentLength, c.maxDeviation)
                                   : poly->Densify(c.maxSegmentLength, c.maxDeviation);
      ASSERT_EQ(hr, S_OK);
      objects = made.MadeCount();
      allocations = allocated.Calls();
    }
    const std::vector<WKSPoint> dense = PointsOf(poly.Get());
    const size_t pieces = dense.size() - 1;
    ASSERT_GT(pieces, 3u * kCurves) << "too few pieces to tell";
    // The new part and little else: no line per piece, a few blocks a curve at most (a length
    // table, the generalization's lists), far fewer than the pieces.
    EXPECT_LE(objects, 8u);
    EXPECT_LE(allocations, pieces / 4);
    ASSERT_EQ(dense.size(), expected.size());
    size_t differ = 0;
    for (size_t i = 0; i < dense.size(); ++i)
      if (std::memcmp(&dense[i], &expected[i], sizeof(WKSPoint)) != 0) ++differ;
    EXPECT_EQ(differ, 0u) << "vertices not bit for bit the segments' own";
  }
}

}  // namespace
