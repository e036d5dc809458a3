// The arc class's own operations: emptiness, envelope, cloning, assignment and equality read
// through the other arc's interfaces, snapping to the grid, and the 2D transformations against
// the circles they must give.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/ScaleTransformation.h"
#include "unit/geometry/segments/Held.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using KOVA::Arc;
using KOVA::ArcImpl;

namespace {

const double c_Pi = std::acos(-1.0);
// Stands in for a center that does not exist (see LineArc) and, as a scale factor, spoils each x
// that a matrix computes.
const double c_NaN = std::nan("");

// One arc held with its single reference.
struct A {
  Arc* arc;
  // Takes over the reference that came with `new`, without an AddRef. The other constructors all
  // delegate here, so the destructor's one Release balances each of them.
  explicit A(Arc* a) : arc(a) {}
  A() : A(new Arc(static_cast<IUnknown*>(nullptr))) {}
  // Center, from, to, counter-clockwise.
  A(WKSPoint c, WKSPoint f, WKSPoint t, bool ccw) : A(new Arc(c, f, t, ccw, nullptr)) {}
  explicit A(const ArcImpl& value) : A(new Arc(value, nullptr)) {}
  // A copied holder would release the same single reference a second time.
  A(const A&) = delete;
  A& operator=(const A&) = delete;
  ~A() { arc->Release(); }
  Arc* operator->() const { return arc; }
  IClone* c() const { return static_cast<IClone*>(arc); }
  // Gives the live value, not a copy: the tests read cached fields through it and also write them
  // to set up a state.
  ArcImpl& v() const { return arc->Value(); }
};

// All points of such an arc coincide at `at`, so its angles can't be worked out from coordinates
// and have to be given.
ArcImpl PointArc(WKSPoint at, double fromAngle, double centralAngle) {
  ArcImpl value;
  value.PutCoordsByAngle(at, fromAngle, centralAngle, 0);
  return value;
}

// The NaN center is what makes the arc a straight line between its ends. The turn means nothing
// for a line, yet the flag is set by hand so that a ccw line arc surely carries the bit; the
// equality test needs two line arcs that differ in it.
ArcImpl LineArc(WKSPoint from, WKSPoint to, bool ccw) {
  ArcImpl value({c_NaN, c_NaN}, from, to, ccw, true);
  if (ccw) value.m_flags |= ArcImpl::FlagCCW;
  return value;
}

struct SR {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ~SR() { sr->Release(); }
  ISpatialReference* get() { return static_cast<ISpatialReference2*>(sr); }
  FakeSpatialReference* operator->() { return sr; }
};

// Also checks that the two answers of IsEqual agree: S_OK goes with true and S_FALSE with false. A
// failure code matches neither, so it is reported here even when the caller expects inequality.
VARIANT_BOOL Equal(const A& a, const A& b) {
  VARIANT_BOOL equal = VARIANT_FALSE;
  const HRESULT hr = a->IsEqual(b.c(), &equal);
  EXPECT_EQ(hr, equal ? S_OK : S_FALSE);
  return equal;
}

// A transformation that refuses to move points.
struct RefusingTransformation final : vxtest::StackTransformation {
  // Fails before writing any output, so whatever the arc holds afterwards is the arc's own doing.
  HRESULT TransformPointsFF(kovaTransformDirection, LONG, double*, double*) override { return E_FAIL; }
};

// The transformation lives on the stack for this one call, so an arc must be finished with it when
// Transform returns.
HRESULT TransformBy(const A& a, const KOVA::AffineMatrix& m) {
  KOVA::MatrixTransformation t(m);
  return a->Transform(kovaTransformForward, &t);
}

double Distance(WKSPoint p, WKSPoint q) { return std::hypot(p.X - q.X, p.Y - q.Y); }

TEST(Arc, AnEmptyArcRefusesToMoveAndHasAnEmptyEnvelope) {
  A a;
  vxtest::HeldPoint origin(0, 0);
  KOVA::AffineMatrix identity;
  KOVA::MatrixTransformation t(identity);
  // Clears the thread's error record, so that the description found below can only come from the
  // Move that follows.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->Move(1, 1), VX_E_EMPTY);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(a->Scale(origin.i(), 2, 2), VX_E_EMPTY);
  // Zero factors collapse an ordinary arc to a point, but an empty arc has no points to collapse
  // and must be refused here too.
  EXPECT_EQ(a->Scale(origin.i(), 0, 0), VX_E_EMPTY);
  EXPECT_EQ(a->Transform(kovaTransformForward, &t), VX_E_EMPTY);
  // The arc is still empty, so E_POINTER shows that a null argument is reported ahead of
  // emptiness.
  EXPECT_EQ(a->Transform(kovaTransformForward, nullptr), E_POINTER);
  EXPECT_EQ(a->Scale(nullptr, 2, 2), E_POINTER);

  // The refusals above left a record behind; without clearing it the check for an empty
  // description would fail.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->GeoNormalize(), E_NOTIMPL);
  EXPECT_EQ(a->GeoNormalizeFromLongitude(10), E_NOTIMPL);
  EXPECT_TRUE(vxtest::ErrorDescription().empty()) << "not supported, without a record";

  KOVA::Envelope* e = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  IEnvelope* box = static_cast<IEnvelope3*>(e);
  // The box starts with real coordinates and `empty` starts false, so an empty result has to be
  // written by QueryEnvelope.
  box->PutCoords(0, 0, 1, 1);
  EXPECT_EQ(a->QueryEnvelope(box), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  box->get_IsEmpty(&empty);
  EXPECT_TRUE(empty);
  EXPECT_EQ(a->QueryEnvelope(nullptr), E_POINTER);
  box->Release();
}

// An axis extreme belongs to the box only if the sweep passes it. In the last case the arc runs
// counter-clockwise from 90 to 360 degrees, passing 180 and 270, which gives x = -1 and y = -1;
// the ends themselves supply x = 1 and y = 1.
TEST(Arc, EnvelopeIsTheArcsExtentWithTheEndsAttributeRanges) {
  struct Case {
    WKSPoint center, from, to;
    bool ccw;
    WKSEnvelope box;
  };
  const Case cases[] = {
      {{0, 0}, {1, 0}, {0, 1}, true, {0, 0, 1, 1}},       // a quarter: the ends' box
      {{0, 0}, {1, 0}, {-1, 0}, true, {-1, 0, 1, 1}},     // over the top: reaches y = 1
      {{0, 0}, {1, 0}, {-1, 0}, false, {-1, -1, 1, 0}},   // under
      {{5, 5}, {5, 7}, {7, 5}, false, {5, 5, 7, 7}},      // clockwise quarter about (5, 5)
      {{0, 0}, {0, 1}, {1, 0}, true, {-1, -1, 1, 1}},     // three quarters: all four extremes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.YMin);
    A a(c.center, c.from, c.to, c.ccw);
    a->put_AttributeAwareness(kovaAttrZ);
    // The from end has the larger Z, so the expected ZMin of 4 and ZMax of 10 require the two
    // values to be ordered and not just copied as from and to.
    a->SetZs(10, 4);
    KOVA::Envelope* e = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
    IEnvelope* box = static_cast<IEnvelope3*>(e);
    ASSERT_EQ(a->QueryEnvelope(box), S_OK);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z0 = 0, z1 = 0;
    box->QueryCoords(&x0, &y0, &x1, &y1);
    box->get_ZMin(&z0);
    box->get_ZMax(&z1);
    // Between 4 and 8 neighbouring doubles lie about 8.9e-16 apart, so for the case about (5, 5)
    // this allows a single step of rounding.
    EXPECT_NEAR(x0, c.box.XMin, 1e-15);
    EXPECT_NEAR(y0, c.box.YMin, 1e-15);
    EXPECT_NEAR(x1, c.box.XMax, 1e-15);
    EXPECT_NEAR(y1, c.box.YMax, 1e-15);
    EXPECT_EQ(z0, 4);
    EXPECT_EQ(z1, 10);
    box->Release();
  }
}

TEST(Arc, CloneOwnsItsAttributesAndSharesTheSpatialReference) {
  SR sr;
  A a({0, 0}, {1, 0}, {0, 1}, true);
  a->putref_SpatialReference(sr.get());
  a->put_AttributeAwareness(kovaAttrZ);
  a->SetZs(3, 4);
  IClone* copy = nullptr;
  ASSERT_EQ(a->Clone(&copy), S_OK);
  Arc* clone = static_cast<Arc*>(copy);
  EXPECT_EQ(static_cast<ISpatialReference*>(clone->SpatialReference()), sr.get());
  // Checked first because a null pointer would also differ from the source's attributes and let
  // the next line pass for the wrong reason.
  ASSERT_NE(clone->Attributes(), nullptr);
  EXPECT_NE(clone->Attributes(), a->Attributes());
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(clone->IsEqual(a.c(), &equal), S_OK);
  EXPECT_TRUE(equal);
  // The copy's values are its own.
  a->SetZs(7, 8);
  double z0 = 0, z1 = 0;
  clone->GetZs(&z0, &z1);
  EXPECT_EQ(z0, 3);
  // The geometry is still the same, so this inequality comes from the Zs alone: IsEqual compares
  // attributes too.
  EXPECT_EQ(clone->IsEqual(a.c(), &equal), S_FALSE);
  // Clone hands its caller a reference, which no holder owns here.
  copy->Release();
  EXPECT_EQ(a->Clone(nullptr), E_POINTER);
}

// The last two arguments of ArcImpl are the turn and whether the arc is the minor one. From (1, 0)
// to (0, 1) about the origin, counter-clockwise is the minor quarter and clockwise the major three
// quarters, hence true, true against false, false.
TEST(Arc, EqualityComparesEndsCenterOrientationAndPointArcAngles) {
  struct Case {
    const char* name;
    ArcImpl a, b;
    bool equal;
  };
  const WKSPoint o{0, 0}, e{1, 0}, n{0, 1};
  // The point arc cases bracket the angle tolerance between 1e-10 and 1e-8. Across the cut, pi and
  // -pi + 1e-10 differ by nearly 2 pi as plain numbers but by 1e-10 as directions, so the
  // difference must be wrapped before it is compared.
  const Case cases[] = {
      {"same arc", ArcImpl(o, e, n, true, true), ArcImpl(o, e, n, true, true), true},
      {"same ends, other way round", ArcImpl(o, e, n, true, true), ArcImpl(o, e, n, false, false), false},
      {"to point moved", ArcImpl(o, e, n, true, true), ArcImpl(o, e, {0, 1.001}, true, true), false},
      {"line arcs of either turn", LineArc(e, n, true), LineArc(e, n, false), true},
      {"line arc and arc", LineArc(e, n, true), ArcImpl(o, e, n, true, true), false},
      {"point arcs 1e-10 apart", PointArc({2, 3}, 0.5, 1), PointArc({2, 3}, 0.5 + 1e-10, 1), true},
      {"point arcs 1e-8 apart", PointArc({2, 3}, 0.5, 1), PointArc({2, 3}, 0.5 + 1e-8, 1), false},
      {"point arcs across the cut", PointArc({2, 3}, c_Pi, 1), PointArc({2, 3}, -c_Pi + 1e-10, 1), true},
      {"point arcs of other sweeps", PointArc({2, 3}, 0.5, 1), PointArc({2, 3}, 0.5, -1), false},
      {"point arc and arc", PointArc(o, 0, 1), ArcImpl(o, e, n, true, true), false},
      {"empty and empty", ArcImpl(), ArcImpl(), true},
      {"empty and arc", ArcImpl(), ArcImpl(o, e, n, true, true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    A a(c.a), b(c.b);
    // Asked both ways, since the arc that is called and the one read through its interfaces take
    // different paths to the same answer.
    EXPECT_EQ(Equal(a, b) != 0, c.equal);
    EXPECT_EQ(Equal(b, a) != 0, c.equal);
  }

  // Itself through its own IClone: equal without reading anything; a line is no arc.
  A a({0, 0}, e, n, true);
  EXPECT_EQ(Equal(a, a), VARIANT_TRUE);
  vxtest::HeldLine line(1, 0, 0, 1);
  // Starts true so that the false below must be written by the call. Another kind of segment is an
  // ordinary "not equal", S_FALSE, and not an error as it is for Assign.
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(a->IsEqual(line.c(), &equal), S_FALSE);
  EXPECT_FALSE(equal);
  EXPECT_EQ(a->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(a->IsEqual(a.c(), nullptr), E_POINTER);
}

// The offsets tell the norms apart. `far` is off by 0.006 in x and y: 0.012 in the L1 norm, above
// the tolerance of 0.01, but only about 0.0085 in straight distance, which would have passed as
// equal.
TEST(Arc, EqualityUsesTheSpatialReferencesToleranceAndRestoresTheThreads) {
  SR sr;
  sr->xyTolerance = 0.01;
  A a({0, 0}, {10, 0}, {0, 10}, true), near({0.004, 0.004}, {10.004, 0.004}, {0.004, 10.004}, true),
      far({0.006, 0.006}, {10.006, 0.006}, {0.006, 10.006}, true);
  // Only the arc that is asked has the spatial reference, so the tolerance has to come from its
  // side of the comparison.
  a->putref_SpatialReference(sr.get());
  ThreadGlobals* g = GetGlobals();
  // The comparison may set a tolerance on the thread for its own use; leaving it set would change
  // later comparisons of unrelated geometry.
  const bool wasSet = g->xyToleranceSet;
  EXPECT_TRUE(Equal(a, near)) << "0.004 off in each coordinate: 0.008 in the L1 norm";
  EXPECT_FALSE(Equal(a, far));
  EXPECT_EQ(g->xyToleranceSet, wasSet);
}

TEST(Arc, AssignReadsAnyCircularArcThroughItsInterfaces) {
  SR sr;
  A source({1, 1}, {2, 1}, {1, 2}, false);
  source->putref_SpatialReference(sr.get());
  source->put_AttributeAwareness(kovaAttrM);
  source->SetMs(5, 6);
  A target;
  ASSERT_EQ(target->Assign(source.c()), S_OK);
  EXPECT_TRUE(Equal(target, source));
  EXPECT_EQ(static_cast<ISpatialReference*>(target->SpatialReference()), sr.get());
  double m0 = 0, m1 = 0;
  target->GetMs(&m0, &m1);
  EXPECT_EQ(m0, 5);
  EXPECT_EQ(m1, 6);
  EXPECT_FALSE(target.v().IsCCW());
  EXPECT_FALSE(target.v().IsMinor()) << "a clockwise arc from (2, 1) to (1, 2) about (1, 1) is the major one";
  EXPECT_FALSE(target.v().m_flags & ArcImpl::FlagInterior) << "the interior point is not copied";

  // A point arc keeps its angles; a line arc stays one.
  A point(PointArc({4, 4}, 1.25, -0.5)), line(LineArc({0, 0}, {3, 4}, false));
  // The same target is used again, so each Assign must also replace the kind of the value before
  // it: circular arc, then point arc, then line arc.
  ASSERT_EQ(target->Assign(point.c()), S_OK);
  EXPECT_TRUE(target.v().IsPoint());
  // Compared exactly, because the angles have to be carried over as they are; the coinciding
  // points of a point arc offer nothing to recompute them from.
  EXPECT_EQ(target.v().m_fromAngle, 1.25);
  EXPECT_EQ(target.v().m_centralAngle, -0.5);
  ASSERT_EQ(target->Assign(line.c()), S_OK);
  EXPECT_TRUE(target.v().IsLine());
  EXPECT_EQ(target.v().m_to.Y, 4);

  // An empty source empties the target, which takes its spatial reference.
  A empty;
  empty->putref_SpatialReference(sr.get());
  A full({0, 0}, {1, 0}, {0, 1}, true);
  ASSERT_EQ(full->Assign(empty.c()), S_OK);
  EXPECT_TRUE(full.v().IsEmpty());
  EXPECT_EQ(static_cast<ISpatialReference*>(full->SpatialReference()), sr.get());

  // Anything but an arc is refused, and the target stays as it was.
  vxtest::HeldLine segment(0, 0, 1, 1);
  A kept({0, 0}, {1, 0}, {0, 1}, true);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(kept->Assign(segment.c()), VX_E_WRONG_TYPE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // The type has to be settled before the target is touched; a target emptied first would fail
  // these two checks.
  EXPECT_EQ(kept.v().m_to.Y, 1);
  EXPECT_FALSE(kept.v().IsEmpty());
  EXPECT_EQ(kept->Assign(nullptr), E_POINTER);
}

// Every point lands on the origin (3, 4), after which no direction can be read from them. The
// angles 0 and pi / 2 must therefore be known before the points collapse.
TEST(Arc, ScaleByZeroMakesAPointArcThatKeepsItsAngles) {
  A a({0, 0}, {1, 0}, {0, 1}, true);
  vxtest::HeldPoint origin(3, 4);
  ASSERT_EQ(a->Scale(origin.i(), 0, 0), S_OK);
  EXPECT_TRUE(a.v().IsPoint());
  EXPECT_EQ(a.v().m_radius, 0);
  EXPECT_EQ(a.v().m_center.X, 3);
  EXPECT_EQ(a.v().m_from.Y, 4);
  EXPECT_EQ(a.v().m_to.X, 3);
  EXPECT_NEAR(a.v().m_fromAngle, 0, 1e-15);
  EXPECT_NEAR(a.v().m_centralAngle, c_Pi / 2, 1e-15);

  A line(LineArc({0, 0}, {3, 4}, false));
  ASSERT_EQ(line->Scale(origin.i(), 0, 0), S_OK);
  // A line arc has no angles to keep, so it stays a line arc of zero length and does not turn into
  // a point arc.
  EXPECT_TRUE(line.v().IsLine());
  EXPECT_FALSE(line.v().IsPoint());
  EXPECT_EQ(line.v().m_from.X, 3);
  EXPECT_EQ(line.v().m_to.Y, 4);

  // Built without coordinates, this point is empty and offers no place to collapse to.
  vxtest::HeldPoint nowhere;
  A kept({0, 0}, {1, 0}, {0, 1}, true);
  EXPECT_EQ(kept->Scale(nowhere.i(), 0, 0), VX_E_EMPTY);
  EXPECT_EQ(kept.v().m_from.X, 1) << "an empty origin moves nothing";
}

// The turn reverses when the product of the factors is negative. With (-1, 1) the ends become (-1,
// 0) and (0, 1), and the quarter between them now runs clockwise from 180 to 90 degrees; with (-3,
// -3) the product is 9 and the turn stays.
TEST(Arc, ScaleKeepsOrReversesTheOrientation) {
  struct Case {
    double sx, sy;
    WKSPoint from, to;
    double radius;
    bool ccw;
  };
  const Case cases[] = {
      {2, 2, {2, 0}, {0, 2}, 2, true},
      {-1, 1, {-1, 0}, {0, 1}, 1, false},  // a mirror turns the arc over
      {1, -1, {1, 0}, {0, -1}, 1, false},
      {-3, -3, {-3, 0}, {0, -3}, 3, true},  // a half turn does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    A a({0, 0}, {1, 0}, {0, 1}, true);
    vxtest::HeldPoint origin(0, 0);
    ASSERT_EQ(a->Scale(origin.i(), c.sx, c.sy), S_OK);
    // Radius and angles are cached values, so they are brought up to date before the fields are
    // read directly.
    a.v().UpdateRadius();
    a.v().UpdateAngles();
    EXPECT_NEAR(a.v().m_from.X, c.from.X, 1e-15);
    EXPECT_NEAR(a.v().m_to.Y, c.to.Y, 1e-15);
    EXPECT_NEAR(a.v().m_radius, c.radius, 1e-15);
    EXPECT_NEAR(a.v().m_center.X, 0, 1e-15);
    EXPECT_EQ(a.v().IsCCW(), c.ccw);
    EXPECT_NEAR(std::fabs(a.v().m_centralAngle), c_Pi / 2, 1e-14);
    EXPECT_TRUE(a.v().IsMinor());
  }
}

TEST(Arc, TransformGoesThroughTheImagesOfTheEndsAndTheMidPoint) {
  // Stretched in x: not an ellipse but the circle through (2, 0), (0, 1) and (-2, 0).
  A half({0, 0}, {1, 0}, {-1, 0}, true);
  // With the center at (0, c), equal distances to (2, 0) and (0, 1) give 4 + c^2 = 1 - 2c + c^2,
  // so c = -1.5 and the radius is 2.5. The image of the mid point (0, 1) is what fixes this
  // circle; the image of the old center, (0, 0), would be wrong.
  KOVA::AffineMatrix stretch;
  stretch.Scale(2, 1);
  ASSERT_EQ(TransformBy(half, stretch), S_OK);
  const ArcImpl& v = half.v();
  EXPECT_EQ(v.m_from.X, 2);
  EXPECT_EQ(v.m_to.X, -2);
  EXPECT_NEAR(v.m_center.X, 0, 1e-15);
  EXPECT_NEAR(v.m_center.Y, -1.5, 1e-14);  // r^2 = 4 + c^2 = (1 - c)^2
  EXPECT_TRUE(v.IsCCW());
  // The interior point means something only while its flag is set, so the flag is asserted before
  // the coordinates are read.
  ASSERT_TRUE(v.m_flags & ArcImpl::FlagInterior);
  EXPECT_NEAR(v.m_interior.X, 0, 1e-15);
  EXPECT_NEAR(v.m_interior.Y, 1, 1e-15);

  // A similarity maps the arc exactly, the cached mid point with it.
  A quarter({1, 1}, {2, 1}, {1, 2}, false);
  // The steps apply in call order. The center (1, 1) turns to (-1, 1), grows to (-3, 3) and moves
  // to (7, -2), while the radius goes from 1 to 3. Nothing reflects, so the clockwise sweep of
  // three quarters stays -3 pi / 2.
  KOVA::AffineMatrix similarity;
  similarity.Rotate(c_Pi / 2);
  similarity.Scale(3, 3);
  similarity.Move(10, -5);
  ASSERT_EQ(TransformBy(quarter, similarity), S_OK);
  quarter.v().UpdateRadius();
  quarter.v().UpdateAngles();
  EXPECT_NEAR(quarter.v().m_center.X, 7, 1e-13);
  EXPECT_NEAR(quarter.v().m_center.Y, -2, 1e-13);
  EXPECT_NEAR(quarter.v().m_radius, 3, 1e-13);
  EXPECT_NEAR(quarter.v().m_centralAngle, -3 * c_Pi / 2, 1e-13);
  EXPECT_FALSE(quarter.v().IsCCW());
}

// With both ends at one point, the images of the ends can't show which way the arc turns. The turn
// has to come from the map itself, which reflects when sx * sy is negative.
TEST(Arc, TransformOfClosedArcsAsksWhetherTheMapReflects) {
  struct Case {
    const char* name;
    bool collapsed;
    double sx, sy;
    bool ccw;
  };
  const Case cases[] = {
      {"circle moved", false, 1, 1, true},
      {"circle mirrored", false, -1, 1, false},
      {"circle scaled unevenly", false, 2, 3, true},
      {"collapsed arc moved", true, 1, 1, true},
      {"collapsed arc mirrored", true, 1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument alone separates the two kinds here: with equal ends, the minor arc has no
    // sweep and the major arc is the full circle.
    ArcImpl value({0, 0}, {1, 0}, {1, 0}, true, c.collapsed);
    A a(value);
    KOVA::AffineMatrix m;
    m.Scale(c.sx, c.sy);
    m.Move(5, 5);
    ASSERT_EQ(TransformBy(a, m), S_OK);
    const ArcImpl& v = a.v();
    EXPECT_EQ(v.m_center.X, 5);
    EXPECT_EQ(v.m_center.Y, 5);
    EXPECT_EQ(v.m_from.X, 5 + c.sx);
    EXPECT_TRUE(ArcImpl::SamePoint(v.m_from, v.m_to));
    EXPECT_EQ(v.IsCCW(), c.ccw);
    const double sweep = c.collapsed ? 0 : 2 * c_Pi;
    // For a collapsed arc that was mirrored the expected value is -0.0, which compares equal to 0.
    EXPECT_EQ(v.m_centralAngle, c.ccw ? sweep : -sweep);
    // The radius follows the from point, not an average of the factors: scaled by 2 and 3, the
    // point (1, 0) lands 2 away from the center, so the length is 4 pi.
    EXPECT_EQ(a.v().Length(), std::fabs(c.sx) * sweep);
  }
}

TEST(Arc, TransformOfAPointArcTurnsItsAngles) {
  struct Case {
    double fromAngle, centralAngle, rotation;
  };
  // A zero sweep and a full turn are both included because they end in the same direction; only a
  // sweep carried along by itself keeps them apart.
  const Case cases[] = {{0.25, 1, c_Pi / 3}, {3, -2, 1}, {-1, 2 * c_Pi, -2}, {0.5, 0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fromAngle);
    A a(PointArc({2, 0}, c.fromAngle, c.centralAngle));
    KOVA::AffineMatrix rotation;
    rotation.Rotate(c.rotation);
    ASSERT_EQ(TransformBy(a, rotation), S_OK);
    const ArcImpl& v = a.v();
    EXPECT_TRUE(v.IsPoint());
    EXPECT_EQ(v.m_radius, 0);
    EXPECT_NEAR(v.m_center.X, 2 * std::cos(c.rotation), 1e-15);
    EXPECT_NEAR(v.m_center.Y, 2 * std::sin(c.rotation), 1e-15);
    EXPECT_TRUE(ArcImpl::SamePoint(v.m_center, v.m_from) && ArcImpl::SamePoint(v.m_center, v.m_to));
    EXPECT_NEAR(v.m_centralAngle, c.centralAngle, 1e-14);
    // The from angle is compared as a direction: 3 + 1 = 4 lies beyond pi and may be held as 4 - 2
    // pi, which wraps to the same difference of 0.
    EXPECT_NEAR(ArcImpl::WrapAngle(v.m_fromAngle - c.fromAngle - c.rotation), 0, 1e-14);
    EXPECT_FALSE(v.m_flags & ArcImpl::FlagInterior);
  }
}

TEST(Arc, AFailingTransformationLeavesTheArcAndNaNImagesEmptyIt) {
  RefusingTransformation refuse;
  // One value of each kind, circular, line, point and closed, since each has its own needs under a
  // transformation and must keep the same promise on failure.
  for (const ArcImpl& value : {ArcImpl({0, 0}, {1, 0}, {0, 1}, true, true), LineArc({0, 0}, {1, 1}, true),
                               PointArc({1, 1}, 0, 1), ArcImpl({0, 0}, {1, 0}, {1, 0}, true, false)}) {
    A a(value);
    EXPECT_EQ(a->Transform(kovaTransformForward, &refuse), E_FAIL);
    EXPECT_EQ(a.v().m_flags, value.m_flags);
    EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_to, value.m_to));

    KOVA::AffineMatrix broken;
    // Only x becomes NaN, and that is enough. The call still succeeds: images that are not numbers
    // give an empty arc, not an error.
    broken.Scale(c_NaN, 1);
    EXPECT_EQ(TransformBy(a, broken), S_OK);
    EXPECT_TRUE(a.v().IsEmpty());
  }
}

TEST(Arc, MoveCarriesEverythingAndKeepsTheCaches) {
  A a({0, 0}, {1, 0}, {0, 1}, true);
  a.v().UpdateRadius();
  // Fills the cache by hand with the point half way along the arc. The flag must be set with it,
  // or the arc would not count the point as present.
  a.v().m_interior = a.v().QueryPoint(0, 0.5, true);
  a.v().m_flags |= ArcImpl::FlagInterior;
  const ULONG flags = a.v().m_flags;
  ASSERT_EQ(a->Move(10, 20), S_OK);
  // A shift changes neither radius nor sweep, so nothing cached needs to be dropped, provided that
  // the interior point moves along.
  EXPECT_EQ(a.v().m_flags, flags);
  EXPECT_EQ(a.v().m_center.X, 10);
  EXPECT_EQ(a.v().m_to.Y, 21);
  // An interior point left behind would be about 22 away from the moved center instead of 1.
  EXPECT_NEAR(Distance(a.v().m_interior, {10, 20}), 1, 1e-15);
}

TEST(Arc, SnapKeepsTheRadiusAndReplacesTheInteriorPointOnTheNewArc) {
  SR sr;
  // A quarter of radius 5 about (0.2, 0.1): its ends snap to (5, 0) and (0, 5), and the center
  // goes back on the new chord's bisector at radius 5, which is (0, 0).
  A a({0.2, 0.1}, {5.2, 0.1}, {0.2, 5.1}, true);
  a->putref_SpatialReference(sr.get());
  // The cached point lies on the old circle, about 5.21 from the new center (0, 0). Kept as it
  // was, it would fail the distance check of 5 below.
  a.v().m_interior = a.v().QueryPoint(0, 0.5, true);
  a.v().m_flags |= ArcImpl::FlagInterior;
  ASSERT_EQ(a->SnapToSpatialReference(), S_OK);
  ArcImpl& v = a.v();
  EXPECT_EQ(v.m_from.X, 5);
  EXPECT_EQ(v.m_from.Y, 0);
  EXPECT_EQ(v.m_to.X, 0);
  EXPECT_EQ(v.m_to.Y, 5);
  EXPECT_NEAR(v.m_center.X, 0, 1e-14);
  EXPECT_NEAR(v.m_center.Y, 0, 1e-14);
  ASSERT_TRUE(v.m_flags & ArcImpl::FlagInterior);
  EXPECT_NEAR(Distance(v.m_interior, v.m_center), 5, 1e-14);
  v.UpdateRadius();
  EXPECT_NEAR(v.m_radius, 5, 1e-14);
  EXPECT_TRUE(v.IsCCW());

  // Ends that snap together keep the center: the radius is its distance to them.
  A closing({0, 0}, {0.9, 0.2}, {1.2, -0.3}, true);
  closing->putref_SpatialReference(sr.get());
  ASSERT_EQ(closing->SnapToSpatialReference(), S_OK);
  EXPECT_TRUE(ArcImpl::SamePoint(closing.v().m_from, closing.v().m_to));
  EXPECT_EQ(closing.v().m_center.X, 0);
  EXPECT_EQ(closing.v().m_radius, 1);
}

TEST(Arc, SnapTakesTheZsOrInMSnapModeOnlyTheMs) {
  SR sr;
  for (bool mSnap : {false, true}) {
    SCOPED_TRACE(mSnap);
    A a({0, 0}, {1.4, 0}, {0, 1.4}, true);
    a->putref_SpatialReference(sr.get());
    a->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    a->SetZs(1.4, 2.6);
    a->SetMs(3.4, 4.6);
    ThreadGlobals* g = GetGlobals();
    // The mode is a thread-wide flag, switched on for this one call. It is switched off before the
    // assertion, because a failing ASSERT leaves the test at once and would leave the mode on for
    // later tests.
    g->explicitSnap = mSnap;
    const HRESULT hr = a->SnapToSpatialReference();
    g->explicitSnap = false;
    ASSERT_EQ(hr, S_OK);
    double z0 = 0, z1 = 0, m0 = 0, m1 = 0;
    a->GetZs(&z0, &z1);
    a->GetMs(&m0, &m1);
    // In the M mode even the coordinates stay off the grid: x remains 1.4 while the Ms go from 3.4
    // and 4.6 to 3 and 5. Otherwise x and the Zs are rounded and the Ms stay.
    EXPECT_EQ(a.v().m_from.X, mSnap ? 1.4 : 1);
    EXPECT_EQ(z0, mSnap ? 1.4 : 1);
    EXPECT_EQ(z1, mSnap ? 2.6 : 3);
    EXPECT_EQ(m0, mSnap ? 3 : 3.4);
    EXPECT_EQ(m1, mSnap ? 5 : 4.6);
  }

  // A grid that refuses: the record names it and the arc is as it was.
  sr->grid = 0;
  A a({0, 0}, {1.4, 0}, {0, 1.4}, true);
  a->putref_SpatialReference(sr.get());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(a.v().m_from.X, 1.4);
  A none({0, 0}, {1.4, 0}, {0, 1.4}, true);
  EXPECT_EQ(none->SnapToSpatialReference(), S_OK);
  EXPECT_EQ(none.v().m_from.X, 1.4) << "no spatial reference: nothing to snap to";
}

TEST(Arc, MovingTheEndsCarriesTheCenterBySimilarity) {
  // Far from the origin the center keeps its place relative to the chord.
  ArcImpl arc({1e6, 1e6}, {1e6 + 3, 1e6 + 4}, {1e6 - 4, 1e6 + 3}, true, true);
  // Seen from the center, the ends go from (3, 4) and (-4, 3) to (6, 8) and (-8, 6). The chord
  // doubles without turning, so the center stays where it is and the radius goes from 5 to 10.
  const WKSPoint f{1e6 + 6, 1e6 + 8}, t{1e6 - 8, 1e6 + 6};
  arc.PutCoordsEx(&f, &t);
  // Near 1e6 neighbouring doubles are about 1.2e-10 apart, so 1e-9 leaves room for only a few
  // roundings.
  EXPECT_NEAR(arc.m_center.X, 1e6, 1e-9);
  EXPECT_NEAR(arc.m_center.Y, 1e6, 1e-9);
  arc.UpdateRadius();
  EXPECT_NEAR(arc.m_radius, 10, 1e-9);
  EXPECT_TRUE(arc.IsMinor() && arc.IsCCW());

  // Ends that are not numbers describe no arc.
  for (const WKSPoint& bad : {WKSPoint{c_NaN, 0}, WKSPoint{INFINITY, 1}}) {
    ArcImpl moved({0, 0}, {1, 0}, {0, 1}, true, true);
    // The other end is valid, so one bad coordinate in one end is enough to empty the arc;
    // infinity counts as bad just like NaN.
    const WKSPoint good{2, 2};
    moved.PutCoordsEx(&bad, &good);
    EXPECT_TRUE(moved.IsEmpty());
  }
}

}  // namespace
