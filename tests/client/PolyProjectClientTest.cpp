// Polylines and polygons projected as a client projects them: systems by EPSG code from the
// spatial-reference environment, vertices checked against PROJ called here directly, the hint
// values and their result codes, and the failures that must leave the geometry and its
// spatial reference as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "PointTransformProj.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

// PROJ's own operation between two EPSG systems, in longitude-latitude / easting-northing order.
vxtest::client::ProjOp Peer(LONG from, LONG to) {
  const std::string a = "EPSG:" + std::to_string(from), b = "EPSG:" + std::to_string(to);
  return vxtest::client::ProjOp::Between(a.c_str(), b.c_str());
}

class PolyProjectClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    EXPECT_TRUE(factory && SUCCEEDED(factory->CreateSpatialReference(code, sr.Address()))) << code;
    return sr;
  }
  // A polyline (or a polygon of one ring) over points, in sr: in shape mode as a new geometry
  // given its points is, or in edit mode (points added one run at a time need the parts).
  ComPtr<IGeometry5> Make(bool polygon, const std::vector<WKSPoint>& points, ISpatialReference* sr,
                          bool edit = false) {
    ComPtr<IPointCollection4> pc = New<IPointCollection4>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<WKSPoint> copy = points;
    const LONG n = static_cast<LONG>(copy.size());
    EXPECT_EQ(edit ? pc->AddWKSPoints(n, copy.data()) : pc->SetWKSPoints(n, copy.data()), S_OK);
    ComPtr<IGeometry5> g = As<IGeometry5>(pc.Get());
    g->putref_SpatialReference(sr);
    return g;
  }
  static std::vector<WKSPoint> Points(IGeometry5* g) {
    ComPtr<IPointCollection4> pc = As<IPointCollection4>(g);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n) {
      EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
    }
    return out;
  }
  static bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, ua.VoidAddress());
    if (b) b->QueryInterface(IID_IUnknown, ub.VoidAddress());
    return ua.Get() == ub.Get();
  }
  static ComPtr<ISpatialReference> ReferenceOf(IGeometry5* g) {
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    return sr;
  }
  static void ExpectNear(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& expected, double tolerance) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, expected[i].X, tolerance) << i;
      EXPECT_NEAR(got[i].Y, expected[i].Y, tolerance) << i;
    }
  }
};

// A closed ring in the library's orientation (clockwise) about (x, y), half sizes dx, dy.
std::vector<WKSPoint> Box(double x, double y, double dx, double dy) {
  return {{x - dx, y - dy}, {x - dx, y + dy}, {x + dx, y + dy}, {x + dx, y - dy}, {x - dx, y - dy}};
}

struct SystemCase {
  const char* name;
  LONG gcs, pcs;
  std::vector<WKSPoint> line;  // geographic vertices well inside the system's horizon
};

const SystemCase c_systems[] = {
    {"UTM 33N", 4326, 32633, {{13.5, 47.25}, {15, 52}, {16.75, 55.5}, {17.9, 60.1}}},
    {"Lambert conformal conic", 4258, 3034, {{-3, 40}, {5, 45.5}, {12, 50}, {24, 58}}},
    {"transverse Mercator", 4277, 27700, {{-4.5, 50.5}, {-2, 52.75}, {0.5, 53}, {-3.25, 57.5}}},
    {"Web Mercator", 4326, 3857, {{-120, 35}, {-60, -20}, {10, 60}, {150, -40}}},
    // Off the pole: a box round a pole would need the pole cut.
    {"polar stereographic north", 4326, 3413, {{-60, 66}, {-45, 72.5}, {-30, 80}, {-52, 77}}},
    {"polar stereographic south", 4326, 3031, {{-30, -66}, {0, -72.5}, {30, -80}, {12, -70}}},
};

// Forward to each system without hints (no horizon clip asked), checked against PROJ to a
// millimetre, and back to the geographic system.
TEST_F(PolyProjectClient, VerticesMatchProjAndComeBack) {
  for (const SystemCase& c : c_systems) {
    for (int kind = 0; kind < 4; ++kind) {
      const bool polygon = kind & 1, edit = kind & 2;
      SCOPED_TRACE(::testing::Message() << c.name << (polygon ? " polygon" : " polyline") << (edit ? " (edit)" : ""));
      ComPtr<ISpatialReference> gcs = ByCode(c.gcs), pcs = ByCode(c.pcs);
      ASSERT_TRUE(gcs && pcs);
      std::vector<WKSPoint> source = c.line;
      if (polygon) {
        // A ring over the same vertices, closed; clockwise (the exterior's orientation) by the
        // order given, or reversed when that is not so.
        double area = 0;
        for (size_t i = 0; i < source.size(); ++i) {
          const WKSPoint& a = source[i];
          const WKSPoint& b = source[(i + 1) % source.size()];
          area += a.X * b.Y - b.X * a.Y;
        }
        if (area > 0) std::reverse(source.begin(), source.end());
        source.push_back(source.front());
      }
      ComPtr<IGeometry5> g = Make(polygon, source, gcs.Get(), edit);
      ASSERT_EQ(g->Project5(pcs.Get(), 0), S_OK);
      EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), pcs.Get()));
      const std::vector<WKSPoint> projected = Points(g.Get());
      ExpectNear(projected, Peer(c.gcs, c.pcs).Run(source), 1e-3);
      ASSERT_EQ(g->Project5(gcs.Get(), 0), S_OK);
      EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), gcs.Get()));
      ExpectNear(Points(g.Get()), source, 1e-8);
    }
  }
}

TEST_F(PolyProjectClient, BetweenTwoProjectedSystems) {
  ComPtr<ISpatialReference> utm33 = ByCode(32633), utm34 = ByCode(32634);
  const std::vector<WKSPoint> source{{500000, 5500000}, {520000, 5600000}, {610000, 5650000}};
  ComPtr<IGeometry5> g = Make(false, source, utm33.Get());
  ASSERT_EQ(g->Project5(utm34.Get(), 0), S_OK);
  ExpectNear(Points(g.Get()), Peer(32633, 32634).Run(source), 1e-3);
  EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), utm34.Get()));
}

TEST_F(PolyProjectClient, WithTheDefaultHintsInsideTheHorizons) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633), utm34 = ByCode(32634);
  const std::vector<WKSPoint> line{{13.5, 47.25}, {15, 52}, {16.75, 55.5}};
  const std::vector<WKSPoint> ring = Box(15, 50, 2, 1);
  for (int kind = 0; kind < 4; ++kind) {
    const bool polygon = kind & 1, edit = kind & 2;
    SCOPED_TRACE(::testing::Message() << (polygon ? "polygon" : "polyline") << (edit ? " (edit)" : ""));
    const std::vector<WKSPoint>& source = polygon ? ring : line;
    ComPtr<IGeometry5> g = Make(polygon, source, wgs.Get(), edit);
    ASSERT_EQ(g->Project(utm.Get()), S_OK);
    const std::vector<WKSPoint> projected = Points(g.Get());
    ExpectNear(projected, Peer(4326, 32633).Run(source), 1e-3);
    // Between the two zones, then back.
    ASSERT_EQ(g->Project(utm34.Get()), S_OK);
    ExpectNear(Points(g.Get()), Peer(32633, 32634).Run(projected), 1e-3);
    ASSERT_EQ(g->Project(wgs.Get()), S_OK);
    ExpectNear(Points(g.Get()), source, 1e-8);
  }
}

// The hints one by one, with the codes and clips they stand for.
TEST_F(PolyProjectClient, EachHintDoesWhatItSays) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  const vxtest::client::ProjOp peer = Peer(4326, 32633);
  // 2: cut at the geographic horizon of the zone (the central meridian +-45 degrees).
  {
    ComPtr<IGeometry5> g = Make(false, {{14, 50}, {70, 52}}, wgs.Get());
    ASSERT_EQ(g->Project5(utm.Get(), 2), S_OK);
    const std::vector<WKSPoint> got = Points(g.Get());
    ASSERT_GE(got.size(), 2u);
    ExpectNear({got.front()}, peer.Run({{14, 50}}), 1e-3);
    const WKSPoint end = peer.Run(got.back(), PJ_INV);
    EXPECT_NEAR(end.X, 60, 1e-6);
  }
  // 4 finds no datum step between one geographic system and itself: the same as no hint.
  {
    const std::vector<WKSPoint> source{{14, 50}, {16, 52}};
    ComPtr<IGeometry5> g = Make(false, source, wgs.Get());
    ASSERT_EQ(g->Project5(utm.Get(), 4), S_OK);
    ExpectNear(Points(g.Get()), peer.Run(source), 1e-3);
  }
  // 1: cut at the projected horizon before going back; far east of it nothing is left there.
  {
    ComPtr<IGeometry5> g = Make(false, {{500000, 5500000}, {5e7, 5500000}}, utm.Get());
    ASSERT_EQ(g->Project5(wgs.Get(), 1), S_OK);
    const std::vector<WKSPoint> got = Points(g.Get());
    ASSERT_GE(got.size(), 2u);
    ExpectNear({got.front()}, peer.Run({{500000, 5500000}}, PJ_INV), 1e-8);
    for (const WKSPoint& p : got) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  }
}

// What changes nothing but the reference, or not even that.
TEST_F(PolyProjectClient, ReferenceOnlyCases) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  const std::vector<WKSPoint> source{{15, 50}, {16, 51}};
  // Hint 16 only assigns the reference, both ways.
  ComPtr<IGeometry5> g = Make(false, source, wgs.Get());
  ASSERT_EQ(g->Project5(utm.Get(), 16), S_OK);
  EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), utm.Get()));
  ExpectNear(Points(g.Get()), source, 0);
  ASSERT_EQ(g->Project5(wgs.Get(), 16), S_OK);
  EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), wgs.Get()));
  // The same reference object: nothing happens.
  ASSERT_EQ(g->Project(wgs.Get()), S_OK);
  ExpectNear(Points(g.Get()), source, 0);
  // An empty geometry only takes the reference.
  ComPtr<IGeometry5> empty = As<IGeometry5>(New<IPointCollection4>(CLSID_Polygon).Get());
  empty->putref_SpatialReference(wgs.Get());
  ASSERT_EQ(empty->Project(utm.Get()), S_OK);
  EXPECT_TRUE(SameObject(ReferenceOf(empty.Get()).Get(), utm.Get()));
  // Without a reference of its own the geometry just takes the new one.
  ComPtr<IGeometry5> bare = Make(false, source, nullptr);
  ASSERT_EQ(bare->Project(utm.Get()), S_OK);
  ExpectNear(Points(bare.Get()), source, 0);
  EXPECT_TRUE(SameObject(ReferenceOf(bare.Get()).Get(), utm.Get()));
}

// A geographic polygon a turn wide covers the whole world when it holds the world's box shrunk
// by the tolerance: it becomes the target's horizon, in a projected target its horizon shape, in
// a geographic one the horizon rectangle densified. A band a turn wide but short of the poles
// does not, and projects as any other polygon.
TEST_F(PolyProjectClient, AWorldWidePolygonCoversTheWorldOnlyWhenItHoldsIt) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633), nad = ByCode(4269);
  auto box = [](IGeometry5* g) {
    WKSEnvelope e{};
    ComPtr<IEnvelope> envelope;
    EXPECT_EQ(g->get_Envelope(envelope.Address()), S_OK);
    envelope->QueryWKSCoords(&e);
    return e;
  };
  {
    ComPtr<IGeometry5> world = Make(true, Box(0, 0, 180, 90), wgs.Get());
    ASSERT_EQ(world->Project(utm.Get()), S_OK);
    EXPECT_TRUE(SameObject(ReferenceOf(world.Get()).Get(), utm.Get()));
    WKSEnvelope horizon{};
    VARIANT_BOOL flag = VARIANT_FALSE;
    ComPtr<IGeometry> shape;
    ASSERT_EQ(As<IProjectedCoordinateSystem4>(utm.Get())->GetPCSHorizon(&horizon, &flag, shape.Address()), S_OK);
    const WKSEnvelope got = box(world.Get());
    EXPECT_NEAR(got.XMin, horizon.XMin, 1e-6 * (horizon.XMax - horizon.XMin));
    EXPECT_NEAR(got.XMax, horizon.XMax, 1e-6 * (horizon.XMax - horizon.XMin));
    EXPECT_NEAR(got.YMin, horizon.YMin, 1e-6 * (horizon.YMax - horizon.YMin));
    EXPECT_NEAR(got.YMax, horizon.YMax, 1e-6 * (horizon.YMax - horizon.YMin));
  }
  {
    ComPtr<IGeometry5> world = Make(true, Box(0, 0, 180, 90), wgs.Get());
    ASSERT_EQ(world->Project(nad.Get()), S_OK);
    EXPECT_TRUE(SameObject(ReferenceOf(world.Get()).Get(), nad.Get()));
    WKSEnvelope horizon{};
    ASSERT_EQ(As<IGeographicCoordinateSystem2>(nad.Get())->GetHorizon(&horizon), S_OK);
    const WKSEnvelope got = box(world.Get());
    EXPECT_DOUBLE_EQ(got.XMin, horizon.XMin);
    EXPECT_DOUBLE_EQ(got.XMax, horizon.XMax);
    EXPECT_DOUBLE_EQ(got.YMin, horizon.YMin);
    EXPECT_DOUBLE_EQ(got.YMax, horizon.YMax);
    // Densified every 3 degrees: 120 steps along each parallel, 60 along each meridian.
    EXPECT_GE(Points(world.Get()).size(), 360u);
  }
  {
    // Short of the poles: no whole world, the band projects and clips as any polygon.
    ComPtr<IGeometry5> band = Make(true, Box(0, 0, 180, 45), wgs.Get());
    ASSERT_EQ(band->Project(nad.Get()), S_OK);
    const WKSEnvelope got = box(band.Get());
    EXPECT_NEAR(got.YMin, -45, 1e-3);
    EXPECT_NEAR(got.YMax, 45, 1e-3);
    EXPECT_LT(Points(band.Get()).size(), 50u);
  }
}

// The failures of the point arithmetic leave the geometry and its reference as they were.
// Out of a polar plane whose pole is a point, a line round the pole or through it loses a box
// a metre wide on every side of the pole first (the topology engine's difference): a line
// passing by keeps its vertices, one through the pole becomes two paths ending on the box.
TEST_F(PolyProjectClient, ThePoleCutTakesOutTheNeighbourhoodOfThePole) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), polarNorth = ByCode(3413);
  vxtest::client::ProjOp peer = Peer(3413, 4326);
  struct Case {
    const char* name;
    std::vector<WKSPoint> line;
    std::vector<LONG> starts;       // of the paths after the cut
    std::vector<WKSPoint> plane;    // the result's vertices in the plane, before the inverse
  } cases[] = {
      {"round the pole", {{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}}, {0}, {{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}}},
      {"through the pole", {{-1e6, 0}, {1e6, 0}}, {0, 2}, {{-1e6, 0}, {-1, 0}, {1, 0}, {1e6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry5> g = Make(false, c.line, polarNorth.Get());
    ASSERT_EQ(g->Project5(wgs.Get(), 0), S_OK);
    EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), wgs.Get()));
    ComPtr<IGeometryCollection> paths = As<IGeometryCollection>(g.Get());
    LONG n = 0;
    ASSERT_EQ(paths->get_GeometryCount(&n), S_OK);
    ASSERT_EQ(static_cast<size_t>(n), c.starts.size());
    const std::vector<WKSPoint> got = Points(g.Get());
    // Lines are densified on the way: the vertices of the cut line are among the result's.
    for (const WKSPoint& q : peer.Run(c.plane, PJ_FWD)) {
      const bool found = std::any_of(got.begin(), got.end(), [&](const WKSPoint& p) {
        return std::fabs(p.X - q.X) < 1e-7 && std::fabs(p.Y - q.Y) < 1e-9;
      });
      EXPECT_TRUE(found) << q.X << " " << q.Y;
    }
    // Nothing comes nearer the pole than the box.
    for (const WKSPoint& p : got) EXPECT_LT(p.Y, 90 - 0.9 / 111700.0);
  }
}

TEST_F(PolyProjectClient, AFailedProjectionChangesNothing) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633), polar = ByCode(3031),
                            polarNorth = ByCode(3413), arctic = ByCode(3995), plate = ByCode(4087);
  struct FailCase {
    const char* name;
    bool polygon;
    ISpatialReference* from;
    ISpatialReference* to;
    std::vector<WKSPoint> points;
    HRESULT expected = E_FAIL;
    const wchar_t* says = L"projection";
    LONG hint = 0;
  };
  const FailCase cases[] = {
      // The north pole has no image in a south polar stereographic projection.
      {"forward", false, wgs.Get(), polar.Get(), {{0, -80}, {0, 90}}},
      {"forward polygon", true, wgs.Get(), polar.Get(), Box(0, 85, 10, 5)},
      // A place far beyond any projected extent has no geographic position.
      {"inverse", false, utm.Get(), wgs.Get(), {{500000, 5500000}, {-1e12, 5000000}}},
  };
  // Beyond the whole of a flat world, into a zone, and round the pole into another polar
  // system: the polygon is simplified through the topology engine after the forward projection;
  // what comes back is finite and simple.
  struct Through {
    ISpatialReference* from;
    ISpatialReference* to;
    std::vector<WKSPoint> box;
    LONG hint;
  };
  for (const Through& t : {Through{plate.Get(), utm.Get(), Box(0, 0, 2.5e7, 1.5e7), 7},
                           Through{polarNorth.Get(), arctic.Get(), Box(0, 0, 1e6, 1e6), 0}}) {
    ComPtr<IGeometry5> g = Make(true, t.box, t.from);
    ASSERT_EQ(g->Project5(t.to, t.hint), S_OK);
    for (const WKSPoint& p : Points(g.Get())) {
      EXPECT_TRUE(std::isfinite(p.X));
      EXPECT_TRUE(std::isfinite(p.Y));
    }
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(g->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    VARIANT_BOOL simple = VARIANT_FALSE;
    EXPECT_EQ(topology->get_IsSimple(&simple), S_OK);
  }
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry5> g = Make(c.polygon, c.points, c.from);
    const std::vector<WKSPoint> before = Points(g.Get());
    EXPECT_EQ(g->Project5(c.to, c.hint), c.expected);
    EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), c.from));
    const std::vector<WKSPoint> after = Points(g.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].X, before[i].X) << i;
      EXPECT_EQ(after[i].Y, before[i].Y) << i;
    }
    // The failure says what failed.
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_NE(std::wstring(text ? text : L"").find(c.says), std::wstring::npos);
    SysFreeString(text);
  }
}

// A segment far beyond the source's horizon is cut at the horizon, not snapped onto its start
// there: the piece inside projects to the stretch of the equator it covers.
TEST_F(PolyProjectClient, FarSegmentsKeepThePieceInsideTheHorizon) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), mercator = ByCode(3857);
  ComPtr<IGeometry5> g = Make(false, {{0, 0}, {1e18, 0}}, mercator.Get());
  ASSERT_EQ(g->Project(wgs.Get()), S_OK);
  ExpectNear(Points(g.Get()), {{0, 0}, {180, 0}}, 1e-9);
}

// What a failed projection must leave as it was: the box the geometry keeps (read from its
// shape buffer, not recomputed), its Z range, the points, the spatial reference and the mode.
struct Kept {
  WKSEnvelope box;
  double zMin, zMax;
  std::vector<WKSPoint> points;
  VARIANT_BOOL editMode;
};

TEST_F(PolyProjectClient, AFailedProjectionKeepsTheStoredBox) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), polar = ByCode(3031);
  auto kept = [](IGeometry5* g) {
    Kept k{};
    As<IVRXShape>(g)->DbgIsSlowMode(&k.editMode);
    ComPtr<IEnvelope> e;
    EXPECT_EQ(g->get_Envelope(e.Address()), S_OK);
    e->QueryWKSCoords(&k.box);
    k.zMin = k.zMax = NAN;
    e->get_ZMin(&k.zMin);
    e->get_ZMax(&k.zMax);
    k.points = Points(g);
    return k;
  };
  // A shape buffer whose stored box is wider than its points, and whose Z range is wider than
  // its Zs: a reader keeps both as they were written.
  auto stored = [&](bool polygon, const std::vector<WKSPoint>& points, bool arc) {
    ComPtr<ISegmentCollection> segments = New<ISegmentCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    ComPtr<IPointCollection4> pc = As<IPointCollection4>(segments.Get());
    std::vector<WKSPoint> copy = points;
    EXPECT_EQ(pc->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
    if (arc) {
      // From the last point (10, 80) a quarter circle up to the pole.
      ComPtr<ICircularArc> a = New<ICircularArc>(CLSID_CircularArc);
      ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
      centre->PutCoords(0, 80);
      EXPECT_EQ(a->PutCoordsByAngle(centre.Get(), 0, std::acos(0.0), 10), S_OK);
      EXPECT_EQ(segments->AddSegment(As<ISegment>(a.Get()).Get(), nullptr, nullptr), S_OK);
    }
    As<IZAware>(segments.Get())->put_ZAware(VARIANT_TRUE);
    EXPECT_EQ(As<IZ2>(segments.Get())->SetConstantZ(5), S_OK);
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(segments.Get());
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSizeEx2(0, &size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShapeEx2(0, &size, bytes.data())));
    LONG zAt = -1;
    EXPECT_EQ(shape->GetModifierOffset(static_cast<LONG>(kovaShapeHasZs), &zAt), S_OK);
    const double box[4] = {-100, -89, 100, 95}, zRange[2] = {-7, 9};
    std::memcpy(bytes.data() + 4, box, sizeof box);
    if (zAt > 0) std::memcpy(bytes.data() + zAt, zRange, sizeof zRange);
    ComPtr<IKOVAShape2> read = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    EXPECT_EQ(read->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    ComPtr<IGeometry5> g = As<IGeometry5>(read.Get());
    g->putref_SpatialReference(wgs.Get());
    return g;
  };
  // The north pole has no image in the south polar stereographic projection.
  const std::vector<WKSPoint> line = {{0, -80}, {10, 50}, {0, 90}};
  struct Case {
    const char* name;
    ComPtr<IGeometry5> g;
    double maxSegmentLength;
  } cases[] = {
      {"shape mode", stored(false, line, false), 0},
      {"shape mode, a curve", stored(false, {{0, -80}, {10, 50}, {10, 80}}, true), 0},
      {"shape mode, densified", stored(false, line, false), 1},
      {"polygon, shape mode, densified", stored(true, Box(0, 85, 10, 5), false), 1},
      {"edit mode", Make(false, line, wgs.Get(), true), 0},
      {"polygon, edit mode, densified", Make(true, Box(0, 85, 10, 5), wgs.Get(), true), 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.g->put_Changed(VARIANT_FALSE);
    const Kept before = kept(c.g.Get());
    // In edit mode a client may hold the faces the edit representation answers: they keep
    // answering for this geometry.
    ComPtr<ICurve> curve;
    double length = NAN;
    if (before.editMode) {
      curve = As<ICurve>(c.g.Get());
      curve->get_Length(&length);
    }
    // Without the horizon clips (hint 0) the pole is projected, and fails.
    EXPECT_EQ(c.g->ProjectEx5(polar.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, c.maxSegmentLength, 0, 0),
              E_FAIL);
    const Kept after = kept(c.g.Get());
    EXPECT_TRUE(SameObject(ReferenceOf(c.g.Get()).Get(), wgs.Get()));
    EXPECT_EQ(std::memcmp(&after.box, &before.box, sizeof before.box), 0)
        << after.box.XMin << " " << after.box.YMin << " " << after.box.XMax << " " << after.box.YMax;
    EXPECT_EQ(std::memcmp(&after.zMin, &before.zMin, 8), 0);
    EXPECT_EQ(std::memcmp(&after.zMax, &before.zMax, 8), 0);
    EXPECT_EQ(after.editMode, before.editMode);
    VARIANT_BOOL changed = VARIANT_TRUE;
    c.g->get_Changed(&changed);
    EXPECT_EQ(changed, VARIANT_FALSE);
    if (curve) {
      double now = NAN;
      EXPECT_EQ(curve->get_Length(&now), S_OK);
      EXPECT_EQ(now, length);
    }
    ASSERT_EQ(after.points.size(), before.points.size());
    EXPECT_EQ(std::memcmp(after.points.data(), before.points.data(), 16 * before.points.size()), 0);
  }
}

// A coordinate that is not a number is refused before anything moves.
TEST_F(PolyProjectClient, NonFiniteCoordinatesAreRefused) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  ComPtr<IGeometry5> g = Make(false, {{15, 50}, {INFINITY, 51}}, wgs.Get());
  EXPECT_EQ(g->Project5(utm.Get(), 0), E_INVALIDARG);
  EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), wgs.Get()));
  EXPECT_EQ(Points(g.Get())[1].X, INFINITY);
}

// Explore mode (8) clips at both horizons, never projects forward, and tells what was cut.
TEST_F(PolyProjectClient, ExploreModeReportsWhatTheHorizonsCut) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  struct ExploreCase {
    const char* name;
    bool projectedSource;
    std::vector<WKSPoint> points;
    HRESULT expected;
  };
  const ExploreCase cases[] = {
      {"inside both", false, {{14, 50}, {16, 52}}, S_OK},
      {"beyond the geographic horizon", false, {{14, 50}, {170, 52}}, VX_S_CLIPPED_GEOGRAPHIC},
      {"inside, from the projected system", true, {{450000, 5500000}, {550000, 5600000}}, S_OK},
      {"beyond the projected horizon", true, {{500000, 5500000}, {5e7, 5500000}}, VX_S_CLIPPED_PROJECTED},
  };
  for (const ExploreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry5> g = Make(false, c.points, c.projectedSource ? utm.Get() : wgs.Get());
    EXPECT_EQ(g->Project5(c.projectedSource ? wgs.Get() : utm.Get(), 8), c.expected);
    // The geometry stays in the target's geographic system.
    ComPtr<ISpatialReference> now = ReferenceOf(g.Get());
    ComPtr<IGeographicCoordinateSystem> geographic;
    EXPECT_EQ(now ? now.As(&geographic) : E_POINTER, S_OK);
    for (const WKSPoint& p : Points(g.Get())) {
      EXPECT_LE(std::fabs(p.Y), 90.0);
      EXPECT_LE(std::fabs(p.X), 180.0);
    }
  }
}

// Both horizons cut: a line from far west in zone 33 (west of zone 34's geographic horizon) to
// far east of zone 33's projected horizon, explored into zone 34.
TEST_F(PolyProjectClient, ExploreModeBetweenZonesCutsBoth) {
  ComPtr<ISpatialReference> utm33 = ByCode(32633), utm34 = ByCode(32634);
  ComPtr<IGeometry5> g = Make(false, {{-4.7e6, 1e5}, {5e7, 1e5}}, utm33.Get());
  EXPECT_EQ(g->Project5(utm34.Get(), 8), VX_S_CLIPPED_BOTH);
  ComPtr<IGeographicCoordinateSystem> geographic;
  EXPECT_EQ(ReferenceOf(g.Get()).As(&geographic), S_OK);
  for (const WKSPoint& p : Points(g.Get())) {
    EXPECT_GE(p.X, 21 - 45 - 1e-6);
    EXPECT_LE(p.X, 21 + 45 + 1e-6);
  }
}

// Hint 32 acts on the same reference: a geographic polyline east of its system's range comes
// back by whole turns.
TEST_F(PolyProjectClient, SameReferenceWithHint32ComesIntoTheRange) {
  ComPtr<ISpatialReference> wgs = ByCode(4326);
  ComPtr<IGeometry5> g = Make(false, {{370, 10}, {380, 20}}, wgs.Get());
  ASSERT_EQ(SUCCEEDED(g->Project5(wgs.Get(), 32)), true);
  ExpectNear(Points(g.Get()), {{10, 10}, {20, 20}}, 1e-9);
  // Inside the range it stays as it is.
  ComPtr<IGeometry5> inside = Make(false, {{10, 10}, {20, 20}}, wgs.Get());
  ASSERT_EQ(inside->Project5(wgs.Get(), 32), S_OK);
  ExpectNear(Points(inside.Get()), {{10, 10}, {20, 20}}, 0);
}

// A geometry wholly beyond the target's horizon becomes empty: a result, not a failure.
TEST_F(PolyProjectClient, WhollyOutsideTheHorizonBecomesEmpty) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  ComPtr<IGeometry5> g = Make(false, {{160, 10}, {170, 20}}, wgs.Get());
  EXPECT_TRUE(SUCCEEDED(g->Project(utm.Get())));
  VARIANT_BOOL empty = VARIANT_FALSE;
  g->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_TRUE(SameObject(ReferenceOf(g.Get()).Get(), utm.Get()));
}

// Densification before the projection: the lines of the geographic source are cut into equal
// pieces there, and every piece's end lands where PROJ puts it.
TEST_F(PolyProjectClient, DensifiedBeforeItIsProjected) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  ComPtr<IGeometry5> g = Make(false, {{13, 50}, {17, 51}}, wgs.Get());
  ASSERT_EQ(g->ProjectEx5(utm.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, 0.5, 0.0, 7), S_OK);
  // The line is 4.12 degrees long: nine pieces of at most half a degree.
  std::vector<WKSPoint> pieces;
  for (int i = 0; i <= 9; ++i) pieces.push_back({13 + 4.0 * i / 9, 50 + 1.0 * i / 9});
  ExpectNear(Points(g.Get()), Peer(4326, 32633).Run(pieces), 1e-3);
}

// A circular arc stays an arc: its image through the projection has the centre and radius of
// the circle through three projected points of the source arc.
TEST_F(PolyProjectClient, CurvesStayCurves) {
  ComPtr<ISpatialReference> utm33 = ByCode(32633), utm34 = ByCode(32634);
  ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
  ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
  centre->PutCoords(500000, 5500000);
  ASSERT_EQ(arc->PutCoordsByAngle(centre.Get(), 0.2, 1.0, 1000.0), S_OK);
  ComPtr<ISegmentCollection> segments = New<ISegmentCollection>(CLSID_Polyline);
  ASSERT_EQ(segments->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
  ComPtr<IGeometry5> g = As<IGeometry5>(segments.Get());
  g->putref_SpatialReference(utm33.Get());
  ASSERT_EQ(g->Project5(utm34.Get(), 0), S_OK);
  ComPtr<ISegment> first;
  ASSERT_EQ(segments->get_Segment(0, first.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  first->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryCircularArc);
  // Three points of the source arc through PROJ, and the circle through them.
  std::vector<WKSPoint> three;
  for (double a : {0.2, 0.7, 1.2}) three.push_back({500000 + 1000 * std::cos(a), 5500000 + 1000 * std::sin(a)});
  const std::vector<WKSPoint> p = Peer(32633, 32634).Run(three);
  const double ax = p[0].X, ay = p[0].Y, bx = p[1].X, by = p[1].Y, cx = p[2].X, cy = p[2].Y;
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
  const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
  ComPtr<ICircularArc> moved;
  ASSERT_EQ(first.As(&moved), S_OK);
  ComPtr<IPoint> c;
  ASSERT_EQ(moved->get_CenterPoint(c.Address()), S_OK);
  double x = 0, y = 0, r = 0;
  c->QueryCoords(&x, &y);
  moved->get_Radius(&r);
  EXPECT_NEAR(x, ux, 1e-3);
  EXPECT_NEAR(y, uy, 1e-3);
  EXPECT_NEAR(r, std::hypot(ax - ux, ay - uy), 1e-3);
}

}  // namespace
