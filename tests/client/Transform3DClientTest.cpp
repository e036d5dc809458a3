// Points and paths moving, scaling, turning and transforming in space through COM, and the
// point's projection to a plane, against closed forms.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry3d.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/results.h"

namespace {

// Builds points, vectors and paths with small helpers, runs one operation on each and compares the
// coordinates read back with values worked out by hand. Most tests are tables whose rows hold the
// operation as a callable on ITransform3D, so one loop serves moves, scales and turns alike. Turns
// follow the right-hand rule about their axis. Work in space needs a point that is Z aware and has
// a Z that is a number, and the refusals for each lack are checked apart.
constexpr double pi = std::numbers::pi;
using V3 = std::array<double, 3>;

class Transform3DClient : public VexaClient {
 protected:
  // With zAware false the third coordinate is dropped and the point stays in the plane. Otherwise
  // awareness is switched on before the Z is put.
  ComPtr<IPoint> Point3(const V3& p, bool zAware = true) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    ComPtr<IZAware> z;
    point.As(&z);
    if (zAware) z->put_ZAware(VARIANT_TRUE);
    point->PutCoords(p[0], p[1]);
    if (zAware) point->put_Z(p[2]);
    return point;
  }
  ComPtr<IVector3D> Vector(const V3& c) {
    ComPtr<IVector3D> v = New<IVector3D>(CLSID_Vector3D);
    v->SetComponents(c[0], c[1], c[2]);
    return v;
  }
  static V3 Of(IPoint* p) {
    V3 c{};
    p->QueryCoords(&c[0], &c[1]);
    p->get_Z(&c[2]);
    return c;
  }
  // The default tolerance absorbs rounding, since the cosine of the double nearest pi / 2 is about
  // 6e-17 and not 0. A tolerance of 0 demands equal values.
  static void ExpectNear(const V3& got, const V3& want, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
  }
};

TEST_F(Transform3DClient, PointMovesScalesAndTurns) {
  struct Case {
    const char* name;
    V3 start;
    std::function<HRESULT(ITransform3D*)> op;
    V3 want;
  };
  // The callables below capture these objects by reference, so they must be declared before the
  // table and live as long as it.
  ComPtr<IPoint> origin = Point3({1, 1, 1});
  ComPtr<IVector3D> up = Vector({0, 0, 2}), shift = Vector({1, -2, 0.5});
  // The scale keeps (1, 1, 1) fixed: 1 + 2 * 1 = 3, 1 + 3 * 2 = 7 and 1 + 4 * 3 = 13. The turn's
  // axis has length 2, yet the angle stays a quarter turn and the Z of 7 is kept.
  const Case cases[] = {
      {"move", {1, 2, 3}, [&](ITransform3D* t) { return t->MoveVector3D(shift.Get()); }, {2, 0, 3.5}},
      {"scale", {2, 3, 4}, [&](ITransform3D* t) { return t->Scale3D(origin.Get(), 2, 3, 4); }, {3, 7, 13}},
      {"rotate", {1, 0, 7}, [&](ITransform3D* t) { return t->RotateVector3D(up.Get(), pi / 2); }, {0, 1, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPoint> p = Point3(c.start);
    ComPtr<ITransform3D> t;
    ASSERT_EQ(p.As(&t), S_OK);
    ASSERT_EQ(c.op(t.Get()), S_OK);
    ExpectNear(Of(p.Get()), c.want);
  }
  // In the plane: a scale about (1, 1) and a quarter turn about the origin.
  ComPtr<IPoint> p = Point3({2, 2, 0}, false);
  ComPtr<ITransform2D> t2;
  p.As(&t2);
  // Each coordinate lies 1 from the centre, giving 1 + 2 * 1 = 3 and 1 + 3 * 1 = 4. These are
  // small whole numbers, so they are compared exactly.
  ASSERT_EQ(t2->Scale(Point3({1, 1, 0}, false).Get(), 2, 3), S_OK);
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  p->PutCoords(1, 0);
  ASSERT_EQ(t2->Rotate(Point3({0, 0, 0}, false).Get(), pi / 2), S_OK);
  p->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 0, 1e-15);
  EXPECT_NEAR(y, 1, 1e-15);
}

TEST_F(Transform3DClient, PointTransformsThroughTheAffineTransformation) {
  ComPtr<ITransformation3D> a = New<ITransformation3D>(CLSID_AffineTransformation3D);
  // The steps apply in the order they are called: the turn about x takes (0, 1, 0) to (0, 0, 1),
  // then the shift gives (0, 0, 11). The other order would end at (0, -10, 1).
  a->Rotate(pi / 2, Vector({1, 0, 0}).Get());
  a->Translate(Vector({0, 0, 10}).Get());
  ComPtr<IPoint> p = Point3({0, 1, 0});
  ComPtr<ITransform3D> t;
  p.As(&t);
  ASSERT_EQ(t->Transform3D(kovaTransformForward, a.Get()), S_OK);
  ExpectNear(Of(p.Get()), {0, 0, 11});
  ASSERT_EQ(t->Transform3D(kovaTransformReverse, a.Get()), S_OK);
  ExpectNear(Of(p.Get()), {0, 1, 0});
  // A point without Z, or with a NaN Z, does not move in space.
  ComPtr<IPoint> flat = Point3({1, 2, 0}, false);
  flat.As(&t);
  EXPECT_EQ(t->Transform3D(kovaTransformForward, a.Get()), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(t->MoveVector3D(Vector({1, 1, 1}).Get()), VX_E_NOT_Z_AWARE);
  // This point is Z aware but its Z is not a number, which has a code of its own, apart from the
  // one for a point that is not aware.
  ComPtr<IPoint> noZ = Point3({1, 2, std::nan("")});
  noZ.As(&t);
  EXPECT_EQ(t->Scale3D(Point3({0, 0, 0}).Get(), 2, 2, 2), VX_E_Z_RANGE_EMPTY);
  EXPECT_EQ(t->Scale3D(Point3({0, 0, 0}, false).Get(), 2, 2, 2), VX_E_Z_RANGE_EMPTY);
  // The point in use is still the one with the NaN Z, yet the codes here are about the arguments:
  // an axis without length and a missing transformation.
  EXPECT_EQ(t->RotateVector3D(Vector({0, 0, 0}).Get(), 1), E_INVALIDARG);
  EXPECT_EQ(t->Transform3D(kovaTransformForward, nullptr), E_POINTER);
}

TEST_F(Transform3DClient, PointProjectsToPlanes) {
  struct Case {
    const char* name;
    V3 point, origin, xAxis, normal;
    HRESULT hr;
    double x, y;
  };
  // The plane's y axis is the normal crossed with the x axis. In the moved frame that is (-1, 0,
  // 0), and the offset from the origin is (0, 2, 5), so the result is x = 2, y = 0. The first
  // row's axes have lengths 2 and 3 without scaling the result, so only directions count.
  const Case cases[] = {
      {"the XY plane", {1, 3, 5}, {0, 0, 0}, {2, 0, 0}, {0, 0, 3}, S_OK, 1, 3},
      {"a moved frame", {1, 3, 5}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, S_OK, 2, 0},
      {"a vertical plane", {4, 2, 7}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, S_OK, 4, 7},
      {"axes not perpendicular", {1, 3, 5}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, VX_E_BAD_VALUE, 0, 0},
      {"no x axis", {1, 3, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, E_INVALIDARG, 0, 0},
      {"NaN origin", {1, 3, 5}, {std::nan(""), 0, 0}, {1, 0, 0}, {0, 0, 1}, E_INVALIDARG, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPoint> p = Point3(c.point);
    ComPtr<ITransform3D> t;
    p.As(&t);
    ComPtr<IGeometry> result;
    ASSERT_EQ(t->ProjectToPlane(Point3(c.origin).Get(), Vector(c.xAxis).Get(), Vector(c.normal).Get(),
                                result.Address()),
              c.hr);
    // A refusal must leave no geometry behind, and the x and y of such a row are never looked at.
    if (c.hr != S_OK) {
      EXPECT_FALSE(result);
      continue;
    }
    ComPtr<IPoint> q;
    ASSERT_EQ(result.As(&q), S_OK);
    double x = 0, y = 0;
    q->QueryCoords(&x, &y);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
    ComPtr<IZAware> z;
    q.As(&z);
    // Starts as true so that false must have come from the call: the projection is a plain point
    // of the plane.
    VARIANT_BOOL aware = VARIANT_TRUE;
    z->get_ZAware(&aware);
    EXPECT_EQ(aware, VARIANT_FALSE);
    // The point itself stays where it was.
    ExpectNear(Of(p.Get()), c.point, 0);
  }
}

TEST_F(Transform3DClient, PathsMoveScaleAndTurnInSpace) {
  const std::vector<V3> vertices = {{0, 0, 0}, {1, 0, 1}, {1, 2, 3}};
  struct Case {
    const char* name;
    std::function<HRESULT(ITransform3D*)> op;
    // The closed form is applied to each starting vertex, so a row needs no list of results.
    std::function<V3(const V3&)> want;
  };
  ComPtr<IPoint> origin = Point3({1, 0, 1});
  ComPtr<IVector3D> z = Vector({0, 0, 1}), shift = Vector({5, 6, 7});
  // The factor -1 mirrors Z about the origin's 1. The vertex (1, 2, 3) goes to 1 + 2 * 0 = 1, 3 *
  // 2 = 6 and 1 - (3 - 1) = -1.
  const Case cases[] = {
      {"move", [&](ITransform3D* t) { return t->MoveVector3D(shift.Get()); },
       [](const V3& p) { return V3{p[0] + 5, p[1] + 6, p[2] + 7}; }},
      {"scale", [&](ITransform3D* t) { return t->Scale3D(origin.Get(), 2, 3, -1); },
       [](const V3& p) { return V3{1 + 2 * (p[0] - 1), 3 * p[1], 1 - (p[2] - 1)}; }},
      {"rotate", [&](ITransform3D* t) { return t->RotateVector3D(z.Get(), pi / 2); },
       [](const V3& p) { return V3{-p[1], p[0], p[2]}; }},
  };
  for (const CLSID* clsid : {&CLSID_Path, &CLSID_Ring}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ComPtr<IPointCollection> path = New<IPointCollection>(*clsid);
      ComPtr<IZAware> aware;
      path.As(&aware);
      aware->put_ZAware(VARIANT_TRUE);
      for (const V3& v : vertices) ASSERT_EQ(path->AddPoint(Point3(v).Get(), nullptr, nullptr), S_OK);
      ComPtr<ITransform3D> t;
      ASSERT_EQ(path.As(&t), S_OK);
      ASSERT_EQ(c.op(t.Get()), S_OK);
      LONG n = 0;
      path->get_PointCount(&n);
      // A lower bound and not an exact count, so a ring that holds a closing point as well would
      // pass. The three added vertices are compared in the order they went in.
      ASSERT_GE(n, 3);
      for (LONG i = 0; i < 3; ++i) {
        ComPtr<IPoint> p;
        ASSERT_EQ(path->get_Point(i, p.Address()), S_OK);
        ExpectNear(Of(p.Get()), c.want(vertices[static_cast<size_t>(i)]));
      }
    }
  }
}

}  // namespace
