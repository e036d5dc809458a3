// Curves into the engine's arrays and back: the chord vertices are the library's own Densify's,
// bit for bit with their Z, M and IDs, and tagged by curve and ratio; results whose sources run
// along chords come back as the curves' pieces, whichever way and from wherever the engine
// started a ring; sources that name nothing are taken as new vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/engine/CurveSplitting.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"

using KOVA::ComPtr;
using KOVA::EngineInput;
using KOVA::EngineOutputForm;
using vxtest::Form;
using vxtest::polycurves::Make;

namespace vxtest::engine {
namespace {

constexpr double kPi = std::numbers::pi;

ComPtr<IGeometry> FromForm(const Form& f, bool polygon) {
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = polygon ? Make<KOVA::Polygon, IKOVAShape2>() : Make<KOVA::Polyline, IKOVAShape2>();
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, bytes.data()), S_OK);
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

ComPtr<IGeometry> FromBuffer(std::vector<BYTE> bytes, bool polygon) {
  ComPtr<IKOVAShape2> shape = polygon ? Make<KOVA::Polygon, IKOVAShape2>() : Make<KOVA::Polyline, IKOVAShape2>();
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, bytes.data()), S_OK);
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

std::vector<kovaGeometryType> Kinds(IGeometry* g) {
  ComPtr<ISegmentCollection> segments;
  segments.QueryFrom(g);
  LONG n = 0;
  segments->get_SegmentCount(&n);
  std::vector<kovaGeometryType> kinds;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISegment> s;
    segments->get_Segment(i, s.Address());
    kovaGeometryType t = kovaGeometryNull;
    s->get_GeometryType(&t);
    kinds.push_back(t);
  }
  return kinds;
}

// The input's arrays as a result, every vertex its own image, in the given order of the
// vertices of one part.
QN_PathsResult Identity(const EngineInput& in, const std::vector<int32_t>& order) {
  QN_PathsResult r;
  r.partStarts = {0};
  for (int32_t v : order) {
    const size_t i = static_cast<size_t>(v);
    r.xy.push_back(in.xy[2 * i]);
    r.xy.push_back(in.xy[2 * i + 1]);
    if (in.hasZ) r.z.push_back(in.z[i]);
    if (in.hasM) r.m.push_back(in.m[i]);
    if (in.hasID) r.id.push_back(in.id[i]);
    r.source.push_back({0, v, 0});
  }
  return r;
}

std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> v;
  for (int32_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

// One polyline part of a line and, after it, a curve, with Z, M and IDs at the three vertices.
Form CurvedPolyline(void (*curve)(Form&)) {
  Form f;
  f.type = 50 | vxtest::kCurves | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.parts = {0, 2};
  f.xy = {-5, 0, -4, 0, 0, 0, 4, 0, 8, 0};
  f.z = f.m = f.ids = f.curves = true;
  f.zs = {0, 0, 1, 3, 7};
  f.ms = {0, 0, 10, 30, 31};
  f.idValues = {1, 2, 3, 4, 5};
  curve(f);
  return f;
}

// The engine input of a polyline with a curve is the library's own densification of it.
TEST(EngineShapes, ChordVerticesAreTheLibrarysDensification) {
  struct Case {
    const char* what;
    void (*curve)(Form&);
  };
  const Case cases[] = {
      {"circular arc", [](Form& f) { vxtest::AddArc(f, 3, 6, 0, 16); }},
      {"Bezier curve", [](Form& f) { vxtest::AddBezier(f, 3, 5, 3, 7, -2); }},
      {"elliptic arc",
       [](Form& f) {
         const double record[5] = {6, 0, 0, 2, 0.5};
         vxtest::AddEllipticArc(f, 3, record, 0);
       }},
  };
  const double deviation = 0.01;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Form f = CurvedPolyline(c.curve);
    ComPtr<IGeometry> g = FromForm(f, false);
    EngineInput in;
    ASSERT_EQ(KOVA::ReadEngineInput(g.Get(), in, deviation), S_OK);

    // The same geometry densified by the library, read back as the engine's arrays.
    ComPtr<IClone> clone, copy;
    clone.QueryFrom(g.Get());
    ASSERT_EQ(clone->Clone(copy.Address()), S_OK);
    ComPtr<IPolycurve> dense;
    dense.QueryFrom(copy.Get());
    ASSERT_EQ(dense->Densify(0, deviation), S_OK);
    ComPtr<IGeometry> denseGeometry;
    ASSERT_EQ(denseGeometry.QueryFrom(dense.Get()), S_OK);
    EngineInput expected;
    ASSERT_EQ(KOVA::ReadEngineInput(denseGeometry.Get(), expected), S_OK);
    ASSERT_TRUE(expected.curves.Empty());
    ASSERT_GT(expected.xy.size(), f.xy.size() + 2) << "the curve became chords";
    EXPECT_EQ(in.starts, expected.starts);
    ASSERT_EQ(in.xy.size(), expected.xy.size());
    EXPECT_EQ(std::memcmp(in.xy.data(), expected.xy.data(), 8 * in.xy.size()), 0);
    ASSERT_EQ(in.z.size(), expected.z.size());
    ASSERT_EQ(in.m.size(), expected.m.size());
    ASSERT_EQ(in.id.size(), expected.id.size());
    // Chord vertices take the densification's values; input vertices keep their own exactly.
    const size_t last = in.z.size() - 1;
    for (size_t v = 0; v <= last; ++v) {
      const bool input = v <= 3 || v == last;
      const size_t k = v == last ? 4 : v;
      EXPECT_EQ(std::memcmp(&in.z[v], input ? &f.zs[k] : &expected.z[v], 8), 0) << v;
      EXPECT_EQ(std::memcmp(&in.m[v], input ? &f.ms[k] : &expected.m[v], 8), 0) << v;
      EXPECT_EQ(in.id[v], input ? f.idValues[k] : expected.id[v]) << v;
    }

    // The map: one curve, the second part's second segment, its chord vertices in between.
    const KOVA::EngineCurveMap& map = in.curves;
    ASSERT_EQ(map.curves.size(), 1u);
    const KOVA::EngineCurve& curve = map.curves[0];
    EXPECT_EQ(curve.part, 1);
    EXPECT_EQ(curve.segment, 1);
    EXPECT_EQ(curve.from, 3);
    const int32_t n = static_cast<int32_t>(in.xy.size() / 2);
    EXPECT_EQ(curve.to, n - 1);
    double previous = 0;
    for (int32_t v = 0; v < n; ++v) {
      const KOVA::EngineVertexTag& tag = map.vertices[static_cast<size_t>(v)];
      const bool chord = v > curve.from && v < curve.to;
      EXPECT_EQ(tag.curve, chord ? 0 : -1) << v;
      EXPECT_EQ(map.edges[static_cast<size_t>(v)], v >= curve.from && v < curve.to ? 0 : -1) << v;
      if (!chord) continue;
      EXPECT_GT(tag.u, previous) << v;
      EXPECT_LT(tag.u, 1) << v;
      previous = tag.u;
      const WKSPoint on = KOVA::g_EngineCurvePoint(curve, tag.u);
      EXPECT_NEAR(on.X, in.xy[2 * static_cast<size_t>(v)], 1e-9) << v;
      EXPECT_NEAR(on.Y, in.xy[2 * static_cast<size_t>(v) + 1], 1e-9) << v;
    }
  }
}

TEST(EngineShapes, MalformedCurveSectionsAreRefused) {
  Form f = CurvedPolyline([](Form& g) { vxtest::AddArc(g, 3, 6, 0, 16); });
  const std::vector<unsigned char> good = vxtest::Build(f);
  struct Case {
    const char* what;
    Form form;
    size_t cut;  // bytes taken off the end
  };
  Form counted = f;
  counted.curveCount = 3;  // more records than the section holds
  Form typed = f;
  typed.records[4] = 9;  // a record of no known type
  Form parts = f;
  parts.parts = {0, 7};  // a part beyond the points
  const Case cases[] = {{"records counted beyond the buffer", counted, 0},
                        {"unknown record type", typed, 0},
                        {"part beyond the points", parts, 0},
                        {"cut inside the records", f, 4 * 5 + 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = vxtest::Build(c.form);
    bytes.resize(bytes.size() - c.cut);
    EngineInput in;
    EXPECT_EQ(KOVA::g_ReadEngineShape(bytes.data(), bytes.size(), 0.01, in), E_INVALIDARG);
  }
  EngineInput in;
  EXPECT_EQ(KOVA::g_ReadEngineShape(good.data(), good.size(), 0.01, in), S_OK);
  EXPECT_EQ(KOVA::g_ReadEngineShape(good.data(), good.size(), 0, in), E_INVALIDARG) << "no deviation";
}

// Without a deviation given, curves are densified within the coarser densification tolerance
// of the geometry's spatial reference, the finer one once curve splitting marked it; the
// reference itself keeps its tolerance.
TEST(EngineShapes, DefaultDeviationIsTheSpatialReferences) {
  ComPtr<ISpatialReference> sr = Make<KOVA::UnknownCoordinateSystem, ISpatialReference>();
  ASSERT_EQ(sr->SetFalseOriginAndUnits(-1000, -1000, 1000), S_OK);
  ComPtr<ISpatialReferenceTolerance> tolerance;
  ASSERT_EQ(tolerance.QueryFrom(sr.Get()), S_OK);
  ASSERT_EQ(tolerance->put_XYTolerance(0.05), S_OK);
  double fine = 0, coarse = 0;
  KOVA::g_DefineDensificationTolerances(sr.Get(), fine, coarse);
  ASSERT_LT(fine, coarse);
  ComPtr<IGeometry> circle = Make<KOVA::Polygon, IGeometry>();
  ASSERT_EQ(circle->putref_SpatialReference(sr.Get()), S_OK);
  ComPtr<IPoint> centre = Make<KOVA::Point, IPoint>();
  centre->PutCoords(10, 20);
  ComPtr<ISegmentCollection> segments;
  segments.QueryFrom(circle.Get());
  ASSERT_EQ(segments->SetCircle(centre.Get(), 100), S_OK);
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    vxtest::polycurves::Facade(circle.Get())->SetSplitMark(marked);
    EngineInput byDefault, given;
    ASSERT_EQ(KOVA::ReadEngineInput(circle.Get(), byDefault), S_OK);
    ASSERT_EQ(KOVA::ReadEngineInput(circle.Get(), given, marked ? fine : coarse), S_OK);
    EXPECT_EQ(byDefault.xy, given.xy);
    EXPECT_GT(byDefault.xy.size(), 20u);
  }
  double after = 0;
  tolerance->get_XYTolerance(&after);
  EXPECT_EQ(after, 0.05);
}

// A circle's ring handed back in every order the engine may give it: one arc, the full area.
TEST(EngineShapes, RingsOfChordsBecomeTheirCurve) {
  ComPtr<IGeometry> circle = Make<KOVA::Polygon, IGeometry>();
  ComPtr<IPoint> centre = Make<KOVA::Point, IPoint>();
  centre->PutCoords(3, -1);
  ComPtr<ISegmentCollection> segments;
  segments.QueryFrom(circle.Get());
  ASSERT_EQ(segments->SetCircle(centre.Get(), 2), S_OK);
  EngineInput in;
  ASSERT_EQ(KOVA::ReadEngineInput(circle.Get(), in, 0.001), S_OK);
  const int32_t n = static_cast<int32_t>(in.xy.size() / 2);
  ASSERT_GT(n, 10);
  struct Case {
    const char* what;
    std::vector<int32_t> order;
  };
  std::vector<int32_t> reversed = Range(0, n);
  std::reverse(reversed.begin(), reversed.end());
  std::vector<int32_t> rotated = Range(5, n - 1);
  for (int32_t v = 0; v <= 5; ++v) rotated.push_back(v);
  std::vector<int32_t> rotatedBack = rotated;
  std::reverse(rotatedBack.begin(), rotatedBack.end());
  const Case cases[] = {{"as given", Range(0, n)},
                        {"reversed", reversed},
                        {"started at a chord vertex", rotated},
                        {"started at a chord vertex, reversed", rotatedBack}};
  const EngineInput* inputs[] = {&in};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QN_PathsResult r = Identity(in, c.order);
    ComPtr<IGeometry> out = FromBuffer(KOVA::WriteEngineResult(EngineOutputForm::Of(in), inputs, 1, r), true);
    EXPECT_EQ(Kinds(out.Get()), std::vector<kovaGeometryType>{kovaGeometryCircularArc});
    ComPtr<IArea> area;
    area.QueryFrom(out.Get());
    double a = 0;
    area->get_Area(&a);
    EXPECT_NEAR(std::fabs(a), 4 * kPi, 1e-12);
  }
}

// A half circle with its diameter: the closing line stays a line, though both its ends are
// the arc's ends.
TEST(EngineShapes, LineBetweenACurvesEndsStaysALine) {
  Form f;
  f.type = 51 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 4, 0, 0, 0};
  f.curves = true;
  vxtest::AddArc(f, 0, 2, 0, 16);
  ComPtr<IGeometry> g = FromForm(f, true);
  EngineInput in;
  ASSERT_EQ(KOVA::ReadEngineInput(g.Get(), in, 0.001), S_OK);
  const EngineInput* inputs[] = {&in};
  const QN_PathsResult r = Identity(in, Range(0, static_cast<int32_t>(in.xy.size() / 2)));
  ComPtr<IGeometry> out = FromBuffer(KOVA::WriteEngineResult(EngineOutputForm::Of(in), inputs, 1, r), true);
  EXPECT_EQ(Kinds(out.Get()), (std::vector<kovaGeometryType>{kovaGeometryCircularArc, kovaGeometryLine}));
  ComPtr<IArea> area;
  area.QueryFrom(out.Get());
  double a = 0;
  area->get_Area(&a);
  EXPECT_NEAR(std::fabs(a), 2 * kPi, 1e-12);
}

// A run that starts and ends inside chords becomes the arc between the curve's exact points at
// the interpolated ratios, its Z and M interpolated along the chords; a source that names no
// input vertex leaves its vertex as the engine gave it.
TEST(EngineShapes, RunEndsOnChordsTakeTheCurvesPoints) {
  const Form f = CurvedPolyline([](Form& g) { vxtest::AddArc(g, 3, 6, 0, 16); });
  ComPtr<IGeometry> g = FromForm(f, false);
  EngineInput in;
  ASSERT_EQ(KOVA::ReadEngineInput(g.Get(), in, 0.001), S_OK);
  const KOVA::EngineCurve& curve = in.curves.curves[0];
  const int32_t a = curve.from + 2, b = curve.to - 3;
  ASSERT_LT(a + 2, b);
  QN_PathsResult r = Identity(in, Range(a, b + 1));
  const auto halfway = [&](int32_t v, size_t at) {
    const size_t i = static_cast<size_t>(v);
    r.xy[2 * at] = (in.xy[2 * i] + in.xy[2 * i + 2]) / 2;
    r.xy[2 * at + 1] = (in.xy[2 * i + 1] + in.xy[2 * i + 3]) / 2;
    r.source[at] = {0, v, 0.5};
  };
  halfway(a, 0);
  halfway(b - 1, r.source.size() - 1);
  const EngineInput* inputs[] = {&in};
  std::vector<BYTE> bytes = KOVA::WriteEngineResult(EngineOutputForm::Of(in), inputs, 1, r);
  ComPtr<IGeometry> out = FromBuffer(bytes, false);
  EXPECT_EQ(Kinds(out.Get()), std::vector<kovaGeometryType>{kovaGeometryCircularArc});
  ComPtr<IPointCollection> points;
  points.QueryFrom(out.Get());
  LONG count = 0;
  points->get_PointCount(&count);
  ASSERT_EQ(count, 2);
  ComPtr<IPoint> p = Make<KOVA::Point, IPoint>();
  for (LONG k = 0; k < 2; ++k) {
    points->QueryPoint(k, p.Get());
    double x = 0, y = 0, z = 0;
    p->QueryCoords(&x, &y);
    p->get_Z(&z);
    EXPECT_NEAR(std::hypot(x - 6, y), 2, 1e-12) << "on the circle itself";
    const int32_t v = k == 0 ? a : b - 1;
    const size_t i = static_cast<size_t>(v);
    EXPECT_DOUBLE_EQ(z, in.z[i] + 0.5 * (in.z[i + 1] - in.z[i]));
    const double u = (in.curves.vertices[i].u + in.curves.vertices[i + 1].u) / 2;
    const WKSPoint exact = KOVA::g_EngineCurvePoint(curve, u);
    EXPECT_EQ(x, exact.X);
    EXPECT_EQ(y, exact.Y);
  }

  // Sources that name no input, a vertex beyond its arrays or no fraction: plain vertices.
  QN_PathsResult bad = Identity(in, Range(a, b + 1));
  bad.source[0] = {3, a, 0};
  bad.source[1] = {0, 1 << 30, 0};
  bad.source[2] = {0, -4, 0};
  bad.source[3] = {0, a + 3, std::nan("")};
  bytes = KOVA::WriteEngineResult(EngineOutputForm::Of(in), inputs, 1, bad);
  out = FromBuffer(bytes, false);
  const std::vector<kovaGeometryType> kinds = Kinds(out.Get());
  ASSERT_GE(kinds.size(), 5u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(kinds[k], kovaGeometryLine) << k;
  EXPECT_EQ(kinds.back(), kovaGeometryCircularArc);
}

// A run of one chord becomes its arc unless its ends lie within ten tolerances of each other.
TEST(EngineShapes, ShortRunsStayStraight) {
  const Form f = CurvedPolyline([](Form& g) { vxtest::AddArc(g, 3, 6, 0, 16); });
  ComPtr<IGeometry> g = FromForm(f, false);
  EngineInput in;
  ASSERT_EQ(KOVA::ReadEngineInput(g.Get(), in, 0.001), S_OK);
  const int32_t a = in.curves.curves[0].from + 3;
  const size_t i = static_cast<size_t>(a);
  const double chord = std::hypot(in.xy[2 * i + 2] - in.xy[2 * i], in.xy[2 * i + 3] - in.xy[2 * i + 1]);
  const QN_PathsResult r = Identity(in, {a, a + 1});
  const EngineInput* inputs[] = {&in};
  for (const auto& [tolerance, kind] : {std::pair{chord / 9, kovaGeometryLine}, std::pair{chord / 11, kovaGeometryCircularArc}}) {
    SCOPED_TRACE(tolerance);
    std::vector<BYTE> bytes;
    {
      vxtest::polycurves::XYTolerance scope(tolerance);
      bytes = KOVA::WriteEngineResult(EngineOutputForm::Of(in), inputs, 1, r);
    }
    EXPECT_EQ(Kinds(FromBuffer(bytes, false).Get()), std::vector<kovaGeometryType>{kind});
  }
}

// Two unit circles cut where they cross, overlaid by the engine and written from the sources
// of both inputs: every piece an arc of its own circle, the areas the closed forms.
TEST(EngineShapes, OverlaidCirclesComeBackAsArcsOfBoth) {
  for (const double d : {0.5, 1.0, 1.9}) {
    SCOPED_TRACE(d);
    IGeometry* circles[2] = {};
    for (int k = 0; k < 2; ++k) {
      ComPtr<IGeometry> g = Make<KOVA::Polygon, IGeometry>();
      ComPtr<IPoint> centre = Make<KOVA::Point, IPoint>();
      centre->PutCoords(k * d, 0);
      ComPtr<ISegmentCollection> segments;
      segments.QueryFrom(g.Get());
      ASSERT_EQ(segments->SetCircle(centre.Get(), 1), S_OK);
      circles[k] = g.Detach();
    }
    const KOVA::SplitStatus cut = KOVA::g_SplitAtCurves(nullptr, 0.001, true, 2, circles);
    ComPtr<IGeometry> a, b;
    a.Attach(circles[0]);
    b.Attach(circles[1]);
    ASSERT_EQ(cut.code, 0);
    EngineInput in[2];
    ASSERT_EQ(KOVA::ReadEngineInput(a.Get(), in[0], 0.001), S_OK);
    ASSERT_EQ(KOVA::ReadEngineInput(b.Get(), in[1], 0.001), S_OK);
    const double lens = 2 * std::acos(d / 2) - d / 2 * std::sqrt(4 - d * d);
    struct Op {
      int32_t option;
      double area;
    };
    const Op ops[] = {{QN_OPTION_INTERSECTION, lens},
                      {QN_OPTION_DIFFERENCE, kPi - lens},
                      {QN_OPTION_SYMMETRIC_DIFFERENCE, 2 * kPi - 2 * lens}};
    const EngineInput* inputs[] = {&in[0], &in[1]};
    for (const Op& op : ops) {
      SCOPED_TRACE(op.option);
      QN_PathsResult r;
      ASSERT_EQ(QN_Shape_Overlay(KOVA::EngineContext(), in[0].grid, in[0].View(), QN_SHAPE_AREA, in[1].View(),
                                 QN_SHAPE_AREA, op.option, QN_SHAPE_AREA, &r)
                    .code,
                0);
      ComPtr<IGeometry> out = FromBuffer(KOVA::WriteEngineResult(EngineOutputForm::Of(in[0]), inputs, 2, r), true);
      for (kovaGeometryType k : Kinds(out.Get())) EXPECT_EQ(k, kovaGeometryCircularArc);
      ComPtr<IArea> area;
      area.QueryFrom(out.Get());
      double value = 0;
      area->get_Area(&value);
      EXPECT_NEAR(value, op.area, 1e-9 * op.area);
    }
  }
}

}  // namespace
}  // namespace vxtest::engine
