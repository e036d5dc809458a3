// The operation set as a client meets it through COM: transformations of the library entered
// for both directions and found again by the geographic systems the environment hands out,
// replaced in place, found by equality, removed, walked; composites as entries.
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

namespace {

constexpr kovaTransformDirection c_fwd = static_cast<kovaTransformDirection>(0);
constexpr kovaTransformDirection c_rev = static_cast<kovaTransformDirection>(1);

class OperationSetClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    set = New<IGeoTransformationOperationSet>(CLSID_GeoTransformationOperationSet);
    ASSERT_TRUE(set);
  }
  void TearDown() override {
    set = nullptr;
    VexaClient::TearDown();
  }
  ComPtr<IGeographicCoordinateSystem> Gcs(LONG code) {
    ComPtr<ISpatialReferenceFactory2> env = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    if (env) {
      EXPECT_EQ(env->CreateGeographicCoordinateSystem(code, g.Address()), S_OK) << code;
    }
    return g;
  }
  LONG Count() {
    LONG n = -1;
    EXPECT_EQ(set->get_Count(&n), S_OK);
    return n;
  }
  // Whether Get for (from, to) gives an object with the same identity as t, and in which direction.
  std::pair<bool, int> Found(LONG from, LONG to, IUnknown* t) {
    ComPtr<IGeoTransformation> got;
    kovaTransformDirection d = kovaTransformForward;
    EXPECT_EQ(set->Get(Gcs(from).Get(), Gcs(to).Get(), &d, got.Address()), S_OK);
    if (!got) return {false, -1};
    return {Same(got.Get(), t), static_cast<int>(d)};
  }
  static bool Same(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> x, y;
    a->QueryInterface(IID_IUnknown, x.VoidAddress());
    b->QueryInterface(IID_IUnknown, y.VoidAddress());
    return x.Get() == y.Get();
  }

  ComPtr<IGeoTransformationOperationSet> set;
};

TEST_F(OperationSetClient, IdentityAndInterfaces) {
  EXPECT_TRUE(As<IUnknown>(set.Get(), IID_IGeoTransformationOperationSet));
  ComPtr<IGeoTransformation> t;
  EXPECT_EQ(set->QueryInterface(IID_IGeoTransformation, t.VoidAddress()), E_NOINTERFACE);
  EXPECT_EQ(Count(), 0);
}

// NAD 1927 -> WGS 1984 (EPSG 1170), entered once: found both ways, by new system objects.
TEST_F(OperationSetClient, EntriesForBothDirections) {
  ComPtr<IGeoTransformation> t = New<IGeoTransformation>(CLSID_GeocentricTranslation);
  ASSERT_EQ(set->Set(c_rev, t.Get()), S_OK);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Found(4267, 4326, t.Get()), std::make_pair(true, 0));
  EXPECT_EQ(Found(4326, 4267, t.Get()), std::make_pair(true, 1));
  EXPECT_EQ(Found(4269, 4326, t.Get()), std::make_pair(false, -1));

  // A second transformation between the same systems takes both places.
  ComPtr<IGeoTransformation> u = New<IGeoTransformation>(CLSID_GeocentricTranslation);
  ASSERT_EQ(set->Set(c_fwd, u.Get()), S_OK);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Found(4267, 4326, u.Get()), std::make_pair(true, 0));
  // NAD 1983 -> WGS 1984 goes after them.
  ComPtr<IGeoTransformation> v = New<IGeoTransformation>(CLSID_CoordinateFrameTransformation);
  ASSERT_EQ(set->Set(c_fwd, v.Get()), S_OK);
  std::vector<std::pair<IGeoTransformation*, int>> walk;
  ComPtr<IGeoTransformation> e;
  kovaTransformDirection d{};
  ASSERT_EQ(set->Reset(), S_OK);
  std::vector<bool> isU;
  std::vector<int> dirs;
  while (set->Next(&d, e.Address()) == S_OK) {
    isU.push_back(Same(e.Get(), u.Get()));
    dirs.push_back(static_cast<int>(d));
  }
  EXPECT_EQ(isU, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(dirs, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(set->Next(&d, e.Address()), S_FALSE);
}

TEST_F(OperationSetClient, FindRemoveAndChains) {
  ComPtr<IGeoTransformation> t = New<IGeoTransformation>(CLSID_GeocentricTranslation);
  ASSERT_EQ(set->Set(c_fwd, t.Get()), S_OK);
  // An equal copy is found; another transformation is not.
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(t.Get())->Clone(copy.Address()), S_OK);
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(set->Find(c_rev, As<IGeoTransformation>(copy.Get()).Get(), &found), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  ComPtr<IGeoTransformation> other = New<IGeoTransformation>(CLSID_PositionVectorTransformation);
  EXPECT_EQ(set->Find(c_fwd, other.Get(), &found), S_FALSE);
  EXPECT_EQ(found, VARIANT_FALSE);

  // A chain NAD 1927 -> WGS 1984 -> NAD 1983 is keyed by its ends.
  ComPtr<ICompositeGeoTransformation> chain = New<ICompositeGeoTransformation>(CLSID_CompositeGeoTransformation);
  ASSERT_EQ(chain->Add(c_fwd, t.Get()), S_OK);
  ASSERT_EQ(chain->Add(c_rev, New<IGeoTransformation>(CLSID_CoordinateFrameTransformation).Get()), S_OK);
  ASSERT_EQ(set->Set(c_fwd, chain.Get()), S_OK);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Found(4269, 4267, chain.Get()), std::make_pair(true, 1));

  EXPECT_EQ(set->Remove(c_fwd, copy ? As<IGeoTransformation>(copy.Get()).Get() : nullptr), S_OK);
  EXPECT_EQ(set->Remove(c_fwd, t.Get()), S_FALSE);
  EXPECT_EQ(Found(4267, 4326, t.Get()), std::make_pair(false, -1));
  EXPECT_EQ(set->RemoveByKey(Gcs(4267).Get(), Gcs(4269).Get()), S_OK);
  EXPECT_EQ(set->RemoveByKey(Gcs(4267).Get(), Gcs(4269).Get()), S_FALSE);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(set->RemoveAll(), S_OK);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
