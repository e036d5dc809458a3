// Queries along a path and the nearest point of a polyline, in plan and in space, measure line
// records in place and ask an object only for the segment that answers. They must answer bit for
// bit what the same geometry answers with every segment an object, and leave the slots as they
// were.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/Line.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::Form;
using vxtest::polycurves::Bits;
using vxtest::polycurves::Describe;

Form Lines(std::vector<int32_t> parts, std::vector<double> xy) {
  return vxtest::polycurves::Shape(false, std::move(parts), std::move(xy));
}

// Z everywhere: the 3D queries answer on every segment.
Form InSpace() {
  Form f = Lines({0, 3}, {0, 0, 3, 4, 3, 9, 10, 10, 12, 9, 15, 13.5});
  f.type = 13;
  f.z = true;
  f.zs = {0, 1, 5, 2, 2, 8};
  f.zRange[0] = 0, f.zRange[1] = 8;
  return f;
}

// Every curve kind, curves at the ends of both parts, so the extensions reach them: an arc, a
// Bezier curve and an elliptic arc; a Bezier curve and an arc.
Form EveryCurveKindAtTheEnds() {
  Form f = Lines({0, 4}, {0, 0, 10, 0, 14, 4, 20, 4, 20, 10, 25, 14, 31, 14});
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 0, 5, -5, 16);
  vxtest::AddBezier(f, 1, 11, 3, 12, 5);
  const double e[5] = {17, 4, 0, 3, 0.4};
  vxtest::AddEllipticArc(f, 2, e, 0);
  vxtest::AddBezier(f, 4, 21, 14, 24, 16);
  vxtest::AddArc(f, 5, 28, 14, 16);
  return f;
}

// The curved polyline with Z and M, a NaN Z and a NaN M at curve ends among them.
Form CurvesWithZAndM() {
  Form f = vxtest::polycurves::CurvedPolyline();
  f.type |= vxtest::kZ | vxtest::kM;
  f.z = f.m = true;
  f.zs = {0, 1, NAN, 3, 4, 5, 6, 7, 8};
  f.ms = {10, 11, 12, NAN, 14, 15, 16, 17, 18};
  f.zRange[0] = 0, f.zRange[1] = 8, f.mRange[0] = 10, f.mRange[1] = 18;
  return f;
}

// An arc from a vertex that is no point, so empty; then a Bezier curve that is a point, a line,
// an arc that is the line between its ends, an elliptic arc, a line and an arc that is a point.
Form EmptyAndDegenerateCurves() {
  Form f = Lines({0}, {NAN, NAN, 4, 0, 4, 0, 8, 0, 8, 3, 12, 3, 15, 3, 15, 3});
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 0, 2, 2, 1);
  vxtest::AddBezier(f, 1, 4, 0, 4, 0);
  vxtest::AddArc(f, 3, 0, 0, 32);
  const double e[5] = {10, 3, 0, 2, 0.3};
  vxtest::AddEllipticArc(f, 4, e, 0);
  vxtest::AddArc(f, 6, 0, 1, 64);
  return f;
}

// Curves under a coarse tolerance: a Bezier curve smaller than it, which counts as a point once
// its envelope is taken under that tolerance, between an arc and a Bezier curve.
Form CurvesAndATinyBezier() {
  Form f = Lines({0}, {0, 0, 10, 0, 10.03, 0.01, 14, 4});
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 0, 5, -5, 16);
  vxtest::AddBezier(f, 1, 10.01, 0.02, 10.02, 0.02);
  vxtest::AddBezier(f, 2, 11, 3, 12, 5);
  return f;
}

struct Row {
  const char* name;
  Form form;
  double xyTolerance = 0;  // a spatial reference of this tolerance; none for 0
};

// An unknown coordinate system of the XY tolerance.
ComPtr<ISpatialReference> WithTolerance(double xy) {
  auto* ucs = new KOVA::UnknownCoordinateSystem(nullptr);
  ComPtr<ISpatialReference> sr;
  ucs->QueryInterface(IID_ISpatialReference, reinterpret_cast<void**>(sr.Address()));
  ucs->Release();
  ComPtr<ISpatialReferenceTolerance> tolerance;
  EXPECT_EQ(tolerance.QueryFrom(sr.Get()), S_OK);
  EXPECT_EQ(tolerance->put_XYTolerance(xy), S_OK);
  return sr;
}

std::vector<Row> Rows() {
  return {{"TwoStraightParts", Lines({0, 3}, {0, 0, 3, 4, 3, 9, 10, 10, 12, 9, 15, 13.5})},
          {"ClosedPart", Lines({0}, {0, 0, 0, 4, 4, 4, 4, 0, 0, 0})},
          {"Curves", vxtest::polycurves::CurvedPolyline()},
          {"EveryCurveKindAtTheEnds", EveryCurveKindAtTheEnds()},
          {"CurvesWithZAndM", CurvesWithZAndM()},
          {"EmptyAndDegenerateCurves", EmptyAndDegenerateCurves()},
          {"ZMAndIDsWithEmptyValuesAndAOnePointPart", vxtest::polycurves::AttributedPolyline()},
          {"ZEverywhere", InSpace()},
          {"EveryCurveKindUnderACoarseTolerance", EveryCurveKindAtTheEnds(), 0.05},
          {"ATinyBezierUnderACoarseTolerance", CurvesAndATinyBezier(), 0.05}};
}

ComPtr<IPoint> NewPoint(bool z = false) {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  if (z) {
    ComPtr<IZAware> aware;
    aware.QueryFrom(p.Get());
    aware->put_ZAware(VARIANT_TRUE);
  }
  return p;
}

std::string Code(HRESULT hr) { return " hr " + std::to_string(static_cast<unsigned long>(hr)) + " "; }

std::string LineText(ILine* line) {
  ComPtr<ISegment> s;
  s.QueryFrom(line);
  ComPtr<IPoint> a = NewPoint(), b = NewPoint();
  s->QueryFromPoint(a.Get());
  s->QueryToPoint(b.Get());
  return Describe(a.Get()) + " -> " + Describe(b.Get());
}

std::string CurveText(ICurve* c) {
  std::string out;
  ComPtr<ISegmentCollection> segments;
  if (!c || FAILED(segments.QueryFrom(c))) return "none";
  LONG n = 0;
  segments->get_SegmentCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISegment> s;
    segments->get_Segment(i, s.Address());
    ComPtr<IPoint> a = NewPoint(), b = NewPoint();
    s->QueryFromPoint(a.Get());
    s->QueryToPoint(b.Get());
    kovaGeometryType type = kovaGeometryNull;
    s->get_GeometryType(&type);
    out += std::to_string(type) + " " + Describe(a.Get()) + " -> " + Describe(b.Get()) + "; ";
  }
  return out;
}

const kovaSegmentExtension c_Extensions[] = {kovaNoExtension, static_cast<kovaSegmentExtension>(3),
                                             static_cast<kovaSegmentExtension>(12),
                                             static_cast<kovaSegmentExtension>(15)};
const WKSPointZ c_Queries[] = {{-3, -2, 0}, {1, 1, 2},     {5, 12, 4},
                               {11, 9.5, 1}, {20, 20, 9}, {2, 2, NAN}, {0.05, -0.2, 0}};

// Everything one part answers along itself, as text.
std::vector<std::string> PathAnswers(ICurve* curve, bool z) {
  std::vector<std::string> out;
  ComPtr<IPoint> p = NewPoint(z);
  for (double d : {-1.0, 0.0, 0.3, 2.5, 7.0, 1e3})
    for (VARIANT_BOOL ratio : {VARIANT_FALSE, VARIANT_TRUE})
      for (kovaSegmentExtension e : c_Extensions) {
        const HRESULT hr = curve->QueryPoint(e, ratio ? d / 10 : d, ratio, p.Get());
        out.push_back("point " + Bits(d) + Code(hr) + Describe(p.Get()));
      }
  for (const WKSPointZ& q : c_Queries)
    for (kovaSegmentExtension e : c_Extensions)
      for (VARIANT_BOOL ratio : {VARIANT_FALSE, VARIANT_TRUE}) {
        ComPtr<IPoint> query = NewPoint(true), nearest = NewPoint(z);
        query->PutCoords(q.X, q.Y);
        query->put_Z(q.Z);
        double along = NAN, from = NAN;
        VARIANT_BOOL right = VARIANT_FALSE;
        HRESULT hr = curve->QueryPointAndDistance(e, query.Get(), ratio, nearest.Get(), &along, &from, &right);
        out.push_back("nearest" + Code(hr) + Describe(nearest.Get()) + " along " + Bits(along) + " from " +
                      Bits(from) + " right " + std::to_string(right));
        // Only what is asked for: the distance alone.
        from = NAN;
        hr = curve->QueryPointAndDistance(e, query.Get(), ratio, nullptr, nullptr, &from, nullptr);
        out.push_back("distance" + Code(hr) + Bits(from));
        ComPtr<ICurve3D> space;
        if (z && SUCCEEDED(space.QueryFrom(curve))) {
          along = from = NAN;
          hr = space->QueryPointAndDistance3D(e, query.Get(), ratio, nearest.Get(), &along, &from);
          out.push_back("nearest3D" + Code(hr) + Describe(nearest.Get()) + " along " + Bits(along) + " from " +
                        Bits(from));
          hr = space->QueryPoint3D(e, 2.5, ratio, p.Get());
          out.push_back("point3D" + Code(hr) + Describe(p.Get()));
        }
      }
  for (double d : {0.0, 0.5, 1.0}) {
    ComPtr<ILine> line;
    line.Attach(static_cast<ILine*>(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = curve->QueryTangent(kovaNoExtension, d, VARIANT_TRUE, 2.0, line.Get());
    out.push_back("tangent" + Code(hr) + LineText(line.Get()));
    hr = curve->QueryNormal(static_cast<kovaSegmentExtension>(15), d * 30 - 5, VARIANT_FALSE, 1.5, line.Get());
    out.push_back("normal" + Code(hr) + LineText(line.Get()));
  }
  ComPtr<IKOVASegment> dense;
  LONG pieces = -1;
  if (SUCCEEDED(dense.QueryFrom(curve))) out.push_back("dense" + Code(dense->get_MaxDenseSegments(0.01, &pieces)) +
                                                       std::to_string(pieces));
  for (auto [a, b] : {std::pair{0.2, 0.7}, std::pair{0.9, 0.1}, std::pair{0.0, 1.0}}) {
    ComPtr<ICurve> sub;
    const HRESULT hr = curve->GetSubcurve(a, b, VARIANT_TRUE, sub.Address());
    out.push_back("subcurve" + Code(hr) + CurveText(sub.Get()));
  }
  return out;
}

// The answers of every part and of the whole polyline.
std::vector<std::string> Answers(const vxtest::polycurves::Geometry& g, bool z) {
  std::vector<std::string> out;
  LONG parts = 0;
  g.Face<IGeometryCollection>()->get_GeometryCount(&parts);
  for (LONG i = 0; i < parts; ++i) {
    ComPtr<IGeometry> part;
    g.Face<IGeometryCollection>()->get_Geometry(i, part.Address());
    ComPtr<ICurve> curve;
    if (FAILED(curve.QueryFrom(part.Get()))) continue;
    for (std::string& a : PathAnswers(curve.Get(), z)) out.push_back(std::to_string(i) + "/" + a);
  }
  double length = NAN;
  HRESULT hr = g.Face<ICurve>()->get_Length(&length);
  out.push_back("length" + Code(hr) + Bits(length));
  for (double d : {-1.0, 0.3, 7.0, 25.0, 1e3})
    for (VARIANT_BOOL ratio : {VARIANT_FALSE, VARIANT_TRUE}) {
      ComPtr<IPoint> p = NewPoint(z);
      hr = g.Face<ICurve>()->QueryPoint(kovaNoExtension, ratio ? d / 30 : d, ratio, p.Get());
      out.push_back("whole point " + Bits(d) + Code(hr) + Describe(p.Get()));
    }
  for (const WKSPointZ& q : c_Queries)
    for (LONG kind : {kovaGeometryPartMidpoint, kovaGeometryPartBoundary})
      for (double radius : {-1.0, 2.0}) {
        ComPtr<IPoint> query = NewPoint(true), at = NewPoint(z);
        query->PutCoords(q.X, q.Y);
        query->put_Z(q.Z);
        double distance = NAN;
        LONG part = -1, segment = -1;
        VARIANT_BOOL right = VARIANT_FALSE, hit = VARIANT_FALSE;
        hr = g.Face<IHitTest>()->HitTest(query.Get(), radius, kind, at.Get(), &distance, &part, &segment, &right, &hit);
        out.push_back("hit " + std::to_string(kind) + Code(hr) + Describe(at.Get()) + " distance " + Bits(distance) +
                      " at " + std::to_string(part) + "/" + std::to_string(segment) + " right " +
                      std::to_string(right) + " hit " + std::to_string(hit));
      }
  for (const WKSPointZ& q : c_Queries) {
    ComPtr<IPoint> query = NewPoint(true), nearest = NewPoint(z);
    query->PutCoords(q.X, q.Y);
    query->put_Z(q.Z);
    double along = NAN, from = NAN;
    VARIANT_BOOL right = VARIANT_FALSE;
    hr = g.Face<ICurve>()->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, nearest.Get(), &along,
                                                 &from, &right);
    out.push_back("whole" + Code(hr) + Describe(nearest.Get()) + " along " + Bits(along) + " from " + Bits(from) +
                  " right " + std::to_string(right));
    for (kovaSegmentExtension e : c_Extensions) {
      hr = g.Face<IProximityOperator>()->QueryNearestPoint(query.Get(), e, nearest.Get());
      out.push_back("proximity" + Code(hr) + Describe(nearest.Get()));
    }
    ComPtr<ICurve3D> space;
    if (z && SUCCEEDED(space.QueryFrom(g.Object()))) {
      along = from = NAN;
      hr = space->QueryPointAndDistance3D(static_cast<kovaSegmentExtension>(15), query.Get(), VARIANT_FALSE,
                                          nearest.Get(), &along, &from);
      out.push_back("whole3D" + Code(hr) + Describe(nearest.Get()) + " along " + Bits(along) + " from " + Bits(from));
    }
  }
  return out;
}

// The specials of every part and how many of them hold an object: what the queries must leave
// as they found it (a curve record promoted adds no special, it turns live).
std::vector<std::pair<size_t, size_t>> Specials(const vxtest::polycurves::Geometry& g) {
  std::vector<std::pair<size_t, size_t>> out;
  LONG parts = 0;
  g.Face<IGeometryCollection>()->get_GeometryCount(&parts);
  for (LONG i = 0; i < parts; ++i) {
    ComPtr<IGeometry> part;
    g.Face<IGeometryCollection>()->get_Geometry(i, part.Address());
    auto* path = dynamic_cast<KOVA::PathBase*>(static_cast<IUnknown*>(part.Get()));
    size_t live = 0;
    if (path)
      for (const KOVA::PolyCore::Special& s : path->Store().Specials()) live += s.Live();
    out.emplace_back(path ? path->Store().Specials().size() : 0, live);
  }
  return out;
}

TEST(SameAnswerPathQueries, RecordsAnswerAsTheirObjects) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    const bool z = row.form.z;
    vxtest::polycurves::Geometry records(false, row.form, true), objects(false, row.form, true);
    if (row.xyTolerance > 0) {
      const ComPtr<ISpatialReference> sr = WithTolerance(row.xyTolerance);
      ASSERT_EQ(records.Face<IGeometry>()->putref_SpatialReference(sr.Get()), S_OK);
      ASSERT_EQ(objects.Face<IGeometry>()->putref_SpatialReference(sr.Get()), S_OK);
    }
    objects.PromoteEverySegment();
    const auto before = Specials(records);
    const std::vector<std::string> fromRecords = Answers(records, z), fromObjects = Answers(objects, z);
    ASSERT_EQ(fromRecords.size(), fromObjects.size());
    for (size_t i = 0; i < fromRecords.size(); ++i) EXPECT_EQ(fromRecords[i], fromObjects[i]) << i;
    EXPECT_EQ(Specials(records), before);
  }
}

}  // namespace
