// The precision model as a client meets it: created by class identifier, used through its
// interfaces only, and carried through a memory stream.
#include <gtest/gtest.h>

#include <cmath>

#include "ClientFixture.h"
#include "vexa/spatialref.h"

namespace {

class PrecisionClient : public VexaClient {
 protected:
  // A new object, or null when this build's class table does not offer the class yet.
  ISpatialReference2* Create() {
    IClassFactory* factory = Factory(CLSID_UnknownCoordinateSystem);
    if (!factory) return nullptr;
    ISpatialReference2* sr = nullptr;
    HRESULT hr = factory->CreateInstance(nullptr, IID_ISpatialReference2, reinterpret_cast<void**>(&sr));
    factory->Release();
    if (hr == E_NOTIMPL) return nullptr;
    EXPECT_EQ(hr, S_OK);
    return sr;
  }

  template <class I>
  I* As(IUnknown* o, REFIID iid) {
    I* p = nullptr;
    EXPECT_EQ(o->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
  }
};

TEST_F(PrecisionClient, GridsTolerancesAndStreamRoundTrip) {
  ISpatialReference2* sr = Create();
  if (!sr) GTEST_SKIP() << "the class table does not offer UnknownCoordinateSystem yet";

  auto* control = As<IControlPrecision2>(sr, IID_IControlPrecision2);
  auto* resolution = As<ISpatialReferenceResolution>(sr, IID_ISpatialReferenceResolution);
  auto* tolerance = As<ISpatialReferenceTolerance>(sr, IID_ISpatialReferenceTolerance);
  auto* persist = As<IPersistStream>(sr, IID_IPersistStream);
  ASSERT_TRUE(control && resolution && tolerance && persist);

  ASSERT_EQ(control->put_IsHighPrecision(VARIANT_FALSE), S_OK);
  ASSERT_EQ(sr->SetDomain(0, 100, 0, 50), S_OK);
  ASSERT_EQ(resolution->put_ZResolution(VARIANT_TRUE, 0.01), S_OK);
  ASSERT_EQ(sr->SetMFalseOriginAndUnits(-10, 1000), S_OK);
  ASSERT_EQ(tolerance->put_MTolerance(0.125), S_OK);
  double x0, x1, y0, y1;
  ASSERT_EQ(sr->GetDomain(&x0, &x1, &y0, &y1), S_OK);
  EXPECT_EQ(x0, 0);
  EXPECT_DOUBLE_EQ(x1, 100);
  EXPECT_DOUBLE_EQ(y1, 100);
  double r = 0, t = 0;
  resolution->get_XYResolution(VARIANT_TRUE, &r);
  EXPECT_DOUBLE_EQ(r, 100 / 2147483645.0);
  tolerance->get_XYTolerance(&t);
  EXPECT_DOUBLE_EQ(t, 2 * r);
  resolution->get_ZResolution(VARIANT_TRUE, &r);
  EXPECT_DOUBLE_EQ(r, 0.01);
  kovaSRToleranceEnum valid = kovaSRToleranceNotSet;
  tolerance->get_MToleranceValid(&valid);
  EXPECT_EQ(valid, kovaSRToleranceValid);
  EXPECT_EQ(resolution->put_XYResolution(VARIANT_TRUE, -1), E_INVALIDARG);

  IStream* stream = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ISpatialReference2* back = Create();
  ASSERT_NE(back, nullptr);
  auto* backPersist = As<IPersistStream>(back, IID_IPersistStream);
  ASSERT_EQ(backPersist->Load(stream), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(sr->IsPrecisionEqual(back, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  auto* backTolerance = As<ISpatialReferenceTolerance>(back, IID_ISpatialReferenceTolerance);
  EXPECT_EQ(tolerance->IsMToleranceEqual(back, &equal), S_OK);
  backTolerance->get_MTolerance(&t);
  EXPECT_EQ(t, 0.125);

  // Snapping through the same interface.
  WKSPoint p{12.3456789, 1.0 / 3};
  ASSERT_EQ(back->ApplyXYPrecision(1, &p), S_OK);
  double u = 2147483645.0 / 100;
  EXPECT_DOUBLE_EQ(p.X, std::floor(12.3456789 * u + 0.5) / u);

  backTolerance->Release();
  backPersist->Release();
  back->Release();
  stream->Release();
  persist->Release();
  tolerance->Release();
  resolution->Release();
  control->Release();
  sr->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
