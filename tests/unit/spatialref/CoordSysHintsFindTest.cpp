// FindGeoTransformation looks the pair of geographic systems up in the thread's default set:
// an entry is found in the direction it was entered for, a projected target stands for its
// geographic system, and nothing entered is nothing found.
#include <gtest/gtest.h>

#include "spatialref/GeographicCoordinateSystem.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/iids.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

using KOVA::ComPtr;
using KOVA::GeographicCoordinateSystem;
using KOVA::GetGlobals;
using KOVA::SpatialReferenceEnvironment;
using KOVA::ThreadGlobals;

namespace {

// A system from the environment's factory: the set recognises the systems that share the
// thread's cached definitions.
class Gcs {
 public:
  explicit Gcs(int code) {
    IGeographicCoordinateSystem* made = nullptr;
    EXPECT_EQ(GetGlobals()->spatialReferenceFactory->CreateGeographicCoordinateSystem(code, &made), S_OK);
    m_p = dynamic_cast<GeographicCoordinateSystem*>(made);
  }
  ~Gcs() {
    if (m_p) static_cast<IGeographicCoordinateSystem2*>(m_p)->Release();
  }
  Gcs(const Gcs&) = delete;
  Gcs& operator=(const Gcs&) = delete;
  GeographicCoordinateSystem* operator->() const { return m_p; }
  ISpatialReference* sr() const { return static_cast<ISpatialReference3*>(m_p); }

 private:
  GeographicCoordinateSystem* m_p = nullptr;
};

// An environment of the test's own installed as the thread's; its default set takes 1170
// (NAD27 to WGS 84).
class CoordSysHintsFind : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadGlobals* g = GetGlobals();
    m_saved = g->spatialReferenceFactory;
    m_env = new SpatialReferenceEnvironment(nullptr);
    m_env->QueryInterface(IID_ISpatialReferenceFactory2, reinterpret_cast<void**>(&g->spatialReferenceFactory));
    ISpatialReferenceFactory2* factory = g->spatialReferenceFactory;
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_GeoTransformationDefaults(defaults.Address()), S_OK);
    ComPtr<ITransformation> made;
    ASSERT_EQ(factory->CreateGeoTransformation(1170, made.Address()), S_OK);
    ASSERT_EQ(t1170.QueryFrom(made.Get()), S_OK);
  }
  void TearDown() override {
    defaults = nullptr;
    t1170 = nullptr;
    ThreadGlobals* g = GetGlobals();
    g->spatialReferenceFactory->Release();
    g->spatialReferenceFactory = m_saved;
    m_env->Release();
  }
  SpatialReferenceEnvironment* m_env = nullptr;
  ISpatialReferenceFactory2* m_saved = nullptr;
  struct Found {
    kovaTransformDirection direction = kovaTransformReverse;
    ITransformation* transformation = reinterpret_cast<ITransformation*>(1);
    ~Found() {
      if (transformation && transformation != reinterpret_cast<ITransformation*>(1)) transformation->Release();
    }
  };
  bool Is1170(ITransformation* t) const {
    ComPtr<IUnknown> a, b;
    a.QueryFrom(t);
    b.QueryFrom(t1170.Get());
    return a && a.Get() == b.Get();
  }
  ComPtr<IGeoTransformationOperationSet> defaults;
  ComPtr<IGeoTransformation> t1170;
};

TEST_F(CoordSysHintsFind, EntryIsFoundInItsDirectionAndThroughAProjectedTarget) {
  Gcs nad27(4267), wgs84(4326);
  ASSERT_TRUE(nad27.sr() && wgs84.sr());
  ComPtr<IProjectedCoordinateSystem> made;
  ASSERT_EQ(GetGlobals()->spatialReferenceFactory->CreateProjectedCoordinateSystem(32615, made.Address()), S_OK);
  ComPtr<ISpatialReference> utm;
  ASSERT_EQ(utm.QueryFrom(made.Get()), S_OK);
  {
    Found f;
    nad27->FindGeoTransformation(utm.Get(), &f.direction, &f.transformation);
    EXPECT_EQ(f.transformation, nullptr);  // nothing entered yet
    EXPECT_EQ(f.direction, kovaTransformForward);
  }
  ASSERT_EQ(defaults->Set(kovaTransformForward, t1170.Get()), S_OK);
  const struct {
    Gcs* from;
    ISpatialReference* target;
    kovaTransformDirection direction;
  } cases[] = {
      {&nad27, utm.Get(), kovaTransformForward},
      {&nad27, wgs84.sr(), kovaTransformForward},
      {&wgs84, nad27.sr(), kovaTransformReverse},
  };
  for (const auto& c : cases) {
    Found f;
    (*c.from)->FindGeoTransformation(c.target, &f.direction, &f.transformation);
    EXPECT_TRUE(Is1170(f.transformation));
    EXPECT_EQ(f.direction, c.direction);
  }
  // A target that is no coordinate system finds nothing.
  Found none;
  nad27->FindGeoTransformation(nullptr, &none.direction, &none.transformation);
  EXPECT_EQ(none.transformation, nullptr);
}

}  // namespace
