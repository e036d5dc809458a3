// The ring through COM: its interface table, the empty ring's area, centroid, closedness and
// interior point, and the refusals with their error records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ClientFixture.h"
#include "ComPtr.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/path.h"
#include "vexa/results.h"

namespace {

class RingClient : public VexaClient {
 protected:
  // The thread's record names the ring's ProgID and the interface.
  static void ExpectRecord(REFIID iid) {
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
    BSTR source = nullptr;
    GUID guid{};
    info->GetSource(&source);
    info->GetGUID(&guid);
    EXPECT_EQ(std::wstring(source ? source : L""), L"\"kova.Ring\"");
    EXPECT_TRUE(IsEqualGUID(guid, iid));
    SysFreeString(source);
  }
};

TEST_F(RingClient, CurveRingAndPathShareOneFace) {
  ComPtr<IRing2> ring = New<IRing2>(CLSID_Ring);
  ASSERT_TRUE(ring);
  const IID* faces[] = {&IID_ICurve, &IID_IRing, &IID_IRing2, &IID_IPath};
  for (const IID* iid : faces) {
    ComPtr<IUnknown> face;
    ASSERT_EQ(ring->QueryInterface(*iid, face.VoidAddress()), S_OK);
    EXPECT_EQ(static_cast<void*>(face.Get()), static_cast<void*>(ring.Get()));
  }
  for (const IID* iid : {&IID_IArea, &IID_IRingImpl, &IID_ISegmentCollection, &IID_IPointCollection, &IID_IClone}) {
    ComPtr<IUnknown> face;
    EXPECT_EQ(ring->QueryInterface(*iid, face.VoidAddress()), S_OK);
  }
  kovaGeometryType type = kovaGeometryNull;
  kovaGeometryDimension dimension = kovaGeometry0Dimension;
  EXPECT_EQ(ring->get_GeometryType(&type), S_OK);
  EXPECT_EQ(ring->get_Dimension(&dimension), S_OK);
  EXPECT_EQ(type, kovaGeometryRing);
  EXPECT_EQ(dimension, kovaGeometry2Dimension);
}

TEST_F(RingClient, EmptyRingHasZeroAreaNoCentroidAndIsClosed) {
  ComPtr<IRing2> ring = New<IRing2>(CLSID_Ring);
  ComPtr<IArea> area;
  ASSERT_EQ(ring->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
  double a = NAN;
  EXPECT_EQ(area->get_Area(&a), S_OK);
  EXPECT_EQ(a, 0.0);
  ComPtr<IPoint> centroid;
  ASSERT_EQ(area->get_Centroid(centroid.Address()), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  centroid->get_IsEmpty(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(ring->get_IsExterior(&flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(ring->get_IsClosed(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(ring->Close(), S_OK);

  ComPtr<IRingImpl> impl;
  ASSERT_EQ(ring->QueryInterface(IID_IRingImpl, impl.VoidAddress()), S_OK);
  EXPECT_EQ(impl->QueryInnerRingPoint(VARIANT_TRUE, centroid.Get()), S_FALSE);
}

TEST_F(RingClient, RefusalsCarryTheRingsRecord) {
  ComPtr<IRing2> ring = New<IRing2>(CLSID_Ring);
  ComPtr<ICurve> curve;
  EXPECT_EQ(ring->GetSubcurveEx(0, 1, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, curve.Address()), VX_E_EMPTY);
  EXPECT_FALSE(curve);
  ExpectRecord(IID_IRing);

  ComPtr<IClone> path = New<IClone>(CLSID_Path);
  ComPtr<IClone> clone;
  ASSERT_EQ(ring->QueryInterface(IID_IClone, clone.VoidAddress()), S_OK);
  EXPECT_EQ(clone->Assign(path.Get()), VX_E_WRONG_TYPE);
  ExpectRecord(IID_IGeometry);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(path.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);

  ComPtr<IPointCollection> points;
  ASSERT_EQ(ring->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  ComPtr<IPoint> p;
  ComPtr<IArea> area;
  ASSERT_EQ(ring->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
  ASSERT_EQ(area->get_Centroid(p.Address()), S_OK);
  EXPECT_EQ(points->UpdatePoint(0, p.Get()), VX_E_INDEX_OUT_OF_RANGE);
  ExpectRecord(IID_IPointCollection);
}

}  // namespace
