// Allocation counting across the loaded library: the test program's allocator sees the
// library's operator new and its platform blocks on the calling thread, and counts exactly the
// allocations that fault injection can fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "client/AllocationHooks.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"

namespace {

using vxtest::CountAllocations;

class AllocationCounts : public VexaClient {
 protected:
  void TearDown() override {
    EXPECT_EQ(canUnloadNow(), S_OK) << "an object outlived the test";
    VexaClient::TearDown();
  }

  // A shape-mode polyline of one part of n vertices.
  ComPtr<IKOVAShape2> Polyline(int32_t n) {
    std::vector<BYTE> b(44 + 4 + 16 * static_cast<size_t>(n));
    const uint32_t type = 3;
    const double box[4] = {0, 0, static_cast<double>(n - 1), 1};
    const int32_t counts[3] = {1, n, 0};
    std::memcpy(b.data(), &type, 4);
    std::memcpy(b.data() + 4, box, 32);
    std::memcpy(b.data() + 36, counts, 12);
    for (int32_t i = 0; i < n; ++i) {
      const double xy[2] = {static_cast<double>(i), static_cast<double>(i % 2)};
      std::memcpy(b.data() + 48 + 16 * i, xy, 16);
    }
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    LONG size = static_cast<LONG>(b.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, b.data()), S_OK);
    return shape;
  }
};

TEST_F(AllocationCounts, SeesTheLibrarysNewAndItsPlatformBlocks) {
  ComPtr<IClassFactory> points = Factory(CLSID_Point);
  ComPtr<IClassFactory> spheroids = Factory(CLSID_Spheroid);
  ASSERT_TRUE(points && spheroids);

  ComPtr<IPoint> point;
  uint64_t pointNews = 0, pointBytes = 0, pointBlocks = 0;
  {
    CountAllocations count;
    ASSERT_EQ(points->CreateInstance(nullptr, IID_IPoint, point.VoidAddress()), S_OK);
    pointNews = count.NewCalls();
    pointBytes = count.NewBytes();
    pointBlocks = count.PlatformCalls();
  }
  EXPECT_GE(pointNews, 1u) << "the point the library made";
  EXPECT_GE(pointBytes, 2 * sizeof(void*));
  EXPECT_EQ(pointBlocks, 0u);

  ComPtr<ISpatialReferenceInfo> spheroid;
  ASSERT_EQ(spheroids->CreateInstance(nullptr, IID_ISpatialReferenceInfo, spheroid.VoidAddress()), S_OK);
  BSTR name = nullptr;
  uint64_t nameBlocks = 0;
  {
    CountAllocations count;
    ASSERT_EQ(spheroid->get_Name(&name), S_OK);
    nameBlocks = count.PlatformCalls();
  }
  ASSERT_NE(name, nullptr);
  EXPECT_GE(nameBlocks, 1u) << "the string the library handed out";
  SysFreeString(name);
}

// The count of a call is where fault injection runs out: failing allocation count - 1 fails the
// call's last allocation, failing allocation count finds none to fail.
TEST_F(AllocationCounts, CountsWhatFaultInjectionCanFail) {
  // Once before, so that what the library sets up at its first switch is not counted.
  ASSERT_TRUE(As<IPolycurve>(Polyline(20)));

  uint64_t counted = 0;
  {
    ComPtr<IKOVAShape2> shape = Polyline(20);
    CountAllocations count;
    ComPtr<IPolycurve> edit;
    ASSERT_EQ(shape->QueryInterface(IID_IPolycurve, edit.VoidAddress()), S_OK);
    counted = count.Calls();
  }
  ASSERT_GT(counted, 0u) << "the switch allocates nothing: the case tests nothing";

  for (const uint64_t k : {counted - 1, counted}) {
    SCOPED_TRACE(testing::Message() << "failing allocation " << k << " of " << counted);
    ComPtr<IKOVAShape2> shape = Polyline(20);
    ComPtr<IPolycurve> edit;
    bool failed = false;
    {
      vxtest::FailAllocation fail(static_cast<long>(k));
      shape->QueryInterface(IID_IPolycurve, edit.VoidAddress());
      failed = vxtest::FailAllocation::Happened();
    }
    EXPECT_EQ(failed, k < counted);
  }
  SetErrorInfo(0, nullptr);
}

}  // namespace
