// The point's empty and awareness rules, comparisons under tolerances, snapping and hit
// tests.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "support/FakeSpatialReference.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"

using KOVA::GetGlobals;
using KOVA::vxLockCount;

using KOVA::Envelope;
using KOVA::Point;

namespace {

// Holds the one reference to a new point and releases it at scope end. g() names IGeometry5 as the
// base through which the IGeometry pointer is reached.
struct P {
  Point* p = new Point(static_cast<IUnknown*>(nullptr));
  ~P() { p->Release(); }
  Point* operator->() { return p; }
  IGeometry* g() { return static_cast<IGeometry5*>(p); }
};

// Owns a fake spatial reference whose public fields, such as xyTolerance, resolution and grid, are
// set directly by a test to steer the point's behaviour.
struct SR {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ~SR() { sr->Release(); }
  ISpatialReference* get() { return static_cast<ISpatialReference2*>(sr); }
  FakeSpatialReference* operator->() { return sr; }
};

TEST(Point, NewPointIsEmptyAndReadsFailWithNaN) {
  P p;
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(p->get_IsEmpty(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  double x = 0;
  // Reading a coordinate of an empty point fails and still writes the output: the 0 is replaced by
  // NaN.
  EXPECT_EQ(p->get_X(&x), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(x));
  EXPECT_EQ(p->get_ZAware(&b), S_FALSE);
  LONG mask = 0;
  EXPECT_EQ(p->get_AttributeSimple(&mask), S_OK);
  // 208 is 128 + 64 + 16, the bits for Z, M and ID together.
  EXPECT_EQ(mask, 208);
}

TEST(Point, PutXYOnEmptyPointAndNaNRules) {
  P p;
  p->put_X(5);
  double x = 0, y = 0;
  EXPECT_EQ(p->QueryCoords(&x, &y), S_OK);
  // Setting one coordinate of an empty point fills the other with the same value, so Y reads 5
  // after put_X(5).
  EXPECT_EQ(y, 5);
  P q;
  // How a NaN arrives matters. Through put_Y it leaves a point that is not empty, through
  // PutCoords it empties the point, and the constructor below stores it without emptying.
  q->put_Y(NAN);
  VARIANT_BOOL empty = VARIANT_TRUE;
  EXPECT_EQ(q->get_IsEmpty(&empty), S_FALSE);
  q->PutCoords(1, NAN);
  EXPECT_EQ(q->get_IsEmpty(&empty), S_OK);
  Point local(1, NAN, nullptr);
  EXPECT_FALSE(local.IsEmptyPoint());
}

TEST(Point, AttributeStorageComesAndGoes) {
  P p;
  // Storing NaN where there is no attribute storage creates none, while the real value below does.
  p->put_Z(NAN);
  EXPECT_EQ(p->Attributes(), nullptr);
  p->put_Z(7);  // on an empty point: X and Y become NaN, the point is not empty
  double z = 0, x = 0;
  EXPECT_EQ(p->get_Z(&z), S_OK);
  EXPECT_EQ(z, 7);
  EXPECT_FALSE(p->IsEmptyPoint());
  p->get_X(&x);
  EXPECT_TRUE(std::isnan(x));
  // Setting a value does not switch on awareness; the Z of 7 is held and readable while the mask
  // stays 0.
  EXPECT_EQ(p->Awareness(), 0);

  P q;
  q->put_ZAware(VARIANT_TRUE);
  q->put_ZAware(VARIANT_FALSE);
  // Switching awareness on and off again without setting a value releases the storage.
  // DropPointIDs further down is different: it succeeds and leaves the storage in place.
  EXPECT_EQ(q->Attributes(), nullptr);
  q->put_ZAware(VARIANT_TRUE);
  // Emptying removes the coordinates but keeps the awareness.
  q->SetEmpty();
  VARIANT_BOOL aware = VARIANT_FALSE;
  EXPECT_EQ(q->get_ZAware(&aware), S_OK);

  P r;
  r->put_PointIDAware(VARIANT_TRUE);
  r->put_ID(4);
  EXPECT_EQ(r->DropPointIDs(), S_OK);
  EXPECT_NE(r->Attributes(), nullptr);
  EXPECT_EQ(r->DropZs(), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(r->DropMs(), VX_E_NOT_M_AWARE);
  EXPECT_EQ(r->put_AttributeAwareness(0x100), E_INVALIDARG);
}

TEST(Point, IdsAreTruncatedAndSaturated) {
  P p;
  p->PutCoords(0, 0);
  LONG id = 0;
  // Attributes set through the general call arrive as doubles and are converted to an integer ID:
  // cut toward zero, so -3.9 gives -3, and held at the 32-bit limit when too large.
  p->put_VertexAttribute(kovaAttrPointID, -3.9);
  p->get_ID(&id);
  EXPECT_EQ(id, -3);
  p->put_VertexAttribute(kovaAttrPointID, 1e20);
  p->get_ID(&id);
  EXPECT_EQ(id, INT32_MAX);
}

TEST(Point, EqualsUnderTheSpatialReferenceTolerance) {
  SR sr;
  // The limit that applies is tighter than this number. Both near rows have offsets below 0.01 on
  // each axis, yet (0.004, 0.005) is equal and (0.006, 0.005) is not.
  sr->xyTolerance = 0.01;
  const struct {
    double x, y;
    HRESULT expected;
  } cases[] = {{1 + 0.004, 1 + 0.005, S_OK}, {1 + 0.006, 1 + 0.005, S_FALSE}, {1, 1, S_OK}};
  for (const auto& c : cases) {
    P a, b;
    a->PutCoords(1, 1);
    b->PutCoords(c.x, c.y);
    a->putref_SpatialReference(sr.get());
    b->putref_SpatialReference(sr.get());
    VARIANT_BOOL eq = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b.g(), &eq), c.expected) << c.x;
  }
  // Different references that do not compare equal; two empty points with one reference.
  SR other;
  P a, b, e1, e2;
  a->PutCoords(1, 1);
  b->PutCoords(1, 1);
  a->putref_SpatialReference(sr.get());
  b->putref_SpatialReference(other.get());
  VARIANT_BOOL eq = VARIANT_TRUE;
  EXPECT_EQ(a->Equals(b.g(), &eq), S_FALSE);
  // The earlier Equals calls may have raised the counter, so it is reset just before the pair that
  // shares one reference.
  sr->comparisons = 0;
  e1->putref_SpatialReference(sr.get());
  e2->putref_SpatialReference(sr.get());
  EXPECT_EQ(e1->Equals(e2.g(), &eq), S_OK);
  EXPECT_EQ(sr->comparisons, 0);  // the same object needs no comparison
  // The thread's tolerance is back as it was.
  EXPECT_FALSE(GetGlobals()->xyToleranceSet);
}

TEST(Point, IsEqualComparesAttributesOnlyFromAnAttributedPoint) {
  P plain, withZ;
  plain->PutCoords(1, 2);
  withZ->PutCoords(1, 2);
  withZ->put_ZAware(VARIANT_TRUE);
  withZ->put_Z(5);
  P otherZ;
  otherZ->PutCoords(1, 2);
  otherZ->put_ZAware(VARIANT_TRUE);
  otherZ->put_Z(6);
  VARIANT_BOOL eq = VARIANT_FALSE;
  // The test is not symmetric: the point it is called on decides whether attributes count. A plain
  // point accepts one with Z 5, whereas a point with Z 5 refuses one with Z 6.
  EXPECT_EQ(plain->IsEqual(static_cast<IClone*>(withZ.p), &eq), S_OK);
  EXPECT_EQ(withZ->IsEqual(static_cast<IClone*>(otherZ.p), &eq), S_FALSE);
}

TEST(Point, CompareUsesTheResolutionAsSlack) {
  SR sr;
  sr->resolution = 0.001;
  P a, b;
  a->PutCoords(0, 0);
  // Only the first point has a reference, so the slack of 0.001 comes from the object Compare is
  // called on.
  a->putref_SpatialReference(sr.get());
  b->PutCoords(0.0005, 9);
  LONG r = 0;
  EXPECT_EQ(a->Compare(static_cast<IPoint*>(b.p), &r), S_OK);
  EXPECT_EQ(r, -1);
  // Both differences of 0.0005 lie within the slack and the result is 0, though the first point is
  // smaller on each axis. In the pair above, Y differs by 9 and decides the order.
  b->PutCoords(0.0005, 0.0005);
  a->Compare(static_cast<IPoint*>(b.p), &r);
  EXPECT_EQ(r, 0);
}

// Empty points order before every other one, whatever coordinates they remember, and
// comparing with one leaves no error record.
TEST(Point, CompareOrdersEmptyPointsFirstWithoutRecord) {
  P a, b;
  a->PutCoords(5, 5);
  b->PutCoords(5, 5);
  b->SetEmpty();  // remembers (5, 5)
  const struct {
    bool aEmpty, bEmpty;
    LONG expected;
  } cases[] = {{false, true, 1}, {true, false, -1}, {true, true, 0}};
  for (const auto& c : cases) {
    // Both points get the same coordinates in each round, so a comparison that used the remembered
    // values of an empty point would return 0 and fail the first two rows.
    a->PutCoords(5, 5);
    b->PutCoords(5, 5);
    if (c.aEmpty) a->SetEmpty();
    if (c.bEmpty) b->SetEmpty();
    // Clears the thread's error record, so that anything GetErrorInfo finds afterwards was left by
    // Compare.
    SetErrorInfo(0, nullptr);
    // 7 is not a possible answer, which shows whether the result was written at all.
    LONG r = 7;
    EXPECT_EQ(a->Compare(static_cast<IPoint*>(b.p), &r), S_OK);
    EXPECT_EQ(r, c.expected) << c.aEmpty << c.bEmpty;
    IErrorInfo* info = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    if (info) info->Release();
  }
}

// A point holding only Z has no coordinates: it equals no point that has them, and one like it.
TEST(Point, EqualsRefusesCoordinatesNaNOnOneSide) {
  P zOnly, other, zOnly2;
  zOnly->put_Z(5);
  zOnly2->put_Z(6);
  other->PutCoords(1, 2);
  // Storing Z on an empty point leaves X and Y as NaN but makes the point non-empty. Without that
  // the comparisons below would only exercise the rule for empty points.
  ASSERT_FALSE(zOnly->IsEmptyPoint());
  VARIANT_BOOL eq = VARIANT_TRUE;
  EXPECT_EQ(zOnly->Equals(other.g(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(other->Equals(zOnly.g(), &eq), S_FALSE);
  // The two hold Z 5 and Z 6 and still count as equal, so Equals does not look at Z.
  EXPECT_EQ(zOnly->Equals(zOnly2.g(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
}

// An empty anchor gives nothing to move onto: the constraint fails and the point stays.
TEST(Point, ConstraintsRefuseAnEmptyAnchor) {
  P anchor, p;
  // Round 0 tries the angle constraint and round 1 the distance constraint, each from the same
  // coordinates and with the changed mark cleared.
  for (int which = 0; which < 2; ++which) {
    p->PutCoords(6, 8);
    p->put_Changed(VARIANT_FALSE);
    HRESULT hr = which == 0 ? p->ConstrainAngle(0, static_cast<IPoint*>(anchor.p), VARIANT_TRUE)
                            : p->ConstrainDistance(5, static_cast<IPoint*>(anchor.p));
    EXPECT_EQ(hr, VX_E_EMPTY) << which;
    double x = 0, y = 0;
    EXPECT_EQ(p->QueryCoords(&x, &y), S_OK);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 8);
    VARIANT_BOOL changed = VARIANT_TRUE;
    p->get_Changed(&changed);
    EXPECT_EQ(changed, VARIANT_FALSE);
  }
  // An empty point with a real anchor stays empty.
  P e;
  anchor->PutCoords(0, 0);
  EXPECT_EQ(e->ConstrainDistance(5, static_cast<IPoint*>(anchor.p)), S_OK);
  EXPECT_TRUE(e->IsEmptyPoint());
  EXPECT_EQ(e->ConstrainAngle(0, static_cast<IPoint*>(anchor.p), VARIANT_TRUE), S_OK);
  EXPECT_TRUE(e->IsEmptyPoint());
  // Crossing lines through an empty point: refused, the result empty.
  P q;
  // A failed construction behaves unlike a failed constraint: it empties the target, which held
  // (6, 8) until this call.
  EXPECT_EQ(p->ConstructAngleIntersection(static_cast<IPoint*>(q.p), 0, static_cast<IPoint*>(anchor.p), 1), VX_E_EMPTY);
  EXPECT_TRUE(p->IsEmptyPoint());
}

TEST(Point, SnapRoundsXYAndZButNotM) {
  SR sr;
  // Values go to the nearest multiple of 0.5: 1.2 to 1.0, 1.4 to 1.5 and the Z of 2.2 to 2.0.
  // SnapToSpatialReference leaves M at 3.3, and only Snap moves it to 3.5.
  sr->grid = 0.5;
  P p;
  p->PutCoords(1.2, 1.4);
  p->put_ZAware(VARIANT_TRUE);
  p->put_MAware(VARIANT_TRUE);
  p->put_Z(2.2);
  p->put_M(3.3);
  p->putref_SpatialReference(sr.get());
  ASSERT_EQ(p->SnapToSpatialReference(), S_OK);
  double x, y, z, m;
  p->QueryCoords(&x, &y);
  p->get_Z(&z);
  p->get_M(&m);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.5);
  EXPECT_EQ(z, 2.0);
  EXPECT_EQ(m, 3.3);
  ASSERT_EQ(p->Snap(), S_OK);
  p->get_M(&m);
  EXPECT_EQ(m, 3.5);
  // The thread-wide mark must be off again after Snap, or it would influence later work on this
  // thread.
  EXPECT_FALSE(GetGlobals()->explicitSnap);
  sr->grid = 0;
  EXPECT_EQ(p->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
}

TEST(Point, HitTestAndClipsAndCopies) {
  P p, q, hit;
  p->PutCoords(0, 0);
  q->PutCoords(300, 400);
  double d = 0;
  VARIANT_BOOL isHit = VARIANT_FALSE;
  // A radius of -1 does not limit the search here, so a point 500 away (300 and 400 on the axes)
  // is still hit. With a radius of 499 the same pair misses, and the outputs a caller doesn't want
  // may be null.
  EXPECT_EQ(p->HitTest(static_cast<IPoint*>(q.p), -1.0, 1, static_cast<IPoint*>(hit.p), &d, nullptr, nullptr,
                       nullptr, &isHit),
            S_OK);
  EXPECT_EQ(d, 500);
  double x = 1;
  hit->get_X(&x);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(p->HitTest(static_cast<IPoint*>(q.p), -1.0, 2, nullptr, nullptr, nullptr, nullptr, nullptr, &isHit),
            S_FALSE);
  EXPECT_EQ(p->HitTest(static_cast<IPoint*>(q.p), 499, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &isHit),
            S_FALSE);

  IGeometry* copy = nullptr;
  ASSERT_EQ(p->Buffer(0, &copy), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  copy->get_GeometryType(&type);
  // A buffer of distance 0 is a point again, returned as a new object that the caller releases.
  EXPECT_EQ(type, kovaGeometryPoint);
  copy->Release();
  EXPECT_EQ(p->ConstructUnion(nullptr), VX_E_UNION_UNSUPPORTED);
}

// Owns a new envelope in the same way. Release and get() both name IEnvelope3 as the base they go
// through.
struct E {
  Envelope* e = new Envelope(static_cast<IUnknown*>(nullptr));
  ~E() { static_cast<IEnvelope3*>(e)->Release(); }
  IEnvelope* get() { return static_cast<IEnvelope3*>(e); }
  Envelope* operator->() { return e; }
};

TEST(Point, EnvelopeCarriesCoordinatesAttributesAndReference) {
  SR sr;
  P p;
  p->put_AttributeAwareness(128 | 64);
  p->PutCoords(3, 4);
  p->put_Z(5);
  p->put_M(6);
  p->putref_SpatialReference(sr.get());
  IEnvelope* made = nullptr;
  ASSERT_EQ(p->get_Envelope(&made), S_OK);
  E reused;
  // The reused envelope starts with other awareness and a wider box, so anything QueryEnvelope
  // fails to overwrite shows up in the shared checks below.
  reused->put_ZAware(VARIANT_TRUE);
  reused->PutCoords(-10, -10, 10, 10);
  ASSERT_EQ(p->QueryEnvelope(reused.get()), S_OK);
  for (IEnvelope* e : {made, reused.get()}) {
    double xmin, ymin, xmax, ymax, z0, z1, m0, m1;
    ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
    EXPECT_EQ(xmin, 3);
    EXPECT_EQ(xmax, 3);
    EXPECT_EQ(ymin, 4);
    EXPECT_EQ(ymax, 4);
    e->get_ZMin(&z0);
    e->get_ZMax(&z1);
    e->get_MMin(&m0);
    e->get_MMax(&m1);
    EXPECT_EQ(z0, 5);
    EXPECT_EQ(z1, 5);
    EXPECT_EQ(m0, 6);
    EXPECT_EQ(m1, 6);
    ISpatialReference* got = nullptr;
    e->get_SpatialReference(&got);
    EXPECT_EQ(got, sr.get());
    // The getter hands out a reference of its own, which has to be released even though the
    // pointer equals the one held by sr.
    if (got) got->Release();
  }
  made->Release();

  // An empty point empties the envelope and hands on its awareness only.
  P empty;
  empty->put_MAware(VARIANT_TRUE);
  ASSERT_EQ(empty->QueryEnvelope(reused.get()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE, aware = VARIANT_TRUE;
  reused->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  reused->get_ZAware(&aware);
  // The envelope was aware of Z from the previous query. The empty point is aware of M alone, and
  // its awareness replaces the old one rather than adding to it.
  EXPECT_EQ(aware, VARIANT_FALSE);
  reused->get_MAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);
  EXPECT_EQ(p->get_Envelope(nullptr), E_POINTER);
  EXPECT_EQ(p->QueryEnvelope(nullptr), E_POINTER);
}

// Clipping keeps the point on or inside the box, boundary included, and empties it otherwise.
TEST(Point, ClipAndQueryClippedReadTheBox) {
  // The comparison with the box is exact, without tolerance: a Y of -1e-300 already lies outside,
  // while a point on a corner or in a box of zero size is kept.
  struct Case {
    double x, y;
    WKSEnvelope box;
    bool kept;
  } cases[] = {
      {1, 1, {0, 0, 2, 2}, true},
      {2, 0, {0, 0, 2, 2}, true},  // a corner
      {2.000001, 1, {0, 0, 2, 2}, false},
      {1, -1e-300, {0, 0, 2, 2}, false},
      {1, 1, {NAN, NAN, NAN, NAN}, false},  // an empty box holds nothing
      {5, 5, {5, 5, 5, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    E box;
    WKSEnvelope b = c.box;
    // NaN in the table stands for an empty box, which is made with SetEmpty instead of by storing
    // the NaN coordinates.
    if (std::isnan(b.XMin))
      box->SetEmpty();
    else
      box->PutWKSCoords(&b);
    P clipped, source, result;
    source->put_ZAware(VARIANT_TRUE);
    source->PutCoords(c.x, c.y);
    source->put_Z(7);
    // The result starts with coordinates of its own, so a point outside the box must actively
    // empty it.
    result->PutCoords(-1, -1);
    ASSERT_EQ(source->QueryClipped(box.get(), result.g()), S_OK);
    clipped->PutCoords(c.x, c.y);
    ASSERT_EQ(clipped->Clip(box.get()), S_OK);
    VARIANT_BOOL empty = VARIANT_TRUE;
    clipped->get_IsEmpty(&empty);
    EXPECT_EQ(empty == VARIANT_FALSE, c.kept);
    result->get_IsEmpty(&empty);
    EXPECT_EQ(empty == VARIANT_FALSE, c.kept);
    if (c.kept) {
      double x = 0, z = 0;
      result->get_X(&x);
      result->get_Z(&z);
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(z, 7);
    }
  }
  P p;
  p->PutCoords(1, 1);
  EXPECT_EQ(p->Clip(nullptr), E_POINTER);
  EXPECT_EQ(p->QueryClipped(nullptr, p.g()), E_POINTER);
}

TEST(Point, ConstructionsAndConstraints) {
  P from, p;
  from->PutCoords(1, 1);
  // Angles are in radians, measured from the X axis toward Y: from (1, 1), a quarter turn and a
  // distance of 2 lead to (1, 3).
  ASSERT_EQ(p->ConstructAngleDistance(static_cast<IPoint*>(from.p), M_PI / 2, 2), S_OK);
  double x, y;
  p->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);

  P a, b;
  a->PutCoords(0, 0);
  b->PutCoords(10, 0);
  ASSERT_EQ(p->ConstructAngleIntersection(static_cast<IPoint*>(a.p), 0, static_cast<IPoint*>(b.p), M_PI / 2), S_OK);
  p->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  // Both angles are 0, so the lines run in the same direction and have no single crossing. That
  // counts as success with an empty result, not as an error.
  ASSERT_EQ(p->ConstructAngleIntersection(static_cast<IPoint*>(a.p), 0, static_cast<IPoint*>(b.p), 0), S_OK);
  EXPECT_TRUE(p->IsEmptyPoint());

  p->PutCoords(-3, 4);
  // The flag chooses between a ray and a full line. From (-3, 4), the nearest place on the ray
  // along positive X is its start, so X becomes 0; with VARIANT_TRUE the line also runs backward
  // and X stays -3.
  p->ConstrainAngle(0, static_cast<IPoint*>(a.p), VARIANT_FALSE);
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, 0);
  p->PutCoords(-3, 4);
  p->ConstrainAngle(0, static_cast<IPoint*>(a.p), VARIANT_TRUE);
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, -3);
  p->PutCoords(6, 8);
  // The point moves along its direction from the anchor: (6, 8) is 10 away, so halving it to reach
  // a distance of 5 gives (3, 4).
  p->ConstrainDistance(5, static_cast<IPoint*>(a.p));
  p->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(y, 4, 1e-12);
  EXPECT_EQ(p->ConstructDeflectionIntersection(nullptr, M_PI / 2, M_PI / 2, VARIANT_FALSE), VX_E_DEGENERATE_CONSTRUCTION);
}

TEST(Point, ScratchPointsDoNotCountAsLiveObjects) {
  // Compared with its earlier value and not with a fixed number, since other live objects may
  // already be counted.
  LONG before = vxLockCount();
  KOVA::Point* scratch = GetScratchPoint(2);
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(vxLockCount(), before);
  // The same index returns the same object, which is shared and so is not released here. Unlike a
  // new point it is not empty: X reads as 0 with S_OK.
  EXPECT_EQ(GetScratchPoint(2), scratch);
  double x = 1;
  EXPECT_EQ(scratch->get_X(&x), S_OK);
  EXPECT_EQ(x, 0);
}

}  // namespace
