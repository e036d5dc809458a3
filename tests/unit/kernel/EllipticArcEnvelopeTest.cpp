#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;

constexpr int kRoom = EllipticArcImpl::c_EnvelopeIntersectionRoom;

struct Ellipse {
  WKSPoint center;
  double a, b, rotation;
  // Map point into the frame where the ellipse is the unit circle.
  WKSPoint Unit(WKSPoint p) const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double dx = p.X - center.X, dy = p.Y - center.Y;
    return {(dx * c + dy * s) / a, (dy * c - dx * s) / b};
  }
  double VOf(WKSPoint p) const {
    const WKSPoint u = Unit(p);
    const double V = std::atan2(u.Y, u.X);
    return V < 0 ? V + 2 * kPi : V;
  }
};

struct Crossing {
  double offset;  // parametric sweep from the from point in the arc's direction
  double V, boundary;
};

// The crossings of each side p0-p1 (lower left, clockwise) with the ellipse, from the
// quadratic on the unit circle, kept where they lie on the side (its end corner excluded) and
// on the arc; sorted along the arc.
std::vector<Crossing> ClosedFormCrossings(const Ellipse& e, double fromV, double sweep, const WKSEnvelope& r) {
  const WKSPoint c[5] = {{r.XMin, r.YMin}, {r.XMin, r.YMax}, {r.XMax, r.YMax}, {r.XMax, r.YMin}, {r.XMin, r.YMin}};
  const double w = r.XMax - r.XMin, h = r.YMax - r.YMin;
  const double start[4] = {0, h, h + w, 2 * h + w};
  std::vector<Crossing> out;
  for (int k = 0; k < 4; ++k) {
    const WKSPoint q0 = e.Unit(c[k]), q1 = e.Unit(c[k + 1]);
    const double dx = q1.X - q0.X, dy = q1.Y - q0.Y;
    const double A = dx * dx + dy * dy, B = 2 * (q0.X * dx + q0.Y * dy), C = q0.X * q0.X + q0.Y * q0.Y - 1;
    const double D = B * B - 4 * A * C;
    if (D <= 0) continue;
    for (double t : {(-B - std::sqrt(D)) / (2 * A), (-B + std::sqrt(D)) / (2 * A)}) {
      if (t < 0 || t >= 1) continue;
      const WKSPoint p{c[k].X + t * (c[k + 1].X - c[k].X), c[k].Y + t * (c[k + 1].Y - c[k].Y)};
      const double V = e.VOf(p);
      double offset = std::fmod((V - fromV) * (sweep < 0 ? -1 : 1) + 4 * kPi, 2 * kPi);
      if (offset > std::fabs(sweep)) continue;
      const double side = k == 0 || k == 2 ? std::fabs(p.Y - c[k].Y) : std::fabs(p.X - c[k].X);
      out.push_back({offset, V, start[k] + side});
    }
  }
  std::sort(out.begin(), out.end(), [](const Crossing& x, const Crossing& y) { return x.offset < y.offset; });
  return out;
}

class EllipticArcEnvelopeTest : public KernelTest {};

// Arcs in general position against rectangles: the crossings the side lines give in closed
// form, in order along the arc, with their boundary positions and ascending fractions.
TEST_F(EllipticArcEnvelopeTest, CrossingsMatchTheSideLines) {
  SetTolerance(1e-10);
  struct Case {
    Ellipse e;
    double fromV, sweep;
    WKSEnvelope rect;
    size_t expected;
  } cases[] = {
      {{{0, 0}, 3, 2, 0}, 0.3, 2 * kPi, {-2.5, -1.5, 2.5, 1.5}, 8},  // every side twice
      {{{0, 0}, 3, 2, 0}, -kPi / 2, kPi, {1, -1, 4, 1}, 2},           // a half ellipse, one side
      {{{5, -2}, 4, 1.5, 0.6}, 1, -4, {3, -4, 8, -1}, 0},
      {{{5, -2}, 4, 1.5, 0.6}, 0.2, 5.5, {6, -3, 12, 3}, 0},
      {{{-10, 7}, 2, 1.9, 2.4}, 4, -5, {-11, 6, -7, 7.5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arc from " << c.fromV << " over " << c.sweep);
    const EllipticArcImpl arc = ArcByV(c.e.center, c.e.a, c.e.b / c.e.a, c.e.rotation, c.fromV, c.sweep);
    const std::vector<Crossing> want = ClosedFormCrossings(c.e, c.fromV, c.sweep, c.rect);
    if (c.expected) {
      EXPECT_EQ(want.size(), c.expected);
    }
    double t[kRoom], v[kRoom], boundary[kRoom];
    LONG relation = -1;
    const LONG n = arc.EnvelopeIntersection(false, c.rect, true, t, v, boundary, &relation, false);
    ASSERT_EQ(static_cast<size_t>(n), want.size());
    EXPECT_EQ(relation & 1, 1);  // the envelopes meet
    for (LONG i = 0; i < n; ++i) {
      EXPECT_NEAR(std::remainder(v[i] - want[i].V, 2 * kPi), 0, 1e-9);
      EXPECT_NEAR(boundary[i], want[i].boundary, 1e-9);
      EXPECT_GE(t[i], 0);
      EXPECT_LE(t[i], 1);
      if (i > 0) {
        EXPECT_LT(t[i - 1], t[i]);
      }
    }
  }
}

// Touches, corners and rectangles that miss: a touch from inside counts twice, one from
// outside not at all; a crossing through a corner once; an arc well inside or apart none.
TEST_F(EllipticArcEnvelopeTest, TouchesCornersAndMisses) {
  SetTolerance(1e-9);
  const EllipticArcImpl unit = ArcByV({0, 0}, 1, 1, 0, kPi / 4, 2 * kPi);
  const EllipticArcImpl five = ArcByV({0, 0}, 5, 1, 0, kPi / 4, 2 * kPi);
  struct Case {
    const EllipticArcImpl* arc;
    WKSEnvelope rect;
    std::vector<WKSPoint> points;  // the crossings in order along the arc
  } cases[] = {
      {&unit, {-1, -2, 0.5, 2}, {{0.5, std::sqrt(0.75)}, {-1, 0}, {-1, 0}, {0.5, -std::sqrt(0.75)}}},
      {&unit, {1, -1, 2, 1}, {}},                    // touched from outside
      {&five, {3, -4, 10, 4}, {{3, 4}, {3, -4}}},    // through two corners
      {&unit, {-2, -2, 2, 2}, {}},                   // inside
      {&unit, {3, 3, 4, 4}, {}},                     // apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rectangle at " << c.rect.XMin << ", " << c.rect.YMin);
    double t[kRoom], v[kRoom];
    const LONG n = c.arc->EnvelopeIntersection(false, c.rect, true, t, v, nullptr, nullptr, false);
    ASSERT_EQ(static_cast<size_t>(n), c.points.size());
    for (LONG i = 0; i < n; ++i) {
      WKSPoint p;
      c.arc->GetPointAtV(v[i], p);
      c.arc->TransformFromEllipseStd(p);
      EXPECT_POINT_NEAR(p, c.points[i].X, c.points[i].Y, 1e-7);
    }
  }
}

// A collapsed arc is crossed as its chord, its V values the fractions.
TEST_F(EllipticArcEnvelopeTest, ALineArcIsCrossedAsItsChord) {
  SetTolerance(1e-9);
  const EllipticArcImpl line = MakeDegenerateArcs({0, 0}).line;  // (2, 0) to (-2, 0)
  double t[kRoom], v[kRoom];
  const LONG n = line.EnvelopeIntersection(false, {-1, -1, 1, 1}, true, t, v, nullptr, nullptr, false);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(t[0], 0.25, 1e-12);
  EXPECT_NEAR(t[1], 0.75, 1e-12);
  EXPECT_EQ(v[0], t[0]);
  EXPECT_EQ(v[1], t[1]);
  EXPECT_EQ(MakeDegenerateArcs({0, 0}).point.EnvelopeIntersection(false, {-1, -1, 1, 1}, true, t, v, nullptr,
                                                                   nullptr, false),
            0);
}

// The y-monotone pieces: the cut points of the Part's examples, and for arcs in general
// position pieces on which x really is monotone, from the from point to the to point.
TEST_F(EllipticArcEnvelopeTest, MonotonePiecesCoverTheArc) {
  SetTolerance(1e-9);
  struct Case {
    Ellipse e;
    double fromV, sweep;
    std::vector<WKSPoint> cuts;  // checked when given
  } cases[] = {
      {{{0, 0}, 2, 1, 0}, 0, kPi / 2, {{2, 0}, {0, 1}}},
      {{{0, 0}, 2, 1, 0}, -kPi / 2, kPi, {{0, -1}, {2, 0}, {0, 1}}},
      {{{0, 0}, 2, 1, 0}, kPi / 2, 2 * kPi, {{0, 1}, {-2, 0}, {2, 0}, {0, 1}}},
      {{{3, 1}, 2, 0.5, 0.8}, 0.4, 5.9, {}},
      {{{3, 1}, 2, 0.5, 2.1}, 5, -4.5, {}},
      {{{-1, 4}, 3, 2.5, -0.4}, 2, 1.5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arc from " << c.fromV << " over " << c.sweep);
    const EllipticArcImpl arc = ArcByV(c.e.center, c.e.a, c.e.b / c.e.a, c.e.rotation, c.fromV, c.sweep);
    WKSPoint points[4];
    const LONG n = arc.SplitYMonotonic(points);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    EXPECT_EQ(points[0].X, arc.m_from.X);
    EXPECT_EQ(points[n].X, arc.m_to.X);
    if (!c.cuts.empty()) {
      ASSERT_EQ(static_cast<size_t>(n) + 1, c.cuts.size());
      for (LONG i = 0; i <= n; ++i) EXPECT_POINT_NEAR(points[i], c.cuts[i].X, c.cuts[i].Y, 1e-12);
    }
    // The cuts lie on the ellipse, in order along the arc; between two of them x moves one
    // way only.
    std::vector<double> cutOffsets;
    for (LONG i = 1; i < n; ++i) {
      const double V = c.e.VOf(points[i]);
      const WKSPoint on = EllipsePoint(c.e.center, c.e.a, c.e.b, c.e.rotation, V);
      EXPECT_POINT_NEAR(points[i], on.X, on.Y, 1e-9);
      cutOffsets.push_back(std::fmod((V - c.fromV) * (c.sweep < 0 ? -1 : 1) + 4 * kPi, 2 * kPi));
    }
    EXPECT_TRUE(std::is_sorted(cutOffsets.begin(), cutOffsets.end()));
    const int steps = 20000;
    int direction[3] = {0, 0, 0};
    size_t lastPiece = 0;
    double lastX = points[0].X;
    for (int s = 1; s <= steps; ++s) {
      const double offset = std::fabs(c.sweep) * s / steps;
      const WKSPoint p = EllipsePoint(c.e.center, c.e.a, c.e.b, c.e.rotation, c.fromV + c.sweep * s / steps);
      const size_t piece = static_cast<size_t>(
          std::count_if(cutOffsets.begin(), cutOffsets.end(), [&](double o) { return o < offset; }));
      const double dx = p.X - lastX;
      if (piece == lastPiece && std::fabs(dx) > 1e-12) {
        const int d = dx > 0 ? 1 : -1;
        if (direction[piece] == 0) direction[piece] = d;
        ASSERT_EQ(d, direction[piece]) << "piece " << piece << " step " << s;
      }
      lastPiece = piece;
      lastX = p.X;
    }
  }
  EXPECT_EQ(MakeDegenerateArcs({1, 1}).point.SplitYMonotonic(nullptr), 0);
  EXPECT_EQ(EllipticArcImpl().SplitYMonotonic(nullptr), 0);
}

// GetYAtX on a monotone piece satisfies the ellipse's equation, at the from point answers its
// Y, and off the arc answers NaN.
TEST_F(EllipticArcEnvelopeTest, YAtXLiesOnTheEllipse) {
  SetTolerance(1e-10);
  const Ellipse e{{1, -2}, 3, 1.2, 0.5};
  const EllipticArcImpl arc = ArcByV(e.center, e.a, e.b / e.a, e.rotation, 0.3, 1.2);
  WKSPoint cut[4];
  ASSERT_EQ(arc.SplitYMonotonic(cut), 1);
  EXPECT_NEAR(arc.GetYAtX(arc.m_from), arc.m_from.Y, 1e-9);
  for (double f : {0.1, 0.37, 0.5, 0.9}) {
    const double x = arc.m_from.X + f * (arc.m_to.X - arc.m_from.X);
    const double y = arc.GetYAtX({x, 1e6});
    const WKSPoint u = e.Unit({x, y});
    EXPECT_NEAR(u.X * u.X + u.Y * u.Y, 1, 1e-12) << f;
    const double V = e.VOf({x, y});  // on the arc, not on the ellipse's other side
    EXPECT_GE(V, 0.3 - 1e-9);
    EXPECT_LE(V, 1.5 + 1e-9);
  }
  EXPECT_TRUE(std::isnan(arc.GetYAtX({e.center.X + 10, 0})));
}

// A collapsed arc as a polyline through the vertices where it turns.
TEST_F(EllipticArcEnvelopeTest, LinePointsTurnAtTheVertices) {
  SetTolerance(1e-9);
  struct Case {
    double fromV, sweep;
    std::vector<double> xs;  // standard-position X of the vertices written
  } cases[] = {
      {0, kPi, {2, -2}},
      {0, 2 * kPi, {2, -2, 2}},
      {kPi / 2, 2 * kPi, {0, -2, 2, 0}},
      {kPi / 3, kPi / 3, {1, -1}},
      {kPi / 3, -2, {1, 2, 2 * std::cos(kPi / 3 - 2)}},
      {4, 1.5, {2 * std::cos(4.0), 2 * std::cos(5.5)}},  // no turn on the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arc from " << c.fromV << " over " << c.sweep);
    const EllipticArcImpl arc = ArcByV({1, 1}, 2, 0, 0.7, c.fromV, c.sweep);
    ASSERT_TRUE(arc.IsLine() || (arc.UpdateAxesClassic(), arc.IsLine()));
    WKSPoint points[4];
    const LONG n = arc.QueryLinePoints(true, points);
    ASSERT_EQ(static_cast<size_t>(n), c.xs.size());
    for (LONG i = 0; i < n; ++i) EXPECT_POINT_NEAR(points[i], c.xs[i], 0, 1e-9);
    WKSPoint map[4];
    ASSERT_EQ(arc.QueryLinePoints(false, map), n);
    EXPECT_EQ(map[0].X, arc.m_from.X);
    EXPECT_EQ(map[n - 1].Y, arc.m_to.Y);
  }
}

}  // namespace
