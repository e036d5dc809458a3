// The elliptic-arc class over its value: the constructors, end points, moves, reversal, copies
// and equality keep the value and the ends' attributes in step, and refusals change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/ResultCodes.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "kernel/ArcImpl.h"
#include "unit/geometry/segments/Held.h"

using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;
using vxtest::HeldLine;
using vxtest::HeldPoint;

namespace {

constexpr double c_Pi = 3.14159265358979323846;
const double c_NaN = std::numeric_limits<double>::quiet_NaN();

struct E {
  EllipticArc* arc;
  E() : arc(new EllipticArc(static_cast<IUnknown*>(nullptr))) {}
  explicit E(EllipticArc* a) : arc(a) {}
  // Center, ends, rotation, ratio and direction in map coordinates.
  E(WKSPoint center, WKSPoint from, WKSPoint to, double rotation, double ratio, bool ccw, ISegment* parent = nullptr)
      : arc(new EllipticArc(center, from, to, rotation, ratio, ccw, parent, nullptr)) {}
  E(const E&) = delete;
  E& operator=(const E&) = delete;
  ~E() { arc->Release(); }
  EllipticArc* operator->() const { return arc; }
  const EllipticArcImpl& v() const { return arc->Value(); }
  IClone* c() const { return static_cast<IClone*>(arc); }
};

// A counter-clockwise quarter of the ellipse a = 2, b = 1 about the origin.
E Quarter() { return E({0, 0}, {2, 0}, {0, 1}, 0, 0.5, true); }

void ExpectPoint(const WKSPoint& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-12);
  EXPECT_NEAR(p.Y, y, 1e-12);
}

TEST(EllipticArcTest, ConstructorsFromEndsBuildTheArcOrLeaveItEmpty) {
  E quarter = Quarter();
  ASSERT_FALSE(quarter.v().IsEmpty());
  EXPECT_TRUE(quarter.v().IsCCW());
  ExpectPoint(quarter.v().m_to, 0, 1);
  E clockwise({0, 0}, {2, 0}, {0, 1}, 0, 0.5, false);
  ASSERT_FALSE(clockwise.v().IsEmpty());
  EXPECT_FALSE(clockwise.v().IsCCW());
  // (5, 5) lies on no ellipse of that center and ratio through (2, 0).
  E misfit({0, 0}, {2, 0}, {5, 5}, 0, 0.5, true);
  EXPECT_TRUE(misfit.v().IsEmpty());
}

// A piece of a parent segment takes the parent's Z where its ends lie.
TEST(EllipticArcTest, APieceOfAParentTakesItsAttributesThere) {
  HeldLine parent(2, 0, 0, 1);
  ASSERT_EQ(parent->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
  ASSERT_EQ(parent->SetZs(4, 8), S_OK);
  E piece({0, 0}, {2, 0}, {0, 1}, 0, 0.5, true, parent.s());
  double z0 = c_NaN, z1 = c_NaN;
  ASSERT_EQ(piece->GetZs(&z0, &z1), S_OK);
  EXPECT_DOUBLE_EQ(z0, 4);
  EXPECT_DOUBLE_EQ(z1, 8);
  E orphan = Quarter();
  VARIANT_BOOL aware = VARIANT_TRUE;
  orphan->get_VertexAttributeAware(kovaAttrZ, &aware);
  EXPECT_EQ(aware, VARIANT_FALSE);
}

TEST(EllipticArcTest, ACircularArcConvertsAndComparesEqual) {
  auto* circular = new KOVA::Arc(WKSPoint{0, 0}, WKSPoint{2, 0}, WKSPoint{0, 2}, true, nullptr);
  ASSERT_EQ(circular->put_VertexAttributeAware(kovaAttrM, VARIANT_TRUE), S_OK);
  ASSERT_EQ(circular->SetMs(1, 2), S_OK);
  E converted(new EllipticArc(*circular));
  EXPECT_TRUE(converted.v().IsCircular());
  EXPECT_TRUE(converted.arc->operator==(*circular));
  double m0 = c_NaN, m1 = c_NaN;
  ASSERT_EQ(converted->GetMs(&m0, &m1), S_OK);
  EXPECT_DOUBLE_EQ(m0, 1);
  EXPECT_DOUBLE_EQ(m1, 2);

  E assigned = Quarter();
  EXPECT_FALSE(assigned.arc->operator==(*circular));
  *assigned.arc = *circular;
  EXPECT_TRUE(assigned.arc->operator==(*circular));
  ExpectPoint(assigned.v().m_to, 0, 2);
  circular->Release();
}

// Equality is of the defining data: whatever either arc was asked since the copy, and a half
// turn of the rotation is the same ellipse.
TEST(EllipticArcTest, EqualityIgnoresCachesAndAHalfTurn) {
  E arc = Quarter();
  IClone* copy = nullptr;
  ASSERT_EQ(arc->Clone(&copy), S_OK);
  E clone(static_cast<EllipticArc*>(copy));
  arc.v().Length(c_NaN, c_NaN, false);
  arc.v().Area(nullptr, nullptr);
  clone.v().UpdateVs();
  ASSERT_NE(arc.v().m_flags, clone.v().m_flags);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(arc->IsEqual(clone.c(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(clone->IsEqual(arc.c(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  E turned({0, 0}, {2, 0}, {0, 1}, c_Pi, 0.5, true);
  ASSERT_FALSE(turned.v().IsEmpty());
  EXPECT_EQ(arc->IsEqual(turned.c(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  E clockwise({0, 0}, {2, 0}, {0, 1}, 0, 0.5, false);
  EXPECT_EQ(arc->IsEqual(clockwise.c(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  E other({0, 0}, {3, 0}, {0, 1.5}, 0, 0.5, true);
  EXPECT_EQ(arc->IsEqual(other.c(), &equal), S_FALSE);
  HeldLine line(2, 0, 0, 1);
  EXPECT_EQ(arc->IsEqual(line.c(), &equal), S_FALSE);
  E empty, alsoEmpty;
  EXPECT_EQ(empty->IsEqual(alsoEmpty.c(), &equal), S_OK);
  EXPECT_EQ(arc->IsEqual(empty.c(), &equal), S_FALSE);
  EXPECT_EQ(arc->IsEqual(nullptr, &equal), E_POINTER);
}

// Translation keeps every cache: the length is not measured again.
TEST(EllipticArcTest, MoveKeepsTheCaches) {
  E arc = Quarter();
  const double length = arc.v().Length(c_NaN, c_NaN, false);
  ASSERT_TRUE(arc.v().Has(F::LengthCached));
  const ULONG flags = arc.v().m_flags;
  ASSERT_EQ(arc->Move(10, -5), S_OK);
  EXPECT_EQ(arc.v().m_flags, flags);
  EXPECT_EQ(arc.v().m_length, length);
  ExpectPoint(arc.v().m_center, 10, -5);
  ExpectPoint(arc.v().m_from, 12, -5);
  ExpectPoint(arc.v().m_to, 10, -4);
  const EllipticArcImpl before = arc.v();
  EXPECT_EQ(arc->Move(c_NaN, 0), E_INVALIDARG);
  EXPECT_TRUE(arc.v() == before);
  E empty;
  EXPECT_EQ(empty->Move(1, 1), VX_E_EMPTY);
}

TEST(EllipticArcTest, EndEditsRefuseWhatIsNoPointAndChangeNothing) {
  E arc = Quarter();
  const EllipticArcImpl before = arc.v();
  HeldPoint nan(c_NaN, 1), empty;
  EXPECT_EQ(arc->put_FromPoint(nan.i()), E_INVALIDARG);
  EXPECT_EQ(arc->put_ToPoint(empty.i()), E_INVALIDARG);
  EXPECT_EQ(arc->PutCoordsEx(nan.i(), empty.i()), E_INVALIDARG);
  EXPECT_TRUE(arc.v() == before);
  EXPECT_EQ(arc->put_FromPoint(nullptr), E_POINTER);

  HeldPoint to(0, 1.5);
  ASSERT_EQ(arc->put_ToPoint(to.i()), S_OK);
  ExpectPoint(arc.v().m_from, 2, 0);
  ExpectPoint(arc.v().m_to, 0, 1.5);
}

// A copy from another elliptic arc of this library is whole: a line arc keeps its axes and
// parameters.
TEST(EllipticArcTest, AssignCopiesALineArcWhole) {
  E line;
  HeldPoint from(0, 0), to(4, 0);
  ASSERT_EQ(line->PutCoordsEx(from.i(), to.i()), S_OK);
  ASSERT_TRUE(line.v().IsLine());
  line.v().UpdateVs();
  E target = Quarter();
  ASSERT_EQ(target->Assign(line.c()), S_OK);
  EXPECT_TRUE(target.v().IsLine());
  target.v().UpdateVs();
  EXPECT_EQ(target.v().m_fromV, line.v().m_fromV);
  EXPECT_EQ(target.v().m_centralV, line.v().m_centralV);
  EXPECT_EQ(target.v().m_semiMajor, line.v().m_semiMajor);
  ExpectPoint(target.v().m_center, 2, 0);
}

}  // namespace

namespace {

// Only a circular arc converts: anything else is refused with the wrong-type code and changes
// nothing.
TEST(EllipticArcTest, ConstructCircularArcTakesOnlyCircularArcs) {
  auto* circular = new KOVA::Arc(WKSPoint{0, 0}, WKSPoint{2, 0}, WKSPoint{0, 2}, true, nullptr);
  E arc = Quarter();
  ASSERT_EQ(arc->ConstructCircularArc(static_cast<ICircularArc*>(circular)), S_OK);
  EXPECT_TRUE(arc.arc->operator==(*circular));
  circular->Release();

  E other = Quarter();
  const EllipticArcImpl before = other.v();
  HeldLine line(0, 0, 1, 1);
  // A line handed in where a circular arc belongs.
  EXPECT_EQ(other->ConstructCircularArc(reinterpret_cast<ICircularArc*>(line.c())), VX_E_WRONG_TYPE);
  EXPECT_TRUE(other.v() == before);
  EXPECT_EQ(other->ConstructCircularArc(nullptr), E_POINTER);
}

// Five points nearly on a line: the arc runs through the first three only, and says so.
TEST(EllipticArcTest, UpToFivePointsReportAMissAsPartialSuccess) {
  E arc = Quarter();
  HeldPoint p1(0, 0), p2(1, 0), p3(2, 0), p4(3, 0.001), p5(4, 0);
  LONG mask = -1;
  EXPECT_EQ(arc->ConstructUpToFivePointsEx(p1.i(), p2.i(), p3.i(), p4.i(), p5.i(), &mask), S_FALSE);
  EXPECT_EQ(mask & 31, 7);
  // Two points make the line arc through both.
  EXPECT_EQ(arc->ConstructUpToFivePointsEx(p1.i(), p3.i(), nullptr, nullptr, nullptr, &mask), S_OK);
  EXPECT_EQ(mask & 31, 3);
  EXPECT_TRUE(arc.v().IsLine());
}

}  // namespace
