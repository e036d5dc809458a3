// The elliptic arc's measurement and point queries through COM only, against independent
// answers: lengths from the elliptic integral, chord areas ab(D - sin D)/2, nearest points by
// dense sampling, ray counts by the ellipse equation, envelopes and curvatures in closed form.
#include <algorithm>
#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <functional>
#include <vector>

#include "EllipticArcClientFixture.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using vxtest::client::c_NaN;
// The double nearest pi. Twice this value as a central angle describes a whole ellipse in the
// tests below.
const double c_Pi = std::acos(-1.0);
constexpr HRESULT c_sInfiniteCurvature = VX_HR(0x00040201);

// An arc on the ellipse of center c, semi-major a, ratio r, rotation rot, given by polar angles
// in standard position.
struct ArcDef {
  // All angles are in radians, and fromAngle is measured from the turned major axis. centralAngle
  // is signed: negative runs clockwise. ratio is b / a and must stay above 0 here, because the
  // tests divide by b and by ratio.
  double cx, cy, a, ratio, rotation, fromAngle, centralAngle;
  double b() const { return a * ratio; }
  // The rounding of a point of the arc: coordinates far from the origin carry its digits.
  double Grain() const { return 4e-16 * (std::fabs(cx) + std::fabs(cy)) + 1e-13 * a; }
  // The parameter of a standard polar angle, continuous in the angle.
  double V(double angle) const {
    // atan2 yields the parameter only within (-pi, pi]; the remainder picks the turn nearest the
    // angle, which is the right one because parameter and polar angle never differ by a quarter
    // turn or more. With a = 2, b = 1 and angle 3.927, atan2 gives -2.034, the difference -5.961
    // reduces to 0.322, and the result is 4.249.
    return angle + std::remainder(std::atan2(a * std::sin(angle), b() * std::cos(angle)) - angle, 2 * c_Pi);
  }
  double V0() const { return V(fromAngle); }
  // Taken from the summed angle, so V1 - V0 keeps the sign and the full extent of the sweep: a
  // whole ellipse gives 2 pi rather than 0, and a clockwise arc has V1 below V0.
  double V1() const { return V(fromAngle + centralAngle); }
  // v is the ellipse parameter, not a polar angle; pass polar angles through V first. The point is
  // scaled in the axis frame, then turned, then moved to the center.
  WKSPoint At(double v) const {
    const double x = a * std::cos(v), y = b() * std::sin(v);
    return {cx + x * std::cos(rotation) - y * std::sin(rotation), cy + x * std::sin(rotation) + y * std::cos(rotation)};
  }
  double Length() const {
    // The speed along the ellipse is a sqrt(1 - e^2 cos^2 v), while ellint_2 integrates sqrt(1 -
    // e^2 sin^2), hence the shift by a quarter turn. The absolute value covers clockwise arcs. For
    // a circle e is 0 and this is a |V1 - V0|, so the unit quarter circle gives 1.5708.
    const double e = std::sqrt(1 - ratio * ratio);
    return a * std::fabs(boost::math::ellint_2(e, V1() - c_Pi / 2) - boost::math::ellint_2(e, V0() - c_Pi / 2));
  }
};

// Builds arcs from an ArcDef so that the same definition drives both the COM object and the
// independent answer it is compared with.
class EllipticArcQueriesClient : public vxtest::client::Fixture {
 public:
  ComPtr<IEllipticArc> Make(const ArcDef& d) {
    // The call takes the two angles before the rotation, the axis and the ratio, unlike the field
    // order of ArcDef. The check is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value, so a failed construction still hands back the arc.
    ComPtr<IEllipticArc> arc = NewArc();
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_TRUE, Pt(d.cx, d.cy).Get(), d.fromAngle, d.centralAngle, d.rotation, d.a,
                                    d.ratio),
              S_OK);
    return arc;
  }
  // Takes a raw pointer, so the arc may come from a temporary as in Of<ISegment>(Make(d).Get()):
  // the returned ComPtr holds its own reference and keeps the object alive.
  template <class I>
  ComPtr<I> Of(IEllipticArc* arc) {
    return As<I>(arc);
  }
  static double Dist(WKSPoint p, WKSPoint q) { return std::hypot(p.X - q.X, p.Y - q.Y); }
};

// Shared by the length, point, nearest point and area tests, so a new entry must suit all four.
// The last arc has an axis of 1e-3 but a Grain of about 8e-10, which is why the tolerances on its
// coordinates carry a Grain term.
const ArcDef c_Arcs[] = {
    {0, 0, 1, 1, 0, 0, c_Pi / 2},                // quarter circle
    {3, -2, 5, 0.4, 0.3, 0.2, 1.1},              // a piece of a flat, turned ellipse
    {-1, 4, 2, 0.75, -1.2, 2.5, -2.9},           // clockwise, more than a half turn
    {0, 0, 3, 0.1, 0.7, -0.4, 4.0},              // very flat, major
    {10, 10, 2, 0.5, 0, 0, 2 * c_Pi},            // whole ellipse
    {1e6, -1e6, 1e-3, 0.9, 2.0, 1.0, 1.0},       // small, far from the origin
};

TEST_F(EllipticArcQueriesClient, LengthsMatchTheEllipticIntegral) {
  for (const ArcDef& d : c_Arcs) {
    ComPtr<IEllipticArc> arc = Make(d);
    double length = c_NaN;
    ASSERT_EQ(Of<ICurve>(arc.Get())->get_Length(&length), S_OK);
    // Relative to the length, with no Grain term: for the small far arc this allows about 1e-12,
    // finer than the spacing of doubles near 1e6, so a length summed from its rounded points would
    // not pass.
    EXPECT_NEAR(length, d.Length(), 1e-9 * d.Length()) << d.a << " " << d.fromAngle;
  }
}

// The point at half the length splits the integral in two; its ratio round-trips through the
// parameter.
TEST_F(EllipticArcQueriesClient, PointsAlongTheArcSplitTheLength) {
  for (const ArcDef& d : c_Arcs) {
    ComPtr<IEllipticArc> arc = Make(d);
    ComPtr<IPoint> p = Pt(0, 0);
    // VARIANT_TRUE makes 0.3 a share of the length. On a flat ellipse that is not the point at 0.3
    // of the parameter range, so the parameter has to be recovered from the coordinates.
    ASSERT_EQ(Of<ICurve>(arc.Get())->QueryPoint(kovaNoExtension, 0.3, VARIANT_TRUE, p.Get()), S_OK);
    // The found point's parameter, found back from its coordinates.
    const WKSPoint q = Coords(p.Get());
    const double x = q.X - d.cx, y = q.Y - d.cy;
    // Turning by minus the rotation brings the offset from the center back into the frame of the
    // axes.
    const double sx = x * std::cos(d.rotation) + y * std::sin(d.rotation);
    const double sy = -x * std::sin(d.rotation) + y * std::cos(d.rotation);
    // The left side is 1 on the ellipse. Moving a point by g changes it by up to about 2 g / b, so
    // the coordinate rounding enters divided by b.
    EXPECT_NEAR(sx * sx / (d.a * d.a) + sy * sy / (d.b() * d.b()), 1, 1e-9 + 4 * d.Grain() / d.b());
    // Dividing by the semi-axes first makes this the parameter; atan2(sy, sx) would be the polar
    // angle.
    double v = std::atan2(sy / d.b(), sx / d.a);
    const double V0 = d.V0();
    // Puts v within a half turn of V0, then moves it to the side the arc runs to. With V0 = 0 and
    // a counter-clockwise arc, a point at parameter 4 first reads -2.283 and becomes 4 again. The
    // 1e-12 keeps a point rounded just behind the start from gaining a whole turn.
    v = V0 + std::remainder(v - V0, 2 * c_Pi);
    if (d.centralAngle > 0 && v < V0 - 1e-12) v += 2 * c_Pi;
    if (d.centralAngle < 0 && v > V0 + 1e-12) v -= 2 * c_Pi;
    const double e = std::sqrt(1 - d.ratio * d.ratio);
    const double along = d.a * std::fabs(boost::math::ellint_2(e, v - c_Pi / 2) - boost::math::ellint_2(e, V0 - c_Pi / 2));
    // A shift g of the point can move v by g / b, which is a g / b = g / ratio in length; flat
    // ellipses therefore get more room.
    EXPECT_NEAR(along, 0.3 * d.Length(), 1e-8 * d.Length() + 4 * d.Grain() / d.ratio);
    double ratio = c_NaN;
    // The measure passed in is the ellipse parameter, in the same unwrapped form as V0, and the
    // answer is the share of the length, so the 0.3 asked for above must come back.
    ASSERT_EQ(Of<ISegment>(arc.Get())->ConvertDistanceMeasureToRatio(v, &ratio), S_OK);
    EXPECT_NEAR(ratio, 0.3, 1e-8 + 4 * d.Grain() / (d.ratio * d.Length()));
  }
}

// On a unit circle a length equals an angle, so the expected points can be read off directly for a
// position half a unit before the from end at (1, 0).
TEST_F(EllipticArcQueriesClient, PointsBeyondTheFromEndFollowTheExtension) {
  ComPtr<IEllipticArc> arc = Make({0, 0, 1, 1, 0, 0, c_Pi / 2});
  ComPtr<ICurve> curve = Of<ICurve>(arc.Get());
  ComPtr<IPoint> p = Pt(0, 0);
  ASSERT_EQ(curve->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, p.Get()), S_OK);
  EXPECT_NEAR(Coords(p.Get()).X, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(Coords(p.Get()).Y, std::sqrt(0.5), 1e-12);
  // Tangent extension runs straight back from (1, 0) against the direction (0, 1), giving (1,
  // -0.5); embedded extension stays on the circle at angle -0.5. With no extension, or extensions
  // at the to end only, the from point itself is returned. The cast is needed because combining
  // two enumerators gives an integer.
  struct Case {
    kovaSegmentExtension extension;
    WKSPoint expected;
  } cases[] = {
      {kovaNoExtension, {1, 0}},
      {kovaExtendTangentAtFrom, {1, -0.5}},
      {kovaExtendEmbeddedAtFrom, {std::cos(-0.5), std::sin(-0.5)}},
      {static_cast<kovaSegmentExtension>(kovaExtendTangentAtTo | kovaExtendEmbeddedAtTo), {1, 0}},
  };
  for (const Case& c : cases) {
    // VARIANT_FALSE makes -0.5 a distance along the curve rather than a share of its length.
    ASSERT_EQ(curve->QueryPoint(c.extension, -0.5, VARIANT_FALSE, p.Get()), S_OK);
    EXPECT_NEAR(Coords(p.Get()).X, c.expected.X, 1e-9) << c.extension;
    EXPECT_NEAR(Coords(p.Get()).Y, c.expected.Y, 1e-9) << c.extension;
  }
}

TEST_F(EllipticArcQueriesClient, TangentsRunAlongTheDerivative) {
  const ArcDef d{3, -2, 5, 0.4, 0.3, 0.2, 1.1};
  ComPtr<IEllipticArc> arc = Make(d);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ASSERT_EQ(Of<ICurve>(arc.Get())->QueryTangent(kovaNoExtension, 0, VARIANT_TRUE, 2.5, line.Get()), S_OK);
  ComPtr<IPoint> f = Pt(0, 0), t = Pt(0, 0);
  As<ICurve>(line)->QueryFromPoint(f.Get());
  As<ICurve>(line)->QueryToPoint(t.Get());
  const WKSPoint p = d.At(d.V0());
  // A forward difference over a step of 1e-7 stands in for the derivative. Its direction is only
  // approximate, so the tangent's end is held to 1e-5 while its start, an exact point, is held to
  // 1e-9.
  const WKSPoint q = d.At(d.V0() + 1e-7);
  EXPECT_NEAR(Coords(f.Get()).X, p.X, 1e-9);
  EXPECT_NEAR(Coords(f.Get()).Y, p.Y, 1e-9);
  const double dx = (q.X - p.X), dy = (q.Y - p.Y), n = std::hypot(dx, dy);
  // The line starts at the point asked for and has the requested length 2.5 in the direction of
  // travel.
  EXPECT_NEAR(Coords(t.Get()).X, p.X + 2.5 * dx / n, 1e-5);
  EXPECT_NEAR(Coords(t.Get()).Y, p.Y + 2.5 * dy / n, 1e-5);
}

// Nearest points against the best of a dense sampling of the arc.
// Z runs along the length from the from end's to the to end's onto points, nearest points and
// tangent lines.
TEST_F(EllipticArcQueriesClient, OutputsCarryInterpolatedZ) {
  const ArcDef d{0, 0, 2, 0.5, 0, 0, c_Pi / 2};
  ComPtr<IEllipticArc> arc = Make(d);
  ASSERT_EQ(As<IAttributeAwareness>(arc)->put_AttributeAwareness(kovaAttrZ), S_OK);
  // These are the ends the quarter ellipse already has, (2, 0) and (0, 1), now with Zs 10 and 20.
  // A quarter of the way along the length the Z is therefore 10 + 0.25 * 10 = 12.5.
  ASSERT_EQ(Of<ICurve2>(arc.Get())->PutCoordsEx(Pt(2, 0, 10).Get(), Pt(0, 1, 20).Get()), S_OK);
  ComPtr<IPoint> p = Pt(0, 0);
  ASSERT_EQ(Of<ICurve>(arc.Get())->QueryPoint(kovaNoExtension, 0.25, VARIANT_TRUE, p.Get()), S_OK);
  double z = c_NaN;
  p->get_Z(&z);
  EXPECT_NEAR(z, 12.5, 1e-9);
  // A point off the arc along its normal there has it as its nearest point.
  ComPtr<ILine> normal = New<ILine>(CLSID_Line);
  double k = c_NaN;
  ASSERT_EQ(Of<ISegment>(arc.Get())->QueryCurvature(0.25, VARIANT_TRUE, &k, normal.Get()), S_OK);
  ComPtr<IPoint> inside = Pt(0, 0);
  // 0.1 is a distance along the normal. It must stay below the smallest radius of curvature, b^2 /
  // a = 0.5, or another point of the arc could be nearer than the foot of the normal.
  As<ICurve>(normal)->QueryPoint(kovaExtendTangentAtTo, 0.1, VARIANT_FALSE, inside.Get());
  ComPtr<IPoint> nearest = Pt(0, 0);
  ASSERT_EQ(Of<IProximityOperator>(arc.Get())->QueryNearestPoint(inside.Get(), kovaNoExtension, nearest.Get()), S_OK);
  nearest->get_Z(&z);
  EXPECT_NEAR(z, 12.5, 1e-6);
}

TEST_F(EllipticArcQueriesClient, NearestPointsMatchDenseSampling) {
  const WKSPoint queries[] = {{0.2, 0.1}, {7, 3}, {-4, -4}, {3, -2}, {12, 12}, {1e6, -1e6}};
  for (const ArcDef& d : c_Arcs) {
    ComPtr<IEllipticArc> arc = Make(d);
    for (WKSPoint q : queries) {
      const int n = 200000;
      double best = INFINITY;
      // Both ends are sampled exactly (i = 0 and i = n), which matters when the nearest point of
      // an open arc is an end.
      for (int i = 0; i <= n; ++i) best = std::fmin(best, Dist(q, d.At(d.V0() + (d.V1() - d.V0()) * i / n)));
      ComPtr<IPoint> out = Pt(0, 0);
      double along = c_NaN, from = c_NaN;
      VARIANT_BOOL right = VARIANT_FALSE;
      ASSERT_EQ(Of<ICurve>(arc.Get())->QueryPointAndDistance(kovaNoExtension, Pt(q.X, q.Y).Get(), VARIANT_TRUE,
                                                             out.Get(), &along, &from, &right),
                S_OK);
      // Grows with the distance to the query: for a point 1.4e6 away it is about 0.014, since the
      // rounding of such a distance swamps the size of the arc.
      const double slack = 1e-8 * (d.a + Dist(q, {d.cx, d.cy})) + 4 * d.Grain();
      // Samples lie on the arc, so the true minimum cannot exceed the best of them. It may be
      // slightly smaller, as the nearest point can fall between two samples, and the next check
      // bounds by how much.
      EXPECT_LE(from, best + slack) << d.a << " " << q.X;
      EXPECT_GE(from, best - slack - 1e-9 * best) << d.a << " " << q.X;
      EXPECT_NEAR(Dist(Coords(out.Get()), q), from, slack);
      ComPtr<IPoint> nearest = Pt(0, 0);
      ASSERT_EQ(Of<IProximityOperator>(arc.Get())->QueryNearestPoint(Pt(q.X, q.Y).Get(), kovaNoExtension,
                                                                     nearest.Get()),
                S_OK);
      // The two interfaces must agree on the point itself, not only on its distance.
      EXPECT_NEAR(Coords(nearest.Get()).X, Coords(out.Get()).X, slack);
      EXPECT_NEAR(Coords(nearest.Get()).Y, Coords(out.Get()).Y, slack);
    }
  }
}

// A line arc answers from its chord, a point arc from its center.
TEST_F(EllipticArcQueriesClient, DegenerateArcsAnswerNearestPoints) {
  ComPtr<IEllipticArc> line = NewArc();
  // A ratio of 0 flattens the ellipse to its major axis: from polar angle pi through a half turn,
  // with a = 2 around (1, 1), the arc is the segment from (-1, 1) to (3, 1). The first query
  // projects onto it; the second lies past its end and gets the end (3, 1).
  ASSERT_EQ(line->PutCoordsByAngle(VARIANT_TRUE, Pt(1, 1).Get(), c_Pi, c_Pi, 0, 2, 0), S_OK);
  VARIANT_BOOL is = VARIANT_FALSE;
  ASSERT_EQ(line->get_IsLine(&is), S_OK);
  ComPtr<IPoint> out = Pt(0, 0);
  ASSERT_EQ(Of<IProximityOperator>(line.Get())->QueryNearestPoint(Pt(0.5, 4).Get(), kovaNoExtension, out.Get()), S_OK);
  EXPECT_NEAR(Coords(out.Get()).X, 0.5, 1e-12);
  EXPECT_NEAR(Coords(out.Get()).Y, 1, 1e-12);
  ASSERT_EQ(Of<IProximityOperator>(line.Get())->QueryNearestPoint(Pt(9, 0).Get(), kovaNoExtension, out.Get()), S_OK);
  EXPECT_NEAR(Coords(out.Get()).X, 3, 1e-12);

  ComPtr<IEllipticArc> point = NewArc();
  // A semi-axis of 0 makes the point arc whatever the ratio and sweep are. Its answer is the
  // center unchanged, so the comparison below is exact.
  ASSERT_EQ(point->PutCoordsByAngle(VARIANT_TRUE, Pt(2, -3).Get(), 0, 1, 0, 0, 0.5), S_OK);
  ASSERT_EQ(point->get_IsPoint(&is), S_OK);
  ASSERT_EQ(Of<IProximityOperator>(point.Get())->QueryNearestPoint(Pt(5, 5).Get(), kovaNoExtension, out.Get()), S_OK);
  EXPECT_EQ(Coords(out.Get()).X, 2);
  EXPECT_EQ(Coords(out.Get()).Y, -3);
}

// The correction is the signed area between the arc and its chord, negative for a
// counter-clockwise arc.
TEST_F(EllipticArcQueriesClient, AreaCorrectionsAreChordAreas) {
  for (const ArcDef& d : c_Arcs) {
    ComPtr<IEllipticArc> arc = Make(d);
    const double sweep = std::fabs(d.V1() - d.V0());
    // Sector minus triangle, with the sweep taken in the parameter because the ellipse is a scaled
    // circle. The unit quarter circle gives (1.5708 - 1) / 2 = 0.2854, so -0.2854 is expected.
    // Beyond a half turn the sine is negative and the triangle is added.
    const double magnitude = d.a * d.b() * (sweep - std::sin(sweep)) / 2;
    double area = c_NaN;
    ASSERT_EQ(Of<ISegment>(arc.Get())->QueryAreaCorrection(&area), S_OK);
    EXPECT_NEAR(area, d.centralAngle > 0 ? -magnitude : magnitude, 1e-10 * d.a * d.a) << d.a;
  }
  // The upper half of an ellipse: area pi ab / 2, centroid 4b / (3 pi) above the center.
  ComPtr<IEllipticArc> half = Make({2, 1, 3, 0.5, 0, 0, c_Pi});
  double x = c_NaN, y = c_NaN, area = c_NaN;
  ASSERT_EQ(Of<ISegment>(half.Get())->QueryCentroidCorrection(&x, &y, &area), S_OK);
  const double expected = -c_Pi * 3 * 1.5 / 2;
  EXPECT_NEAR(area, expected, 1e-12);
  // x and y come back as moments, the centroid times the signed area, so dividing by the area
  // gives the centroid and cancels the sign. Here the centroid is (2, 1.637).
  EXPECT_NEAR(x / area, 2, 1e-12);
  EXPECT_NEAR(y / area, 1 + 4 * 1.5 / (3 * c_Pi), 1e-12);
}

// Curvature is positive when the arc turns left. The positions are shares of the length, so 0 and
// 1 reach the ends of the arc exactly, where the closed forms for vertex and co-vertex apply.
TEST_F(EllipticArcQueriesClient, CurvatureIsSignedByOrientation) {
  struct Case {
    ArcDef d;
    double ratio, expected;
  } cases[] = {
      {{0, 0, 2, 1, 0, 0, 1}, 0.5, 0.5},
      {{0, 0, 2, 1, 0, 0, -1}, 0.5, -0.5},
      {{0, 0, 4, 0.5, 0, 0, c_Pi / 2}, 0, 4.0 / 4},          // at the vertex a / b^2
      {{0, 0, 4, 0.5, 0, 0, c_Pi / 2}, 1, 2.0 / 16},         // at the co-vertex b / a^2
      {{5, 5, 4, 0.5, 1.0, c_Pi / 2, -c_Pi / 2}, 1, -1},    // clockwise to the vertex
  };
  for (const Case& c : cases) {
    ComPtr<IEllipticArc> arc = Make(c.d);
    ComPtr<ILine> normal = New<ILine>(CLSID_Line);
    double k = c_NaN;
    ASSERT_EQ(Of<ISegment>(arc.Get())->QueryCurvature(c.ratio, VARIANT_TRUE, &k, normal.Get()), S_OK);
    EXPECT_NEAR(k, c.expected, 1e-12);
    double length = c_NaN;
    As<ICurve>(normal)->get_Length(&length);
    // The normal is a line of length 1 whatever the curvature, so its far end is not the center of
    // curvature in general.
    EXPECT_NEAR(length, 1, 1e-12);
  }
  // The normal of a counter-clockwise circle points to its center.
  ComPtr<IEllipticArc> circle = Make({0, 0, 2, 1, 0, 0, 1});
  ComPtr<ILine> normal = New<ILine>(CLSID_Line);
  double k = c_NaN;
  ASSERT_EQ(Of<ISegment>(circle.Get())->QueryCurvature(0, VARIANT_TRUE, &k, normal.Get()), S_OK);
  ComPtr<IPoint> to = Pt(0, 0);
  As<ICurve>(normal)->QueryToPoint(to.Get());
  // At the start (2, 0) a unit step toward the center ends at (1, 0).
  EXPECT_NEAR(Coords(to.Get()).X, 1, 1e-12);
  EXPECT_NEAR(Coords(to.Get()).Y, 0, 1e-12);
}

// The ray count's parity against the ellipse equation for a whole, turned ellipse, and against
// the crossings of the ray with the ellipse that fall within the span for pieces.
TEST_F(EllipticArcQueriesClient, RayCountsMatchTheEllipse) {
  const ArcDef whole{1, 2, 3, 0.6, 0.8, 0, 2 * c_Pi};
  ComPtr<IEllipticArc> arc = Make(whole);
  ComPtr<ISegment> segment = Of<ISegment>(arc.Get());
  for (double x = -3.05; x < 5; x += 0.37) {
    for (double y = -2.03; y < 6; y += 0.41) {
      const double px = x - whole.cx, py = y - whole.cy;
      const double sx = px * std::cos(whole.rotation) + py * std::sin(whole.rotation);
      const double sy = -px * std::sin(whole.rotation) + py * std::cos(whole.rotation);
      // The squared semi-axes: 3 * 3, and 3 * 0.6 = 1.8 squared. Points too near the curve are
      // skipped, because there the answer depends on what counts as lying on it.
      const double e = sx * sx / 9 + sy * sy / (1.8 * 1.8);
      if (std::fabs(e - 1) < 1e-6) continue;
      WKSPoint p{x, y};
      // Both outputs start at values the call must overwrite, so one left unset fails the checks.
      VARIANT_BOOL on = VARIANT_TRUE;
      LONG count = -1;
      ASSERT_EQ(segment->HorizontalIntersectionCount(&p, &on, &count), S_OK);
      EXPECT_EQ(on, VARIANT_FALSE);
      // A ray from inside leaves the ellipse once; from outside it meets it twice or not at all.
      // The count is a parity, so two crossings read as 0.
      EXPECT_EQ(count, e < 1 ? 1 : 0) << x << " " << y;
    }
  }
  // An upright piece: the ray y = y0 meets the ellipse at cx +- a sqrt(1 - (y0 / b)^2).
  const ArcDef piece{0, 0, 2, 0.5, 0, 0.4, 3.5};
  ComPtr<ISegment> pieceSegment = Of<ISegment>(Make(piece).Get());
  const double V0 = piece.V0(), V1 = piece.V1();
  for (double y = -0.93; y < 1; y += 0.17) {
    for (double x = -2.5; x < 2.5; x += 0.23) {
      // Half the width of the ellipse at height y, with a = 2 and b = 1. y stays within -0.93 to
      // 0.94, which keeps the root real.
      const double h = 2 * std::sqrt(1 - y * y);
      int crossings = 0;
      for (double cx : {-h, h}) {
        if (!(cx > x)) continue;
        // The crossing's parameter is raised by whole turns until it reaches V0 and counts if it
        // does not pass V1; here the span is about 0.702 to 4.227. At y = 0.09 the left crossing,
        // 3.052, is on the piece, while the right one, 0.090, becomes 6.373 and is not.
        double v = std::atan2(y / 1.0, cx / 2);
        while (v < V0) v += 2 * c_Pi;
        if (v <= V1) ++crossings;
      }
      WKSPoint p{x, y};
      LONG count = -1;
      ASSERT_EQ(pieceSegment->HorizontalIntersectionCount(&p, nullptr, &count), S_OK);
      EXPECT_EQ(count, crossings % 2) << x << " " << y;
    }
  }
  // Parameter 1.0 lies inside the piece's span, so the point is on the arc. Either output may be
  // null, as this call and the one above show, but not both: see MissingOutputsArePointerErrors.
  WKSPoint on = piece.At(1.0);
  VARIANT_BOOL isOn = VARIANT_FALSE;
  ASSERT_EQ(pieceSegment->HorizontalIntersectionCount(&on, &isOn, nullptr), S_OK);
  EXPECT_EQ(isOn, VARIANT_TRUE);
}

TEST_F(EllipticArcQueriesClient, EnvelopesReachTheExtremePoints) {
  const ArcDef d{1, -1, 3, 0.5, 0.6, 0, 2 * c_Pi};
  ComPtr<IEllipticArc> arc = Make(d);
  // x runs as a cos(rotation) cos v - b sin(rotation) sin v around the center, a wave whose
  // amplitude is the hypotenuse of its two factors; y likewise. That gives about 2.617 by 2.098,
  // and a whole ellipse reaches all four extremes.
  const double hx = std::hypot(d.a * std::cos(d.rotation), d.b() * std::sin(d.rotation));
  const double hy = std::hypot(d.a * std::sin(d.rotation), d.b() * std::cos(d.rotation));
  WKSEnvelope box{};
  ASSERT_EQ(Of<ISegment>(arc.Get())->QueryWKSEnvelope(&box), S_OK);
  EXPECT_NEAR(box.XMin, d.cx - hx, 1e-12);
  EXPECT_NEAR(box.XMax, d.cx + hx, 1e-12);
  EXPECT_NEAR(box.YMin, d.cy - hy, 1e-12);
  EXPECT_NEAR(box.YMax, d.cy + hy, 1e-12);
  ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(Of<IGeometry>(arc.Get())->QueryEnvelope(envelope.Get()), S_OK);
  double xmin = c_NaN, ymax = c_NaN;
  envelope->get_XMin(&xmin);
  envelope->get_YMax(&ymax);
  // The envelope object and the plain struct must hold the same doubles, not merely close ones.
  EXPECT_EQ(xmin, box.XMin);
  EXPECT_EQ(ymax, box.YMax);
}

// Crossings of a rectangle's sides with an upright ellipse, counted side by side in closed
// form; each reported ratio lies on a side.
TEST_F(EllipticArcQueriesClient, EnvelopeCrossingsMatchTheSides) {
  const ArcDef d{1, 1, 2, 0.5, 0, 0.3, 2 * c_Pi};
  ComPtr<ISegment> segment = Of<ISegment>(Make(d).Get());
  const WKSEnvelope boxes[] = {{-0.5, -1, 2.5, 3}, {0, 0.2, 4, 1.8}, {-3, -3, 5, 5}, {1.5, 0, 2.2, 1.2}};
  for (const WKSEnvelope& e : boxes) {
    // A vertical side at x meets the ellipse at y = cy +- b sqrt(1 - ((x - cx) / a)^2).
    auto crossings = [&](double along, double lo, double hi, double radius, double other, double center) {
      int n = 0;
      // along is the side's fixed coordinate and radius the semi-axis across it; lo and hi bound
      // the side relative to the center. A side at or beyond the semi-axis counts no crossing. For
      // the first box the left side has u = -0.75 and h = 0.661, both inside -2 to 2, so it adds
      // 2; the right side does the same and the others miss, making 4.
      const double u = (along - center) / radius;
      if (std::fabs(u) >= 1) return 0;
      const double h = other * std::sqrt(1 - u * u);
      for (double w : {-h, h}) n += w > lo && w < hi;
      return n;
    };
    const int expected = crossings(e.XMin, e.YMin - d.cy, e.YMax - d.cy, d.a, d.b(), d.cx) +
                         crossings(e.XMax, e.YMin - d.cy, e.YMax - d.cy, d.a, d.b(), d.cx) +
                         crossings(e.YMin, e.XMin - d.cx, e.XMax - d.cx, d.b(), d.a, d.cy) +
                         crossings(e.YMax, e.XMin - d.cx, e.XMax - d.cx, d.b(), d.a, d.cy);
    ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(e.XMin, e.YMin, e.XMax, e.YMax);
    // Room for eight ratios: each of the four sides can meet the ellipse at most twice.
    double along[8] = {}, boundary[8] = {};
    LONG count = -1, relation = 0;
    ASSERT_EQ(segment->EnvelopeIntersection(envelope.Get(), VARIANT_FALSE, along, boundary, &count, &relation), S_OK);
    ASSERT_EQ(count, expected) << e.XMin << " " << e.YMin;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IPoint> p = Pt(0, 0);
      ASSERT_EQ(As<ICurve>(segment)->QueryPoint(kovaNoExtension, along[i], VARIANT_TRUE, p.Get()), S_OK);
      const WKSPoint q = Coords(p.Get());
      const double side = std::fmin(std::fmin(std::fabs(q.X - e.XMin), std::fabs(q.X - e.XMax)),
                                    std::fmin(std::fabs(q.Y - e.YMin), std::fabs(q.Y - e.YMax)));
      EXPECT_LT(side, 1e-8) << i;  // the ratio goes through the length and back
      if (i > 0) {
        // Ratios are reported in increasing order along the arc, with no duplicates.
        EXPECT_LT(along[i - 1], along[i]);
      }
    }
  }
  ComPtr<ISegment> empty = Of<ISegment>(NewArc().Get());
  ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
  envelope->PutCoords(0, 0, 1, 1);
  LONG count = -1, relation = 0;
  // An empty arc is not an error here: the call succeeds with no crossings even though both arrays
  // are null.
  EXPECT_EQ(empty->EnvelopeIntersection(envelope.Get(), VARIANT_FALSE, nullptr, nullptr, &count, &relation), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(relation, 15);
}

TEST_F(EllipticArcQueriesClient, YAtXFollowsTheUpperHalf) {
  ComPtr<IEllipticArc> arc = Make({1, 1, 2, 0.5, 0, 0, c_Pi});
  ComPtr<ITopologicalSegment> segment = Of<ITopologicalSegment>(arc.Get());
  // The arc spans x from -1 to 3, and the samples have to stay in that range for the root below to
  // be real. At x = 0 the expected height is 1 + sqrt(0.75) = 1.866.
  for (double x = -0.9; x < 3; x += 0.3) {
    WKSPoint p{x, 0};
    double y = c_NaN;
    ASSERT_EQ(segment->get_YAtX(&p, &y), S_OK);
    EXPECT_NEAR(y, 1 + std::sqrt(1 - (x - 1) * (x - 1) / 4), 1e-9) << x;
  }
  WKSPoint p{0, 0};
  double y = 0;
  // Without a curve there is no height to give, so the empty arc fails, and the error is recorded
  // against the interface that was called.
  ExpectRecord(Of<ITopologicalSegment>(NewArc().Get())->get_YAtX(&p, &y), VX_E_EMPTY, IID_ITopologicalSegment);
}

// get_IsClosed and get_IsShort give their answer twice: S_OK with VARIANT_TRUE, or S_FALSE with
// VARIANT_FALSE. SUCCEEDED holds for both, so a caller that tests only for success must still read
// the output.
TEST_F(EllipticArcQueriesClient, ClosedAndShortStates) {
  ComPtr<IEllipticArc> whole = Make({0, 0, 2, 0.5, 0, 0, 2 * c_Pi});
  ComPtr<IEllipticArc> half = Make({0, 0, 2, 0.5, 0, 0, c_Pi});
  VARIANT_BOOL is = VARIANT_FALSE;
  EXPECT_EQ(Of<ICurve>(whole.Get())->get_IsClosed(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  EXPECT_EQ(Of<ICurve>(half.Get())->get_IsClosed(&is), S_FALSE);
  EXPECT_EQ(is, VARIANT_FALSE);
  EXPECT_EQ(Of<ITopologicalSegment>(half.Get())->get_IsShort(&is), S_FALSE);
  ComPtr<IEllipticArc> point = NewArc();
  ASSERT_EQ(point->PutCoordsByAngle(VARIANT_TRUE, Pt(2, -3).Get(), 0, 1, 0, 0, 0.5), S_OK);
  EXPECT_EQ(Of<ITopologicalSegment>(point.Get())->get_IsShort(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
  EXPECT_EQ(Of<ITopologicalSegment2>(half.Get())->get_IsCounterClockwise2(&is), S_OK);
  EXPECT_EQ(is, VARIANT_TRUE);
}

TEST_F(EllipticArcQueriesClient, FarthestPointFromAChord) {
  // The upper half circle of radius 1 run clockwise from (-1, 0) to (1, 0).
  ComPtr<IEllipticArc> arc = Make({0, 0, 1, 1, 0, c_Pi, -c_Pi});
  ComPtr<ISegment> segment = Of<ISegment>(arc.Get());
  WKSPoint a{-1, 0}, b{1, 0}, far{c_NaN, c_NaN};
  double maximum = c_NaN, ratio = c_NaN;
  // The chord is the diameter, so the farthest point is the top of the circle, (0, 1), halfway
  // along the length.
  ASSERT_EQ(segment->MaxDistanceFromLine(&a, &b, 0, 0, 1, &maximum, &ratio, &far), S_OK);
  EXPECT_NEAR(maximum, 1, 1e-12);
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  EXPECT_NEAR(far.X, 0, 1e-12);
  EXPECT_NEAR(far.Y, 1, 1e-12);
  far = {7, 7};
  ratio = 7;
  // The third argument now equals the distance of 1 found above. Nothing exceeds it, so the
  // maximum is reported as 0 and the ratio and point keep the 7s they were given.
  ASSERT_EQ(segment->MaxDistanceFromLine(&a, &b, 1, 0, 1, &maximum, &ratio, &far), S_OK);
  EXPECT_EQ(maximum, 0);
  EXPECT_EQ(ratio, 7);
  EXPECT_EQ(far.X, 7);
  // A flat turned ellipse piece against a slanted line: the best of a dense sampling.
  const ArcDef d{3, -2, 5, 0.4, 0.3, 0.2, 2.6};
  ComPtr<ISegment> piece = Of<ISegment>(Make(d).Get());
  WKSPoint p{-1, 2}, q{6, 0};
  double best = 0;
  for (int i = 0; i <= 100000; ++i) {
    const WKSPoint s = d.At(d.V0() + (d.V1() - d.V0()) * i / 100000);
    // Clamping measures the distance to the segment from p to q rather than to its infinite line:
    // samples that project past an end are measured from that end.
    const double t = std::clamp(((s.X - p.X) * (q.X - p.X) + (s.Y - p.Y) * (q.Y - p.Y)) /
                                    ((q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y)),
                                0.0, 1.0);
    best = std::fmax(best, Dist(s, {p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y)}));
  }
  ASSERT_EQ(piece->MaxDistanceFromLine(&p, &q, 0, 0, 1, &maximum, &ratio, &far), S_OK);
  // Neighbouring samples are less than 1e-4 apart and both ends are included, so a smooth maximum
  // between samples is missed only by the order of that step squared.
  EXPECT_NEAR(maximum, best, 1e-6);
}

// A point arc has a position but no length, so no tangent exists and its curvature has no finite
// value.
TEST_F(EllipticArcQueriesClient, PointArcsHaveNoDirection) {
  ComPtr<IEllipticArc> point = NewArc();
  ASSERT_EQ(point->PutCoordsByAngle(VARIANT_TRUE, Pt(2, -3).Get(), 0, 1, 0, 0, 0.5), S_OK);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ExpectRecord(Of<ICurve>(point.Get())->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, line.Get()),
               VX_E_ZERO_LENGTH, IID_ICurve);
  double k = 0;
  // The curvature is asked for through ISegment, yet the record names ICurve. The null normal is
  // accepted, and k receives the largest finite double instead of an infinity.
  ExpectRecord(Of<ISegment>(point.Get())->QueryCurvature(0, VARIANT_FALSE, &k, nullptr), c_sInfiniteCurvature,
               IID_ICurve);
  EXPECT_EQ(k, 1.7976931348623157e308);
}

TEST_F(EllipticArcQueriesClient, EmptyArcsFailAgainstTheirInterface) {
  ComPtr<IEllipticArc> arc = NewArc();
  ComPtr<ICurve> curve = Of<ICurve>(arc.Get());
  ComPtr<ISegment> segment = Of<ISegment>(arc.Get());
  ComPtr<IPoint> p = Pt(1, 1), out = Pt(0, 0);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  double d = 0, e = 0, f = 0;
  VARIANT_BOOL side = VARIANT_TRUE;
  // Each call is paired with the interface its error record must name. The lambdas capture by
  // reference and share the outputs, so they must run while these locals are alive.
  struct Case {
    std::function<HRESULT()> call;
    IID iid;
  } cases[] = {
      {[&] { return curve->get_Length(&d); }, IID_ICurve},
      {[&] { return curve->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, out.Get()); }, IID_ICurve},
      {[&] { return curve->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, line.Get()); }, IID_ICurve},
      {[&] { return curve->QueryPointAndDistance(kovaNoExtension, p.Get(), VARIANT_FALSE, out.Get(), &d, &e, &side); },
       IID_ICurve},
      {[&] { return curve->get_IsClosed(&side); }, IID_ICurve},
      {[&] { return segment->QueryCurvature(0, VARIANT_FALSE, &d, nullptr); }, IID_ISegment},
      {[&] { return segment->ConvertDistanceMeasureToRatio(0, &d); }, IID_ISegment},
      {[&] { return segment->QueryAreaCorrection(&d); }, IID_ISegment},
      {[&] { return Of<IProximityOperator>(arc.Get())->QueryNearestPoint(p.Get(), kovaNoExtension, out.Get()); },
       IID_IProximityOperator},
  };
  for (const Case& c : cases) ExpectRecord(c.call(), VX_E_EMPTY, c.iid);
  // Run outside the loop to look at the outputs after a failure: the numbers become NaN and the
  // side is reset to false. No output point is passed here, so the emptied point checked below was
  // left by the calls in the loop.
  ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, p.Get(), VARIANT_FALSE, nullptr, &d, &e, &side), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(d) && std::isnan(e));
  EXPECT_EQ(side, VARIANT_FALSE);
  VARIANT_BOOL empty = VARIANT_FALSE;
  out->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);

  // What succeeds on an empty arc.
  ComPtr<IEnvelope> envelope = New<IEnvelope>(CLSID_Envelope);
  EXPECT_EQ(Of<IGeometry>(arc.Get())->QueryEnvelope(envelope.Get()), S_OK);
  envelope->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  WKSPoint q{0, 0};
  VARIANT_BOOL on = VARIANT_TRUE;
  LONG count = -1;
  EXPECT_EQ(segment->HorizontalIntersectionCount(&q, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);
  EXPECT_EQ(count, 0);
  WKSPoint a{0, 0}, b{1, 0}, far{};
  // Set to 5 so that the 0 expected afterwards must have been written by the call; the same is
  // done before the centroid call, whose last output is the area.
  d = 5;
  EXPECT_EQ(segment->MaxDistanceFromLine(&a, &b, 0, 0, 1, &d, &e, &far), S_OK);
  EXPECT_EQ(d, 0);
  d = 5;
  EXPECT_EQ(segment->QueryCentroidCorrection(&e, &f, &d), S_OK);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(Of<ITopologicalSegment>(arc.Get())->get_IsShort(&on), S_FALSE);
  EXPECT_EQ(on, VARIANT_FALSE);
}

TEST_F(EllipticArcQueriesClient, MissingOutputsArePointerErrors) {
  // The arc is not empty, so VX_E_EMPTY cannot take the place of the pointer error.
  ComPtr<IEllipticArc> arc = Make({0, 0, 2, 0.5, 0, 0, 1});
  ComPtr<ICurve> curve = Of<ICurve>(arc.Get());
  ComPtr<ISegment> segment = Of<ISegment>(arc.Get());
  ComPtr<IPoint> p = Pt(1, 1);
  WKSPoint w{0, 0};
  double d = 0;
  // Not every null is an error. The ray count fails because both of its outputs are missing, and
  // the curvature call because it lacks the value: a null normal is accepted elsewhere in these
  // tests.
  const std::function<HRESULT()> calls[] = {
      [&] { return curve->get_Length(nullptr); },
      [&] { return curve->get_IsClosed(nullptr); },
      [&] { return curve->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, nullptr); },
      [&] { return curve->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, nullptr); },
      [&] { return curve->QueryPointAndDistance(kovaNoExtension, nullptr, VARIANT_FALSE, p.Get(), &d, &d, nullptr); },
      [&] { return segment->QueryCurvature(0, VARIANT_FALSE, nullptr, nullptr); },
      [&] { return segment->ConvertDistanceMeasureToRatio(0, nullptr); },
      [&] { return segment->QueryAreaCorrection(nullptr); },
      [&] { return segment->QueryCentroidCorrection(&d, nullptr, &d); },
      [&] { return segment->QueryWKSEnvelope(nullptr); },
      [&] { return segment->HorizontalIntersectionCount(&w, nullptr, nullptr); },
      [&] { return segment->MaxDistanceFromLine(&w, &w, 0, 0, 1, &d, nullptr, &w); },
      [&] { return Of<IGeometry>(arc.Get())->QueryEnvelope(nullptr); },
      [&] { return Of<ITopologicalSegment>(arc.Get())->get_IsShort(nullptr); },
      [&] { return Of<IProximityOperator>(arc.Get())->QueryNearestPoint(p.Get(), kovaNoExtension, nullptr); },
  };
  // EXPECT rather than ASSERT, so one wrong result does not keep the remaining calls from being
  // checked.
  for (const auto& call : calls) EXPECT_EQ(call(), E_POINTER);
}

}  // namespace
