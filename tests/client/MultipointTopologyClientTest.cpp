// The multipoint's topological operations through COM only: simplification against GEOS's
// union of the snapped points, the convex hull against GEOS's, buffers, clips against a
// brute-force filter, cuts against the sign of the cross product, the boundary and the union.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"
#include "vexa/bag.h"
#include "vexa/enumerators.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace mp_topology {

const double kPi = 3.14159265358979323846;
// NaN serves two ends here: it is the Z of a point that has none, and the start value in Area,
// where it makes every later comparison fail if the call writes nothing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A failed creation is recorded with EXPECT_EQ, because ASSERT_EQ cannot be used in a function
// that returns a value. The test then goes on with whatever pointer p holds.
template <class I>
ComPtr<I> Make(REFCLSID clsid) {
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), p.VoidAddress()), S_OK);
  return p;
}

// The points go through a local copy because the list is const and copy.data() gives a writable
// pointer. An empty list skips the call, so Multi({}) is a multipoint on which no points were ever
// set.
ComPtr<IPointCollection4> Multi(const std::vector<WKSPoint>& pts) {
  ComPtr<IPointCollection4> mp = Make<IPointCollection4>(CLSID_Multipoint);
  std::vector<WKSPoint> copy = pts;
  if (!copy.empty()) {
    EXPECT_EQ(mp->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
  }
  return mp;
}

// Returns X and Y in stored order, so callers can check order as well as content. Z and M are not
// read, and tests that need them query the points themselves. With no points the query is skipped
// and the vector is empty.
std::vector<WKSPoint> Coords(IUnknown* o) {
  ComPtr<IPointCollection> pc = As<IPointCollection>(o);
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n) {
    EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

bool IsEmpty(IUnknown* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  As<IGeometry>(g)->get_IsEmpty(&empty);
  return empty == VARIANT_TRUE;
}

// The area may be signed by the ring's direction, so callers take its absolute value and do not
// test orientation.
double Area(IUnknown* g) {
  double a = kNaN;
  As<IArea>(g)->get_Area(&a);
  return a;
}

// A given seed repeats the same points with one standard library, but uniform_real_distribution
// may give others elsewhere. Tests therefore derive what they expect from the returned points and
// never from fixed numbers. Inside the braces X is drawn before Y, since braced initializers are
// evaluated left to right.
std::vector<WKSPoint> Random(unsigned seed, int n, double span) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-span, span);
  std::vector<WKSPoint> pts(static_cast<size_t>(n));
  for (WKSPoint& p : pts) p = {u(gen), u(gen)};
  return pts;
}

// GEOSGeom_createCollection_r takes ownership of the member geometries but not of the array
// holding them, so the vector may go out of scope here. The caller owns the returned collection
// and wraps it in vxtest::Geom.
GEOSGeometry* GeosMulti(GEOSContextHandle_t h, const std::vector<WKSPoint>& pts) {
  std::vector<GEOSGeometry*> members;
  for (const WKSPoint& p : pts) members.push_back(vxtest::Point(h, p.X, p.Y));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, members.data(), static_cast<unsigned>(members.size()));
}

// A set drops both order and duplicates, so comparing two of them shows equal content only. Where
// counts or order matter, tests check the vectors too.
std::set<std::pair<double, double>> AsSet(const std::vector<WKSPoint>& pts) {
  std::set<std::pair<double, double>> s;
  for (const WKSPoint& p : pts) s.insert({p.X, p.Y});
  return s;
}

// Adds nothing to VexaClient; it gives these tests a suite name of their own.
class MultipointTopology : public VexaClient {};

// ---- simplification -----------------------------------------------------------------------------

TEST_F(MultipointTopology, SimplifySortsAndDropsDuplicates) {
  // Two distinct points, each given twice. The order is by X and then Y, so (1, 5) must come
  // before (2, 1); an order by Y first would give the reverse.
  ComPtr<IPointCollection4> mp = Multi({{2, 1}, {1, 5}, {2, 1}, {1, 5}});
  ComPtr<ITopologicalOperator2> topo = As<ITopologicalOperator2>(mp.Get());
  // Starts as VARIANT_TRUE so that the VARIANT_FALSE expected below must have been written by a
  // call.
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(topo->get_IsKnownSimple(&flag), S_FALSE);
  EXPECT_EQ(topo->get_IsSimple(&flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(Coords(mp.Get()).size(), 4u);  // asking changes nothing
  // A negative answer from get_IsSimple does not make the multipoint known simple either.
  EXPECT_EQ(topo->get_IsKnownSimple(&flag), S_FALSE);
  ASSERT_EQ(topo->Simplify(), S_OK);
  std::vector<WKSPoint> got = Coords(mp.Get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].X, 1);
  EXPECT_EQ(got[0].Y, 5);
  EXPECT_EQ(got[1].X, 2);
  EXPECT_EQ(got[1].Y, 1);
  EXPECT_EQ(topo->get_IsKnownSimple(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Sorted and distinct: simple without being known so.
  topo->put_IsKnownSimple(VARIANT_FALSE);
  // With the flag cleared, the answer has to come from looking at the points.
  EXPECT_EQ(topo->get_IsSimple(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Empty: known simple.
  ComPtr<ITopologicalOperator2> empty = As<ITopologicalOperator2>(Multi({}).Get());
  EXPECT_EQ(empty->get_IsKnownSimple(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(empty->get_IsKnownSimple(nullptr), E_POINTER);
}

TEST_F(MultipointTopology, SimplifyKeepsPointsApartByZ) {
  ComPtr<IPointCollection4> mp = Make<IPointCollection4>(CLSID_Multipoint);
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  // All three share X and Y, and only the first and third share Z as well. Z is thus part of what
  // makes points equal and of their order: two remain, with Z 1 and then 2.
  WKSPointZ pts[3] = {{3, 3, 1}, {3, 3, 2}, {3, 3, 1}};
  ASSERT_EQ(mp->SetWKSPointZs(3, pts), S_OK);
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->Simplify(), S_OK);
  std::vector<WKSPointZ> got(2);
  // The count is asserted first because the query below asks for exactly two points into a buffer
  // of two.
  ASSERT_EQ(Coords(mp.Get()).size(), 2u);
  mp->QueryWKSPointZs(0, 2, got.data());
  EXPECT_EQ(got[0].Z, 1);
  EXPECT_EQ(got[1].Z, 2);
}

// The simplified set against GEOS's union of the same points snapped to the grid.
TEST_F(MultipointTopology, SimplifiedSetMatchesGeosUnaryUnionAfterSnapping) {
  vxtest::Context h;
  for (unsigned seed : {1u, 7u, 99u}) {
    SCOPED_TRACE(seed);
    std::vector<WKSPoint> pts = Random(seed, 3000, 50);
    // Half of them again, moved by less than the grid's resolution (0.01).
    std::mt19937 gen(seed + 1);
    // The generator has its own seed, so the shifts are not the numbers that made the coordinates.
    // A shift under 0.002 may still cross the middle between two grid lines: 1.0045 snaps to 1.00,
    // but moved by 0.001 it becomes 1.0055 and snaps to 1.01. The number of points left is
    // therefore not known beforehand, and GEOS supplies it.
    std::uniform_real_distribution<double> tiny(-0.002, 0.002);
    // Appends 1500 shifted points to the 3000, giving 4500. The new point is complete before
    // push_back runs, so reading from the vector that is about to grow does no harm.
    for (int i = 0; i < 1500; ++i) pts.push_back({pts[static_cast<size_t>(i)].X + tiny(gen), pts[static_cast<size_t>(i)].Y + tiny(gen)});
    ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    // 100 units per coordinate unit make a grid step of 0.01. The origin at -1000 lies well below
    // the coordinates, which stay within about 50 of zero.
    ASSERT_EQ(sr->SetFalseOriginAndUnits(-1000, -1000, 100), S_OK);
    ComPtr<IPointCollection4> mp = Multi(pts);
    // The reference must be in place before Simplify, which takes the snapping grid from it.
    As<IGeometry>(mp.Get())->putref_SpatialReference(sr.Get());
    ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->Simplify(), S_OK);
    std::vector<WKSPoint> got = Coords(mp.Get());
    // is_sorted lets equal neighbours pass, so this checks order only. That duplicates are gone is
    // checked by the count against GEOS further down.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const WKSPoint& a, const WKSPoint& b) {
      return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    }));
    // The same snap, independently: the nearest multiple of 0.01 from the false origin.
    std::vector<WKSPoint> snapped = pts;
    for (WKSPoint& p : snapped) {
      // Adding 0.5 before floor rounds to the nearest step. For 12.346, (12.346 + 1000) * 100 +
      // 0.5 is 101235.1, floor gives 101235, and the result is 12.35.
      p.X = -1000 + std::floor((p.X + 1000) * 100 + 0.5) / 100;
      p.Y = -1000 + std::floor((p.Y + 1000) * 100 + 0.5) / 100;
    }
    vxtest::Geom all(h, GeosMulti(h, snapped));
    // The unary union of a multipoint merges points with exactly equal coordinates, so its member
    // count is the number of distinct grid points.
    vxtest::Geom unioned(h, GEOSUnaryUnion_r(h, all));
    ASSERT_TRUE(unioned);
    const int n = GEOSGetNumGeometries_r(h, unioned);
    ASSERT_EQ(static_cast<size_t>(n), got.size());
    std::vector<WKSPoint> theirs;
    for (int i = 0; i < n; ++i) {
      double x = 0, y = 0;
      // GEOSGetGeometryN_r returns a pointer into unioned, which keeps ownership, so it is not
      // wrapped or destroyed here.
      GEOSGeomGetX_r(h, GEOSGetGeometryN_r(h, unioned, i), &x);
      GEOSGeomGetY_r(h, GEOSGetGeometryN_r(h, unioned, i), &y);
      theirs.push_back({x, y});
    }
    std::vector<WKSPoint> ours = got;
    // Walks both sets in step and tests only the end of b, so the sets must have the same size.
    // The tolerance of 1e-9 absorbs rounding differences between the two snapping calculations and
    // is far below the grid step of 0.01.
    auto near = [](const std::set<std::pair<double, double>>& a, const std::set<std::pair<double, double>>& b) {
      auto i = a.begin();
      for (auto j = b.begin(); j != b.end(); ++i, ++j)
        if (std::fabs(i->first - j->first) > 1e-9 || std::fabs(i->second - j->second) > 1e-9) return false;
      return true;
    };
    EXPECT_TRUE(near(AsSet(ours), AsSet(theirs)));
  }
}

// ---- convex hull --------------------------------------------------------------------------------

TEST_F(MultipointTopology, HullOfTooFewOrCollinearPointsIsEmpty) {
  // None of these inputs spans an area. GEOS would answer with a point or a line for some of them;
  // here the answer is S_OK with an empty polygon each time. The inputs hold 0 to 4 points, so the
  // traced size names the failing case.
  const std::vector<std::vector<WKSPoint>> cases = {
      {}, {{1, 1}}, {{1, 1}, {5, 2}}, {{0, 0}, {1, 1}, {2, 2}}, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}};
  for (const auto& pts : cases) {
    SCOPED_TRACE(pts.size());
    ComPtr<IGeometry> hull;
    ASSERT_EQ(As<ITopologicalOperator>(Multi(pts).Get())->ConvexHull(hull.Address()), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    hull->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolygon);
    EXPECT_TRUE(IsEmpty(hull.Get()));
  }
  ComPtr<IGeometry> hull;
  // (2, 2) lies inside the triangle of the other three and adds nothing, so the area is 10 * 10 /
  // 2 = 50.
  ASSERT_EQ(As<ITopologicalOperator>(Multi({{0, 0}, {10, 0}, {0, 10}, {2, 2}}).Get())->ConvexHull(hull.Address()), S_OK);
  EXPECT_NEAR(std::fabs(Area(hull.Get())), 50, 1e-12);
  EXPECT_EQ(As<ITopologicalOperator>(Multi({}).Get())->ConvexHull(nullptr), E_POINTER);
}

TEST_F(MultipointTopology, HullMatchesGeosConvexHull) {
  vxtest::Context h;
  for (unsigned seed : {3u, 11u, 2024u}) {
    SCOPED_TRACE(seed);
    std::vector<WKSPoint> pts = Random(seed, 5000, 100);
    ComPtr<IGeometry> hull;
    ASSERT_EQ(As<ITopologicalOperator>(Multi(pts).Get())->ConvexHull(hull.Address()), S_OK);
    vxtest::Geom all(h, GeosMulti(h, pts));
    vxtest::Geom theirs(h, GEOSConvexHull_r(h, all));
    double area = 0;
    GEOSArea_r(h, theirs, &area);
    // The tolerance is relative to the area. The points fill a square of 200 by 200, so an area
    // near 40000 allows an error of about 0.00004.
    EXPECT_NEAR(std::fabs(Area(hull.Get())), area, 1e-9 * area);
    // The same vertices (our ring repeats its first point at the end).
    std::vector<WKSPoint> ours = Coords(hull.Get());
    // Stops the test on an empty hull, since pop_back on an empty vector is undefined.
    ASSERT_FALSE(ours.empty());
    ours.pop_back();
    // The ring still belongs to theirs and must not be destroyed. GEOSGeomGetPointN_r below
    // differs: it returns a new geometry, which the caller has to free, hence the vxtest::Geom
    // around each point.
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, theirs);
    // GEOS closes its ring by repeating the first point too, so the last one is left out.
    const int m = GEOSGeomGetNumPoints_r(h, shell) - 1;
    std::vector<WKSPoint> v;
    for (int i = 0; i < m; ++i) {
      vxtest::Geom p(h, GEOSGeomGetPointN_r(h, shell, i));
      double x = 0, y = 0;
      GEOSGeomGetX_r(h, p, &x);
      GEOSGeomGetY_r(h, p, &y);
      v.push_back({x, y});
    }
    // Exact equality is fair because hull vertices are input points and not computed ones. Sets
    // also make the starting vertex and the direction of the ring irrelevant.
    EXPECT_EQ(AsSet(ours), AsSet(v));
    // The hull is handed out already known simple, with no call to Simplify.
    VARIANT_BOOL known = VARIANT_FALSE;
    As<ITopologicalOperator>(hull.Get())->get_IsKnownSimple(&known);
    EXPECT_EQ(known, VARIANT_TRUE);
  }
}

TEST_F(MultipointTopology, HullKeepsEmptyZAndMAsNaN) {
  ComPtr<IPointCollection4> mp = Make<IPointCollection4>(CLSID_Multipoint);
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  As<IMAware>(mp.Get())->put_MAware(VARIANT_TRUE);
  // Only the first point lacks a Z. No M is given to any point although the multipoint is M aware,
  // so each M is expected to stay NaN. (2, 2) is inside the hull and drops out, leaving three
  // vertices and the closing point.
  WKSPointZ pts[4] = {{0, 0, kNaN}, {10, 0, 5}, {0, 10, 7}, {2, 2, 9}};
  ASSERT_EQ(mp->SetWKSPointZs(4, pts), S_OK);
  ComPtr<IGeometry> hull;
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->ConvexHull(hull.Address()), S_OK);
  ComPtr<IPointCollection4> ring = As<IPointCollection4>(hull.Get());
  LONG n = 0;
  ring->get_PointCount(&n);
  ASSERT_EQ(n, 4);
  std::vector<WKSPointZ> got(static_cast<size_t>(n));
  ASSERT_EQ(ring->QueryWKSPointZs(0, n, got.data()), S_OK);
  int nanZ = 0;
  for (const WKSPointZ& p : got) {
    if (p.X == 0 && p.Y == 0) {
      EXPECT_TRUE(std::isnan(p.Z));
      ++nanZ;
    } else {
      // Of the remaining vertices, (10, 0) must keep Z 5 and (0, 10) must keep Z 7.
      EXPECT_EQ(p.Z, p.X == 10 ? 5 : 7);
    }
  }
  EXPECT_EQ(nanZ, 2);  // the first vertex and the closing one
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    ring->get_Point(i, p.Address());
    // Starts at 0 and not NaN, so a call that writes nothing fails the check.
    double m = 0;
    p->get_M(&m);
    EXPECT_TRUE(std::isnan(m)) << i;
  }
}

// ---- buffer -------------------------------------------------------------------------------------

TEST_F(MultipointTopology, BufferOfOneOrEqualPointsIsOneCircle) {
  const double r = 2;
  for (const std::vector<WKSPoint>& pts : std::vector<std::vector<WKSPoint>>{{{5, 5}}, {{5, 5}, {5, 5}, {5, 5}}}) {
    SCOPED_TRACE(pts.size());
    ComPtr<IGeometry> result;
    ASSERT_EQ(As<ITopologicalOperator>(Multi(pts).Get())->Buffer(r, result.Address()), S_OK);
    // The tolerance is tight because the result should be a true circle of area 4 * pi; a ring
    // with a modest number of chords would fall short by more. Three equal points must give the
    // same single circle.
    EXPECT_NEAR(std::fabs(Area(result.Get())), kPi * r * r, 1e-9);
  }
  ComPtr<IGeometry> result;
  ASSERT_EQ(As<ITopologicalOperator>(Multi({}).Get())->Buffer(1, result.Address()), S_OK);
  // Buffering an empty multipoint succeeds and hands out an empty geometry, not a null one.
  EXPECT_TRUE(IsEmpty(result.Get()));
  EXPECT_EQ(As<ITopologicalOperator>(Multi({}).Get())->Buffer(1, nullptr), E_POINTER);
}

TEST_F(MultipointTopology, BufferOfSeveralPointsIsTheUnionOfTheirCircles) {
  // In the first case the repeated point must not count again: the area is 2 * pi, not 3 * pi. In
  // the second, two unit circles one apart share a lens of 2 * acos(0.5) - 0.5 * sqrt(3), about
  // 1.228, so the union measures about 6.283 - 1.228 = 5.055.
  struct Case {
    std::vector<WKSPoint> pts;
    double area;
  } cases[] = {
      {{{0, 0}, {10, 0}, {0, 0}}, 2 * kPi},                                   // apart, one repeated
      {{{0, 0}, {1, 0}}, 2 * kPi - (2 * std::acos(0.5) - 0.5 * std::sqrt(3.0))},  // overlapping: less the lens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    ComPtr<IGeometry> result;
    ASSERT_EQ(As<ITopologicalOperator>(Multi(c.pts).Get())->Buffer(1, result.Address()), S_OK);
    EXPECT_NEAR(std::fabs(Area(result.Get())), c.area, 0.02);  // within the circles' chord error
  }
}

// ---- clipping -----------------------------------------------------------------------------------

ComPtr<IEnvelope> Box(double x0, double y0, double x1, double y1) {
  ComPtr<IEnvelope> e = Make<IEnvelope>(CLSID_Envelope);
  e->PutCoords(x0, y0, x1, y1);
  return e;
}

TEST_F(MultipointTopology, ClipKeepsTheSamePointsAndQueryClippedCopies) {
  std::vector<WKSPoint> pts = Random(5, 2000, 10);
  ComPtr<IPointCollection4> mp = Multi(pts);
  ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(mp.Get());
  std::vector<WKSPoint> want;  // brute force, boundary included
  for (const WKSPoint& p : pts)
    if (p.X >= -3 && p.X <= 4 && p.Y >= -2 && p.Y <= 5) want.push_back(p);
  // Holds a point outside the box, so the size check below also shows that QueryClipped replaces
  // what the result held.
  ComPtr<IPointCollection4> other = Multi({{100, 100}});
  ASSERT_EQ(topo->QueryClipped(Box(-3, -2, 4, 5).Get(), As<IGeometry>(other.Get()).Get()), S_OK);
  std::vector<WKSPoint> got = Coords(other.Get());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i].X == want[i].X && got[i].Y == want[i].Y);
  ComPtr<IPoint> copy, original;
  other->get_Point(0, copy.Address());

  // Clip keeps the very point objects.
  std::vector<ComPtr<IUnknown>> before;
  // The pointers must be gathered before Clip, which changes mp. They are kept as IUnknown because
  // COM guarantees a stable identity for that interface only.
  for (size_t i = 0; i < pts.size(); ++i) {
    ComPtr<IPoint> p;
    mp->get_Point(static_cast<LONG>(i), p.Address());
    if (pts[i].X >= -3 && pts[i].X <= 4 && pts[i].Y >= -2 && pts[i].Y <= 5) before.push_back(As<IUnknown>(p.Get()));
  }
  ASSERT_EQ(topo->Clip(Box(-3, -2, 4, 5).Get()), S_OK);
  ASSERT_EQ(Coords(mp.Get()).size(), want.size());
  for (size_t i = 0; i < before.size(); ++i) {
    ComPtr<IPoint> p;
    mp->get_Point(static_cast<LONG>(i), p.Address());
    EXPECT_EQ(As<IUnknown>(p.Get()).Get(), before[i].Get());
  }
  // After Clip, index 0 is the first point inside the box, the same point that index 0 of other
  // was copied from. Equal coordinates with different identities show that QueryClipped hands out
  // copies.
  mp->get_Point(0, original.Address());
  EXPECT_NE(As<IUnknown>(original.Get()).Get(), As<IUnknown>(copy.Get()).Get());
}

// With attributes the points inside are copied as whole records, in order, into a result that
// held other points of another awareness; the result takes the source's reference and awareness.
TEST_F(MultipointTopology, QueryClippedCopiesTheRecordsOfThePointsInside) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPointCollection5> mp = Make<IPointCollection5>(CLSID_Multipoint);
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  As<IMAware>(mp.Get())->put_MAware(VARIANT_TRUE);
  As<IGeometry>(mp.Get())->putref_SpatialReference(sr.Get());
  std::vector<_WKSPointVA> records(20);
  // Each value follows from the index, so a record that was mixed up or shifted shows at once:
  // record 7 is X 7, Y 1, Z 70, M 107.
  for (int i = 0; i < 20; ++i) records[i] = {static_cast<double>(i), static_cast<double>(i % 3), 10.0 * i, 100.0 + i, 0};
  ASSERT_EQ(mp->SetWKSPointVA(20, records.data()), S_OK);
  std::vector<_WKSPointVA> want;
  // The box borders count as inside. Y cycles through 0, 1, 2 and drops every record with 2, so 4,
  // 6, 7, 9, 10, 12 and 13 remain, with 4 and 13 on the border in X.
  for (const _WKSPointVA& r : records)
    if (r.m_x >= 4 && r.m_x <= 13 && r.m_y <= 1) want.push_back(r);

  ComPtr<IPointCollection4> other = Multi({{100, 100}, {200, 200}, {300, 300}});
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->QueryClipped(Box(4, 0, 13, 1).Get(), As<IGeometry>(other.Get()).Get()),
            S_OK);
  VARIANT_BOOL z = VARIANT_FALSE, m = VARIANT_FALSE;
  As<IZAware>(other.Get())->get_ZAware(&z);
  As<IMAware>(other.Get())->get_MAware(&m);
  EXPECT_TRUE(z && m);
  ComPtr<ISpatialReference> got;
  As<IGeometry>(other.Get())->get_SpatialReference(got.Address());
  EXPECT_EQ(As<IUnknown>(got.Get()).Get(), As<IUnknown>(sr.Get()).Get());
  LONG n = 0;
  other->get_PointCount(&n);
  ASSERT_EQ(n, static_cast<LONG>(want.size()));
  std::vector<_WKSPointVA> kept(want.size());
  ASSERT_EQ(As<IPointCollection5>(other.Get())->QueryWKSPointVA(0, n, kept.data()), S_OK);
  for (size_t i = 0; i < want.size(); ++i) {
    // double{...} makes a temporary copy, so the macro binds its reference to that and not to the
    // struct member.
    EXPECT_EQ(double{kept[i].m_x}, double{want[i].m_x}) << i;
    EXPECT_EQ(double{kept[i].m_y}, double{want[i].m_y}) << i;
    EXPECT_EQ(double{kept[i].m_z}, double{want[i].m_z}) << i;
    EXPECT_EQ(double{kept[i].m_m}, double{want[i].m_m}) << i;
  }
  ComPtr<IPoint> first;
  ComPtr<ISpatialReference> firstSr;
  // The reference must reach the single points handed out, not only the collection.
  other->get_Point(0, first.Address());
  first->get_SpatialReference(firstSr.Address());
  EXPECT_EQ(As<IUnknown>(firstSr.Get()).Get(), As<IUnknown>(sr.Get()).Get());
}

TEST_F(MultipointTopology, ClipOutsideEveryPointEmptiesWithTheReference) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPointCollection4> mp = Multi({{1, 1}, {2, 2}});
  As<IGeometry>(mp.Get())->putref_SpatialReference(sr.Get());
  ComPtr<IPointCollection4> other = Multi({{100, 100}});
  // No point lies in the box, yet the call succeeds: the old point is gone and the source's
  // reference is still passed on.
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->QueryClipped(Box(5, 5, 6, 6).Get(), As<IGeometry>(other.Get()).Get()),
            S_OK);
  EXPECT_TRUE(IsEmpty(other.Get()));
  ComPtr<ISpatialReference> got;
  As<IGeometry>(other.Get())->get_SpatialReference(got.Address());
  EXPECT_EQ(As<IUnknown>(got.Get()).Get(), As<IUnknown>(sr.Get()).Get());
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->QueryClipped(nullptr, As<IGeometry>(other.Get()).Get()), E_POINTER);
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->QueryClipped(Box(5, 5, 6, 6).Get(), nullptr), E_POINTER);
  // The dense forms are the plain ones.
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->ClipDense(Box(0, 0, 1.5, 1.5).Get(), 0.1), S_OK);
  EXPECT_EQ(Coords(mp.Get()).size(), 1u);
}

TEST_F(MultipointTopology, ClipToDomainKeepsAMarginOfAHundredUnits) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(sr->SetFalseOriginAndUnits(0, 0, 10), S_OK);  // 100 units: 10 along each axis
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  ASSERT_EQ(sr->GetDomain(&x0, &x1, &y0, &y1), S_OK);
  // The margin is 10 coordinate units. The first point is 5 from the left edge and goes, the
  // second is well inside and stays, the third is 9 from the right edge and goes, and the fourth
  // is 11 from the top edge and stays.
  ComPtr<IPointCollection4> mp = Multi({{x0 + 5, y0 + 50}, {x0 + 50, y0 + 50}, {x1 - 9, y0 + 50}, {x0 + 50, y1 - 11}});
  As<IGeometry>(mp.Get())->putref_SpatialReference(sr.Get());
  ASSERT_EQ(As<ITopologicalOperator2>(mp.Get())->ClipToDomain(), S_OK);
  std::vector<WKSPoint> got = Coords(mp.Get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].X, x0 + 50);
  EXPECT_EQ(got[1].Y, y1 - 11);
  // Without a reference nothing happens.
  ComPtr<IPointCollection4> free = Multi({{1e300, 1e300}});
  EXPECT_EQ(As<ITopologicalOperator2>(free.Get())->ClipToDomain(), S_OK);
  EXPECT_EQ(Coords(free.Get()).size(), 1u);
}

// ---- cut ----------------------------------------------------------------------------------------

ComPtr<IPolycurve> Polyline(const std::vector<WKSPoint>& pts) {
  ComPtr<IPointCollection4> pl = Make<IPointCollection4>(CLSID_Polyline);
  std::vector<WKSPoint> copy = pts;
  EXPECT_EQ(pl->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
  return As<IPolycurve>(pl.Get());
}

TEST_F(MultipointTopology, CutSplitsByTheSideOfTheCutter) {
  // Seen along the cutter from (0, 0) to (10, 0), the left side is positive Y. Points 1 and 3 go
  // left in their order; points 2 and 4 go right and come out as 4, 2.
  ComPtr<IPointCollection4> mp = Multi({{1, 1}, {2, -1}, {3, 2}, {4, -2}});
  ComPtr<IGeometry> left, right;
  ASSERT_EQ(As<ITopologicalOperator>(mp.Get())->Cut(Polyline({{0, 0}, {10, 0}}).Get(), left.Address(), right.Address()),
            S_OK);
  std::vector<WKSPoint> l = Coords(left.Get()), r = Coords(right.Get());
  ASSERT_EQ(l.size(), 2u);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(l[0].X == 1 && l[1].X == 3);
  EXPECT_TRUE(r[0].X == 4 && r[1].X == 2);  // the right ones reversed

  // Seeded points against a slanted cutter, extended at both ends: the side is the sign of
  // the cross product.
  std::vector<WKSPoint> pts = Random(17, 500, 20);
  ComPtr<IGeometry> l2, r2;
  ASSERT_EQ(As<ITopologicalOperator>(Multi(pts).Get())->Cut(Polyline({{-1, -2}, {3, 1}}).Get(), l2.Address(), r2.Address()),
            S_OK);
  std::vector<WKSPoint> wantLeft, wantRight;
  for (const WKSPoint& p : pts) {
    // This is 4 * (Y + 2) - 3 * (X + 1). The origin gives 8 - 3 = 5 and is left; (5, -2) gives 0 -
    // 18 = -18 and is right. A point exactly on the line gives 0 and counts as left.
    const double cross = (3 - -1) * (p.Y - -2) - (1 - -2) * (p.X - -1);
    (cross < 0 ? wantRight : wantLeft).push_back(p);
  }
  std::reverse(wantRight.begin(), wantRight.end());
  std::vector<WKSPoint> gotLeft = Coords(l2.Get()), gotRight = Coords(r2.Get());
  ASSERT_EQ(gotLeft.size(), wantLeft.size());
  ASSERT_EQ(gotRight.size(), wantRight.size());
  for (size_t i = 0; i < wantLeft.size(); ++i) EXPECT_EQ(gotLeft[i].X, wantLeft[i].X);
  for (size_t i = 0; i < wantRight.size(); ++i) EXPECT_EQ(gotRight[i].X, wantRight[i].X);

  // One side asked for is enough; none is not.
  ComPtr<IGeometry> only;
  // This reuses mp, so the two points expected also show that the earlier Cut left its source as
  // it was.
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->Cut(Polyline({{0, 0}, {10, 0}}).Get(), nullptr, only.Address()), S_OK);
  EXPECT_EQ(Coords(only.Get()).size(), 2u);
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->Cut(Polyline({{0, 0}, {10, 0}}).Get(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->Cut(nullptr, left.Address(), nullptr), E_POINTER);
}

// ---- boundary, union, the rest ------------------------------------------------------------------

TEST_F(MultipointTopology, BoundaryIsAnEmptyMultipointOfTheSameReference) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPointCollection4> mp = Multi({{1, 1}});
  As<IGeometry>(mp.Get())->putref_SpatialReference(sr.Get());
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  ComPtr<IPoint> point = Make<IPoint>(CLSID_Point);
  point->PutCoords(1, 2);
  point->putref_SpatialReference(sr.Get());
  // Runs the same checks on a multipoint and on a single point, whose boundary is an empty
  // multipoint too. The casts give both list entries one common type.
  for (IUnknown* g : {static_cast<IUnknown*>(mp.Get()), static_cast<IUnknown*>(point.Get())}) {
    ComPtr<IGeometry> boundary;
    ASSERT_EQ(As<ITopologicalOperator>(g)->get_Boundary(boundary.Address()), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    boundary->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryMultipoint);
    EXPECT_TRUE(IsEmpty(boundary.Get()));
    ComPtr<ISpatialReference> got;
    boundary->get_SpatialReference(got.Address());
    EXPECT_EQ(As<IUnknown>(got.Get()).Get(), As<IUnknown>(sr.Get()).Get());
    EXPECT_EQ(As<ITopologicalOperator>(g)->get_Boundary(nullptr), E_POINTER);
  }
  ComPtr<IGeometry> boundary;
  As<ITopologicalOperator>(mp.Get())->get_Boundary(boundary.Address());
  VARIANT_BOOL z = VARIANT_FALSE;
  As<IZAware>(boundary.Get())->get_ZAware(&z);
  EXPECT_EQ(z, VARIANT_TRUE);
  // Starts at 7 so that the 0 expected below must have been written by the call.
  LONG_PTR cache = 7;
  EXPECT_EQ(As<ITopologicalOperator>(mp.Get())->get_TopologyCache(&cache), S_OK);
  EXPECT_EQ(cache, 0);
  ComPtr<IEnumGeometry> buffers;
  double d = 1;
  EXPECT_EQ(As<ITopologicalOperator2>(mp.Get())->ConstructBuffers(1, &d, buffers.Address()), E_NOTIMPL);
}

TEST_F(MultipointTopology, ConstructUnionReplacesTheTargetByTheMembersUnion) {
  // These points occur in no member of the bag, so finding them afterwards would mean the target
  // was merged in and not replaced.
  ComPtr<IPointCollection4> target = Multi({{100, 100}, {101, 101}});
  ComPtr<IGeometryCollection> bag = Make<IGeometryCollection>(CLSID_GeometryBag);
  ASSERT_EQ(bag->AddGeometry(As<IGeometry>(Multi({{1, 1}, {2, 2}}).Get()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(bag->AddGeometry(As<IGeometry>(Multi({{2, 2}, {3, 3}}).Get()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(As<ITopologicalOperator>(target.Get())->ConstructUnion(As<IEnumGeometry>(bag.Get()).Get()), S_OK);
  ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(target.Get());
  topo->Simplify();
  std::vector<WKSPoint> got = Coords(target.Get());
  // (2, 2) is in both members and is expected once. The set comparison does not depend on the
  // order of the points.
  EXPECT_EQ(AsSet(got), AsSet({{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(topo->ConstructUnion(nullptr), E_POINTER);
}

TEST_F(MultipointTopology, IntersectMultidimensionHandsOutABag) {
  ComPtr<IPointCollection4> a = Multi({{1, 1}, {2, 2}, {3, 3}});
  ComPtr<IPointCollection4> b = Multi({{2, 2}, {3, 3}, {4, 4}});
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(As<ITopologicalOperator2>(a.Get())->IntersectMultidimension(As<IGeometry>(b.Get()).Get(), bag.Address()),
            S_OK);
  ComPtr<IGeometryCollection> members = As<IGeometryCollection>(bag.Get());
  LONG n = 0;
  members->get_GeometryCount(&n);
  // Both shared points arrive together in one member, not as one member each.
  ASSERT_EQ(n, 1);
  ComPtr<IGeometry> first;
  members->get_Geometry(0, first.Address());
  EXPECT_EQ(AsSet(Coords(first.Get())), AsSet({{2, 2}, {3, 3}}));
  EXPECT_EQ(As<ITopologicalOperator2>(a.Get())->IntersectMultidimension(nullptr, bag.Address()), E_POINTER);
}

}  // namespace mp_topology

namespace mp_topology {

// Points beyond the grid's domain: a narrow spread snaps against a private copy of the grid
// moved to them, the shared one never moving; a spread wider than the domain is refused and
// Simplify answers it, the points and the known-simple flag as they were.
TEST_F(MultipointTopology, SimplifySnapsBeyondTheDomainOnAPrivateCopy) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  // A million units per coordinate unit give a grid step of 0.000001. The domain's extent is read
  // from the reference below, and the test points are placed relative to it.
  ASSERT_EQ(sr->SetFalseOriginAndUnits(0, 0, 1e6), S_OK);
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  ASSERT_EQ(sr->GetDomain(&x0, &x1, &y0, &y1), S_OK);
  const double span = x1 - x0;
  ASSERT_TRUE(std::isfinite(span) && span > 0);

  // The points lie a whole domain width past the right edge but only 0.25 apart, so a grid moved
  // to them can hold them all. The third repeats the first, so two remain.
  ComPtr<IPointCollection4> narrow = Multi({{x1 + span, y0 + 1}, {x1 + span + 0.25, y0 + 1}, {x1 + span, y0 + 1}});
  As<IGeometry>(narrow.Get())->putref_SpatialReference(sr.Get());
  ASSERT_EQ(As<ITopologicalOperator>(narrow.Get())->Simplify(), S_OK);
  EXPECT_EQ(Coords(narrow.Get()).size(), 2u);
  // The start values differ from those expected, so the checks fail if the call writes nothing.
  // They show that Simplify did not shift the reference that others may share.
  double fx = 1, fy = 1, units = 0;
  sr->GetFalseOriginAndUnits(&fx, &fy, &units);
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 0);
  EXPECT_EQ(units, 1e6);

  // From x0 - 3 * span to x1 + 3 * span is seven domain widths, which no moved grid can cover. The
  // third point repeats the first, so a count still at 3 shows that not even duplicates were
  // dropped.
  ComPtr<IPointCollection4> wide = Multi({{x0 - 3 * span, y0}, {x1 + 3 * span, y1}, {x0 - 3 * span, y0}});
  As<IGeometry>(wide.Get())->putref_SpatialReference(sr.Get());
  ComPtr<ITopologicalOperator2> topo = As<ITopologicalOperator2>(wide.Get());
  // The exact error is not fixed here; it is kept so that get_IsSimple below can be held to the
  // same one.
  const HRESULT hr = topo->Simplify();
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(Coords(wide.Get()).size(), 3u);
  VARIANT_BOOL known = VARIANT_TRUE;
  EXPECT_EQ(topo->get_IsKnownSimple(&known), S_FALSE);
  EXPECT_EQ(topo->get_IsSimple(&known), hr);  // the same refusal, the points untouched
  EXPECT_EQ(Coords(wide.Get()).size(), 3u);
}

}  // namespace mp_topology
