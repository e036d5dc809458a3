// The engine's shape operations on coordinate arrays: refusals before GEOS, validation reasons,
// simplified areas against closed forms, ring grouping and orientation, the input vertices'
// values carried back, and the contexts used from several threads under the one lock.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "qn/QNSection.h"
#include "qn/qn.h"
#include "qn/qn_shape.h"

namespace vxtest::qn {
namespace {

// Owns the coordinate arrays behind a QN_Paths. A part is named only by the index of its first
// point, so it ends where the next part starts, or at the last point.
struct Shape {
  std::vector<int32_t> starts;
  std::vector<double> xy;
  std::vector<double> z;
  // Lends pointers into this Shape's vectors, so the Shape must stay alive and unchanged while the
  // view is in use. An Add after View may reallocate the vectors and leave the view dangling. A
  // shape without Z passes a null pointer, not an empty array.
  QN_Paths View() const {
    QN_Paths p;
    p.partCount = static_cast<int32_t>(starts.size());
    p.partStarts = starts.data();
    p.pointCount = static_cast<int32_t>(xy.size() / 2);
    p.xy = xy.data();
    p.z = z.empty() ? nullptr : z.data();
    return p;
  }
  // The start is taken before the points go in and counts points, not doubles: after one
  // five-point square the next ring starts at 5. Z isn't extended here, so a test that wants it
  // sets one value per point itself.
  void Add(const std::vector<double>& ring) {
    starts.push_back(static_cast<int32_t>(xy.size() / 2));
    xy.insert(xy.end(), ring.begin(), ring.end());
  }
};

// Clockwise squares (exterior sense) and their reversal.
std::vector<double> Cw(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }
std::vector<double> Ccw(double x, double y, double s) { return {x, y, x + s, y, x + s, y + s, x, y + s, x, y}; }

// Shoelace sum over n points. The ring must repeat its first point at the end, since no closing
// edge is added. Cw(0, 0, 1) gives terms 0, -1, -1, 0, hence -1: clockwise is negative. Writing
// the bound as i + 1 < n keeps an empty ring from wrapping n - 1 around.
double SignedArea(const double* xy, size_t n) {
  double a = 0;
  for (size_t i = 0; i + 1 < n; ++i) a += xy[2 * i] * xy[2 * i + 3] - xy[2 * i + 2] * xy[2 * i + 1];
  return a / 2;
}

class QnShape : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running without a context.
  void SetUp() override { ASSERT_EQ(QN_Context_Open(&m_context), QN_OK); }
  void TearDown() override { QN_Context_Close(m_context); }
  // Code 0 means that the check could be made, not that the shape is good; the finding comes back
  // in the reason. The expectation isn't fatal, so after a failed call the caller still gets
  // whatever the reason holds, at first -1.
  int32_t Reason(const Shape& s, int32_t kind, QN_Grid grid = {}) {
    int32_t reason = -1;
    const QN_Status st = QN_Shape_Validate(m_context, grid, s.View(), kind, &reason);
    EXPECT_EQ(st.code, 0) << st.category;
    return reason;
  }
  QN_PathsResult Simplified(const Shape& s, int32_t kind, QN_Grid grid = {}) {
    QN_PathsResult r;
    const QN_Status st = QN_Shape_Simplify(m_context, grid, s.View(), kind, &r);
    EXPECT_EQ(st.code, 0) << st.category;
    return r;
  }
  // Area of a result by rings: exteriors negative (clockwise), holes positive.
  static std::vector<double> RingAreas(const QN_PathsResult& r) {
    std::vector<double> areas;
    for (size_t p = 0; p < r.partStarts.size(); ++p) {
      const size_t b = static_cast<size_t>(r.partStarts[p]);
      // The last part has no following start, so its end comes from the point count: xy holds two
      // doubles per point.
      const size_t e = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
      areas.push_back(SignedArea(r.xy.data() + 2 * b, e - b));
    }
    return areas;
  }
  void* m_context = nullptr;
};

TEST_F(QnShape, RefusesMalformedInputBeforeGeos) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each case holds its own copy of the shape, so spoiling one leaves the good shape and the other
  // cases as they were.
  struct Case {
    const char* what;
    Shape shape;
  };
  Shape good;
  good.Add(Cw(0, 0, 1));
  std::vector<Case> cases;
  Case c{"NaN coordinate", good};
  c.shape.xy[3] = nan;
  cases.push_back(c);
  c = {"infinite coordinate", good};
  c.shape.xy[0] = inf;
  cases.push_back(c);
  c = {"first start not 0", good};
  c.shape.starts = {1};
  cases.push_back(c);
  c = {"start past the points", good};
  // The square has five points, so 9 can't be the start of a part.
  c.shape.starts = {0, 9};
  cases.push_back(c);
  c = {"starts not ascending", good};
  // Both 3 and 2 lie within the five points, which leaves their order as the only fault.
  c.shape.starts = {0, 3, 2};
  cases.push_back(c);
  for (const Case& k : cases) {
    for (int32_t kind : {QN_SHAPE_AREA, QN_SHAPE_PATHS}) {
      // A value preset by the test, to show that a refused call doesn't write its output.
      int32_t reason = -7;
      QN_Status st = QN_Shape_Validate(m_context, {}, k.shape.View(), kind, &reason);
      EXPECT_EQ(st.category, 2) << k.what;
      EXPECT_EQ(st.code, 13) << k.what;
      EXPECT_EQ(reason, -7) << k.what;
      QN_PathsResult r;
      r.xy = {42};
      st = QN_Shape_Simplify(m_context, {}, k.shape.View(), kind, &r);
      EXPECT_EQ(st.code, 13) << k.what;
      EXPECT_EQ(r.xy, std::vector<double>{42}) << k.what;  // the result is untouched
    }
  }
  // Coordinates beyond the grid's range are refused as well.
  QN_Grid fine{0, 0, 1e12};
  // At 1e12 units, x = 1e6 comes to about 1e18 grid steps, far above 2^53 (about 9e15), beyond
  // which a double can't hold every whole number.
  Shape far;
  far.Add(Cw(1e6, 0, 1));
  QN_PathsResult r;
  EXPECT_EQ(QN_Shape_Simplify(m_context, fine, far.View(), QN_SHAPE_AREA, &r).code, 13);
  // A null context and an unknown kind.
  EXPECT_NE(QN_Shape_Simplify(nullptr, {}, good.View(), QN_SHAPE_AREA, &r).code, 0);
  EXPECT_EQ(QN_Shape_Simplify(m_context, {}, good.View(), 5, &r).code, 13);
}

TEST_F(QnShape, ValidationReasons) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rings;
    int32_t kind;
    int32_t reason;
  };
  // The bow-tie's signed area is 0, so its sense says nothing and the crossing at (1, 1) has to be
  // what is reported. Rings that overlap, repeat or nest with the same sense also count as
  // self-intersection; the orientation reason is expected for a lone ring of the wrong sense and
  // for a hole that lies in no exterior. Paths may share an end point, as at (1, 1), but not cross
  // between their ends.
  const std::vector<Case> cases = {
      {"clockwise square", {Cw(0, 0, 1)}, QN_SHAPE_AREA, QN_REASON_SIMPLE},
      {"square with a hole", {Cw(0, 0, 4), Ccw(1, 1, 1)}, QN_SHAPE_AREA, QN_REASON_SIMPLE},
      {"island in the hole", {Cw(0, 0, 9), Ccw(1, 1, 7), Cw(3, 3, 1)}, QN_SHAPE_AREA, QN_REASON_SIMPLE},
      {"counter-clockwise exterior", {Ccw(0, 0, 1)}, QN_SHAPE_AREA, QN_REASON_RING_ORIENTATION},
      {"hole outside", {Cw(0, 0, 1), Ccw(5, 5, 1)}, QN_SHAPE_AREA, QN_REASON_RING_ORIENTATION},
      {"bow-tie", {{0, 0, 0, 2, 2, 0, 2, 2, 0, 0}}, QN_SHAPE_AREA, QN_REASON_SELF_INTERSECTION},
      {"duplicated ring", {Cw(0, 0, 1), Cw(0, 0, 1)}, QN_SHAPE_AREA, QN_REASON_SELF_INTERSECTION},
      {"overlapping exteriors", {Cw(0, 0, 2), Cw(1, 1, 2)}, QN_SHAPE_AREA, QN_REASON_SELF_INTERSECTION},
      {"exterior inside an exterior", {Cw(0, 0, 9), Cw(1, 1, 1)}, QN_SHAPE_AREA, QN_REASON_SELF_INTERSECTION},
      {"hole crossing its exterior", {Cw(0, 0, 2), Ccw(1, 1, 2)}, QN_SHAPE_AREA, QN_REASON_SELF_INTERSECTION},
      {"collapsed ring", {{0, 0, 1, 0, 0, 0}}, QN_SHAPE_AREA, QN_REASON_DEGENERATE},
      {"two apart lines", {{0, 0, 1, 1}, {2, 2, 3, 3}}, QN_SHAPE_PATHS, QN_REASON_SIMPLE},
      {"lines meeting at ends", {{0, 0, 1, 1}, {1, 1, 2, 0}}, QN_SHAPE_PATHS, QN_REASON_SIMPLE},
      {"crossing lines", {{0, 0, 2, 2}, {0, 2, 2, 0}}, QN_SHAPE_PATHS, QN_REASON_SELF_INTERSECTION},
      {"self-crossing path", {{0, 0, 2, 2, 2, 0, 0, 2}}, QN_SHAPE_PATHS, QN_REASON_SELF_INTERSECTION},
      {"one-point path", {{1, 1, 1, 1}}, QN_SHAPE_PATHS, QN_REASON_DEGENERATE},
  };
  for (const Case& c : cases) {
    Shape s;
    for (const auto& r : c.rings) s.Add(r);
    EXPECT_EQ(Reason(s, c.kind), c.reason) << c.what;
  }
}

TEST_F(QnShape, SimplifiedAreasAndRingSenses) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rings;
    double area;     // of the result, positive
    size_t rings_out;  // c_any: the ring count is GEOS's choice
  };
  constexpr size_t c_any = SIZE_MAX;
  // The areas by hand: the bow-tie leaves two triangles of area 1; the outside hole adds 4 to 1;
  // the kept hole takes 1 from 16, though it is given first. The overlapping squares lose their
  // common unit square from both, 4 + 4 - 2 = 6. Pure odd parity would cancel the duplicated ring
  // to 0, so the expected 1 holds that an exact repeat counts once.
  const std::vector<Case> cases = {
      {"bow-tie becomes two triangles", {{0, 0, 0, 2, 2, 0, 2, 2, 0, 0}}, 2.0, 2},
      {"counter-clockwise exterior turned", {Ccw(0, 0, 2)}, 4.0, 1},
      {"duplicated ring kept once", {Cw(0, 0, 1), Cw(0, 0, 1)}, 1.0, 1},
      {"hole outside becomes an exterior", {Cw(0, 0, 1), Ccw(5, 5, 2)}, 5.0, 2},
      {"hole kept", {Ccw(1, 1, 1), Cw(0, 0, 4)}, 15.0, 2},
      {"overlap of two squares is odd-parity", {Cw(0, 0, 2), Cw(1, 1, 2)}, 6.0, c_any},
  };
  for (const Case& c : cases) {
    Shape s;
    for (const auto& r : c.rings) s.Add(r);
    const QN_PathsResult r = Simplified(s, QN_SHAPE_AREA);
    const std::vector<double> areas = RingAreas(r);
    double total = 0;
    // Subtracting turns the clockwise-negative sums into a positive area: for the kept hole, 16 -
    // 1 = 15.
    for (double a : areas) total -= a;
    EXPECT_NEAR(total, c.area, 1e-12) << c.what;
    if (c.rings_out != c_any) {
      EXPECT_EQ(areas.size(), c.rings_out) << c.what;
    }
    // The result validates as simple, exteriors first in each group.
    if (!areas.empty()) {
      EXPECT_LT(areas[0], 0) << c.what;
      // The output goes back in as input, so what simplifying writes must meet the validator's own
      // rules on crossings, ring sense and holes.
      Shape back;
      back.starts = r.partStarts;
      back.xy = r.xy;
      EXPECT_EQ(Reason(back, QN_SHAPE_AREA), QN_REASON_SIMPLE) << c.what;
    }
  }
}

TEST_F(QnShape, RingsGroupedByContainment) {
  // Two islands, each with a hole, given holes first and interleaved.
  Shape s;
  // This hole belongs to the exterior at x = 20, added two rings later, so neither input order nor
  // adjacency can pair them; only position can.
  s.Add(Ccw(21, 1, 1));
  s.Add(Ccw(1, 1, 1));
  s.Add(Cw(20, 0, 4));
  s.Add(Cw(0, 0, 4));
  const QN_PathsResult r = Simplified(s, QN_SHAPE_AREA);
  const std::vector<double> a = RingAreas(r);
  ASSERT_EQ(a.size(), 4u);
  // exterior, its hole, exterior, its hole; each hole within the exterior before it
  for (size_t i = 0; i < 4; i += 2) {
    EXPECT_NEAR(a[i], -16, 1e-12);
    EXPECT_NEAR(a[i + 1], 1, 1e-12);
    auto minX = [&](size_t part) {
      const size_t b = static_cast<size_t>(r.partStarts[part]);
      const size_t e = part + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[part + 1]) : r.xy.size() / 2;
      double x = r.xy[2 * b];
      for (size_t k = b; k < e; ++k) x = std::min(x, r.xy[2 * k]);
      return x;
    };
    // Each hole starts one unit right of its own exterior, 21 against 20 and 1 against 0. A
    // swapped pair would give 21 against 0 or 1 against 20. Which island comes first is left open.
    EXPECT_EQ(minX(i + 1), minX(i) + 1) << i;
  }
}

TEST_F(QnShape, GridAndInputValuesCarriedBack) {
  // Off-grid input: vertices snap for the work but come back exact, with their Z; the bow-tie's
  // crossing is new and on the grid, halfway along both diagonals (Z 2 to 3 and 4 to 1): Z 2.5.
  const QN_Grid grid{100, 200, 1000};
  Shape s;
  s.Add({100.00012, 200.00031, 100.00012, 202.00031, 102.00012, 200.00031, 102.00012, 202.00031, 100.00012, 200.00031});
  s.z = {1, 2, 3, 4, 1};
  const QN_PathsResult r = Simplified(s, QN_SHAPE_AREA, grid);
  ASSERT_EQ(r.z.size(), r.xy.size() / 2);
  int kept = 0, made = 0;
  for (size_t i = 0; i < r.z.size(); ++i) {
    const double x = r.xy[2 * i], y = r.xy[2 * i + 1];
    bool input = false;
    // Four vertices are enough, as the fifth repeats the first with the same Z. The comparison is
    // exact on purpose: a vertex returned at its snapped place, 100 instead of 100.00012, would
    // count as made and fail the checks below.
    for (size_t k = 0; k < 4; ++k)
      if (x == s.xy[2 * k] && y == s.xy[2 * k + 1]) {
        input = true;
        EXPECT_EQ(r.z[i], s.z[k]);
      }
    if (input) {
      ++kept;
    } else {
      ++made;
      EXPECT_EQ(r.z[i], 2.5);
      // The crossing lies on two edges, from vertex 1 and from vertex 3; the earlier one is
      // expected as its source.
      EXPECT_EQ(r.source[i].input, 0);
      EXPECT_EQ(r.source[i].vertex, 1);  // the first diagonal, from (100, 202)
      EXPECT_NEAR(r.source[i].t, 0.5, 1e-3);
      EXPECT_NEAR(x, 101.0, 1e-9);  // the crossing, at the grid's (101, 201)
      EXPECT_NEAR(y, 201.0, 1e-9);
    }
  }
  // Without these two counts an empty result, or one lacking the crossing, would pass the loop
  // unnoticed.
  EXPECT_GT(kept, 0);
  EXPECT_GT(made, 0);
}

TEST_F(QnShape, PathsPlanarized) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> paths;
    double length;
    size_t minParts;
  };
  // Each diagonal is 2 * sqrt(2) long, and cutting at (1, 1) doesn't change the sum. In the
  // overlap the stretch from 1 to 2 counts once, so 3 and not 4. The part count is only a lower
  // bound, because a line may also be cut where an overlap begins and ends.
  const std::vector<Case> cases = {
      {"crossing lines cut in four", {{0, 0, 2, 2}, {0, 2, 2, 0}}, 4 * std::sqrt(2.0), 4},
      {"overlap kept once", {{0, 0, 3, 0}, {1, 0, 2, 0}}, 3.0, 1},
      {"apart lines unchanged", {{0, 0, 1, 0}, {0, 1, 1, 1}}, 2.0, 2},
  };
  for (const Case& c : cases) {
    Shape s;
    for (const auto& p : c.paths) s.Add(p);
    const QN_PathsResult r = Simplified(s, QN_SHAPE_PATHS);
    double length = 0;
    for (size_t p = 0; p < r.partStarts.size(); ++p) {
      const size_t b = static_cast<size_t>(r.partStarts[p]);
      const size_t e = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
      // Only edges inside a part are summed, so the gap from one part to the next adds no length.
      for (size_t i = b; i + 1 < e; ++i) length += std::hypot(r.xy[2 * i + 2] - r.xy[2 * i], r.xy[2 * i + 3] - r.xy[2 * i + 1]);
    }
    EXPECT_NEAR(length, c.length, 1e-12) << c.what;
    EXPECT_GE(r.partStarts.size(), c.minParts) << c.what;
    Shape back;
    back.starts = r.partStarts;
    back.xy = r.xy;
    EXPECT_EQ(Reason(back, QN_SHAPE_PATHS), QN_REASON_SIMPLE) << c.what;
  }
}

// Contexts per thread and the one re-entrant lock, as the bridge uses them.
TEST(QnShapeThreads, PerThreadContextsUnderTheSection) {
  constexpr int c_threads = 8;
  // Sized before the threads start, so each writes its own element without moving the others. A
  // thread that returns early leaves its -1, which can't match an expected area of 2 or more.
  std::vector<double> areas(c_threads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t)
    threads.emplace_back([t, &areas] {
      void* context = nullptr;
      if (QN_Context_Open(&context) != QN_OK) return;
      double total = 0;
      for (int i = 0; i < 20; ++i) {
        Shape s;
        s.Add({0, 0, 0, 2.0 + t, 2.0 + t, 0, 2.0 + t, 2.0 + t, 0, 0});  // a bow-tie
        QN_PathsResult r;
        // Held to the end of the round, so simplifying and summing run in one thread at a time,
        // while opening and closing the contexts happens outside the lock.
        ObAutoLock outer(KOVA::QNSection());
        ObAutoLock inner(KOVA::QNSection());  // re-entrant
        if (QN_Shape_Simplify(context, {}, s.View(), QN_SHAPE_AREA, &r).code != 0) return;
        // Reset each round, so the stored value is the last round's area and not a sum of twenty.
        total = 0;
        for (size_t p = 0; p < r.partStarts.size(); ++p) {
          const size_t b = static_cast<size_t>(r.partStarts[p]);
          const size_t e = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
          total -= SignedArea(r.xy.data() + 2 * b, e - b);
        }
      }
      QN_Context_Close(context);
      areas[static_cast<size_t>(t)] = total;
    });
  // The areas are read only after all threads have ended; they also refer to a local vector, which
  // must outlive them.
  for (auto& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) {
    const double side = 2.0 + t;
    // The diagonals cut the square into four equal triangles and the bow-tie covers two: half of
    // side squared, 2 for thread 0 and 40.5 for thread 7.
    EXPECT_NEAR(areas[static_cast<size_t>(t)], side * side / 2, 1e-9) << t;
  }
}

}  // namespace
}  // namespace vxtest::qn
