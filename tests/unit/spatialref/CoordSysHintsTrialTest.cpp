// The trial projection of both coordinate-system classes' hints, over a polyline of the test's
// own whose copies record what they are asked and answer what the test says: the copy is the
// one projected (never the caller's geometry), first into the source system with hint 7, then
// towards the target in explore mode (hint 8), and the explore answer becomes the hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "ProjectedCoordinateSystemHorizonFixture.h"
#include "TrialGeometry.h"
#include "framework/ProjectionScope.h"
#include "geometry/polycurves/Polygon.h"
#include "vexa/transformation.h"
#include "qv/qv.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/GeographicCoordinateSystem.h"

using KOVA::ComPtr;
using KOVA::GeographicCoordinateSystem;
using KOVA::ProjectionValuesScope;
using KOVA::QV_COORDSYS_EX;
using KOVA::g_NewCoordSysEntry;

using vxtest::spatialref::Pcs;
using vxtest::spatialref::TrialLog;

namespace {

class Gcs {
 public:
  explicit Gcs(int code) {
    QV_COORDSYS_EX* entry = g_NewCoordSysEntry(qv_factory_geogcs(code), -1);
    m_p = new GeographicCoordinateSystem(entry, nullptr);
    --entry->refCount;
  }
  ~Gcs() { static_cast<IGeographicCoordinateSystem2*>(m_p)->Release(); }
  Gcs(const Gcs&) = delete;
  Gcs& operator=(const Gcs&) = delete;
  GeographicCoordinateSystem* operator->() const { return m_p; }
  ISpatialReference* sr() const { return static_cast<ISpatialReference3*>(m_p); }

 private:
  GeographicCoordinateSystem* m_p;
};

struct Answer {
  HRESULT explore;
  LONG projectedHint;   // -1: the incoming hint stays
  LONG geographicHint;
};

constexpr LONG kIncoming = 7;
const Answer c_answers[] = {
    {S_OK, 0, 0},
    {0x269, 1, 2},
    {0x26A, 2, 2},
    {0x26B, 3, 2},
    {0x00040001, -1, 2},  // another success says nothing the hint can tell
    {E_FAIL, -1, 2},
};

template <class System>
void ExpectTrial(System& system, ISpatialReference* self, ISpatialReference* target, const Answer& a,
                 LONG expectedHint) {
  auto log = std::make_shared<TrialLog>();
  log->exploreAnswer = a.explore;
  ComPtr<IGeometry> geometry = vxtest::spatialref::NewTrialPolyline(log);
  kovaTransformDirection direction = kovaTransformReverse;
  ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
  LONG hint = kIncoming;
  const HRESULT hr = system->ProjectionHint(geometry.Get(), target, &direction, &transformation, &hint);
  EXPECT_EQ(hr, SUCCEEDED(a.explore) ? S_OK : a.explore);
  EXPECT_EQ(hint, expectedHint < 0 ? kIncoming : expectedHint);
  EXPECT_EQ(direction, kovaTransformForward);
  EXPECT_EQ(transformation, nullptr);
  // One copy, projected into the source system and then tried; the caller's geometry is left alone.
  EXPECT_EQ(log->clones, 1);
  EXPECT_EQ(log->originalCalls, 0);
  ASSERT_EQ(log->copyCalls.size(), 2u);
  EXPECT_EQ(log->copyCalls[0].sr, self);
  EXPECT_EQ(log->copyCalls[0].hint, 7);
  EXPECT_EQ(log->copyCalls[0].direction, kovaTransformForward);
  EXPECT_EQ(log->copyCalls[0].transformation, nullptr);
  EXPECT_EQ(log->copyCalls[1].sr, target);
  EXPECT_EQ(log->copyCalls[1].hint, 8);
  EXPECT_EQ(log->copyCalls[1].direction, kovaTransformForward);
  EXPECT_EQ(log->copyCalls[1].transformation, nullptr);
}

TEST(CoordSysHintsTrial, TheExploreAnswerBecomesTheHint) {
  Pcs utm33 = Pcs::Code(32633);
  Pcs utm34 = Pcs::Code(32634);
  Gcs wgs84(4326);
  for (const Answer& a : c_answers) {
    SCOPED_TRACE(testing::Message() << std::hex << a.explore);
    {
      SCOPED_TRACE("projected");
      ExpectTrial(utm33, utm33.sr(), utm34.sr(), a, a.projectedHint);
    }
    {
      SCOPED_TRACE("geographic");
      ExpectTrial(wgs84, wgs84.sr(), utm33.sr(), a, a.geographicHint);
    }
  }
}

// Bit 4 asks for the default transformation; where the default set has none, the trial runs
// without one and the outputs stay cleared.
TEST(CoordSysHintsTrial, AskingForATransformationThatIsNotThereTriesWithout) {
  Pcs utm33 = Pcs::Code(32633);
  Pcs utm34 = Pcs::Code(32634);
  Gcs wgs84(4326);
  auto run = [&](auto& system, ISpatialReference* target) {
    auto log = std::make_shared<TrialLog>();
    ComPtr<IGeometry> geometry = vxtest::spatialref::NewTrialPolyline(log);
    kovaTransformDirection direction = kovaTransformReverse;
    ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
    LONG hint = 4;
    EXPECT_EQ(system->ProjectionHint(geometry.Get(), target, &direction, &transformation, &hint), S_OK);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(transformation, nullptr);
    ASSERT_EQ(log->copyCalls.size(), 2u);
    EXPECT_EQ(log->copyCalls[1].transformation, nullptr);
  };
  run(utm33, utm34.sr());
  run(wgs84, utm33.sr());
}

// Real trials run whole projections; the thread's projection values are the caller's after
// each, success or failure.
TEST(CoordSysHintsTrial, TheThreadsProjectionValuesAreTheCallersAfterwards) {
  Pcs utm33 = Pcs::Code(32633);
  Pcs mercator = Pcs::Code(3857);
  Gcs wgs84(4326);
  ProjectionValuesScope mark;
  mark.SetGCSParams(7.5, 0.25);
  mark.SetLeftLongitude(-33);
  mark.SetNearPole(true);
  struct Case {
    ISpatialReference* source;
    ISpatialReference* own;
    ISpatialReference* target;
    WKSPoint ring[5];
  } cases[] = {
      {wgs84.sr(), wgs84.sr(), utm33.sr(), {{14, 45}, {14, 46}, {16, 46}, {16, 45}, {14, 45}}},
      {wgs84.sr(), wgs84.sr(), utm33.sr(), {{100, 45}, {100, 46}, {170, 46}, {170, 45}, {100, 45}}},
      {mercator.sr(), mercator.sr(), utm33.sr(), {{0, 0}, {0, 1e6}, {1e8, 1e6}, {1e8, 0}, {0, 0}}},
      {utm33.sr(), nullptr, wgs84.sr(), {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    ComPtr<IGeometry> g;
    g.Attach(static_cast<IGeometry5*>(new KOVA::Polygon(nullptr)));
    ComPtr<IPointCollection> points;
    ASSERT_EQ(points.QueryFrom(g.Get()), S_OK);
    WKSPoint ring[5];
    std::copy(std::begin(c.ring), std::end(c.ring), ring);
    ASSERT_EQ(points->SetWKSPoints(5, ring), S_OK);
    g->putref_SpatialReference(c.own);
    ComPtr<ISpatialReference3> source;
    ASSERT_EQ(source.QueryFrom(c.source), S_OK);
    kovaTransformDirection direction = kovaTransformForward;
    ITransformation* transformation = nullptr;
    LONG hint = 4;
    source->ProjectionHint(g.Get(), c.target, &direction, &transformation, &hint);
    if (transformation) transformation->Release();
    EXPECT_EQ(mark.HalfTurn(), 7.5);
    EXPECT_EQ(mark.Tolerance(), 0.25);
    EXPECT_EQ(mark.LeftLongitude(), -33);
    EXPECT_TRUE(mark.NearPole());
  }
}

}  // namespace
