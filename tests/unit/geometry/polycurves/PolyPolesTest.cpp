// The two facade queries the projection asks of the vertices: the pole neighbours given the
// pole's latitude, in shape and edit mode alike, and the widest and highest segment, where a
// curve counts by its envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PathCoreFixture.h"
#include "PolyFacadeFixture.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace {

using vxtest::polycurves::FacadeBuffer;
using vxtest::polycurves::Held;

// A shape-mode polyline of the given parts, each vertex i at x = i.
FacadeBuffer Parts(const std::vector<std::vector<double>>& ys) {
  FacadeBuffer b;
  b.parts.clear();
  int x = 0;
  for (const auto& part : ys) {
    b.parts.push_back(static_cast<int32_t>(b.points.size()));
    for (double y : part) b.points.push_back({static_cast<double>(x++), y});
  }
  return b;
}

std::vector<WKSPoint> PointsOf(KOVA::PolyBase* g) {
  LONG n = 0;
  g->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n > 0) {
    EXPECT_EQ(g->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

struct PoleCase {
  const char* name;
  std::vector<std::vector<double>> ys;
  unsigned mask;
  std::vector<double> expected;
};

TEST(PolyPoles, NeighboursOfTheFirstVertexAtEachPoleTakeItsLatitude) {
  const std::vector<double> line{10, 20, 90, 30, 40, -90, 50, 60};
  const PoleCase cases[] = {
      {"both poles", {line}, 3, {10, 90, 90, 90, -90, -90, -90, 60}},
      {"north only", {line}, 1, {10, 90, 90, 90, 40, -90, 50, 60}},
      {"south only", {line}, 2, {10, 20, 90, 30, -90, -90, -90, 60}},
      {"no pole asked", {line}, 0, line},
      // Only the first vertex at a pole counts; the second one's neighbours stay.
      {"first of two", {{0, 90, 1, 2, 90, 3}}, 1, {90, 90, 90, 2, 90, 3}},
      // The part's last vertex precedes its first.
      {"cyclic in its part", {{0, 1, 2}, {90, 5, 6}}, 1, {0, 1, 2, 90, 90, 90}},
      // Within 1e-8 of the latitude is at the pole; 1e-5 away is not.
      {"near enough", {{0, 90 - 1e-7, 0}}, 1, {90 - 1e-7, 90 - 1e-7, 90 - 1e-7}},
      {"too far", {{0, 90 - 1e-5, 0}}, 1, {0, 90 - 1e-5, 0}},
  };
  for (const PoleCase& c : cases) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (edit ? " (edit)" : " (shape)"));
      Held<KOVA::Polyline> g(Parts(c.ys));
      if (edit) {
        ASSERT_EQ(g->SwitchRepresentation(), S_OK);
      }
      g->AdjustPoleNeighbors(c.mask, 90);
      const std::vector<WKSPoint> got = PointsOf(g.g);
      ASSERT_EQ(got.size(), c.expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].X, static_cast<double>(i)) << i;
        EXPECT_EQ(got[i].Y, c.expected[i]) << i;
      }
      EXPECT_EQ(g.InShapeMode(), !edit);
    }
  }
}

TEST(PolyPoles, AnAttachedBufferIsNeverWritten) {
  // A caller's buffer: type, box, counts, one part start, three points (the middle one at the
  // north pole), the points on a double's alignment.
  alignas(8) BYTE bytes[48 + 3 * sizeof(WKSPoint)] = {};
  const int32_t head[] = {kovaShapePolyline};
  const double box[] = {0, 0, 2, 90};
  const int32_t counts[] = {1, 3, 0};
  const WKSPoint points[] = {{0, 0}, {1, 90}, {2, 0}};
  std::memcpy(bytes, head, 4);
  std::memcpy(bytes + 4, box, 32);
  std::memcpy(bytes + 36, counts, 12);
  std::memcpy(bytes + 48, points, sizeof points);
  Held<KOVA::Polyline> g;
  LONG size = sizeof bytes;
  ASSERT_EQ(static_cast<IKOVAShape*>(static_cast<IKOVAShape2*>(g.g))->AttachToKOVAShape(&size, bytes), S_OK);
  g->AdjustPoleNeighbors(1, 90);
  WKSPoint first{};
  std::memcpy(&first, bytes + 48, sizeof first);
  EXPECT_EQ(first.Y, 0);
  EXPECT_EQ(PointsOf(g.g)[0].Y, 90);
}

TEST(PolyPoles, SegmentRangeRaisesOnlyWhatIsExceeded) {
  // Two parts: (0,0)-(3,1)-(3,5) and (100,0)-(101,0); the gap between parts is no segment.
  const FacadeBuffer b = [] {
    FacadeBuffer f;
    f.parts = {0, 3};
    f.points = {{0, 0}, {3, 1}, {3, 5}, {100, 0}, {101, 0}};
    return f;
  }();
  struct RangeCase {
    double width, height;
    bool askWidth, askHeight;
    bool raised;
    double newWidth, newHeight;
  };
  const RangeCase cases[] = {
      {2, 5, true, true, true, 3, 5},       // the width is exceeded, the height only reached
      {10, 10, true, true, false, 10, 10},  // nothing exceeds
      {0.5, 0, true, false, true, 3, 0},    // height not asked
      {0, 3.5, false, true, true, 0, 4},    // width not asked
      {0, 0, false, false, false, 0, 0},    // nothing asked
      {NAN, 1, true, true, true, NAN, 4},   // no value exceeds NaN
  };
  for (bool edit : {false, true}) {
    for (const RangeCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << (edit ? "edit " : "shape ") << c.width << " " << c.height);
      Held<KOVA::Polyline> g(b);
      if (edit) {
        ASSERT_EQ(g->SwitchRepresentation(), S_OK);
      }
      double w = c.width, h = c.height;
      EXPECT_EQ(g->MaxSegmentRange(c.askWidth ? &w : nullptr, c.askHeight ? &h : nullptr), c.raised);
      if (std::isnan(c.newWidth)) {
        EXPECT_TRUE(std::isnan(w));
      } else {
        EXPECT_EQ(w, c.newWidth);
      }
      EXPECT_EQ(h, c.newHeight);
    }
  }
}

TEST(PolyPoles, ACurveCountsByItsEnvelope) {
  // A minor counter-clockwise arc from (20, 0) to (0, 0) about (10, -5): its chord is flat, its
  // top at -5 + sqrt(125).
  Held<KOVA::Polyline> g;
  ASSERT_EQ(g->SwitchRepresentation(), S_OK);
  KOVA::EditPolyBase* e = g->m_rep->AsEdit();
  WKSPoint points[2] = {{20, 0}, {0, 0}};
  const std::vector<BYTE> record = vxtest::polycurves::Entry(0, vxtest::polycurves::Record(1, {10, -5}, true, 8 | 16));
  IPath* part = nullptr;
  LONG used = 0;
  ASSERT_EQ(e->CreatePart(2, points, nullptr, nullptr, nullptr, 0, record.data(), record.data() + record.size(),
                          &used, &part),
            S_OK);
  ASSERT_EQ(e->AddGeometry(part, nullptr, nullptr), S_OK);
  part->Release();
  double w = 1, h = 1;
  ASSERT_TRUE(g->MaxSegmentRange(&w, &h));
  EXPECT_NEAR(w, 20, 1e-9);
  EXPECT_NEAR(h, std::sqrt(125.0) - 5, 1e-9);
}

}  // namespace
