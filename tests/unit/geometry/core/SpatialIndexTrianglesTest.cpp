// The triangle table of the spatial index and its topology cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "geometry/core/SpatialIndexMgr.h"
#include "vexa/platform/windows.h"

namespace {

using KOVA::SpatialIndexMgr;
using KOVA::WKSTriangleZ;

// A triangulated shape of the test's own: its triangles, how often it was asked, and the
// answers it gives on the way (a failure, or a count its buffer does not hold).
class FakeShape final : public ITriangulatedShape {
 public:
  explicit FakeShape(std::vector<WKSTriangleZ> triangles) : triangles(std::move(triangles)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITriangulatedShape)) {
      *out = static_cast<ITriangulatedShape*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_TriangulatedShapeSize(LONG* size) override {
    *size = static_cast<LONG>(triangles.size() * sizeof(WKSTriangleZ));
    return S_OK;
  }
  // Always into a block of its own, also when it then fails: the caller must free it.
  HRESULT ExportToTriangulatedShape(LONG* count, BYTE** buffer, LONG* size, short* allocated) override {
    ++exports;
    const size_t bytes = triangles.size() * sizeof(WKSTriangleZ);
    *buffer = static_cast<BYTE*>(CoTaskMemAlloc(bytes ? bytes : 1));
    if (bytes) std::memcpy(*buffer, triangles.data(), bytes);
    *size = static_cast<LONG>(bytes);
    *allocated = VARIANT_TRUE;
    *count = static_cast<LONG>(triangles.size()) + extraCount;
    if (failures > 0) {
      --failures;
      return E_FAIL;
    }
    return triangles.empty() ? S_FALSE : S_OK;
  }
  std::vector<WKSTriangleZ> triangles;
  int exports = 0;
  int failures = 0;
  LONG extraCount = 0;
};

WKSTriangleZ Tri(WKSPointZ a, WKSPointZ b, WKSPointZ c) {
  WKSTriangleZ t;
  t.Set(a, b, c);
  return t;
}

// Triangle 0 in the plane z = 0 over (0, 0)-(1, 1); triangle 1 rising from (5, 5, 5) to (6, 6, 6).
std::vector<WKSTriangleZ> TwoTriangles() {
  return {Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({5, 5, 5}, {6, 5, 5.5}, {5, 6, 6})};
}

struct Result {
  HRESULT hr;
  std::vector<double> firstX;  // X of each copied triangle's first corner
  std::vector<WKSEnvelopeZ> envelopes;
};

Result Query(SpatialIndexMgr& index, const WKSEnvelopeZ* box) {
  LONG count = -1;
  WKSTriangleZ* triangles = nullptr;
  WKSEnvelopeZ* envelopes = nullptr;
  Result r{index.Query(box, &count, &triangles, &envelopes), {}, {}};
  std::unique_ptr<WKSTriangleZ[]> t(triangles);
  std::unique_ptr<WKSEnvelopeZ[]> e(envelopes);
  if (FAILED(r.hr)) return r;
  EXPECT_NE(triangles, nullptr);
  EXPECT_NE(envelopes, nullptr);
  for (LONG i = 0; i < count; ++i) {
    r.firstX.push_back(triangles[i].corners[0].X);
    r.envelopes.push_back(envelopes[i]);
  }
  return r;
}

TEST(SpatialIndexTriangles, BoxFilterKeepsTableOrderAndCountsTouchingBoxes) {
  FakeShape shape(TwoTriangles());
  SpatialIndexMgr* index = new SpatialIndexMgr(&shape);
  struct Case {
    const char* name;
    bool boxed;
    WKSEnvelopeZ box;  // XMin, YMin, ZMin, XMax, YMax, ZMax
    std::vector<double> firstX;
  };
  const std::vector<Case> cases = {
      {"no box", false, {}, {0, 5}},
      {"around both", true, {-1, -1, -1, 10, 10, 10}, {0, 5}},
      {"the upper one", true, {5.5, 5.5, 5.5, 7, 7, 7}, {5}},
      {"touching the lower one at its face x = 1", true, {1, 0, 0, 2, 1, 0}, {0}},
      {"touching the upper one's top", true, {5, 5, 6, 6, 6, 7}, {5}},
      {"beside both in x and y", true, {2, 2, -1, 4, 4, 10}, {}},
      // The lower triangle lies in z = 0 only.
      {"over the lower one", true, {0, 0, 0.1, 1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    Result r = Query(*index, c.boxed ? &c.box : nullptr);
    EXPECT_EQ(r.hr, S_OK) << c.name;
    EXPECT_EQ(r.firstX, c.firstX) << c.name;
  }
  Result all = Query(*index, nullptr);
  ASSERT_EQ(all.envelopes.size(), 2u);
  const WKSEnvelopeZ& e = all.envelopes[1];
  EXPECT_EQ(std::vector<double>({e.XMin, e.YMin, e.ZMin, e.XMax, e.YMax, e.ZMax}),
            std::vector<double>({5, 5, 5, 6, 6, 6}));
  // Every query read the one table.
  EXPECT_EQ(shape.exports, 1);
  index->Release();
}

TEST(SpatialIndexTriangles, OptionalOutValuesAndTheNullTriangleArray) {
  FakeShape shape(TwoTriangles());
  SpatialIndexMgr* index = new SpatialIndexMgr(&shape);
  // Null triangles fail after the table is built.
  EXPECT_EQ(index->Query(nullptr, nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(shape.exports, 1);
  WKSTriangleZ* triangles = nullptr;
  EXPECT_EQ(index->Query(nullptr, nullptr, &triangles, nullptr), S_OK);
  ASSERT_NE(triangles, nullptr);
  EXPECT_EQ(triangles[1].corners[2].Z, 6.0);
  delete[] triangles;
  index->Release();
}

TEST(SpatialIndexTriangles, FailedExportsBuildNothingAndAreTriedAgain) {
  FakeShape shape(TwoTriangles());
  shape.failures = 1;
  SpatialIndexMgr* index = new SpatialIndexMgr(&shape);
  EXPECT_EQ(Query(*index, nullptr).hr, E_FAIL);
  EXPECT_EQ(Query(*index, nullptr).firstX, (std::vector<double>{0, 5}));
  EXPECT_EQ(shape.exports, 2);
  index->Release();

  // A count the buffer does not hold is not read.
  FakeShape lying(TwoTriangles());
  lying.extraCount = 1;
  index = new SpatialIndexMgr(&lying);
  EXPECT_EQ(Query(*index, nullptr).hr, E_UNEXPECTED);
  lying.extraCount = 0;
  EXPECT_EQ(Query(*index, nullptr).firstX, (std::vector<double>{0, 5}));
  index->Release();
}

TEST(SpatialIndexTriangles, ShapeWithoutTrianglesGivesEmptyArrays) {
  FakeShape shape({});
  SpatialIndexMgr* index = new SpatialIndexMgr(&shape);
  const WKSEnvelopeZ box{-1, -1, -1, 1, 1, 1};
  for (const WKSEnvelopeZ* b : {static_cast<const WKSEnvelopeZ*>(nullptr), &box}) {
    Result r = Query(*index, b);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_TRUE(r.firstX.empty());
  }
  EXPECT_EQ(shape.exports, 1);
  index->Release();
}

TEST(SpatialIndexTriangles, TopologyCacheOfAShapeWithoutGeometryIsNull) {
  FakeShape shape(TwoTriangles());
  SpatialIndexMgr* index = new SpatialIndexMgr(&shape);
  EXPECT_EQ(index->GetTopologyCache(), 0);
  EXPECT_EQ(index->GetTopologyCache(), 0);
  index->Release();
}

}  // namespace
