// The bridge to the shape library: status codes as result codes, and a geometry into a
// record on the right grid with its shape buffer intact.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/core/QDXWrap.h"
#include "geometry/polycurves/Polygon.h"
#include "../polycurves/PolygonFromShape.h"
#include "support/FakeSpatialReference.h"
#include "support/PolyShapeBytes.h"

using namespace KOVA;

namespace {

TEST(QDXWrap, StatusCodesMapToResultCodes) {
  struct Case {
    LONG code;
    HRESULT hr;
  };
  // Five codes have a result of their own. -2001, -2030 and -2048 share the kernel failure, while
  // -2000 and -2050, just outside them, fall to the general one. So does 0, which is not turned
  // into S_OK: a caller must test for success before mapping.
  const Case cases[] = {
      {-2049, VX_E_SHAPE_KERNEL_INPUT},  {-2021, VX_E_SNAP_REFUSED},         {-2018, VX_E_SHAPE_KERNEL_REFUSED},
      {-2015, VX_E_GRID_TOO_SMALL},      {-2012, VX_E_POINT_LIMIT},          {-2001, VX_E_KERNEL_FAILURE},
      {-2048, VX_E_KERNEL_FAILURE},      {-2030, VX_E_KERNEL_FAILURE},       {-2000, VX_E_SHAPE_KERNEL_FAILED},
      {-2050, VX_E_SHAPE_KERNEL_FAILED}, {0, VX_E_SHAPE_KERNEL_FAILED},      {7, VX_E_SHAPE_KERNEL_FAILED},
  };
  for (const Case& c : cases) EXPECT_EQ(g_ErrorQDXToOB(c.code), c.hr) << c.code;
}

struct RecordDeleter {
  void operator()(_HxShapeRecord* r) const { HxShapeFree(r); }
};

IGeometry* ReadPolygon(const vxtest::Form& f) { return vxtest::polycurves::ReadPolygon<IGeometry>(f, IID_IGeometry); }

// A square from (10, 20) to (20, 30) as one ring. The first point is repeated at the end, which is
// why the record is later expected to hold five points.
vxtest::Form Square() {
  vxtest::Form f;
  f.type = 5;
  f.parts = {0};
  f.box[0] = 10;
  f.box[1] = 20;
  f.box[2] = 20;
  f.box[3] = 30;
  f.xy = {10, 20, 10, 30, 20, 30, 20, 20, 10, 20};
  return f;
}

// A spatial reference whose precision is a grid the test owns.
class GridReference : public FakeSpatialReference {
 public:
  // Lent as a bare pointer and not freed here, so whoever made the grid must keep it alive while
  // this reference is in use.
  _HxCoordRefRecord* grid = nullptr;
  HRESULT get_PrecisionImpl(LONG_PTR* impl) override {
    *impl = reinterpret_cast<LONG_PTR>(grid);
    // Without a grid the call fails, and the out-value is null.
    return grid ? S_OK : E_FAIL;
  }
};

TEST(QDXWrap, GeometryWithoutReferenceGoesOnAPrivateGridOverItsExtent) {
  IGeometry* g = ReadPolygon(Square());
  _HxShapeRecord* raw = nullptr;
  ASSERT_EQ(g_ExportOBToQDX(g, 124, &raw, nullptr, 2.5), HX_SHAPE_OK);
  // Takes ownership at once, so the record is freed even when an ASSERT below leaves the test
  // early; raw stays usable as a plain view of it.
  std::unique_ptr<_HxShapeRecord, RecordDeleter> record(raw);
  _HxCoordRefRecord* grid = nullptr;
  ASSERT_EQ(HxCoordRefCreate(&grid), HX_OK);
  ASSERT_EQ(HxShapeGetCoordRef(raw, grid), HX_SHAPE_OK);
  int bits = 0;
  double fx = 0, fy = 0, units = 0;
  HxCoordRefGetPrecision(grid, &bits);
  HxCoordRefGetXY(grid, &fx, &fy, &units);
  EXPECT_EQ(bits, 64);
  // The extent starts at (10, 20) and is grown by the 2.5 passed to the export: 10 - 2.5 = 7.5 and
  // 20 - 2.5 = 17.5.
  EXPECT_EQ(fx, 7.5);
  EXPECT_EQ(fy, 17.5);
  // The far corner of the grown extent lies inside the grid.
  WKSPoint corner{22.5, 32.5};
  EXPECT_EQ(HxCoordRefSnapPointArray(grid, &corner, nullptr, nullptr, 1), HX_OK);
  HxCoordRefFree(grid);
  int32_t type = 0, points = 0;
  HxShapeGetType(raw, &type);
  HxShapeGetNumPoints(raw, 0, 0, &points);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(points, 5);
  // Flags 124 leave the figure only: the record holds what the geometry writes under them.
  LONG size = 0;
  ComPtr<IKOVAShape2> shape;
  ASSERT_EQ(shape.QueryFrom(g), S_OK);
  shape->get_KOVAShapeSizeEx2(124, &size);
  // The size is asked for first and the buffer made to fit, here and for the record below.
  // Comparing whole vectors checks the length as well as the bytes.
  std::vector<BYTE> expected(static_cast<size_t>(size));
  shape->ExportToKOVAShapeEx2(124, &size, expected.data());
  int32_t recordSize = 0;
  HxShapeGetBinarySize(raw, &recordSize);
  std::vector<BYTE> got(static_cast<size_t>(recordSize));
  HxShapeToBinary(raw, recordSize, nullptr, got.data());
  EXPECT_EQ(got, expected);
  g->Release();
}

TEST(QDXWrap, GivenOrOwnReferenceLendsItsGrid) {
  _HxCoordRefRecord* grid = nullptr;
  ASSERT_EQ(HxCoordRefCreate(&grid), HX_OK);
  ASSERT_EQ(HxCoordRefSetXY(grid, -100, -100, 1000), HX_OK);
  auto* sr = new GridReference;
  sr->grid = grid;
  IGeometry* g = ReadPolygon(Square());
  // First the reference is passed as an argument, then it is set on the geometry and null is
  // passed. The order matters: once set, it stays on the geometry and the first case could no
  // longer be told apart.
  for (bool own : {false, true}) {
    if (own) {
      ASSERT_EQ(g->putref_SpatialReference(sr), S_OK);
    }
    _HxShapeRecord* raw = nullptr;
    ASSERT_EQ(g_ExportOBToQDX(g, 124, &raw, own ? nullptr : sr, 0.0), HX_SHAPE_OK);
    _HxCoordRefRecord* copy = nullptr;
    HxCoordRefCreate(&copy);
    HxShapeGetCoordRef(raw, copy);
    EXPECT_TRUE(HxCoordRefIsEqual(copy, grid)) << own;
    HxCoordRefFree(copy);
    HxShapeFree(raw);
  }
  g->Release();
  static_cast<ISpatialReference2*>(sr)->Release();
  // Freed last, because sr hands out this very pointer and the geometry was given sr.
  HxCoordRefFree(grid);
}

TEST(QDXWrap, RefusalsHandOutNoRecord) {
  // Starts as a non-null address that is never followed, so the null check shows that the refusal
  // cleared it.
  _HxShapeRecord* raw = reinterpret_cast<_HxShapeRecord*>(&raw);
  EXPECT_EQ(g_ExportOBToQDX(nullptr, 124, &raw, nullptr, 0), HX_SHAPE_E_NULL);
  EXPECT_EQ(raw, nullptr);
  IGeometry* g = ReadPolygon(Square());
  EXPECT_EQ(g_ExportOBToQDX(g, 124, nullptr, nullptr, 0), HX_SHAPE_E_NULL);
  // Export flags the geometry refuses: the record exists and is the caller's to free.
  EXPECT_NE(g_ExportOBToQDX(g, 0x10000, &raw, nullptr, 0), HX_SHAPE_OK);
  // Needed although the export failed: skipping the free on a bad status would leak the record.
  HxShapeFree(raw);
  g->Release();
}

}  // namespace
