// A shape buffer's header box comes with the bytes: an untrusted import measures its own, so a
// box that does not hold the points cannot steer the default grid, box filters or indexes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

class UntrustedShapeBox : public VexaClient {};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
void PutD(std::vector<uint8_t>& b, double v) {
  const size_t at = b.size();
  b.resize(at + 8);
  std::memcpy(b.data() + at, &v, 8);
}

// A polyline (type 3) of one part through the points, its box as given.
std::vector<uint8_t> Polyline(const std::vector<WKSPoint>& points, const WKSEnvelope& box) {
  std::vector<uint8_t> b;
  Put32(b, 3);
  PutD(b, box.XMin);
  PutD(b, box.YMin);
  PutD(b, box.XMax);
  PutD(b, box.YMax);
  Put32(b, 1);
  Put32(b, static_cast<uint32_t>(points.size()));
  Put32(b, 0);
  for (const WKSPoint& p : points) {
    PutD(b, p.X);
    PutD(b, p.Y);
  }
  return b;
}

TEST_F(UntrustedShapeBox, AnUntrustedImportMeasuresItsBox) {
  const std::vector<WKSPoint> points = {{10, 0}, {0, 2.8e15}, {71693.5, 22}};
  const WKSEnvelope lie{-10, -10, 20, 21};
  struct Case {
    const char* what;
    bool trusted;
    WKSEnvelope want;
  } cases[] = {
      {"untrusted: the points' extent", false, {0, 0, 71693.5, 2.8e15}},
      {"trusted: the header's box, as the caller vouches for it", true, lie},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Polyline(points, lie);
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    ASSERT_EQ(c.trusted ? shape->ImportFromKOVAShape(&size, bytes.data())
                        : shape->NonTrustedImportFromKOVAShape(&size, bytes.data()),
              S_OK);
    WKSEnvelope box{};
    ASSERT_EQ(As<IGeometry3>(shape.Get())->QueryWKSEnvelope(&box), S_OK);
    EXPECT_EQ(box.XMin, c.want.XMin);
    EXPECT_EQ(box.YMin, c.want.YMin);
    EXPECT_EQ(box.XMax, c.want.XMax);
    EXPECT_EQ(box.YMax, c.want.YMax);
  }
}

}  // namespace
