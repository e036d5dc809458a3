// The ring's area, centroid, closing, closedness, closing-vertex updates, wrapped ranges and
// interior point; numerics against closed forms and GEOS on the same coordinates.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"
#include "vexa/results.h"

using namespace KOVA;

namespace {

constexpr double c_Pi = 3.14159265358979323846;

// A ring the test can give segments of any kind and whose cache bits it can read.
class TestRing : public Ring {
 public:
  TestRing() : Ring(static_cast<IUnknown*>(nullptr)) {}
  void Append(ISegment* s) {  // takes the caller's reference
    AppendSegment(s);
    s->Release();
    // The segments have changed, so a cached area, centroid or label must not survive the append.
    InvalThis(geometryInvalAll);
  }
  // Lets a test tell a value kept in the cache from one computed again, by way of bits such as
  // c_AreaValid.
  uint16_t Flags() const { return m_flags; }
};

// One reference to a TestRing, released at the end.
struct RingHolder {
  TestRing* ring = new TestRing();
  RingHolder() = default;
  // Joins the points in order with lines, n points giving n - 1 segments, and adds no closing
  // line: a list whose ends differ stays an open ring.
  explicit RingHolder(const std::vector<WKSPoint>& points) {
    EXPECT_EQ(ring->BuildLines(static_cast<LONG>(points.size()), points.data(), nullptr, nullptr, nullptr, 0, nullptr),
              S_OK);
  }
  // A copy would release the same single reference a second time.
  RingHolder(const RingHolder&) = delete;
  RingHolder& operator=(const RingHolder&) = delete;
  ~RingHolder() { static_cast<IRing2*>(ring)->Release(); }
  TestRing* operator->() const { return ring; }
};

// An XY tolerance in force for the object's life.
struct RingTolerance {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ToleranceScope* scope;
  explicit RingTolerance(double t) {
    // The tolerance is set before the scope is built on this spatial reference, so that the scope
    // puts this value in force.
    sr->xyTolerance = t;
    scope = new ToleranceScope(static_cast<ISpatialReference2*>(sr), true, 0);
  }
  RingTolerance(const RingTolerance&) = delete;
  RingTolerance& operator=(const RingTolerance&) = delete;
  ~RingTolerance() {
    // The scope goes first because it was built on the spatial reference released after it.
    delete scope;
    sr->Release();
  }
};

struct Centroid {
  double x, y;
};

// Gives NaN for both coordinates when the centroid is an empty point, which lets the tests tell
// "none" from a centroid at the origin. The point lives on the stack, so the ring must not hold on
// to it after the call.
Centroid CentroidOf(Ring* ring) {
  Point p(static_cast<IUnknown*>(nullptr));
  EXPECT_EQ(static_cast<IArea*>(ring)->QueryCentroid(&p), S_OK);
  Centroid c{NAN, NAN};
  VARIANT_BOOL empty = VARIANT_FALSE;
  p.get_IsEmpty(&empty);
  if (!empty) p.QueryCoords(&c.x, &c.y);
  return c;
}

double AreaOf(Ring* ring) {
  // Starts as NaN, so an area that was never written fails every comparison.
  double a = NAN;
  EXPECT_EQ(ring->get_Area(&a), S_OK);
  return a;
}

// GEOS's area, orientation and centroid of the polygon bounded by the points, closed by the
// chord from the last to the first where they differ.
struct GeosRing {
  // GEOS reports area without a sign, so orientation is kept separately; the tests compare it with
  // the sign of the ring's area.
  double area = NAN, cx = NAN, cy = NAN;
  bool clockwise = false;
  explicit GeosRing(std::vector<WKSPoint> points) {
    // Needs at least one point. The ends are compared exactly, and the list is a copy, so the
    // caller's points stay open.
    if (points.front().X != points.back().X || points.front().Y != points.back().Y) points.push_back(points.front());
    const vxtest::Context h;
    GEOSCoordSequence* seq = vxtest::Sequence(h, points);
    char ccw = 0;
    // Orientation is read before the sequence goes into the ring, since a GEOS ring takes
    // ownership of its sequence.
    GEOSCoordSeq_isCCW_r(h, seq, &ccw);
    clockwise = !ccw;
    const vxtest::Geom polygon(h, vxtest::Polygon(h, vxtest::Ring(h, seq)));
    GEOSArea_r(h, polygon, &area);
    const vxtest::Geom centroid(h, GEOSGetCentroid_r(h, polygon));
    GEOSGeomGetX_r(h, centroid, &cx);
    GEOSGeomGetY_r(h, centroid, &cy);
  }
};

// A star of n vertices around (cx, cy), radii between 0.5 r and r, clockwise.
std::vector<WKSPoint> Star(int n, double cx, double cy, double r, unsigned seed) {
  // The fixed seed makes the star the same in each run.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> radius(0.5 * r, r);
  std::vector<WKSPoint> points;
  for (int i = 0; i < n; ++i) {
    // The angle falls as i grows, which makes the star clockwise: for n = 4 the angles are 0, -90,
    // -180 and -270 degrees. Steady turning about one centre also keeps the edges from crossing.
    double a = -2.0 * c_Pi * i / n;
    double q = radius(gen);
    points.push_back({cx + q * std::cos(a), cy + q * std::sin(a)});
  }
  // Copies the first vertex rather than computing the angle of a full turn, whose rounding would
  // leave a small gap. The list therefore has n + 1 points.
  points.push_back(points.front());
  return points;
}

// A circular arc with one reference, the caller's.
ISegment* NewArc(WKSPoint center, double radius, double fromAngle, double centralAngle) {
  // A negative central angle runs clockwise: from angle pi with a sweep of -pi, a unit arc goes
  // from (-1, 0) over the top to (1, 0).
  return static_cast<ITopologicalSegment2*>(new Arc(center, radius, fromAngle, centralAngle, nullptr));
}

// Up the left side, along the top, down the right and back: 4 segments and 5 vertices, of which 0
// and 4 are the same place.
const std::vector<WKSPoint> c_ClockwiseSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

}  // namespace

// ---- Smallest-first sums ------------------------------------------------------------------

TEST(RingSmallestFirstSum, SmallTermsAddUpBeforeTheLargeOnes) {
  // In the given order 1e16 swallows each 1; smallest first they survive.
  std::vector<double> terms{1e16, 1.0, 1.0, -1e16};
  // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 twice and the last term leaves
  // 0. Smallest first, 1 + 1 = 2 is formed before the large terms, and 2 is then added without
  // loss.
  double naive = 0.0;
  for (double t : terms) naive += t;
  EXPECT_EQ(naive, 0.0);
  EXPECT_EQ(PathBase::SumSmallestFirst(terms.data(), static_cast<LONG>(terms.size())), 2.0);
}

TEST(RingSmallestFirstSum, EqualsTheSumOfAStableSortByMagnitude) {
  // Sizes on both sides of the insertion sort and of each digit width; equal magnitudes of
  // both signs, zeros, a far range of exponents. The stable comparison sort is the reference.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> exponent(-40, 40), pick(0, 9);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (LONG n : {0, 1, 5, 32, 33, 300, 19999, 20000, 70000}) {
    std::vector<double> terms(static_cast<size_t>(n));
    for (double& t : terms) {
      int k = pick(gen);
      // Four picks in ten give a zero or a half of either sign. Such ties matter: swapping 0.5 and
      // -0.5 can change how the running sum rounds, so the sort under test has to be stable.
      t = k == 0 ? 0.0 : k == 1 ? -0.0 : k == 2 ? 0.5 : k == 3 ? -0.5 : std::ldexp(mantissa(gen), exponent(gen));
    }
    std::vector<double> sorted = terms;
    std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    double want = 0.0;
    for (double t : sorted) want += t;
    // Exact equality is fair here because the same order of additions gives the same rounding. For
    // n = 0 both sums are 0.
    EXPECT_EQ(PathBase::SumSmallestFirst(terms.data(), n), want) << n;
  }
}

TEST(RingSmallestFirstSum, NaNAndOpposedInfinitiesGiveNaN) {
  // Infinity less infinity is NaN, and a NaN term has no place in an order by magnitude; neither
  // may be lost on the way through the sort.
  for (std::vector<double> terms : {std::vector<double>{1.0, NAN, 2.0}, std::vector<double>{INFINITY, 1.0, -INFINITY}}) {
    EXPECT_TRUE(std::isnan(PathBase::SumSmallestFirst(terms.data(), static_cast<LONG>(terms.size()))));
  }
}

TEST(RingSmallestFirstSum, RingLengthKeepsUnitSegmentsBesideAHugeOne) {
  // In path order 2^53 + 1 rounds back to 2^53 at every step; smallest first the four units
  // are kept.
  const double big = 9007199254740992.0;
  RingHolder ring({{0, 0}, {big, 0}, {big, 1}, {big, 2}, {big, 3}, {big, 4}});
  double length = 0.0;
  ASSERT_EQ(ring->get_Length(&length), S_OK);
  // Doubles just above 2^53 are 2 apart, so big + 4 can be held exactly and the test needs no
  // margin.
  EXPECT_EQ(length, big + 4.0);
}

// ---- Area and centroid --------------------------------------------------------------------

TEST(RingArea, AgreesWithGeosOnClosedAndChordClosedRings) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
  };
  std::vector<WKSPoint> open = Star(50, 3, -2, 10, 1);
  // Star(50) returns 51 points, the last equal to the first; 49 remain after the two removals.
  open.pop_back();
  open.pop_back();  // the chord replaces the last two edges
  const Case cases[] = {
      {"clockwise square", c_ClockwiseSquare},
      {"counter-clockwise triangle", {{0, 0}, {4, 0}, {0, 3}, {0, 0}}},
      {"open L closed by its chord", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}},
      {"open star", open},
      {"star far from the origin", Star(2000, 1e7, -3e6, 100, 2)},
      {"counter-clockwise concave", {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}, {0, 0}}},
  };
  for (const Case& c : cases) {
    RingHolder ring(c.points);
    GeosRing geos(c.points);
    double area = AreaOf(ring.ring);
    const double scale = std::fabs(geos.area);
    // The margin is relative to the area, which is hard on the star far from the origin. Products
    // of its raw coordinates are near 3e13, where doubles are about 0.004 apart, while the margin
    // is below 1e-7; the area has to be worked out from differences between nearby points.
    EXPECT_NEAR(std::fabs(area), geos.area, 1e-12 * scale) << c.name;
    // Clockwise rings have positive area, counter-clockwise rings negative.
    EXPECT_EQ(area > 0, geos.clockwise) << c.name;
    // The centroid from a fresh ring, and again after the area was cached first.
    for (bool areaFirst : {false, true}) {
      // A new ring each time, because the outer one already holds a cached area.
      RingHolder again(c.points);
      if (areaFirst) AreaOf(again.ring);
      Centroid ct = CentroidOf(again.ring);
      // The root of the area serves as a length for the ring's size. The second term of each
      // margin allows for rounding in a large centroid coordinate: 1e-5 where x is 1e7.
      const double extent = std::sqrt(scale);
      EXPECT_NEAR(ct.x, geos.cx, 1e-9 * extent + 1e-12 * std::fabs(geos.cx)) << c.name;
      EXPECT_NEAR(ct.y, geos.cy, 1e-9 * extent + 1e-12 * std::fabs(geos.cy)) << c.name;
      EXPECT_NEAR(AreaOf(again.ring), area, 1e-12 * scale) << c.name;
    }
  }
}

TEST(RingArea, ClockwiseUnitSquareIsExteriorWithPositiveArea) {
  RingHolder ring(c_ClockwiseSquare);
  EXPECT_EQ(AreaOf(ring.ring), 1.0);
  VARIANT_BOOL exterior = VARIANT_FALSE;
  EXPECT_EQ(ring->get_IsExterior(&exterior), S_OK);
  EXPECT_EQ(exterior, VARIANT_TRUE);
  Centroid c = CentroidOf(ring.ring);
  EXPECT_EQ(c.x, 0.5);
  EXPECT_EQ(c.y, 0.5);

  RingHolder reversed({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  EXPECT_EQ(AreaOf(reversed.ring), -1.0);
  // The answer comes twice, in the output and in the result: S_OK with true, S_FALSE with false.
  EXPECT_EQ(reversed->get_IsExterior(&exterior), S_FALSE);
  EXPECT_EQ(exterior, VARIANT_FALSE);
}

TEST(RingArea, ReversalNegatesTheCachedArea) {
  RingHolder ring(c_ClockwiseSquare);
  // Fills the area cache before the reversal, so that there is a cached value to negate.
  AreaOf(ring.ring);
  Centroid before = CentroidOf(ring.ring);
  HRESULT hr = ring->ReverseOrientation();
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  // The bit is still set, so the -1 that follows is the cached 1 with its sign turned rather than
  // a new sum.
  EXPECT_TRUE(ring->Flags() & Ring::c_AreaValid);
  EXPECT_EQ(AreaOf(ring.ring), -1.0);
  Centroid after = CentroidOf(ring.ring);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  VARIANT_BOOL exterior = VARIANT_TRUE;
  EXPECT_EQ(ring->get_IsExterior(&exterior), S_FALSE);
}

TEST(RingArea, MoveShiftsTheCachedCentroid) {
  RingHolder ring(c_ClockwiseSquare);
  CentroidOf(ring.ring);
  HRESULT hr = ring->Move(10, -20);
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  // The centroid is still marked valid after the move, so it was shifted along with the ring: 0.5
  // + 10 = 10.5 and 0.5 - 20 = -19.5.
  EXPECT_TRUE(ring->Flags() & Ring::c_CentroidValid);
  Centroid c = CentroidOf(ring.ring);
  EXPECT_EQ(c.x, 10.5);
  EXPECT_EQ(c.y, -19.5);
  EXPECT_EQ(AreaOf(ring.ring), 1.0);
}

TEST(RingArea, FullCircleComesFromTheArcCorrectionAlone) {
  struct Case {
    double centralAngle;
    double sign;  // clockwise is positive
  };
  for (Case c : {Case{-2 * c_Pi, 1.0}, Case{2 * c_Pi, -1.0}}) {
    RingHolder ring;
    // The arc starts and ends at the same point, so its chord has no length and the polygon of
    // chords has no area. The whole 9 pi has to come from the part between arc and chord.
    ring->Append(NewArc({5, -7}, 3.0, 0.0, c.centralAngle));
    EXPECT_NEAR(AreaOf(ring.ring), c.sign * c_Pi * 9.0, 1e-12 * 9 * c_Pi);
    // Asks a ring that has no cached area for its centroid.
    RingHolder fresh;
    fresh->Append(NewArc(WKSPoint{5, -7}, 3.0, 0.0, c.centralAngle));
    Centroid ct = CentroidOf(fresh.ring);
    EXPECT_NEAR(ct.x, 5.0, 1e-12);
    EXPECT_NEAR(ct.y, -7.0, 1e-12);
  }
}

TEST(RingArea, HalfDiscOfALineAndAnArc) {
  // Clockwise: up the diameter from (-1, 0) ... the arc over the top back from (1, 0).
  RingHolder ring;
  // The line runs from (1, 0) to (-1, 0) and the arc returns over the top, so the ring is
  // clockwise and its area positive.
  ring->Append(static_cast<ITopologicalSegment2*>(new Line(WKSPoint{1, 0}, WKSPoint{-1, 0}, nullptr)));
  ring->Append(NewArc(WKSPoint{0, 0}, 1.0, c_Pi, -c_Pi));
  EXPECT_NEAR(AreaOf(ring.ring), c_Pi / 2, 1e-12);
  Centroid c = CentroidOf(ring.ring);
  EXPECT_NEAR(c.x, 0.0, 1e-12);
  // The centroid of a half disc lies 4r / (3 pi) from the diameter, about 0.424 for r = 1.
  EXPECT_NEAR(c.y, 4.0 / (3.0 * c_Pi), 1e-12);
}

TEST(RingArea, DegenerateRingsHaveNoCentroidAndZeroArea) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    double cx, cy;  // NaN: the empty centroid
  };
  const Case cases[] = {
      {"empty", {}, NAN, NAN},
      {"one point", {{3, 4}}, 3, 4},
      {"there and back", {{0, 0}, {2, 2}, {0, 0}}, NAN, NAN},
      {"collinear", {{0, 0}, {1, 1}, {3, 3}, {0, 0}}, NAN, NAN},
  };
  // A ring with segments but no area has no centroid to give, while a single point is its own
  // centroid. None of these rings is exterior, since that takes a positive area.
  for (const Case& c : cases) {
    RingHolder ring(c.points);
    Centroid ct = CentroidOf(ring.ring);
    EXPECT_EQ(AreaOf(ring.ring), 0.0) << c.name;
    if (std::isnan(c.cx)) {
      EXPECT_TRUE(std::isnan(ct.x) && std::isnan(ct.y)) << c.name;
    } else {
      EXPECT_EQ(ct.x, c.cx) << c.name;
      EXPECT_EQ(ct.y, c.cy) << c.name;
    }
    VARIANT_BOOL exterior = VARIANT_TRUE, closed = VARIANT_FALSE;
    EXPECT_EQ(ring->get_IsExterior(&exterior), S_FALSE) << c.name;
    // With no segments there is no gap: the ring counts as closed and Close has nothing to do.
    if (c.points.size() <= 1) {
      EXPECT_EQ(ring->get_IsClosed(&closed), S_OK) << c.name;
      EXPECT_EQ(ring->Close(), S_OK) << c.name;
    }
  }
  // Starts as a junk pointer, so the call must overwrite it without using it. An empty ring
  // answers with an empty point the caller has to release, not with null.
  IPoint* p = reinterpret_cast<IPoint*>(1);
  RingHolder empty;
  EXPECT_EQ(empty->get_Centroid(&p), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  p->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  p->Release();
}

TEST(RingArea, InvalidationKeepsTheAreaOnlyForAttributeChanges) {
  struct Case {
    geometryInvalWhatEnum what;
    bool areaKept;
  };
  for (Case c : {Case{geometryInvalAttributes, true}, Case{geometryInvalEnvelope, false},
                 Case{geometryInvalGeometry, false}, Case{geometryInvalAll, false}}) {
    RingHolder ring(c_ClockwiseSquare);
    CentroidOf(ring.ring);
    double area = 0.0;
    // Asked for separately so that the area bit is set before the invalidation.
    ASSERT_EQ(ring->get_Area(&area), S_OK);  // the centroid leaves the area cache alone
    ASSERT_TRUE(ring->Flags() & Ring::c_AreaValid);
    ring->InvalThis(c.what);
    EXPECT_EQ((ring->Flags() & Ring::c_AreaValid) != 0, c.areaKept) << c.what;
    // The centroid and label bits go for each kind of change, attribute changes included.
    EXPECT_FALSE(ring->Flags() & (Ring::c_CentroidValid | Ring::c_LabelValid)) << c.what;
  }
}

TEST(RingArea, NullOutPointersAreRefused) {
  // A valid ring with valid indexes and ranges, so the null pointer is the one thing left to
  // refuse.
  RingHolder ring(c_ClockwiseSquare);
  EXPECT_EQ(ring->get_Area(nullptr), E_POINTER);
  EXPECT_EQ(ring->get_IsExterior(nullptr), E_POINTER);
  EXPECT_EQ(ring->get_Centroid(nullptr), E_POINTER);
  EXPECT_EQ(ring->QueryCentroid(nullptr), E_POINTER);
  EXPECT_EQ(ring->get_IsClosed(nullptr), E_POINTER);
  EXPECT_EQ(ring->QueryInnerRingPoint(VARIANT_TRUE, nullptr), E_POINTER);
  EXPECT_EQ(ring->GetSubcurveEx(0, 1, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(ring->UpdatePoint(0, nullptr), E_POINTER);
  EXPECT_EQ(ring->QueryPoints(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(ring->Assign(nullptr), E_POINTER);
}

// ---- Closing and closedness ---------------------------------------------------------------

TEST(RingClosing, GapAgainstTheToleranceInForce) {
  // The gap's measure is |dx| + |dy|: 0.25 + 0.5.
  struct Case {
    double tolerance;
    HRESULT closed;
  };
  // The limit itself still closes the ring, and the next double below it does not. A straight-line
  // distance would be about 0.56 and would close the ring in that second case too.
  for (Case c : {Case{0.75, S_OK}, Case{std::nextafter(0.75, 0.0), S_FALSE}, Case{1.0, S_OK}}) {
    RingTolerance tolerance(c.tolerance);
    RingHolder ring({{0, 0}, {0, 10}, {10, 10}, {0.25, 0.5}});
    VARIANT_BOOL closed = VARIANT_FALSE;
    EXPECT_EQ(ring->get_IsClosed(&closed), c.closed) << c.tolerance;
    EXPECT_EQ(closed, c.closed == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    // Asking must leave the tolerance in force as it was.
    EXPECT_EQ(GetGlobals()->xyTolerance, c.tolerance);
  }
}

TEST(RingClosing, WithoutAToleranceTheDefaultGridDecidesAndTheThreadStateComesBack) {
  // A tolerance left on the thread by an earlier test would decide the answers below, so the test
  // stops here if there is one.
  ASSERT_FALSE(GetGlobals()->xyToleranceSet);
  // A gap of 1e-13 counts as closed without any tolerance set, and the gap of 0.5 in the other
  // ring does not.
  RingHolder closed({{0, 0}, {0, 10}, {10, 10}, {1e-13, 0}});
  RingHolder open({{0, 0}, {0, 10}, {10, 10}, {0.5, 0}});
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(closed->get_IsClosed(&answer), S_OK);
  EXPECT_EQ(open->get_IsClosed(&answer), S_FALSE);
  EXPECT_FALSE(GetGlobals()->xyToleranceSet);
}

TEST(RingClosing, InsideAToleranceCloseMovesTheFirstVertex) {
  RingTolerance tolerance(0.1);
  RingHolder ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.01, 0.02}});
  // Fills the area cache, so the last check can see that Close drops it.
  AreaOf(ring.ring);
  EXPECT_EQ(ring->Close(), S_OK);
  LONG n = 0;
  ring->get_SegmentCount(&n);
  // The gap measures 0.01 + 0.02 = 0.03, within 0.1. No line is added: the five points still give
  // four segments, and the first vertex moves onto the last.
  EXPECT_EQ(n, 4);
  WKSPoint start;
  ring->SegmentAt(0)->QueryWKSFromPoint(&start);
  EXPECT_EQ(start.X, 0.01);
  EXPECT_EQ(start.Y, 0.02);
  EXPECT_FALSE(ring->Flags() & Ring::c_AreaValid);
}

TEST(RingClosing, OutsideAToleranceCloseAppendsALineEvenForATinyGap) {
  RingHolder ring({{0, 0}, {0, 10}, {10, 10}, {1e-9, 0}});
  HRESULT hr = ring->Close();
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  LONG n = 0;
  ring->get_SegmentCount(&n);
  // Four points gave three lines, and Close adds the fourth from the last vertex back to the
  // first; neither vertex moves.
  ASSERT_EQ(n, 4);
  WKSPoint from, to;
  ring->SegmentAt(3)->QueryWKSFromPoint(&from);
  ring->SegmentAt(3)->QueryWKSToPoint(&to);
  EXPECT_EQ(from.X, 1e-9);
  EXPECT_EQ(to.X, 0.0);
}

// ---- The closing vertex and wrapped ranges ------------------------------------------------

TEST(RingVertices, UpdatePointMovesTheClosingVertexAsOne) {
  // Indexes 0, 4 and -1 all mean the vertex where the ring closes, so each must change the start
  // of the first segment and the end of the last. Index 2 is an ordinary vertex shared by segments
  // 1 and 2.
  struct Case {
    LONG index;
    std::vector<WKSPoint> want;  // the vertices after the update
  };
  const Case cases[] = {
      {0, {{5, 5}, {0, 1}, {1, 1}, {1, 0}, {5, 5}}},
      {4, {{5, 5}, {0, 1}, {1, 1}, {1, 0}, {5, 5}}},
      {-1, {{5, 5}, {0, 1}, {1, 1}, {1, 0}, {5, 5}}},
      {2, {{0, 0}, {0, 1}, {5, 5}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    RingHolder ring(c_ClockwiseSquare);
    AreaOf(ring.ring);
    Point p(static_cast<IUnknown*>(nullptr));
    p.PutCoords(5, 5);
    ASSERT_EQ(ring->UpdatePoint(c.index, &p), S_OK) << c.index;
    // Both ends of each segment are read, so an update that moved one neighbour and not the other
    // would show as a break.
    for (LONG i = 0; i < 4; ++i) {
      WKSPoint from, to;
      ring->SegmentAt(i)->QueryWKSFromPoint(&from);
      ring->SegmentAt(i)->QueryWKSToPoint(&to);
      EXPECT_EQ(from.X, c.want[i].X) << c.index << " " << i;
      EXPECT_EQ(from.Y, c.want[i].Y) << c.index << " " << i;
      EXPECT_EQ(to.X, c.want[i + 1].X) << c.index << " " << i;
      EXPECT_EQ(to.Y, c.want[i + 1].Y) << c.index << " " << i;
    }
    EXPECT_FALSE(ring->Flags() & Ring::c_AreaValid);
  }
}

TEST(RingVertices, UpdatePointOnOneSegmentMovesBothEndsAndRefusesOutsideIndexes) {
  RingHolder circle;
  circle->Append(NewArc(WKSPoint{0, 0}, 1.0, 0.0, -2 * c_Pi));
  Point p(static_cast<IUnknown*>(nullptr));
  p.PutCoords(0, 2);
  // The ring is one full arc, with vertices 0 and 1 at the same place. Updating the end must take
  // the start along, or the ring would open.
  ASSERT_EQ(circle->UpdatePoint(1, &p), S_OK);
  WKSPoint from, to;
  circle->SegmentAt(0)->QueryWKSFromPoint(&from);
  circle->SegmentAt(0)->QueryWKSToPoint(&to);
  EXPECT_NEAR(from.Y, 2.0, 1e-12);
  EXPECT_NEAR(to.Y, 2.0, 1e-12);

  struct Case {
    std::vector<WKSPoint> points;
    LONG index;
  };
  // The square has vertices 0 to 4, so 5 is past the end and -2 is below the one negative index
  // accepted. On a ring of a single point even -1 is refused; only 0 will do.
  const Case refused[] = {{c_ClockwiseSquare, 5}, {c_ClockwiseSquare, -2}, {{}, 0}, {{{1, 1}}, 1}, {{{1, 1}}, -1}};
  for (const Case& c : refused) {
    RingHolder ring(c.points);
    EXPECT_EQ(ring->UpdatePoint(c.index, &p), VX_E_INDEX_OUT_OF_RANGE) << c.index;
  }
  RingHolder one({{1, 1}});
  ASSERT_EQ(one->UpdatePoint(0, &p), S_OK);
  // The centroid of a one-point ring is that point, which makes it a way to read the update back.
  Centroid c = CentroidOf(one.ring);
  EXPECT_EQ(c.x, 0.0);
  EXPECT_EQ(c.y, 2.0);
}

TEST(RingVertices, WrappedRangesRunOnFromTheStart) {
  RingHolder ring(c_ClockwiseSquare);
  WKSPoint points[3];
  HRESULT hr = ring->QueryWKSPoints(3, 3, points);
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  // Vertex 3, then the closing vertex, then vertex 1. The closing vertex is stored at both ends
  // but is read once in a wrapped range.
  const WKSPoint want[3] = {{1, 0}, {0, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].X, want[i].X) << i;
    EXPECT_EQ(points[i].Y, want[i].Y) << i;
  }
  ISegment* segments[2] = {};
  ASSERT_EQ(ring->QuerySegments(3, 2, segments), S_OK);
  EXPECT_EQ(segments[0], ring->SegmentAt(3));
  EXPECT_EQ(segments[1], ring->SegmentAt(0));
  // QuerySegments hands out a reference for each segment, and the caller gives it back.
  for (ISegment* s : segments) s->Release();
}

TEST(RingVertices, WrappedRangesThatCannotFitAreRefusedBeforeAnyChange) {
  // Ranges past the closing vertex that start outside the ring, or removals that would come
  // round past their own start.
  struct Case {
    const char* name;
    LONG from, count;
    bool queryRefused;  // a query may read the same vertex twice
  };
  // The square has four distinct vertices. Removing 5 from vertex 3 would come round past 3 again,
  // and 2 + 0x7FFFFFFF does not fit in 32 bits, so a range check that simply adds the two would go
  // wrong.
  const Case cases[] = {{"start past the end", 6, 2, true}, {"negative start", -3, 9, true},
                        {"overlapping removal", 3, 5, false}, {"huge count", 2, 0x7FFFFFFF, false}};
  for (const Case& c : cases) {
    RingHolder ring(c_ClockwiseSquare);
    WKSPoint points[8];
    if (c.queryRefused) {
      EXPECT_EQ(ring->QueryWKSPoints(c.from, c.count, points), VX_E_INDEX_OUT_OF_RANGE) << c.name;
    }
    EXPECT_EQ(ring->RemovePoints(c.from, c.count), VX_E_INDEX_OUT_OF_RANGE) << c.name;
    EXPECT_EQ(ring->RemoveSegments(c.from, c.count, VARIANT_TRUE), VX_E_INDEX_OUT_OF_RANGE) << c.name;
    LONG n = 0;
    ring->get_SegmentCount(&n);
    // Still four segments after both refused removals: the range is checked before anything is
    // taken out.
    EXPECT_EQ(n, 4) << c.name;
  }
}

// ---- Copies and subcurves -----------------------------------------------------------------

TEST(RingCopies, AssignRefusesAPathAndIsEqualAnswersFalseForIt) {
  RingHolder ring(c_ClockwiseSquare);
  Path* path = new Path(static_cast<IUnknown*>(nullptr));
  IClone* other = static_cast<IClone*>(path);
  // A path is refused as a source although it offers IClone too. IsEqual does not treat the same
  // mismatch as an error: it answers false with S_FALSE.
  EXPECT_EQ(ring->Assign(other), VX_E_WRONG_TYPE);
  LONG n = 0;
  ring->get_SegmentCount(&n);
  EXPECT_EQ(n, 4);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(ring->IsEqual(other, &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  other->Release();
}

TEST(RingSubcurve, EmptyAndZeroLengthRingsHaveNone) {
  for (std::vector<WKSPoint> points : {std::vector<WKSPoint>{}, std::vector<WKSPoint>{{1, 1}},
                                       std::vector<WKSPoint>{{1, 1}, {1, 1}, {1, 1}}}) {
    RingHolder ring(points);
    // A junk pointer again: the failed call must set the output to null. The limits -5 and 7 lie
    // outside the curve, yet the answer is still that the ring is empty.
    ICurve* curve = reinterpret_cast<ICurve*>(1);
    EXPECT_EQ(ring->GetSubcurveEx(-5, 7, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, &curve), VX_E_EMPTY);
    EXPECT_EQ(curve, nullptr);
  }
}

TEST(RingSubcurve, QuartersThroughTheStartVertex) {
  // Length 4: 0.75 to 0.25 as ratios is the last side and then the first.
  RingHolder ring(c_ClockwiseSquare);
  ICurve* curve = nullptr;
  // The start lies after the end, so the curve runs from distance 3 to 4 and on from 0 to 1, a
  // length of 2 that begins at vertex 3, (1, 0).
  HRESULT hr = ring->GetSubcurveEx(0.75, 0.25, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, &curve);
  ASSERT_NE(hr, E_NOTIMPL);
  ASSERT_EQ(hr, S_OK);
  double length = 0.0;
  curve->get_Length(&length);
  EXPECT_EQ(length, 2.0);
  Point p(static_cast<IUnknown*>(nullptr));
  double x = NAN, y = NAN;
  curve->QueryFromPoint(&p);
  p.QueryCoords(&x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 0.0);
  curve->Release();
}

// ---- Interior point -----------------------------------------------------------------------

TEST(RingInteriorPoint, BisectorOfTheFirstCornerOnTheChosenSide) {
  // The clockwise square turns right at (0, 1): the right side is the inside.
  RingTolerance tolerance(0.01);
  // The point lies 0.3 times the tolerance from the corner, here 0.003.
  const double d = 0.3 * 0.01;
  struct Case {
    VARIANT_BOOL right;
    bool inside;
  };
  for (Case c : {Case{VARIANT_TRUE, true}, Case{VARIANT_FALSE, false}}) {
    RingHolder ring(c_ClockwiseSquare);
    Point p(static_cast<IUnknown*>(nullptr));
    ASSERT_EQ(ring->QueryInnerRingPoint(c.right, &p), S_OK);
    double x = NAN, y = NAN;
    p.QueryCoords(&x, &y);
    EXPECT_NEAR(std::hypot(x, y - 1.0), d, 1e-15);
    // Equal distances in x and y put the point at 45 degrees to both sides of the right angle,
    // about 0.0021 along each.
    EXPECT_NEAR(std::fabs(x), std::fabs(y - 1.0), 1e-15);  // on the bisector
    EXPECT_EQ(x > 0 && y < 1, c.inside);
  }
}

TEST(RingInteriorPoint, StraightOnCountsAsARightTurn) {
  RingTolerance tolerance(0.01);
  // The first corner, (0, 1), lies on a straight run, so there is no angle to halve and the point
  // goes square to the edge, at x = 0.003.
  RingHolder ring({{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
  Point p(static_cast<IUnknown*>(nullptr));
  ASSERT_EQ(ring->QueryInnerRingPoint(VARIANT_TRUE, &p), S_OK);
  double x = NAN, y = NAN;
  p.QueryCoords(&x, &y);
  EXPECT_GT(x, 0.0);  // inside, to the right of the upward edge
  EXPECT_NEAR(std::hypot(x, y - 1.0), 0.003, 1e-12);
}

TEST(RingInteriorPoint, AnArcStartUsesTheNormalAtItsMiddle) {
  RingTolerance tolerance(0.01);
  RingHolder ring;
  // Clockwise over the top from (-1, 0) to (1, 0), then back along the diameter.
  ring->Append(NewArc(WKSPoint{0, 0}, 1.0, c_Pi, -c_Pi));
  ring->Append(static_cast<ITopologicalSegment2*>(new Line(WKSPoint{1, 0}, WKSPoint{-1, 0}, nullptr)));
  for (VARIANT_BOOL right : {VARIANT_TRUE, VARIANT_FALSE}) {
    Point p(static_cast<IUnknown*>(nullptr));
    ASSERT_EQ(ring->QueryInnerRingPoint(right, &p), S_OK);
    double x = NAN, y = NAN;
    p.QueryCoords(&x, &y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    // The middle of the arc is (0, 1). Clockwise, its right side faces the centre, so the point is
    // at y = 0.997; the left side gives 1.003.
    EXPECT_NEAR(y, right ? 1.0 - 0.003 : 1.0 + 0.003, 1e-12);
  }
}

TEST(RingInteriorPoint, NoneWithoutAToleranceOrALongEnoughSegment) {
  RingHolder square(c_ClockwiseSquare);
  Point p(static_cast<IUnknown*>(nullptr));
  // Asked before the tolerance is set: with none in force there is no distance to step away from
  // the corner, and even a good square answers S_FALSE.
  EXPECT_EQ(square->QueryInnerRingPoint(VARIANT_TRUE, &p), S_FALSE);
  RingTolerance tolerance(0.01);
  // Tiny segments that turn back on themselves: no corner and nothing longer than 0.05.
  RingHolder tiny({{0, 0}, {0.04, 0}, {0, 0}, {0.04, 0}});
  // The segments are 0.04 long, short of the 0.05 needed with a tolerance of 0.01, so none of them
  // can stand in for the missing corner.
  EXPECT_EQ(tiny->QueryInnerRingPoint(VARIANT_TRUE, &p), S_FALSE);
}
