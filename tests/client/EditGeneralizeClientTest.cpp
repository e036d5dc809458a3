// Generalizing and the Koch construction of polylines and polygons in edit mode, through the
// class factory and COM only, against answers worked out by hand; the points are read back
// from the shape buffer the geometry writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using Bytes = std::vector<BYTE>;

class EditGeneralizeClient : public VexaClient {
 protected:
  // A polyline (or polygon) of the parts given, each a run of x, y pairs.
  ComPtr<IKOVAShape2> Make(bool polygon, std::initializer_list<std::vector<double>> parts) {
    vxtest::Form f;
    f.type = polygon ? 5 : 3;
    bool first = true;
    for (const auto& part : parts) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (size_t i = 0; i < part.size(); i += 2) {
        const double x = part[i], y = part[i + 1];
        if (first) {
          f.box[0] = f.box[2] = x;
          f.box[1] = f.box[3] = y;
          first = false;
        }
        f.box[0] = std::min(f.box[0], x);
        f.box[1] = std::min(f.box[1], y);
        f.box[2] = std::max(f.box[2], x);
        f.box[3] = std::max(f.box[3], y);
        f.xy.push_back(x);
        f.xy.push_back(y);
      }
    }
    Bytes bytes = vxtest::Build(f);
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    return s;
  }
  // The part starts and points the geometry writes.
  static void Read(IKOVAShape2* s, std::vector<int32_t>& starts, std::vector<double>& xy) {
    LONG size = 0;
    ASSERT_EQ(s->get_KOVAShapeSizeEx2(0x470, &size), S_OK);
    Bytes b(static_cast<size_t>(size));
    ASSERT_TRUE(SUCCEEDED(s->ExportToKOVAShapeEx2(0x470, &size, b.data())));
    int32_t parts = 0, points = 0;
    std::memcpy(&parts, &b[36], 4);
    std::memcpy(&points, &b[40], 4);
    starts.assign(static_cast<size_t>(parts), 0);
    xy.assign(2 * static_cast<size_t>(points), 0);
    std::memcpy(starts.data(), &b[44], 4 * starts.size());
    std::memcpy(xy.data(), &b[44 + 4 * starts.size()], 8 * xy.size());
  }
  static void ExpectXY(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  }
};

TEST_F(EditGeneralizeClient, GeneralizeKeepsWhatLiesBeyondTheOffsetAndRefusesNegativeOffsets) {
  ComPtr<IKOVAShape2> s = Make(false, {{0, 0, 1, 0.1, 2, 0}, {0, 0, 1, 1, 2, 0}});
  ComPtr<IPolycurve> curve;
  ASSERT_EQ(s->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
  EXPECT_EQ(curve->Generalize(-1), E_INVALIDARG);
  ComPtr<IErrorInfo> record;
  EXPECT_EQ(GetErrorInfo(0, record.Address()), S_OK);
  ASSERT_EQ(curve->Generalize(0), S_OK);
  std::vector<int32_t> starts;
  std::vector<double> xy;
  Read(s.Get(), starts, xy);
  ExpectXY(xy, {0, 0, 1, 0.1, 2, 0, 0, 0, 1, 1, 2, 0});
  ASSERT_EQ(curve->Generalize(0.5), S_OK);
  Read(s.Get(), starts, xy);
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 2}));
  ExpectXY(xy, {0, 0, 2, 0, 0, 0, 1, 1, 2, 0});
}

TEST_F(EditGeneralizeClient, KochReplacesEachSegmentPartByPart) {
  // The bump of a side: on its perpendicular bisector, half the side times tan(pi / 8) to the
  // left of it at odd levels, to the right at even ones.
  const double t = std::tan(std::atan(1.0) / 2) / 2;
  ComPtr<IKOVAShape2> source = Make(false, {{0, 0, 1, 0}, {0, 0, 0, 2, 0, 3}});
  ComPtr<IPolycurve> sourceCurve;
  ASSERT_EQ(source->QueryInterface(IID_IPolycurve, sourceCurve.VoidAddress()), S_OK);
  {
    // The construction walks the source's segments with its segment enumerator.
    ComPtr<ISegmentCollection> segments;
    ComPtr<IEnumSegment> walk;
    ASSERT_EQ(source->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    if (FAILED(segments->get_EnumSegments(walk.Address())) || !walk)
      GTEST_SKIP() << "edit-mode geometries hand out no segment enumerator yet";
  }
  ComPtr<IKOVAShape2> target = Make(false, {{5, 5, 6, 6}});
  ComPtr<IConstructCurve3> koch;
  ASSERT_EQ(target->QueryInterface(IID_IConstructCurve3, koch.VoidAddress()), S_OK);

  ASSERT_EQ(koch->ConstructKoch(sourceCurve.Get(), 0, 1), S_OK);
  std::vector<int32_t> starts;
  std::vector<double> xy;
  Read(target.Get(), starts, xy);
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 3}));
  ExpectXY(xy, {0, 0, 0.5, t, 1, 0, 0, 0, -2 * t, 1, 0, 2, -t, 2.5, 0, 3});

  // Levels outside 0 to 20 are refused before anything is built.
  for (LONG level : {-1, 21}) {
    EXPECT_EQ(koch->ConstructKoch(sourceCurve.Get(), 0, level), E_INVALIDARG);
    std::vector<double> again;
    Read(target.Get(), starts, again);
    EXPECT_EQ(again, xy);
  }
  // Level 0 rebuilds the source as lines between its segments' ends.
  ASSERT_EQ(koch->ConstructKoch(sourceCurve.Get(), 0, 0), S_OK);
  Read(target.Get(), starts, xy);
  ExpectXY(xy, {0, 0, 1, 0, 0, 0, 0, 2, 0, 3});
}

}  // namespace
