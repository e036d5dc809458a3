#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/Generalize.h"
#include "support/GeosBuild.h"

namespace {

using KOVA::DouglasRec;
using KOVA::g_Generalize;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct P3 {
  double x, y, z;
};

P3 Minus(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance from p to the segment a-b, in the plane or in space.
double SegmentDistance(P3 p, P3 a, P3 b, bool threeD) {
  if (!threeD) p.z = a.z = b.z = 0;
  const P3 d = Minus(b, a), v = Minus(p, a);
  const double len2 = Dot(d, d);
  double t = len2 > 0 ? Dot(v, d) / len2 : 0;
  t = std::fmin(1, std::fmax(0, t));
  const P3 w = Minus(v, P3{d.x * t, d.y * t, d.z * t});
  return std::sqrt(Dot(w, w));
}

// A run of straight lines through vertices, and optionally circular arcs (centre, radius, start
// angle, sweep) measured by dense sampling: what the segment classes answer, in small.
struct Piece {
  bool arc = false;
  P3 from{}, to{};
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
  P3 At(double t) const {
    if (!arc) return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
    const double a = start + sweep * t;
    return {cx + r * std::cos(a), cy + r * std::sin(a), kNaN};
  }
};

class FakeRun final : public KOVA::GeneralizeRun {
 public:
  std::vector<Piece> pieces;
  mutable int questions = 0;

  static FakeRun Polyline(const std::vector<P3>& v) {
    FakeRun run;
    for (size_t i = 0; i + 1 < v.size(); ++i) run.pieces.push_back(Piece{false, v[i], v[i + 1]});
    return run;
  }
  DouglasRec FromPlace(LONG i) const override { return Place(i, 0); }
  DouglasRec ToPlace(LONG i) const override { return Place(i, 1); }
  double MaxDistanceFromLine(LONG i, const DouglasRec& a, const DouglasRec& b, double from, double to,
                             double maximum, bool threeD, DouglasRec* farthest) const override {
    ++questions;
    const P3 pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
    const Piece& s = pieces[size_t(i)];
    // A line deviates most at its start; an arc is sampled strictly inside the stretch.
    const int samples = s.arc ? 4000 : 1;
    double best = maximum;
    for (int k = 0; k < samples; ++k) {
      const double t = s.arc ? from + (to - from) * (k + 1) / (samples + 1) : from;
      const double d = SegmentDistance(s.At(t), pa, pb, threeD);
      if (d > best) {
        best = d;
        *farthest = Place(i, t);
      }
    }
    return best;
  }

 private:
  DouglasRec Place(LONG i, double t) const {
    const P3 p = pieces[size_t(i)].At(t);
    return DouglasRec{p.x, p.y, i, t, p.z};
  }
};

void ExpectVertices(const std::vector<DouglasRec>& places, const std::vector<P3>& want) {
  ASSERT_EQ(places.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(places[i].x, want[i].x) << i;
    EXPECT_EQ(places[i].y, want[i].y) << i;
  }
}

// A polyline run, what is asked of it and what comes out.
struct RunCase {
  const char* name;
  std::vector<P3> vertices;
  double tolerance;
  LONG maxLines;
  LONG lines;
  std::vector<P3> kept;
};

}  // namespace

TEST(Generalize, OpenRunsKeepTheFarthestVertices) {
  const RunCase cases[] = {
      {"collinear run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.1, 100, 1, {{0, 0, 0}, {3, 0, 0}}},
      {"collinear at tolerance 0", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0, 100, 1, {{0, 0, 0}, {2, 2, 0}}},
      {"deviation kept", {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}, 0.1, 100, 2, {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}},
      // Exactly at the tolerance is within it.
      {"deviation at tolerance", {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}, 0.5, 100, 1, {{0, 0, 0}, {2, 0, 0}}},
      // The farthest vertex splits first; the nearer one then lies within the tolerance.
      {"farthest first", {{0, 0, 0}, {1, 0.3, 0}, {2, 2, 0}, {4, 0, 0}}, 0.5, 100, 2, {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}}},
      // Of two equally far vertices the earlier one splits (the later one would have kept
      // (3, 1) instead).
      {"tie keeps the earlier", {{0, 0, 0}, {1, 1, 0}, {2, 0.9, 0}, {3, 1, 0}, {4, 0, 0}}, 0.95, 100, 2,
       {{0, 0, 0}, {1, 1, 0}, {4, 0, 0}}},
      {"tolerance 0 keeps every bend", {{0, 0, 0}, {1, 1e-12, 0}, {2, 0, 0}}, 0, 100, 2,
       {{0, 0, 0}, {1, 1e-12, 0}, {2, 0, 0}}},
      {"NaN tolerance counts as 0", {{0, 0, 0}, {1, 1e-12, 0}, {2, 0, 0}}, kNaN, 100, 2,
       {{0, 0, 0}, {1, 1e-12, 0}, {2, 0, 0}}},
      {"two points", {{0, 0, 0}, {5, 1, 0}}, 1, 100, 1, {{0, 0, 0}, {5, 1, 0}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeRun run = FakeRun::Polyline(c.vertices);
    std::vector<DouglasRec> places{DouglasRec{}};  // emptied first
    EXPECT_EQ(g_Generalize(run, LONG(run.pieces.size()), c.maxLines, c.tolerance, places, false), c.lines);
    ExpectVertices(places, c.kept);
  }
  const FakeRun none;
  std::vector<DouglasRec> places;
  EXPECT_EQ(g_Generalize(none, 0, 100, 1, places, false), 0);
  EXPECT_TRUE(places.empty());
}

TEST(Generalize, ClosedRuns) {
  const RunCase cases[] = {
      {"square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 0.1, 100, 4,
       {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
      // Flat within the tolerance: a triangle of the start, the farthest place and the larger
      // spare.
      {"flat ring", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}, {1, -0.02, 0}, {0, 0, 0}}, 0.1, 100, 3,
       {{0, 0, 0}, {2, 0, 0}, {1, -0.02, 0}, {0, 0, 0}}},
      // No place off the line through the two: two lines.
      {"degenerate ring", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}, 0.1, 100, 2,
       {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}},
      {"one point", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 0.1, 100, 0, {}},
      // The triangle needs a third line: refused, the two made so far handed back.
      {"flat ring, two lines allowed", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}, {1, -0.02, 0}, {0, 0, 0}}, 0.1, 2, -1,
       {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeRun run = FakeRun::Polyline(c.vertices);
    std::vector<DouglasRec> places;
    EXPECT_EQ(g_Generalize(run, LONG(run.pieces.size()), c.maxLines, c.tolerance, places, false), c.lines);
    ExpectVertices(places, c.kept);
  }
}

TEST(Generalize, LineLimit) {
  const FakeRun run = FakeRun::Polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  std::vector<DouglasRec> places;
  EXPECT_EQ(g_Generalize(run, 2, 1, 0.1, places, false), -1);
  EXPECT_LE(places.size(), 2u);
  EXPECT_EQ(g_Generalize(run, 2, 0, 0.1, places, false), -1);
  EXPECT_TRUE(places.empty());
  EXPECT_EQ(g_Generalize(run, 2, 2, 0.1, places, false), 2);
}

// A curved segment is split at places inside it: every kept place lies on the arc, and the
// chords stay within the tolerance of it.
TEST(Generalize, ArcsSplitInside) {
  FakeRun run;
  Piece arc;
  arc.arc = true;
  arc.r = 10;
  arc.sweep = M_PI;  // a half circle from (10, 0) to (-10, 0)
  run.pieces.push_back(arc);
  const double tolerance = 0.5;
  std::vector<DouglasRec> places;
  const LONG n = g_Generalize(run, 1, 1000, tolerance, places, false);
  ASSERT_GE(n, 2);
  EXPECT_NEAR(places.front().x, 10, 1e-12);
  EXPECT_NEAR(places.back().x, -10, 1e-12);
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_NEAR(std::hypot(places[i].x, places[i].y), 10, 1e-9) << i;
    if (i > 0) {
      EXPECT_LT(places[i - 1].parameter, places[i].parameter);
      // The sagitta of each chord.
      const double half = std::hypot(places[i].x - places[i - 1].x, places[i].y - places[i - 1].y) / 2;
      EXPECT_LE(10 - std::sqrt(100 - half * half), tolerance + 1e-6) << i;
    }
  }
}

TEST(Generalize, ThreeDimensionalRunsMeasureAndKeepZ) {
  // Straight in plan, bent in Z.
  const FakeRun bent = FakeRun::Polyline({{0, 0, 0}, {1, 0, 5}, {2, 0, 0}, {3, 0, 0}});
  std::vector<DouglasRec> places;
  EXPECT_EQ(g_Generalize(bent, 3, 100, 0.1, places, false), 1);
  ASSERT_EQ(g_Generalize(bent, 3, 100, 0.1, places, true), 3);
  EXPECT_EQ(places[1].z, 5);
  EXPECT_EQ(places[2].z, 0);
  // An end without Z keeps NaN.
  const FakeRun open = FakeRun::Polyline({{0, 0, 1}, {1, 0, 1}, {2, 0, kNaN}});
  ASSERT_EQ(g_Generalize(open, 2, 100, 0.1, places, true), 1);
  EXPECT_EQ(places[0].z, 1);
  EXPECT_TRUE(std::isnan(places[1].z));
}

// Degenerate runs end: coincident vertices, NaN coordinates, zero and NaN tolerances.
TEST(Generalize, DegenerateRunsEnd) {
  const std::vector<std::vector<P3>> runs = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {kNaN, kNaN, 0}, {1, 1, 0}},
      {{kNaN, 0, 0}, {1, 1, 0}, {kNaN, 0, 0}},
      {{0, 0, 0}, {1e300, -1e300, 0}, {-1e300, 1e300, 0}, {0, 0, 0}},
  };
  for (const auto& v : runs) {
    for (double tolerance : {0.0, kNaN, 1.0}) {
      const FakeRun run = FakeRun::Polyline(v);
      std::vector<DouglasRec> places;
      const LONG n = g_Generalize(run, LONG(run.pieces.size()), 100, tolerance, places, false);
      EXPECT_GE(n, 0);
      EXPECT_LE(n, LONG(run.pieces.size()) + 1);
    }
  }
}

// Douglas-Peucker on open polylines: the kept vertices are those GEOS keeps.
TEST(Generalize, AgreesWithGeosDouglasPeucker) {
  const vxtest::Context h;
  std::mt19937 random(12345);
  std::normal_distribution<double> step(0.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<P3> v{{0, 0, 0}};
    for (int i = 0; i < 60; ++i) v.push_back({v.back().x + 1 + std::fabs(step(random)), v.back().y + step(random), 0});
    const FakeRun run = FakeRun::Polyline(v);
    for (double tolerance : {0.0, 0.3, 1.0, 3.0}) {
      SCOPED_TRACE(testing::Message() << trial << " " << tolerance);
      std::vector<double> xy;
      for (const P3& p : v) xy.insert(xy.end(), {p.x, p.y});
      const vxtest::Geom line(h, vxtest::LineString(h, vxtest::FlatSequence(h, xy)));
      const vxtest::Geom simple(h, GEOSSimplify_r(h, line, tolerance));
      ASSERT_NE(simple, nullptr);
      const GEOSCoordSequence* got = GEOSGeom_getCoordSeq_r(h, simple);
      unsigned size = 0;
      GEOSCoordSeq_getSize_r(h, got, &size);
      std::vector<P3> want(size);
      for (unsigned i = 0; i < size; ++i) GEOSCoordSeq_getXY_r(h, got, i, &want[i].x, &want[i].y);

      std::vector<DouglasRec> places;
      EXPECT_EQ(g_Generalize(run, LONG(run.pieces.size()), 1000, tolerance, places, false), LONG(size) - 1);
      ExpectVertices(places, want);
    }
  }
}
