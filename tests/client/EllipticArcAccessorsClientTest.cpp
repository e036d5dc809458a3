// The elliptic arc's IEllipticArc accessors through COM only: coordinates, angles, axes,
// orientation and complement against closed forms, and refusals that leave the arc as it was.
#include <cmath>
#include <functional>
#include <utility>

#include "EllipticArcClientFixture.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using vxtest::client::c_NaN;
// Sets arcs with PutCoords, PutCoordsByAngle or a single setter, then reads them back through the
// other accessors and compares them with values worked out by hand. Read gathers the outputs of
// QueryCoords into a Shape, and ExpectSame compares two such snapshots, which is how a refused
// setter is shown to have changed nothing. Outputs are often seeded with NaN, so that a value the
// call never wrote fails the comparison.
const double c_Pi = std::acos(-1.0);
constexpr HRESULT c_eBadAxes = VX_E_BAD_AXES;
constexpr HRESULT c_eAngleLimit = VX_E_DEGENERATE_CONSTRUCTION;

class EllipticArcAccessorsClient : public vxtest::client::Fixture {
 public:
  // Passes VARIANT_FALSE, so the points are read as map coordinates and not in the ellipse's
  // standard position. The temporary points live until the whole call expression ends, which keeps
  // their raw pointers valid throughout PutCoords. A refusal is recorded as a test failure, but
  // the arc is returned all the same.
  ComPtr<IEllipticArc> ArcOf(WKSPoint c, WKSPoint f, WKSPoint t, double rotation, double ratio,
                             kovaArcOrientation o) {
    ComPtr<IEllipticArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoords(VARIANT_FALSE, Pt(c.X, c.Y).Get(), Pt(f.X, f.Y).Get(), Pt(t.X, t.Y).Get(), rotation,
                             ratio, o),
              S_OK);
    return arc;
  }

  // The counter-clockwise quarter circle of radius 2 about the origin from (2, 0) to (0, 2).
  ComPtr<IEllipticArc> QuarterCircle() { return ArcOf({0, 0}, {2, 0}, {0, 2}, 0, 1, kovaArcCounterClockwise); }

  // One snapshot of an arc: everything QueryCoords hands out.
  struct Shape {
    WKSPoint center, from, to;
    double rotation, ratio;
    VARIANT_BOOL ccw, minor;
  };
  // The three points have to exist before the call, because QueryCoords fills points the caller
  // owns instead of creating them.
  Shape Read(IEllipticArc* arc) {
    Shape s{};
    ComPtr<IPoint> c = Pt(0, 0), f = Pt(0, 0), t = Pt(0, 0);
    EXPECT_EQ(arc->QueryCoords(VARIANT_FALSE, c.Get(), f.Get(), t.Get(), &s.rotation, &s.ratio, &s.ccw, &s.minor),
              S_OK);
    s.center = Coords(c.Get());
    s.from = Coords(f.Get());
    s.to = Coords(t.Get());
    return s;
  }
  // Compares exactly, without a tolerance: an arc left alone reads back the same bits. Since NaN
  // differs from itself, both snapshots need real numbers, so this is no use for an empty arc.
  void ExpectSame(const Shape& a, const Shape& b) {
    for (auto [x, y] : {std::pair{a.center, b.center}, std::pair{a.from, b.from}, std::pair{a.to, b.to}}) {
      EXPECT_EQ(x.X, y.X);
      EXPECT_EQ(x.Y, y.Y);
    }
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.ccw, b.ccw);
    EXPECT_EQ(a.minor, b.minor);
  }

  // Fixes the interface that the records in these tests must name. It hides the base function of
  // the same name, so the call inside has to be qualified with Fixture to reach the version with
  // three parameters.
  static void ExpectRecord(HRESULT hr, HRESULT expected) { Fixture::ExpectRecord(hr, expected, IID_IEllipticArc); }
};

TEST_F(EllipticArcAccessorsClient, AQuarterCircleReportsItsAngles) {
  ComPtr<IEllipticArc> arc = QuarterCircle();
  ASSERT_TRUE(arc);
  // EXPECT_NEAR fails on NaN, so a getter that returned S_OK without writing its output would be
  // caught.
  double from = c_NaN, to = c_NaN, central = c_NaN;
  EXPECT_EQ(arc->get_FromAngle(VARIANT_TRUE, &from), S_OK);
  EXPECT_EQ(arc->get_ToAngle(VARIANT_TRUE, &to), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_NEAR(from, 0, 1e-12);
  EXPECT_NEAR(to, c_Pi / 2, 1e-12);
  EXPECT_NEAR(central, c_Pi / 2, 1e-12);
  double byFrom = c_NaN, byCentral = c_NaN, semiMajor = c_NaN;
  // Starts away from the origin, so reading 0 below proves that the call wrote the center. The
  // outputs passed as null in that call are simply skipped.
  ComPtr<IPoint> center = Pt(5, 5);
  EXPECT_EQ(arc->QueryCoordsByAngle(VARIANT_FALSE, center.Get(), &byFrom, &byCentral, nullptr, &semiMajor, nullptr),
            S_OK);
  EXPECT_NEAR(byFrom, 0, 1e-12);
  EXPECT_NEAR(byCentral, c_Pi / 2, 1e-12);
  EXPECT_NEAR(semiMajor, 2, 1e-12);
  EXPECT_EQ(Coords(center.Get()).X, 0);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsCircular(&is), S_OK);
  EXPECT_EQ(arc->get_IsMinor(&is), S_OK);
  // The yes or no getters answer twice: through the output and through the HRESULT, S_OK for yes
  // and S_FALSE for no. Both are success codes, so SUCCEEDED cannot tell them apart.
  EXPECT_EQ(arc->get_IsLine(&is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  EXPECT_EQ(arc->get_IsPoint(&is), S_FALSE);
}

// Turning the quarter clockwise takes the other three quarters of the circle.
TEST_F(EllipticArcAccessorsClient, ClockwiseIsTheComplement) {
  ComPtr<IEllipticArc> arc = QuarterCircle();
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->put_IsCounterClockwise(VARIANT_FALSE), S_OK);
  double central = c_NaN;
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  // Clockwise sweeps are negative. The quarter covers pi / 2, so the way round the other side is 2
  // pi - pi / 2 = 1.5 pi.
  EXPECT_NEAR(central, -1.5 * c_Pi, 1e-12);
  VARIANT_BOOL is = VARIANT_TRUE;
  EXPECT_EQ(arc->get_IsMinor(&is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_FALSE);
  const Shape s = Read(arc.Get());
  // Only the path changes; the arc still runs from (2, 0) to (0, 2).
  EXPECT_NEAR(s.from.X, 2, 1e-12);
  EXPECT_NEAR(s.to.Y, 2, 1e-12);
  // Asking for what it already is changes nothing; minor again is the quarter.
  EXPECT_EQ(arc->put_IsCounterClockwise(VARIANT_FALSE), S_OK);
  // Making the arc minor swaps it for its complement, which also turns the direction back: the
  // sweep goes from -1.5 pi to +pi / 2.
  ASSERT_EQ(arc->put_IsMinor(VARIANT_TRUE), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_NEAR(central, c_Pi / 2, 1e-12);
}

TEST_F(EllipticArcAccessorsClient, AFullEllipseComplementsToNothing) {
  ComPtr<IEllipticArc> arc = NewArc();
  // After the center come the from angle 0, the sweep 2 pi, the rotation 0, the semi-major axis 2
  // and the ratio 0.5.
  ASSERT_EQ(arc->PutCoordsByAngle(VARIANT_TRUE, Pt(0, 0).Get(), 0, 2 * c_Pi, 0, 2, 0.5), S_OK);
  // The complement of a sweep of 2 pi is 2 pi - 2 pi = 0 with the direction reversed, so the arc
  // becomes clockwise and counts as minor.
  ASSERT_EQ(arc->Complement(), S_OK);
  VARIANT_BOOL is = VARIANT_TRUE;
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_FALSE);
  EXPECT_EQ(arc->get_IsMinor(&is), S_OK);
  double central = c_NaN;
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_EQ(central, 0);
}

TEST_F(EllipticArcAccessorsClient, PutToAngleAndCentralAngleMoveTheToPoint) {
  ComPtr<IEllipticArc> arc = QuarterCircle();
  ASSERT_TRUE(arc);
  // The from point stays at angle 0. Angle pi on a radius of 2 puts the to point at (-2, 0), and
  // the sweep grows from pi / 2 to pi.
  ASSERT_EQ(arc->put_ToAngle(VARIANT_TRUE, c_Pi), S_OK);
  Shape s = Read(arc.Get());
  EXPECT_NEAR(s.to.X, -2, 1e-12);
  EXPECT_NEAR(s.to.Y, 0, 1e-12);
  double central = c_NaN;
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_NEAR(central, c_Pi, 1e-12);

  // The sign is the arc's; beyond a whole turn is refused and changes nothing.
  ASSERT_EQ(arc->put_CentralAngle(-c_Pi / 2), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_NEAR(central, c_Pi / 2, 1e-12);
  VARIANT_BOOL ccw = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsCounterClockwise(&ccw), S_OK);
  // Taken after the last accepted change, as the state that the refusals below must preserve.
  s = Read(arc.Get());
  // A whole turn is about 6.283, so 7 is past the limit.
  ExpectRecord(arc->put_CentralAngle(7), c_eAngleLimit);
  ExpectSame(Read(arc.Get()), s);
  EXPECT_EQ(arc->put_CentralAngle(c_NaN), E_INVALIDARG);
  EXPECT_EQ(arc->put_ToAngle(VARIANT_TRUE, c_NaN), E_INVALIDARG);
  ExpectSame(Read(arc.Get()), s);
}

TEST_F(EllipticArcAccessorsClient, ARotatedEllipseMeasuresAnglesInEitherFrame) {
  // The major axis of half length 2 is turned to point up the y axis, so (0, 2) is its end. The
  // ratio 0.5 makes the semi-minor axis 1, which puts (-1, 0) on the ellipse as well.
  ComPtr<IEllipticArc> arc = ArcOf({0, 0}, {0, 2}, {-1, 0}, c_Pi / 2, 0.5, kovaArcCounterClockwise);
  ASSERT_TRUE(arc);
  double standard = c_NaN, map = c_NaN;
  // Standard position undoes the rotation, so the same from point is at angle 0 there and at pi /
  // 2 on the map.
  EXPECT_EQ(arc->get_FromAngle(VARIANT_TRUE, &standard), S_OK);
  EXPECT_EQ(arc->get_FromAngle(VARIANT_FALSE, &map), S_OK);
  EXPECT_NEAR(standard, 0, 1e-12);
  EXPECT_NEAR(map, c_Pi / 2, 1e-12);

  // Moved to (10, 10), the from point is (2, 0) in standard position.
  ComPtr<IEllipticArc> moved = ArcOf({10, 10}, {10, 12}, {9, 10}, c_Pi / 2, 0.5, kovaArcCounterClockwise);
  ComPtr<IPoint> c = Pt(0, 0), f = Pt(0, 0);
  // For standard position the from point is taken relative to the center, (10, 12) - (10, 10) =
  // (0, 2), and turned back by pi / 2 to (2, 0).
  ASSERT_EQ(moved->QueryCoords(VARIANT_TRUE, c.Get(), f.Get(), nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_NEAR(Coords(f.Get()).X, 2, 1e-12);
  EXPECT_NEAR(Coords(f.Get()).Y, 0, 1e-12);
  // The center is not shifted to the origin; it is still reported in map coordinates.
  EXPECT_EQ(Coords(c.Get()).X, 10);
  double a = c_NaN, b = c_NaN, r = c_NaN;
  EXPECT_EQ(moved->GetAxes(&a, &b, &r), S_OK);
  EXPECT_NEAR(a, 2, 1e-12);
  EXPECT_NEAR(b, 1, 1e-12);
  EXPECT_NEAR(r, 0.5, 1e-12);
}

// Refused setters report and leave the arc, and its attributes, as they were.
TEST_F(EllipticArcAccessorsClient, RefusedSettersChangeNothing) {
  ComPtr<IEllipticArc> arc = QuarterCircle();
  ASSERT_TRUE(arc);
  // The arc carries Z values of 1 and 2 at its ends, so that the rows can check attributes as well
  // as shape.
  ASSERT_EQ(As<ISegment>(arc)->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE), S_OK);
  ASSERT_EQ(As<ISegmentZ>(arc)->SetZs(1, 2), S_OK);
  const Shape before = Read(arc.Get());
  // The calls are plain function pointers, to which only lambdas without captures convert. That is
  // why the test object is passed in as a parameter: the lambdas need it to make points.
  const struct {
    const char* what;
    HRESULT expected;
    HRESULT (*call)(IEllipticArc*, EllipticArcAccessorsClient&);
  } table[] = {
      {"negative axis", c_eBadAxes, [](IEllipticArc* a, EllipticArcAccessorsClient&) { return a->PutAxes(-1, 0.5); }},
      {"ratio above 1", c_eBadAxes, [](IEllipticArc* a, EllipticArcAccessorsClient&) { return a->PutAxes(2, 1.5); }},
      {"ratio NaN", E_INVALIDARG, [](IEllipticArc* a, EllipticArcAccessorsClient&) { return a->PutAxes(2, c_NaN); }},
      {"by angle, ratio 1.5", c_eBadAxes,
       [](IEllipticArc* a, EllipticArcAccessorsClient& t) {
         return a->PutCoordsByAngle(VARIANT_TRUE, t.Pt(0, 0).Get(), 0, 1, 0, 2, 1.5);
       }},
      {"by angle, sweep 7", c_eAngleLimit,
       [](IEllipticArc* a, EllipticArcAccessorsClient& t) {
         return a->PutCoordsByAngle(VARIANT_TRUE, t.Pt(0, 0).Get(), 0, 7, 0, 2, 0.5);
       }},
      {"by angle, infinite axis", E_INVALIDARG,
       [](IEllipticArc* a, EllipticArcAccessorsClient& t) {
         return a->PutCoordsByAngle(VARIANT_TRUE, t.Pt(0, 0).Get(), 0, 1, 0, INFINITY, 0.5);
       }},
      {"end off the ellipse", VX_E_BAD_VALUE,
       [](IEllipticArc* a, EllipticArcAccessorsClient& t) {
         // An unrotated ellipse about the origin through (1, 0) with ratio 0.5 has half axes 1 and
         // 0.5, so it comes nowhere near (5, 5).
         return a->PutCoords(VARIANT_FALSE, t.Pt(0, 0).Get(), t.Pt(1, 0).Get(), t.Pt(5, 5).Get(), 0, 0.5,
                             kovaArcCounterClockwise);
       }},
      {"center NaN", E_INVALIDARG,
       [](IEllipticArc* a, EllipticArcAccessorsClient& t) {
         return a->PutCoords(VARIANT_FALSE, t.Pt(c_NaN, 0).Get(), t.Pt(1, 0).Get(), t.Pt(0, 1).Get(), 0, 1,
                             kovaArcCounterClockwise);
       }},
  };
  // All rows act on the same arc and compare with the one snapshot taken before the loop, so
  // damage done by one row would also fail the rows after it.
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const HRESULT hr = row.call(arc.Get(), *this);
    // For E_INVALIDARG only the code is checked; the other refusals must also carry an error
    // record naming IEllipticArc.
    if (row.expected == E_INVALIDARG)
      EXPECT_EQ(hr, E_INVALIDARG);
    else
      ExpectRecord(hr, row.expected);
    ExpectSame(Read(arc.Get()), before);
    double z0 = c_NaN, z1 = c_NaN;
    EXPECT_EQ(As<ISegmentZ>(arc)->GetZs(&z0, &z1), S_OK);
    EXPECT_EQ(z0, 1);
    EXPECT_EQ(z1, 2);
  }
  EXPECT_EQ(arc->PutCoords(VARIANT_FALSE, nullptr, Pt(1, 0).Get(), Pt(0, 1).Get(), 0, 1, kovaArcClockwise), E_POINTER);
  EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_TRUE, nullptr, 0, 1, 0, 2, 0.5), E_POINTER);
}

// The message of an end off the ellipse is 515's.
TEST_F(EllipticArcAccessorsClient, AnEndOffTheEllipseIsReportedAsInconsistent) {
  ComPtr<IEllipticArc> arc = NewArc();
  const HRESULT hr = arc->PutCoords(VARIANT_FALSE, Pt(0, 0).Get(), Pt(1, 0).Get(), Pt(5, 5).Get(), 0, 0.5,
                                    kovaArcCounterClockwise);
  EXPECT_EQ(hr, VX_E_BAD_VALUE);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.description, L"The values do not fit together and were refused.");
  VARIANT_BOOL empty = VARIANT_FALSE;
  // Here S_OK means yes: the refused call did not leave a half-built arc behind.
  EXPECT_EQ(arc->get_IsEmpty(&empty), S_OK);
}

TEST_F(EllipticArcAccessorsClient, ASweepJustPastAWholeTurnIsAWholeTurn) {
  ComPtr<IEllipticArc> arc = NewArc();
  // Doubles near 6.28 are about 9e-16 apart, so adding 1e-15 really gives a number above 2 pi.
  // Such an excess of rounding size is accepted as a full ellipse, whereas a sweep of 7 is
  // refused.
  ASSERT_EQ(arc->PutCoordsByAngle(VARIANT_TRUE, Pt(0, 0).Get(), 0, 2 * c_Pi + 1e-15, 0, 2, 0.5), S_OK);
  double central = c_NaN;
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_NEAR(central, 2 * c_Pi, 1e-12);
}

TEST_F(EllipticArcAccessorsClient, AnEmptyArcRefusesEveryAccessor) {
  ComPtr<IEllipticArc> arc = NewArc();
  ASSERT_TRUE(arc);
  double d = 0;
  VARIANT_BOOL b = 0;
  ComPtr<IPoint> center = Pt(1, 1);
  ComPtr<IPoint> handed = Pt(1, 1);
  IEllipticArc* e = arc.Get();
  // These lambdas capture the locals by reference, so they need std::function rather than the
  // function pointers used for the refused setters. The two query calls with only null outputs
  // belong in the list because they too must report the empty arc instead of succeeding with
  // nothing to write.
  const std::function<HRESULT()> calls[] = {
      [&] { return e->get_IsLine(&b); },
      [&] { return e->get_IsPoint(&b); },
      [&] { return e->get_IsCircular(&b); },
      [&] { return e->get_IsMinor(&b); },
      [&] { return e->get_IsCounterClockwise(&b); },
      [&] { return e->get_FromAngle(VARIANT_TRUE, &d); },
      [&] { return e->get_ToAngle(VARIANT_TRUE, &d); },
      [&] { return e->get_CentralAngle(&d); },
      [&] { return e->put_CentralAngle(1); },
      [&] { return e->put_FromAngle(VARIANT_TRUE, 1); },
      [&] { return e->put_ToAngle(VARIANT_TRUE, 1); },
      [&] { return e->GetAxes(&d, nullptr, nullptr); },
      [&] { return e->PutAxes(1, 1); },
      [&] { return e->Complement(); },
      [&] { return e->put_IsMinor(VARIANT_TRUE); },
      [&] { return e->put_IsCounterClockwise(VARIANT_TRUE); },
      [&] { return e->QueryCoords(VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
      [&] { return e->QueryCoordsByAngle(VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
      [&] { return e->QueryCenterPoint(center.Get()); },
      [&] { return e->get_CenterPoint(handed.Address()); },
  };
  // The record is taken right after each call, before the next one can replace it.
  for (const auto& call : calls) ExpectRecord(call(), VX_E_EMPTY);
  EXPECT_FALSE(handed);
  // The point handed to QueryCenterPoint held (1, 1); the failed call leaves it empty, so stale
  // coordinates cannot pass for a center.
  EXPECT_EQ(center->get_IsEmpty(&b), S_OK);
  // A missing output is reported as such even though the arc is empty.
  EXPECT_EQ(arc->get_IsLine(nullptr), E_POINTER);
  EXPECT_EQ(arc->get_CenterPoint(nullptr), E_POINTER);
}

}  // namespace
