// The multipatch's 3D area and volume through COM only: the area's pointer check and its
// answer without triangles, the refusal of a lone inner ring, a closed box either way round,
// and the volume following the buffer.
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

class MultiPatchMeasuresClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> Imported(const MultiPatchLayout& layout) {
    ComPtr<IKOVAShape2> mp;
    EXPECT_EQ(CoCreateInstance(CLSID_MultiPatch, nullptr, CLSCTX_INPROC_SERVER, IID_IKOVAShape2, mp.VoidAddress()),
              S_OK);
    if (layout.parts.empty()) return mp;
    std::vector<uint8_t> bytes = CurrentForm(layout);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return mp;
  }
};

// A box of 2 x 3 x 5: walls as one strip, the caps as outer rings, every face turning inward
// (or, flipped, outward).
MultiPatchLayout Box(bool flipped) {
  const double base[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
  MultiPatchLayout s;
  s.parts.push_back({0, 0});
  for (int i = 0; i <= 4; ++i) {
    const double x = base[i % 4][0], y = base[i % 4][1];
    const double first = flipped ? 5 : 0, second = flipped ? 0 : 5;
    s.xyz.insert(s.xyz.end(), {x, y, first, x, y, second});
  }
  for (double z : {0.0, 5.0}) {
    const bool counterClockwise = (z == 0) != flipped;
    s.parts.push_back({s.Points(), 2});
    for (int k = 0; k <= 4; ++k) {
      const int i = counterClockwise ? k % 4 : (4 - k) % 4;
      s.xyz.insert(s.xyz.end(), {base[i][0], base[i][1], z});
    }
  }
  return s;
}

TEST_F(MultiPatchMeasuresClient, AreaChecksItsPointerAndAnswersZeroWithoutTriangles) {
  ComPtr<IKOVAShape2> empty = Imported({});
  double area = 7;
  EXPECT_EQ(As<IArea3D>(empty)->get_Area3D(nullptr), E_POINTER);
  EXPECT_EQ(As<IArea3D>(empty)->get_Area3D(&area), S_OK);
  EXPECT_EQ(area, 0.0);
  double volume = 7;
  EXPECT_EQ(As<IVolume>(empty)->get_Volume(nullptr), E_POINTER);
  EXPECT_EQ(As<IVolume>(empty)->get_Volume(&volume), S_OK);
  EXPECT_EQ(volume, 0.0);

  MultiPatchLayout lone;
  lone.parts = {{0, 3}};
  lone.xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
  ComPtr<IKOVAShape2> refused = Imported(lone);
  area = 7;
  EXPECT_EQ(As<IArea3D>(refused)->get_Area3D(&area), E_FAIL);
  EXPECT_EQ(area, 7.0);
  EXPECT_EQ(As<IVolume>(refused)->get_Volume(&volume), E_FAIL);
}

TEST_F(MultiPatchMeasuresClient, ClosedBoxEitherWayRound) {
  for (bool flipped : {false, true}) {
    ComPtr<IKOVAShape2> mp = Imported(Box(flipped));
    double area = 0, volume = 0;
    EXPECT_EQ(As<IArea3D>(mp)->get_Area3D(&area), S_OK);
    EXPECT_NEAR(area, 2 * (6 + 10 + 15), 1e-12);
    EXPECT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK);
    EXPECT_NEAR(volume, 30.0, 30e-12) << flipped;
  }
}

TEST_F(MultiPatchMeasuresClient, VolumeFollowsTheBuffer) {
  ComPtr<IKOVAShape2> mp = Imported(Box(false));
  double volume = 0;
  ASSERT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK);
  ASSERT_NEAR(volume, 30.0, 30e-12);
  ASSERT_EQ(As<IZCollection>(mp)->MultiplyZs(2.0), S_OK);
  EXPECT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK);
  EXPECT_NEAR(volume, 60.0, 60e-12);
}

}  // namespace
