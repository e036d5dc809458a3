// Spatial references from engine text inside the library: the PRJ path rule, the cache entry
// that equal texts share, vertical systems alone, and the engine pair handed over.
#include <gtest/gtest.h>

#include <string>

#include "components/ComponentTestUtil.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/iids.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;
using KOVA::SpatialReferenceEnvironment;
using KOVA::vxUtf8ToWide;

namespace {

const wchar_t c_gcsText[] =
    L"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    L"PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// An environment of the test's own, installed as the thread's, so that the coordinate systems
// it makes give their entries back to it.
class SrTexts : public OwnEnvironmentTest {};

TEST(VerifyPRJExtension, AppendsOnlyWithoutAnExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"/data/utm", L"/data/utm.prj"},
      {L"/data/utm.txt", L"/data/utm.txt"},
      {L"/data/utm.", L"/data/utm."},          // an empty extension is one
      {L"/data.v2/utm", L"/data.v2/utm.prj"},  // a dot in a folder is not
      {L"C:\\data\\utm", L"C:\\data\\utm.prj"},
      {L"C:\\data.x\\utm.prj", L"C:\\data.x\\utm.prj"},
      {L"", L".prj"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpatialReferenceEnvironment::VerifyPRJExtension(c.path), c.name) << c.path;
  // Paths of any length: no fixed buffer.
  std::wstring deep(10000, L'a');
  EXPECT_EQ(SpatialReferenceEnvironment::VerifyPRJExtension(deep), deep + L".prj");
}

TEST_F(SrTexts, EqualTextsShareOneCacheEntry) {
  BString text(c_gcsText);
  ComPtr<ISpatialReference> a, b;
  ASSERT_EQ(m_env->CreateKOVASpatialReference(text.Get(), a.Address(), nullptr), S_OK);
  ASSERT_EQ(m_env->CreateKOVASpatialReference(text.Get(), b.Address(), nullptr), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());
  ASSERT_EQ(m_env->Cache().Count(), 1);
  // The two objects hold the entry; the second parse's copy went.
  EXPECT_EQ(m_env->Cache().At(0)->refCount, 2);
  LONG_PTR da = 0, db = 0;
  a->get_SpatialReferenceImpl(&da);
  b->get_SpatialReferenceImpl(&db);
  EXPECT_EQ(da, db);
  a.Reset();
  b.Reset();
  EXPECT_EQ(m_env->Cache().Count(), 0);
}

TEST_F(SrTexts, VerticalSystemAloneAndInAPair) {
  qv_struct_t* vertcs = qv_factory_vertcs(5703);
  ASSERT_NE(vertcs, nullptr);
  char buffer[QV_TEXT_SIZE] = {};
  ASSERT_EQ(qv_vertcs_to_string(vertcs, buffer), 0);
  std::wstring wide;
  ASSERT_TRUE(vxUtf8ToWide(buffer, wide));
  BString text(wide.c_str());

  ComPtr<ISpatialReferenceInfo> info;
  ASSERT_EQ(m_env->CreateKOVASpatialReferenceInfo(text.Get(), info.Address(), nullptr), S_OK);
  ComPtr<IVerticalCoordinateSystem> vcs;
  EXPECT_EQ(vcs.QueryFrom(info.Get()), S_OK);
  // The spatial-reference form has no answer for it: S_OK and null.
  ISpatialReference* raw = reinterpret_cast<ISpatialReference*>(0x1);
  EXPECT_EQ(m_env->CreateKOVASpatialReference(text.Get(), &raw, nullptr), S_OK);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(m_env->Cache().Count(), 0);

  // An engine pair handed over: the horizontal system carries the vertical one.
  qv_struct_t* pair = qv_hvcoordsys_new(qv_factory_geogcs(4326), vertcs);
  ASSERT_NE(pair, nullptr);
  ComPtr<ISpatialReferenceInfo> fromPair;
  ASSERT_EQ(m_env->CreateKOVASpatialReferenceInfoFromQV(reinterpret_cast<LONG_PTR>(pair), fromPair.Address()), S_OK);
  ComPtr<IGeographicCoordinateSystem> gcs;
  ASSERT_EQ(gcs.QueryFrom(fromPair.Get()), S_OK);
  ComPtr<ISpatialReference3> sr3;
  ASSERT_EQ(sr3.QueryFrom(fromPair.Get()), S_OK);
  ComPtr<IVerticalCoordinateSystem> attached;
  EXPECT_EQ(sr3->get_VerticalCoordinateSystem(attached.Address()), S_OK);
  EXPECT_TRUE(attached);

  // A null pair gives nothing, with its record.
  ComPtr<ISpatialReferenceInfo> nothing;
  EXPECT_EQ(m_env->CreateKOVASpatialReferenceInfoFromQV(0, nothing.Address()), E_FAIL);
  EXPECT_FALSE(nothing);
}

}  // namespace
