// The distance dispatcher over the pair table: closed forms for every kernel, the refusals,
// and GEOS's distances and intersection tests on seeded straight cases.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/RelationalDispatch.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"

using KOVA::DistanceDispatch;
using namespace vxtest::operators;

namespace {

// Each row gives a name, the two operands, a flag that asks for the distance in space, and the
// expected distance. Several pairs put the curve or the envelope first and others put it second,
// so both operand orders are asked.
TEST(DistanceDispatch, ClosedForms) {
  // With r = sqrt(0.5), about 0.707, the point (2r, r) is where an ellipse with semi-axes 2 and 1
  // passes at parameter 45 degrees, so its row expects 0.
  const double r = std::sqrt(0.5);
  // Two rows worked through. The tilted line rises from (0, 0, 0) to (10, 0, 10); the nearest
  // place to (5, 0, 10) is (7.5, 0, 7.5), and 2.5 squared twice gives sqrt(12.5). The point (0,
  // -1) lies on the full unit circle but not on the quarter arc, so the distance runs to the arc's
  // end (1, 0) and is sqrt(2), not 0.
  MeasureCases({
      {"same X and Y: 2D", PtZ(1, 2, 3), PtZ(1, 2, 7), false, 0},
      {"same X and Y, Zs 3 and 7: 3D", PtZ(1, 2, 3), PtZ(1, 2, 7), true, 4},
      {"a 3-4-5 pair", Pt(0, 0), Pt(3, 4), false, 5},
      {"a point on a line", Pt(5, 0), Li({0, 0}, {10, 0}), false, 0},
      {"a point beyond a line's end measures to the end", Li({0, 0}, {10, 0}), Pt(13, 4), false, 5},
      {"a point above a tilted line in space", PtZ(5, 0, 10), LiZ({0, 0}, 0, {10, 0}, 10), true, std::sqrt(12.5)},
      {"a point to a quarter of the unit circle", Pt(3, 0), Arc({0, 0}, {1, 0}, {0, 1}, true), false, 2},
      {"the arc's centre", Arc({0, 0}, {1, 0}, {0, 1}, true), Pt(0, 0), false, 1},
      {"a point off the arc's ends", Pt(0, -1), Arc({0, 0}, {1, 0}, {0, 1}, true), false, std::sqrt(2.0)},
      {"a straight Bezier curve", Pt(1.5, 2), Bez({0, 0}, {1, 0}, {2, 0}, {3, 0}), false, 2},
      {"the centre of a quarter ellipse 2 by 1", Pt(0, 0), Ela({0, 0}, 2, 0.5, 0, M_PI / 2), false, 1},
      {"a point on the elliptic arc", Ela({0, 0}, 2, 0.5, 0, M_PI / 2), Pt(2 * r, r), false, 0},
      {"a point inside an envelope", Pt(1, 1), Env(0, 0, 2, 2), false, 0},
      {"a point off an envelope's corner", Env(0, 0, 2, 2), Pt(5, 6), false, 5},
      {"a point above an envelope's Z range", PtZ(1, 1, 9), EnvZ(0, 0, 2, 2, 0, 1), true, 8},
      {"overlapping envelopes", Env(0, 0, 2, 2), Env(1, 1, 3, 3), false, 0},
      {"envelopes apart by 3 and 4", Env(0, 0, 1, 1), Env(4, 5, 6, 6), false, 5},
      {"envelopes apart in Z only", EnvZ(0, 0, 1, 1, 0, 1), EnvZ(0, 0, 1, 1, 3, 4), true, 2},
      {"crossing lines", Li({0, 0}, {2, 2}), Li({0, 2}, {2, 0}), false, 0},
      {"parallel lines one apart", Li({0, 0}, {2, 0}), Li({0, 1}, {2, 1}), false, 1},
      {"a line to an envelope", Env(0, 0, 1, 1), Li({3, -5}, {3, 5}), false, 2},
      {"the line first", Li({3, -5}, {3, 5}), Env(0, 0, 1, 1), false, 2},
      {"an arc to an envelope", Env(2, -1, 3, 1), Arc({0, 0}, {1, 0}, {0, 1}, true), false, 1},
      {"a Bezier curve to an envelope", Env(0, 2, 3, 3), Bez({0, 0}, {1, 0}, {2, 0}, {3, 0}), false, 2},
      {"an elliptic arc to an envelope", Env(3, -1, 4, 1), Ela({0, 0}, 2, 0.5, 0, M_PI / 2), false, 1},
      {"a line to an arc", Li({3, -1}, {3, 1}), Arc({0, 0}, {1, 0}, {0, 1}, true), false, 2},
      {"a line to a Bezier curve", Bez({0, 0}, {1, 0}, {2, 0}, {3, 0}), Li({0, 2}, {3, 2}), false, 2},
      {"a line to an elliptic arc", Li({3, -1}, {3, 1}), Ela({0, 0}, 2, 0.5, 0, M_PI / 2), false, 1},
      {"two arcs of concentric circles", Arc({0, 0}, {1, 0}, {0, 1}, true), Arc({0, 0}, {3, 0}, {0, 3}, true), false,
       2},
      {"an arc and a Bezier curve", Bez({-2, 3}, {-1, 3}, {1, 3}, {2, 3}), Arc({0, 0}, {1, 0}, {-1, 0}, true), false,
       2},
      {"two Bezier curves", Bez({0, 0}, {1, 0}, {2, 0}, {3, 0}), Bez({0, 2}, {1, 2}, {2, 2}, {3, 2}), false, 2},
      {"a curve in a 3D request measures in the plane", PtZ(3, 0, 5), Arc({0, 0}, {1, 0}, {0, 1}, true), true, 2},
  });
}

// A refused pair must do three things at once: return its own code, set the distance to NaN, and
// leave an error description that contains the expected text.
TEST(DistanceDispatch, Refusals) {
  struct Refusal {
    std::string name;
    G a, b;
    bool is3D;
    HRESULT hr;
    const wchar_t* text;
  };
  // The elliptic arc is refused only against other curves here; the closed forms above measure it
  // against a point, an envelope and a line. The three rows on missing Zs ask in space and put the
  // operand without Zs first in one row and second in the others, so both sides have to be looked
  // at.
  const std::vector<Refusal> refusals = {
      {"a polyline and a line", Polyline({{{0, 0}, {1, 0}}}), Li({0, 1}, {1, 1}), false, VX_E_WRONG_TYPE,
       L"wrong for this operation"},
      {"a circular arc and an elliptic arc", Arc({0, 0}, {1, 0}, {0, 1}, true), Ela({0, 0}, 2, 0.5, 0, 1), false,
       VX_E_WRONG_TYPE, L"wrong for this operation"},
      {"a Bezier curve and an elliptic arc", Ela({0, 0}, 2, 0.5, 0, 1), Bez({0, 0}, {1, 0}, {2, 0}, {3, 0}), true,
       VX_E_WRONG_TYPE, L"wrong for this operation"},
      {"a multipoint and a line", Multipoint({{0, 0}}), Li({0, 1}, {1, 1}), false, VX_E_WRONG_TYPE,
       L"wrong for this operation"},
      {"a line whose Zs are not numbers, in space", LiZ({0, 0}, 0, {1, 0}, c_WKSNaN), LiZ({0, 1}, 1, {1, 1}, 1), true,
       VX_E_Z_RANGE_EMPTY, L"Z range of the geometry is empty"},
      {"a point without Zs in space", Pt(0, 0), PtZ(1, 1, 1), true, VX_E_NOT_Z_AWARE, L"not aware of Z"},
      {"an envelope without Zs in space", PtZ(0, 0, 0), Env(1, 1, 2, 2), true, VX_E_NOT_Z_AWARE, L"not aware of Z"},
      {"a line without Zs in space", PtZ(0, 0, 0), Li({1, 1}, {2, 2}), true, VX_E_NOT_Z_AWARE, L"not aware of Z"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The distance starts as an ordinary number, so the NaN found afterwards must have been
    // written by the call.
    double d = 0;
    EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(r.a.Get(), r.b.Get(), &d, r.is3D), r.hr);
    EXPECT_TRUE(std::isnan(d));
    EXPECT_NE(vxtest::ErrorDescription().find(r.text), std::wstring::npos);
  }
  // An empty operand fails before the types are looked at, the distance NaN.
  double d = 0;
  EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(EmptyPt().Get(), Bag().Get(), &d, false), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(d));
  // A null operand is treated differently from the refusals above: the call returns E_POINTER and
  // leaves the caller's distance alone. The 3 is a marker that would be lost if NaN were written
  // here as well.
  d = 3;
  EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(Pt(0, 0).Get(), nullptr, &d, false), E_POINTER);
  EXPECT_EQ(d, 3);
}

// Seeded straight cases against GEOS: distances to 1e-12 relative, and disjointness against
// GEOS's intersection test on pairs farther than three tolerances from meeting or clearly
// crossing.
TEST(DistanceDispatch, AgreesWithGeosOnSeededLines) {
  vxtest::Context h;
  // The fixed seed repeats the same engine output in each run. The standard does not fix how the
  // distribution turns that output into doubles, so another standard library may give other
  // coordinates and slightly different counts at the end.
  std::mt19937_64 random(20261231);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  // The braces evaluate X before Y, and the declarations of a, b, c and d run in order, so the
  // sequence of draws is fixed. Reordering them changes the whole set of cases.
  auto next = [&]() { return WKSPoint{coordinate(random), coordinate(random)}; };
  constexpr double kTol = 1e-6;
  // The tolerance is a named object, so it lives to the end of the test. It takes the same kTol
  // that the filters below multiply by three; the two must change together.
  XYTolerance tolerance(kTol);
  int compared = 0, crossing = 0;
  for (int i = 0; i < 10000; ++i) {
    const WKSPoint a = next(), b = next(), c = next(), d = next();
    const std::vector<WKSPoint> ab = {a, b}, cd = {c, d};
    vxtest::Geom gab(h, vxtest::LineString(h, ab)), gcd(h, vxtest::LineString(h, cd));
    vxtest::Geom gp(h, vxtest::Point(h, c.X, c.Y));
    // The points c and d are opposite corners in no particular order, so minimum and maximum sort
    // them: (3, 8) and (-1, 2) give the box from (-1, 2) to (3, 8).
    const WKSEnvelope box = {std::fmin(c.X, d.X), std::fmin(c.Y, d.Y), std::fmax(c.X, d.X), std::fmax(c.Y, d.Y)};
    vxtest::Geom genv(h, vxtest::ReadWkt(h, ("POLYGON((" + std::to_string(box.XMin) + " " + std::to_string(box.YMin) +
                                             "," + std::to_string(box.XMin) + " " + std::to_string(box.YMax) + "," +
                                             std::to_string(box.XMax) + " " + std::to_string(box.YMax) + "," +
                                             std::to_string(box.XMax) + " " + std::to_string(box.YMin) + "," +
                                             std::to_string(box.XMin) + " " + std::to_string(box.YMin) + "))")
                                                .c_str()));
    ASSERT_TRUE(genv);
    // The text form rounds the box; the envelope takes the same rounded numbers.
    double x0, y0, x1, y1;
    // std::to_string writes six decimals, which can move a side by up to 5e-7. That is far more
    // than the 1e-12 allowed between the two distances, so building the envelope from the
    // unrounded box would make the comparison fail.
    GEOSGeom_getXMin_r(h, genv, &x0);
    GEOSGeom_getYMin_r(h, genv, &y0);
    GEOSGeom_getXMax_r(h, genv, &x1);
    GEOSGeom_getYMax_r(h, genv, &y1);

    G line = Li(a, b), other = Li(c, d), point = Pt(c.X, c.Y), envelope = Env(x0, y0, x1, y1);
    struct Pair {
      IGeometry *x, *y;
      GEOSGeometry *gx, *gy;
    };
    // The three pairs share the line ab: it comes first against the other line and second against
    // the point and the envelope. The structs hold plain pointers, which stay valid because their
    // owners live until the end of the iteration.
    for (const Pair& p : {Pair{line.Get(), other.Get(), gab, gcd}, Pair{point.Get(), line.Get(), gp, gab},
                          Pair{envelope.Get(), line.Get(), genv, gab}}) {
      // Neither start value is a possible distance. The ASSERT lines below end the whole test at
      // the first failed call, so no unset distance is compared.
      double ours = -1, theirs = -1;
      ASSERT_EQ(DistanceDispatch::s_BasicReturnDistance(p.x, p.y, &ours, false), S_OK);
      ASSERT_EQ(GEOSDistance_r(h, p.gx, p.gy, &theirs), 1);
      // The allowance is absolute up to a distance of 1 and relative beyond it: 1e-12 for touching
      // shapes, 5e-11 for a distance of 50.
      EXPECT_NEAR(ours, theirs, 1e-12 * std::fmax(1.0, theirs));
      // Disjoint against GEOS, away from the tolerance's reach.
      const char meets = GEOSIntersects_r(h, p.gx, p.gy);
      // GEOS tests intersection exactly, while the dispatcher works with a tolerance. A gap of
      // 2e-6 is skipped, as the two may rightly disagree there; a gap of 4e-6 is compared.
      if (meets == 0 && theirs <= 3 * kTol) continue;
      if (meets == 1) {
        // Clearly crossing: every end farther than three tolerances from the other geometry.
        vxtest::Geom ea(h, vxtest::Point(h, a.X, a.Y)), eb(h, vxtest::Point(h, b.X, b.Y));
        double da = 0, db = 0;
        // The conditional picks the operand that is not ab, since ab is first in one pair and
        // second in the others. A line with an end inside the box measures 0 from that end and is
        // skipped below, so the envelope pairs kept here run through the box.
        GEOSDistance_r(h, ea, p.gx == gab ? p.gy : p.gx, &da);
        GEOSDistance_r(h, eb, p.gx == gab ? p.gy : p.gx, &db);
        if (p.gx == gp || da <= 3 * kTol || db <= 3 * kTol) continue;
        ++crossing;
      }
      // The value 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result that was not
      // written cannot pass for true.
      VARIANT_BOOL disjoint = 7;
      KOVA::RelationalDispatch::s_BasicDisjoint(p.x, p.y, &disjoint, false);
      EXPECT_EQ(disjoint == VARIANT_TRUE, meets == 0) << i;
      ++compared;
    }
  }
  // The loop offers 30000 pairs. These floors fail the test if the filters above drop so many that
  // agreement would mean little, or if hardly any crossing pairs remain.
  EXPECT_GT(compared, 20000);
  EXPECT_GT(crossing, 1000);
}

// Polygon containment of points against GEOS, the points farther than three tolerances from
// the boundary; envelope containment against GEOS on the same polygon.
TEST(DistanceDispatch, ContainmentAgreesWithGeos) {
  vxtest::Context h;
  // A star with a hole: concave, with many vertices on the half-lines' way.
  std::vector<WKSPoint> star;
  constexpr int kSpikes = 40;
  for (int k = 0; k <= 2 * kSpikes; ++k) {
    const double angle = -M_PI * k / kSpikes;  // clockwise
    // Even vertices are tips at radius 100 and odd ones notches at radius 40, 4.5 degrees apart.
    // So k = 0 gives (100, 0) and k = 1 about (39.88, -3.14), and 80 steps complete the turn.
    const double radius = k % 2 ? 40 : 100;
    star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  // The sine of a full turn is not exactly 0 in doubles, so the last computed vertex misses the
  // first by a tiny amount. GEOS needs a ring whose ends are equal, hence the copy.
  star.back() = star.front();
  // The hole covers -10 to 10 on both axes. Its corners are about 14 from the centre, well inside
  // the notches at 40, so the two rings do not meet.
  const std::vector<WKSPoint> hole = Square(-10, -10, 20, true);
  const Rings rings = {star, hole};
  G polygon = Polygon(rings);
  vxtest::Geom gpolygon(h, vxtest::Polygon(h, rings));
  vxtest::Geom boundary(h, GEOSBoundary_r(h, gpolygon));
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<double> coordinate(-110, 110);
  constexpr double kTol = 1e-4;
  XYTolerance tolerance(kTol);
  int inside = 0, checked = 0;
  for (int i = 0; i < 10000; ++i) {
    const double x = coordinate(random), y = coordinate(random);
    vxtest::Geom gp(h, vxtest::Point(h, x, y));
    double gap = 0;
    // The distance goes to the boundary and not to the polygon, because any inner point is at
    // distance 0 from the polygon itself.
    GEOSDistance_r(h, gp, boundary, &gap);
    if (gap <= 3 * kTol) continue;
    const bool contains = GEOSContains_r(h, gpolygon, gp) == 1;
    G point = Pt(x, y);
    VARIANT_BOOL result = 7;
    KOVA::RelationalDispatch::s_Contains(polygon.Get(), point.Get(), &result);
    EXPECT_EQ(result == VARIANT_TRUE, contains) << x << " " << y;
    // Away from the boundary a point is either contained or disjoint, so the expected answer is
    // the negation of the one above. The point comes first here, which also asks the other operand
    // order.
    KOVA::RelationalDispatch::s_BasicDisjoint(point.Get(), polygon.Get(), &result, false);
    EXPECT_EQ(result == VARIANT_TRUE, !contains) << x << " " << y;
    KOVA::RelationalDispatch::s_Touches(polygon.Get(), point.Get(), &result);
    EXPECT_EQ(result == VARIANT_TRUE, GEOSTouches_r(h, gpolygon, gp) == 1);
    inside += contains;
    ++checked;
    // A small envelope about the point.
    if (i % 10 == 0) {
      // The half side depends on the gap to the boundary. With a gap of 2, every twentieth point
      // gets 3, whose box must reach the boundary, and the others get 0.5, whose corners stay
      // about 0.71 from the point and so clear of it.
      const double s = 0.5 * std::fmin(gap, 5.0) * (i % 20 == 0 ? 3.0 : 0.5);
      const std::string wkt = "POLYGON((" + std::to_string(x - s) + " " + std::to_string(y - s) + "," +
                              std::to_string(x - s) + " " + std::to_string(y + s) + "," + std::to_string(x + s) + " " +
                              std::to_string(y + s) + "," + std::to_string(x + s) + " " + std::to_string(y - s) + "," +
                              std::to_string(x - s) + " " + std::to_string(y - s) + "))";
      vxtest::Geom genv(h, vxtest::ReadWkt(h, wkt.c_str()));
      double x0, y0, x1, y1;
      GEOSGeom_getXMin_r(h, genv, &x0);
      GEOSGeom_getYMin_r(h, genv, &y0);
      GEOSGeom_getXMax_r(h, genv, &x1);
      GEOSGeom_getYMax_r(h, genv, &y1);
      double envelopeGap = 0;
      GEOSDistance_r(h, genv, boundary, &envelopeGap);
      const char crosses = GEOSIntersects_r(h, genv, boundary);
      // A box that crosses the boundary is kept, since GEOS and the dispatcher should both deny
      // containment. Only a box that misses the boundary by three tolerances or less is left out.
      if (!crosses && envelopeGap <= 3 * kTol) continue;
      G envelope = Env(x0, y0, x1, y1);
      KOVA::RelationalDispatch::s_Contains(polygon.Get(), envelope.Get(), &result);
      EXPECT_EQ(result == VARIANT_TRUE, GEOSContains_r(h, gpolygon, genv) == 1) << x << " " << y << " " << s;
    }
  }
  EXPECT_GT(checked, 9000);
  // The star less its hole covers about a quarter of the sampled square, so roughly 2500 points
  // should fall inside; the floor leaves wide room for other draws.
  EXPECT_GT(inside, 1000);
}

// A polyline's vertices and points off it against GEOS: its part ends touch it and are not
// contained, its inner vertices are contained and do not touch, points off it do neither.
TEST(DistanceDispatch, PolylinePointsAgreeWithGeos) {
  vxtest::Context h;
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  XYTolerance tolerance(1e-6);
  int touching = 0;
  for (int k = 0; k < 200; ++k) {
    // The shapes cycle with k: one to three parts of two to six vertices each. For k = 4 that is
    // two parts of six vertices.
    Rings parts(1 + k % 3);
    for (auto& part : parts) {
      part.resize(2 + k % 5);
      for (WKSPoint& p : part) p = {coordinate(random), coordinate(random)};
    }
    G polyline = Polyline(parts);
    std::vector<GEOSGeometry*> lines;
    for (const auto& part : parts) lines.push_back(vxtest::LineString(h, part));
    vxtest::Geom glines(h, vxtest::MultiLineString(h, lines));
    std::vector<WKSPoint> probes;
    for (const auto& part : parts) probes.insert(probes.end(), part.begin(), part.end());
    for (int i = 0; i < 5; ++i) probes.push_back({coordinate(random), coordinate(random)});
    for (const WKSPoint& p : probes) {
      vxtest::Geom gp(h, vxtest::Point(h, p.X, p.Y));
      double gap = 0;
      GEOSDistance_r(h, gp, glines, &gap);
      // A gap of exactly 0 is kept, because the vertices themselves are the probes of interest.
      // Only points off the polyline by up to three tolerances are dropped.
      if (gap > 0 && gap <= 3e-6) continue;
      G point = Pt(p.X, p.Y);
      VARIANT_BOOL touches = 7, contains = 7, disjoint = 7;
      KOVA::RelationalDispatch::s_Touches(polyline.Get(), point.Get(), &touches);
      KOVA::RelationalDispatch::s_Contains(polyline.Get(), point.Get(), &contains);
      KOVA::RelationalDispatch::s_BasicDisjoint(point.Get(), polyline.Get(), &disjoint, false);
      EXPECT_EQ(disjoint == VARIANT_TRUE, GEOSIntersects_r(h, glines, gp) == 0) << k;
      // GEOS's boundary of several parts is the ends met an odd number of times, not each
      // part's ends: touching and containment are compared on single parts.
      if (parts.size() == 1) {
        EXPECT_EQ(touches == VARIANT_TRUE, GEOSTouches_r(h, glines, gp) == 1) << k;
        EXPECT_EQ(contains == VARIANT_TRUE, GEOSContains_r(h, glines, gp) == 1) << k;
      }
      // Touches are counted for polylines of several parts too, although only single parts are
      // compared with GEOS above.
      touching += touches == VARIANT_TRUE;
    }
  }
  EXPECT_GT(touching, 100);
}

}  // namespace
