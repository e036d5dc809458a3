// The envelope's own queries: hit test for every part code, nearest points in 2D and 3D, and
// the pairwise relations that wait for the geometry environment.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "support/FakeSpatialReference.h"

using KOVA::ComPtr;

using KOVA::Envelope;
using KOVA::Point;

namespace {

const double kNaN = std::nan("");

struct Local : Envelope {
  Local() : Envelope(static_cast<IUnknown*>(nullptr)) {}
  Local(double x0, double y0, double x1, double y1) : Envelope(x0, y0, x1, y1, nullptr) {}
};

WKSPoint CoordsOf(IPoint* p) {
  WKSPoint w{kNaN, kNaN};
  p->QueryCoords(&w.X, &w.Y);
  return w;
}

bool IsEmptyPoint(IPoint* p) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return p->get_IsEmpty(&empty) == S_OK && empty;
}

// One hit test on the box (0, 0, 10, 10). A miss leaves hitPoint, hitDistance and the
// segment index as they were.
struct HitCase {
  double qx, qy, radius;
  LONG partType;
  bool hit;
  double hx = 0, hy = 0, distance = 0;
  LONG segment = 0;
  bool rightSide = false;
};

const HitCase kHitCases[] = {
    // Vertices: corner order lower left, upper left, upper right, lower right; ties keep the first.
    {5, 5, -1, 1, true, 0, 0, std::sqrt(50.0), 0, true},
    {9, 8, -1, 1, true, 10, 10, std::sqrt(5.0), 2, true},
    {11, -1, -1, 1, true, 10, 0, std::sqrt(2.0), 3, false},
    {-1, 11, 1.5, 1, true, 0, 10, std::sqrt(2.0), 1, false},
    {9, 8, 2, 1, false},           // sqrt(5) is beyond the radius
    {9, 8, 2.3, 1, true, 10, 10, std::sqrt(5.0), 2, true},
    {10, 11, 1, 1, false},         // exactly at the radius does not hit
    // Midpoints: bottom, left, top, right.
    {5, 1, -1, 8, true, 5, 0, 1, 0, true},
    {1, 5, -1, 8, true, 0, 5, 1, 1, true},
    {5, 12, -1, 8, true, 5, 10, 2, 2, false},
    {9, 5, -1, 8, true, 10, 5, 1, 3, true},
    {5, 5, -1, 8, true, 5, 0, 5, 0, true},
    {5, 5, -1, 9, true, 5, 0, 5, 0, true},   // the midpoint bit wins over the vertex bit
    // Boundary: sides 0 left, 1 top, 2 right, 3 bottom; a corner belongs to the side starting there.
    {1, 5, -1, 4, true, 0, 5, 1, 0, true},
    {5, 9.5, -1, 4, true, 5, 10, 0.5, 1, true},
    {9.75, 3, -1, 4, true, 10, 3, 0.25, 2, true},
    {4, 0.5, -1, 4, true, 4, 0, 0.5, 3, true},
    {-3, -4, -1, 4, true, 0, 0, 5, 0, false},
    {-3, 14, -1, 4, true, 0, 10, 5, 1, false},
    {13, 14, -1, 4, true, 10, 10, 5, 2, false},
    {13, -4, -1, 4, true, 10, 0, 5, 3, false},
    {11, 5, 1, 4, false},
    {10.999, 5, 1, 4, true, 10, 5, 0.999, 2, false},
    {5, 5, -1, 5, true, 0, 5, 5, 0, true},    // boundary before vertex
    {5, 5, -1, 12, true, 0, 5, 5, 0, true},   // boundary before midpoint
    {5, 5, -1, 36, true, 0, 5, 5, 0, true},   // boundary before centroid
    // Centroid.
    {5, 5, -1, 32, true, 5, 5, 0, -7, true},
    {6, 5, 1, 32, false},
    {6, 5, 1.0001, 32, true, 5, 5, 1, -7, true},
    {5, 5, 0, 32, false},
    {5, 5, -1, 33, true, 0, 0, std::sqrt(50.0), 0, true},  // vertex before centroid
    // Codes the envelope does not read, a NaN radius and an empty query hit nothing.
    {5, 5, -1, 0, false},
    {5, 5, -1, 2, false},
    {5, 5, -1, 16, false},
    {5, 5, -1, 64, false},
    {5, 5, kNaN, 1, false},
    {5, 5, kNaN, 4, false},
    {5, 5, kNaN, 8, false},
    {5, 5, kNaN, 32, false},
    {kNaN, kNaN, -1, 1, false},
    {kNaN, kNaN, -1, 4, false},
    {kNaN, kNaN, -1, 32, false},
};

TEST(EnvelopeHitTestTable, EveryPartCodeAndRadius) {
  Local e(0, 0, 10, 10);
  for (const HitCase& c : kHitCases) {
    SCOPED_TRACE(::testing::Message() << "query " << c.qx << "," << c.qy << " radius " << c.radius << " part "
                                      << c.partType);
    Point query(WKSPoint{c.qx, c.qy}, nullptr), hitPoint(WKSPoint{-99, -99}, nullptr);
    double distance = -99;
    LONG part = -7, segment = -7;
    VARIANT_BOOL right = 7, hit = 7;
    HRESULT hr = e.HitTest(&query, c.radius, c.partType, &hitPoint, &distance, &part, &segment, &right, &hit);
    EXPECT_EQ(part, 0);
    if (!c.hit) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_EQ(hit, VARIANT_FALSE);
      EXPECT_EQ(distance, -99);
      EXPECT_EQ(segment, -7);
      EXPECT_EQ(CoordsOf(&hitPoint).X, -99);
      EXPECT_EQ(right, 7);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    WKSPoint h = CoordsOf(&hitPoint);
    EXPECT_DOUBLE_EQ(h.X, c.hx);
    EXPECT_DOUBLE_EQ(h.Y, c.hy);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    EXPECT_EQ(segment, c.segment);
    EXPECT_EQ(right, c.rightSide ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

TEST(EnvelopeHitTestTable, EmptyBoxNullQueryAndNoOutputs) {
  Local empty;
  Point q(WKSPoint{1, 1}, nullptr);
  VARIANT_BOOL hit = VARIANT_TRUE;
  EXPECT_EQ(empty.HitTest(&q, -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  EXPECT_EQ(hit, VARIANT_FALSE);
  Local e(0, 0, 10, 10);
  EXPECT_EQ(e.HitTest(nullptr, -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), E_POINTER);
  for (LONG part : {1, 4, 8, 32}) EXPECT_EQ(e.HitTest(&q, -1, part, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST(EnvelopeHitTestTable, AnInvertedBoxHasTheSameBoundary) {
  // The coordinate setters do not normalize: XMin 10 and XMax 0 is still the box 0..10.
  Local e(0, 0, 10, 10);
  e.put_XMin(10);
  e.put_XMax(0);
  Point q(WKSPoint{5, 5.5}, nullptr), hitPoint(static_cast<IUnknown*>(nullptr));
  LONG segment = -1;
  ASSERT_EQ(e.HitTest(&q, -1, 4, &hitPoint, nullptr, nullptr, &segment, nullptr, nullptr), S_OK);
  EXPECT_EQ(CoordsOf(&hitPoint).X, 5);
  EXPECT_EQ(CoordsOf(&hitPoint).Y, 10);
  EXPECT_EQ(segment, 1);
}

// Nearest points in 2D: the query projected onto the boundary, from outside and inside.
TEST(EnvelopeNearest, TwoDimensionsOntoTheBoundary) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  Envelope e(0, 0, 10, 4, sr);
  struct Case {
    double qx, qy, nx, ny;
  } cases[] = {
      {-2, -3, 0, 0},  {-2, 2, 0, 2},  {5, 7, 5, 4},  {12, 9, 10, 4}, {13, 1, 10, 1},
      {6, -1, 6, 0},   {1, 2, 0, 2},   {5, 3, 5, 4},  {9, 2, 10, 2},  {5, 0.5, 5, 0},
      {0, 2, 0, 2},    {10, 0, 10, 0},
  };
  for (const Case& c : cases) {
    Point query(WKSPoint{c.qx, c.qy}, nullptr), nearest(WKSPoint{-1, -1}, nullptr);
    ASSERT_EQ(e.QueryNearestPoint(&query, kovaNoExtension, &nearest), S_OK);
    WKSPoint n = CoordsOf(&nearest);
    EXPECT_EQ(n.X, c.nx) << c.qx << "," << c.qy;
    EXPECT_EQ(n.Y, c.ny) << c.qx << "," << c.qy;
    ComPtr<ISpatialReference> got;
    nearest.get_SpatialReference(got.Address());
    EXPECT_NE(got.Get(), nullptr);

    ComPtr<IPoint> returned;
    ASSERT_EQ(e.ReturnNearestPoint(&query, kovaExtendTangents, returned.Address()), S_OK);
    WKSPoint r = CoordsOf(returned.Get());
    EXPECT_EQ(r.X, c.nx);
    EXPECT_EQ(r.Y, c.ny);
  }
  // An empty query gives an empty nearest point.
  Point none(static_cast<IUnknown*>(nullptr)), nearest(WKSPoint{1, 1}, nullptr);
  ASSERT_EQ(e.QueryNearestPoint(&none, kovaNoExtension, &nearest), S_OK);
  EXPECT_TRUE(IsEmptyPoint(&nearest));

  Point q(WKSPoint{1, 1}, nullptr);
  IPoint* out = reinterpret_cast<IPoint*>(0x1);
  EXPECT_EQ(e.ReturnNearestPoint(&q, kovaNoExtension, nullptr), E_POINTER);
  EXPECT_EQ(e.ReturnNearestPoint(nullptr, kovaNoExtension, &out), E_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(e.QueryNearestPoint(&q, kovaNoExtension, nullptr), E_POINTER);
  sr->Release();
}

TEST(EnvelopeNearest, ThreeDimensionsClampIntoTheBox) {
  Local e(0, 0, 10, 10);
  e.put_ZAware(VARIANT_TRUE);
  e.PutZCoords(2, 4);
  struct Case {
    double qx, qy, qz, nx, ny, nz;
  } cases[] = {
      {5, 5, 3, 5, 5, 3},       // inside the solid box: the point itself
      {12, -1, 9, 10, 0, 4},    // past a corner
      {5, 5, 0, 5, 5, 2},       // below
      {-1, 5, 3, 0, 5, 3},      // beside
      {5, 11, 4, 5, 10, 4},     // on the top face's height
  };
  for (const Case& c : cases) {
    Point query(WKSPoint{c.qx, c.qy}, nullptr);
    query.put_Z(c.qz);
    ComPtr<IPoint> nearest;
    ASSERT_EQ(e.ReturnNearestPoint3D(&query, kovaNoExtension, nearest.Address()), S_OK);
    WKSPoint n = CoordsOf(nearest.Get());
    double z = kNaN;
    nearest->get_Z(&z);
    EXPECT_EQ(n.X, c.nx);
    EXPECT_EQ(n.Y, c.ny);
    EXPECT_EQ(z, c.nz);
    ComPtr<IZAware> za;
    ASSERT_EQ(za.QueryFrom(nearest.Get()), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE;
    EXPECT_EQ(za->get_ZAware(&aware), S_OK);
  }

  // A query without Z, or a box whose Z range is undefined, gives no Z; an empty box or
  // query gives an empty point.
  Point flat(WKSPoint{12, 5}, nullptr), result(WKSPoint{1, 1}, nullptr);
  ASSERT_EQ(e.QueryNearestPoint3D(&flat, kovaNoExtension, &result), S_OK);
  double z = 0;
  result.get_Z(&z);
  EXPECT_EQ(CoordsOf(&result).X, 10);
  EXPECT_TRUE(std::isnan(z));
  Local undefined(0, 0, 10, 10);
  undefined.put_ZAware(VARIANT_TRUE);
  Point q(WKSPoint{12, 5}, nullptr);
  q.put_Z(3);
  ASSERT_EQ(undefined.QueryNearestPoint3D(&q, kovaNoExtension, &result), S_OK);
  result.get_Z(&z);
  EXPECT_EQ(CoordsOf(&result).X, 10);
  EXPECT_TRUE(std::isnan(z));
  Local empty;
  empty.put_ZAware(VARIANT_TRUE);
  ASSERT_EQ(empty.QueryNearestPoint3D(&q, kovaNoExtension, &result), S_OK);
  EXPECT_TRUE(IsEmptyPoint(&result));
  Point none(static_cast<IUnknown*>(nullptr));
  ASSERT_EQ(e.QueryNearestPoint3D(&none, kovaNoExtension, &result), S_OK);
  EXPECT_TRUE(IsEmptyPoint(&result));

  // Not Z aware: refused before the pointers are looked at.
  Local plain(0, 0, 1, 1);
  IPoint* out = nullptr;
  EXPECT_EQ(plain.QueryNearestPoint3D(nullptr, kovaNoExtension, nullptr), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(plain.ReturnNearestPoint3D(&q, kovaNoExtension, &out), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(plain.ReturnDistance3D(nullptr, &z), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(e.QueryNearestPoint3D(nullptr, kovaNoExtension, &result), E_POINTER);
}

// The pairwise relations and distances belong to the geometry environment's dispatchers; until
// it exists each answers E_NOTIMPL with an error record rather than a guess.
TEST(EnvelopeRelations, EqualsIsOwnTheRestWaitForTheEnvironment) {
  Local a(0, 0, 1, 1), b(0, 0, 1, 1), c(0, 0, 2, 1);
  a.put_ZAware(VARIANT_TRUE);
  a.PutZCoords(0, 1);
  VARIANT_BOOL r = VARIANT_FALSE;
  EXPECT_EQ(b.Equals(static_cast<IGeometry5*>(&c), &r), S_FALSE);
  EXPECT_EQ(r, VARIANT_FALSE);
  Local d(0, 0, 2, 1);
  EXPECT_EQ(c.Equals(static_cast<IGeometry5*>(&d), &r), S_OK);
  EXPECT_EQ(r, VARIANT_TRUE);
  EXPECT_EQ(c.Equals(nullptr, &r), E_POINTER);
  Point p(WKSPoint{0, 0}, nullptr);
  EXPECT_EQ(c.Equals(static_cast<IPoint*>(&p), &r), S_FALSE);

  IGeometry* other = static_cast<IGeometry5*>(&b);
  double distance = 0;
  HRESULT answers[] = {a.Touches(other, &r),        a.Contains(other, &r), a.Within(other, &r),
                       a.Crosses(other, &r),        a.Overlaps(other, &r), a.Disjoint(other, &r),
                       a.Relation(other, nullptr, &r), a.Disjoint3D(other, &r), a.ReturnDistance(other, &distance),
                       a.ReturnDistance3D(other, &distance)};
  for (HRESULT hr : answers) EXPECT_EQ(hr, E_NOTIMPL);
  SetErrorInfo(0, nullptr);
  ASSERT_EQ(a.Contains(other, &r), E_NOTIMPL);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  GUID iid{};
  info->GetGUID(&iid);
  EXPECT_TRUE(IsEqualGUID(iid, IID_IRelationalOperator));
  info->Release();
}

}  // namespace
