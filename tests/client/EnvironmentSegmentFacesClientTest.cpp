// The environment's operations on a pair of segments, through COM: the sweep order of two
// y-monotone segments, the turn from one into the next, and fillets between lines and arcs
// against closed forms, with the refusals and their records.
#include <cmath>
#include <limits>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Builds pairs of segments from plain coordinates and compares the environment's answers with
// results worked out by hand. The fixture creates one geometry environment and holds two of its
// interfaces, m_relations for order and turns and m_arcs for fillets. Line, Arc and Bezier hide
// the differing construction calls and all return ISegment, so the case tables can mix kinds
// freely. Outputs are often preset to a marker such as 77 or NaN, which shows whether a call wrote
// to them.
constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

class EnvSegmentPairsClient : public VexaClient {
 protected:
  // The base SetUp runs before the environment is made and the base TearDown after it is let go,
  // so the interfaces live wholly within that span. A failed ASSERT here makes the test framework
  // skip the test body, so tests may use both fields unchecked.
  void SetUp() override {
    VexaClient::SetUp();
    m_relations = New<IRelationalOperatorImpl>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(m_relations);
    // Asks the same object for its second interface, so both fields refer to one environment.
    ASSERT_EQ(m_relations.As(&m_arcs), S_OK);
  }
  void TearDown() override {
    // Left to the destructor, these references would be released only after the base TearDown had
    // run.
    m_relations = nullptr;
    m_arcs = nullptr;
    VexaClient::TearDown();
  }

  // Makes a new point on each call, so the result can serve as an input or as a holder that
  // QueryCoords fills.
  ComPtr<IPoint> At(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  ComPtr<ISegment> Line(WKSPoint from, WKSPoint to) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    // The temporary points live until the end of the full expression, which is long enough for the
    // call.
    EXPECT_EQ(line->PutCoords(At(from.X, from.Y).Get(), At(to.X, to.Y).Get()), S_OK);
    return As<ISegment>(line);
  }
  // The arc about a center from one point to another.
  ComPtr<ISegment> Arc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) {
    // The points from and to should lie equally far from the center, and ccw picks which way round
    // to go. About (5, 0), the clockwise arc from (0, 0) to (10, 0) passes over the top through
    // (5, 5).
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->PutCoords(At(center.X, center.Y).Get(), At(from.X, from.Y).Get(), At(to.X, to.Y).Get(),
                             ccw ? kovaArcCounterClockwise : kovaArcClockwise),
              S_OK);
    return As<ISegment>(arc);
  }
  ComPtr<ISegment> Bezier(WKSPoint a, WKSPoint b, WKSPoint c, WKSPoint d) {
    ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
    // This array owns the points while the raw pointers beside it are passed on; taking raw
    // pointers from temporaries would leave them dangling before PutCoords ran.
    ComPtr<IPoint> points[] = {At(a.X, a.Y), At(b.X, b.Y), At(c.X, c.Y), At(d.X, d.Y)};
    IPoint* raw[] = {points[0].Get(), points[1].Get(), points[2].Get(), points[3].Get()};
    EXPECT_EQ(curve->PutCoords(4, raw), S_OK);
    return As<ISegment>(curve);
  }
  LONG Order(const ComPtr<ISegment>& a, const ComPtr<ISegment>& b) {
    // A start value that is neither 1 nor -1, so an output left unwritten fails the callers'
    // comparisons.
    LONG order = 99;
    EXPECT_EQ(m_relations->OrderSegmentsYMonotonic(As<ITopologicalSegment>(a).Get(), As<ITopologicalSegment>(b).Get(),
                                                   &order),
              S_OK);
    return order;
  }
  static bool IsEmpty(ICircularArc* arc) {
    // If the query fails the arc counts as not empty, so the tests that expect an emptied arc fail
    // instead of passing by accident.
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(arc)->get_IsEmpty(&empty);
    return empty != VARIANT_FALSE;
  }

  ComPtr<IRelationalOperatorImpl> m_relations;
  ComPtr<IConstructCircularArcImpl> m_arcs;
};

TEST_F(EnvSegmentPairsClient, SweepOrderOfEveryKindOfPairIsAntisymmetric) {
  // Each pair: the first lies above the second just right of its from point.
  struct Case {
    const char* name;
    ComPtr<ISegment> upper, lower;
  } cases[] = {
      {"two lines", Line({0, 1}, {10, 2}), Line({0, 0}, {10, 0})},
      {"a line over an arc", Line({0, 3}, {10, 3}), Arc({5, 0}, {0, 0}, {10, 0}, false)},
      {"an arc over a line", Arc({5, 0}, {0, 0}, {10, 0}, false), Line({0, -1}, {10, -1})},
      {"a Bezier curve over a line", Bezier({0, 1}, {3, 2}, {7, 2}, {10, 1}), Line({0, 0}, {10, 0})},
      {"two arcs from one point", Arc({5, -5}, {0, 0}, {10, 0}, false), Arc({5, 5}, {0, 0}, {10, 0}, true)},
  };
  // Only the start decides. In the second row the arc reaches y = 3 at x = 1, since sqrt(25 - 16)
  // = 3, and then runs above the line, yet the line counts as upper. In the last row both arcs
  // start at (0, 0), so height cannot separate them; one leaves with slope 1 and the other with
  // slope -1.
  for (Case& c : cases) {
    EXPECT_EQ(Order(c.upper, c.lower), 1) << c.name;
    EXPECT_EQ(Order(c.lower, c.upper), -1) << c.name;
  }
}

TEST_F(EnvSegmentPairsClient, TurnDirectionsOfKnownPairs) {
  struct Case {
    const char* name;
    ComPtr<ISegment> first, next;
    HRESULT hr;
    LONG turn;  // when S_OK
  } cases[] = {
      {"left at a corner", Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1}), S_OK, kovaTurnLeft},
      {"right at a corner", Line({0, 0}, {1, 0}), Line({1, 0}, {2, -1}), S_OK, kovaTurnRight},
      {"straight on", Line({0, 0}, {1, 0}), Line({1, 0}, {2, 0}), S_OK, kovaTurnStraight},
      {"back", Line({0, 0}, {1, 0}), Line({1, 0}, {0, 0}), S_OK, kovaTurnBack},
      // Lines that do not meet turn where they cross, extended.
      {"left where they cross", Line({0, 0}, {1, 0}), Line({3, 1}, {3, 2}), S_OK, kovaTurnLeft},
      {"an arc on along its tangent", Arc({0, 0}, {1, 0}, {0, 1}, true), Line({0, 1}, {-1, 1}), S_OK,
       kovaTurnStraight | kovaTurnRight},
      {"parallel lines have no corner", Line({0, 0}, {1, 0}), Line({0, 1}, {1, 1}), VX_S_NO_CORNER, 77},
  };
  // The turn is a set of flags, which the arc row combines: the arc ends at (0, 1) heading (-1,
  // 0), exactly the line's direction, and the line leaves on the outer side of the curve. In the
  // crossing row the extended lines meet at (3, 0), where going from east to north is a left turn.
  for (Case& c : cases) {
    // Equal to the last row's expected value, so that row checks that the output stays untouched
    // when there is no corner.
    LONG turn = 77;
    EXPECT_EQ(m_relations->ReturnTurnDirection(c.first.Get(), c.next.Get(), &turn), c.hr) << c.name;
    EXPECT_EQ(turn, c.turn) << c.name;
  }
}

TEST_F(EnvSegmentPairsClient, SegmentPairRefusals) {
  LONG out = 77;
  const ComPtr<ISegment> line = Line({0, 0}, {1, 0});
  const ComPtr<ITopologicalSegment> topo = As<ITopologicalSegment>(line);
  EXPECT_EQ(m_relations->ReturnTurnDirection(nullptr, line.Get(), &out), E_POINTER);
  EXPECT_EQ(m_relations->ReturnTurnDirection(line.Get(), line.Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_relations->OrderSegmentsYMonotonic(nullptr, topo.Get(), &out), E_POINTER);
  EXPECT_EQ(m_relations->OrderSegmentsYMonotonic(topo.Get(), topo.Get(), nullptr), E_POINTER);
  // All four refusals share this variable, so one check shows that none of them wrote to it.
  EXPECT_EQ(out, 77);

  const ComPtr<ISegment> bezier = Bezier({1, 0}, {2, 1}, {3, 1}, {4, 0});
  // Curves are refused here although OrderSegmentsYMonotonic accepts them, as the sweep order test
  // shows.
  EXPECT_EQ(m_relations->ReturnTurnDirection(bezier.Get(), line.Get(), &out), E_NOTIMPL);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // A line that was never given coordinates is empty.
  const ComPtr<ISegment> empty = As<ISegment>(New<ILine>(CLSID_Line));
  EXPECT_EQ(m_relations->ReturnTurnDirection(line.Get(), empty.Get(), &out), VX_E_EMPTY);
  EXPECT_EQ(out, 77);
}

// Two lines meeting at a right angle at (10, 0): the fillet of radius r inside the corner is
// the quarter circle about (10 - r, r) touching the first at (10 - r, 0) and the second at
// (10, r).
TEST_F(EnvSegmentPairsClient, FilletOfTwoLinesTouchesBothAtTheRadius) {
  const ComPtr<ISegment> first = Line({0, 0}, {10, 0}), second = Line({10, 0}, {10, 10});
  ComPtr<ICircularArc> fillet = New<ICircularArc>(CLSID_CircularArc);
  // Four circles of radius 3 touch both lines when these are extended, with centres (7, 3), (13,
  // 3), (7, -3) and (13, -3). The hint lies in the same quarter as the expected one.
  const ComPtr<IPoint> hint = At(8, 2);
  ASSERT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), first.Get(), second.Get(), 3, hint.Get()), S_OK);
  // QueryCoords fills points that the caller supplies, so they must exist beforehand.
  const ComPtr<IPoint> c = At(0, 0), f = At(0, 0), t = At(0, 0);
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  ASSERT_EQ(fillet->QueryCoords(c.Get(), f.Get(), t.Get(), &ccw, &minor), S_OK);
  double x = 0, y = 0, radius = 0;
  c->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 7, 1e-9);
  EXPECT_NEAR(y, 3, 1e-9);
  f->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 7, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  t->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 3, 1e-9);
  fillet->get_Radius(&radius);
  EXPECT_NEAR(radius, 3, 1e-9);
  // Seen from (7, 3), the arc goes from straight below to straight right, which is a
  // counterclockwise quarter.
  EXPECT_TRUE(ccw);

  // From a start point on the first line the radius follows: the distance to the corner.
  ComPtr<ICircularArc> fromPoint = New<ICircularArc>(CLSID_CircularArc);
  // From (6, 0) to the corner is 4. The radius is that distance times the tangent of half the
  // corner angle, and tan 45° = 1, so the two agree only because the corner is a right angle.
  ASSERT_EQ(m_arcs->ConstructFilletPoint(fromPoint.Get(), first.Get(), second.Get(), At(6, 0).Get(), hint.Get()),
            S_OK);
  fromPoint->get_Radius(&radius);
  EXPECT_NEAR(radius, 4, 1e-9);

  // NaN fails every ordered comparison, so an output that was not written cannot pass the checks
  // below.
  double low = c_nan, high = c_nan;
  ASSERT_EQ(m_arcs->QueryFilletRadiusRange(first.Get(), second.Get(), hint.Get(), &low, &high), S_OK);
  // The range must take in 3 and 4, the two radii just built with this hint; its exact ends are
  // left open.
  EXPECT_LE(low, 3);
  EXPECT_GE(high, 4);
  EXPECT_LE(low, high);
}

TEST_F(EnvSegmentPairsClient, FilletRefusalsEmptyTheArcAndRecordWhy) {
  const ComPtr<ISegment> first = Line({0, 0}, {10, 0}), second = Line({10, 0}, {10, 10});
  ComPtr<ICircularArc> fillet = New<ICircularArc>(CLSID_CircularArc);
  const ComPtr<IPoint> hint = At(8, 2);
  double low = 0, high = 0;
  EXPECT_EQ(m_arcs->ConstructFilletRadius(nullptr, first.Get(), second.Get(), 3, hint.Get()), E_POINTER);
  EXPECT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), nullptr, second.Get(), 3, hint.Get()), E_POINTER);
  EXPECT_EQ(m_arcs->ConstructFilletPoint(fillet.Get(), first.Get(), second.Get(), nullptr, hint.Get()), E_POINTER);
  EXPECT_EQ(m_arcs->ConstructFilletPoint(fillet.Get(), first.Get(), nullptr, At(6, 0).Get(), hint.Get()), E_POINTER);
  EXPECT_EQ(m_arcs->QueryFilletRadiusRange(first.Get(), second.Get(), hint.Get(), nullptr, &high), E_POINTER);
  EXPECT_EQ(m_arcs->QueryFilletRadiusRange(nullptr, second.Get(), hint.Get(), &low, &high), E_POINTER);

  const double bad[] = {c_nan, std::numeric_limits<double>::infinity()};
  // Negative radii are not in this list because they are accepted by their size, as the line and
  // arc test shows.
  for (double r : bad) {
    // A good fillet is built anew in each round. Otherwise the arc would still be empty from the
    // round before, and finding it empty would prove nothing.
    ASSERT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), first.Get(), second.Get(), 3, hint.Get()), S_OK);
    EXPECT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), first.Get(), second.Get(), r, hint.Get()), E_INVALIDARG);
    EXPECT_TRUE(IsEmpty(fillet.Get()));
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
  // Parallel lines have no corner to round.
  const ComPtr<ISegment> parallel = Line({0, 1}, {10, 1});
  EXPECT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), first.Get(), parallel.Get(), 1, At(5, 5).Get()),
            VX_E_NO_FILLET);
  EXPECT_TRUE(IsEmpty(fillet.Get()));
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // Bezier curves have no fillets.
  const ComPtr<ISegment> bezier = Bezier({10, 0}, {11, 3}, {12, 6}, {10, 10});
  // The curve has the same end points as the second line, so only the kind of segment differs from
  // a pair that works.
  EXPECT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), first.Get(), bezier.Get(), 3, hint.Get()), E_NOTIMPL);
  EXPECT_EQ(m_arcs->QueryFilletRadiusRange(first.Get(), bezier.Get(), hint.Get(), &low, &high), E_NOTIMPL);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
}

// A line at y = 11 above the upper half of the circle of radius 5 about the origin: the fillet
// of radius 5 right of the axis is centred at (8, 6), touching the line at (8, 11) and the
// circle at (4, 3). Given arc first it runs from the arc to the line, the line-arc fillet turned.
TEST_F(EnvSegmentPairsClient, LineArcFilletsRunFromTheFirstSegment) {
  // The numbers fit because 11 - 6 = 5 is the distance from the centre to the line, and (8, 6)
  // lies 10 = 5 + 5 from the origin, so the circles touch from outside. A mirror image is centred
  // at (-8, 6); the hint lies on the right-hand side.
  const ComPtr<ISegment> line = Line({-20, 11}, {20, 11}), arc = Arc({0, 0}, {5, 0}, {-5, 0}, true);
  const ComPtr<IPoint> hint = At(6, 8);
  struct Case {
    const char* name;
    ComPtr<ISegment> first, second;
    double radius;
    WKSPoint from, to;
    // About (8, 6) the line's touching point is at 90° and the circle's at about 217°, so going
    // from line to arc is counterclockwise and the reverse is clockwise.
    bool ccw;
  } cases[] = {
      {"line, arc", line, arc, 5, {8, 11}, {4, 3}, true},
      {"arc, line", arc, line, 5, {4, 3}, {8, 11}, false},
      {"a negative radius taken as its size", line, arc, -5, {8, 11}, {4, 3}, true},
  };
  for (Case& c : cases) {
    // A new arc for each row, so no result can be left over from the row before.
    ComPtr<ICircularArc> fillet = New<ICircularArc>(CLSID_CircularArc);
    ASSERT_EQ(m_arcs->ConstructFilletRadius(fillet.Get(), c.first.Get(), c.second.Get(), c.radius, hint.Get()), S_OK)
        << c.name;
    const ComPtr<IPoint> center = At(0, 0), f = At(0, 0), t = At(0, 0);
    VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
    ASSERT_EQ(fillet->QueryCoords(center.Get(), f.Get(), t.Get(), &ccw, &minor), S_OK);
    double x = 0, y = 0;
    center->QueryCoords(&x, &y);
    EXPECT_NEAR(x, 8, 1e-9) << c.name;
    EXPECT_NEAR(y, 6, 1e-9) << c.name;
    f->QueryCoords(&x, &y);
    EXPECT_NEAR(x, c.from.X, 1e-9) << c.name;
    EXPECT_NEAR(y, c.from.Y, 1e-9) << c.name;
    t->QueryCoords(&x, &y);
    EXPECT_NEAR(x, c.to.X, 1e-9) << c.name;
    EXPECT_NEAR(y, c.to.Y, 1e-9) << c.name;
    EXPECT_EQ(ccw != VARIANT_FALSE, c.ccw) << c.name;
  }
}

}  // namespace
