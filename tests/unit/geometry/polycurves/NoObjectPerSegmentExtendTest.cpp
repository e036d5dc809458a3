// Extending a short polyline to a target of 10^5 segments reads the target's lines as values,
// in shape mode and switched: a segment object per target segment (or a copy of each) would
// show 10^5 objects and as many allocations.
#include <gtest/gtest.h>

#include <vector>

#include "client/AllocationHooks.h"
#include "SameAnswerFixture.h"
#include "support/ObjectCounts.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Form;
using vxtest::polycurves::Geometry;

constexpr int c_ZigzagLines = 100000;

// A zigzag between y = 0 and y = 1 from x = 0 to x = c_ZigzagLines; a polygon's ring closes
// over it at y = 10, clockwise.
Form Zigzag(bool polygon) {
  Form f = vxtest::polycurves::Shape(polygon, {0}, {});
  if (polygon) f.xy = {0, 0, 0, 10, c_ZigzagLines, 10};
  for (int i = 0; i <= c_ZigzagLines; ++i) {
    const int x = polygon ? c_ZigzagLines - i : i;
    f.xy.push_back(x);
    f.xy.push_back(x % 2 ? 1.0 : 0.0);
  }
  return vxtest::polycurves::WithOwnBox(f);
}

TEST(NoObjectPerSegmentExtend, TheTargetIsReadAsRecords) {
  // A vertical line at x = 50000.5 from y = 4 to y = 6: down it reaches the zigzag at
  // y = 0.5, up the polygon's top at y = 10.
  const Form line = vxtest::polycurves::WithOwnBox(vxtest::polycurves::Shape(false, {0}, {50000.5, 6, 50000.5, 4}));
  for (bool polygon : {false, true}) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(polygon ? "polygon" : "polyline") + (edit ? " switched" : " switched by the query for its curve face"));
      Geometry target(polygon, Zigzag(polygon), edit);
      Geometry source(false, line, false);
      Geometry result(false);
      ComPtr<IConstructCurve3> construct = result.Face<IConstructCurve3>();
      ComPtr<ICurve> from = source.Face<ICurve>(), to = target.Face<ICurve>();
      VARIANT_BOOL performed = VARIANT_FALSE;
      ComPtr<IEnumSegment> added;
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      ASSERT_EQ(construct->ConstructExtendedEx(from.Get(), to.Get(), 0, &performed, added.Address()), S_OK);
      EXPECT_LE(objects.MadeCount(), 32u);
      EXPECT_LE(allocations.Calls(), 160u);
      EXPECT_TRUE(performed);
      ComPtr<IPointCollection> points = result.Face<IPointCollection>();
      LONG n = 0;
      points->get_PointCount(&n);
      std::vector<WKSPoint> xy(static_cast<size_t>(n));
      points->QueryWKSPoints(0, n, xy.data());
      const std::vector<WKSPoint> want =
          polygon ? std::vector<WKSPoint>{{50000.5, 10}, {50000.5, 6}, {50000.5, 4}, {50000.5, 0.5}}
                  : std::vector<WKSPoint>{{50000.5, 6}, {50000.5, 4}, {50000.5, 0.5}};
      ASSERT_EQ(xy.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(xy[i].X, want[i].X) << i;
        EXPECT_DOUBLE_EQ(xy[i].Y, want[i].Y) << i;
      }
    }
  }
}

}  // namespace
