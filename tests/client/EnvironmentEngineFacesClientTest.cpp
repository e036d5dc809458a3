// The environment's faces over the topology engine, through COM: the integration of two bags'
// members, the engine form of a geometry, and the three-way merge of two edits with its
// conflicts and refusals.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/results.h"

namespace {

class EngineFacesClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    m_topo = New<ITopologicalOperatorImpl3>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(m_topo);
    ASSERT_EQ(m_topo.As(&m_merge), S_OK);
  }
  void TearDown() override {
    m_topo = nullptr;
    m_merge = nullptr;
    VexaClient::TearDown();
  }

  ComPtr<IGeometry> Poly(REFCLSID clsid, std::vector<WKSPoint> points, bool simplify = true) {
    ComPtr<IPointCollection4> poly = New<IPointCollection4>(clsid);
    EXPECT_EQ(poly->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    if (simplify) {
      EXPECT_EQ(As<ITopologicalOperator>(poly)->Simplify(), S_OK);
    }
    return As<IGeometry>(poly);
  }
  ComPtr<IGeometry> Box(double x0, double y0, double x1, double y1) {
    return Poly(CLSID_Polygon, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
  }
  ComPtr<IGeometry> Polyline(std::vector<WKSPoint> points) { return Poly(CLSID_Polyline, std::move(points)); }
  ComPtr<IGeometryBag> Bag(std::vector<ComPtr<IGeometry>> members) {
    ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
    for (auto& m : members) EXPECT_EQ(bag->AddGeometry(m.Get(), nullptr, nullptr), S_OK);
    return As<IGeometryBag>(bag);
  }
  static std::vector<WKSPoint> Points(IGeometry* g) {
    ComPtr<IPointCollection> points = As<IPointCollection>(g);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    if (n > 0) points->QueryWKSPoints(0, n, xy.data());
    return xy;
  }
  static double Area(IGeometry* g) {
    double area = std::nan("");
    EXPECT_EQ(As<IArea>(g)->get_Area(&area), S_OK);
    return area;
  }
  static double Length(IGeometry* g) {
    double length = std::nan("");
    EXPECT_EQ(As<ICurve>(g)->get_Length(&length), S_OK);
    return length;
  }
  static bool HasCurves(IGeometry* g) {
    VARIANT_BOOL curved = VARIANT_FALSE;
    return As<ISegmentCollection>(g)->HasNonLinearSegments(&curved) == S_OK;
  }

  ComPtr<ITopologicalOperatorImpl3> m_topo;
  ComPtr<IConstructMerge> m_merge;
};

// Without a spatial reference the default grid's XY tolerance (above 1e-7) holds: the second
// bag's line, starting 1e-7 off the first one's end, is snapped onto it, in place.
TEST_F(EngineFacesClient, IntegrateSnapsNearVerticesOfBothBagsInPlace) {
  const double e = 1e-7;
  ComPtr<IGeometry> base = Polyline({{0, 0}, {10, 0}});
  ComPtr<IGeometry> near = Polyline({{10 + e, e}, {10, 10}});
  ComPtr<IGeometry> crossing = Polyline({{5, -5}, {5, 5}});
  ComPtr<IGeometryBag> first = Bag({base}), second = Bag({near, crossing});
  // The bag's extent is asked (and kept) before the members move.
  ComPtr<IEnvelope> before;
  ASSERT_EQ(As<IGeometry>(second)->get_Envelope(before.Address()), S_OK);
  double xmax = 0;
  before->get_XMax(&xmax);
  EXPECT_EQ(xmax, 10 + e);

  ASSERT_EQ(m_topo->Integrate(first.Get(), second.Get(), VARIANT_TRUE), S_OK);
  const std::vector<WKSPoint> moved = Points(near.Get());
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_NEAR(moved[0].X, 10, 1e-12);
  EXPECT_NEAR(moved[0].Y, 0, 1e-12);
  // The crossing became a vertex of both lines.
  EXPECT_EQ(Points(base.Get()).size(), 3u);
  EXPECT_EQ(Points(crossing.Get()).size(), 3u);
  // The bag describes its members as they are now.
  ComPtr<IEnvelope> after;
  ASSERT_EQ(As<IGeometry>(second)->get_Envelope(after.Address()), S_OK);
  after->get_XMax(&xmax);
  EXPECT_LT(xmax, 10 + e / 2);
}

TEST_F(EngineFacesClient, IntegrateReportsTheEnginesFailure) {
  ComPtr<IGeometry> a = Polyline({{0, 0}, {10, 0}});
  ComPtr<IGeometry> b = Polyline({{5, -5}, {5, 5}});
  ComPtr<IGeometryBag> lines = Bag({a}), others = Bag({b, Poly(CLSID_Multipoint, {{1, 1}}, false)});
  EXPECT_EQ(m_topo->Integrate(lines.Get(), others.Get(), VARIANT_TRUE), E_INVALIDARG);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // Nothing moved: the run is all or nothing.
  EXPECT_EQ(Points(a.Get()).size(), 2u);
  EXPECT_EQ(Points(b.Get()).size(), 2u);

  EXPECT_EQ(m_topo->Integrate(nullptr, lines.Get(), 0), E_POINTER);
  EXPECT_EQ(m_topo->Integrate2(lines.Get(), nullptr, 0, 0), E_POINTER);
  // The preparation alone refuses what the run refuses, changing nothing.
  EXPECT_EQ(m_topo->Integrate2(lines.Get(), others.Get(), VARIANT_FALSE, VARIANT_TRUE), E_INVALIDARG);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(Points(a.Get()).size(), 2u);
  // Empty bags integrate nothing.
  EXPECT_EQ(m_topo->Integrate2(Bag({}).Get(), Bag({}).Get(), 0, 0), S_OK);
}

// The preparation alone: the half circle about the origin (radius 10, through (0, 10)) is cut
// where the vertical line crosses it and, unless curves are kept, becomes its chords; the engine
// does not run, so the line starting 1e-7 off the vertical line's end stays where it is.
TEST_F(EngineFacesClient, Integrate2PreparesWithoutTheEngine) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "curves kept" : "curves densified");
    ComPtr<IGeometry> arcLine = New<IGeometry>(CLSID_Polyline);
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
    centre->PutCoords(0, 0);
    ASSERT_EQ(arc->PutCoordsByAngle(centre.Get(), 0, M_PI, 10), S_OK);
    ASSERT_EQ(As<ISegmentCollection>(arcLine)->AddSegment(As<ISegment>(arc).Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometry> vertical = Polyline({{0, -5}, {0, 15}});
    const double e = 1e-7;
    ComPtr<IGeometry> near = Polyline({{e, 15 + e}, {5, 20}});
    const double arcLength = Length(arcLine.Get()), verticalLength = Length(vertical.Get());
    // The coarser deviation of the run, as the engine form of the arc alone reports it.
    double deviation = 0;
    {
      ComPtr<IGeometry> prepared;
      short densified = 0;
      wchar_t* method = nullptr;
      ASSERT_EQ(m_topo->PrepareQNGeometry(arcLine.Get(), prepared.Address(), &densified, &deviation, &method), S_OK);
      SysFreeString(method);
    }

    ASSERT_EQ(m_topo->Integrate2(Bag({arcLine}).Get(), Bag({vertical, near}).Get(), keep ? VARIANT_TRUE : VARIANT_FALSE,
                                 VARIANT_TRUE),
              S_OK);
    const std::vector<WKSPoint> cut = Points(arcLine.Get());
    bool crossingIsAVertex = false;
    for (const WKSPoint& p : cut) {
      EXPECT_NEAR(std::hypot(p.X, p.Y), 10, 1e-9);
      crossingIsAVertex = crossingIsAVertex || (std::fabs(p.X) < 1e-9 && std::fabs(p.Y - 10) < 1e-9);
    }
    EXPECT_TRUE(crossingIsAVertex);
    EXPECT_EQ(HasCurves(arcLine.Get()), keep);
    if (keep) {
      EXPECT_EQ(cut.size(), 3u);
      EXPECT_NEAR(Length(arcLine.Get()), arcLength, 1e-9);
    } else {
      // Chords within the deviation of the circle.
      EXPECT_GT(cut.size(), 3u);
      for (size_t i = 0; i + 1 < cut.size(); ++i) {
        const double half = std::hypot(cut[i + 1].X - cut[i].X, cut[i + 1].Y - cut[i].Y) / 2;
        EXPECT_LE(10 - std::sqrt(100 - half * half), deviation * (1 + 1e-9));
      }
      EXPECT_LT(Length(arcLine.Get()), arcLength);
    }
    EXPECT_NEAR(Length(vertical.Get()), verticalLength, 1e-12);
    const std::vector<WKSPoint> still = Points(near.Get());
    ASSERT_EQ(still.size(), 2u);
    EXPECT_EQ(still[0].X, e);
    EXPECT_EQ(still[0].Y, 15 + e);
  }
  // Straight members alone have nothing to prepare.
  ComPtr<IGeometry> a = Polyline({{0, 0}, {10, 0}}), b = Polyline({{5, -5}, {5, 5}});
  ASSERT_EQ(m_topo->Integrate2(Bag({a}).Get(), Bag({b}).Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);
  EXPECT_EQ(Points(a.Get()).size(), 2u);
  EXPECT_EQ(Points(b.Get()).size(), 2u);
}

TEST_F(EngineFacesClient, PreparedFormsAreStraightAndTwoDimensional) {
  // Straight segments: the same points, nothing densified, the method left alone.
  ComPtr<IGeometry> square = Poly(CLSID_Polygon, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  ComPtr<IGeometry> prepared;
  short densified = 5;
  double tolerance = 0;
  wchar_t* method = nullptr;
  ASSERT_EQ(m_topo->PrepareQNGeometry(square.Get(), prepared.Address(), &densified, &tolerance, &method), S_OK);
  EXPECT_EQ(densified, VARIANT_FALSE);
  EXPECT_EQ(method, nullptr);
  EXPECT_GT(tolerance, 0);
  kovaGeometryType type = kovaGeometryNull;
  prepared->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolygon);
  const std::vector<WKSPoint> a = Points(square.Get()), b = Points(prepared.Get());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].X, b[i].X);
    EXPECT_EQ(a[i].Y, b[i].Y);
  }
  // It carries the spatial reference the engine used: the default grid for none.
  ComPtr<ISpatialReference> sr;
  ASSERT_EQ(prepared->get_SpatialReference(sr.Address()), S_OK);
  EXPECT_TRUE(sr);

  // A circle: its arcs become chords within the tolerance, and the method is named.
  ComPtr<IGeometry> circle = New<IGeometry>(CLSID_Polygon);
  ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
  centre->PutCoords(0, 0);
  ASSERT_EQ(As<ISegmentCollection>(circle)->SetCircle(centre.Get(), 1.0), S_OK);
  As<IZAware>(circle)->put_ZAware(VARIANT_TRUE);
  ComPtr<IGeometry> chords;
  ASSERT_EQ(m_topo->PrepareQNGeometry(circle.Get(), chords.Address(), &densified, &tolerance, &method), S_OK);
  EXPECT_EQ(densified, VARIANT_TRUE);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(std::wstring(method), L"IPolycurve3::DensifyEx");
  SysFreeString(method);
  EXPECT_TRUE(HasCurves(circle.Get()));
  EXPECT_FALSE(HasCurves(chords.Get()));
  EXPECT_GT(Points(chords.Get()).size(), 8u);
  EXPECT_NEAR(Area(chords.Get()), M_PI, 0.01);
  VARIANT_BOOL z = VARIANT_TRUE;
  As<IZAware>(chords)->get_ZAware(&z);
  EXPECT_EQ(z, VARIANT_FALSE);
}

TEST_F(EngineFacesClient, PreparationRefusals) {
  ComPtr<IGeometry> square = Box(0, 0, 1, 1);
  IGeometry* prepared = reinterpret_cast<IGeometry*>(0x1);
  short densified = 0;
  double tolerance = 0;
  wchar_t* method = nullptr;
  EXPECT_EQ(m_topo->PrepareQNGeometry(nullptr, &prepared, &densified, &tolerance, &method), E_POINTER);
  EXPECT_EQ(m_topo->PrepareQNGeometry(square.Get(), nullptr, &densified, &tolerance, &method), E_POINTER);
  EXPECT_EQ(m_topo->PrepareQNGeometry(square.Get(), &prepared, nullptr, &tolerance, &method), E_POINTER);
  EXPECT_EQ(m_topo->PrepareQNGeometry(square.Get(), &prepared, &densified, nullptr, &method), E_POINTER);
  EXPECT_EQ(m_topo->PrepareQNGeometry(square.Get(), &prepared, &densified, &tolerance, nullptr), E_POINTER);
  // A point has no engine form.
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  point->PutCoords(1, 2);
  EXPECT_EQ(m_topo->PrepareQNGeometry(As<IGeometry>(point).Get(), &prepared, &densified, &tolerance, &method),
            E_INVALIDARG);
  EXPECT_EQ(prepared, nullptr);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
}

// The base square 0..10; each case edits it twice and names what the merge gives.
TEST_F(EngineFacesClient, MergesOfPolygonEdits) {
  const ComPtr<IGeometry> base = Box(0, 0, 10, 10);
  const ComPtr<IGeometry> bumpRight =
      Poly(CLSID_Polygon, {{0, 0}, {0, 10}, {10, 10}, {10, 4}, {12, 4}, {12, 2}, {10, 2}, {10, 0}, {0, 0}});
  const ComPtr<IGeometry> bumpLeft =
      Poly(CLSID_Polygon, {{0, 0}, {0, 6}, {-2, 6}, {-2, 8}, {0, 8}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  const ComPtr<IGeometry> cornerCut = Poly(CLSID_Polygon, {{0, 0}, {0, 10}, {8, 10}, {8, 8}, {10, 8}, {10, 0}, {0, 0}});
  const ComPtr<IGeometry> overlappingBump =
      Poly(CLSID_Polygon, {{0, 0}, {0, 10}, {10, 10}, {10, 5}, {13, 5}, {13, 3}, {10, 3}, {10, 0}, {0, 0}});
  struct Case {
    const char* name;
    ComPtr<IGeometry> a, b;
    HRESULT hr;
    double area;  // of the merged polygon
  } cases[] = {
      {"bumps on opposite sides", bumpRight, bumpLeft, S_OK, 108},
      // What one edit removed stays removed.
      {"a removed corner and a bump", cornerCut, bumpLeft, S_OK, 100},
      {"one edit unchanged gives the other", Box(0, 0, 10, 10), bumpRight, S_OK, 104},
      {"bumps that overlap", bumpRight, overlappingBump, VX_E_MERGE_CONFLICT, 0},
  };
  for (Case& c : cases) {
    IGeometry* merged = reinterpret_cast<IGeometry*>(0x1);
    EXPECT_EQ(m_merge->MergeGeometries(base.Get(), c.a.Get(), c.b.Get(), &merged), c.hr) << c.name;
    if (c.hr != S_OK) {
      EXPECT_EQ(merged, nullptr) << c.name;
      EXPECT_FALSE(vxtest::ErrorDescription().empty()) << c.name;
      continue;
    }
    ASSERT_NE(merged, nullptr) << c.name;
    ComPtr<IGeometry> held;
    held.Attach(merged);
    EXPECT_NEAR(Area(merged), c.area, 1e-9) << c.name;
  }
}

// The base line 0..10 along the X axis.
TEST_F(EngineFacesClient, MergesOfPolylineEdits) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> a, b;
    HRESULT hr;
    double length;
  } cases[] = {
      {"extended at either end", {{0, 0}, {12, 0}}, {{-2, 0}, {10, 0}}, S_OK, 14},
      {"one extended, one shortened at the other end", {{0, 0}, {12, 0}}, {{3, 0}, {10, 0}}, S_OK, 9},
      {"both extended at the same end", {{0, 0}, {12, 0}}, {{0, 0}, {13, 0}}, VX_E_MERGE_ADDITIONS_CONFLICT, 0},
      {"both shortened at the same end", {{0, 0}, {8, 0}}, {{0, 0}, {7, 0}}, VX_E_MERGE_CONFLICT, 0},
  };
  ComPtr<IGeometry> base = Polyline({{0, 0}, {10, 0}});
  for (const Case& c : cases) {
    IGeometry* merged = reinterpret_cast<IGeometry*>(0x1);
    EXPECT_EQ(m_merge->MergeGeometries(base.Get(), Polyline(c.a).Get(), Polyline(c.b).Get(), &merged), c.hr)
        << c.name;
    if (c.hr != S_OK) {
      EXPECT_EQ(merged, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(merged, nullptr) << c.name;
    ComPtr<IGeometry> held;
    held.Attach(merged);
    EXPECT_NEAR(Length(merged), c.length, 1e-9) << c.name;
  }
}

TEST_F(EngineFacesClient, MergeRefusals) {
  ComPtr<IGeometry> square = Box(0, 0, 10, 10), line = Polyline({{0, 0}, {10, 0}});
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  point->PutCoords(1, 1);
  ComPtr<IGeometry> p = As<IGeometry>(point);
  ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
  envelope->PutCoords(0, 0, 1, 1);
  ComPtr<IGeometry> e = As<IGeometry>(envelope);
  IGeometry* out = reinterpret_cast<IGeometry*>(0x1);
  EXPECT_EQ(m_merge->MergeGeometries(nullptr, square.Get(), square.Get(), &out), E_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(m_merge->MergeGeometries(square.Get(), square.Get(), square.Get(), nullptr), E_POINTER);
  struct Case {
    IGeometry *base, *a, *b;
    HRESULT hr;
  } cases[] = {
      {square.Get(), line.Get(), square.Get(), VX_E_MERGE_TYPES_DIFFER},
      {square.Get(), square.Get(), line.Get(), VX_E_MERGE_TYPES_DIFFER},
      {p.Get(), p.Get(), p.Get(), VX_E_MERGE_TYPE_UNSUPPORTED},
      {e.Get(), e.Get(), e.Get(), VX_E_MERGE_TYPE_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    out = reinterpret_cast<IGeometry*>(0x1);
    EXPECT_EQ(m_merge->MergeGeometries(c.base, c.a, c.b, &out), c.hr);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
}

// The relation text is evaluated on simple, straight forms of the operands, made on copies:
// a ring given the wrong way round still bounds its area, an arc is followed closely, and the
// caller's geometries come back as they were given.
TEST_F(EngineFacesClient, RelationTextsSeeSimpleStraightCopies) {
  ComPtr<IRelationalOperatorImpl> relations;
  ASSERT_EQ(m_topo.As(&relations), S_OK);
  BSTR contains = SysAllocString(L"T*****FF*");
  VARIANT_BOOL r = 7;

  ComPtr<IGeometry> backwards = Poly(CLSID_Polygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false);
  const std::vector<WKSPoint> given = Points(backwards.Get());
  ComPtr<IPoint> inside = New<IPoint>(CLSID_Point);
  inside->PutCoords(5, 5);
  EXPECT_EQ(relations->Relation(backwards.Get(), As<IGeometry>(inside).Get(), contains, &r), S_OK);
  EXPECT_EQ(r, VARIANT_TRUE);
  const std::vector<WKSPoint> after = Points(backwards.Get());
  ASSERT_EQ(after.size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ(after[i].X, given[i].X);
    EXPECT_EQ(after[i].Y, given[i].Y);
  }
  VARIANT_BOOL simple = VARIANT_TRUE;
  As<ITopologicalOperator>(backwards)->get_IsKnownSimple(&simple);
  EXPECT_EQ(simple, VARIANT_FALSE);

  // A point a millionth inside the unit circle, between any coarse chords' vertices.
  ComPtr<IGeometry> circle = New<IGeometry>(CLSID_Polygon);
  ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
  centre->PutCoords(0, 0);
  ASSERT_EQ(As<ISegmentCollection>(circle)->SetCircle(centre.Get(), 1.0), S_OK);
  const double d = (1 - 1e-6) * std::sqrt(0.5);
  inside->PutCoords(d, d);
  EXPECT_EQ(relations->Relation(circle.Get(), As<IGeometry>(inside).Get(), contains, &r), S_OK);
  EXPECT_EQ(r, VARIANT_TRUE);
  EXPECT_TRUE(HasCurves(circle.Get()));
  SysFreeString(contains);
}

}  // namespace
