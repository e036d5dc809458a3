// Geodesic densification of polylines and polygons through IPolycurve4, as a client meets it:
// systems by EPSG code, vertices checked against GeographicLib's geodesic lines at equal arc
// lengths, piece counts against the ceiling of length over the maximum (kept half a piece away
// from the boundary), pole passages, attributes, kept segments and the refusals that leave the
// geometry as it was.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

struct V {
  double x, y, z = 0, m = 0;
};
using Parts = std::vector<std::vector<V>>;

const Geodesic& Wgs84() { return Geodesic::WGS84(); }

// The points of the geodesic from a to b at n equal arc lengths, the ends included; longitudes
// unrolled from a's, so that they run on across the antimeridian as the densified line does.
std::vector<V> GeodesicPoints(V a, V b, int n) {
  const GeodesicLine line = Wgs84().InverseLine(a.y, a.x, b.y, b.x);
  std::vector<V> out;
  for (int i = 0; i <= n; ++i) {
    double lat = 0, lon = 0, azi = 0, s = 0, m12 = 0, mm12 = 0, mm21 = 0, area = 0;
    line.GenPosition(false, line.Distance() * i / n,
                     GeodesicLine::LATITUDE | GeodesicLine::LONGITUDE | GeodesicLine::LONG_UNROLL, lat, lon, azi, s,
                     m12, mm12, mm21, area);
    out.push_back({lon, lat});
  }
  return out;
}

double GeodesicLength(V a, V b) {
  double s = 0;
  Wgs84().Inverse(a.y, a.x, b.y, b.x, s);
  return s;
}

class EditGeodesicClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ASSERT_EQ(g.As(&gcs), S_OK);
    ComPtr<IProjectedCoordinateSystem> p;
    ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
    ASSERT_EQ(p.As(&pcs), S_OK);
  }
  void TearDown() override {
    env = nullptr;
    gcs = nullptr;
    pcs = nullptr;
    VexaClient::TearDown();
  }

  // A polyline (or polygon) of the parts in sr, Z- and M-aware when zm.
  ComPtr<IGeometry> Make(const Parts& parts, ISpatialReference* sr, bool zm = false, bool polygon = false) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    if (zm) {
      As<IZAware>(g)->put_ZAware(VARIANT_TRUE);
      As<IMAware>(g)->put_MAware(VARIANT_TRUE);
    }
    for (const auto& part : parts) {
      ComPtr<IPointCollection> path = New<IPointCollection>(polygon ? CLSID_Ring : CLSID_Path);
      if (zm) {
        As<IZAware>(path)->put_ZAware(VARIANT_TRUE);
        As<IMAware>(path)->put_MAware(VARIANT_TRUE);
      }
      for (const V& v : part) {
        ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
        p->PutCoords(v.x, v.y);
        if (zm) {
          As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
          As<IMAware>(p)->put_MAware(VARIANT_TRUE);
          p->put_Z(v.z);
          p->put_M(v.m);
        }
        EXPECT_EQ(path->AddPoint(p.Get(), nullptr, nullptr), S_OK);
      }
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(path).Get(), nullptr, nullptr), S_OK);
    }
    ComPtr<IGeometry> out = As<IGeometry>(g);
    out->putref_SpatialReference(sr);
    return out;
  }

  static Parts Read(IGeometry* g) {
    Parts out;
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<IPointCollection> points = As<IPointCollection>(part);
      LONG k = 0;
      points->get_PointCount(&k);
      std::vector<V> vs;
      for (LONG j = 0; j < k; ++j) {
        ComPtr<IPoint> p;
        points->get_Point(j, p.Address());
        V v{};
        p->QueryCoords(&v.x, &v.y);
        p->get_Z(&v.z);
        p->get_M(&v.m);
        vs.push_back(v);
      }
      out.push_back(vs);
    }
    return out;
  }

  static HRESULT Densify(IGeometry* g, double max) { return As<IPolycurve4>(g)->GeodesicDensify(max); }

  static void ExpectSame(const Parts& got, const Parts& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), expected[i].size()) << "part " << i;
      for (size_t j = 0; j < got[i].size(); ++j) {
        EXPECT_EQ(got[i][j].x, expected[i][j].x) << i << "/" << j;
        EXPECT_EQ(got[i][j].y, expected[i][j].y) << i << "/" << j;
      }
    }
  }

  static void ExpectNear(const std::vector<V>& got, const std::vector<V>& expected, double tolerance) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t j = 0; j < got.size(); ++j) {
      EXPECT_NEAR(got[j].x, expected[j].x, tolerance) << j;
      EXPECT_NEAR(got[j].y, expected[j].y, tolerance) << j;
    }
  }

  // The thread's half turn is unset again: a line in a system of grads (half turn 200) shifted
  // at 0 moves by its own turn of 400, not by a degree system's 360 left behind.
  void ExpectThreadValuesRestored() {
    ComPtr<IGeographicCoordinateSystem> grads;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4807, grads.Address()), S_OK);
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    ComPtr<IPoint> a = New<IPoint>(CLSID_Point), b = New<IPoint>(CLSID_Point);
    a->PutCoords(-10, 0);
    b->PutCoords(-5, 0);
    ASSERT_EQ(line->PutCoords(a.Get(), b.Get()), S_OK);
    As<IGeometry>(line)->putref_SpatialReference(As<ISpatialReference>(grads).Get());
    ASSERT_EQ(As<ISegment>(line)->GeographicShift(0), S_OK);
    ComPtr<IPoint> from;
    line->get_FromPoint(from.Address());
    double x = 0, y = 0;
    from->QueryCoords(&x, &y);
    EXPECT_NEAR(x, 390, 1e-9);
  }

  ComPtr<ISpatialReferenceFactory> env;
  ComPtr<ISpatialReference> gcs, pcs;
};

TEST_F(EditGeodesicClient, VerticesLieOnTheGeodesicAtEqualArcLengths) {
  // max = D / (k + 0.5): k + 1 pieces, half a piece from the boundary of the ceiling.
  const struct {
    V from, to;
    int k;
  } cases[] = {
      {{-70, 40}, {10, 50}, 12},
      {{0, 0}, {90, 0}, 3},  // along the equator: inner ends at 22.5, 45 and 67.5
      {{30, -60}, {120, -10}, 20},
      {{-5, 51}, {-4.9, 51.05}, 1},
      {{170, 10}, {190, 20}, 6},  // across the antimeridian: longitudes run on past 180
      {{-175, -30}, {-185, -35}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    ComPtr<IGeometry> g = Make({{c.from, c.to}}, gcs.Get());
    const double d = GeodesicLength(c.from, c.to);
    ASSERT_EQ(Densify(g.Get(), d / (c.k + 0.5)), S_OK);
    const Parts got = Read(g.Get());
    ASSERT_EQ(got.size(), 1u);
    ExpectNear(got[0], GeodesicPoints(c.from, c.to, c.k + 1), 1e-9);
    ExpectThreadValuesRestored();
  }
}

TEST_F(EditGeodesicClient, PieceCountsAreTheCeilingOfLengthOverTheMaximum) {
  const V from{0, 0}, to{10, 0};
  const double d = GeodesicLength(from, to), a = 6378137.0;
  const struct {
    double max;
    size_t lines;
  } cases[] = {
      {d / 10 * (1 + 1e-7), 10},
      {d / 10 * (1 - 1e-7), 11},
      {1e30, 1},  // longer than the geodesic: one line, the segment's own ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    ComPtr<IGeometry> g = Make({{from, to}}, gcs.Get());
    ASSERT_EQ(Densify(g.Get(), c.max), S_OK);
    const Parts got = Read(g.Get());
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), c.lines + 1);
    for (size_t j = 1; j < got[0].size(); ++j)
      EXPECT_NEAR(GeodesicLength(got[0][j - 1], got[0][j]), d / static_cast<double>(c.lines), 1e-6) << j;
    ExpectThreadValuesRestored();
  }
  // Below 1e-4 of the semi-major axis (zero and negative included) the maximum is raised to it.
  const V shortFrom{0, 0}, shortTo{0.1, 0.02};
  const double shortest = 1e-4 * a, ds = GeodesicLength(shortFrom, shortTo);
  const size_t raised = static_cast<size_t>(std::ceil(ds / shortest));
  ASSERT_GT(std::fabs(ds / shortest - std::round(ds / shortest)), 1e-3);
  for (double max : {shortest, shortest / 2, 0.0, -5.0}) {
    SCOPED_TRACE(max);
    ComPtr<IGeometry> g = Make({{shortFrom, shortTo}}, gcs.Get());
    ASSERT_EQ(Densify(g.Get(), max), S_OK);
    const Parts got = Read(g.Get());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), raised + 1);
    ExpectThreadValuesRestored();
  }
}

TEST_F(EditGeodesicClient, GeodesicsOverAPoleAreWalkedOverIt) {
  // Meridian geodesics through a pole, crossed in either direction (the longitude jumps by a
  // half turn up or down): the walk goes up to the pole, along it and down again. With 7
  // pieces no geodesic point falls on the pole itself.
  const struct {
    V from, to;
    double pole;
  } cases[] = {
      {{10, 80}, {-170, 80}, 90},
      {{-170, 80}, {10, 80}, 90},
      {{10, -80}, {-170, -80}, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x);
    const double d = GeodesicLength(c.from, c.to);
    ComPtr<IGeometry> g = Make({{c.from, c.to}}, gcs.Get());
    ASSERT_EQ(Densify(g.Get(), d / 6.5), S_OK);
    const Parts got = Read(g.Get());
    ASSERT_EQ(got.size(), 1u);
    // 7 pieces and three more for the passage.
    ASSERT_EQ(got[0].size(), 11u);
    std::vector<V> geodesic;
    const GeodesicLine line = Wgs84().InverseLine(c.from.y, c.from.x, c.to.y, c.to.x);
    for (int i = 0; i <= 7; ++i) {
      double lat = 0, lon = 0;
      line.Position(d * i / 7, lat, lon);
      geodesic.push_back({lon, lat});
    }
    // Before the pole: points 0..3 on the from meridian; after it, 4..7 on the other.
    for (int i = 0; i <= 3; ++i) {
      EXPECT_NEAR(got[0][i].x, c.from.x, 1e-9) << i;
      EXPECT_NEAR(got[0][i].y, geodesic[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(got[0][4].x, c.from.x, 1e-9);
    EXPECT_EQ(got[0][4].y, c.pole);
    EXPECT_NEAR(got[0][5].x, (c.from.x + c.to.x) / 2, 1e-9);
    EXPECT_EQ(got[0][5].y, c.pole);
    EXPECT_NEAR(got[0][6].x, c.to.x, 1e-9);
    EXPECT_EQ(got[0][6].y, c.pole);
    for (int i = 4; i <= 7; ++i) {
      EXPECT_NEAR(got[0][i + 3].x, c.to.x, 1e-9) << i;
      EXPECT_NEAR(got[0][i + 3].y, geodesic[i].y, 1e-9) << i;
    }
    ExpectThreadValuesRestored();
  }
}

TEST_F(EditGeodesicClient, ZAndMAreInterpolatedAlongTheNewVertices) {
  ComPtr<IGeometry> g = Make({{{0, 10, 0, 10}, {40, 30, 60, 70}}}, gcs.Get(), true);
  const double d = GeodesicLength({0, 10}, {40, 30});
  ASSERT_EQ(Densify(g.Get(), d / 5.5), S_OK);
  const Parts got = Read(g.Get());
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 7u);
  for (size_t j = 0; j < 7; ++j) {
    EXPECT_NEAR(got[0][j].z, 60.0 * static_cast<double>(j) / 6, 1e-9) << j;
    EXPECT_NEAR(got[0][j].m, 10 + 60.0 * static_cast<double>(j) / 6, 1e-9) << j;
  }
}

TEST_F(EditGeodesicClient, SegmentsWithinTheToleranceAndClosedCurvesAreKept) {
  // A zero-length segment, one far below the XY tolerance, and a long one between them: only
  // the long one is replaced; parts keep their order.
  ComPtr<IGeometry> g = Make({{{0, 0}, {0, 0}, {20, 0}, {20 + 1e-12, 0}}, {{5, 5}, {6, 6}}}, gcs.Get());
  const double d1 = GeodesicLength({0, 0}, {20, 0}), d2 = GeodesicLength({5, 5}, {6, 6});
  ASSERT_LT(d2, d1 / 3.5);
  ASSERT_EQ(Densify(g.Get(), d1 / 3.5), S_OK);
  const Parts got = Read(g.Get());
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(got[0].size(), 7u);
  EXPECT_EQ(got[0][0].x, 0);
  EXPECT_EQ(got[0][1].x, 0);
  ExpectNear({got[0].begin() + 1, got[0].begin() + 6}, GeodesicPoints({0, 0}, {20, 0}, 4), 1e-9);
  EXPECT_EQ(got[0][6].x, 20 + 1e-12);
  ExpectSame({got[1]}, {{{5, 5}, {6, 6}}});

  // A part of one point has no segment to replace: it stays, and so does its place.
  ComPtr<IGeometry> withPoint = Make({{{3, 3}}, {{0, 0}, {20, 0}}}, gcs.Get());
  ASSERT_EQ(Densify(withPoint.Get(), d1 / 3.5), S_OK);
  const Parts withPointParts = Read(withPoint.Get());
  ASSERT_EQ(withPointParts.size(), 2u);
  ExpectSame({withPointParts[0]}, {{{3, 3}}});
  ExpectNear(withPointParts[1], GeodesicPoints({0, 0}, {20, 0}, 4), 1e-9);

  // A circular arc between two points becomes the geodesic between them; a whole circle,
  // whose ends meet, stays.
  auto arc = [&](V center, V from, V to) {
    ComPtr<ICircularArc> a = New<ICircularArc>(CLSID_CircularArc);
    ComPtr<IPoint> c = New<IPoint>(CLSID_Point), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
    c->PutCoords(center.x, center.y);
    f->PutCoords(from.x, from.y);
    t->PutCoords(to.x, to.y);
    EXPECT_EQ(a->PutCoords(c.Get(), f.Get(), t.Get(), kovaArcCounterClockwise), S_OK);
    return As<ISegment>(a);
  };
  ComPtr<ISegmentCollection> curves = New<ISegmentCollection>(CLSID_Polyline);
  EXPECT_EQ(curves->AddSegment(arc({10, 0}, {0, 0}, {20, 0}).Get(), nullptr, nullptr), S_OK);
  ComPtr<ISegmentCollection> circle = New<ISegmentCollection>(CLSID_Polyline);
  EXPECT_EQ(circle->AddSegment(arc({10, 0}, {0, 0}, {0, 0}).Get(), nullptr, nullptr), S_OK);
  As<IGeometry>(curves)->putref_SpatialReference(gcs.Get());
  As<IGeometry>(circle)->putref_SpatialReference(gcs.Get());
  ASSERT_EQ(Densify(As<IGeometry>(curves).Get(), d1 / 3.5), S_OK);
  ExpectNear(Read(As<IGeometry>(curves).Get())[0], GeodesicPoints({0, 0}, {20, 0}, 4), 1e-9);
  ASSERT_EQ(Densify(As<IGeometry>(circle).Get(), d1 / 3.5), S_OK);
  LONG n = 0;
  circle->get_SegmentCount(&n);
  EXPECT_EQ(n, 1);
  ComPtr<ISegment> kept;
  circle->get_Segment(0, kept.Address());
  kovaGeometryType type = kovaGeometryNull;
  kept->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryCircularArc);
}

TEST_F(EditGeodesicClient, PolygonRingsStayClosed) {
  ComPtr<IGeometry> g = Make({{{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}}, gcs.Get(), false, true);
  ASSERT_EQ(Densify(g.Get(), 500e3), S_OK);
  const Parts got = Read(g.Get());
  ASSERT_EQ(got.size(), 1u);
  ASSERT_GT(got[0].size(), 5u);
  EXPECT_EQ(got[0].front().x, got[0].back().x);
  EXPECT_EQ(got[0].front().y, got[0].back().y);
  for (size_t j = 1; j < got[0].size(); ++j) EXPECT_LE(GeodesicLength(got[0][j - 1], got[0][j]), 500e3 + 1e-6);
}

TEST_F(EditGeodesicClient, RefusalsLeaveTheGeometryAsItWas) {
  const Parts line{{{0, 0}, {40, 20}}};
  const struct {
    const char* what;
    Parts parts;
    bool geographic;
    bool projected;
    double max;
    const wchar_t* text;
  } cases[] = {
      {"projected system", line, false, true, 1e5, L"Geodesic densification needs a geographic coordinate system."},
      {"no system", line, false, false, 1e5, L"Geodesic densification needs a geographic coordinate system."},
      {"length not a number", line, true, false, NAN, L"The maximum geodesic length is not a positive number."},
      {"latitude beyond the pole", {{{0, 0}, {40, 20}}, {{0, 0}, {10, 95}}}, true, false, 1e5,
       L"A segment has no geodesic on the spheroid: a coordinate is not a finite number or a latitude lies beyond a "
       L"pole."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = Make(c.parts, c.geographic ? gcs.Get() : c.projected ? pcs.Get() : nullptr);
    const HRESULT hr = Densify(g.Get(), c.max);
    EXPECT_EQ(hr, E_INVALIDARG);
    const ErrorRecordTaken record = TakeErrorRecord(hr);
    EXPECT_EQ(record.description, c.text);
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IPolycurve4));
    ExpectSame(Read(g.Get()), c.parts);
    ExpectThreadValuesRestored();
  }
}

}  // namespace
