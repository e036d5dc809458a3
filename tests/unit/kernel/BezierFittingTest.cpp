#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierFittingTest : public KernelTest {};

constexpr double kInf = __builtin_inf();

// Distance from p to the segment a-b, written out here so that it owes nothing to the kernel.
double SegmentDistance(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The distance from p to a piece over a dense polyline of its Bernstein form: within the
// polyline's sagitta (far below every deviation tested) of the true distance.
double SampledDistance(const BezierCurveImpl& curve, const WKSPoint& p) {
  constexpr int n = 4000;
  double best = INFINITY;
  WKSPoint prev = Bernstein(curve.m_controlPoints, 0);
  for (int i = 1; i <= n; ++i) {
    const WKSPoint next = Bernstein(curve.m_controlPoints, static_cast<double>(i) / n);
    best = std::fmin(best, SegmentDistance(p, prev, next));
    prev = next;
  }
  return best;
}

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// One piece's unit direction at an end, from the control points (the first that differs).
WKSPoint EndDirection(const BezierCurveImpl& c, bool atFrom) {
  const WKSPoint* P = c.m_controlPoints;
  for (int k = 1; k <= 3; ++k) {
    const WKSPoint d = atFrom ? WKS::Sub(P[k], P[0]) : WKS::Sub(P[3], P[3 - k]);
    if (WKS::Norm(d, 2) > 0) return WKS::Unit(d, 2);
  }
  return {0, 0};
}

// Checks what every caller relies on: the chain starts at the first and ends at the last point
// exactly, consecutive pieces share their joint, every joint is a point of the run (in order),
// every point of the run lies within maxDeviation of the piece that covers it, no piece covers
// more than 200 spans, and every piece is classified and not degenerate.
void ExpectChainFits(const std::vector<WKSPoint>& run, const BezierCurveImpl* curves, LONG pieces,
                     double maxDeviation, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_GT(pieces, 0);
  ASSERT_TRUE(Same(curves[0].m_controlPoints[0], run.front()));
  ASSERT_TRUE(Same(curves[pieces - 1].m_controlPoints[3], run.back()));
  size_t i = 0;
  for (LONG k = 0; k < pieces; ++k) {
    const BezierCurveImpl& c = curves[k];
    EXPECT_FALSE(c.IsEmpty() || c.IsPoint() || c.IsClosed()) << "piece " << k;
    // Handed out classified as its control points are, with nothing left from a trial.
    BezierCurveImpl fresh = c;
    fresh.UpdateIsPointClosedSimple(true);
    constexpr ULONG kinds = BezierCurveImpl::FlagLine | BezierCurveImpl::FlagSelfIntersecting;
    EXPECT_EQ(c.m_flags & kinds, fresh.m_flags & kinds) << "piece " << k;
    EXPECT_TRUE(std::memcmp(fresh.m_controlPoints, c.m_controlPoints, sizeof c.m_controlPoints) == 0) << "piece " << k;
    if (k > 0) {
      EXPECT_TRUE(Same(curves[k - 1].m_controlPoints[3], c.m_controlPoints[0])) << "joint " << k;
    }
    ASSERT_TRUE(Same(run[i], c.m_controlPoints[0])) << "piece " << k << " starts off the run";
    // A hair for the polyline's sagitta and rounding.
    const double slack = 1e-9 * (1 + c.LengthControlPoints(2));
    const size_t from = i;
    for (;;) {
      EXPECT_LE(SampledDistance(c, run[i]), maxDeviation + slack) << "point " << i << " piece " << k;
      if (i > from && Same(run[i], c.m_controlPoints[3])) break;
      ++i;
      ASSERT_LT(i, run.size()) << "piece " << k << " ends off the run";
    }
    EXPECT_LE(i - from, 200u) << "piece " << k << " spans";
  }
  EXPECT_EQ(i, run.size() - 1);
}

// Neighbouring curved pieces leave and reach their joint in one direction.
void ExpectCommonTangents(const BezierCurveImpl* curves, LONG pieces, const std::string& name) {
  SCOPED_TRACE(name);
  for (LONG k = 1; k < pieces; ++k) {
    const WKSPoint in = EndDirection(curves[k - 1], false), out = EndDirection(curves[k], true);
    // The directions come from differences of control points: far from the origin they
    // carry the rounding of the coordinates over the inner control points' reach.
    const WKSPoint& joint = curves[k].m_controlPoints[0];
    const double reach = std::fmin(WKS::Distance(joint, curves[k - 1].m_controlPoints[2]),
                                   WKS::Distance(joint, curves[k].m_controlPoints[1]));
    const double rounding = 1e-15 * (std::fabs(joint.X) + std::fabs(joint.Y)) / reach;
    EXPECT_NEAR(WKS::Cross(in, out), 0, 1e-9 + rounding) << "joint " << k;
    EXPECT_GT(WKS::Dot(in, out), 0) << "joint " << k;
  }
}

std::vector<WKSPoint> SampleCurve(const BezierCurveImpl& curve, int n, double warp) {
  std::vector<WKSPoint> run;
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / (n - 1);
    // Uneven spacing: the parameter bends towards one end.
    run.push_back(Bernstein(curve.m_controlPoints, std::pow(u, warp)));
  }
  return run;
}

BezierCurveImpl Scaled(const BezierCurveImpl& c, double f, WKSPoint offset) {
  WKSPoint P[4];
  for (int k = 0; k < 4; ++k) P[k] = {offset.X + f * c.m_controlPoints[k].X, offset.Y + f * c.m_controlPoints[k].Y};
  return Make(P[0], P[1], P[2], P[3]);
}

// A fixed sequence in [-1, 1]: noise that every run of the test sees alike.
struct Noise {
  uint64_t state = 88172645463325252ull;
  double Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;
  }
};

// Straight legs between the corners, ten even steps each.
std::vector<WKSPoint> Legs(const std::vector<WKSPoint>& corners) {
  std::vector<WKSPoint> run{corners[0]};
  for (size_t k = 1; k < corners.size(); ++k) {
    const WKSPoint& a = corners[k - 1];
    const WKSPoint& b = corners[k];
    for (int i = 1; i <= 10; ++i) run.push_back({a.X + (b.X - a.X) * i / 10, a.Y + (b.Y - a.Y) * i / 10});
  }
  return run;
}

// "name value", the value as %g prints it.
std::string Named(const std::string& name, double value) {
  char text[32];
  std::snprintf(text, sizeof text, " %g", value);
  return name + text;
}

LONG Fit(std::vector<WKSPoint>& run, double maxDeviation, bool closed, std::vector<BezierCurveImpl>& curves) {
  curves.assign(run.size(), BezierCurveImpl());
  return BezierCurveImpl::ConstructApproximation(static_cast<LONG>(run.size()), run.data(), maxDeviation, closed,
                                                 static_cast<LONG>(curves.size()), curves.data());
}

}  // namespace

TEST_F(BezierFittingTest, PointsSampledFromCubicsAreFittedWithinTheDeviation) {
  // A piece must also keep within the deviation of the run's chords, so sparse runs of a
  // strongly bent curve need many pieces: the counts below hold for runs dense enough for
  // their deviation (0: not bounded).
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    int points;
    double warp;
    double deviation;  // relative to the curve's control polygon
    LONG mostPieces;
  };
  const Case cases[] = {
      {"C, 12 points", CShape(), 12, 1, 1e-2, 1},
      {"C, 12 points, tight", CShape(), 12, 1, 1e-3, 0},
      {"C, 40 uneven points", CShape(), 40, 1.7, 1e-3, 4},
      {"S, 30 points", SShape(), 30, 1, 1e-2, 2},
      {"parabola, 25 points", Parabola(), 25, 1, 1e-6, 0},
      {"parabola, 100 points (all on the stack)", Parabola(), 100, 1, 1e-4, 3},
      {"parabola, 101 points (heap)", Parabola(), 101, 1, 1e-4, 3},
      {"loop, 60 points", Loop(), 60, 1, 1e-3, 6},
      {"cusp, 60 points", Cusp(), 60, 1, 1e-3, 6},
      {"C far from the origin", Scaled(CShape(), 1, {4e6, -7e6}), 30, 1, 1e-2, 2},
      {"S tiny", Scaled(SShape(), 1e-4, {0.5, 0.25}), 30, 1, 1e-2, 4},
      {"S huge", Scaled(SShape(), 1e5, {0, 0}), 30, 1.3, 1e-2, 4},
      {"C, 150 points (heap)", CShape(), 150, 1, 1e-4, 4},
      {"wide C, 450 points (span cap)", Scaled(CShape(), 100, {0, 0}), 450, 1, 1e-3, 3},
  };
  for (double tolerance : {kNone, 0.0, 1e-12}) {
    SetTolerance(tolerance);
    for (const Case& c : cases) {
      const std::string name = Named(std::string(c.name) + ", tolerance", tolerance);
      std::vector<WKSPoint> run = SampleCurve(c.curve, c.points, c.warp);
      const std::vector<WKSPoint> input = run;
      const double deviation = c.deviation * c.curve.LengthControlPoints(2);
      std::vector<BezierCurveImpl> curves;
      const LONG pieces = Fit(run, deviation, false, curves);
      // Nothing to drop: the run keeps every point where it was.
      EXPECT_EQ(std::memcmp(run.data(), input.data(), run.size() * sizeof(WKSPoint)), 0) << name;
      ExpectChainFits(input, curves.data(), pieces, deviation, name);
      ExpectCommonTangents(curves.data(), pieces, name);
      if (c.mostPieces > 0) {
        EXPECT_LE(pieces, c.mostPieces) << name;
      }
    }
  }
}

TEST_F(BezierFittingTest, NoisyRunsStayWithinTheDeviation) {
  struct Case {
    const char* name;
    int points;
    double noise;
    double deviation;
  };
  const Case cases[] = {
      {"fine noise, loose fit", 80, 1e-3, 0.05},
      {"noise near the deviation", 120, 0.02, 0.03},
      {"noise above the deviation", 60, 0.1, 0.02},
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    Noise noise;
    std::vector<WKSPoint> run;
    for (int i = 0; i < c.points; ++i) {
      const double x = 10.0 * i / (c.points - 1);
      run.push_back({x + c.noise * noise.Next(), std::sin(x) + c.noise * noise.Next()});
    }
    const std::vector<WKSPoint> input = run;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, c.deviation, false, curves);
    ExpectChainFits(input, curves.data(), pieces, c.deviation, c.name);
    ExpectCommonTangents(curves.data(), pieces, c.name);
  }
}

TEST_F(BezierFittingTest, CornersEndStraightPiecesExactlyAtTheCorner) {
  SetTolerance(1e-9);
  // Two legs of ten unit steps meeting at a right angle, and a zigzag of such legs.
  struct Case {
    const char* name;
    std::vector<WKSPoint> corners;
    LONG pieces;
  };
  const Case cases[] = {
      {"L", {{0, 0}, {10, 0}, {10, 10}}, 2},
      {"zigzag", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}}, 4},
      {"acute", {{0, 0}, {10, 0}, {0, 3}}, 2},
  };
  for (const Case& c : cases) {
    std::vector<WKSPoint> run = Legs(c.corners);
    const std::vector<WKSPoint> input = run;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, 0.01, false, curves);
    ExpectChainFits(input, curves.data(), pieces, 0.01, c.name);
    ASSERT_EQ(pieces, c.pieces) << c.name;
    for (LONG k = 0; k < pieces; ++k) {
      EXPECT_TRUE(curves[k].IsLine()) << c.name << " piece " << k;
      EXPECT_TRUE(Same(curves[k].m_controlPoints[3], c.corners[k + 1])) << c.name << " piece " << k;
    }
  }
}

TEST_F(BezierFittingTest, CollinearRunsGiveStraightPiecesOfAtMostTwoHundredSpans) {
  struct Case {
    const char* name;
    int points;
    WKSPoint step;
    double tolerance;
    std::vector<LONG> ends;
  };
  const Case cases[] = {
      {"300 along x", 300, {1, 0}, 1e-9, {200, 299}},
      {"300 diagonal", 300, {0.5, 0.75}, 1e-9, {200, 299}},
      {"401 along y", 401, {0, 2}, 1e-9, {200, 400}},
      {"17 along x", 17, {1, 0}, 1e-12, {16}},
      {"5 diagonal", 5, {3, 4}, 1e-9, {4}},
  };
  for (const Case& c : cases) {
    SetTolerance(c.tolerance);
    std::vector<WKSPoint> run;
    for (int i = 0; i < c.points; ++i) run.push_back({7 + c.step.X * i, -3 + c.step.Y * i});
    const std::vector<WKSPoint> input = run;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, 0.1, false, curves);
    ExpectChainFits(input, curves.data(), pieces, 0.1, c.name);
    ASSERT_EQ(static_cast<size_t>(pieces), c.ends.size()) << c.name;
    LONG from = 0;
    for (LONG k = 0; k < pieces; ++k) {
      const BezierCurveImpl& piece = curves[k];
      const WKSPoint& a = input[from];
      const WKSPoint& b = input[c.ends[k]];
      EXPECT_TRUE(piece.IsLine()) << c.name;
      EXPECT_TRUE(Same(piece.m_controlPoints[3], b)) << c.name << " piece " << k;
      EXPECT_POINT_NEAR(piece.m_controlPoints[1], (2 * a.X + b.X) / 3, (2 * a.Y + b.Y) / 3, 1e-12);
      EXPECT_POINT_NEAR(piece.m_controlPoints[2], (a.X + 2 * b.X) / 3, (a.Y + 2 * b.Y) / 3, 1e-12);
      from = c.ends[k];
    }
  }
}

TEST_F(BezierFittingTest, ClosedRunsShareTheirTangentAtTheClosingPoint) {
  SetTolerance(1e-9);
  // An ellipse sampled unevenly, so that an open run's end tangents would differ.
  std::vector<WKSPoint> ring;
  constexpr int n = 41;
  for (int i = 0; i < n - 1; ++i) {
    const double a = 2 * M_PI * std::pow(static_cast<double>(i) / (n - 1), 1.3);
    ring.push_back({5 * std::cos(a), 2 * std::sin(a)});
  }
  ring.push_back(ring.front());

  struct Case {
    const char* name;
    bool closed;
    bool equalEnds;
    bool shared;
  };
  const Case cases[] = {
      {"closed", true, true, true},
      {"open asked", false, true, false},
      {"closed asked, ends differ", true, false, false},
  };
  for (const Case& c : cases) {
    std::vector<WKSPoint> run = ring;
    if (!c.equalEnds) run.back().Y += 1e-6;
    const std::vector<WKSPoint> input = run;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, 0.01, c.closed, curves);
    ExpectChainFits(input, curves.data(), pieces, 0.01, c.name);
    ExpectCommonTangents(curves.data(), pieces, c.name);
    const WKSPoint out = EndDirection(curves[0], true), in = EndDirection(curves[pieces - 1], false);
    if (c.shared) {
      EXPECT_NEAR(WKS::Cross(in, out), 0, 1e-12) << c.name;
      EXPECT_GT(WKS::Dot(in, out), 0) << c.name;
    } else {
      EXPECT_GT(std::fabs(WKS::Cross(in, out)), 1e-3) << c.name;
    }
  }
}

TEST_F(BezierFittingTest, TwoPointRunTakesTheChordVelocity) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> run;
    double tolerance;
    WKSPoint to;
  };
  const Case cases[] = {
      {"two points", {{1, 2}, {7, -1}}, kNone, {7, -1}},
      {"two points, closed asked", {{1, 2}, {7, -1}}, 1e-9, {7, -1}},
      {"a repeat between", {{1, 2}, {1, 2}, {7, -1}}, 0.0, {7, -1}},
      {"last repeats its predecessor", {{1, 2}, {7, -1}, {7 + 1e-7, -1}}, 1e-6, {7 + 1e-7, -1}},
  };
  for (const Case& c : cases) {
    SetTolerance(c.tolerance);
    std::vector<WKSPoint> run = c.run;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, 0.1, true, curves);
    ASSERT_EQ(pieces, 1) << c.name;
    const BezierCurveImpl& piece = curves[0];
    const WKSPoint a{1, 2};
    EXPECT_TRUE(Same(piece.m_controlPoints[0], a)) << c.name;
    EXPECT_TRUE(Same(piece.m_controlPoints[3], c.to)) << c.name;
    EXPECT_TRUE(piece.IsLine()) << c.name;
    EXPECT_POINT_NEAR(piece.m_controlPoints[1], (2 * a.X + c.to.X) / 3, (2 * a.Y + c.to.Y) / 3, 1e-12);
    EXPECT_POINT_NEAR(piece.m_controlPoints[2], (a.X + 2 * c.to.X) / 3, (a.Y + 2 * c.to.Y) / 3, 1e-12);
  }
}

TEST_F(BezierFittingTest, RepeatedPointsAreDroppedAndTheRunEndsAtItsLastPoint) {
  SetTolerance(1e-6);
  const std::vector<WKSPoint> clean = SampleCurve(CShape(), 20, 1);
  std::vector<WKSPoint> run;
  for (size_t i = 0; i < clean.size(); ++i) {
    run.push_back(clean[i]);
    if (i % 3 == 0) run.push_back({clean[i].X + 4e-7, clean[i].Y});
  }
  // The last input point lies within the tolerance of the two kept points before it: it
  // replaces both, so no piece is left with ends the classification would join.
  run.push_back({clean.back().X + 1.5e-6, clean.back().Y});
  run.push_back({clean.back().X + 7.5e-7, clean.back().Y + 1e-7});
  const WKSPoint lastInput = run.back();
  std::vector<WKSPoint> kept = clean;
  kept.back() = lastInput;

  std::vector<BezierCurveImpl> curves;
  const LONG pieces = Fit(run, 1e-3, false, curves);
  ASSERT_GT(pieces, 0);
  // The array is compacted in place: the kept points first, the last input point last.
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(Same(run[i], kept[i])) << "point " << i;
  ExpectChainFits(kept, curves.data(), pieces, 1e-3, "repeats");
  EXPECT_TRUE(Same(curves[pieces - 1].m_controlPoints[3], lastInput));
}

TEST_F(BezierFittingTest, TooFewPiecesAnswerZeroAndWriteOnlyTheirRoom) {
  SetTolerance(1e-9);
  // The corners force one piece per leg.
  const std::vector<WKSPoint> input = Legs({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}});
  std::vector<BezierCurveImpl> all;
  std::vector<WKSPoint> run = input;
  ASSERT_EQ(Fit(run, 0.01, false, all), 4);
  for (LONG room : {1, 2, 3}) {
    run = input;
    std::vector<BezierCurveImpl> curves(room + 1);
    curves[room] = CShape();
    const BezierCurveImpl sentinel = curves[room];
    EXPECT_EQ(BezierCurveImpl::ConstructApproximation(static_cast<LONG>(run.size()), run.data(), 0.01, false, room,
                                                      curves.data()),
              0)
        << room;
    for (LONG k = 0; k < room; ++k) EXPECT_TRUE(SameBits(curves[k], all[k])) << room << " piece " << k;
    EXPECT_TRUE(SameBits(curves[room], sentinel)) << room;
  }
}

TEST_F(BezierFittingTest, UnfittableRunsAnswerZero) {
  const double nan = __builtin_nan("");
  struct Case {
    const char* name;
    std::vector<WKSPoint> run;
    double tolerance;
    LONG room;
    bool keepsPoints;  // refused before the array is compacted
  };
  const Case cases[] = {
      {"one point", {{1, 1}}, kNone, 4, true},
      {"two equal points", {{1, 1}, {1, 1}}, 0.0, 4, false},
      {"all within the tolerance of the first", {{1, 1}, {1.5, 1}, {1, 1.4}, {1.2, 1.2}}, 1, 4, false},
      {"the last joins the first", {{0, 0}, {1.5, 0}, {0.6, 0}}, 1, 4, false},
      {"straight back", {{0, 0}, {1, 0}, {2, 0}, {1, 0}}, 0.0, 4, false},
      {"straight back, uneven", {{0, 0}, {1, 0}, {4, 0}, {3, 0}, {2, 0}}, 1e-9, 4, false},
      {"NaN first", {{nan, 0}, {1, 0}, {2, 1}}, 1e-9, 4, true},
      {"NaN inside", {{0, 0}, {1, nan}, {2, 1}}, 1e-9, 4, true},
      {"NaN last", {{0, 0}, {0, 0}, {1, 0}, {nan, nan}}, 1e-9, 4, true},
      {"infinite", {{0, 0}, {kInf, 0}, {2, 1}}, kNone, 4, true},
      {"overflowing chords", {{-1.5e308, 0}, {1.5e308, 0}, {1.5e308, 1e308}}, kNone, 4, false},
      {"no room", {{0, 0}, {1, 0}, {2, 1}}, 1e-9, 0, true},
      {"negative room", {{0, 0}, {1, 0}, {2, 1}}, 1e-9, -3, true},
  };
  for (const Case& c : cases) {
    SetTolerance(c.tolerance);
    std::vector<WKSPoint> run = c.run;
    BezierCurveImpl curves[4] = {CShape(), CShape(), CShape(), CShape()};
    EXPECT_EQ(BezierCurveImpl::ConstructApproximation(static_cast<LONG>(run.size()), run.data(), 0.1, false, c.room,
                                                      curves),
              0)
        << c.name;
    if (c.keepsPoints) {
      for (size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(std::memcmp(&run[i], &c.run[i], sizeof(WKSPoint)), 0) << c.name << " point " << i;
    }
    if (c.room <= 0) {
      for (const BezierCurveImpl& curve : curves) EXPECT_TRUE(SameBits(curve, CShape())) << c.name;
    }
  }
  WKSPoint two[2] = {{0, 0}, {1, 1}};
  BezierCurveImpl one;
  EXPECT_EQ(BezierCurveImpl::ConstructApproximation(2, nullptr, 0.1, false, 1, &one), 0);
  EXPECT_EQ(BezierCurveImpl::ConstructApproximation(2, two, 0.1, false, 1, nullptr), 0);
  EXPECT_EQ(BezierCurveImpl::ConstructApproximation(-5, two, 0.1, false, 1, &one), 0);
}

TEST_F(BezierFittingTest, DeviationsWithoutRoomAdmitOnlyTwoPointAndStraightPieces) {
  const double nan = __builtin_nan("");
  const std::vector<WKSPoint> input = SampleCurve(SShape(), 25, 1);
  // None in force, zero, and a NaN marked as in force.
  const struct {
    double value;
    bool inForce;
  } tolerances[] = {{kNone, false}, {0.0, true}, {nan, true}, {1e-9, true}};
  for (const auto [tolerance, inForce] : tolerances) {
    SetTolerance(tolerance);
    m_globals->xyToleranceSet = inForce;
    for (double deviation : {nan, -1.0, 0.0}) {
      const std::string name = Named("deviation", deviation) + Named(", tolerance", tolerance);
      std::vector<WKSPoint> run = input;
      std::vector<BezierCurveImpl> curves;
      const LONG pieces = Fit(run, deviation, false, curves);
      ASSERT_EQ(pieces, static_cast<LONG>(input.size()) - 1) << name;
      ExpectChainFits(input, curves.data(), pieces, std::fmax(deviation, 0.0), name);
      ExpectCommonTangents(curves.data(), pieces, name);
    }
    // Nothing limits an infinite deviation but the acceptance of the shape: a run from one
    // cubic still gives a valid chain.
    std::vector<WKSPoint> run = input;
    std::vector<BezierCurveImpl> curves;
    const LONG pieces = Fit(run, kInf, false, curves);
    ExpectChainFits(input, curves.data(), pieces, kInf, Named("infinite deviation, tolerance", tolerance));
  }
}

TEST_F(BezierFittingTest, TangentsBlendTheNeighbouringChords) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    std::vector<double> params;
    bool closed;
    std::vector<WKSPoint> tangents;
  };
  const Case cases[] = {
      {"symmetric", {{0, 0}, {1, 1}, {2, 0}}, {0, 1, 2}, false, {{1, 2}, {1, 0}, {1, -2}}},
      // The shorter first span weighs two thirds.
      {"uneven", {{0, 0}, {1, 0}, {1, 3}}, {0, 1, 3}, false, {{4.0 / 3, -0.5}, {2.0 / 3, 0.5}, {-2.0 / 3, 2.5}}},
      {"closed square",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
       {0, 1, 2, 3, 4},
       true,
       {{-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5}, {-0.5, 0.5}}},
      {"open square",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
       {0, 1, 2, 3, 4},
       false,
       {{-0.5, 1.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5}, {-1.5, 0.5}}},
      {"two points", {{1, 1}, {4, 5}}, {0, 2}, false, {{1.5, 2}, {1.5, 2}}},
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    std::vector<WKSPoint> tangents(c.points.size());
    ASSERT_TRUE(BezierCurveImpl::ConstructApproximationTangents(static_cast<LONG>(c.points.size()), c.points.data(),
                                                                c.params.data(), c.closed, tangents.data()))
        << c.name;
    for (size_t i = 0; i < tangents.size(); ++i) {
      SCOPED_TRACE(std::string(c.name) + " point " + std::to_string(i));
      EXPECT_POINT_NEAR(tangents[i], c.tangents[i].X, c.tangents[i].Y, 1e-12);
    }
  }
  // A run that turns straight back has no tangent at the turn.
  // With centripetal parameters the blend vanishes exactly.
  const WKSPoint back[] = {{0, 0}, {4, 0}, {3, 0}};
  const double params[] = {0, 2, 3};
  WKSPoint tangents[3];
  EXPECT_FALSE(BezierCurveImpl::ConstructApproximationTangents(3, back, params, false, tangents));
}

TEST_F(BezierFittingTest, SegmentsMeasureStraightnessAgainstTheWholeLine) {
  SetTolerance(1e-9);
  // The middle point lies on the line beyond the to point: still one straight piece.
  const WKSPoint points[] = {{0, 0}, {5, 0}, {3, 0}};
  const double params[] = {0, 1, 2};
  const WKSPoint tangents[] = {{1, 1}, {1, -1}, {1, 1}};
  BezierCurveImpl piece;
  ASSERT_TRUE(piece.ConstructApproximationSegment(0, 2, 3, points, params, tangents, 0.01));
  EXPECT_TRUE(piece.IsLine());
  EXPECT_POINT_EQ(piece.m_controlPoints[3], 3, 0);
  EXPECT_POINT_NEAR(piece.m_controlPoints[1], 1, 0, 1e-15);
  EXPECT_POINT_NEAR(piece.m_controlPoints[2], 2, 0, 1e-15);

  // Indices out of order leave the value alone.
  const BezierCurveImpl before = piece;
  for (auto [start, end] : {std::pair<LONG, LONG>{1, 1}, {2, 1}, {-1, 2}, {0, 3}}) {
    EXPECT_FALSE(piece.ConstructApproximationSegment(start, end, 3, points, params, tangents, 0.01)) << start << end;
    EXPECT_TRUE(SameBits(piece, before));
  }
}

TEST_F(BezierFittingTest, TwoPointPiecesScaleTheirVelocitiesBySpan) {
  SetTolerance(1e-9);
  // A short chord between long ones: with velocities taken per unit of parameter and a span
  // well below one, inner control points placed a third of a velocity away would overshoot the
  // chord and fold the piece back along itself.
  const WKSPoint points[] = {{0, 0}, {100, 0}, {101, 0.5}, {101, 100.5}};
  const double params[] = {0, 1.8, 2.0, 3.0};
  WKSPoint tangents[4];
  ASSERT_TRUE(BezierCurveImpl::ConstructApproximationTangents(4, points, params, false, tangents));
  BezierCurveImpl piece;
  ASSERT_TRUE(piece.ConstructApproximationSegment(1, 2, 4, points, params, tangents, 0.01));
  EXPECT_FALSE(piece.IsSelfIntersectingFlag());
  // Per unit of the run's parameter the piece moves at the estimated velocities: B'(u) / span.
  const double span = params[2] - params[1];
  const WKSPoint from = BernsteinDerivative(piece.m_controlPoints, 0);
  const WKSPoint to = BernsteinDerivative(piece.m_controlPoints, 1);
  EXPECT_POINT_NEAR(WKS::Mul(1 / span, from), tangents[1].X, tangents[1].Y, 1e-9);
  EXPECT_POINT_NEAR(WKS::Mul(1 / span, to), tangents[2].X, tangents[2].Y, 1e-9);
  EXPECT_LT(WKS::Distance(piece.m_controlPoints[0], piece.m_controlPoints[1]), WKS::Distance(points[1], points[2]));
}
