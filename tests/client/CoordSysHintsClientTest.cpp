// Projection hints through COM only, on systems made by code and geometries made by class
// identifier: what is decided without a trial (16, 7), and trials of polylines, points and
// envelopes that the geometry projection answers. The caller's geometry never changes.
#include <gtest/gtest.h>

#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

struct Hint {
  HRESULT hr;
  LONG hint;
  kovaTransformDirection direction;
  ITransformation* transformation;
};

class CoordSysHintsClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference3> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (!factory || FAILED(factory->CreateSpatialReference(code, sr.Address()))) return nullptr;
    return As<ISpatialReference3>(sr);
  }
  ComPtr<IGeometry> Polyline(const std::vector<WKSPoint>& points, ISpatialReference* sr) {
    ComPtr<IPointCollection> pc = New<IPointCollection>(CLSID_Polyline);
    std::vector<WKSPoint> copy = points;
    EXPECT_EQ(pc->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
    ComPtr<IGeometry> g = As<IGeometry>(pc);
    EXPECT_EQ(g->putref_SpatialReference(sr), S_OK);
    return g;
  }
  static Hint Ask(ISpatialReference3* source, IGeometry* geometry, ISpatialReference* target, LONG incoming) {
    Hint h{E_FAIL, incoming, kovaTransformReverse, reinterpret_cast<ITransformation*>(1)};
    h.hr = source->ProjectionHint(geometry, target, &h.direction, &h.transformation, &h.hint);
    return h;
  }
  static std::vector<WKSPoint> Points(IGeometry* g) {
    ComPtr<IPointCollection> pc = As<IPointCollection>(g);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    if (n) {
      EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
    }
    return out;
  }
};

TEST_F(CoordSysHintsClient, DecidedWithoutATrial) {
  ComPtr<ISpatialReference3> wgs84 = ByCode(4326), utm = ByCode(32633), again = ByCode(32633);
  ASSERT_TRUE(wgs84 && utm && again);
  ComPtr<ISpatialReference> unknown = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IGeometry> line = Polyline({{15, 45}, {16, 46}}, wgs84.Get());
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polyline);
  struct Case {
    const char* what;
    ISpatialReference3* source;
    IGeometry* geometry;
    ISpatialReference* target;
    LONG hint;
  } cases[] = {
      {"no target", wgs84.Get(), line.Get(), nullptr, 16},
      {"an unknown target", utm.Get(), line.Get(), unknown.Get(), 16},
      {"itself", wgs84.Get(), line.Get(), wgs84.Get(), 16},
      {"an equal system", utm.Get(), line.Get(), again.Get(), 16},
      {"no geometry", wgs84.Get(), nullptr, utm.Get(), 7},
      {"an empty geometry", utm.Get(), empty.Get(), wgs84.Get(), 7},
  };
  for (const Case& c : cases) {
    for (LONG incoming : {0, 4}) {
      SCOPED_TRACE(testing::Message() << c.what << ", incoming " << incoming);
      const Hint h = Ask(c.source, c.geometry, c.target, incoming);
      EXPECT_EQ(h.hr, S_OK);
      EXPECT_EQ(h.hint, c.hint);
      EXPECT_EQ(h.direction, kovaTransformForward);
      EXPECT_EQ(h.transformation, nullptr);
    }
  }
  EXPECT_EQ(Points(line.Get()).size(), 2u);
}

// A trial that stays inside every horizon answers 0; the projected class tells which horizon
// cut the copy (1 geographic, 2 projected, 3 both), the geographic class says 2 for anything.
// A trial the geometry projection cannot run yet (a clip that waits for the topology engine)
// answers E_NOTIMPL, which the hint hands on.
TEST_F(CoordSysHintsClient, TrialsOfCopiesLeaveTheCallersGeometry) {
  ComPtr<ISpatialReference3> wgs84 = ByCode(4326), utm33 = ByCode(32633), utm34 = ByCode(32634);
  ASSERT_TRUE(wgs84 && utm33 && utm34);
  const std::vector<WKSPoint> inZone = {{14, 45}, {15.5, 47}, {17, 50}};
  std::vector<WKSPoint> projected = inZone;
  ComPtr<IProjectedCoordinateSystem> pcs = As<IProjectedCoordinateSystem>(utm33);
  ASSERT_EQ(pcs->Forward(static_cast<LONG>(projected.size()), projected.data()), S_OK);

  ComPtr<IGeometry> geographicLine = Polyline(inZone, wgs84.Get());
  ComPtr<IGeometry> projectedLine = Polyline(projected, utm33.Get());
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  ASSERT_EQ(point->PutCoords(15, 45), S_OK);
  ASSERT_EQ(point->putref_SpatialReference(wgs84.Get()), S_OK);
  ComPtr<ISpatialReference3> mercator = ByCode(3857);
  ASSERT_TRUE(mercator);
  // Far east of the zone: beyond its geographic horizon.
  const std::vector<WKSPoint> eastward = {{10, 45}, {60, 45}, {120, 45}, {170, 45}};
  std::vector<WKSPoint> eastwardMercator = eastward;
  ASSERT_EQ(As<IProjectedCoordinateSystem>(mercator)->Forward(4, eastwardMercator.data()), S_OK);
  ComPtr<IGeometry> geographicEast = Polyline(eastward, wgs84.Get());
  ComPtr<IGeometry> mercatorEast = Polyline(eastwardMercator, mercator.Get());
  // From the middle of the world's image out past its edge.
  ComPtr<IGeometry> projectedOut = Polyline({{0, 5e6}, {1e8, 5e6}}, mercator.Get());
  ComPtr<IEnvelope> world = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(world->PutCoords(-500, -80, 500, 80), S_OK);
  ASSERT_EQ(world->putref_SpatialReference(wgs84.Get()), S_OK);
  struct Case {
    const char* what;
    ISpatialReference3* source;
    IGeometry* geometry;
    ISpatialReference* target;
    LONG hint;
  } cases[] = {
      {"a geographic line inside the zone", wgs84.Get(), geographicLine.Get(), utm33.Get(), 0},
      {"a projected line into geographic", utm33.Get(), projectedLine.Get(), wgs84.Get(), 0},
      {"a projected line into the next zone", utm33.Get(), projectedLine.Get(), utm34.Get(), 0},
      {"a point as a ring about it", wgs84.Get(), As<IGeometry>(point).Get(), utm33.Get(), 0},
      {"a geographic line out of the zone", wgs84.Get(), geographicEast.Get(), utm33.Get(), 2},
      {"a projected line out of the zone's geographic horizon", mercator.Get(), mercatorEast.Get(), utm33.Get(), 1},
      {"a projected line past its own horizon", mercator.Get(), projectedOut.Get(), wgs84.Get(), 2},
      {"past its own horizon and out of the target's", mercator.Get(), projectedOut.Get(), utm33.Get(), 3},
      // Beyond the zone's geographic horizon on both sides: something is met.
      {"an envelope round the world", wgs84.Get(), As<IGeometry>(world).Get(), utm33.Get(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Hint h = Ask(c.source, c.geometry, c.target, 0);
    if (h.hr == E_NOTIMPL) {
      // The trial's own failure is the answer: the projected class leaves the incoming hint,
      // the geographic class says 2.
      EXPECT_EQ(h.hint, c.source == wgs84.Get() ? 2 : 0);
      continue;
    }
    EXPECT_EQ(h.hr, S_OK);
    EXPECT_EQ(h.hint, c.hint);
    EXPECT_EQ(h.transformation, nullptr);
  }
  // The caller's geometries are as they were.
  const std::vector<WKSPoint> after = Points(geographicLine.Get());
  ASSERT_EQ(after.size(), inZone.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].X, inZone[i].X);
  WKSEnvelope box{};
  ASSERT_EQ(world->QueryWKSCoords(&box), S_OK);
  EXPECT_EQ(box.XMin, -500);
  EXPECT_EQ(box.XMax, 500);
  ComPtr<ISpatialReference> kept;
  ASSERT_EQ(projectedLine->get_SpatialReference(kept.Address()), S_OK);
  EXPECT_EQ(As<IUnknown>(kept).Get(), As<IUnknown>(utm33).Get());
}

}  // namespace
