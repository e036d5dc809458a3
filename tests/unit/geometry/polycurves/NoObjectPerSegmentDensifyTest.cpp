// Densifying a long part of line records with Z and M, in the plane or in space, keeps it
// records: no line object is made for a piece, and what is allocated does not grow with the
// segments; the pieces' values are the lines' own interpolation.
#include <gtest/gtest.h>

#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "support/ObjectCounts.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/polycurve.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_DenseVertices = 100001;  // 10^5 lines
// What one densification may make and allocate, whatever the part's length.
constexpr uint64_t c_DenseMostObjects = 8;
constexpr uint64_t c_DenseMostAllocations = 64;

class NoObjectPerSegmentDensify : public vxtest::kernel::KernelTest {};

TEST_F(NoObjectPerSegmentDensify, DensifyingALongAwarePartKeepsItRecords) {
  SetTolerance(0.001);
  // Lines 1 long along x, a Z rising by 1 and an M by 2 each.
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  for (LONG i = 0; i < c_DenseVertices; ++i) {
    points.push_back({1.0 * i, (i % 2) * 0.01});
    zs.push_back(1.0 * i);
    ms.push_back(2.0 * i);
  }
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> part;
  part.Attach(static_cast<IPath*>(path));
  ASSERT_EQ(path->BuildLines(c_DenseVertices, points.data(), zs.data(), ms.data(), nullptr, 128 | 64, nullptr), S_OK);
  auto* polyline = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometryCollection> parts;
  parts.Attach(static_cast<IGeometryCollection*>(polyline));
  ComPtr<IZAware> z;
  ComPtr<IMAware> m;
  ASSERT_EQ(z.QueryFrom(parts.Get()), S_OK);
  ASSERT_EQ(m.QueryFrom(parts.Get()), S_OK);
  ASSERT_EQ(z->put_ZAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(m->put_MAware(VARIANT_TRUE), S_OK);
  ComPtr<IGeometry> asGeometry;
  ASSERT_EQ(asGeometry.QueryFrom(part.Get()), S_OK);
  ASSERT_EQ(parts->AddGeometry(asGeometry.Get(), nullptr, nullptr), S_OK);
  part.Reset();
  ComPtr<IPolycurve> curve;
  ASSERT_EQ(curve.QueryFrom(parts.Get()), S_OK);
  ComPtr<IClone> original;
  ASSERT_EQ(original.QueryFrom(parts.Get()), S_OK);

  {
    // In space each line is 1.414 long: five pieces.
    SCOPED_TRACE("Densify3D");
    ComPtr<IClone> copy;
    ASSERT_EQ(original->Clone(copy.Address()), S_OK);
    ComPtr<IPolycurve3D> inSpace;
    ASSERT_EQ(inSpace.QueryFrom(copy.Get()), S_OK);
    vxtest::CountObjects made;
    vxtest::CountAllocations allocated;
    ASSERT_EQ(inSpace->Densify3D(0.3, 0), S_OK);
    EXPECT_LE(made.MadeCount(), c_DenseMostObjects) << "objects made";
    EXPECT_LE(allocated.Calls(), c_DenseMostAllocations) << "allocations";
    ComPtr<IPointCollection> points;
    ASSERT_EQ(points.QueryFrom(copy.Get()), S_OK);
    LONG n = 0;
    points->get_PointCount(&n);
    EXPECT_EQ(n, 5 * (c_DenseVertices - 1) + 1);
  }

  uint64_t objects = 0, allocations = 0;
  {
    vxtest::CountObjects made;
    vxtest::CountAllocations allocated;
    // Pieces of at most 0.3: each line in four.
    ASSERT_EQ(curve->Densify(0.3, 0), S_OK);
    objects = made.MadeCount();
    allocations = allocated.Calls();
  }
  EXPECT_LE(objects, c_DenseMostObjects) << "objects made";
  EXPECT_LE(allocations, c_DenseMostAllocations) << "allocations";

  HRESULT switched = E_FAIL;
  KOVA::EditPolyBase* edit = polyline->EditRep(&switched);
  ASSERT_TRUE(edit);
  ASSERT_EQ(edit->PartCount(), 1);
  ASSERT_TRUE(edit->PartImpl(0));
  const KOVA::PolyCore::PartStore& store = edit->PartImpl(0)->Store();
  EXPECT_TRUE(store.Specials().empty()) << "a slot holds an object";
  const size_t pieces = 4 * static_cast<size_t>(c_DenseVertices - 1);
  ASSERT_EQ(store.Count(), pieces);
  ASSERT_TRUE(store.Zs() && store.Ms());
  EXPECT_FALSE(store.Ids());
  // Line 7's pieces: the line's ends at the ends, the steps summed between.
  const size_t first = 4 * 7;
  const double* pz = store.Zs() + 2 * first;
  const double* pm = store.Ms() + 2 * first;
  const double step = 1.0 / 4, b2 = step + step, b3 = b2 + step;
  const double wantZ[8] = {7, 7 + step, 7 + step, 7 + b2, 7 + b2, 7 + b3, 7 + b3, 8};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(pz[k], wantZ[k]) << k;
    EXPECT_EQ(pm[k], 2 * wantZ[k]) << k;
  }
}

}  // namespace
