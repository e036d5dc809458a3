// The engine's buffers on coordinate arrays: closed forms of areas once the marked arc runs are
// taken as true arcs (points, a dissolved pair, flat, round and one-sided lines, outside-only and
// shrunk areas), the sides fixed both ways, per-feature distances, explode, empty buffers
// reported, the quadrant segments' formula and the statuses before GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_buffer.h"

namespace vxtest::qn {
namespace {

// Owns the arrays of one input shape, with the parts laid end to end. The starts count points, not
// doubles: two single points give starts {0, 1} and four doubles in xy.
struct Shape {
  std::vector<int32_t> starts;
  std::vector<double> xy;
  void Add(const std::vector<double>& part) {
    starts.push_back(static_cast<int32_t>(xy.size() / 2));
    xy.insert(xy.end(), part.begin(), part.end());
  }
  // The view borrows both vectors: it holds until the next Add, which may move their storage, or
  // until the Shape is gone.
  QN_Paths View() const {
    QN_Paths p;
    p.partCount = static_cast<int32_t>(starts.size());
    p.partStarts = starts.data();
    p.pointCount = static_cast<int32_t>(xy.size() / 2);
    p.xy = xy.data();
    return p;
  }
};

Shape Of(std::initializer_list<std::vector<double>> parts) {
  Shape s;
  for (const auto& p : parts) s.Add(p);
  return s;
}

// The polygon's area with every marked edge taken as the arc of its circle: the chord's
// segment added where the circle's centre lies on the interior's side (the right of every ring),
// taken away where it lies on the other.
double AreaWithArcs(const QN_BufferShape& b, size_t* arcEdges = nullptr, size_t* lineEdges = nullptr) {
  const auto& s = b.shape;
  const size_t n = s.xy.size() / 2;
  double area = 0;
  for (size_t p = 0; p < s.partStarts.size(); ++p) {
    const size_t begin = static_cast<size_t>(s.partStarts[p]);
    // A part runs up to the start of the next one; the last runs to the end of the points.
    const size_t end = p + 1 < s.partStarts.size() ? static_cast<size_t>(s.partStarts[p + 1]) : n;
    // The rings repeat their first point at the end, so stopping one short visits each edge once
    // and no edge joins two parts.
    for (size_t i = begin; i + 1 < end; ++i) {
      const double ax = s.xy[2 * i], ay = s.xy[2 * i + 1], bx = s.xy[2 * i + 2], by = s.xy[2 * i + 3];
      // Subtracting the cross product makes clockwise rings count as positive and holes, which run
      // the other way, as negative.
      area -= (ax * by - bx * ay) / 2;
      // The mark at index i belongs to the edge from vertex i to i + 1. Zero is a straight line;
      // any other value is a centre's index plus one.
      if (b.arc[i] == 0) {
        if (lineEdges) ++*lineEdges;
        continue;
      }
      if (arcEdges) ++*arcEdges;
      const QN_BufferCentre& c = b.centres[static_cast<size_t>(b.arc[i] - 1)];
      const double chord = std::hypot(bx - ax, by - ay);
      // The chord and radius give the angle by sin(theta / 2) = chord / (2r). The cap at 1 keeps a
      // chord rounded slightly over the diameter from turning into NaN.
      const double theta = 2 * std::asin(std::min(1.0, chord / (2 * c.radius)));
      // Area between chord and arc: for a quarter of a unit circle theta is pi / 2 and the segment
      // about 0.285.
      const double segment = c.radius * c.radius / 2 * (theta - std::sin(theta));
      const double side = (bx - ax) * (c.y - ay) - (by - ay) * (c.x - ax);  // < 0: centre on the right
      // With the interior on the right, a centre on that side means the arc bulges outward and
      // adds area; a centre on the left means it cuts in.
      area += side < 0 ? segment : -segment;
    }
  }
  return area;
}

// Gives each test its own engine context and one helper, Buffer, which runs any of the three
// buffer functions. Results name their source by position in the input, while the list of empties
// holds ids; ids start at 100 so that the two cannot be mistaken for each other.
class QnBuffer : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with an unopened context.
  void SetUp() override { ASSERT_EQ(QN_Context_Open(&m_context), QN_OK); }
  void TearDown() override { QN_Context_Close(m_context); }

  using Run = QN_Status (*)(void*, const QN_Grid&, const QN_BufferFeature*, int32_t, const QN_BufferOptions&,
                            std::vector<QN_BufferShape>*, std::vector<int32_t>*);
  std::vector<QN_BufferShape> Buffer(Run run, const std::vector<Shape>& shapes, const QN_BufferOptions& o,
                                     std::vector<int32_t>* empty = nullptr, std::vector<double> distances = {}) {
    // The features point into the arrays of shapes, which must stay unchanged until the run has
    // returned. A feature without an entry in distances gets 0, which matters where the options
    // carry NaN as their distance.
    std::vector<QN_BufferFeature> features;
    for (size_t i = 0; i < shapes.size(); ++i)
      features.push_back({shapes[i].View(), i < distances.size() ? distances[i] : 0.0, static_cast<int32_t>(100 + i)});
    std::vector<QN_BufferShape> out;
    const QN_Status st = run(m_context, m_grid, features.data(), static_cast<int32_t>(features.size()), o, &out, empty);
    // This check does not stop the test, so callers assert on the size before they index the
    // result.
    EXPECT_EQ(st.code, 0) << st.category;
    return out;
  }
  static QN_BufferOptions Options(double d, double deviation = 1e-3) {
    QN_BufferOptions o;
    o.distance = d;
    o.deviation = deviation;
    return o;
  }

  void* m_context = nullptr;
  QN_Grid m_grid{};
};

// The count is pi / (4 acos(1 - deviation / |distance|)) rounded up, with 1 as the floor and
// c_QN_MaxQuadrantSegments as the cap. At 1e-30 the cosine rounds to exactly 1, the angle to 0 and
// the quotient has no bound, so the cap applies. A deviation of 0 is the exception and gives 1,
// not the cap.
TEST(QnBufferSegments, QuadrantSegmentsFollowTheDeviation) {
  struct Case {
    double deviation, distance;
    int32_t expected;
  } cases[] = {
      {0.1, 1, 2},            // acos(0.9) = 0.451: pi / 1.804 = 1.74
      {1e-3, 1, 18},          // acos(0.999) = 0.0447: 17.6
      {1e-3, -1, 18},         // |d|
      {2, 1, 1},              // a deviation beyond the radius: the coarsest outline
      {1e-30, 1, c_QN_MaxQuadrantSegments},
      {1e-9, 1, c_QN_MaxQuadrantSegments},  // 17565 segments capped
      {0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QN_Buffer_QuadrantSegments(c.deviation, c.distance), c.expected) << c.deviation << " " << c.distance;
    const int32_t q = QN_Buffer_QuadrantSegments(c.deviation, c.distance);
    // Results at either limit were clamped, so the test for the smallest sufficient count does not
    // hold for them.
    if (q > 1 && q < c_QN_MaxQuadrantSegments) {
      // the chord's sag within the deviation, one segment fewer beyond it
      const double r = std::fabs(c.distance);
      // Each of the q segments spans pi / (2q), and the sag comes from half that angle. For a
      // deviation of 0.001 on a unit circle, q = 18 sags by 0.00095 and q = 17 by 0.00107.
      EXPECT_LE(r * (1 - std::cos(M_PI / (4 * q))), c.deviation);
      EXPECT_GT(r * (1 - std::cos(M_PI / (4 * (q - 1)))), c.deviation);
    }
  }
}

TEST_F(QnBuffer, PointBufferIsOneFullArc) {
  const Shape point = Of({{3, -2}});
  for (double d : {1.0, 0.25}) {
    const auto out = Buffer(QN_Buffer_Points, {point}, Options(d));
    ASSERT_EQ(out.size(), 1u);
    size_t arcs = 0, lines = 0;
    const double r = std::fabs(d);
    // The tolerance can be this tight because the edges are measured as arcs; a plain 72-sided
    // polygon in a unit circle falls about 0.004 short.
    EXPECT_NEAR(AreaWithArcs(out[0], &arcs, &lines), M_PI * r * r, 1e-12 * r * r) << d;
    EXPECT_EQ(lines, 0u);
    // All edges must share one centre, the point itself, with coordinates and radius carried over
    // exactly.
    ASSERT_EQ(out[0].centres.size(), 1u);
    EXPECT_EQ(out[0].centres[0].x, 3);
    EXPECT_EQ(out[0].centres[0].y, -2);
    EXPECT_EQ(out[0].centres[0].radius, r);
    EXPECT_EQ(out[0].feature, 0);
  }
  // A point has no inside to shrink: a negative distance leaves nothing.
  std::vector<int32_t> empty;
  EXPECT_TRUE(Buffer(QN_Buffer_Points, {point}, Options(-2), &empty).empty());
  // The feature is reported by its id, 100, not by its position 0.
  EXPECT_EQ(empty, std::vector<int32_t>{100});
}

TEST_F(QnBuffer, DissolvedPairIsTwoCirclesLessTheLens) {
  const double r = 1, D = 1.2;
  QN_BufferOptions o = Options(r);
  o.unite = QN_BUFFER_UNION;
  const auto out = Buffer(QN_Buffer_Points, {Of({{0, 0}}), Of({{D, 0}})}, o);
  ASSERT_EQ(out.size(), 1u);
  // A union stems from several features, so it carries -1 in place of a position.
  EXPECT_EQ(out[0].feature, -1);
  // Overlap of two equal circles at distance D: here 1.8546 - 0.96 = 0.8946, which leaves 5.3886
  // of the two full circles' 6.2832.
  const double lens = 2 * r * r * std::acos(D / (2 * r)) - D / 2 * std::sqrt(4 * r * r - D * D);
  size_t arcs = 0, lines = 0;
  EXPECT_NEAR(AreaWithArcs(out[0], &arcs, &lines), 2 * M_PI * r * r - lens, 1e-9);
  EXPECT_EQ(lines, 0u);
  EXPECT_EQ(out[0].centres.size(), 2u);
  // Apart, the union keeps both circles whole.
  const auto apart = Buffer(QN_Buffer_Points, {Of({{0, 0}}), Of({{5, 0}})}, o);
  // Even apart, the circles form one shape with two polygons, as explode is not set.
  ASSERT_EQ(apart.size(), 1u);
  EXPECT_NEAR(AreaWithArcs(apart[0]), 2 * M_PI, 1e-9);
}

TEST_F(QnBuffer, LineBuffersByEndsAndSides) {
  const double d = 1.5, L = 10;
  // The vertex at x = 4 lies on the straight line and must not change the area or the extent.
  const Shape line = Of({{0, 0, 4, 0, L, 0}});
  struct Case {
    int32_t side, end;
    double area;
    double yMin, yMax;  // the buffer's extent across the line
  } cases[] = {
      {QN_BUFFER_BOTH_SIDES, QN_BUFFER_END_FLAT, 2 * d * L, -d, d},
      {QN_BUFFER_BOTH_SIDES, QN_BUFFER_END_ROUND, 2 * d * L + M_PI * d * d, -d, d},
      // the right of a line running east is south
      {QN_BUFFER_SIDE_RIGHT, QN_BUFFER_END_ROUND, d * L, -d, 0},
      {QN_BUFFER_SIDE_LEFT, QN_BUFFER_END_ROUND, d * L, 0, d},
  };
  // With d = 1.5 and L = 10 the flat buffer covers 30 and the round ends add 7.07, one half circle
  // each. One-sided buffers cover 15 although round ends are asked for: caps are not added there.
  for (const Case& c : cases) {
    QN_BufferOptions o = Options(d);
    o.side = c.side;
    o.end = c.end;
    const auto out = Buffer(QN_Buffer_Lines, {line}, o);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(AreaWithArcs(out[0]), c.area, 1e-9) << c.side << " " << c.end;
    double y0 = INFINITY, y1 = -INFINITY;
    // The y values sit at the odd positions of xy.
    for (size_t i = 1; i < out[0].shape.xy.size(); i += 2) {
      y0 = std::min(y0, out[0].shape.xy[i]);
      y1 = std::max(y1, out[0].shape.xy[i]);
    }
    EXPECT_NEAR(y0, c.yMin, 1e-12) << c.side;
    EXPECT_NEAR(y1, c.yMax, 1e-12) << c.side;
  }
  // A negative distance turns the one side over.
  QN_BufferOptions o = Options(-d);
  o.side = QN_BUFFER_SIDE_RIGHT;
  const auto left = Buffer(QN_Buffer_Lines, {line}, o);
  ASSERT_EQ(left.size(), 1u);
  // The right side with a negative distance must lie on or above the line, which is its left.
  for (size_t i = 1; i < left[0].shape.xy.size(); i += 2) EXPECT_GE(left[0].shape.xy[i], -1e-12);
}

TEST_F(QnBuffer, AreaBuffersOutsideOnlyAndShrunk) {
  const double s = 2, d = 0.5;
  // The ring runs clockwise, which puts the interior on its right, as AreaWithArcs expects.
  const Shape square = Of({{0, 0, 0, s, s, s, s, 0, 0, 0}});
  QN_BufferOptions o = Options(d);
  o.outside = QN_BUFFER_OUTSIDE_ONLY;
  auto out = Buffer(QN_Buffer_Areas, {square}, o);
  ASSERT_EQ(out.size(), 1u);
  size_t arcs = 0, lines = 0;
  // Four strips of 2 by 0.5 and four quarter circles: 4 + 0.785.
  EXPECT_NEAR(AreaWithArcs(out[0], &arcs, &lines), 4 * s * d + M_PI * d * d, 1e-9);
  EXPECT_GT(arcs, 0u);
  EXPECT_EQ(out[0].centres.size(), 4u);  // one circle per corner
  ASSERT_EQ(out[0].shape.partStarts.size(), 2u);  // the square itself is the hole, exactly
  const size_t hole = static_cast<size_t>(out[0].shape.partStarts[1]);
  // Exact comparison: the hole must reuse the input's corners, not come out of a calculation that
  // rounds.
  for (size_t i = 2 * hole; i < out[0].shape.xy.size(); ++i)
    EXPECT_TRUE(out[0].shape.xy[i] == 0 || out[0].shape.xy[i] == s);

  out = Buffer(QN_Buffer_Areas, {square}, Options(d));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(AreaWithArcs(out[0]), s * s + 4 * s * d + M_PI * d * d, 1e-9);
  out = Buffer(QN_Buffer_Areas, {square}, Options(-d));
  ASSERT_EQ(out.size(), 1u);
  // Shrinking moves each side in by 0.5 and keeps the corners sharp, which leaves a square of side
  // 1.
  EXPECT_NEAR(AreaWithArcs(out[0]), (s - 2 * d) * (s - 2 * d), 1e-12);
}

TEST_F(QnBuffer, PerFeatureDistancesAndExplode) {
  // A NaN in the options hands the choice to the features, here 1 and 2, so the areas are pi and 4
  // pi.
  QN_BufferOptions o = Options(std::numeric_limits<double>::quiet_NaN());
  const auto out = Buffer(QN_Buffer_Points, {Of({{0, 0}}), Of({{10, 0}})}, o, nullptr, {1, 2});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(AreaWithArcs(out[0]), M_PI, 1e-12);
  EXPECT_NEAR(AreaWithArcs(out[1]), 4 * M_PI, 1e-11);
  EXPECT_EQ(out[1].feature, 1);

  // One multipoint of two points apart: one buffer of two polygons, or two when exploded.
  const Shape two = Of({{0, 0}, {10, 0}});
  o = Options(1);
  EXPECT_EQ(Buffer(QN_Buffer_Points, {two}, o).size(), 1u);
  o.explode = QN_BUFFER_EXPLODE;
  const auto pieces = Buffer(QN_Buffer_Points, {two}, o);
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& p : pieces) {
    // Pieces of an exploded buffer both keep the position of the feature they came from.
    EXPECT_EQ(p.feature, 0);
    EXPECT_NEAR(AreaWithArcs(p), M_PI, 1e-12);
  }
  // Union then explode: the components of the union.
  o.unite = QN_BUFFER_UNION;
  // The circles around 0 and 1 overlap and become one piece; the one around 20 stays apart.
  EXPECT_EQ(Buffer(QN_Buffer_Points, {Of({{0, 0}}), Of({{1, 0}}), Of({{20, 0}})}, o).size(), 2u);
}

TEST_F(QnBuffer, EmptyBuffersReportTheirIds) {
  std::vector<int32_t> empty;
  // distance 0 for lines, an empty feature, a square shrunk away
  auto out = Buffer(QN_Buffer_Lines, {Of({{0, 0, 1, 0}}), Shape{}}, Options(0), &empty);
  EXPECT_TRUE(out.empty());
  // A line has no area at distance 0 and the second feature has no points, so both ids are listed,
  // in input order.
  EXPECT_EQ(empty, (std::vector<int32_t>{100, 101}));
  out = Buffer(QN_Buffer_Areas, {Of({{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}}), Of({{0, 0, 0, 5, 5, 5, 5, 0, 0, 0}})},
               Options(-1), &empty);
  // Pulled in by 1, the unit square vanishes while the other keeps a 3 by 3 core. The survivor
  // keeps input position 1 and does not move up to 0.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].feature, 1);
  // The list still held two ids from the run before; that only 100 remains shows each run starts
  // it afresh.
  EXPECT_EQ(empty, (std::vector<int32_t>{100}));
}

TEST_F(QnBuffer, StatusesBeforeGeos) {
  const Shape point = Of({{0, 0}});
  const QN_BufferFeature one{point.View(), 1, 1};
  // A NaN distance in the options is allowed, as it defers to the feature. It is refused when the
  // feature's own distance is NaN too.
  const QN_BufferFeature nan{point.View(), std::numeric_limits<double>::quiet_NaN(), 1};
  std::vector<QN_BufferShape> out;
  struct Case {
    const char* what;
    QN_BufferOptions options;
    const QN_BufferFeature* feature;
  };
  QN_BufferOptions noDeviation = Options(1, 0), badSide = Options(1), badEnd = Options(1), badUnion = Options(1),
                   perFeature = Options(std::numeric_limits<double>::quiet_NaN()), infinite = Options(INFINITY);
  badSide.side = 2;
  badEnd.end = 0;
  badUnion.unite = 35;
  // Each case spoils one setting and leaves the others valid, so a refusal can be traced to that
  // setting.
  const Case cases[] = {{"no deviation", noDeviation, &one}, {"side", badSide, &one},
                        {"end", badEnd, &one},               {"union", badUnion, &one},
                        {"NaN distance", perFeature, &nan},  {"infinite distance", infinite, &one}};
  for (const Case& c : cases) {
    const QN_Status st = QN_Buffer_Lines(m_context, m_grid, c.feature, 1, c.options, &out, nullptr);
    EXPECT_EQ(st.category, QN_BadInput.category) << c.what;
    EXPECT_EQ(st.code, QN_BadInput.code) << c.what;
  }
  // The list of empties may be null, as in the loop above; the result vector may not.
  EXPECT_EQ(QN_Buffer_Points(m_context, m_grid, &one, 1, Options(1), nullptr, nullptr).code, QN_BadInput.code);
  EXPECT_EQ(QN_Buffer_Points(nullptr, m_grid, &one, 1, Options(1), &out, nullptr).category, 3);
}

}  // namespace
}  // namespace vxtest::qn
