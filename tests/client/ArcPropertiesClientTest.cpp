// The circular arc's properties through COM only: built from center and ends or from angles,
// read back against closed forms, set measure by measure, and refused with the codes and
// records a client tests for.
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Drives one arc object through its builders, getters and setters and compares every result with
// values worked out by hand. Most tests start from a quarter of the unit circle, change one
// measure and read the whole arc back through a helper that also checks the getters against each
// other. Three states besides the proper arc matter: empty, a line arc of chord height 0, and a
// point circle of radius 0. They differ in what the getters return, and a success code alone does
// not promise a usable arc. Output variables often start with a value the call must overwrite, so
// that an untouched output shows.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);

// PutCoords returns this one as a success code and still leaves the arc empty, so a caller that
// tests only for failure would go on with no arc. The tests therefore compare exact codes.
constexpr HRESULT c_sEndCirclesApart = VX_HR(0x00040203);
constexpr HRESULT c_sNegativeRadius = VX_HR(0x00040204);
constexpr HRESULT c_sSweepTooLarge = VX_HR(0x0004020D);

class ArcClient : public VexaClient {
 protected:
  ComPtr<ICircularArc> NewArc() { return New<ICircularArc>(CLSID_CircularArc); }

  // The pointer taken with Get() from a returned temporary stays valid until the end of the full
  // expression, which covers the call it is passed to.
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  // Starts from a new arc each time, because PutCoords lets the previous direction decide when the
  // request leaves the side open. EXPECT is used since ASSERT cannot return from a function with a
  // value; the arc is returned even if the call failed.
  ComPtr<ICircularArc> ArcOf(WKSPoint c, WKSPoint f, WKSPoint t, kovaArcOrientation o) {
    ComPtr<ICircularArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoords(Pt(c.X, c.Y).Get(), Pt(f.X, f.Y).Get(), Pt(t.X, t.Y).Get(), o), S_OK);
    return arc;
  }

  // The counter-clockwise quarter of the unit circle from (1, 0) to (0, 1).
  ComPtr<ICircularArc> Quarter() { return ArcOf({0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise); }

  // NaN stands for a point without coordinates, which the line arc tests look for after a query.
  static WKSPoint Coords(IPoint* p) {
    WKSPoint c{c_NaN, c_NaN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }

  struct Read {
    WKSPoint center, from, to;
    double radius, fromAngle, toAngle, centralAngle, chordHeight;
    VARIANT_BOOL ccw, minor;
  };
  // For proper arcs and circles: a line arc or an empty one fails the S_OK checks here. The center
  // and both flags are read in two ways and must agree. The results of the two flag getters are
  // not compared with S_OK, since they return S_FALSE when the answer is no. A missing center
  // becomes NaN, which equals nothing and so fails the comparison with the queried one.
  Read ReadAll(ICircularArc* arc) {
    Read r{};
    ComPtr<IPoint> center;
    EXPECT_EQ(arc->get_CenterPoint(center.Address()), S_OK);
    r.center = center ? Coords(center.Get()) : WKSPoint{c_NaN, c_NaN};
    ComPtr<IPoint> from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
    ComPtr<IPoint> queried = New<IPoint>(CLSID_Point);
    VARIANT_BOOL ccw = 0, minor = 0;
    EXPECT_EQ(arc->QueryCoords(queried.Get(), from.Get(), to.Get(), &ccw, &minor), S_OK);
    r.from = Coords(from.Get());
    r.to = Coords(to.Get());
    EXPECT_EQ(Coords(queried.Get()).X, r.center.X);
    EXPECT_EQ(Coords(queried.Get()).Y, r.center.Y);
    EXPECT_EQ(arc->get_Radius(&r.radius), S_OK);
    EXPECT_EQ(arc->get_FromAngle(&r.fromAngle), S_OK);
    EXPECT_EQ(arc->get_ToAngle(&r.toAngle), S_OK);
    EXPECT_EQ(arc->get_CentralAngle(&r.centralAngle), S_OK);
    EXPECT_EQ(arc->get_ChordHeight(&r.chordHeight), S_OK);
    arc->get_IsCounterClockwise(&r.ccw);
    arc->get_IsMinor(&r.minor);
    EXPECT_EQ(r.ccw, ccw);
    EXPECT_EQ(r.minor, minor);
    return r;
  }

  static void ExpectEmpty(ICircularArc* arc) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    arc->get_IsEmpty(&empty);
    EXPECT_TRUE(empty);
  }

  // Used for success codes too: a call that succeeds without a full answer also leaves a record.
  // The quotation marks are part of the source string.
  static void ExpectRecord(HRESULT hr, REFIID iid) {
    ErrorRecordTaken r = TakeErrorRecord(hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, iid)) << std::hex << hr;
    EXPECT_EQ(r.source, L"\"kova.Arc\"") << std::hex << hr;
    EXPECT_FALSE(r.description.empty());
  }
};

// Relative closeness for closed forms over radii from 1e-9 to 1e9.
::testing::AssertionResult Near(double actual, double expected, double scale) {
  // The tolerance grows with the scale: 1e-11 for the angles, which pass 10, and 1e-3 for
  // coordinates around 1e9. A NaN on either side makes the comparison false and so fails.
  if (std::fabs(actual - expected) <= 1e-12 * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

TEST_F(ArcClient, PutCoordsMatchesTheClosedFormsOfItsOrientationRequests) {
  // The direction of (3, 4), about 0.9273. The arc from (3, 4) to (-3, 4) sweeps pi - 2 * 0.9273 =
  // 1.2870 counter-clockwise and 4.9962 the other way, together a full turn.
  const double a34 = std::atan2(4.0, 3.0);
  struct Case {
    const char* name;
    WKSPoint center, from, to;
    kovaArcOrientation orientation;
    WKSPoint expectedCenter;
    // A NaN radius marks a case without closed forms, for which only the place of the center is
    // checked.
    double radius, fromAngle, centralAngle;
    bool ccw, minor;
  };
  const Case cases[] = {
      {"ccw quarter", {0, 0}, {1, 0}, {0, 1}, kovaArcCounterClockwise, {0, 0}, 1, 0, c_Pi / 2, true, true},
      {"cw three quarters", {0, 0}, {1, 0}, {0, 1}, kovaArcClockwise, {0, 0}, 1, 0, -1.5 * c_Pi, false, false},
      {"minor", {0, 0}, {1, 0}, {0, 1}, kovaArcMinor, {0, 0}, 1, 0, c_Pi / 2, true, true},
      {"major", {0, 0}, {1, 0}, {0, 1}, kovaArcMajor, {0, 0}, 1, 0, -1.5 * c_Pi, false, false},
      {"3-4-5 ccw", {0, 0}, {3, 4}, {-3, 4}, kovaArcCounterClockwise, {0, 0}, 5, a34, c_Pi - 2 * a34, true, true},
      {"3-4-5 cw major", {0, 0}, {3, 4}, {-3, 4}, kovaArcClockwise, {0, 0}, 5, a34, -(c_Pi + 2 * a34), false,
       false},
      // A half circle: the request alone picks the side, clockwise on a new arc.
      {"3-4-5 half circle", {0, 0}, {-3, -4}, {3, 4}, kovaArcMajor, {0, 0}, 5, -c_Pi + a34, -c_Pi, false, true},
      {"radius 1e9", {0, 0}, {1e9, 0}, {0, 1e9}, kovaArcCounterClockwise, {0, 0}, 1e9, 0, c_Pi / 2, true, true},
      // Not equidistant: the center moves onto the bisector, to the crossing nearer the guess.
      {"moved center", {0, 0.2}, {-1, 0}, {1, 0}, kovaArcCounterClockwise, {0, 0.2}, std::sqrt(1.04),
       -c_Pi + std::atan(0.2), c_Pi - 2 * std::atan(0.2), true, true},
      {"moved off the bisector", {0.5, 0.3}, {-1, 0}, {1, 0}, kovaArcMinor, {0, 0}, c_NaN, c_NaN, c_NaN, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ICircularArc> arc = ArcOf(c.center, c.from, c.to, c.orientation);
    Read r = ReadAll(arc.Get());
    const double scale = std::fabs(c.from.X) + std::fabs(c.from.Y);
    // Compared exactly: the ends are kept as given, even where the center has to move.
    EXPECT_EQ(r.from.X, c.from.X);
    EXPECT_EQ(r.to.Y, c.to.Y);
    EXPECT_EQ(r.ccw, c.ccw ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(r.minor, c.minor ? VARIANT_TRUE : VARIANT_FALSE);
    if (std::isnan(c.radius)) {
      // The center is equidistant from the ends after the move, on the left of the chord.
      EXPECT_TRUE(Near(std::hypot(r.center.X - c.from.X, r.center.Y - c.from.Y),
                       std::hypot(r.center.X - c.to.X, r.center.Y - c.to.Y), scale));
      EXPECT_GT(r.center.Y, 0);
      continue;
    }
    EXPECT_TRUE(Near(r.center.X, c.expectedCenter.X, scale));
    EXPECT_TRUE(Near(r.center.Y, c.expectedCenter.Y, scale));
    EXPECT_TRUE(Near(r.radius, c.radius, scale));
    EXPECT_TRUE(Near(r.fromAngle, c.fromAngle, 10));
    EXPECT_TRUE(Near(r.centralAngle, c.centralAngle, 10));
    double to = c.fromAngle + c.centralAngle;
    // Brings the sum back into (-pi, pi], the range of get_ToAngle. The clockwise three quarters
    // from angle 0 give -1.5 pi, which becomes pi / 2, the direction of (0, 1).
    to = to > c_Pi ? to - 2 * c_Pi : (to <= -c_Pi ? to + 2 * c_Pi : to);
    EXPECT_TRUE(Near(r.toAngle, to, 10));
    // The height over the chord: r (1 - cos(theta / 2)) for either arc.
    EXPECT_TRUE(Near(r.chordHeight, c.radius * (1 - std::cos(c.centralAngle / 2)), scale));
  }
}

// Minor and major cannot tell the two half circles apart, so there the direction the arc already
// had decides, and a new arc counts as clockwise. An explicit direction overrides both. With equal
// ends, minor means no sweep and major a full turn.
TEST_F(ArcClient, HalfAndFullCirclesTakeTheirSideFromTheRequest) {
  struct Case {
    WKSPoint to;
    kovaArcOrientation orientation;
    bool existingCCW;  // PutCoords on an arc that was counter-clockwise, not a new one
    double centralAngle;
  };
  const Case cases[] = {
      {{1, 0}, kovaArcMinor, false, -c_Pi},  {{1, 0}, kovaArcMajor, false, -c_Pi},
      {{1, 0}, kovaArcMinor, true, c_Pi},    {{1, 0}, kovaArcMajor, true, c_Pi},
      {{1, 0}, kovaArcClockwise, true, -c_Pi}, {{1, 0}, kovaArcCounterClockwise, false, c_Pi},
      // From (-1, 0) round to itself.
      {{-1, 0}, kovaArcCounterClockwise, false, 2 * c_Pi}, {{-1, 0}, kovaArcClockwise, true, -2 * c_Pi},
      {{-1, 0}, kovaArcMinor, false, 0},   {{-1, 0}, kovaArcMajor, true, 2 * c_Pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.X << " " << c.orientation << " " << c.existingCCW);
    ComPtr<ICircularArc> arc = c.existingCCW ? Quarter() : NewArc();
    ASSERT_EQ(arc->PutCoords(Pt(0, 0).Get(), Pt(-1, 0).Get(), Pt(c.to.X, c.to.Y).Get(), c.orientation), S_OK);
    double central = c_NaN, radius = c_NaN;
    EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
    EXPECT_EQ(arc->get_Radius(&radius), S_OK);
    EXPECT_TRUE(Near(central, c.centralAngle, 10));
    // Exact, and 1 even for the sweep of 0: the radius is the distance from center to end and does
    // not depend on the sweep.
    EXPECT_EQ(radius, 1);
    VARIANT_BOOL closed = VARIANT_FALSE;
    As<ICurve>(arc)->get_IsClosed(&closed);
    // Coinciding ends are not enough: the arc from (-1, 0) to itself with sweep 0 is open. The
    // exact comparison works because the table builds its full turns from the same expression.
    EXPECT_EQ(closed != 0, std::fabs(c.centralAngle) == 2 * c_Pi);
  }
}

TEST_F(ArcClient, APointRequestMakesAPointCircleThatKeepsTheRequestedOrientation) {
  // A new arc has no sweep to hand on, so the point circle gets a full turn in the requested
  // direction. Its from angle is 0, and the to angle, 0 + 2 pi, wraps back to 0.
  ComPtr<ICircularArc> arc = NewArc();
  ASSERT_EQ(arc->PutCoords(Pt(3, 4).Get(), Pt(3, 4).Get(), Pt(3, 4).Get(), kovaArcCounterClockwise), S_OK);
  double radius = c_NaN, from = c_NaN, central = c_NaN, to = c_NaN, height = c_NaN;
  EXPECT_EQ(arc->get_Radius(&radius), S_OK);
  EXPECT_EQ(arc->get_FromAngle(&from), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_EQ(arc->get_ToAngle(&to), S_OK);
  EXPECT_EQ(arc->get_ChordHeight(&height), S_OK);
  EXPECT_EQ(radius, 0);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(central, 2 * c_Pi);
  EXPECT_EQ(to, 0);
  EXPECT_EQ(height, 0);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsPoint(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  EXPECT_EQ(arc->get_IsLine(&is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  EXPECT_EQ(As<ICurve>(arc)->get_IsClosed(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);

  // On an arc with proper angles a request against its flags takes the other arc of the same
  // sweep, so that the minor flag and the sweep agree.
  arc = Quarter();
  // The quarter's sweep of pi / 2 survives the collapse to a point, but it is counter-clockwise.
  // The clockwise request turns it into pi / 2 - 2 pi = -1.5 pi, which is no longer minor.
  ASSERT_EQ(arc->PutCoords(Pt(5, 5).Get(), Pt(5, 5).Get(), Pt(5, 5).Get(), kovaArcClockwise), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_TRUE(Near(central, -1.5 * c_Pi, 10));
  EXPECT_EQ(arc->get_IsMinor(&is), S_FALSE);
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_FALSE);
  // A request that agrees changes nothing.
  ASSERT_EQ(arc->PutCoords(Pt(6, 6).Get(), Pt(6, 6).Get(), Pt(6, 6).Get(), kovaArcMajor), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&central), S_OK);
  EXPECT_TRUE(Near(central, -1.5 * c_Pi, 10));
}

TEST_F(ArcClient, PutCoordsRefusesMissingAndEmptyPoints) {
  ComPtr<ICircularArc> arc = Quarter();
  // A null argument is reported in each of the three places with E_POINTER, distinct from the
  // VX_E_EMPTY of a point that exists but has no coordinates.
  EXPECT_EQ(arc->PutCoords(nullptr, Pt(1, 0).Get(), Pt(0, 1).Get(), kovaArcMinor), E_POINTER);
  EXPECT_EQ(arc->PutCoords(Pt(0, 0).Get(), nullptr, Pt(0, 1).Get(), kovaArcMinor), E_POINTER);
  EXPECT_EQ(arc->PutCoords(Pt(0, 0).Get(), Pt(1, 0).Get(), nullptr, kovaArcMinor), E_POINTER);
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  EXPECT_EQ(arc->PutCoords(Pt(0, 0).Get(), empty.Get(), Pt(0, 1).Get(), kovaArcMinor), VX_E_EMPTY);
  ExpectRecord(VX_E_EMPTY, IID_ICircularArc);
  ExpectEmpty(arc.Get());
  // Ends whose circles cannot be computed in doubles meet nowhere: an empty arc, said with a
  // success code.
  arc = Quarter();
  // The ends lie 2e308 apart, more than a double can hold, so the chord overflows to infinity.
  EXPECT_EQ(arc->PutCoords(Pt(0, 0).Get(), Pt(1e308, 0).Get(), Pt(-1e308, 0).Get(), kovaArcMinor),
            c_sEndCirclesApart);
  ExpectRecord(c_sEndCirclesApart, IID_ICircularArc);
  ExpectEmpty(arc.Get());
}

TEST_F(ArcClient, PutCoordsByAngleBuildsTheArcOrRefusesItEmpty) {
  struct Case {
    double fromAngle, centralAngle, radius;
    HRESULT hr;
    // The sweep as stored, which can differ from the one passed in. A full turn exceeded by 1e-10
    // is cut to exactly one turn, while an excess of 1e-6 is refused.
    double expectedCentral;  // NaN: the arc is left empty
  };
  const double full = 2 * c_Pi;
  const Case cases[] = {
      {c_Pi / 4, -c_Pi / 2, 5, S_OK, -c_Pi / 2},
      {3 * c_Pi / 4, c_Pi / 2, 5, S_OK, c_Pi / 2},
      {-c_Pi / 2, -1.5 * c_Pi, 1e-9, S_OK, -1.5 * c_Pi},
      {c_Pi / 3, c_Pi / 2, 1e9, S_OK, c_Pi / 2},
      {0, full + 5e-13, 2, S_OK, full},
      {0, -(full + 1e-10), 2, S_OK, -full},  // within the check: a full turn, not an empty arc
      {0, full + 1e-6, 2, c_sSweepTooLarge, c_NaN},
      {0, c_Pi, -1, c_sNegativeRadius, c_NaN},
      {0, c_Pi, c_NaN, VX_E_BAD_VALUE, c_NaN},
      {c_NaN, c_Pi, 1, VX_E_BAD_VALUE, c_NaN},
      {0, c_NaN, 1, VX_E_BAD_VALUE, c_NaN},
      {INFINITY, c_Pi, 1, VX_E_BAD_VALUE, c_NaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromAngle << " " << c.centralAngle << " " << c.radius);
    // Starts from a proper arc, so that finding it empty after a refusal shows that the call
    // cleared it.
    ComPtr<ICircularArc> arc = Quarter();
    // The center at the arc's own scale, so that its coordinates do not swallow the radius.
    const double k = c.radius > 0 ? c.radius : 1;
    ASSERT_EQ(arc->PutCoordsByAngle(Pt(k, 2 * k).Get(), c.fromAngle, c.centralAngle, c.radius), c.hr);
    if (std::isnan(c.expectedCentral)) {
      ExpectRecord(c.hr, IID_ICircularArc);
      ExpectEmpty(arc.Get());
      continue;
    }
    Read r = ReadAll(arc.Get());
    EXPECT_TRUE(Near(r.centralAngle, c.expectedCentral, 10));
    EXPECT_TRUE(Near(r.radius, c.radius, c.radius));
    // For the first case k is 5 and the from point (5 + 5 cos(pi / 4), 10 + 5 sin(pi / 4)), about
    // (8.54, 13.54).
    EXPECT_TRUE(Near(r.from.X, k + c.radius * std::cos(c.fromAngle), 10 * k));
    EXPECT_TRUE(Near(r.from.Y, 2 * k + c.radius * std::sin(c.fromAngle), 10 * k));
    EXPECT_TRUE(Near(r.chordHeight, c.radius * (1 - std::cos(c.expectedCentral / 2)), c.radius));
    // The center is stored as given, not worked out again from the ends, hence the exact
    // comparison.
    EXPECT_EQ(r.center.X, k);
    EXPECT_EQ(r.center.Y, 2 * k);
  }
  // The to angle wraps into (-pi, pi].
  ComPtr<ICircularArc> arc = NewArc();
  // 3 pi / 4 + pi / 2 = 5 pi / 4 lies above pi, so one turn is taken off: -3 pi / 4.
  ASSERT_EQ(arc->PutCoordsByAngle(Pt(0, 0).Get(), 3 * c_Pi / 4, c_Pi / 2, 1), S_OK);
  double to = c_NaN;
  EXPECT_EQ(arc->get_ToAngle(&to), S_OK);
  EXPECT_TRUE(Near(to, -3 * c_Pi / 4, 10));

  EXPECT_EQ(arc->PutCoordsByAngle(nullptr, 0, 1, 1), E_POINTER);
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  EXPECT_EQ(arc->PutCoordsByAngle(empty.Get(), 0, 1, 1), VX_E_EMPTY);
  ExpectRecord(VX_E_EMPTY, IID_ICircularArc);
  ExpectEmpty(arc.Get());
}

TEST_F(ArcClient, GettersOfALineArcSayItAndWriteNoGarbage) {
  ComPtr<ICircularArc> arc = Quarter();
  // Height 0 flattens the arc to its chord from (1, 0) to (0, 1). It keeps its ends but has no
  // center, and so no radius, angles or direction.
  ASSERT_EQ(arc->put_ChordHeight(0), S_OK);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(arc->get_IsLine(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);

  for (auto get : {&ICircularArc::get_Radius, &ICircularArc::get_FromAngle, &ICircularArc::get_ToAngle,
                   &ICircularArc::get_CentralAngle}) {
    // Any number but NaN would do: it shows that the getter overwrote the output. get_ChordHeight
    // is left out of this list because a line arc has a proper height, 0, checked further down.
    double v = 42;
    EXPECT_EQ((arc.Get()->*get)(&v), VX_S_NO_POINT);
    EXPECT_TRUE(std::isnan(v));
    ExpectRecord(VX_S_NO_POINT, IID_ICircularArc);
  }
  // A list of its own, since all entries of a braced list must have one type for auto to deduce
  // it.
  for (auto get : {&ICircularArc::get_IsCounterClockwise, &ICircularArc::get_IsMinor}) {
    VARIANT_BOOL v = VARIANT_TRUE;
    EXPECT_EQ((arc.Get()->*get)(&v), VX_S_NO_POINT);
    EXPECT_EQ(v, VARIANT_FALSE);
  }
  ComPtr<IPoint> center;
  EXPECT_EQ(arc->get_CenterPoint(center.Address()), VX_S_NO_POINT);
  EXPECT_FALSE(center);
  // The point holds coordinates before each query, so a NaN afterwards comes from that query and
  // not from a point that was empty all along.
  ComPtr<IPoint> c = Pt(7, 7), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
  EXPECT_EQ(arc->QueryCenterPoint(c.Get()), VX_S_NO_POINT);
  EXPECT_TRUE(std::isnan(Coords(c.Get()).X));
  c = Pt(7, 7);
  // The call still delivers both ends although the center is missing, and accepts null for the
  // flags nobody asked for.
  EXPECT_EQ(arc->QueryCoords(c.Get(), f.Get(), t.Get(), nullptr, nullptr), VX_S_NO_POINT);
  EXPECT_TRUE(std::isnan(Coords(c.Get()).X));
  EXPECT_EQ(Coords(f.Get()).X, 1);
  EXPECT_EQ(Coords(t.Get()).Y, 1);
  double from = 1, central = 1, radius = 1;
  c = Pt(7, 7);
  EXPECT_EQ(arc->QueryCoordsByAngle(c.Get(), &from, &central, &radius), VX_S_NO_POINT);
  EXPECT_TRUE(std::isnan(from) && std::isnan(central) && std::isnan(radius) && std::isnan(Coords(c.Get()).X));

  double height = c_NaN;
  EXPECT_EQ(arc->get_ChordHeight(&height), S_OK);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(As<ICurve>(arc)->get_IsClosed(&is), S_FALSE);
  // The braced list calls all six setters on the same arc, from left to right, before the first
  // result is compared. None of them finds a measure to change on a line.
  for (HRESULT hr : {arc->put_FromAngle(1), arc->put_ToAngle(1), arc->put_CentralAngle(1), arc->Complement(),
                     arc->put_IsMinor(VARIANT_FALSE), arc->put_IsCounterClockwise(VARIANT_FALSE)})
    EXPECT_EQ(hr, VX_S_NO_POINT);
}

TEST_F(ArcClient, AnEmptyArcFailsEveryGetterButIsClosed) {
  ComPtr<ICircularArc> arc = NewArc();
  double v = 0;
  VARIANT_BOOL is = VARIANT_TRUE;
  // Unlike on a line arc, the chord height fails here as well, and the code is a failure rather
  // than VX_S_NO_POINT.
  for (auto get : {&ICircularArc::get_Radius, &ICircularArc::get_FromAngle, &ICircularArc::get_ToAngle,
                   &ICircularArc::get_CentralAngle, &ICircularArc::get_ChordHeight}) {
    EXPECT_EQ((arc.Get()->*get)(&v), VX_E_EMPTY);
    ExpectRecord(VX_E_EMPTY, IID_ICircularArc);
  }
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), VX_E_EMPTY);
  EXPECT_EQ(arc->get_IsMinor(&is), VX_E_EMPTY);
  ComPtr<IPoint> center;
  EXPECT_EQ(arc->get_CenterPoint(center.Address()), VX_E_EMPTY);
  // Emptiness is reported even when no output is requested.
  EXPECT_EQ(arc->QueryCoords(nullptr, nullptr, nullptr, nullptr, nullptr), VX_E_EMPTY);
  EXPECT_EQ(arc->get_IsLine(&is), VX_E_EMPTY);
  // The record names IGeometry although the call went through ICircularArc.
  ExpectRecord(VX_E_EMPTY, IID_IGeometry);
  EXPECT_EQ(arc->get_IsPoint(&is), VX_E_EMPTY);
  ExpectRecord(VX_E_EMPTY, IID_IGeometry);
  // The one getter here that answers instead of failing: an empty arc is simply not closed.
  EXPECT_EQ(As<ICurve>(arc)->get_IsClosed(&is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  for (HRESULT hr : {arc->put_Radius(1), arc->put_ChordHeight(1), arc->put_CentralAngle(1), arc->Complement()})
    EXPECT_EQ(hr, VX_E_EMPTY);
  // The null output is noticed before the emptiness: the arc is still empty, yet the code is
  // E_POINTER.
  EXPECT_EQ(arc->get_Radius(nullptr), E_POINTER);
  EXPECT_EQ(arc->get_CenterPoint(nullptr), E_POINTER);
  EXPECT_EQ(arc->QueryCenterPoint(nullptr), E_POINTER);
}

TEST_F(ArcClient, MeasureSettersMoveTheEndsAsTheirClosedFormsSay) {
  ComPtr<ICircularArc> arc = Quarter();
  // Passes -pi and gets a sweep of +pi: the setter takes the size and keeps the arc's own
  // direction. The from point stays, and the to point moves to (-1, 0).
  ASSERT_EQ(arc->put_CentralAngle(-c_Pi / 2 - c_Pi / 2), S_OK);  // the sign is dropped
  Read r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.centralAngle, c_Pi, 10));
  EXPECT_TRUE(Near(r.to.X, -1, 10));
  EXPECT_TRUE(Near(r.to.Y, 0, 10));

  // An excess of 5e-10 is cut to exactly one turn, and the to point then takes the from point's
  // exact coordinate. The 7 below is beyond 2 pi = 6.283 by far too much and is refused.
  ASSERT_EQ(arc->put_CentralAngle(2 * c_Pi + 5e-10), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_EQ(r.centralAngle, 2 * c_Pi);
  EXPECT_EQ(r.to.X, r.from.X);
  EXPECT_EQ(arc->put_CentralAngle(7), VX_E_DEGENERATE_CONSTRUCTION);
  ExpectRecord(VX_E_DEGENERATE_CONSTRUCTION, IID_ICircularArc);

  arc = Quarter();
  ASSERT_EQ(arc->put_ToAngle(c_Pi), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.centralAngle, c_Pi, 10));
  EXPECT_TRUE(Near(r.to.X, -1, 10));
  // The to angle stays at pi and the direction stays counter-clockwise, so the sweep grows to pi -
  // (-pi / 2) = 1.5 pi and the arc becomes major.
  ASSERT_EQ(arc->put_FromAngle(-c_Pi / 2), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.from.Y, -1, 10));
  EXPECT_TRUE(Near(r.centralAngle, 1.5 * c_Pi, 10));
  EXPECT_EQ(r.minor, VARIANT_FALSE);

  // Radius: the ends move along their rays from the center.
  arc = Quarter();
  ASSERT_EQ(arc->put_Radius(3), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.radius, 3, 10));
  EXPECT_TRUE(Near(r.centralAngle, c_Pi / 2, 10));
  // The new radius is the distance from the center (0, 0) to the point: 5 for (3, 4).
  ASSERT_EQ(arc->PutRadiusByPoint(Pt(3, 4).Get()), S_OK);
  EXPECT_EQ(arc->get_Radius(&r.radius), S_OK);
  EXPECT_TRUE(Near(r.radius, 5, 10));

  // Chord height: to a line arc and back on the other side.
  const double h = 1 - std::sqrt(0.5);
  arc = Quarter();
  ASSERT_EQ(arc->put_ChordHeight(-h), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.center.X, 1, 10));
  EXPECT_TRUE(Near(r.center.Y, 1, 10));
  EXPECT_TRUE(Near(r.chordHeight, h, 10));
  EXPECT_EQ(r.ccw, VARIANT_FALSE);
  EXPECT_EQ(r.minor, VARIANT_TRUE);
  // About 1.707 over a half chord of 0.707. The radius is (0.5 + 2.914) / (2 * 1.707) = 1, so this
  // is a major arc of the same size.
  ASSERT_EQ(arc->put_ChordHeight(1 + std::sqrt(0.5)), S_OK);  // above half the chord: major
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.chordHeight, 1 + std::sqrt(0.5), 10));
  EXPECT_EQ(r.minor, VARIANT_FALSE);

  // Ends that coincide fix no chord: a circle keeps its shape and says why; a point circle
  // stays one even at height 0.
  ComPtr<ICircularArc> circle = NewArc();
  ASSERT_EQ(circle->PutCoordsByAngle(Pt(0, 0).Get(), 0, 2 * c_Pi, 1), S_OK);
  EXPECT_EQ(circle->put_ChordHeight(0.5), VX_HR(0x00040205));
  ExpectRecord(VX_HR(0x00040205), IID_ICircularArc);
  r = ReadAll(circle.Get());
  EXPECT_EQ(r.centralAngle, 2 * c_Pi);
  EXPECT_EQ(r.radius, 1);
  ASSERT_EQ(circle->PutCoords(Pt(2, 2).Get(), Pt(2, 2).Get(), Pt(2, 2).Get(), kovaArcCounterClockwise), S_OK);
  ASSERT_EQ(circle->put_ChordHeight(0), S_OK);
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(circle->get_IsPoint(&is), S_OK);
  EXPECT_EQ(circle->get_IsLine(&is), S_FALSE);
}

TEST_F(ArcClient, ALineArcTakesARadiusAsACounterClockwiseMinorArc) {
  // The chord from (0, 0) to (2, 0) has length 2, so a radius of 1 just spans it: a half circle
  // about the chord's midpoint (1, 0). With both halves possible, the counter-clockwise one is
  // taken.
  ComPtr<ICircularArc> arc = ArcOf({1, 5}, {0, 0}, {2, 0}, kovaArcMinor);
  ASSERT_EQ(arc->put_ChordHeight(0), S_OK);
  ASSERT_EQ(arc->put_Radius(1), S_OK);
  Read r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.center.X, 1, 10));
  EXPECT_TRUE(Near(r.center.Y, 0, 10));
  EXPECT_EQ(r.ccw, VARIANT_TRUE);
  EXPECT_TRUE(Near(std::fabs(r.centralAngle), c_Pi, 10));
  // Too short a radius for the chord makes no arc.
  ASSERT_EQ(arc->put_ChordHeight(0), S_OK);
  EXPECT_EQ(arc->put_Radius(0.5), VX_E_BAD_VALUE);
  ErrorRecordTaken record = TakeErrorRecord(VX_E_BAD_VALUE);
  // The record names the construction interface here, not ICircularArc on which the setter was
  // called.
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_IConstructCircularArc));
  ExpectEmpty(arc.Get());
}

TEST_F(ArcClient, ValuesThatDescribeNoArcEmptyIt) {
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas convert to because they capture nothing; c_NaN
    // needs no capture at namespace scope.
    HRESULT (*set)(ICircularArc*);
    HRESULT hr;
  };
  const Case cases[] = {
      {"negative radius", [](ICircularArc* a) { return a->put_Radius(-1); }, c_sNegativeRadius},
      {"NaN radius", [](ICircularArc* a) { return a->put_Radius(c_NaN); }, VX_E_BAD_VALUE},
      {"infinite radius", [](ICircularArc* a) { return a->put_Radius(INFINITY); }, VX_E_BAD_VALUE},
      {"infinite central angle", [](ICircularArc* a) { return a->put_CentralAngle(-INFINITY); }, VX_E_BAD_VALUE},
      {"NaN from angle", [](ICircularArc* a) { return a->put_FromAngle(c_NaN); }, VX_E_BAD_VALUE},
      {"NaN to angle", [](ICircularArc* a) { return a->put_ToAngle(c_NaN); }, VX_E_BAD_VALUE},
      {"NaN central angle", [](ICircularArc* a) { return a->put_CentralAngle(c_NaN); }, VX_E_BAD_VALUE},
      {"NaN height", [](ICircularArc* a) { return a->put_ChordHeight(c_NaN); }, VX_E_BAD_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ICircularArc> arc = Quarter();
    EXPECT_EQ(c.set(arc.Get()), c.hr);
    ExpectRecord(c.hr, IID_ICircularArc);
    ExpectEmpty(arc.Get());
  }
  // The two end-point constructions refuse NaN alike.
  ComPtr<ICircularArc> arc = Quarter();
  ComPtr<IConstructCircularArc2> construct = As<IConstructCircularArc2>(arc);
  EXPECT_EQ(construct->ConstructEndPointsRadius(Pt(0, 0).Get(), Pt(1, 0).Get(), VARIANT_TRUE, c_NaN, VARIANT_TRUE),
            VX_E_BAD_VALUE);
  ExpectRecord(VX_E_BAD_VALUE, IID_IConstructCircularArc);
  ExpectEmpty(arc.Get());
  // The refusal above emptied the arc, so a new quarter is needed for the next emptiness check to
  // mean anything. The construction interface must be fetched again too, as the old pointer
  // belongs to the old object.
  arc = Quarter();
  construct = As<IConstructCircularArc2>(arc);
  EXPECT_EQ(construct->ConstructEndPointsChordHeight(Pt(0, 0).Get(), Pt(1, 0).Get(), VARIANT_TRUE, c_NaN),
            VX_E_BAD_VALUE);
  ExpectEmpty(arc.Get());
  // Equal ends have no chord to raise a height over: a success code with a record, and no arc.
  EXPECT_EQ(construct->ConstructEndPointsChordHeight(Pt(1, 1).Get(), Pt(1, 1).Get(), VARIANT_TRUE, 1), VX_S_NO_POINT);
  ExpectRecord(VX_S_NO_POINT, IID_IConstructCircularArc);
  ExpectEmpty(arc.Get());
  EXPECT_EQ(construct->ConstructEndPointsRadius(nullptr, Pt(1, 0).Get(), VARIANT_TRUE, 1, VARIANT_TRUE), E_POINTER);
}

TEST_F(ArcClient, ComplementAndTheFlagSettersTakeTheOtherArcBetweenTheEnds) {
  ComPtr<ICircularArc> arc = Quarter();
  // The other way round between the same ends: pi / 2 - 2 pi = -1.5 pi. Direction and size flags
  // flip together, and a second call restores the first arc.
  ASSERT_EQ(arc->Complement(), S_OK);
  Read r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.centralAngle, -1.5 * c_Pi, 10));
  EXPECT_EQ(r.ccw, VARIANT_FALSE);
  EXPECT_EQ(r.minor, VARIANT_FALSE);
  EXPECT_EQ(r.from.X, 1);
  EXPECT_EQ(r.to.Y, 1);
  ASSERT_EQ(arc->Complement(), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.centralAngle, c_Pi / 2, 10));

  EXPECT_EQ(arc->put_IsCounterClockwise(VARIANT_TRUE), S_OK);  // already: nothing changes
  EXPECT_EQ(arc->get_CentralAngle(&r.centralAngle), S_OK);
  EXPECT_TRUE(Near(r.centralAngle, c_Pi / 2, 10));
  // On this arc a changed flag has the effect of Complement, so asking for the major arc also
  // makes it clockwise. Asking for counter-clockwise next brings the minor quarter back.
  EXPECT_EQ(arc->put_IsMinor(VARIANT_FALSE), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&r.centralAngle), S_OK);
  EXPECT_TRUE(Near(r.centralAngle, -1.5 * c_Pi, 10));
  EXPECT_EQ(arc->put_IsCounterClockwise(VARIANT_TRUE), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&r.centralAngle), S_OK);
  EXPECT_TRUE(Near(r.centralAngle, c_Pi / 2, 10));
}

TEST_F(ArcClient, ClosednessNeedsMeetingEndsAndAFullSweep) {
  ComPtr<ICircularArc> circle = NewArc();
  ASSERT_EQ(circle->PutCoordsByAngle(Pt(0, 0).Get(), 1, 2 * c_Pi, 3), S_OK);
  ComPtr<ICircularArc> tiny = NewArc();
  // The ends almost meet, but the sweep is only half a turn, so the arc stays open.
  ASSERT_EQ(tiny->PutCoordsByAngle(Pt(0, 0).Get(), 0, c_Pi, 5e-13), S_OK);  // ends 1e-12 apart
  ComPtr<ICircularArc> line = ArcOf({0, 0}, {1, 0}, {1, 0}, kovaArcCounterClockwise);
  // Setting height 0 succeeds on this full circle, while a height of 0.5 is refused on one. The
  // line arc it leaves has equal ends but no sweep, so it is not closed.
  ASSERT_EQ(line->put_ChordHeight(0), S_OK);  // a line arc whose ends coincide
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(As<ICurve>(circle)->get_IsClosed(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  EXPECT_EQ(As<ICurve>(tiny)->get_IsClosed(&is), S_FALSE);
  EXPECT_EQ(As<ICurve>(line)->get_IsClosed(&is), S_FALSE);
  EXPECT_EQ(As<ICurve>(Quarter())->get_IsClosed(&is), S_FALSE);
  EXPECT_EQ(As<ICurve>(line)->get_IsClosed(nullptr), E_POINTER);
}

TEST_F(ArcClient, ReversingAndMovingTheEndsKeepTheCircleAndTheAttributes) {
  ComPtr<ICircularArc> arc = Quarter();
  ComPtr<ISegmentZ> z = As<ISegmentZ>(arc);
  As<IAttributeAwareness>(arc)->put_AttributeAwareness(kovaAttrZ);
  ASSERT_EQ(z->SetZs(1, 2), S_OK);
  // Swaps the ends together with their Z values, so 1 and 2 read back as 2 and 1, and negates the
  // sweep. The circle itself does not change.
  ASSERT_EQ(As<ICurve>(arc)->ReverseOrientation(), S_OK);
  Read r = ReadAll(arc.Get());
  EXPECT_EQ(r.from.Y, 1);
  EXPECT_EQ(r.to.X, 1);
  EXPECT_EQ(r.ccw, VARIANT_FALSE);
  EXPECT_TRUE(Near(r.centralAngle, -c_Pi / 2, 10));
  double zf = c_NaN, zt = c_NaN;
  z->GetZs(&zf, &zt);
  EXPECT_EQ(zf, 2);
  EXPECT_EQ(zt, 1);
  // The ends come out with their values and the arc's awareness.
  ComPtr<IPoint> f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
  ASSERT_EQ(arc->QueryCoords(nullptr, f.Get(), t.Get(), nullptr, nullptr), S_OK);
  f->get_Z(&zf);
  t->get_Z(&zt);
  EXPECT_EQ(zf, 2);
  EXPECT_EQ(zt, 1);

  // The same shape between new ends: twice the size, a quarter turn clockwise.
  ASSERT_EQ(As<ICurve3>(arc)->PutCoordsEx(Pt(0, 2).Get(), Pt(-2, 0).Get()), S_OK);
  r = ReadAll(arc.Get());
  EXPECT_TRUE(Near(r.radius, 2, 10));
  EXPECT_TRUE(Near(r.centralAngle, -c_Pi / 2, 10));
  EXPECT_TRUE(Near(r.center.X, -2, 10));
  EXPECT_TRUE(Near(r.center.Y, 2, 10));
  VARIANT_BOOL ccw = VARIANT_TRUE;
  EXPECT_EQ(As<ITopologicalSegment2>(arc)->get_IsCounterClockwise2(&ccw), S_FALSE);
  EXPECT_EQ(ccw, VARIANT_FALSE);
}

TEST_F(ArcClient, MovingOneEndKeepsTheTangentAtTheOther) {
  // From the quarter (1, 0) -> (0, 1): the circle through the fixed end that keeps its
  // direction there and passes through the moved end has radius 2.5 for both moves below.
  struct Case {
    bool from;
    WKSPoint moved, center;
  };
  // For the from point moved to (2, 0): the tangent at (0, 1) is horizontal, so the center is some
  // (0, y) with 1 - y = sqrt(4 + y * y). That gives y = -1.5 and radius 2.5. The second case
  // mirrors this.
  for (const Case& c : {Case{true, {2, 0}, {0, -1.5}}, Case{false, {0, 2}, {-1.5, 0}}}) {
    SCOPED_TRACE(c.from);
    ComPtr<ICircularArc> arc = Quarter();
    ComPtr<IPoint> p = Pt(c.moved.X, c.moved.Y);
    // The moved point carries a Z of its own, which must arrive at the moved end of the arc.
    As<IAttributeAwareness>(p)->put_AttributeAwareness(kovaAttrZ);
    p->put_Z(7);
    ASSERT_EQ(c.from ? arc->put_FromPoint(p.Get()) : arc->put_ToPoint(p.Get()), S_OK);
    Read r = ReadAll(arc.Get());
    EXPECT_TRUE(Near(r.radius, 2.5, 10));
    EXPECT_TRUE(Near(r.center.X, c.center.X, 10));
    EXPECT_TRUE(Near(r.center.Y, c.center.Y, 10));
    EXPECT_EQ(r.ccw, VARIANT_TRUE);
    const WKSPoint moved = c.from ? r.from : r.to, fixed = c.from ? r.to : r.from;
    EXPECT_TRUE(Near(moved.X, c.moved.X, 10));
    EXPECT_TRUE(Near(moved.Y, c.moved.Y, 10));
    // The fixed end is compared exactly, the moved one with a tolerance.
    EXPECT_EQ(fixed.X, c.from ? 0 : 1);
    EXPECT_EQ(fixed.Y, c.from ? 1 : 0);
    double zf = c_NaN, zt = c_NaN;
    As<ISegmentZ>(arc)->GetZs(&zf, &zt);
    EXPECT_EQ(c.from ? zf : zt, 7);
  }
  ComPtr<ICircularArc> arc = NewArc();
  EXPECT_EQ(arc->put_FromPoint(Pt(1, 1).Get()), VX_E_EMPTY);
  ExpectRecord(VX_E_EMPTY, IID_ICurve);
  EXPECT_EQ(arc->put_ToPoint(nullptr), E_POINTER);
  arc = Quarter();
  ComPtr<IPoint> empty = New<IPoint>(CLSID_Point);
  // Other than PutCoords, which answers an empty point with VX_E_EMPTY, this setter returns S_OK
  // and still leaves the arc empty.
  EXPECT_EQ(arc->put_ToPoint(empty.Get()), S_OK);
  ExpectEmpty(arc.Get());
}

// One arc is carried through the whole sequence, so each expected value depends on the calls
// before it, and a step cannot be moved or dropped alone.
TEST_F(ArcClient, EverySlotOfTheInterfaceInTurn) {
  ComPtr<ICircularArc> arc = NewArc();
  ComPtr<IPoint> c = New<IPoint>(CLSID_Point), f = New<IPoint>(CLSID_Point), t = New<IPoint>(CLSID_Point);
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  double from = c_NaN, central = c_NaN, radius = c_NaN, v = c_NaN;
  EXPECT_EQ(arc->QueryCoords(c.Get(), f.Get(), t.Get(), &ccw, &minor), VX_E_EMPTY);
  // A 3-4-5 quarter: (3, 4) turned a quarter counter-clockwise is (-4, 3).
  ASSERT_EQ(arc->PutCoords(Pt(0, 0).Get(), Pt(3, 4).Get(), Pt(-4, 3).Get(), kovaArcCounterClockwise), S_OK);
  EXPECT_EQ(arc->QueryCoords(c.Get(), f.Get(), t.Get(), &ccw, &minor), S_OK);
  EXPECT_EQ(Coords(t.Get()).X, -4);
  EXPECT_EQ(ccw, VARIANT_TRUE);
  EXPECT_EQ(minor, VARIANT_TRUE);
  EXPECT_EQ(arc->QueryCoordsByAngle(c.Get(), &from, &central, &radius), S_OK);
  EXPECT_TRUE(Near(from, std::atan2(4.0, 3.0), 10));
  EXPECT_TRUE(Near(central, c_Pi / 2, 10));
  EXPECT_EQ(radius, 5);
  // A half circle about (1, 1), then radius 5 through a 3-4-5 point.
  ASSERT_EQ(arc->PutCoordsByAngle(Pt(1, 1).Get(), 0, c_Pi, 2), S_OK);
  // (4, 5) lies (3, 4) away from the center (1, 1), hence radius 5. The center must not move.
  ASSERT_EQ(arc->PutRadiusByPoint(Pt(4, 5).Get()), S_OK);
  ComPtr<IPoint> center;
  ASSERT_EQ(arc->get_CenterPoint(center.Address()), S_OK);
  EXPECT_EQ(Coords(center.Get()).X, 1);
  EXPECT_EQ(arc->QueryCenterPoint(c.Get()), S_OK);
  EXPECT_EQ(Coords(c.Get()).Y, 1);
  EXPECT_EQ(arc->get_Radius(&v), S_OK);
  EXPECT_TRUE(Near(v, 5, 10));
  ASSERT_EQ(arc->put_Radius(2), S_OK);
  EXPECT_EQ(arc->get_FromAngle(&v), S_OK);
  EXPECT_TRUE(Near(v, 0, 10));
  ASSERT_EQ(arc->put_FromAngle(c_Pi / 2), S_OK);  // from (1, 3), a quarter left to pi
  EXPECT_EQ(arc->get_ToAngle(&v), S_OK);
  EXPECT_TRUE(Near(v, c_Pi, 10));
  // The from angle stays at pi / 2. Counter-clockwise from there to -pi / 2 is half a turn.
  ASSERT_EQ(arc->put_ToAngle(-c_Pi / 2), S_OK);
  EXPECT_EQ(arc->get_CentralAngle(&v), S_OK);
  EXPECT_TRUE(Near(v, c_Pi, 10));
  ASSERT_EQ(arc->put_CentralAngle(c_Pi / 2), S_OK);  // back to (-1, 1)
  EXPECT_EQ(arc->get_ChordHeight(&v), S_OK);
  EXPECT_TRUE(Near(v, 2 - std::sqrt(2.0), 10));
  // Height 2 over the chord of 2 sqrt(2): the major arc of radius 1.5.
  ASSERT_EQ(arc->put_ChordHeight(2), S_OK);
  EXPECT_EQ(arc->get_Radius(&v), S_OK);
  EXPECT_TRUE(Near(v, 1.5, 10));
  EXPECT_EQ(arc->get_ChordHeight(&v), S_OK);
  EXPECT_TRUE(Near(v, 2, 10));
  VARIANT_BOOL is = VARIANT_TRUE;
  EXPECT_EQ(arc->get_IsLine(&is), S_FALSE);
  EXPECT_EQ(arc->get_IsPoint(&is), S_FALSE);
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_OK);
  // Takes the clockwise minor arc of the same circle, which the next check confirms. Clearing the
  // minor flag then returns to the counter-clockwise major arc.
  ASSERT_EQ(arc->put_IsCounterClockwise(VARIANT_FALSE), S_OK);
  EXPECT_EQ(arc->get_IsMinor(&is), S_OK);
  ASSERT_EQ(arc->put_IsMinor(VARIANT_FALSE), S_OK);
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_OK);
  ASSERT_EQ(arc->Complement(), S_OK);
  EXPECT_EQ(arc->get_ChordHeight(&v), S_OK);
  // The two arcs over one chord have heights that add up to the diameter: 3 - 2 = 1.
  EXPECT_TRUE(Near(v, 1, 10));
  EXPECT_EQ(arc->get_IsCounterClockwise(&is), S_FALSE);
}

}  // namespace
