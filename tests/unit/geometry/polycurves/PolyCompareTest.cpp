// Comparison and derived geometry of polylines and polygons held as shape buffers: the
// answers that need neither the topology engine nor the edit representation, the polyline
// centroid beside GEOS, and the ring-orientation bit set.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "ShapeFillFixture.h"
#include "framework/BitSet.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/GeosBuild.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using KOVA::UnknownCoordinateSystem;

using vxtest::polycurves::Parts;
using vxtest::polycurves::ShapeFill;

namespace {

// Checks comparison, centroid, convex hull and ring orientation on polylines and polygons whose
// shape buffers are filled directly. Helpers turn lists of points into a fill, the fill goes into
// a new geometry, and a small holder releases that geometry at the end of its scope. Expected
// values are either written in the case tables or computed by GEOS from the same points. Rings run
// clockwise for outers and counter-clockwise for holes, and the orientation and area checks depend
// on that.
template <class T>
struct Held {
  T* p;
  // Takes over the reference that came with new and adds none, so the release in the destructor is
  // the matching one.
  explicit Held(T* made) : p(made) {}
  ~Held() { static_cast<IGeometry5*>(p)->Release(); }
  T* operator->() const { return p; }
  IGeometry* G() const { return static_cast<IGeometry5*>(p); }
};

// Writes the fill into the shape buffer of a new polyline, bypassing the point-adding interfaces,
// so the tests start from exactly these arrays.
Held<KOVA::Polyline> NewPolyline(const ShapeFill& f) {
  Held<KOVA::Polyline> h(new KOVA::Polyline(nullptr));
  vxtest::polycurves::Fill(*h->ShapeKind(), f);
  return h;
}

Held<KOVA::Polygon> NewPolygon(const ShapeFill& f) {
  Held<KOVA::Polygon> h(new KOVA::Polygon(nullptr));
  vxtest::polycurves::Fill(*h->ShapeKind(), f);
  return h;
}

// A clockwise square ring at (x, y), side d; counter-clockwise when hole.
std::vector<WKSPoint> Square(double x, double y, double d, bool hole) {
  std::vector<WKSPoint> r = {{x, y}, {x, y + d}, {x + d, y + d}, {x + d, y}, {x, y}};
  // Swapping the second and fourth corners reverses the direction but keeps the start and the
  // closing point: Square(2, 2, 2, true) runs (2, 2), (4, 2), (4, 4), (2, 4), (2, 2).
  if (hole) r = {r[0], r[3], r[2], r[1], r[4]};
  return r;
}

ShapeFill Rings(std::initializer_list<std::vector<WKSPoint>> rings) {
  ShapeFill f;
  for (const auto& r : rings) {
    // A part starts at the number of points gathered so far, so it must be taken before the ring
    // is appended: two squares give the starts 0 and 5.
    f.parts.push_back(static_cast<int32_t>(f.points.size()));
    f.points.insert(f.points.end(), r.begin(), r.end());
  }
  return f;
}

}  // namespace

TEST(PolyRingOrientation, RecordsWhichRingsHaveNonNegativeArea) {
  struct Case {
    const char* name;
    ShapeFill rings;
    bool all;
    // One expected bit per ring, in ring order: set for a clockwise ring and clear for a hole,
    // unless all rings are asked for or there is just one.
    std::vector<bool> bits;
  } const cases[] = {
      {"outer and hole", Rings({Square(0, 0, 10, false), Square(2, 2, 2, true)}), false, {true, false}},
      {"hole first, then two outers",
       Rings({Square(2, 2, 2, true), Square(0, 0, 10, false), Square(20, 0, 1, false)}), false, {false, true, true}},
      {"all rings asked", Rings({Square(0, 0, 10, false), Square(2, 2, 2, true)}), true, {true, true}},
      {"one ring counts as all", Rings({Square(2, 2, 2, true)}), false, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto polygon = NewPolygon(c.rings);
    polygon->SetRingOrientation(c.all);
    ASSERT_NE(polygon->m_ringOrientation, nullptr);
    ASSERT_EQ(polygon->m_ringOrientation->Count(), c.bits.size());
    for (size_t i = 0; i < c.bits.size(); ++i) EXPECT_EQ(polygon->m_ringOrientation->Test(i), c.bits[i]) << i;
    // Recording again for other rings takes their count.
    vxtest::polycurves::Fill(*polygon->ShapeKind(), Rings({Square(0, 0, 1, true)}));
    // The bit set of the earlier rings is still there at this point. The new count of 1 shows that
    // it is replaced, and the bit is set although the ring is a hole, as a lone ring counts as
    // all.
    polygon->SetRingOrientation(false);
    ASSERT_EQ(polygon->m_ringOrientation->Count(), 1u);
    EXPECT_TRUE(polygon->m_ringOrientation->Test(0));
    polygon->DeleteRingOrientation();
    EXPECT_EQ(polygon->m_ringOrientation, nullptr);
  }
  auto polyline = NewPolyline(Rings({Square(0, 0, 10, false)}));
  // A polyline has no rings to orient, so the call leaves the pointer null even when all are asked
  // for.
  polyline->SetRingOrientation(true);
  EXPECT_EQ(polyline->m_ringOrientation, nullptr);
}

TEST(PolyEquals, AnswersWithoutTheTopologyEngine) {
  auto a = NewPolygon(Rings({Square(0, 0, 10, false)}));
  // Overlaps the first square between 5 and 10 in X, yet the envelopes differ, 0 .. 10 against 5
  // .. 15. Equal geometries have equal envelopes, so that is enough for a no.
  auto shifted = NewPolygon(Rings({Square(5, 0, 10, false)}));
  // Has the same points and envelope as the polygon, leaving the geometry type as the only
  // difference.
  auto line = NewPolyline(Rings({Square(0, 0, 10, false)}));
  auto empty1 = NewPolygon(ShapeFill{});
  auto empty2 = NewPolygon(ShapeFill{});
  struct Case {
    const char* name;
    IGeometry* left;
    IGeometry* right;
    HRESULT hr;
    VARIANT_BOOL equal;
  } const cases[] = {
      {"itself", a.G(), a.G(), S_OK, VARIANT_TRUE},
      {"polygon and polyline", a.G(), line.G(), S_FALSE, VARIANT_FALSE},
      {"two empties", empty1.G(), empty2.G(), S_OK, VARIANT_TRUE},
      {"empty and full", empty1.G(), a.G(), S_FALSE, VARIANT_FALSE},
      {"envelopes apart", a.G(), shifted.G(), S_FALSE, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IRelationalOperator> op;
    ASSERT_EQ(op.QueryFrom(c.left), S_OK);
    // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten fails the
    // check.
    VARIANT_BOOL equal = 7;
    // The code repeats the answer, S_OK for equal and S_FALSE for different. Both count as
    // success, so a SUCCEEDED test alone cannot tell them apart.
    EXPECT_EQ(op->Equals(c.right, &equal), c.hr);
    EXPECT_EQ(equal, c.equal);
  }
  ComPtr<IRelationalOperator> op;
  ASSERT_EQ(op.QueryFrom(a.G()), S_OK);
  VARIANT_BOOL equal = 0;
  EXPECT_EQ(op->Equals(nullptr, &equal), E_POINTER);
  EXPECT_EQ(op->Equals(a.G(), nullptr), E_POINTER);
}

TEST(PolyCentroid, PolylineCentroidMatchesGeos) {
  // Segments weigh by length. In the first case lengths 4 and 3 with midpoints (2, 0) and (4, 1.5)
  // give (20/7, 4.5/7). With no length at all, the first points (1, 1) and (3, 5) average to (2,
  // 3).
  const ShapeFill cases[] = {
      Parts({0}, {{0, 0}, {4, 0}, {4, 3}}),
      Parts({0, 3}, {{1e6, 2e6}, {1e6 + 3, 2e6 + 4}, {1e6 - 7, 2e6 + 0.5}, {-5, -5}, {-5, 10}}),
      Parts({0, 2}, {{1, 1}, {1, 1}, {3, 5}, {3, 5}}),  // no length: the parts' first points
      Parts({0, 1}, {{9, 9}, {0, 0}, {2, 0}}),          // a one-point part adds nothing
  };
  const vxtest::Context h;
  for (const ShapeFill& f : cases) {
    SCOPED_TRACE(f.points.size());
    std::vector<GEOSGeometry*> lines;
    for (size_t p = 0; p < f.parts.size(); ++p) {
      const size_t first = f.parts[p], end = p + 1 < f.parts.size() ? f.parts[p + 1] : f.points.size();
      // GEOS takes no line string of a single point. Leaving the part out keeps the comparison
      // fair, since it has no length to contribute.
      if (end - first < 2) continue;
      lines.push_back(vxtest::LineString(h, f.points, first, end));
    }
    // The collection takes ownership of the line strings, so only the collection is released; the
    // vector merely lent its array.
    const vxtest::Geom multi(
        h, GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())));
    const vxtest::Geom c(h, GEOSGetCentroid_r(h, multi));
    double gx = 0, gy = 0;
    GEOSGeomGetX_r(h, c, &gx);
    GEOSGeomGetY_r(h, c, &gy);
    auto polyline = NewPolyline(f);
    ComPtr<IGeometry5> g;
    ASSERT_EQ(g.QueryFrom(polyline.G()), S_OK);
    ComPtr<IPoint> point;
    ASSERT_EQ(g->get_CentroidEx(point.Address()), S_OK);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    // The tolerance grows with the coordinate: about 1e-9 near zero and 1e-3 near a million.
    EXPECT_NEAR(x, gx, 1e-9 * (1 + std::fabs(gx)));
    EXPECT_NEAR(y, gy, 1e-9 * (1 + std::fabs(gy)));
  }
}

TEST(PolyCentroid, EmptyPolylineGivesAnEmptyPointWithTheSpatialReference) {
  auto polyline = NewPolyline(ShapeFill{});
  ComPtr<ISpatialReference> sr;
  // Attach takes over the reference from new without adding another.
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  polyline->putref_SpatialReference(sr.Get());
  ComPtr<IPoint> point;
  ASSERT_EQ(polyline->get_CentroidEx(point.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  point->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  ComPtr<ISpatialReference> got;
  point->get_SpatialReference(got.Address());
  // Compares pointers: the point must carry the very same reference object, not an equal one.
  EXPECT_EQ(got.Get(), sr.Get());
  EXPECT_EQ(polyline->get_CentroidEx(nullptr), E_POINTER);
}

TEST(PolyHull, WithoutAreaTheHullIsAnEmptyPolygonWithTheSpatialReference) {
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  // Three ways to have no area: no points, points on one line, and points that coincide.
  const ShapeFill cases[] = {ShapeFill{}, Parts({0}, {{0, 0}, {1, 1}, {3, 3}}), Parts({0}, {{2, 2}, {2, 2}})};
  for (const ShapeFill& f : cases) {
    SCOPED_TRACE(f.points.size());
    auto polyline = NewPolyline(f);
    polyline->putref_SpatialReference(sr.Get());
    ComPtr<IGeometry> hull;
    // A hull without area is a success with an empty polygon, so callers have to ask for emptiness
    // rather than look at the code.
    ASSERT_EQ(polyline->ConvexHull(hull.Address()), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    hull->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolygon);
    VARIANT_BOOL empty = VARIANT_FALSE;
    hull->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    ComPtr<ISpatialReference> got;
    hull->get_SpatialReference(got.Address());
    EXPECT_EQ(got.Get(), sr.Get());
  }
}

TEST(PolyGeoNormalize, NeedsAGeographicSystem) {
  auto polygon = NewPolygon(Rings({Square(0, 0, 10, false)}));
  EXPECT_EQ(polygon->GeoNormalize(), VX_E_NO_GEOGRAPHIC_SYSTEM);
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  polygon->putref_SpatialReference(sr.Get());
  // Having a reference is not enough: an unknown coordinate system is not geographic, and the code
  // is the same as without any reference.
  EXPECT_EQ(polygon->GeoNormalizeEx(nullptr, 0.5), VX_E_NO_GEOGRAPHIC_SYSTEM);
}

TEST(PolyIsEqual, ComparesSegmentBySegment) {
  // Uses the same three vertices as the chords in the last row, so the curve record is all that
  // tells the two apart.
  ShapeFill arc = Parts({0}, {{1, 0}, {0, 1}, {-1, 0}});
  arc.curves = vxtest::polycurves::CurveRecord(0, vxtest::polycurves::ArcBody(0, 0));
  arc.curveCount = 1;
  struct Case {
    const char* name;
    ShapeFill a, b;
    VARIANT_BOOL equal;
  } const cases[] = {
      {"same rings", Rings({Square(0, 0, 10, false)}), Rings({Square(0, 0, 10, false)}), VARIANT_TRUE},
      // One point set, yet the first segment differs.
      {"ring started elsewhere", Rings({Square(0, 0, 10, false)}),
       Rings({{{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}}}), VARIANT_FALSE},
      {"one vertex moved", Rings({Square(0, 0, 10, false)}), Rings({Square(0, 0, 11, false)}), VARIANT_FALSE},
      {"a ring more", Rings({Square(0, 0, 10, false)}), Rings({Square(0, 0, 10, false), Square(2, 2, 1, true)}),
       VARIANT_FALSE},
      {"same arc", arc, arc, VARIANT_TRUE},
      {"arc against its chords", arc, Parts({0}, {{1, 0}, {0, 1}, {-1, 0}}), VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = NewPolygon(c.a);
    auto b = NewPolygon(c.b);
    ComPtr<IClone> ca, cb;
    ASSERT_EQ(ca.QueryFrom(a.G()), S_OK);
    ASSERT_EQ(cb.QueryFrom(b.G()), S_OK);
    VARIANT_BOOL equal = 7;
    // VARIANT_TRUE is -1, so the field works as a condition; as with Equals, the code mirrors the
    // answer.
    EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), c.equal ? S_OK : S_FALSE);
    EXPECT_EQ(equal, c.equal);
  }
}

// Random point clouds in a polyline: the hull's corners and area are GEOS's.
TEST(PolyHull, MatchesGeosConvexHull) {
  const vxtest::Context h;
  // A fixed seed and a generator that wraps modulo 2^64 give the same clouds on every run and
  // platform, so a failing round can be repeated.
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, giving values
    // from 0 up to but not including 1.
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int n = 3 + round * 7;
    ShapeFill f;
    // Splits the cloud into two parts, so the hull has to span both. In round 0, n is 3 and the
    // first part is a single point.
    f.parts = {0, n / 2};
    // Braced values are evaluated left to right, so X takes the first draw and Y the second. Y
    // lies near 1e5 to test the hull away from the origin.
    for (int i = 0; i < n; ++i) f.points.push_back({next() * 100 - 50, next() * 100 + 1e5});
    // One line through all the points serves here, as a hull depends on the points and not on how
    // parts divide them.
    const vxtest::Geom cloud(h, vxtest::LineString(h, f.points));
    const vxtest::Geom geosHull(h, GEOSConvexHull_r(h, cloud));
    double geosArea = 0;
    GEOSArea_r(h, geosHull, &geosArea);
    const int geosCorners = GEOSGetNumCoordinates_r(h, geosHull);
    auto polyline = NewPolyline(f);
    ComPtr<IGeometry> hull;
    ASSERT_EQ(polyline->ConvexHull(hull.Address()), S_OK);
    ComPtr<IPointCollection> points;
    ASSERT_EQ(points.QueryFrom(hull.Get()), S_OK);
    LONG count = 0;
    points->get_PointCount(&count);
    EXPECT_EQ(count, geosCorners);
    std::vector<WKSPoint> corners(static_cast<size_t>(count));
    ASSERT_EQ(points->QueryWKSPoints(0, count, corners.data()), S_OK);
    // Sums the cross products relative to the first corner, which keeps the factors small although
    // Y is near 1e5. The result is twice the signed area, negative for a clockwise ring.
    double twice = 0;
    for (LONG i = 0; i + 1 < count; ++i)
      twice += (corners[i].X - corners[0].X) * (corners[i + 1].Y - corners[0].Y) -
               (corners[i + 1].X - corners[0].X) * (corners[i].Y - corners[0].Y);
    EXPECT_NEAR(-twice / 2, geosArea, 1e-9 * geosArea);  // clockwise, as rings are
    // Every corner is one of GEOS's.
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, geosHull);
    const GEOSCoordSequence* ring = GEOSGeom_getCoordSeq_r(h, shell);
    for (const WKSPoint& c : corners) {
      bool found = false;
      for (int k = 0; k < geosCorners && !found; ++k) {
        double x = 0, y = 0;
        GEOSCoordSeq_getX_r(h, ring, static_cast<unsigned>(k), &x);
        GEOSCoordSeq_getY_r(h, ring, static_cast<unsigned>(k), &y);
        // Exact comparison is right because hull corners are input points and are not computed.
        // The search allows for another starting corner or direction.
        found = x == c.X && y == c.Y;
      }
      EXPECT_TRUE(found) << c.X << " " << c.Y;
    }
  }
}

TEST(PolyHull, HullVerticesKeepTheirAttributes) {
  // The point (1, 1) lies inside the triangle of the others, so its Z of 6 must not turn up in the
  // hull.
  ShapeFill f = Parts({0}, {{0, 0}, {1, 1}, {4, 0}, {2, 3}});
  f.zs = {5, 6, 7, 8};
  auto polyline = NewPolyline(f);
  ComPtr<IGeometry> hull;
  ASSERT_EQ(polyline->ConvexHull(hull.Address()), S_OK);
  auto* polygon = static_cast<KOVA::Polygon*>(static_cast<IGeometry5*>(hull.Get()));
  const KOVA::ShapePolygon* s = polygon->ShapeKind();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->m_pointCount, 4);  // three corners, closed; (1, 1) lies inside
  ASSERT_NE(s->m_zs, nullptr);
  for (int i = 0; i < 4; ++i) {
    const WKSPoint c = KOVA::LoadPoint(s->m_points, i);
    // X alone identifies the corner: 0 has Z 5, 4 has Z 7, and the remaining corner at 2 has Z 8.
    // The closing point must repeat the Z of the first.
    const double want = c.X == 0 ? 5 : c.X == 4 ? 7 : 8;
    EXPECT_EQ(KOVA::LoadDouble(s->m_zs, i), want) << c.X << " " << c.Y;
  }
}
