// Polyline and polygon cuts through COM: the pieces of an M-aware polyline (which simplifies
// without the topology engine) with their Ms at the cut points, the codes of the cuts whose
// simplification waits for the engine, and the inputs' shape buffers unchanged by every cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditSplitClient.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

class CutClient : public EditClient {
 protected:
  static std::vector<BYTE> Bytes(IUnknown* g) {
    ComPtr<IKOVAShape> shape;
    EXPECT_EQ(g->QueryInterface(IID_IKOVAShape, shape.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_EQ(shape->ExportToKOVAShape(&size, bytes.data()), S_OK);
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  static void KnownSimple(IUnknown* g) {
    ComPtr<ITopologicalOperator2> topology;
    ASSERT_EQ(g->QueryInterface(IID_ITopologicalOperator2, topology.VoidAddress()), S_OK);
    ASSERT_EQ(topology->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  }
  // The vertices' x, y and m of each part.
  static std::vector<std::vector<WKSPointZ>> XYM(IUnknown* g) {
    std::vector<std::vector<WKSPointZ>> out;
    ComPtr<IGeometryCollection> parts;
    EXPECT_EQ(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()), S_OK);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      EXPECT_EQ(parts->get_Geometry(i, part.Address()), S_OK);
      ComPtr<IPointCollection> points;
      EXPECT_EQ(part->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
      LONG count = 0;
      points->get_PointCount(&count);
      std::vector<WKSPointZ> v;
      for (LONG k = 0; k < count; ++k) {
        ComPtr<IPoint> p;
        EXPECT_EQ(points->get_Point(k, p.Address()), S_OK);
        WKSPointZ q{};
        p->QueryCoords(&q.X, &q.Y);
        p->get_M(&q.Z);
        v.push_back(q);
      }
      out.push_back(v);
    }
    return out;
  }
};

TEST_F(CutClient, AMeasuredPolylineIsCutIntoItsSidesWithItsOwnMsAtTheCutPoint) {
  // Vertex k has M k: 0 at (0, 0), 1 at (10, 0), 2 at (10, 10).
  ComPtr<IPolycurve3> polyline = Make({{0, 0, 10, 0, 10, 10}}, true);
  ComPtr<IPolycurve3> cutter = Make({{4, -5, 4, 5}});
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polyline->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ASSERT_EQ(topology->Simplify(), S_OK);
  KnownSimple(cutter.Get());
  const std::vector<BYTE> before = Bytes(polyline.Get()), cutterBefore = Bytes(cutter.Get());

  struct Case {
    const char* name;
    bool touch;
  };
  for (const Case c : {Case{"cut", false}, Case{"touch cut", true}}) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> left, right;
    if (c.touch) {
      ComPtr<IPolyline2> line;
      ASSERT_EQ(polyline->QueryInterface(IID_IPolyline2, line.VoidAddress()), S_OK);
      ComPtr<IPolyline> by;
      ASSERT_EQ(cutter->QueryInterface(IID_IPolyline, by.VoidAddress()), S_OK);
      ASSERT_EQ(line->TouchCut(by.Get(), left.Address(), right.Address()), S_OK);
    } else {
      ASSERT_EQ(topology->Cut(cutter.Get(), left.Address(), right.Address()), S_OK);
    }
    // The cutter runs north at x = 4: the stretch west of it is on its left.
    const auto l = XYM(left.Get()), r = XYM(right.Get());
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(l[0].size(), 2u);
    ASSERT_EQ(r[0].size(), 3u);
    EXPECT_EQ(l[0][0].X, 0);
    EXPECT_EQ(l[0][1].X, 4);
    EXPECT_NEAR(l[0][1].Z, 0.4, 1e-12);
    EXPECT_EQ(r[0][0].X, 4);
    EXPECT_NEAR(r[0][0].Z, 0.4, 1e-12);
    EXPECT_NEAR(r[0][2].Z, 2, 1e-12);
    EXPECT_EQ(Bytes(polyline.Get()), before);
    EXPECT_EQ(Bytes(cutter.Get()), cutterBefore);
  }
}

// Linear cuts run whole through the topology engine's simplification of their sides: the sides
// measure what the cut leaves of the input on each side (the cutter runs north, so left is
// west; a closed cutter's inside is right). A polygon cutter that misses has nothing to divide:
// the two empty sides come out with the code that nothing was divided.
// A polygon side's area, a polyline side's length; 0 for an empty side.
double Measure(IGeometry* side) {
  if (!side) return 0;
  VARIANT_BOOL empty = VARIANT_FALSE;
  side->get_IsEmpty(&empty);
  if (empty) return 0;
  double value = -1;
  ComPtr<IArea> area;
  ComPtr<ICurve> curve;
  if (SUCCEEDED(side->QueryInterface(IID_IArea, area.VoidAddress())))
    area->get_Area(&value);
  else if (SUCCEEDED(side->QueryInterface(IID_ICurve, curve.VoidAddress())))
    curve->get_Length(&value);
  return value;
}

TEST_F(CutClient, CutsAnswerTheirCodesAndNeverChangeTheirInputs) {
  ComPtr<IPolycurve3> polyline = Make({{0, 0, 10, 0}});
  ComPtr<IPolycurve3> polygon = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {4, 4, 6, 4, 6, 6, 4, 6, 4, 4}}, false, true);
  ComPtr<IPolycurve3> line = Make({{5, -5, 5, 15}});
  ComPtr<IPolycurve3> loop = Make({{1, 1, 1, 9, 9, 9, 9, 1, 1, 1}});
  ComPtr<IPolycurve3> away = Make({{20, 0, 20, 10}});
  // Two shells over each other, declared simple all the same: the graph finds the overlap.
  ComPtr<IPolycurve3> overlapping =
      Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {2, 2, 2, 8, 8, 8, 8, 2, 2, 2}}, false, true);
  for (IUnknown* g : {static_cast<IUnknown*>(polyline.Get()), static_cast<IUnknown*>(polygon.Get()),
                      static_cast<IUnknown*>(line.Get()), static_cast<IUnknown*>(loop.Get()),
                      static_cast<IUnknown*>(away.Get()), static_cast<IUnknown*>(overlapping.Get())})
    KnownSimple(g);
  struct Case {
    const char* name;
    IPolycurve3* cut;
    IPolycurve3* cutter;
    HRESULT hr;
    bool sides;  // sides handed out
    bool record = true;
    double left = 0, right = 0;  // the sides' lengths or areas
  };
  const Case cases[] = {
      {"polyline by a line", polyline.Get(), line.Get(), S_OK, true, false, 5, 5},
      {"polygon by a line", polygon.Get(), line.Get(), S_OK, true, false, 48, 48},
      // The loop holds the hole: inside it 64 less the hole's 4.
      {"polygon by a closed cutter", polygon.Get(), loop.Get(), S_OK, true, false, 36, 60},
      {"polygon by a cutter that misses it", polygon.Get(), away.Get(), VX_E_CUT_NOT_DIVIDED, true},
      // The graph's own code, as the retry after the engine's integration would answer it.
      {"polygon not simple in fact", overlapping.Get(), line.Get(), VX_E_NOT_KNOWN_SIMPLE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> before = Bytes(c.cut), cutterBefore = Bytes(c.cutter);
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(c.cut->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    ComPtr<IGeometry> left, right;
    EXPECT_EQ(topology->Cut(c.cutter, left.Address(), right.Address()), c.hr);
    const std::wstring text = TakeErrorText();
    if (c.record) {
      EXPECT_FALSE(text.empty());
    }
    if (c.hr == VX_E_CUT_NOT_DIVIDED) {
      EXPECT_NE(text.find(L"does not divide"), std::wstring::npos);
    }
    EXPECT_EQ(static_cast<bool>(left), c.sides);
    EXPECT_EQ(static_cast<bool>(right), c.sides);
    if (c.sides) {
      EXPECT_NEAR(Measure(left.Get()), c.left, 1e-9);
      EXPECT_NEAR(Measure(right.Get()), c.right, 1e-9);
    }
    EXPECT_EQ(Bytes(c.cut), before);
    EXPECT_EQ(Bytes(c.cutter), cutterBefore);
  }
}

// Curves through the cut: a circle cut by a line keeps a circular arc on each side, and a square
// cut by an arc loses the quarter disc the arc bounds. Each pair of sides adds up to the input,
// each side measured in closed form; the inputs stay as they were.
TEST_F(CutClient, CurvedPolygonsAndCurvedCuttersCutIntoTheirClosedFormAreas) {
  const double pi = std::acos(-1.0);
  auto arc = [&](WKSPoint center, WKSPoint from, WKSPoint to, kovaArcOrientation way = kovaArcCounterClockwise) {
    ComPtr<ICircularArc> a = New<ICircularArc>(CLSID_CircularArc);
    ComPtr<IPoint> c = New<IPoint>(CLSID_Point), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
    c->PutCoords(center.X, center.Y);
    f->PutCoords(from.X, from.Y);
    t->PutCoords(to.X, to.Y);
    EXPECT_EQ(a->PutCoords(c.Get(), f.Get(), t.Get(), way), S_OK);
    return As<ISegment>(a);
  };
  auto curved = [&](const CLSID& clsid, ComPtr<ISegment> segment) {
    ComPtr<ISegmentCollection> made = New<ISegmentCollection>(clsid);
    EXPECT_EQ(made->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
    ComPtr<IPolycurve3> out = As<IPolycurve3>(made);
    KnownSimple(out.Get());
    return out;
  };
  // The shape buffer of a curved geometry: the form that holds curve records.
  auto curveBytes = [](IUnknown* g) {
    ComPtr<IKOVAShape2> shape;
    EXPECT_EQ(g->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(0, &size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShapeEx2(0, &size, bytes.data())));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  };
  // Whether a side holds a circular arc.
  auto hasArc = [](IGeometry* side) {
    ComPtr<ISegmentCollection> segments;
    if (!side || FAILED(side->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()))) return false;
    LONG n = 0;
    segments->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      kovaGeometryType type = kovaGeometryNull;
      if (SUCCEEDED(segments->get_Segment(i, s.Address())) && SUCCEEDED(s->get_GeometryType(&type)) &&
          type == kovaGeometryCircularArc)
        return true;
    }
    return false;
  };
  ComPtr<IPolycurve3> circle = curved(CLSID_Polygon, arc({5, 5}, {10, 5}, {10, 5}, kovaArcClockwise));
  ComPtr<IPolycurve3> square = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false, true);
  KnownSimple(square.Get());
  ComPtr<IPolycurve3> line = Make({{5, -5, 5, 15}});
  KnownSimple(line.Get());
  // From south of the square round through (5, 0) and (0, 5) to its west.
  ComPtr<IPolycurve3> bow = curved(CLSID_Polyline, arc({0, 0}, {0, -5}, {-5, 0}));
  // A closed cutter of one circle inside the square.
  ComPtr<IPolycurve3> ring = curved(CLSID_Polyline, arc({5, 5}, {7, 5}, {7, 5}));
  struct Case {
    const char* name;
    IPolycurve3* cut;
    IPolycurve3* cutter;
    double small, large;  // the sides' areas, the smaller first
    bool arcs;            // both sides keep a circular arc
  };
  const Case cases[] = {
      {"circle by a line", circle.Get(), line.Get(), 12.5 * pi, 12.5 * pi, true},
      {"square by an arc", square.Get(), bow.Get(), 6.25 * pi, 100 - 6.25 * pi, true},
      {"square by a circle", square.Get(), ring.Get(), 4 * pi, 100 - 4 * pi, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> before = curveBytes(c.cut), cutterBefore = curveBytes(c.cutter);
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(c.cut->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    ComPtr<IGeometry> left, right;
    ASSERT_EQ(topology->Cut(c.cutter, left.Address(), right.Address()), S_OK);
    const double a = Measure(left.Get()), b = Measure(right.Get());
    EXPECT_NEAR(std::fmin(a, b), c.small, 1e-9 * c.large);
    EXPECT_NEAR(std::fmax(a, b), c.large, 1e-9 * c.large);
    EXPECT_EQ(hasArc(left.Get()), c.arcs);
    EXPECT_EQ(hasArc(right.Get()), c.arcs);
    EXPECT_EQ(curveBytes(c.cut), before);
    EXPECT_EQ(curveBytes(c.cutter), cutterBefore);
  }
}

// A graph failure is retried on copies integrated by the topology engine; the engine refuses a
// coordinate that is not a number too, so the first failure is answered: the polyline cut's
// generic code.
TEST_F(CutClient, APolylineTheGraphRefusesAnswersTheKernelFailure) {
  ComPtr<IPolycurve3> polyline = Make({{0, 0, NAN, 0, 10, 0}});
  ComPtr<IPolycurve3> cutter = Make({{4, -5, 4, 5}});
  KnownSimple(polyline.Get());
  KnownSimple(cutter.Get());
  const std::vector<BYTE> before = Bytes(polyline.Get());
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polyline->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IGeometry> left, right;
  const HRESULT hr = topology->Cut(cutter.Get(), left.Address(), right.Address());
  ASSERT_EQ(hr, VX_E_KERNEL_FAILURE);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_ITopologicalOperator));
  EXPECT_NE(record.description.find(L"unexpected failure"), std::wstring::npos);
  EXPECT_FALSE(left);
  EXPECT_FALSE(right);
  EXPECT_EQ(Bytes(polyline.Get()), before);
}

// A sliver ring thinner than the tolerance on the square's lower edge: the graph refuses the
// polygon (its own label on both sides of an edge); the retry on copies integrated by the
// topology engine merges the sliver's base, drops the ring and cuts the square in halves. The
// caller's polygon keeps its sliver.
TEST_F(CutClient, APolygonTheGraphRefusesIsCutOnIntegratedCopies) {
  const double e = 4e-6;  // below the default grid's XY tolerance
  ComPtr<IPolycurve3> polygon =
      Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {5, 0, 5, 5, 5 + e, 0, 5, 0}}, false, true);
  ComPtr<IPolycurve3> line = Make({{5, -5, 5, 15}});
  KnownSimple(polygon.Get());
  KnownSimple(line.Get());
  const std::vector<BYTE> before = Bytes(polygon.Get());
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IGeometry> left, right;
  ASSERT_EQ(topology->Cut(line.Get(), left.Address(), right.Address()), S_OK);
  EXPECT_NEAR(Measure(left.Get()), 50, 1e-9);
  EXPECT_NEAR(Measure(right.Get()), 50, 1e-9);
  EXPECT_EQ(Bytes(polygon.Get()), before);
}

TEST_F(CutClient, APolygonCutInDifferentSpatialReferencesAnswersTheEnvelopeUnion) {
  ComPtr<IPolycurve3> polygon = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false, true);
  ComPtr<IPolycurve3> line = Make({{5, -5, 5, 15}});
  KnownSimple(polygon.Get());
  ComPtr<ISpatialReference> geographic;
  if (FAILED(CoCreateInstance(CLSID_GeographicCoordinateSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ISpatialReference,
                              geographic.VoidAddress())))
    GTEST_SKIP() << "no geographic system";
  ComPtr<ISpatialReference> mine = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(polygon->putref_SpatialReference(mine.Get()), S_OK);
  ASSERT_EQ(line->putref_SpatialReference(geographic.Get()), S_OK);
  ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(polygon->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
  ComPtr<IGeometry> left, right;
  EXPECT_EQ(topology->Cut(line.Get(), left.Address(), right.Address()), VX_E_SPATIAL_REFERENCES_DIFFER);
  EXPECT_FALSE(left);
  EXPECT_FALSE(right);
}

}  // namespace
