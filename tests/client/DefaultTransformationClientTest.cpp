// Projections between datums consult the thread's default operation set: a point or
// multipoint on NAD27 projected to WGS 84 / UTM 15N goes through the transformation entered
// for the pair (checked against PROJ's EPSG 1170 composed with the UTM projection), and
// without an entry the geographic coordinates pass unchanged.
#include <cmath>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "PointTransformProj.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

using vxtest::client::ProjOp;

// The default set belongs to the thread and not to the test, so an entry made by one test could
// still be there for the next; the fixture therefore empties it on the way out. Tests enter t1170
// through defaults, then project and compare with PROJ's answer for the same coordinates.
class DefaultTransformationClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ASSERT_TRUE(factory);
    factory->CreateSpatialReference(4267, nad27.Address());
    factory->CreateSpatialReference(32615, utm.Address());
    ComPtr<ITransformation> t;
    // A failure here leaves t1170 null instead of failing the test; VX_NEED_DEFAULTS turns that
    // null into a skip.
    if (SUCCEEDED(factory->CreateGeoTransformation(1170, t.Address())) && t)
      t->QueryInterface(IID_IGeoTransformation, t1170.VoidAddress());
    factory->get_GeoTransformationDefaults(defaults.Address());
  }
  void TearDown() override {
    // The entries go while the set is still held. The pointers are then cleared by hand because
    // members are otherwise released only when the fixture is destroyed, which is after the base
    // TearDown.
    if (defaults) defaults->RemoveAll();
    defaults = nullptr;
    t1170 = nullptr;
    nad27 = nullptr;
    utm = nullptr;
    factory = nullptr;
    VexaClient::TearDown();
  }
  static WKSPoint XY(IPoint* p) {
    // NaN is near nothing, so a QueryCoords that writes no coordinates fails the comparisons
    // instead of passing on leftover values.
    WKSPoint q{NAN, NAN};
    p->QueryCoords(&q.X, &q.Y);
    return q;
  }
  // Project changes the point in place, so each call starts from a new point. Input is longitude
  // and latitude in degrees, the result easting and northing in metres.
  WKSPoint ProjectNad27(WKSPoint c) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(c.X, c.Y);
    p->putref_SpatialReference(nad27.Get());
    EXPECT_EQ(p->Project(utm.Get()), S_OK);
    return XY(p.Get());
  }
  ComPtr<ISpatialReferenceFactory2> factory;
  ComPtr<ISpatialReference> nad27, utm;
  ComPtr<IGeoTransformation> t1170;
  ComPtr<IGeoTransformationOperationSet> defaults;
};

// A macro because ASSERT_TRUE and GTEST_SKIP return from the function they stand in: from a helper
// they would leave only the helper and the test would run on. Missing spatial references fail the
// test, a missing transformation or set skips it.
#define VX_NEED_DEFAULTS()                 \
  ASSERT_TRUE(nad27 && utm);               \
  if (!t1170 || !defaults) GTEST_SKIP() << "the transformations by code or the default set are not in this build"

// Longitude first, then latitude. The last place lies just west of zone 15's edge at 96 degrees
// west.
const WKSPoint kPlaces[] = {{-93.5, 31.25}, {-91.75, 44.5}, {-96.125, 36}};

TEST_F(DefaultTransformationClient, Nad27PointProjectedToWgs84UtmUsesTheDefaultSet) {
  VX_NEED_DEFAULTS();
  const ProjOp datum = ProjOp::ByCode(1170);
  const ProjOp project = ProjOp::Between("EPSG:4326", "EPSG:32615");
  ASSERT_TRUE(datum && project);

  // Without an entry the longitudes and latitudes pass to the target's datum unchanged.
  std::vector<WKSPoint> datumFree;
  // Must run before the entry is set: these results are the baseline for the distance check below.
  for (const WKSPoint& c : kPlaces) {
    const WKSPoint got = ProjectNad27(c);
    const WKSPoint expected = project.Run(c);
    EXPECT_NEAR(got.X, expected.X, 1e-6);
    EXPECT_NEAR(got.Y, expected.Y, 1e-6);
    datumFree.push_back(got);
  }

  ASSERT_EQ(defaults->Set(kovaTransformForward, t1170.Get()), S_OK);
  for (size_t i = 0; i < std::size(kPlaces); ++i) {
    const WKSPoint got = ProjectNad27(kPlaces[i]);
    const WKSPoint expected = project.Run(datum.Run(kPlaces[i]));
    EXPECT_NEAR(got.X, expected.X, 1e-6);
    // Shows that the two expectations really differ, so a transformation that moved nothing could
    // not satisfy both loops.
    EXPECT_NEAR(got.Y, expected.Y, 1e-6);
    // NAD27 and WGS 84 lie tens of metres apart here.
    EXPECT_GT(std::hypot(got.X - datumFree[i].X, got.Y - datumFree[i].Y), 1.0);
  }
}

TEST_F(DefaultTransformationClient, ProjectionBackToNad27RunsTheEntryInReverse) {
  VX_NEED_DEFAULTS();
  const ProjOp datum = ProjOp::ByCode(1170);
  const ProjOp project = ProjOp::Between("EPSG:4326", "EPSG:32615");
  ASSERT_EQ(defaults->Set(kovaTransformForward, t1170.Get()), S_OK);
  // The places are taken as WGS 84 here, which gives UTM coordinates to start from.
  std::vector<WKSPoint> start = project.Run(std::vector<WKSPoint>(std::begin(kPlaces), std::end(kPlaces)));
  ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
  As<IGeometry>(mp.Get())->putref_SpatialReference(utm.Get());
  ASSERT_EQ(mp->SetWKSPoints(static_cast<LONG>(start.size()), start.data()), S_OK);
  ASSERT_EQ(As<IGeometry>(mp.Get())->Project(nad27.Get()), S_OK);
  // Inverses run in the opposite order: UTM back to WGS 84 first, then WGS 84 to NAD27. The entry
  // itself stays forward. The results are degrees, so the 1e-9 tolerance below is about 0.1 mm on
  // the ground.
  const std::vector<WKSPoint> expected = datum.Run(project.Run(start, PJ_INV), PJ_INV);
  std::vector<WKSPoint> got(start.size());
  ASSERT_EQ(mp->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data()), S_OK);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-9);
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-9);
  }
}

TEST_F(DefaultTransformationClient, RemovedEntryIsNoLongerUsed) {
  VX_NEED_DEFAULTS();
  const ProjOp project = ProjOp::Between("EPSG:4326", "EPSG:32615");
  ASSERT_EQ(defaults->Set(kovaTransformForward, t1170.Get()), S_OK);
  ASSERT_EQ(defaults->Remove(kovaTransformForward, t1170.Get()), S_OK);
  // The first test finds this place more than a metre away when the entry is used, so an entry
  // left behind would show.
  const WKSPoint got = ProjectNad27(kPlaces[0]);
  const WKSPoint expected = project.Run(kPlaces[0]);
  EXPECT_NEAR(got.X, expected.X, 1e-6);
  EXPECT_NEAR(got.Y, expected.Y, 1e-6);
}

// Each thread has a default set of its own: threads that entered 1170 project through it
// while the others, at the same time, pass their coordinates unchanged.
TEST_F(DefaultTransformationClient, EachThreadConsultsItsOwnDefaultSet) {
  VX_NEED_DEFAULTS();
  constexpr int c_threads = 4;
  std::vector<std::vector<WKSPoint>> got(c_threads);
  // Each worker writes only its own element of got, which is sized beforehand, so no lock is
  // needed. An early return leaves that element empty, and the size check after the join reports
  // it.
  auto work = [&](int index) {
    ComPtr<ISpatialReferenceFactory2> f = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> from, to;
    ComPtr<ITransformation> made;
    ComPtr<IGeoTransformation> t;
    ComPtr<IGeoTransformationOperationSet> set;
    if (!f || FAILED(f->CreateSpatialReference(4267, from.Address())) ||
        FAILED(f->CreateSpatialReference(32615, to.Address())) || FAILED(f->get_GeoTransformationDefaults(set.Address())))
      return;
    // Threads 0 and 2 enter the transformation, 1 and 3 leave their sets without it.
    if (index % 2 == 0) {
      if (FAILED(f->CreateGeoTransformation(1170, made.Address())) ||
          FAILED(made->QueryInterface(IID_IGeoTransformation, t.VoidAddress())) ||
          FAILED(set->Set(kovaTransformForward, t.Get())))
        return;
    }
    // The rounds keep the threads projecting side by side; the first round's coordinates are the
    // ones compared.
    for (int round = 0; round < 50; ++round) {
      ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
      std::vector<WKSPoint> p(std::begin(kPlaces), std::end(kPlaces));
      As<IGeometry>(mp.Get())->putref_SpatialReference(from.Get());
      mp->SetWKSPoints(static_cast<LONG>(p.size()), p.data());
      As<IGeometry>(mp.Get())->Project(to.Get());
      mp->QueryWKSPoints(0, static_cast<LONG>(p.size()), p.data());
      if (round == 0) got[index] = p;
    }
    set->RemoveAll();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < c_threads; ++i) threads.emplace_back(work, i);
  for (std::thread& th : threads) th.join();

  const ProjOp datum = ProjOp::ByCode(1170);
  const ProjOp project = ProjOp::Between("EPSG:4326", "EPSG:32615");
  const std::vector<WKSPoint> places(std::begin(kPlaces), std::end(kPlaces));
  const std::vector<WKSPoint> through = project.Run(datum.Run(places));
  const std::vector<WKSPoint> datumFree = project.Run(places);
  for (int i = 0; i < c_threads; ++i) {
    ASSERT_EQ(got[i].size(), places.size()) << "thread " << i;
    const std::vector<WKSPoint>& expected = i % 2 == 0 ? through : datumFree;
    for (size_t k = 0; k < places.size(); ++k) {
      EXPECT_NEAR(got[i][k].X, expected[k].X, 1e-6) << "thread " << i;
      EXPECT_NEAR(got[i][k].Y, expected[k].Y, 1e-6) << "thread " << i;
    }
  }
}

}  // namespace
