// Two segments through the geometry environment's pair dispatch and on their values: where
// every pair of kinds meets, in both orders, the refusals, and the order across a sweep with the
// stages of the general kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "unit/kernel/KernelFixture.h"

using KOVA::ComPtr;
using KOVA::SegKind;
using KOVA::SegmentPairDispatch;
using KOVA::SegmentOrderEnum;
using KOVA::SegmentRef;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Length of every output array handed to the kernels below, taken from the library's own constant
// so that the arrays grow with it.
constexpr int kRoom = KOVA::c_SegmentPairRoom;
// No call can report a negative count, so finding this value afterwards proves that the count
// wasn't written. It also keeps the loops that read the results from running.
constexpr short kUntouchedCount = -7;

// One segment of the library with a view of its value.
struct Shape {
  std::string name;
  ComPtr<ISegment> segment;
  // Points into the object that segment keeps alive and owns nothing itself. Copying a Shape is
  // fine, because the copy holds a reference to the same object.
  SegmentRef value;
};

Shape MakeLine(const char* name, WKSPoint a, WKSPoint b) {
  auto* line = new KOVA::Line(a, b, nullptr);
  Shape s{name, {}, {}};
  s.segment.Attach(line->AsSegment());
  // Guards the view taken on the next statement: two points read as Ends are only right while Ends
  // has no other members or padding.
  static_assert(sizeof(KOVA::Ends) == 2 * sizeof(WKSPoint));
  // A line's stored ends lie one after the other, as Ends holds them.
  s.value = {SegKind::Line, line->StoredEnds()};
  return s;
}

template <class T>
Shape MakeCurve(const char* name, T* curve, SegKind kind) {
  Shape s{name, {}, {}};
  // Takes over the reference from new, so from here on the Shape alone decides how long the curve
  // lives. The view set next refers to the value inside that curve, not to a copy.
  s.segment.Attach(curve->AsSegment());
  s.value = {kind, &curve->Value()};
  return s;
}

// Angles are in radians, and the arc is given by its start angle and the signed angle it sweeps:
// from 0 with sweep kPi is the upper half of the circle.
Shape MakeArc(const char* name, WKSPoint center, double radius, double from, double sweep) {
  return MakeCurve(name, new KOVA::Arc(center, radius, from, sweep, nullptr), SegKind::Arc);
}

Shape MakeBezier(const char* name, WKSPoint p0, WKSPoint p1, WKSPoint p2, WKSPoint p3) {
  const WKSPoint points[4] = {p0, p1, p2, p3};
  return MakeCurve(name, new KOVA::BezierCurve(3, points, nullptr), SegKind::Bezier);
}

// The second semi-axis is a times ratio: center (0, 1), a 2, ratio 0.5, start -kPi / 2 and sweep
// kPi / 2 run from (0, 0) to (2, 1).
Shape MakeElliptic(const char* name, WKSPoint center, double a, double ratio, double from, double sweep,
                   double rotation) {
  return MakeCurve(name, new KOVA::EllipticArc(center, a, ratio, from, sweep, rotation, nullptr), SegKind::Elliptic);
}

// The point at a ratio along a segment's value.
WKSPoint At(SegmentRef s, double r) {
  switch (s.kind) {
    case SegKind::Arc: {
      KOVA::ArcImpl arc = s.AsArc();
      return arc.QueryPoint(0, r, true);
    }
    case SegKind::Bezier: return s.AsBezier().QueryPoint(0, r, true);
    case SegKind::Elliptic: {
      WKSPoint p{};
      s.AsElliptic().QueryPoint(false, 0, r, true, p);
      return p;
    }
    case SegKind::Line: break;
  }
  const KOVA::Ends& e = s.AsLine();
  // Plain interpolation between the ends: ratio 0.25 on the line from (0, 2) to (4, -2) gives (1,
  // 1).
  return {e.from.X + r * (e.to.X - e.from.X), e.from.Y + r * (e.to.Y - e.from.Y)};
}

double Apart(const WKSPoint& p, const WKSPoint& q) { return std::hypot(p.X - q.X, p.Y - q.Y); }

// What one call of a dispatcher hands back; points read back from the caller's point objects.
struct Answer {
  // The start values stand for "not written": a call that refuses its input must leave count and
  // flags as they are here, and tests compare against them.
  HRESULT hr = E_UNEXPECTED;
  short count = kUntouchedCount;
  LONG flags = -1;
  std::vector<WKSPoint> points;
  std::vector<double> ratiosA, ratiosB;
};

// Goes through the dispatcher as a caller would, with kRoom point objects made beforehand for the
// kernel to fill. The ComPtr array owns them, raw only lends them to the call, and the coordinates
// are copied out before the objects are released.
Answer Intersect(ISegment* a, ISegment* b, ULONG extA = 0, ULONG extB = 0) {
  ComPtr<IPoint> objects[kRoom];
  IPoint* raw[kRoom];
  for (int i = 0; i < kRoom; ++i) {
    objects[i].Attach(static_cast<IPoint*>(new KOVA::Point(nullptr)));
    raw[i] = objects[i].Get();
  }
  Answer r;
  double ra[kRoom], rb[kRoom];
  r.hr = SegmentPairDispatch::s_IntersectSegments(a, static_cast<kovaSegmentExtension>(extA), b,
                                                  static_cast<kovaSegmentExtension>(extB), &r.count, raw, ra, rb,
                                                  &r.flags);
  // Bounded by both the reported count and the room, so a wrong count can't make the loop read
  // past the arrays.
  for (short i = 0; i < r.count && i < kRoom; ++i) {
    WKSPoint p{};
    raw[i]->QueryCoords(&p.X, &p.Y);
    r.points.push_back(p);
    r.ratiosA.push_back(ra[i]);
    r.ratiosB.push_back(rb[i]);
  }
  return r;
}

// The same question put straight to the value kernel, with no segment objects and no extensions.
// Its answer serves as the counterpart to Intersect.
Answer IntersectValues(SegmentRef a, SegmentRef b) {
  Answer r;
  WKSPoint p[kRoom];
  double ra[kRoom], rb[kRoom];
  r.hr = KOVA::g_IntersectSegmentPair(a, 0, b, 0, {&r.count, p, ra, rb, &r.flags, nullptr});
  for (short i = 0; i < r.count && i < kRoom; ++i) {
    r.points.push_back(p[i]);
    r.ratiosA.push_back(ra[i]);
    r.ratiosB.push_back(rb[i]);
  }
  return r;
}

class SegmentPairs : public vxtest::kernel::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    // Far below the 1e-6 used to compare points and ratios, so what the kernels accept as meeting
    // stays well inside the margin of the checks.
    SetTolerance(1e-8);
    // Two of each kind; each shape of one kind meets each of the others.
    m_shapes.push_back(MakeLine("line", {-3, -0.2}, {3, 0.4}));
    m_shapes.push_back(MakeArc("arc", {0, 0}, 1, -kPi / 6, 4 * kPi / 3));
    m_shapes.push_back(MakeBezier("bezier", {-2, -1}, {-1, 3}, {1, -3}, {2, 1}));
    m_shapes.push_back(MakeElliptic("elliptic", {0, 0}, 2, 0.4, -kPi / 4, 1.5 * kPi, 0));
    m_others.push_back(MakeLine("line 2", {-0.3, -3}, {0.2, 3}));
    m_others.push_back(MakeArc("arc 2", {0.8, 0.1}, 1, kPi / 2, kPi));
    m_others.push_back(MakeBezier("bezier 2", {-2, 0.5}, {-1, -2.5}, {1, 2.5}, {2, -0.5}));
    m_others.push_back(MakeElliptic("elliptic 2", {0.5, 0.2}, 1.5, 0.6, 0, 1.6 * kPi, 0.7));
  }
  // The second operand of a pair: the other shape of the kind for a pair of one kind.
  const Shape& Second(size_t i, size_t j) const { return i == j ? m_others[j] : m_shapes[j]; }

  // Both lists hold line, arc, Bezier curve and elliptic arc in this order. Tests pick shapes by
  // these indexes, so the order must not change.
  std::vector<Shape> m_shapes, m_others;
};

TEST_F(SegmentPairs, EveryPairMeetsWithRatiosAlongItsOwnSegmentInBothOrders) {
  // Runs all 16 ordered pairs, so each pair of different kinds is also entered from its other
  // side.
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      const Shape& a = m_shapes[i];
      const Shape& b = Second(i, j);
      SCOPED_TRACE(a.name + " x " + b.name);
      const Answer forward = Intersect(a.segment.Get(), b.segment.Get());
      ASSERT_EQ(forward.hr, S_OK);
      ASSERT_GE(forward.count, 1);
      for (short k = 0; k < forward.count; ++k) {
        EXPECT_LT(Apart(At(a.value, forward.ratiosA[k]), forward.points[k]), 1e-6) << "point " << k;
        EXPECT_LT(Apart(At(b.value, forward.ratiosB[k]), forward.points[k]), 1e-6) << "point " << k;
      }
      // The value kernels answer exactly what the dispatch does.
      const Answer values = IntersectValues(a.value, b.value);
      EXPECT_EQ(values.hr, forward.hr);
      // Must stop here on a difference, since the loop below indexes both results with the same
      // count.
      ASSERT_EQ(values.count, forward.count);
      EXPECT_EQ(values.flags, forward.flags);
      for (short k = 0; k < forward.count; ++k) {
        EXPECT_EQ(values.points[k].X, forward.points[k].X);
        EXPECT_EQ(values.points[k].Y, forward.points[k].Y);
        EXPECT_EQ(values.ratiosA[k], forward.ratiosA[k]);
        EXPECT_EQ(values.ratiosB[k], forward.ratiosB[k]);
      }
      // Swapped: the same points, each ratio array along its own segment.
      const Answer swapped = Intersect(b.segment.Get(), a.segment.Get());
      ASSERT_EQ(swapped.hr, S_OK);
      ASSERT_EQ(swapped.count, forward.count);
      for (short k = 0; k < forward.count; ++k) {
        // The two directions may list their points in a different order, so each point is looked
        // up by position before its ratios are compared.
        short match = -1;
        for (short m = 0; m < swapped.count; ++m)
          if (Apart(swapped.points[m], forward.points[k]) < 1e-6) match = m;
        ASSERT_GE(match, 0) << "point " << k << " not met the other way";
        // The operands changed places, so the first ratio array now runs along b and belongs with
        // the second array of the forward call.
        EXPECT_NEAR(swapped.ratiosA[match], forward.ratiosB[k], 1e-6);
        EXPECT_NEAR(swapped.ratiosB[match], forward.ratiosA[k], 1e-6);
      }
    }
  }
}

TEST_F(SegmentPairs, KindsOfDifferentOrderOrEllipticPairsGiveIdenticalPointsBothWays) {
  // One kernel serves both orders of these, so the points come in one order, bit for bit.
  const std::pair<const Shape*, const Shape*> pairs[] = {
      {&m_shapes[0], &m_shapes[1]}, {&m_shapes[1], &m_shapes[2]}, {&m_shapes[2], &m_shapes[3]},
      {&m_shapes[0], &m_shapes[3]}, {&m_shapes[3], &m_others[3]}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a->name + " x " + b->name);
    const Answer forward = Intersect(a->segment.Get(), b->segment.Get());
    const Answer swapped = Intersect(b->segment.Get(), a->segment.Get());
    ASSERT_EQ(forward.count, swapped.count);
    EXPECT_EQ(forward.flags, swapped.flags);
    for (short k = 0; k < forward.count; ++k) {
      EXPECT_EQ(forward.points[k].X, swapped.points[k].X);
      EXPECT_EQ(forward.points[k].Y, swapped.points[k].Y);
      EXPECT_EQ(forward.ratiosA[k], swapped.ratiosB[k]);
      EXPECT_EQ(forward.ratiosB[k], swapped.ratiosA[k]);
    }
  }
}

TEST_F(SegmentPairs, CrossingLinesDisjointArcsAndParallelLines) {
  // The lines y = x and y = 2 - x cross at (1, 1). That is half of the first, which runs from x =
  // 0 to 2, but only a quarter of the second, which runs from 0 to 4, so swapped ratio arrays
  // would show.
  Shape a = MakeLine("a", {0, 0}, {2, 2});
  Shape b = MakeLine("b", {0, 2}, {4, -2});
  Answer r = Intersect(a.segment.Get(), b.segment.Get());
  EXPECT_EQ(r.hr, S_OK);
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.points[0].X, 1, 1e-12);
  EXPECT_NEAR(r.points[0].Y, 1, 1e-12);
  EXPECT_NEAR(r.ratiosA[0], 0.5, 1e-12);
  EXPECT_NEAR(r.ratiosB[0], 0.25, 1e-12);
  r = Intersect(b.segment.Get(), a.segment.Get());
  EXPECT_NEAR(r.ratiosA[0], 0.25, 1e-12);
  EXPECT_NEAR(r.ratiosB[0], 0.5, 1e-12);

  // Two half circles of radius 1 whose centers are 5 apart can't touch. Finding nothing is S_FALSE
  // with a count of 0, not an error.
  Shape c = MakeArc("c", {0, 0}, 1, 0, kPi);
  Shape d = MakeArc("d", {5, 0}, 1, 0, kPi);
  r = Intersect(c.segment.Get(), d.segment.Get());
  EXPECT_EQ(r.hr, S_FALSE);
  EXPECT_EQ(r.count, 0);

  // Runs parallel to the first line, one unit above it, so there is no single crossing to compute.
  Shape e = MakeLine("e", {0, 1}, {2, 3});
  r = Intersect(a.segment.Get(), e.segment.Get());
  EXPECT_EQ(r.hr, S_FALSE);
  EXPECT_EQ(r.count, 0);
}

TEST_F(SegmentPairs, ALineThroughACircleMeetsItTwice) {
  Shape circle = MakeArc("circle", {0, 0}, 1, 0, 2 * kPi);
  Shape line = MakeLine("line", {-2, 0.5}, {2, 0.5});
  for (const bool lineFirst : {true, false}) {
    SCOPED_TRACE(lineFirst ? "line first" : "circle first");
    const Answer r = lineFirst ? Intersect(line.segment.Get(), circle.segment.Get())
                               : Intersect(circle.segment.Get(), line.segment.Get());
    EXPECT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.count, 2);
    for (short k = 0; k < 2; ++k) {
      // At y = 0.5 the unit circle has x = +0.866 and -0.866. The absolute value leaves open which
      // of the two comes first.
      EXPECT_NEAR(std::fabs(r.points[k].X), std::sqrt(0.75), 1e-9);
      EXPECT_NEAR(r.points[k].Y, 0.5, 1e-9);
      const double alongLine = lineFirst ? r.ratiosA[k] : r.ratiosB[k];
      // The line runs from x = -2 to 2, so its ratio is (x + 2) / 4, about 0.717 and 0.283 here.
      // It has to be read from the array on the line's side of the call.
      EXPECT_NEAR(alongLine, (r.points[k].X + 2) / 4, 1e-9);
    }
  }
}

TEST_F(SegmentPairs, EmptySegmentsMeetNothingWithSuccess) {
  // The cast chooses the constructor that takes a spatial reference; a line made this way has no
  // ends yet and is empty.
  auto* emptyLine = new KOVA::Line(static_cast<ISpatialReference*>(nullptr));
  ComPtr<ISegment> empty;
  empty.Attach(emptyLine->AsSegment());
  for (const Shape& s : m_shapes) {
    SCOPED_TRACE(s.name);
    for (const bool emptyFirst : {true, false}) {
      const Answer r = emptyFirst ? Intersect(empty.Get(), s.segment.Get()) : Intersect(s.segment.Get(), empty.Get());
      // S_OK with nothing found marks an empty operand, in contrast to the S_FALSE given when two
      // real segments don't meet.
      EXPECT_EQ(r.hr, S_OK);
      EXPECT_EQ(r.count, 0);
      EXPECT_EQ(r.flags, 0);
    }
  }
  // The second variant hands empty segments to the kernel, which finds nothing.
  short count = kUntouchedCount;
  LONG flags = -1;
  // Starts as true so that the false expected below has to come from the call. The arrays for
  // points and ratios may be null here, as there is nothing to write.
  bool overlap = true;
  EXPECT_EQ(SegmentPairDispatch::s_IntersectSegments2(empty.Get(), kovaNoExtension, m_shapes[0].segment.Get(),
                                                      kovaNoExtension, &count, nullptr, nullptr, nullptr, &flags,
                                                      &overlap),
            S_FALSE);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(overlap);
}

TEST_F(SegmentPairs, ABezierCurveExtendedAlongItselfIsRefusedWithNothingWritten) {
  const Shape& line = m_shapes[0];
  const Shape& arc = m_shapes[1];
  const Shape& curve = m_shapes[2];
  const Shape& other = m_others[2];
  const Shape& elliptic = m_shapes[3];
  // Extensions are kept as plain ULONG so that a row can write 0 for none; Intersect casts them to
  // the enumeration.
  struct Case {
    const Shape* a;
    ULONG extA;
    const Shape* b;
    ULONG extB;
  };
  // In every row a Bezier curve carries an embedded extension, at one end or both, in first or
  // second place and against each of the four kinds. An arc's own embedded extension, as in the
  // third row, is not what causes the refusal.
  const Case cases[] = {
      {&curve, kovaExtendEmbeddedAtFrom, &line, 0}, {&line, 0, &curve, kovaExtendEmbeddedAtTo},
      {&arc, kovaExtendEmbedded, &curve, kovaExtendEmbeddedAtTo}, {&curve, kovaExtendEmbeddedAtTo, &arc, 0},
      {&curve, 0, &other, kovaExtendEmbeddedAtFrom}, {&curve, kovaExtendEmbeddedAtTo, &other, 0},
      {&elliptic, 0, &curve, kovaExtendEmbeddedAtFrom}, {&curve, kovaExtendEmbedded, &elliptic, kovaExtendEmbedded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a->name + " x " + c.b->name);
    const Answer r = Intersect(c.a->segment.Get(), c.b->segment.Get(), c.extA, c.extB);
    EXPECT_EQ(r.hr, VX_E_CURVE_NOT_EXTENSIBLE);
    // The refusal comes before any output is touched, so count and flags still have the start
    // values of Answer.
    EXPECT_EQ(r.count, kUntouchedCount);
    EXPECT_EQ(r.flags, -1);
  }
  // Extension along the tangents is allowed.
  EXPECT_EQ(Intersect(curve.segment.Get(), line.segment.Get(), kovaExtendTangents, 0).hr, S_OK);
}

TEST_F(SegmentPairs, RefusalsOfObjectsTheKernelsCannotRead) {
  // A fake that reports a type which none of the kernels handles. The second fake reports a
  // circular arc but isn't one of the library's objects, so its value can't be read, and that is a
  // different error.
  auto polyline = vxtest::segments::MakeSegment({0, 0}, {1, 1});
  polyline->type = kovaGeometryPolyline;
  auto foreignArc = vxtest::segments::MakeSegment({0, 0}, {1, 1});
  foreignArc->type = kovaGeometryCircularArc;
  foreignArc->ours = false;
  ISegment* line = m_shapes[0].segment.Get();
  short count = kUntouchedCount;
  bool overlap = false;
  // Each unreadable object is tried on both sides, because the dispatcher has to examine both
  // operands.
  for (const bool first : {true, false}) {
    ISegment* p = polyline->Seg();
    EXPECT_EQ(Intersect(first ? p : line, first ? line : p).hr, E_NOTIMPL);
    EXPECT_EQ(SegmentPairDispatch::s_IntersectSegments2(first ? p : line, kovaNoExtension, first ? line : p,
                                                        kovaNoExtension, &count, nullptr, nullptr, nullptr, nullptr,
                                                        &overlap),
              E_NOTIMPL);
    ISegment* f = foreignArc->Seg();
    EXPECT_EQ(Intersect(first ? f : line, first ? line : f).hr, E_INVALIDARG);
    // Serves as a marker: the refusal has to leave it in place.
    SegmentOrderEnum order = KOVA::SegmentStartsAtEnd;
    EXPECT_EQ(SegmentPairDispatch::s_OrderSegmentsYMonotonic(static_cast<ITopologicalSegment*>(first ? p : line),
                                                             static_cast<ITopologicalSegment*>(first ? line : p),
                                                             &order),
              E_NOTIMPL);
    EXPECT_EQ(order, KOVA::SegmentStartsAtEnd);
  }
  EXPECT_EQ(count, kUntouchedCount);
  // A line of another library is read through its interfaces and meets as ours does.
  auto foreignLine = vxtest::segments::MakeSegment({-0.3, -3}, {0.2, 3});
  foreignLine->ours = false;
  const Answer theirs = Intersect(line, foreignLine->Seg());
  const Answer ours = Intersect(line, m_others[0].segment.Get());
  ASSERT_EQ(theirs.hr, S_OK);
  ASSERT_EQ(theirs.count, ours.count);
  EXPECT_EQ(theirs.points[0].X, ours.points[0].X);
  EXPECT_EQ(theirs.points[0].Y, ours.points[0].Y);
}

TEST_F(SegmentPairs, AThrowingKernelAnswersFailAndTheToleranceComesBack) {
  // With a limit of 0, the kernel for two Bezier curves gives up by throwing. The call hands back
  // the former limit, which is restored before any check, because the setting is shared with the
  // tests that follow.
  const LONG saved = KOVA::BezierCurveImpl::s_SetRecursionPointLimitForTests(0);
  const Answer r = Intersect(m_shapes[2].segment.Get(), m_others[2].segment.Get());
  KOVA::BezierCurveImpl::s_SetRecursionPointLimitForTests(saved);
  // The exception must not cross the dispatcher; the caller sees only E_FAIL.
  EXPECT_EQ(r.hr, E_FAIL);
  // The tolerance chosen in SetUp must be in force again even though the kernel was left by an
  // exception.
  EXPECT_EQ(m_globals->xyTolerance, 1e-8);
  EXPECT_TRUE(m_globals->xyToleranceSet);
}

TEST_F(SegmentPairs, TheToleranceInForceDecidesAndNoneGivesThePairsOwn) {
  // The second line stops 0.005 short of the first.
  Shape a = MakeLine("a", {0, 0}, {1, 0});
  Shape b = MakeLine("b", {0.5, 0.005}, {0.5, 1});
  // The gap of 0.005 lies within 0.01, so the lines meet. Once the setting is taken away, the pair
  // uses a tolerance of its own, which is smaller than the gap, and the same lines miss each
  // other.
  SetTolerance(0.01);
  EXPECT_EQ(Intersect(a.segment.Get(), b.segment.Get()).hr, S_OK);
  EXPECT_EQ(m_globals->xyTolerance, 0.01);
  SetTolerance(vxtest::kernel::kNone);
  EXPECT_EQ(Intersect(a.segment.Get(), b.segment.Get()).hr, S_FALSE);
  // The tolerance used for the pair must not stay behind as a setting for later calls.
  EXPECT_FALSE(m_globals->xyToleranceSet);
}

// ---- order across a sweep -------------------------------------------------------------------

SegmentOrderEnum Order(const Shape& a, const Shape& b) {
  // An arbitrary start value that none of the expected orders uses, so a call that returns S_OK
  // without writing the order would be noticed.
  SegmentOrderEnum order = static_cast<SegmentOrderEnum>(99);
  ComPtr<ITopologicalSegment> ta, tb;
  EXPECT_EQ(ta.QueryFrom(a.segment.Get()), S_OK);
  EXPECT_EQ(tb.QueryFrom(b.segment.Get()), S_OK);
  EXPECT_EQ(SegmentPairDispatch::s_OrderSegmentsYMonotonic(ta.Get(), tb.Get(), &order), S_OK);
  // The value kernels agree.
  EXPECT_EQ(KOVA::g_OrderSegmentsYMonotonic(a.value, b.value), order);
  return order;
}

struct OrderCase {
  const char* name;
  // Held by value, so the references inside keep the segments alive as long as the table.
  Shape first, second;
  SegmentOrderEnum order;          // first against second
  SegmentOrderEnum swappedOrder;   // second against first
};

class SegmentOrder : public vxtest::kernel::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    SetTolerance(1e-6);
  }
};

TEST_F(SegmentOrder, EveryKernelTellsAboveAndBelowBothWays) {
  // Pieces run left to right. The lower elliptic quarter from (0, 0) with a horizontal start
  // tangent, bending up (curvature 1/4); the circle of that curvature through the same start.
  const auto quarter = [](const char* name) {
    // Semi-axes 2 and 1 around (0, 1): the piece starts at the lowest point (0, 0) and ends at (2,
    // 1). The curvature at the start is 1 / 2², the 1/4 that the circle of radius 4 matches.
    return MakeElliptic(name, {0, 1}, 2, 0.5, -kPi / 2, kPi / 2, 0);
  };
  // The general rows need one stage more each time. An elliptic arc starting vertically is told
  // from a flat line by the tangents. The quarter shares the line's tangent, so the curvature 1/4
  // against 0 decides. Against the circle of radius 4 both agree, and only the far ends at x = 2
  // differ: the ellipse is at 1, the circle at about 0.536. Two equal quarters leave nothing to
  // decide.
  const OrderCase cases[] = {
      {"lines from a common start", MakeLine("up", {0, 0}, {1, 1}), MakeLine("down", {0, 0}, {1, -1}),
       KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"line and arc from a common start", MakeLine("flat", {0, 0}, {3, 0}),
       MakeArc("arc dipping", {1, 1}, std::sqrt(2.0), -3 * kPi / 4, kPi / 2), KOVA::SegmentAbove,
       KOVA::SegmentBelow},
      {"line and Bezier curve from a common start", MakeLine("flat", {0, 0}, {3, 0}),
       MakeBezier("rising", {0, 0}, {1, 1}, {2, 1}, {3, 0.5}), KOVA::SegmentBelow, KOVA::SegmentAbove},
      {"arcs from a common start", MakeArc("flatter", {1, 2}, std::sqrt(5.0), -kPi / 2 - std::atan(0.5),
                                           2 * std::atan(0.5)),
       MakeArc("steeper", {1, 1}, std::sqrt(2.0), -3 * kPi / 4, kPi / 4), KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"Bezier curves from a common start", MakeBezier("upper", {0, 0}, {1, 2}, {2, 2}, {3, 1}),
       MakeBezier("lower", {0, 0}, {1, 0.5}, {2, 0.5}, {3, -0.5}), KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"general, an arc and a Bezier curve", MakeArc("arc dipping", {1, 1}, std::sqrt(2.0), -3 * kPi / 4, kPi / 2),
       MakeBezier("rising", {0, 0}, {1, 1}, {2, 1}, {3, 0.5}), KOVA::SegmentBelow, KOVA::SegmentAbove},
      {"general, tangents: an elliptic arc leaving upward", MakeElliptic("steep", {2, 0}, 2, 0.5, kPi, -kPi / 2, 0),
       MakeLine("flat", {0, 0}, {2, 0}), KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"general, curvatures: the arc bends up from the line's direction", quarter("quarter"),
       MakeLine("flat", {0, 0}, {2, 0}), KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"general, far ends: one start curvature, the ellipse ends higher", quarter("quarter"),
       MakeArc("osculating", {0, 4}, 4, -kPi / 2, std::asin(0.5)), KOVA::SegmentAbove, KOVA::SegmentBelow},
      {"general, coincident", quarter("quarter"), quarter("again"), KOVA::SegmentUndecided, KOVA::SegmentUndecided},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Order(c.first, c.second), c.order);
    // Swapping must turn above into below, while a coincident pair stays undecided both ways.
    EXPECT_EQ(Order(c.second, c.first), c.swappedOrder);
  }
}

TEST_F(SegmentOrder, AStartOnTheOthersEndIsMinusTwoExceptForTwoLines) {
  // Ends at (0, 0), exactly where each of the three curves and the later line start.
  const Shape line = MakeLine("before", {-2, 0}, {0, 0});
  const Shape after[] = {
      MakeArc("arc", {1, 1}, std::sqrt(2.0), -3 * kPi / 4, kPi / 2),
      MakeBezier("bezier", {0, 0}, {1, 1}, {2, 1}, {3, 0}),
      MakeElliptic("elliptic", {0, 1}, 2, 0.5, -kPi / 2, kPi / 2, 0),
  };
  for (const Shape& s : after) {
    SCOPED_TRACE(s.name);
    // The operand that starts at the other's end is passed first; the answer describes the first
    // against the second.
    EXPECT_EQ(Order(s, line), KOVA::SegmentStartsAtEnd);
  }
  // Two lines: the line comparison alone decides.
  const Shape next = MakeLine("next", {0, 0}, {2, 1});
  // No fixed order is written here: the dispatcher must return whatever the plain comparison of
  // the four ends gives, with the ends of the first operand first.
  EXPECT_EQ(Order(next, line),
            KOVA::Vector2D::CompareYMonotonicSegments({0, 0}, {2, 1}, {-2, 0}, {0, 0}, nullptr));
}

TEST_F(SegmentOrder, TheTurnDirectionIsTheSegmentsOwnRule) {
  const Shape a = MakeLine("a", {0, 0}, {1, 0});
  const Shape b = MakeLine("b", {1, 0}, {1, 1});
  const Shape curve = MakeBezier("curve", {1, 0}, {2, 1}, {3, 1}, {4, 0});
  LONG direction = 0;
  EXPECT_EQ(SegmentPairDispatch::s_ReturnTurnDirection(a.segment.Get(), b.segment.Get(), &direction), S_OK);
  // The first line heads along positive X and the second leaves its end along positive Y, a left
  // turn. With a Bezier curve as the second segment the rule has no answer and returns E_NOTIMPL.
  EXPECT_EQ(direction, kovaTurnLeft);
  EXPECT_EQ(SegmentPairDispatch::s_ReturnTurnDirection(a.segment.Get(), curve.segment.Get(), &direction), E_NOTIMPL);
  EXPECT_EQ(SegmentPairDispatch::s_ReturnTurnDirection(a.segment.Get(), nullptr, &direction), E_POINTER);
}

TEST(SegmentSplitValues, ArcAndEllipticPiecesRunLeftToRightAndJoin) {
  // The full turn starts at 0.3, which is neither the leftmost nor the rightmost point. Cutting at
  // kPi and 2 * kPi therefore leaves three pieces: 0.3 to kPi, kPi to 2 * kPi, and the last 0.3.
  KOVA::ArcImpl circle({0, 0}, 1, 0.3, 2 * kPi);
  KOVA::ArcImpl arcs[KOVA::ArcImpl::c_YMonotonicRoom];
  bool turned[3] = {};
  // One more than the pieces, since three pieces have four bounds. The first is exactly 0 and the
  // last exactly 1, so the pieces cover the whole arc.
  double bounds[4];
  const int n = circle.SplitYMonotonic(arcs, turned, bounds);
  ASSERT_EQ(n, 3);
  // The first piece goes from x of about 0.955 to -1 in the circle's own direction, so it must
  // have been turned round to pass.
  for (int i = 0; i < n; ++i) EXPECT_LE(arcs[i].m_from.X, arcs[i].m_to.X) << i;
  EXPECT_EQ(bounds[0], 0);
  EXPECT_EQ(bounds[n], 1);

  KOVA::EllipticArcImpl ellipse;
  // The values are set by angles on an empty object, and the result is asserted because splitting
  // needs a valid ellipse.
  ASSERT_TRUE(ellipse.PutCoordsByAngle(true, {0, 0}, 0.3, 2 * kPi, 0.4, 2, 0.5, true));
  KOVA::EllipticArcImpl pieces[KOVA::EllipticArcImpl::c_YMonotonicRoom];
  const LONG m = ellipse.SplitYMonotonic(pieces, turned);
  ASSERT_EQ(m, 3);
  for (LONG i = 0; i < m; ++i) EXPECT_LE(pieces[i].m_from.X, pieces[i].m_to.X) << i;
}

}  // namespace
