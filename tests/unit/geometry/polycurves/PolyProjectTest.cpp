// The polycurve projection's hold on the thread's projection values: whatever a case answers
// (a result, an emptied geometry, a refusal, a failed point projection, a collaborator that is
// not built), the four values are what they were before; and a failure leaves the geometry
// and its reference as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;
using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::ThreadGlobals;

namespace {

class PolyProjectValues : public OwnEnvironmentTest {
 protected:
  // A code the environment refuses is recorded here as a failure; the tests then check the
  // pointers with ASSERT_TRUE before using them.
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(m_env->CreateSpatialReference(code, sr.Address()), S_OK) << code;
    return sr;
  }
};

// A polyline or polygon made through its collection interface, in sr; one reference.
ComPtr<IGeometry5> Make(bool polygon, std::vector<WKSPoint> points, ISpatialReference* sr) {
  ComPtr<IGeometry5> g;
  if (polygon)
    g.Attach(static_cast<IGeometry5*>(new KOVA::Polygon(static_cast<IUnknown*>(nullptr))));
  else
    g.Attach(static_cast<IGeometry5*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
  ComPtr<IPointCollection> pc;
  EXPECT_EQ(pc.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(pc->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
  g->putref_SpatialReference(sr);
  return g;
}

// The points are copied out, so a list taken before a projection can be compared with one taken
// after it. An empty geometry gives an empty vector, without a query.
std::vector<WKSPoint> PointsOf(IGeometry5* g) {
  ComPtr<IPointCollection> pc;
  pc.QueryFrom(g);
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n) pc->QueryWKSPoints(0, n, out.data());
  return out;
}

TEST_F(PolyProjectValues, EveryExitPutsTheThreadsValuesBack) {
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633), polar = ByCode(3031);
  ASSERT_TRUE(wgs && utm && polar);
  const std::vector<WKSPoint> inside{{14, 50}, {16, 52}};
  struct Case {
    const char* name;
    bool polygon;
    ISpatialReference* from;
    ISpatialReference* to;
    std::vector<WKSPoint> points;
    LONG hint;
    bool mustFail;
    double densify = 0;  // ProjectEx5's length: densified in edit mode first
  };
  // In the failing rows a valid vertex comes first: (15, 50) can be projected, while latitude 95
  // lies past the pole and INFINITY is no position, so a failure can arrive after a vertex has
  // been worked on. The polar square reaches 1e6 metres to each side of the origin, which is the
  // pole in that system, so the polygon contains the pole.
  const Case cases[] = {
      {"forward", false, wgs.Get(), utm.Get(), inside, 0, false},
      {"inverse", false, utm.Get(), wgs.Get(), {{450000, 5500000}, {550000, 5600000}}, 0, false},
      {"default hints", false, wgs.Get(), utm.Get(), inside, 7, false},
      {"explore", false, wgs.Get(), utm.Get(), inside, 8, false},
      {"reference only", false, wgs.Get(), utm.Get(), inside, 16, false},
      {"same with 32", false, wgs.Get(), wgs.Get(), {{370, 10}, {380, 20}}, 32, false},
      {"polygon from a polar system", true, polar.Get(), wgs.Get(),
       {{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}, {1e6, -1e6}, {-1e6, -1e6}}, 0, false},
      {"forward fails", false, wgs.Get(), utm.Get(), {{15, 50}, {15, 95}}, 0, true},
      {"not finite", false, wgs.Get(), utm.Get(), {{15, 50}, {16, 51}, {INFINITY, 52}}, 0, true},
      {"densified in edit mode", false, wgs.Get(), utm.Get(), inside, 0, false, 0.5},
      {"edit mode, forward fails", true, wgs.Get(), utm.Get(),
       {{15, 50}, {15, 95}, {16, 95}, {16, 50}, {15, 50}}, 0, true, 1},
  };
  ThreadGlobals* g = GetGlobals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four values are set anew for each case, so a leak in one cannot spoil the next. 7, 3, 11
    // and true differ from what the end of the test leaves (0, 0, NaN and false), so code that
    // resets them instead of restoring what it found is caught.
    g->gcsHalfTurn = 7;
    g->gcsAngleTolerance = 3;
    g->projectionLongitudeShift = 11;
    g->projectionNearPole = true;
    ComPtr<IGeometry5> geometry = Make(c.polygon, c.points, c.from);
    const std::vector<WKSPoint> before = PointsOf(geometry.Get());
    // A non-zero densify length selects ProjectEx5, here without a transformation; zero goes
    // through the plain Project5.
    const HRESULT hr = c.densify ? geometry->ProjectEx5(c.to, kovaTransformForward, nullptr, VARIANT_FALSE, c.densify,
                                                        0.0, c.hint)
                                 : geometry->Project5(c.to, c.hint);
    EXPECT_EQ(g->gcsHalfTurn, 7);
    EXPECT_EQ(g->gcsAngleTolerance, 3);
    EXPECT_EQ(g->projectionLongitudeShift, 11);
    EXPECT_TRUE(g->projectionNearPole);
    // The other rows do not demand success: they may fail as well, and then have to meet the
    // unchanged-geometry checks below. The thread's values are checked either way.
    if (c.mustFail) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    }
    if (FAILED(hr)) {
      // A failure, a refusal or a missing collaborator: nothing moved.
      ComPtr<ISpatialReference> now;
      geometry->get_SpatialReference(now.Address());
      EXPECT_EQ(now.Get(), c.from);
      const std::vector<WKSPoint> after = PointsOf(geometry.Get());
      ASSERT_EQ(after.size(), before.size());
      for (size_t i = 0; i < after.size(); ++i) {
        // NaN is unequal to itself, so two NaNs count as unchanged here; the infinite x of the
        // "not finite" row already compares equal with ==.
        EXPECT_TRUE(after[i].X == before[i].X || (std::isnan(after[i].X) && std::isnan(before[i].X))) << i;
        EXPECT_TRUE(after[i].Y == before[i].Y || (std::isnan(after[i].Y) && std::isnan(before[i].Y))) << i;
      }
    }
  }
  // The values belong to the thread and not to the fixture, so a later test on this thread would
  // otherwise start with 7, 3, 11 and true.
  g->gcsHalfTurn = 0;
  g->gcsAngleTolerance = 0;
  g->projectionLongitudeShift = NumericConstants::TheNaN;
  g->projectionNearPole = false;
}

// A grid transformation answers NaN for a vertex outside its coverage. Projecting through it
// must not take such a half-moved geometry: the projection fails and nothing changes, whether
// the target is geographic or projected, the geometry in shape or edit mode, clipped or not.
TEST_F(PolyProjectValues, AVertexTheTransformationCannotMoveFailsTheProjection) {
  ComPtr<ISpatialReference> dhdn = ByCode(4314), etrs = ByCode(4258), utm = ByCode(25832);
  ASSERT_TRUE(dhdn && etrs && utm);
  ComPtr<ITransformation> grid;
  ASSERT_EQ(m_env->CreateGeoTransformation(15948, grid.Address()), S_OK);
  const std::vector<WKSPoint> covered{{10, 50}, {11, 51}, {12, 52}};
  // The third vertex, (30, 10), is the one outside the grid's coverage; the two before it can be
  // moved, so a result that took them would be half moved. The ring below closes the same three
  // for the polygon rows.
  const std::vector<WKSPoint> partly{{10, 50}, {11, 51}, {30, 10}};
  const std::vector<WKSPoint> ring{{10, 50}, {11, 51}, {30, 10}, {10, 50}};
  struct Case {
    const char* name;
    bool polygon;
    ISpatialReference* to;
    // A reference, unlike the copy in the test above: covered, partly and ring must outlive the
    // table.
    const std::vector<WKSPoint>& points;
    LONG hint;
    double densify;  // non-zero: edit mode
    bool fails;
  };
  const Case cases[] = {
      {"covered, geographic", false, etrs.Get(), covered, 0, 0, false},
      {"covered, projected", false, utm.Get(), covered, 7, 0, false},
      {"geographic", false, etrs.Get(), partly, 0, 0, true},
      {"geographic, clipped", false, etrs.Get(), partly, 7, 0, true},
      {"geographic, edit mode", false, etrs.Get(), partly, 0, 1, true},
      {"polygon", true, etrs.Get(), ring, 7, 0, true},
      {"projected", false, utm.Get(), partly, 0, 0, true},
      {"projected, clipped", false, utm.Get(), partly, 7, 0, true},
      {"projected, edit mode", true, utm.Get(), ring, 7, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry5> geometry = Make(c.polygon, c.points, dhdn.Get());
    const std::vector<WKSPoint> before = PointsOf(geometry.Get());
    // Each row goes through ProjectEx5, since the grid transformation has to be passed along; a
    // densify of 0 leaves the geometry in shape mode.
    const HRESULT hr =
        geometry->ProjectEx5(c.to, kovaTransformForward, grid.Get(), VARIANT_FALSE, c.densify, 0.0, c.hint);
    ComPtr<ISpatialReference> now;
    geometry->get_SpatialReference(now.Address());
    const std::vector<WKSPoint> after = PointsOf(geometry.Get());
    if (!c.fails) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(now.Get(), c.to);
      // An empty result would let the loop below pass without checking anything. The loop tests
      // isfinite because S_OK alone would not reveal a NaN vertex.
      ASSERT_FALSE(after.empty());
      for (const WKSPoint& p : after) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
      continue;
    }
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(now.Get(), dhdn.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      // Plain equality is enough, as the input is finite; a NaN left behind equals nothing and
      // fails.
      EXPECT_EQ(after[i].X, before[i].X) << i;
      EXPECT_EQ(after[i].Y, before[i].Y) << i;
    }
  }
}

}  // namespace
