// The precision model as a client meets it: created by class identifier, used through its
// interfaces only, and carried through a memory stream.
#include <gtest/gtest.h>

#include <cmath>

#include "ClientFixture.h"
#include "vexa/spatialref.h"

namespace {

// Sets up the grid of a spatial reference through its several interfaces, saves it to a memory
// stream, loads it into a second object and checks that the precision, M tolerance and snapping
// survive. Create supplies both objects and returns null where the class is not available, which
// skips the test. All interface pointers live in an inner block, so they are released before the
// module is asked whether it can unload.
class PrecisionClient : public VexaClient {
 protected:
  // A new object, or null when this build's class table does not offer the class yet.
  ComPtr<ISpatialReference2> Create() {
    ComPtr<IClassFactory> factory = Factory(CLSID_UnknownCoordinateSystem);
    if (!factory) return nullptr;
    ComPtr<ISpatialReference2> sr;
    HRESULT hr = factory->CreateInstance(nullptr, IID_ISpatialReference2, sr.VoidAddress());
    // Only this code means the class is not offered; any other failure is reported by the check
    // below.
    if (hr == E_NOTIMPL) return nullptr;
    EXPECT_EQ(hr, S_OK);
    return sr;
  }
};

TEST_F(PrecisionClient, GridsTolerancesAndStreamRoundTrip) {
  {  // every reference goes before the unload check
    ComPtr<ISpatialReference2> sr = Create();
    if (!sr) GTEST_SKIP() << "the class table does not offer UnknownCoordinateSystem yet";

    ComPtr<IControlPrecision2> control = As<IControlPrecision2>(sr);
    ComPtr<ISpatialReferenceResolution> resolution = As<ISpatialReferenceResolution>(sr);
    ComPtr<ISpatialReferenceTolerance> tolerance = As<ISpatialReferenceTolerance>(sr);
    ComPtr<IPersistStream> persist = As<IPersistStream>(sr);
    ASSERT_TRUE(control && resolution && tolerance && persist);

    // Comes before the domain is set, since the expected resolution below rests on the
    // low-precision grid.
    ASSERT_EQ(control->put_IsHighPrecision(VARIANT_FALSE), S_OK);
    ASSERT_EQ(sr->SetDomain(0, 100, 0, 50), S_OK);
    ASSERT_EQ(resolution->put_ZResolution(VARIANT_TRUE, 0.01), S_OK);
    ASSERT_EQ(sr->SetMFalseOriginAndUnits(-10, 1000), S_OK);
    ASSERT_EQ(tolerance->put_MTolerance(0.125), S_OK);
    double x0, x1, y0, y1;
    ASSERT_EQ(sr->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 100);
    // X and Y share one scale, taken from the wider side. The domain was given as 100 by 50, so Y
    // reads back as 100 too.
    EXPECT_DOUBLE_EQ(y1, 100);
    double r = 0, t = 0;
    resolution->get_XYResolution(VARIANT_TRUE, &r);
    EXPECT_DOUBLE_EQ(r, 100 / 2147483645.0);
    tolerance->get_XYTolerance(&t);
    // No XY tolerance has been set, so this is the default: twice the resolution.
    EXPECT_DOUBLE_EQ(t, 2 * r);
    resolution->get_ZResolution(VARIANT_TRUE, &r);
    EXPECT_DOUBLE_EQ(r, 0.01);
    kovaSRToleranceEnum valid = kovaSRToleranceNotSet;
    tolerance->get_MToleranceValid(&valid);
    EXPECT_EQ(valid, kovaSRToleranceValid);
    EXPECT_EQ(resolution->put_XYResolution(VARIANT_TRUE, -1), E_INVALIDARG);

    ComPtr<IStream> stream;
    ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // Save leaves the stream at its end; Load has to start from the beginning.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<ISpatialReference2> back = Create();
    ASSERT_NE(back.Get(), nullptr);
    ComPtr<IPersistStream> backPersist = As<IPersistStream>(back);
    ASSERT_EQ(backPersist->Load(stream.Get()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(sr->IsPrecisionEqual(back.Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    ComPtr<ISpatialReferenceTolerance> backTolerance = As<ISpatialReferenceTolerance>(back);
    EXPECT_EQ(tolerance->IsMToleranceEqual(back.Get(), &equal), S_OK);
    backTolerance->get_MTolerance(&t);
    // 0.125 is a power of two and has an exact binary form, so exact comparison is fair.
    EXPECT_EQ(t, 0.125);

    // Snapping through the same interface.
    WKSPoint p{12.3456789, 1.0 / 3};
    ASSERT_EQ(back->ApplyXYPrecision(1, &p), S_OK);
    // Units are the inverse of the resolution. With the origin at 0, snapping scales by u, rounds
    // to the nearest whole step and scales back.
    double u = 2147483645.0 / 100;
    EXPECT_DOUBLE_EQ(p.X, std::floor(12.3456789 * u + 0.5) / u);
  }
  // S_OK means that no object is left alive; a reference still held would give S_FALSE.
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
