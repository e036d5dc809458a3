// Spheres and rays through COM: identity, emptiness, envelopes, points along a ray, and its
// hits on planes, points, multipoints, polylines, envelopes and polygons against closed forms.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/PolyShapeBytes.h"
#include "vexa/envelope.h"
#include "vexa/geometry3d.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace {

using V3 = std::array<double, 3>;
constexpr double inf = std::numeric_limits<double>::infinity();

// Shared builders and readers for the ray and sphere tests. Coordinates go in as plain triples,
// are turned into COM objects through the public interfaces, and come back through Of() for
// comparison by component. The tests can therefore state expected results as closed-form numbers.
class SphereRayClient : public VexaClient {
 protected:
  // Z awareness is switched on before the Z is written. A point without it is not accepted as a
  // sphere's center, as the sphere state test shows.
  ComPtr<IPoint> Point3(const V3& p) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    ComPtr<IZAware> z;
    point.As(&z);
    z->put_ZAware(VARIANT_TRUE);
    point->PutCoords(p[0], p[1]);
    point->put_Z(p[2]);
    return point;
  }
  ComPtr<IVector3D> Vector(const V3& c) {
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    v->SetComponents(c[0], c[1], c[2]);
    return v;
  }
  // The direction may have any length except in effect zero: an empty vector would leave the ray
  // empty. The origin is put first, then the vector.
  ComPtr<IRay2> MakeRay(const V3& origin, const V3& direction) {
    ComPtr<IRay2> ray = New<IRay2>(CLSID_Ray);
    ray->put_Origin(Point3(origin).Get());
    ray->put_Vector(Vector(direction).Get());
    return ray;
  }
  template <class I>
  ComPtr<I> ZAware(REFCLSID clsid, const std::vector<V3>& points) {
    ComPtr<IPointCollection> c = New<IPointCollection>(clsid);
    ComPtr<IZAware> z;
    c.As(&z);
    z->put_ZAware(VARIANT_TRUE);
    for (const V3& p : points) c->AddPoint(Point3(p).Get(), nullptr, nullptr);
    ComPtr<I> out;
    c.As(&out);
    return out;
  }
  // A polygon with Z in its shape form, one ring.
  ComPtr<IGeometry> ShapePolygon(const std::vector<V3>& ring) {
    // The callers pass a closed ring, with the first point repeated at the end. The single part
    // starts at point 0.
    vxtest::Form f;
    f.type = kovaShapePolygonZ;
    f.z = true;
    f.parts = {0};
    // The box starts inside out, so the first point sets both bounds. For the 10 by 10 floor at
    // height 5 it ends as 0, 0, 10, 10 with a Z range of 5 to 5.
    f.box[0] = f.box[1] = HUGE_VAL;
    f.box[2] = f.box[3] = -HUGE_VAL;
    f.zRange[0] = HUGE_VAL;
    f.zRange[1] = -HUGE_VAL;
    for (const V3& p : ring) {
      f.xy.push_back(p[0]);
      f.xy.push_back(p[1]);
      f.zs.push_back(p[2]);
      f.box[0] = std::fmin(f.box[0], p[0]), f.box[1] = std::fmin(f.box[1], p[1]);
      f.box[2] = std::fmax(f.box[2], p[0]), f.box[3] = std::fmax(f.box[3], p[1]);
      f.zRange[0] = std::fmin(f.zRange[0], p[2]), f.zRange[1] = std::fmax(f.zRange[1], p[2]);
    }
    std::vector<unsigned char> bytes = vxtest::Build(f);
    ComPtr<IKOVAShape> shape = New<IKOVAShape>(CLSID_Polygon);
    // The import takes the size by address, so it needs a variable of its own.
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    ComPtr<IGeometry> g;
    shape.As(&g);
    return g;
  }
  static V3 Of(IPoint* p) {
    V3 c{};
    p->QueryCoords(&c[0], &c[1]);
    p->get_Z(&c[2]);
    return c;
  }
  // A tolerance of 0 demands exact equality, which the tests use for values that are stored and
  // read back without arithmetic.
  static void ExpectNear(const V3& got, const V3& want, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
  }
};

TEST_F(SphereRayClient, SphereStatesAndEnvelopes) {
  ComPtr<ISphere> s = New<ISphere>(CLSID_Sphere);
  ASSERT_TRUE(s);
  ComPtr<IGeometry> g;
  ASSERT_EQ(s.As(&g), S_OK);
  // ISphere and IGeometry share one interface pointer, so callers may compare them directly.
  EXPECT_EQ(static_cast<void*>(g.Get()), static_cast<void*>(s.Get()));
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(s->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometrySphere);
  double r = 0;
  EXPECT_EQ(s->get_Radius(&r), S_OK);
  // A new sphere answers the radius query with success and NaN; the caller has to test the value,
  // not the result code.
  EXPECT_TRUE(std::isnan(r));
  ComPtr<IEnvelope> e;
  ASSERT_EQ(s->get_Envelope(e.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  // Emptiness is answered in the result code as well as the flag: S_OK means empty and S_FALSE
  // means not empty. Even the envelope of an empty sphere exists, and it is Z aware.
  EXPECT_EQ(e->get_IsEmpty(&empty), S_OK);
  ComPtr<IZAware> ez;
  e.As(&ez);
  VARIANT_BOOL aware = VARIANT_FALSE;
  ez->get_ZAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);

  // A radius alone puts the center at the origin.
  EXPECT_EQ(s->put_Radius(5), S_OK);
  // QueryEnvelope refills the envelope obtained while the sphere was empty. With radius 5 around
  // the origin, each axis runs from -5 to 5.
  ASSERT_EQ(s->QueryEnvelope(e.Get()), S_OK);
  double x0, y0, x1, y1, z0, z1;
  e->QueryCoords(&x0, &y0, &x1, &y1);
  ComPtr<IEnvelope2> e2;
  e.As(&e2);
  e2->QueryZCoords(&z0, &z1);
  EXPECT_EQ(x0, -5);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(z0, -5);
  EXPECT_EQ(z1, 5);
  // A new center keeps the radius.
  EXPECT_EQ(s->put_Center(Point3({1, 2, 3}).Get()), S_OK);
  EXPECT_EQ(s->get_Radius(&r), S_OK);
  EXPECT_EQ(r, 5);
  ComPtr<IPoint> c;
  ASSERT_EQ(s->get_Center(c.Address()), S_OK);
  ExpectNear(Of(c.Get()), {1, 2, 3}, 0);
  // Refusals empty it.
  SetErrorInfo(0, nullptr);
  // A negative radius is answered with its own code and an error record, and leaves the sphere
  // empty.
  EXPECT_EQ(s->put_Radius(-1), VX_S_NEGATIVE_RADIUS);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(s->get_IsEmpty(&empty), S_OK);
  // Zero is a valid radius, unlike -1.
  EXPECT_EQ(s->put_Radius(0), S_OK);
  ComPtr<IPoint> flat = New<IPoint>(CLSID_Point);
  flat->PutCoords(1, 1);
  // This point has no Z, so it cannot serve as a center. The refusal is S_FALSE, and the sphere is
  // empty afterwards.
  EXPECT_EQ(s->put_Center(flat.Get()), S_FALSE);
  EXPECT_EQ(s->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(s->put_Center(Point3({1, 2, 3}).Get()), S_OK);
  EXPECT_EQ(s->get_Radius(&r), S_OK);
  // After the refusal, a good center alone gives a sphere of radius 0, not the NaN of a new one.
  EXPECT_EQ(r, 0);
  // Export of an empty sphere is nothing; of a non-empty one not offered.
  ComPtr<IWin32Shape> shape;
  s.As(&shape);
  // The start value 7 shows later that the successful export really writes 0.
  LONG size = 7;
  BYTE* buffer = nullptr;
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, 0, nullptr), E_NOTIMPL);
  s->SetEmpty();
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, 0, nullptr), S_OK);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(s->get_Radius(nullptr), E_POINTER);
  EXPECT_EQ(s->QueryCenter(nullptr), E_POINTER);
}

TEST_F(SphereRayClient, SphereCopiesAndComparisons) {
  ComPtr<ISphere> a = New<ISphere>(CLSID_Sphere), b = New<ISphere>(CLSID_Sphere);
  a->put_Center(Point3({1, 2, 3}).Get());
  a->put_Radius(4);
  ComPtr<IClone> ca, cb;
  a.As(&ca);
  b.As(&cb);
  // Assign copies center and radius together, so b equals a without either having been put on it.
  ASSERT_EQ(cb->Assign(ca.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(cb->IsEqual(ca.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  b->put_Radius(4.5);
  // Changing b's radius to 4.5 must not reach a, and a differing radius alone is enough to make
  // the two unequal.
  EXPECT_EQ(cb->IsEqual(ca.Get(), &equal), S_FALSE);
  ComPtr<IClone> copy;
  ASSERT_EQ(ca->Clone(copy.Address()), S_OK);
  EXPECT_EQ(ca->IsEqual(copy.Get(), &equal), S_OK);
  // A clone is equal but is a different object, which is what IsIdentical tells apart.
  EXPECT_EQ(ca->IsIdentical(copy.Get(), &equal), S_FALSE);
  ComPtr<IClone> point;
  Point3({0, 0, 0}).As(&point);
  // Clearing the thread's record first ensures that the text read below comes from the refused
  // Assign.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(ca->Assign(point.Get()), VX_E_WRONG_TYPE);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The geometry type or shape type is wrong for this operation.");
}

TEST_F(SphereRayClient, RayStatesAndPointsAlong) {
  ComPtr<IRay2> ray = New<IRay2>(CLSID_Ray);
  ASSERT_TRUE(ray);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(ray->get_IsEmpty(&empty), S_OK);
  // An empty ray meets nothing and has no plane crossing.
  WKSPointZ up{0, 0, 1};
  ComPtr<IPoint> hit = New<IPoint>(CLSID_Point);
  EXPECT_EQ(ray->QueryPlaneIntersection(&up, 5, hit.Get()), S_FALSE);
  // The flag starts as true, so the false below must have been written by the call.
  VARIANT_BOOL meets = VARIANT_TRUE;
  EXPECT_EQ(ray->Intersects(Point3({0, 0, 0}).Get(), &meets), S_FALSE);
  EXPECT_EQ(meets, VARIANT_FALSE);
  // An origin alone makes it non-empty; an empty vector empties it again.
  ray->put_Origin(Point3({1, 1, 1}).Get());
  EXPECT_EQ(ray->get_IsEmpty(&empty), S_FALSE);
  // A newly created vector is empty, and putting it undoes the effect of the origin put before.
  ray->put_Vector(New<IVector3D>(CLSID_Vector3D).Get());
  EXPECT_EQ(ray->get_IsEmpty(&empty), S_OK);
  ray->put_Vector(Vector({3, 4, 0}).Get());
  ComPtr<IVector3D> v;
  ASSERT_EQ(ray->get_Vector(v.Address()), S_OK);
  double x, y, z;
  v->QueryComponents(&x, &y, &z);
  // The ray keeps only the direction: (3, 4, 0) has length 5 and is read back as (0.6, 0.8, 0).
  EXPECT_DOUBLE_EQ(x, 0.6);
  EXPECT_DOUBLE_EQ(y, 0.8);
  struct Case {
    double distance;
    V3 want;
  };
  // Distances are measured along the unit direction from (1, 1, 1). Ten units add (6, 8, 0),
  // giving (7, 9, 1); a negative distance runs backwards behind the origin, giving (-5, -7, 1).
  for (const Case& c : {Case{10, {7, 9, 1}}, Case{-10, {-5, -7, 1}}, Case{0, {1, 1, 1}}}) {
    ComPtr<IPoint> p;
    ASSERT_EQ(ray->GetPointAtDistance(c.distance, p.Address()), S_OK);
    ExpectNear(Of(p.Get()), c.want);
  }
  // The extent runs to infinity along each axis it moves in.
  ComPtr<IRay2> slanted = MakeRay({1, 2, 3}, {1, 0, -1});
  ComPtr<IEnvelope> e;
  ASSERT_EQ(slanted->get_Envelope(e.Address()), S_OK);
  double x0, y0, x1, y1, z0, z1;
  e->QueryCoords(&x0, &y0, &x1, &y1);
  ComPtr<IEnvelope2> e2;
  e.As(&e2);
  e2->QueryZCoords(&z0, &z1);
  // The bounds are compared with EXPECT_EQ because the difference of two infinities is NaN, which
  // no tolerance accepts. X grows without limit, Y does not move and stays at 2, and Z falls from
  // 3.
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(x1, inf);
  EXPECT_EQ(y0, 2);
  EXPECT_EQ(y1, 2);
  EXPECT_EQ(z0, -inf);
  EXPECT_EQ(z1, 3);
}

TEST_F(SphereRayClient, RayMeetsPlanes) {
  struct Case {
    V3 origin, direction, normal;
    double d;
    HRESULT hr;
    V3 want;
  };
  // A plane holds the points p with normal · p = d, so d is a distance only for a unit normal. In
  // the fifth row the origin sums to 6 and the direction to 3, so two steps reach 12 at (3, 4, 5).
  // The second row's plane lies behind the ray. In the third row the normal is so short that the
  // ray counts as parallel.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, 5, S_OK, {0, 0, 5}},
      {{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, -5, S_FALSE, {}},
      {{0, 0, 0}, {0, 0, 2}, {0, 0, 1e-11}, 5, S_FALSE, {}},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, S_FALSE, {}},  // parallel
      {{1, 2, 3}, {1, 1, 1}, {1, 1, 1}, 12, S_OK, {3, 4, 5}},  // the vector as put, not normalised
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, S_OK, {0, 0, 0}},  // on the plane already
  };
  for (const Case& c : cases) {
    ComPtr<IRay2> ray = MakeRay(c.origin, c.direction);
    WKSPointZ n{c.normal[0], c.normal[1], c.normal[2]};
    ComPtr<IPoint> p = Point3({0, 0, 0});
    ASSERT_EQ(ray->QueryPlaneIntersection(&n, c.d, p.Get()), c.hr);
    // The point is examined only after a hit; on a miss the test makes no demand on its contents.
    if (c.hr == S_OK) ExpectNear(Of(p.Get()), c.want);
  }
}

TEST_F(SphereRayClient, RayHitsPointsAndMultipoints) {
  ComPtr<IRay2> ray = MakeRay({0, 0, 0}, {1, 0, 0});
  struct Case {
    V3 p;
    bool hit;
  };
  // At 1000 units out, an offset of 1.5 still hits and 2.5 does not, which brackets the tolerance
  // there. A point exactly on the line but behind the origin is a miss, while the origin itself is
  // a hit.
  for (const Case& c : {Case{{1000, 1.5, 0}, true}, Case{{1000, 2.5, 0}, false}, Case{{-1, 0, 0}, false},
                        Case{{0, 0, 0}, true}, Case{{5, 0, 0.001}, true}}) {
    VARIANT_BOOL meets = VARIANT_FALSE;
    ComPtr<IGeometry> g;
    Point3(c.p).As(&g);
    ray->Intersects(g.Get(), &meets);
    EXPECT_EQ(meets, c.hit ? VARIANT_TRUE : VARIANT_FALSE) << c.p[0] << " " << c.p[1];
  }
  // Among hits an exact one 50 out wins over a near one 10 out.
  ComPtr<IGeometry> points = ZAware<IGeometry>(CLSID_Multipoint, {{10, 0.01, 0}, {50, 0, 0}, {30, 0, 0}, {30, 0, 0}});
  ComPtr<IPoint> first = Point3({0, 0, 0});
  ASSERT_EQ(ray->QueryFirstIntersection(points.Get(), first.Get()), S_OK);
  ExpectNear(Of(first.Get()), {30, 0, 0});
  ComPtr<IPointCollection> all = New<IPointCollection>(CLSID_Multipoint);
  // The collected hits are sorted by distance, not by their order in the multipoint, which has 50
  // ahead of 30.
  ASSERT_EQ(ray->Intersect(points.Get(), all.Get()), S_OK);
  LONG n = 0;
  all->get_PointCount(&n);
  ASSERT_EQ(n, 2);  // exact hits only, in order, each distance once
  ComPtr<IPoint> p;
  all->get_Point(0, p.Address());
  ExpectNear(Of(p.Get()), {30, 0, 0});
  all->get_Point(1, p.Address());
  ExpectNear(Of(p.Get()), {50, 0, 0});
}

TEST_F(SphereRayClient, RayHitsPolylinesEnvelopesAndPolygons) {
  ComPtr<IRay2> ray = MakeRay({0, 0, 0}, {1, 0, 0});
  // A polyline crossing the ray at x = 4 and x = 9.
  ComPtr<IGeometry> line = ZAware<IGeometry>(CLSID_Polyline, {{4, -1, 0}, {4, 1, 0}, {9, 1, 0}, {9, -1, 0}});
  ComPtr<IPoint> first = Point3({0, 0, 0});
  ASSERT_EQ(ray->QueryFirstIntersection(line.Get(), first.Get()), S_OK);
  ExpectNear(Of(first.Get()), {4, 0, 0});
  ComPtr<IPointCollection> all = New<IPointCollection>(CLSID_Multipoint);
  ASSERT_EQ(ray->Intersect(line.Get(), all.Get()), S_OK);
  LONG n = 0;
  all->get_PointCount(&n);
  EXPECT_EQ(n, 2);
  // An envelope: entry and exit.
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  box->PutCoords(2, -1, 3, 1);
  ComPtr<IEnvelope2> box2;
  box.As(&box2);
  ComPtr<IZAware> bz;
  box.As(&bz);
  // The envelope is made Z aware before its Z range is set; the range -1 to 1 puts the ray through
  // the inside of the box.
  bz->put_ZAware(VARIANT_TRUE);
  box2->PutZCoords(-1, 1);
  ComPtr<IGeometry> boxG;
  box.As(&boxG);
  // The collection still holds the two polyline hits. A count of 2 afterwards, not 4, shows that
  // Intersect replaces the contents.
  ASSERT_EQ(ray->Intersect(boxG.Get(), all.Get()), S_OK);
  all->get_PointCount(&n);
  ASSERT_EQ(n, 2);
  ComPtr<IPoint> p;
  all->get_Point(0, p.Address());
  // The box is widened by the envelope's tolerance.
  ExpectNear(Of(p.Get()), {2, 0, 0}, 1e-5);
  all->get_Point(1, p.Address());
  ExpectNear(Of(p.Get()), {3, 0, 0}, 1e-5);
  ComPtr<IGeometry> floor = ShapePolygon({{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}, {0, 0, 5}});
  // Starting at height 10 and pointing down, the ray meets the floor after 5 units, at (3, 4, 5).
  // The reversed ray below starts at the same point and has the floor behind it.
  ComPtr<IRay2> down = MakeRay({3, 4, 10}, {0, 0, -1});
  ASSERT_EQ(down->QueryFirstIntersection(floor.Get(), first.Get()), S_OK);
  ExpectNear(Of(first.Get()), {3, 4, 5});
  VARIANT_BOOL meets = VARIANT_TRUE;
  ComPtr<IRay2> away = MakeRay({3, 4, 10}, {0, 0, 1});
  EXPECT_EQ(away->Intersects(floor.Get(), &meets), S_FALSE);
  EXPECT_EQ(meets, VARIANT_FALSE);
  // A geometry of a kind the ray does not test.
  ComPtr<IGeometry> sphere;
  ComPtr<ISphere> s = New<ISphere>(CLSID_Sphere);
  // The center lies on the ray, so a geometric test would find a hit; the error therefore comes
  // from the kind of geometry, not from a miss.
  s->put_Center(Point3({5, 0, 0}).Get());
  s.As(&sphere);
  EXPECT_EQ(ray->Intersects(sphere.Get(), &meets), E_UNEXPECTED);
}

TEST_F(SphereRayClient, RayComparisons) {
  ComPtr<IRay2> a = MakeRay({1, 2, 3}, {1, 0, 0}), b = MakeRay({1, 2, 3}, {5, 0, 0});
  ComPtr<IClone> ca, cb;
  a.As(&ca);
  b.As(&cb);
  VARIANT_BOOL equal = VARIANT_FALSE;
  // Directions (1, 0, 0) and (5, 0, 0) are equal because the length of the vector does not count.
  EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_OK);
  ComPtr<IRay2> e1 = New<IRay2>(CLSID_Ray), e2 = New<IRay2>(CLSID_Ray);
  ComPtr<IClone> c1, c2;
  e1.As(&c1);
  e2.As(&c2);
  // Two empty rays are equal to each other, but an empty ray differs from one that has an origin
  // and a direction.
  EXPECT_EQ(c1->IsEqual(c2.Get(), &equal), S_OK);
  EXPECT_EQ(c1->IsEqual(ca.Get(), &equal), S_FALSE);
  ASSERT_EQ(c1->Assign(ca.Get()), S_OK);
  EXPECT_EQ(c1->IsEqual(ca.Get(), &equal), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(cb->Clone(copy.Address()), S_OK);
  EXPECT_EQ(cb->IsEqual(copy.Get(), &equal), S_OK);
  ComPtr<IClone> sphere;
  New<ISphere>(CLSID_Sphere).As(&sphere);
  // Assign accepts only a source of the ray's own kind, even though a sphere also offers IClone.
  EXPECT_EQ(ca->Assign(sphere.Get()), VX_E_WRONG_TYPE);
}

TEST_F(SphereRayClient, RayIdentityAndRefusals) {
  ComPtr<IRay2> ray = MakeRay({1, 2, 3}, {0, 0, 1});
  ComPtr<IGeometry> g;
  ComPtr<IRay> r1;
  ASSERT_EQ(ray.As(&g), S_OK);
  ASSERT_EQ(ray.As(&r1), S_OK);
  // IGeometry, IRay and IRay2 are one sub-object.
  EXPECT_EQ(static_cast<void*>(g.Get()), static_cast<void*>(ray.Get()));
  EXPECT_EQ(static_cast<void*>(r1.Get()), static_cast<void*>(ray.Get()));
  ComPtr<IClassID> id;
  ASSERT_EQ(ray.As(&id), S_OK);
  CLSID clsid{};
  EXPECT_EQ(id->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Ray));
  kovaGeometryType type = kovaGeometryNull;
  EXPECT_EQ(ray->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, kovaGeometryRay);
  kovaGeometryDimension dimension{};
  EXPECT_EQ(ray->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(static_cast<int>(dimension), 2);

  ComPtr<IPoint> p = Point3({0, 0, 0});
  ComPtr<IGeometry> pg;
  p.As(&pg);
  WKSPointZ up{0, 0, 1};
  VARIANT_BOOL b = VARIANT_FALSE;
  struct Refusal {
    const char* what;
    HRESULT hr;
  };
  // The calls run while this array is being filled, in the order written; the loop afterwards only
  // compares the stored codes. All of them act on the same ray, so a refused put must leave it as
  // it was.
  const Refusal refusals[] = {
      {"get_GeometryType", ray->get_GeometryType(nullptr)},
      {"get_Dimension", ray->get_Dimension(nullptr)},
      {"get_SpatialReference", ray->get_SpatialReference(nullptr)},
      {"get_IsEmpty", ray->get_IsEmpty(nullptr)},
      {"QueryEnvelope", ray->QueryEnvelope(nullptr)},
      {"get_Envelope", ray->get_Envelope(nullptr)},
      {"QueryOrigin", ray->QueryOrigin(nullptr)},
      {"get_Origin", ray->get_Origin(nullptr)},
      {"put_Origin", ray->put_Origin(nullptr)},
      {"QueryVector", ray->QueryVector(nullptr)},
      {"get_Vector", ray->get_Vector(nullptr)},
      {"put_Vector", ray->put_Vector(nullptr)},
      {"QueryPointAtDistance", ray->QueryPointAtDistance(1, nullptr)},
      {"GetPointAtDistance", ray->GetPointAtDistance(1, nullptr)},
      {"Intersects geometry", ray->Intersects(nullptr, &b)},
      {"Intersects answer", ray->Intersects(pg.Get(), nullptr)},
      {"QueryFirstIntersection geometry", ray->QueryFirstIntersection(nullptr, p.Get())},
      {"QueryFirstIntersection point", ray->QueryFirstIntersection(pg.Get(), nullptr)},
      {"Intersect geometry", ray->Intersect(nullptr, New<IPointCollection>(CLSID_Multipoint).Get())},
      {"Intersect points", ray->Intersect(pg.Get(), nullptr)},
      {"GetEnumIntersect geometry", ray->GetEnumIntersect(nullptr, nullptr)},
      {"QueryPlaneIntersection normal", ray->QueryPlaneIntersection(nullptr, 5, p.Get())},
      {"QueryPlaneIntersection point", ray->QueryPlaneIntersection(&up, 5, nullptr)},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(r.hr, E_POINTER) << r.what;
  // Operations the ray does not offer change nothing.
  IEnumIntersection* enumeration = nullptr;
  // The same method answers E_POINTER for null arguments above and E_NOTIMPL here, so the
  // arguments are checked before the operation is declined.
  EXPECT_EQ(ray->GetEnumIntersect(pg.Get(), &enumeration), E_NOTIMPL);
  EXPECT_EQ(enumeration, nullptr);
  EXPECT_EQ(ray->Project(nullptr), E_NOTIMPL);
  EXPECT_EQ(ray->SnapToSpatialReference(), E_NOTIMPL);
  EXPECT_EQ(ray->GeoNormalize(), E_NOTIMPL);
  EXPECT_EQ(ray->GeoNormalizeFromLongitude(0), E_NOTIMPL);
  ComPtr<IPoint> origin;
  ASSERT_EQ(ray->get_Origin(origin.Address()), S_OK);
  // The origin is still exactly as put, which also covers the put_Origin and put_Vector calls
  // refused with null.
  ExpectNear(Of(origin.Get()), {1, 2, 3}, 0);

  ComPtr<IWin32Shape> shape;
  ASSERT_EQ(ray.As(&shape), S_OK);
  LONG size = 7;
  BYTE* buffer = nullptr;
  // A null size is refused before the question of whether the ray can be exported at all.
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, nullptr, &buffer, 0, nullptr), E_POINTER);
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, 0, nullptr), E_NOTIMPL);
  ray->SetEmpty();
  // Only the emptied ray exports successfully, and the result is zero bytes; the 7 must have been
  // overwritten.
  EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, 0, nullptr), S_OK);
  EXPECT_EQ(size, 0);

  // Identical means the same object, not an equal copy.
  ComPtr<IClone> c, copy;
  ray.As(&c);
  ASSERT_EQ(c->Clone(copy.Address()), S_OK);
  VARIANT_BOOL same = VARIANT_FALSE;
  EXPECT_EQ(c->IsIdentical(c.Get(), &same), S_OK);
  EXPECT_EQ(same, VARIANT_TRUE);
  EXPECT_EQ(c->IsIdentical(copy.Get(), &same), S_FALSE);
  EXPECT_EQ(same, VARIANT_FALSE);
  // A null partner is an error here, not simply an object that is not identical.
  EXPECT_EQ(c->IsIdentical(nullptr, &same), E_POINTER);
  EXPECT_EQ(c->IsEqual(copy.Get(), nullptr), E_POINTER);
}

// A polyline without Zs lies in the plane z = 0; one with Zs where its Zs put it.
TEST_F(SphereRayClient, RayMeetsPolylinesWithAndWithoutZ) {
  // Neither this collection nor its points are made Z aware, unlike the raised polyline built by
  // ZAware below.
  ComPtr<IPointCollection> flat = New<IPointCollection>(CLSID_Polyline);
  for (const V3& v : {V3{4, -1, 0}, V3{4, 1, 0}, V3{9, 1, 0}}) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(v[0], v[1]);
    flat->AddPoint(p.Get(), nullptr, nullptr);
  }
  ComPtr<IGeometry> flatG;
  flat.As(&flatG);
  ComPtr<IGeometry> raised = ZAware<IGeometry>(CLSID_Polyline, {{4, -1, 3}, {4, 1, 3}, {9, 1, 3}});
  struct Case {
    const char* what;
    // Borrowed pointer: flatG and raised own the geometries and outlive the table.
    IGeometry* line;
    V3 origin, direction;
    HRESULT hr;
    V3 want;
  };
  // The slanted ray goes from (2, 1, -2) by two steps of (1, 0, 1) to (4, 1, 0), the vertex shared
  // by both segments. At (4, 2) the downward ray passes beyond that vertex and misses. The raised
  // rows hit the second segment at x = 6 and the first at y = 0, both at height 3.
  const Case cases[] = {
      {"flat, from above", flatG.Get(), {4, 0, 10}, {0, 0, -1}, S_OK, {4, 0, 0}},
      {"flat, from below along a slant", flatG.Get(), {2, 1, -2}, {1, 0, 1}, S_OK, {4, 1, 0}},
      {"flat, away from it", flatG.Get(), {4, 0, 10}, {0, 0, 1}, S_FALSE, {}},
      {"flat, past its end", flatG.Get(), {4, 2, 10}, {0, 0, -1}, S_FALSE, {}},
      {"raised, from above", raised.Get(), {6, 1, 10}, {0, 0, -1}, S_OK, {6, 1, 3}},
      {"raised, below the ray's start", raised.Get(), {4, 0, 10}, {0, 0, -1}, S_OK, {4, 0, 3}},
  };
  for (const Case& c : cases) {
    ComPtr<IRay2> ray = MakeRay(c.origin, c.direction);
    ComPtr<IPoint> first = Point3({0, 0, 0});
    ASSERT_EQ(ray->QueryFirstIntersection(c.line, first.Get()), c.hr) << c.what;
    VARIANT_BOOL meets = VARIANT_FALSE;
    // Intersects and QueryFirstIntersection must give the same result code for each row, and the
    // flag must agree with it.
    EXPECT_EQ(ray->Intersects(c.line, &meets), c.hr) << c.what;
    EXPECT_EQ(meets, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
    if (c.hr == S_OK) ExpectNear(Of(first.Get()), c.want, 1e-9);
  }
}

// The triangles of a polygon give each distance along the ray once: a hit on the edge two
// triangles share is one point.
TEST_F(SphereRayClient, RayIntersectsPolygonsOncePerDistance) {
  ComPtr<IGeometry> floor = ShapePolygon({{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}, {0, 0, 5}});
  struct Case {
    V3 origin, direction;
    HRESULT hr;
    std::vector<V3> want;
  };
  // From (-1, 5, 7) two steps of (1, 0, -1) lead to (1, 5, 5), inside the square. The ray at x =
  // 11 goes down beside it, and the one pointing down from height 0 has the floor behind it.
  const Case cases[] = {
      {{5, 5, 10}, {0, 0, -1}, S_OK, {{5, 5, 5}}},  // through the middle, on every diagonal
      {{1, 2, 0}, {0, 0, 1}, S_OK, {{1, 2, 5}}},
      {{1, 2, 0}, {0, 0, -1}, S_FALSE, {}},
      {{-1, 5, 7}, {1, 0, -1}, S_OK, {{1, 5, 5}}},
      {{11, 5, 10}, {0, 0, -1}, S_FALSE, {}},
  };
  for (const Case& c : cases) {
    ComPtr<IRay2> ray = MakeRay(c.origin, c.direction);
    // The collection starts with an unrelated point, so a leftover (7, 7, 7) would show up in the
    // count.
    ComPtr<IPointCollection> all = ZAware<IPointCollection>(CLSID_Multipoint, {{7, 7, 7}});
    ASSERT_EQ(ray->Intersect(floor.Get(), all.Get()), c.hr);
    // The start value -1 can match no expected size, so a count that was never written fails the
    // check.
    LONG n = -1;
    all->get_PointCount(&n);
    ASSERT_EQ(n, static_cast<LONG>(c.want.size()));  // emptied first, even without a hit
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> p;
      all->get_Point(i, p.Address());
      ExpectNear(Of(p.Get()), c.want[static_cast<size_t>(i)], 1e-9);
    }
  }
}

}  // namespace
