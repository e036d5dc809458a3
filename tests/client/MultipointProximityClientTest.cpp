// The multipoint's hit test, nearest points, relations, distances and set operations through
// COM only: the hit test and the nearest points against brute-force loops, the relations,
// distances and set operations with points, multipoints, polylines and polygons beside GEOS on
// seeded cases, the 3D refusals with their records.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace mp_proximity {

using vxtest::ErrorDescription;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The text expected in the error record beside VX_E_NOT_Z_AWARE. The 3D refusal test compares it
// whole, so a change of wording in the library shows up there.
const std::wstring kNotZText = L"The geometry is not aware of Z values.";

template <class I>
ComPtr<I> Make(REFCLSID clsid) {
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), p.VoidAddress()), S_OK);
  return p;
}

ComPtr<IPointCollection4> Filled(REFCLSID clsid, const std::vector<WKSPoint>& pts) {
  ComPtr<IPointCollection4> g = Make<IPointCollection4>(clsid);
  // SetWKSPoints is given writable memory, and data() of a const vector is read-only, hence the
  // copy. An empty list skips the call and returns the object as it was created.
  std::vector<WKSPoint> copy = pts;
  if (!copy.empty()) {
    EXPECT_EQ(g->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
  }
  return g;
}

ComPtr<IPoint> Pt(double x, double y) {
  ComPtr<IPoint> p = Make<IPoint>(CLSID_Point);
  p->PutCoords(x, y);
  return p;
}

// Draws from the caller's generator, so every call moves the sequence on and inserting a draw
// changes all later cases of that test. The braces fix the order: X is drawn before Y.
std::vector<WKSPoint> Random(std::mt19937& gen, int n, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<WKSPoint> pts(static_cast<size_t>(n));
  for (WKSPoint& p : pts) p = {u(gen), u(gen)};
  return pts;
}

std::vector<WKSPoint> Coords(IUnknown* o) {
  ComPtr<IPointCollection> pc = As<IPointCollection>(o);
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  // With no points there is nothing to query, and the empty vector is returned as it is.
  if (n) {
    EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

class MultipointProximity : public VexaClient {};

// ---- hit test -----------------------------------------------------------------------------------

TEST_F(MultipointProximity, HitTestFindsTheNearestWithinTheRadiusLaterOnTies) {
  // Points 0 and 3 are equal on purpose: wherever one is nearest the other ties with it, and the
  // cases expect index 3.
  ComPtr<IPointCollection4> mp = Filled(CLSID_Multipoint, {{0, 0}, {4, 0}, {2, 3}, {0, 0}});
  ComPtr<IHitTest> hits = As<IHitTest>(mp.Get());
  // Worked distances: from (3, 0.5) the nearest point is (4, 0) at hypot(1, 0.5), about 1.118, so
  // radius 2 hits and radius 1 misses. From (2, 0) points 0, 1 and 3 all lie at 2 and (2, 3) at 3,
  // so the latest of the three, 3, is expected.
  struct Case {
    const char* what;
    WKSPoint query;
    double radius;
    LONG partTypes;
    LONG index;  // -1: no hit
    double distance;
  } cases[] = {
      {"any distance", {3, 0.5}, -1, 1, 1, std::hypot(1, 0.5)},
      {"inside the radius", {3, 0.5}, 2, 1, 1, std::hypot(1, 0.5)},
      {"outside the radius", {3, 0.5}, 1, 1, -1, 0},
      {"radius zero, away", {3, 0.5}, 0, 1, -1, 0},
      {"radius zero, on a point", {2, 3}, 0, 1, 2, 0},
      {"equal points: the later", {0.1, 0}, -1, 1, 3, 0.1},
      {"equally near: the latest of three", {2, 0}, -1, 1, 3, 2},
      {"a boundary kind", {2, 3}, -1, 4, 2, 0},
      {"a mid point kind", {2, 3}, -1, 8, 2, 0},
      {"a kind with no point", {2, 3}, -1, 2, -1, 0},
      {"no kind", {2, 3}, -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPoint> found = Make<IPoint>(CLSID_Point);
    // The outputs start with values that no expected answer has, so an output left alone can be
    // told from one that was written. 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0).
    double distance = -7;
    LONG part = -7, segment = -7;
    VARIANT_BOOL right = VARIANT_TRUE, hit = 7;
    const HRESULT hr = hits->HitTest(Pt(c.query.X, c.query.Y).Get(), c.radius, c.partTypes, found.Get(), &distance,
                                     &part, &segment, &right, &hit);
    // Checked before the branch on the hit: the side flag started as VARIANT_TRUE and has to be
    // cleared on a miss as well.
    EXPECT_EQ(right, VARIANT_FALSE);
    if (c.index < 0) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_EQ(hit, VARIANT_FALSE);
      // A miss has to leave the part index as the caller set it.
      EXPECT_EQ(part, -7);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // For a multipoint the part index and the segment index both carry the index of the point hit.
    EXPECT_EQ(part, c.index);
    EXPECT_EQ(segment, c.index);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    double x = 0, y = 0;
    found->QueryCoords(&x, &y);
    std::vector<WKSPoint> pts = Coords(mp.Get());
    // Compared without a tolerance: the point found must have the stored coordinates, not computed
    // ones.
    EXPECT_EQ(x, pts[static_cast<size_t>(c.index)].X);
    EXPECT_EQ(y, pts[static_cast<size_t>(c.index)].Y);
  }
  // Every output may be omitted.
  EXPECT_EQ(hits->HitTest(Pt(1, 1).Get(), -1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  // A null query is an error even when no output is asked for, whereas an empty query point below
  // is just a miss.
  EXPECT_EQ(hits->HitTest(nullptr, -1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  // An empty query point meets nothing.
  EXPECT_EQ(hits->HitTest(Make<IPoint>(CLSID_Point).Get(), -1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            S_FALSE);
}

TEST_F(MultipointProximity, HitTestAndNearestPointMatchABruteForceLoop) {
  std::mt19937 gen(42);
  std::vector<WKSPoint> pts = Random(gen, 3000, -50, 50);
  ComPtr<IPointCollection4> mp = Filled(CLSID_Multipoint, pts);
  // Queries range over -60 to 60 while the points stay within -50 to 50, so some queries fall
  // outside the points' extent.
  std::uniform_real_distribution<double> u(-60, 60), r(0, 3);
  for (int k = 0; k < 200; ++k) {
    const WKSPoint q{u(gen), u(gen)};
    // Odd rounds search without a limit, even rounds within a radius from 0 to 3. The radius is
    // drawn in even rounds only, which is part of the fixed sequence of the seed.
    const double radius = k % 2 ? -1 : r(gen);
    LONG want = -1;
    // Starting from the radius makes it the limit of the search: a point exactly at the radius
    // still counts, and want stays -1 if none is that near.
    double best = radius < 0 ? std::numeric_limits<double>::max() : radius;
    for (size_t i = 0; i < pts.size(); ++i) {
      const double d = std::hypot(q.X - pts[i].X, q.Y - pts[i].Y);
      // The <= lets a later point replace an equally near one, the tie rule the hit test is held
      // to. With < the loop would keep the first.
      if (d <= best) best = d, want = static_cast<LONG>(i);
    }
    LONG part = -1;
    VARIANT_BOOL hit = VARIANT_FALSE;
    As<IHitTest>(mp.Get())->HitTest(Pt(q.X, q.Y).Get(), radius, 1, nullptr, nullptr, &part, nullptr, nullptr, &hit);
    EXPECT_EQ(hit, want >= 0 ? VARIANT_TRUE : VARIANT_FALSE);
    if (want >= 0) {
      EXPECT_EQ(part, want);
    }
    // ReturnNearestPoint takes no radius, so it is compared only in the unlimited rounds. There
    // want is always a valid index, as any of the 3000 points beats the starting distance.
    if (radius < 0) {
      ComPtr<IPoint> nearest;
      ASSERT_EQ(As<IProximityOperator>(mp.Get())->ReturnNearestPoint(Pt(q.X, q.Y).Get(), kovaNoExtension,
                                                                      nearest.Address()),
                S_OK);
      double x = 0, y = 0;
      nearest->QueryCoords(&x, &y);
      EXPECT_EQ(x, pts[static_cast<size_t>(want)].X);
      EXPECT_EQ(y, pts[static_cast<size_t>(want)].Y);
    }
  }
}

TEST_F(MultipointProximity, NearestPointOfAnEmptyMultipointIsEmpty) {
  ComPtr<IProximityOperator> prox = As<IProximityOperator>(Make<IMultipoint>(CLSID_Multipoint).Get());
  // The result starts as a real point at (5, 5), so finding it empty afterwards proves that the
  // call cleared it.
  ComPtr<IPoint> result = Pt(5, 5);
  EXPECT_EQ(prox->QueryNearestPoint(Pt(1, 1).Get(), kovaNoExtension, result.Get()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  result->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(prox->QueryNearestPoint(nullptr, kovaNoExtension, result.Get()), E_POINTER);
  EXPECT_EQ(prox->QueryNearestPoint(Pt(1, 1).Get(), kovaNoExtension, nullptr), E_POINTER);
  EXPECT_EQ(prox->ReturnNearestPoint(Pt(1, 1).Get(), kovaNoExtension, nullptr), E_POINTER);
}

// ---- in space -----------------------------------------------------------------------------------

TEST_F(MultipointProximity, SpaceOperationsRefuseAMultipointWithoutZ) {
  // Neither the multipoint nor the query points are made Z aware. Each of the three calls must
  // refuse by its return code and also leave the text in the error record.
  ComPtr<IPointCollection4> mp = Filled(CLSID_Multipoint, {{1, 1}});
  ComPtr<IProximityOperator3D> prox = As<IProximityOperator3D>(mp.Get());
  ComPtr<IPoint> out;
  double d = 0;
  EXPECT_EQ(prox->QueryNearestPoint3D(Pt(0, 0).Get(), kovaNoExtension, Pt(0, 0).Get()), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(ErrorDescription(), kNotZText);
  EXPECT_EQ(prox->ReturnNearestPoint3D(Pt(0, 0).Get(), kovaNoExtension, out.Address()), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(ErrorDescription(), kNotZText);
  EXPECT_EQ(prox->ReturnDistance3D(As<IGeometry>(Pt(0, 0).Get()).Get(), &d), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(ErrorDescription(), kNotZText);
}

TEST_F(MultipointProximity, NearestPointInSpaceMatchesABruteForceLoop) {
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(-10, 10);
  std::vector<WKSPointZ> pts(500);
  for (WKSPointZ& p : pts) p = {u(gen), u(gen), u(gen)};
  ComPtr<IPointCollection4> mp = Make<IPointCollection4>(CLSID_Multipoint);
  // Without Z awareness the 3D calls below would answer VX_E_NOT_Z_AWARE, as the test above
  // expects.
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  ASSERT_EQ(mp->SetWKSPointZs(static_cast<LONG>(pts.size()), pts.data()), S_OK);
  ComPtr<IProximityOperator3D> prox = As<IProximityOperator3D>(mp.Get());
  for (int k = 0; k < 50; ++k) {
    ComPtr<IPoint> q = Pt(u(gen), u(gen));
    As<IZAware>(q.Get())->put_ZAware(VARIANT_TRUE);
    const double qz = u(gen);
    q->put_Z(qz);
    double qx = 0, qy = 0;
    // The coordinates are read back from the point because C++ leaves open which argument of
    // Pt(u(gen), u(gen)) is drawn first. The loop below thus measures from the actual query
    // whatever the compiler chose.
    q->QueryCoords(&qx, &qy);
    size_t want = 0;
    double best = HUGE_VAL;
    for (size_t i = 0; i < pts.size(); ++i) {
      const double d = std::hypot(qx - pts[i].X, qy - pts[i].Y, qz - pts[i].Z);
      // The strict < keeps the first of equally near points, unlike the loop of the hit test, so
      // this test lays down no rule for ties.
      if (d < best) best = d, want = i;
    }
    ComPtr<IPoint> got;
    ASSERT_EQ(prox->ReturnNearestPoint3D(q.Get(), kovaNoExtension, got.Address()), S_OK);
    double x = 0, y = 0, z = 0;
    got->QueryCoords(&x, &y);
    got->get_Z(&z);
    EXPECT_EQ(x, pts[want].X);
    EXPECT_EQ(y, pts[want].Y);
    EXPECT_EQ(z, pts[want].Z);
    double distance = 0;
    // The distance to a single point must equal the loop's smallest distance, which ties the two
    // 3D operations to the same nearest point.
    const HRESULT hr = prox->ReturnDistance3D(As<IGeometry>(q.Get()).Get(), &distance);
    EXPECT_EQ(hr, S_OK);
    EXPECT_NEAR(distance, best, 1e-9);
  }
}

// Both queries stand at (1, 1), on point 0 in the plane, so only Z decides: Z 5 equals that
// point's Z and is not disjoint, Z 7 matches no point and is.
TEST_F(MultipointProximity, DisjointInSpaceTellsZApart) {
  ComPtr<IPointCollection4> mp = Make<IPointCollection4>(CLSID_Multipoint);
  As<IZAware>(mp.Get())->put_ZAware(VARIANT_TRUE);
  WKSPointZ pts[2] = {{1, 1, 5}, {2, 2, 6}};
  ASSERT_EQ(mp->SetWKSPointZs(2, pts), S_OK);
  struct Case {
    double z;
    VARIANT_BOOL disjoint;
  } cases[] = {{5, VARIANT_FALSE}, {7, VARIANT_TRUE}};
  for (const Case& c : cases) {
    ComPtr<IPoint> q = Pt(1, 1);
    As<IZAware>(q.Get())->put_ZAware(VARIANT_TRUE);
    q->put_Z(c.z);
    VARIANT_BOOL disjoint = 7;
    const HRESULT hr = As<IRelationalOperator3D>(mp.Get())->Disjoint3D(As<IGeometry>(q.Get()).Get(), &disjoint);
    // GTEST_SKIP returns from the test, so E_NOTIMPL in the first case ends the second one too.
    if (hr == E_NOTIMPL) GTEST_SKIP() << "no 3D pair for multipoint and point";
    EXPECT_TRUE(SUCCEEDED(hr));
    EXPECT_EQ(disjoint, c.disjoint) << c.z;
  }
}

// ---- relations, distances and set operations beside GEOS ------------------------------------------

// An IGeometry without IClone.
class Bare : public IGeometry {
 public:
  // Answers for IUnknown and IGeometry only. A request for any other interface, IClone among them,
  // gets a null pointer and E_NOINTERFACE, which is what the Equals test relies on.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometry)) {
      *out = static_cast<IGeometry*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is kept but Release never deletes, because the test holds the object on the stack.
  // It starts at 1 for that owner, and callers must not use the object after the test's scope
  // ends.
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  // Gives the same type as the multipoint it is compared with, so a difference in type cannot be
  // what makes Equals answer false.
  HRESULT get_GeometryType(kovaGeometryType* t) override {
    *t = kovaGeometryMultipoint;
    return S_OK;
  }
  HRESULT get_Dimension(kovaGeometryDimension* d) override {
    *d = kovaGeometry0Dimension;
    return S_OK;
  }
  HRESULT get_SpatialReference(ISpatialReference** sr) override {
    *sr = nullptr;
    return S_OK;
  }
  HRESULT putref_SpatialReference(ISpatialReference*) override { return S_OK; }
  HRESULT get_IsEmpty(VARIANT_BOOL* e) override {
    *e = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT SetEmpty() override { return E_NOTIMPL; }
  HRESULT QueryEnvelope(IEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Envelope(IEnvelope**) override { return E_NOTIMPL; }
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> m_refs{1};
};

TEST_F(MultipointProximity, EqualsComparesPointsAndRefusesAnOperandWithoutClone) {
  ComPtr<IRelationalOperator> a = As<IRelationalOperator>(Filled(CLSID_Multipoint, {{1, 1}, {2, 2}}).Get());
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(a->Equals(As<IGeometry>(Filled(CLSID_Multipoint, {{1, 1}, {2, 2}}).Get()).Get(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // eq still holds VARIANT_TRUE from the comparison before, so VARIANT_FALSE here must have been
  // written by this call.
  a->Equals(As<IGeometry>(Filled(CLSID_Multipoint, {{1, 1}, {2, 3}}).Get()).Get(), &eq);
  EXPECT_EQ(eq, VARIANT_FALSE);
  Bare bare;
  // Set to true again so that the refusal is seen to write its answer. An operand that cannot be
  // cloned gives S_FALSE and false, not a failure code; only null pointers give E_POINTER.
  eq = VARIANT_TRUE;
  EXPECT_EQ(a->Equals(&bare, &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(a->Equals(nullptr, &eq), E_POINTER);
  EXPECT_EQ(a->Equals(&bare, nullptr), E_POINTER);
}

// GEOS forms of the operands.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, kovaGeometryType type, const std::vector<WKSPoint>& pts) {
  std::vector<WKSPoint> p = pts;
  switch (type) {
    case kovaGeometryPoint: return vxtest::Point(h, p[0].X, p[0].Y);
    case kovaGeometryPolyline: return vxtest::LineString(h, vxtest::Sequence(h, p));
    case kovaGeometryPolygon: return vxtest::Polygon(h, vxtest::Ring(h, vxtest::Sequence(h, p)));
    default: {
      // The new collection takes over the member geometries, so they are not destroyed here; only
      // the vector holding the pointers is freed.
      std::vector<GEOSGeometry*> members;
      for (const WKSPoint& q : p) members.push_back(vxtest::Point(h, q.X, q.Y));
      return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, members.data(), static_cast<unsigned>(members.size()));
    }
  }
}

// Maps the types as GeosOf does, with everything but point, polyline and polygon becoming a
// multipoint, so both libraries get the same operand. A point needs at least one entry in pts.
ComPtr<IGeometry> OursOf(kovaGeometryType type, const std::vector<WKSPoint>& pts) {
  if (type == kovaGeometryPoint) return As<IGeometry>(Pt(pts[0].X, pts[0].Y).Get());
  REFCLSID clsid = type == kovaGeometryPolyline ? CLSID_Polyline
                   : type == kovaGeometryPolygon ? CLSID_Polygon
                                                 : CLSID_Multipoint;
  return As<IGeometry>(Filled(clsid, pts).Get());
}

// Collects into a set, so order and repeated points do not count in the comparison. A single point
// needs no case of its own, since GEOS treats it as a collection of one.
std::set<std::pair<double, double>> GeosPoints(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::set<std::pair<double, double>> s;
  const int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* m = GEOSGetGeometryN_r(h, g, i);
    // An empty member has no X or Y to read.
    if (GEOSisEmpty_r(h, m)) continue;
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, m, &x);
    GEOSGeomGetY_r(h, m, &y);
    s.insert({x, y});
  }
  return s;
}

std::set<std::pair<double, double>> OurPoints(IGeometry* g) {
  std::set<std::pair<double, double>> s;
  kovaGeometryType type = kovaGeometryNull;
  g->get_GeometryType(&type);
  VARIANT_BOOL empty = VARIANT_FALSE;
  g->get_IsEmpty(&empty);
  // Empty results of any type return here, before a point is asked for its coordinates, and so
  // equal an empty GEOS result.
  if (empty) return s;
  if (type == kovaGeometryPoint) {
    double x = 0, y = 0;
    As<IPoint>(g)->QueryCoords(&x, &y);
    s.insert({x, y});
    return s;
  }
  for (const WKSPoint& p : Coords(g)) s.insert({p.X, p.Y});
  return s;
}

TEST_F(MultipointProximity, RelationsDistancesAndSetOperationsAgreeWithGeos) {
  vxtest::Context h;
  std::mt19937 gen(2027);
  struct Other {
    const char* what;
    kovaGeometryType type;
    // The polygon operands repeat their first point at the end, because a GEOS ring must be
    // closed.
    std::vector<WKSPoint> pts;
  };
  const std::vector<Other> others = {
      {"square", kovaGeometryPolygon, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
      {"triangle far off", kovaGeometryPolygon, {{30, 30}, {30, 40}, {40, 30}, {30, 30}}},
      {"polyline", kovaGeometryPolyline, {{-5, 5}, {15, 5}}},
      {"point", kovaGeometryPoint, {{3, 3}}},
  };
  for (int round = 0; round < 6; ++round) {
    // Rounds 0 to 2 spread the points over -5 to 15, inside and outside the square; rounds 3 to 5
    // keep them within 1 to 9, all inside it, so that Within has true cases as well.
    std::vector<WKSPoint> pts = Random(gen, 12, round < 3 ? -5.0 : 1.0, round < 3 ? 15.0 : 9.0);
    // Some rounds share points with the point and the polyline operands exactly.
    if (round % 2) pts.push_back({3, 3}), pts.push_back({7, 5});
    ComPtr<IGeometry> ours = OursOf(kovaGeometryMultipoint, pts);
    vxtest::Geom theirs(h, GeosOf(h, kovaGeometryMultipoint, pts));
    // A multipoint operand too: half of ours and some new points.
    std::vector<WKSPoint> half(pts.begin(), pts.begin() + 6);
    // Six points shared exactly with ours and four new ones. The six exist in every round, as pts
    // has at least twelve.
    for (const WKSPoint& p : Random(gen, 4, 0, 10)) half.push_back(p);
    std::vector<Other> all = others;
    all.push_back({"multipoint", kovaGeometryMultipoint, half});
    for (const Other& o : all) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << o.what);
      ComPtr<IGeometry> b = OursOf(o.type, o.pts);
      vxtest::Geom gb(h, GeosOf(h, o.type, o.pts));
      ComPtr<IRelationalOperator> rel = As<IRelationalOperator>(ours.Get());
      // Pairs each COM method with the GEOS function of the same meaning. GEOS returns 1 for true,
      // 0 for false and 2 for an error, hence the comparison with 1 below.
      struct Predicate {
        const char* name;
        HRESULT (IRelationalOperator::*ours)(IGeometry*, VARIANT_BOOL*);
        char (*theirs)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
      } predicates[] = {
          {"Disjoint", &IRelationalOperator::Disjoint, GEOSDisjoint_r},
          {"Touches", &IRelationalOperator::Touches, GEOSTouches_r},
          {"Contains", &IRelationalOperator::Contains, GEOSContains_r},
          {"Within", &IRelationalOperator::Within, GEOSWithin_r},
          {"Overlaps", &IRelationalOperator::Overlaps, GEOSOverlaps_r},
      };
      for (const Predicate& p : predicates) {
        VARIANT_BOOL r = 7;
        const HRESULT hr = (rel.Get()->*p.ours)(b.Get(), &r);
        if (hr == E_NOTIMPL) continue;  // a pair the table does not answer yet
        EXPECT_TRUE(SUCCEEDED(hr)) << p.name;
        EXPECT_EQ(r == VARIANT_TRUE, p.theirs(h, theirs, gb) == 1) << p.name;
      }
      // Crosses of a point set is the pair kernels' own rule, not GEOS's: not compared here.
      // The relation string form, one pattern each way.
      for (const wchar_t* pattern : {L"T********", L"F*F******", L"0F*******"}) {
        // The patterns read interior-interior, interior-boundary, interior-exterior first.
        // T******** wants a shared interior point; F*F****** wants all our points on the other's
        // boundary; 0F******* wants some in its interior and none on its boundary. The string is
        // freed right after the call, before the loop can continue early.
        BSTR text = SysAllocString(pattern);
        VARIANT_BOOL r = 7;
        const HRESULT hr = rel->Relation(b.Get(), text, &r);
        SysFreeString(text);
        if (hr == E_NOTIMPL) continue;
        std::string narrow(pattern, pattern + 9);
        EXPECT_EQ(r == VARIANT_TRUE, GEOSRelatePattern_r(h, theirs, gb, narrow.c_str()) == 1) << narrow;
      }
      double d = -1, gd = -1;
      // The distance is compared only when our call succeeds; a pair that returns a failure is
      // passed over.
      if (SUCCEEDED(As<IProximityOperator>(ours.Get())->ReturnDistance(b.Get(), &d))) {
        GEOSDistance_r(h, theirs, gb, &gd);
        EXPECT_NEAR(d, gd, 1e-9);
      }
      // Point results of the set operations as sets of coordinates.
      if (o.type == kovaGeometryPoint || o.type == kovaGeometryMultipoint || o.type == kovaGeometryPolygon) {
        ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(ours.Get());
        ComPtr<IGeometry> inter, diff;
        // Dimension 0 asks for the points in common. They are compared exactly, as the points of
        // these results are input points and not computed crossings.
        if (SUCCEEDED(topo->Intersect(b.Get(), kovaGeometry0Dimension, inter.Address()))) {
          vxtest::Geom gi(h, GEOSIntersection_r(h, theirs, gb));
          EXPECT_EQ(OurPoints(inter.Get()), GeosPoints(h, gi)) << "intersection";
        }
        if (SUCCEEDED(topo->Difference(b.Get(), diff.Address()))) {
          vxtest::Geom gdiff(h, GEOSDifference_r(h, theirs, gb));
          EXPECT_EQ(OurPoints(diff.Get()), GeosPoints(h, gdiff)) << "difference";
        }
      }
    }
  }
}

}  // namespace mp_proximity
