// Densifying a part of curve records writes line records: no line object per piece (objects and
// allocations counted), and the vertices are the ones each curve's own Densify gives its lines,
// bit for bit, for every curve kind and each way of densifying (by length, within a deviation,
// by angle).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "client/AllocationHooks.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "support/ObjectCounts.h"
#include "vexa/platform/winapi.h"
#include "vexa/polycurve.h"

using KOVA::ComPtr;
using KOVA::GetGlobals;

namespace {

using KOVA::Arc;
using KOVA::BezierCurve;
using KOVA::EllipticArc;

constexpr LONG kCurves = 10000;
constexpr LONG kCurvePieceLimit = 12000;  // the densifier's room for one curve within a deviation

enum class Kind { Bezier, Arc, Elliptic };

// Curve i of a chain along x, each 10 wide, their shapes varying a little from one to the next.
ComPtr<ISegment> ChainCurve(Kind kind, LONG i) {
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
ComPtr<IPolycurve> CurveChain(Kind kind) {
  ComPtr<ISegmentCollection> path;
  path.Attach(static_cast<ISegmentCollection*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))));
  std::vector<ComPtr<ISegment>> curves;
  std::vector<ISegment*> raw;
  for (LONG i = 0; i < kCurves; ++i) {
    curves.push_back(ChainCurve(kind, i));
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

std::vector<WKSPoint> PolylinePoints(IPolycurve* poly) {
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
    ComPtr<ISegment> curve = ChainCurve(kind, i);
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
    ComPtr<IPolycurve> poly = CurveChain(c.kind);
    ASSERT_TRUE(poly);
    const std::vector<WKSPoint> expected =
        SegmentLevelPoints(c.kind, poly.Get(), c.maxSegmentLength, c.maxDeviation, c.byAngle);
    ComPtr<IPolycurve3> byAngle;
    ASSERT_EQ(poly->QueryInterface(IID_IPolycurve3, byAngle.VoidAddress()), S_OK);
    uint64_t objects = 0, allocations = 0;
    {
      vxtest::CountObjects made;
      vxtest::CountAllocations allocated;
      const HRESULT hr = c.byAngle ? byAngle->DensifyByAngle(c.maxSegmentLength, c.maxDeviation)
                                   : poly->Densify(c.maxSegmentLength, c.maxDeviation);
      ASSERT_EQ(hr, S_OK);
      objects = made.MadeCount();
      allocations = allocated.Calls();
    }
    const std::vector<WKSPoint> dense = PolylinePoints(poly.Get());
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

namespace {

ComPtr<ISegment> HeldSegment(ISegment* s) {
  ComPtr<ISegment> held;
  held.Attach(s);
  return held;
}

ComPtr<ISegment> LineSegment(double x0, double y0, double x1, double y1) {
  return HeldSegment(static_cast<ITopologicalSegment2*>(new KOVA::Line(WKSPoint{x0, y0}, WKSPoint{x1, y1}, nullptr)));
}

ComPtr<ISegment> BezierSegment(std::initializer_list<WKSPoint> p) {
  return HeldSegment(static_cast<ITopologicalSegment2*>(new BezierCurve(3, std::data(p), nullptr)));
}

// Three parts of lines and curves: a long line, a curve, a segment of no length, a short line,
// an arc; a part of one segment of no length, which goes; an elliptic arc, a straight Bezier curve
// (which becomes a line first) and a line.
ComPtr<IGeometryCollection> MixedPolyline() {
  const std::vector<std::vector<ComPtr<ISegment>>> parts = {
      {LineSegment(0, 0, 10, 0), BezierSegment({{10, 0}, {12, 6}, {17, 4}, {20, 0}}), LineSegment(20, 0, 20, 0), LineSegment(20, 0, 21, 0),
       HeldSegment(static_cast<ITopologicalSegment2*>(new Arc(WKSPoint{24, -2}, WKSPoint{21, 0}, WKSPoint{27, 0}, false, nullptr)))},
      {LineSegment(30, 5, 30, 5)},
      {HeldSegment(static_cast<ITopologicalSegment2*>(
           new EllipticArc(WKSPoint{35, 0}, WKSPoint{30, 0}, WKSPoint{40, 0}, 0, 0.4, false, nullptr))),
       BezierSegment({{40, 0}, {42, 0}, {45, 0}, {48, 0}}), LineSegment(48, 0, 48, 7)},
  };
  ComPtr<IGeometryCollection> polyline;
  polyline.Attach(static_cast<IGeometryCollection*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
  for (const auto& segments : parts) {
    ComPtr<ISegmentCollection> path;
    path.Attach(static_cast<ISegmentCollection*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))));
    std::vector<ISegment*> raw;
    for (const auto& s : segments) raw.push_back(s.Get());
    EXPECT_EQ(path->AddSegments(static_cast<LONG>(raw.size()), raw.data()), S_OK);
    ComPtr<IGeometry> part;
    EXPECT_EQ(path->QueryInterface(IID_IGeometry, part.VoidAddress()), S_OK);
    EXPECT_EQ(polyline->AddGeometry(part.Get(), nullptr, nullptr), S_OK);
  }
  return polyline;
}

ComPtr<IPolycurve3> RecordCopyOf(IGeometryCollection* source) {
  ComPtr<IClone> clone, copy;
  EXPECT_EQ(source->QueryInterface(IID_IClone, clone.VoidAddress()), S_OK);
  EXPECT_EQ(clone->Clone(copy.Address()), S_OK);
  ComPtr<IPolycurve3> poly;
  EXPECT_EQ(copy->QueryInterface(IID_IPolycurve3, poly.VoidAddress()), S_OK);
  return poly;
}

struct DensifyResult {
  std::vector<WKSPoint> points;
  LONG parts = 0;
  std::vector<kovaOriginalSegmentMapping> mappings;  // segments released; kept for their fields
  std::vector<kovaGeometryType> kinds;               // of the mapped segments
};

DensifyResult DensifyOnce(IPolycurve3* poly, bool ex, bool byAngle, bool reportUnchanged, double length, double deviation) {
  DensifyResult d;
  if (ex) {
    LONG count = 0;
    kovaOriginalSegmentMapping* records = nullptr;
    const HRESULT hr =
        byAngle ? poly->DensifyByAngleEx(length, deviation, reportUnchanged ? VARIANT_TRUE : VARIANT_FALSE, &count, &records)
                : poly->DensifyEx(length, deviation, reportUnchanged ? VARIANT_TRUE : VARIANT_FALSE, &count, &records);
    EXPECT_EQ(hr, S_OK);
    for (LONG i = 0; i < count; ++i) {
      d.mappings.push_back(records[i]);
      kovaGeometryType type = kovaGeometryNull;
      records[i].segment->get_GeometryType(&type);
      d.kinds.push_back(type);
      records[i].segment->Release();
    }
    CoTaskMemFree(records);
  } else {
    EXPECT_EQ(byAngle ? poly->DensifyByAngle(length, deviation) : poly->Densify(length, deviation), S_OK);
  }
  d.points = PolylinePoints(poly);
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(poly->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
  parts->get_GeometryCount(&d.parts);
  return d;
}

// The parts of records and the parts that go through their segments' objects (here made so by
// Z awareness, whose empty Zs change no coordinate) give the same vertices, parts and mappings.
TEST(EditDensifyRecords, RecordsAndObjectsGiveTheSameResultAndMappings) {
  struct Case {
    const char* name;
    bool ex, byAngle, reportUnchanged;
    double length, deviation;
  } cases[] = {
      {"by length", false, false, false, 3, 0},
      {"within a deviation", false, false, false, 0, 0.05},
      {"by angle", false, true, false, 2, 0.2},
      {"mapped", true, false, false, 3, 0.05},
      {"mapped, unchanged reported", true, false, true, 3, 0.05},
      {"mapped by angle, unchanged reported", true, true, true, 0, 0.2},
  };
  const ComPtr<IGeometryCollection> source = MixedPolyline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolycurve3> records = RecordCopyOf(source.Get());
    ComPtr<IPolycurve3> objects = RecordCopyOf(source.Get());
    ComPtr<IZAware> aware;
    ASSERT_EQ(objects->QueryInterface(IID_IZAware, aware.VoidAddress()), S_OK);
    ASSERT_EQ(aware->put_ZAware(VARIANT_TRUE), S_OK);
    const DensifyResult a = DensifyOnce(records.Get(), c.ex, c.byAngle, c.reportUnchanged, c.length, c.deviation);
    const DensifyResult b = DensifyOnce(objects.Get(), c.ex, c.byAngle, c.reportUnchanged, c.length, c.deviation);
    EXPECT_EQ(a.parts, 2);
    EXPECT_EQ(a.parts, b.parts);
    ASSERT_EQ(a.points.size(), b.points.size());
    EXPECT_GT(a.points.size(), 20u);
    for (size_t i = 0; i < a.points.size(); ++i)
      EXPECT_EQ(std::memcmp(&a.points[i], &b.points[i], sizeof(WKSPoint)), 0) << "vertex " << i;
    ASSERT_EQ(a.mappings.size(), b.mappings.size());
    EXPECT_EQ(a.mappings.empty(), !c.ex);
    for (size_t i = 0; i < a.mappings.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.mappings[i].partIndex, b.mappings[i].partIndex);
      EXPECT_EQ(a.mappings[i].firstSegmentIndex, b.mappings[i].firstSegmentIndex);
      EXPECT_EQ(a.mappings[i].segmentCount, b.mappings[i].segmentCount);
      EXPECT_EQ(a.kinds[i], b.kinds[i]);
    }
  }
}

}  // namespace
