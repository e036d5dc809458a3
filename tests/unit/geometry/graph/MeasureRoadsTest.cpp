// The measure roads on 10^5 segments in 50 parts: the curve is read once into the graph and its
// Ms written back in place, so an update between its first and last vertex and Ms set from an
// origin make no object and no allocation per segment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/core/Point.h"
#include "geometry/graph/SegmentGraphCom.h"
#include "geometry/polycurves/Polyline.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "vexa/graph.h"

namespace vxtest::graph {
namespace {

using KOVA::ComPtr;
using vxtest::CountAllocations;
using vxtest::CountObjects;

constexpr int c_MeasuredParts = 50;
constexpr int c_SegmentsPerPart = 2000;

// Parts of unit segments in a zigzag row, each starting where the one before ends, M aware with
// every M 0, switched to editing.
class MeasuredRow {
 public:
  MeasuredRow() {
    vxtest::Form f;
    f.type = 23;
    f.m = true;
    int x = 0;
    for (int p = 0; p < c_MeasuredParts; ++p) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (int i = 0; i <= c_SegmentsPerPart; ++i, ++x) {
        f.xy.push_back(x);
        f.xy.push_back((x % 2) * 0.75);
        f.ms.push_back(0);
      }
      --x;
    }
    f.box[2] = x;
    f.box[3] = 0.75;
    std::vector<unsigned char> bytes = vxtest::Build(f);
    auto* poly = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
    m_poly.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(poly)));
    ComPtr<IKOVAShape2> shape;
    EXPECT_EQ(shape.QueryFrom(m_poly.Get()), S_OK);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    EXPECT_EQ(m_curve.QueryFrom(m_poly.Get()), S_OK);  // the switch to editing
  }
  IPolycurve* Curve() const { return m_curve.Get(); }
  // The Ms at the curve's first and last vertex.
  std::pair<double, double> FirstLast() const {
    ComPtr<IMSegmentation3> ms;
    EXPECT_EQ(ms.QueryFrom(m_poly.Get()), S_OK);
    double first = NAN, last = NAN;
    EXPECT_EQ(ms->QueryFirstLastM(&first, &last), S_OK);
    return {first, last};
  }

 private:
  ComPtr<IGeometry> m_poly;
  ComPtr<IPolycurve> m_curve;
};

TEST(MeasureRoads, MakeNoObjectAndNoAllocationPerSegment) {
  constexpr double length = c_MeasuredParts * c_SegmentsPerPart * 1.25;  // each zigzag step
  ComPtr<ISegmentGraphOperations> roads;
  roads.Attach(static_cast<ISegmentGraphOperations*>(new KOVA::SegmentGraphCom(nullptr)));
  ComPtr<IPoint> origin;
  origin.Attach(static_cast<IPoint*>(new KOVA::Point(-1.0, 0.0, nullptr)));
  struct Case {
    const char* name;
    bool update;
  };
  for (const Case& c : {Case{"update", true}, Case{"from an origin", false}}) {
    SCOPED_TRACE(c.name);
    MeasuredRow row;
    CountObjects objects;
    CountAllocations allocations;
    const HRESULT hr = c.update ? roads->UpdateMs(row.Curve(), VARIANT_TRUE, 0, 0, c_MeasuredParts - 1,
                                                  c_SegmentsPerPart, 0, 100, 7, VARIANT_FALSE)
                                : roads->SetMs(row.Curve(), origin.Get(), 2, 5, VARIANT_FALSE, VARIANT_FALSE);
    ASSERT_EQ(hr, S_OK);
    // The tolerance scope's look at the curve's M range takes about one a part; nothing is
    // made for a segment.
    EXPECT_LE(objects.MadeCount(), c_MeasuredParts + 8u);
    // The graph's pools and arena chunks, its lists' node batches (one for a hundred edges), the
    // operator's tables by part: far below one for each of the 10^5 segments.
    EXPECT_LE(allocations.Calls(), 2000u);
    const auto [first, last] = row.FirstLast();
    EXPECT_DOUBLE_EQ(first, c.update ? 0 : 5);
    EXPECT_NEAR(last, c.update ? 100 : 5 + 2 * length, 1e-6 * length);
  }
}

}  // namespace
}  // namespace vxtest::graph
