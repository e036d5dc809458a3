// The ring-order state of the polygon's edit representation: the order bit is set only once
// the order holds, edits of every kind clear it, a failed or nested ordering leaves it clear,
// and the tolerance comparison of points that simplification sorts by.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/polycurves/EditPolygon.h"
#include "PolyFacadeFixture.h"

using namespace KOVA;
using vxtest::polycurves::FacadeBuffer;
using vxtest::polycurves::Held;

namespace {

void AddSquare(FacadeBuffer& b, double x, double y, double size, bool clockwise) {
  b.parts.push_back(static_cast<int32_t>(b.points.size()));
  if (clockwise)
    b.points.insert(b.points.end(), {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}});
  else
    b.points.insert(b.points.end(), {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

// Squares given as (x, y, size, clockwise), in this part order.
FacadeBuffer Squares(std::initializer_list<std::tuple<double, double, double, bool>> squares) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolygon;
  b.parts.clear();
  for (const auto& [x, y, size, clockwise] : squares) AddSquare(b, x, y, size, clockwise);
  return b;
}

EditPolygon* EditOf(Held<Polygon>& polygon) {
  EXPECT_EQ(polygon->SwitchRepresentation(), S_OK);
  return static_cast<EditPolygon*>(polygon->m_rep->AsEdit());
}

bool OrderValid(const EditPolygon* e) { return (e->m_flags & EditPolyBase::c_RingOrderValid) != 0; }

TEST(EditRings, TheOrderBitFollowsTheOrderAndEveryKindOfEdit) {
  Held<Polygon> polygon(Squares({{22, 2, 2, false}, {0, 0, 10, true}, {20, 0, 10, true}}));
  EditPolygon* e = EditOf(polygon);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(OrderValid(e)) << "a buffer's rings are ordered on first use";
  IPath* hole = e->Part(0);
  ASSERT_TRUE(e->UpdateRingOrdering());
  EXPECT_TRUE(OrderValid(e));
  EXPECT_EQ(e->Part(2), hole);
  // The kinds that keep the order, and the one that does not.
  for (geometryInvalWhatEnum kind : {geometryInvalEnvelope, geometryInvalGeometry, geometryInvalAttributes}) {
    e->InvalThis(kind, false);
    EXPECT_TRUE(OrderValid(e)) << kind;
  }
  e->InvalThis(geometryInvalAll, false);
  EXPECT_FALSE(OrderValid(e));
  ASSERT_TRUE(e->UpdateRingOrdering());
  EXPECT_TRUE(OrderValid(e));
}

TEST(EditRings, AFailedOrderingIsNotTakenAsValid) {
  Held<Polygon> polygon(Squares({{0, 0, 10, true}, {20, 0, 10, true}, {50, 50, 2, false}}));
  EditPolygon* e = EditOf(polygon);
  ASSERT_NE(e, nullptr);
  std::vector<IPath*> before;
  for (LONG i = 0; i < e->PartCount(); ++i) before.push_back(e->Part(i));
  const double tolerance = GetGlobals()->xyTolerance;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(e->UpdateRingOrdering());
    EXPECT_FALSE(OrderValid(e));
  }
  for (LONG i = 0; i < e->PartCount(); ++i) EXPECT_EQ(e->Part(i), before[static_cast<size_t>(i)]);
  const double now = GetGlobals()->xyTolerance;
  EXPECT_EQ(std::memcmp(&now, &tolerance, sizeof now), 0) << "the lowered tolerance is put back";
  EXPECT_TRUE(polygon->m_allowIndexing) << "indexing stays on after the tests";
}

// While the order is being made, a call back into it cannot take the unfinished order.
TEST(EditRings, ANestedOrderingAnswersFalse) {
  Held<Polygon> polygon(Squares({{22, 2, 2, false}, {0, 0, 10, true}, {20, 0, 10, true}}));
  EditPolygon* e = EditOf(polygon);
  ASSERT_NE(e, nullptr);
  e->m_orderingRings = true;
  EXPECT_FALSE(e->UpdateRingOrdering());
  EXPECT_FALSE(OrderValid(e));
  e->m_orderingRings = false;
  EXPECT_TRUE(e->UpdateRingOrdering());
}

TEST(EditRings, PointsCompareWithinTheThreadsTolerance) {
  ThreadGlobals* g = GetGlobals();
  const double savedTolerance = g->xyTolerance;
  const bool savedSet = g->xyToleranceSet;
  g->xyTolerance = 0.5;
  g->xyToleranceSet = true;
  const struct {
    WKSPoint a, b;
    int expected;
  } cases[] = {
      {{1, 1}, {1.25, 0.75}, 0},   // within the tolerance on both axes
      {{1.75, 0}, {1, 5}, 1},      // x decides before y
      {{0.25, 9}, {1, 0}, -1},
      {{1, 1.75}, {1.25, 1}, 1},   // x equal within the tolerance: y decides
      {{1, 0.25}, {1.25, 1}, -1},
      {{1, 1.5}, {1, 1}, 0},       // exactly the tolerance apart is equal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditPolygon::s_WKSPointCompare(&c.a, &c.b), c.expected) << c.a.X << "," << c.a.Y;
    EXPECT_EQ(EditPolygon::s_WKSPointCompare(&c.b, &c.a), -c.expected);
  }
  // Without a tolerance in force only equal points are equal.
  g->xyToleranceSet = false;
  const WKSPoint p{1, 1}, q{1, 1 + 1e-12};
  EXPECT_EQ(EditPolygon::s_WKSPointCompare(&p, &p), 0);
  EXPECT_EQ(EditPolygon::s_WKSPointCompare(&q, &p), 1);
  g->xyTolerance = savedTolerance;
  g->xyToleranceSet = savedSet;
}

}  // namespace
