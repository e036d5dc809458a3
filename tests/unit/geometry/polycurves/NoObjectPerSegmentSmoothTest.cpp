// Smoothing a long part of line records into Bezier curves: what it makes and allocates for a
// part of 10^5 vertices. The lines become curve records and take their tangents on their
// values, so the figures stay flat however long the part: a few objects and allocations for the
// whole operation, none per segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/polycurves/Path.h"
#include "support/ObjectCounts.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/polycurve.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_SmoothVertices = 100000;
constexpr uint64_t c_SmoothMostObjects = 8;
constexpr uint64_t c_SmoothMostAllocations = 64;

// A zigzag with Zs and Ms: a corner every tenth vertex and the vertices between 0.001 off the
// straight line between corners, so that generalizing keeps the corners only. With repeatEvery,
// every such vertex repeats the one before it (a line without length).
ComPtr<IPath> SmoothWavePath(KOVA::Path** impl, LONG repeatEvery = 0) {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  for (LONG i = 0; i < c_SmoothVertices; ++i) {
    const LONG k = i / 10;
    const double corner = (k % 2 ? -1.0 : 1.0) * (1 + ((k * 7919) % 101) / 50.0);
    const double next = ((k + 1) % 2 ? -1.0 : 1.0) * (1 + (((k + 1) * 7919) % 101) / 50.0);
    const double off = i % 10 == 0 ? 0.0 : (i % 2 ? 0.001 : -0.001);
    points.push_back({1.0 * i, corner + (i % 10) / 10.0 * (next - corner) + off});
    if (repeatEvery && i % repeatEvery == repeatEvery - 1) points.back() = points[points.size() - 2];
    zs.push_back(0.001 * i);
    ms.push_back(0.5 * i);
  }
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> held;
  held.Attach(static_cast<IPath*>(path));
  EXPECT_EQ(path->BuildLines(c_SmoothVertices, points.data(), zs.data(), ms.data(), nullptr, 128 | 64, nullptr), S_OK);
  *impl = path;
  return held;
}

struct SmoothCounted {
  HRESULT hr;
  uint64_t objects, allocations;
};

SmoothCounted SmoothCount(const std::function<HRESULT()>& op) {
  vxtest::CountObjects objects;
  vxtest::CountAllocations allocations;
  const HRESULT hr = op();
  return {hr, objects.MadeCount(), allocations.Calls()};
}

bool SmoothIsBezier(KOVA::Path* path, LONG i) {
  kovaGeometryType type = kovaGeometryNull;
  path->SegmentAt(i)->get_GeometryType(&type);
  return type == kovaGeometryBezier3Curve;
}

class NoObjectPerSegmentSmooth : public vxtest::kernel::KernelTest {};

SmoothCounted SmoothLongPart(KOVA::Path** impl, ComPtr<IPath>* held) {
  *held = SmoothWavePath(impl);
  const SmoothCounted c = SmoothCount([&] { return (*held)->Smooth(0.01); });
  EXPECT_EQ(c.hr, S_OK);
  const LONG corners = (c_SmoothVertices - 1) / 10 + 1;
  EXPECT_EQ((*impl)->SegmentCount(), corners);
  for (LONG i : {LONG{0}, corners / 2, corners - 1}) EXPECT_TRUE(SmoothIsBezier(*impl, i)) << i;
  return c;
}

TEST_F(NoObjectPerSegmentSmooth, SmoothingALongPartCurvesEverySegment) {
  SetTolerance(0.001);
  KOVA::Path* path = nullptr;
  ComPtr<IPath> held;
  const SmoothCounted c = SmoothLongPart(&path, &held);
  RecordProperty("objects", static_cast<int>(c.objects));
  RecordProperty("allocations", static_cast<int>(c.allocations));
  std::printf("Smooth over %ld vertices: %llu objects, %llu allocations\n", static_cast<long>(c_SmoothVertices),
              static_cast<unsigned long long>(c.objects), static_cast<unsigned long long>(c.allocations));
}

TEST_F(NoObjectPerSegmentSmooth, SmoothingALongPartMakesNoObjectPerSegment) {
  SetTolerance(0.001);
  KOVA::Path* path = nullptr;
  ComPtr<IPath> held;
  const SmoothCounted c = SmoothLongPart(&path, &held);
  EXPECT_LE(c.objects, c_SmoothMostObjects) << "objects made";
  EXPECT_LE(c.allocations, c_SmoothMostAllocations) << "allocations";
}

// Without an offset only the lines without length go, from the records in one edit, and every
// other line becomes a curve record.
TEST_F(NoObjectPerSegmentSmooth, SmoothingWithoutAnOffsetMakesNoObjectPerSegment) {
  SetTolerance(0.001);
  constexpr LONG repeatEvery = 1000;
  KOVA::Path* path = nullptr;
  ComPtr<IPath> held = SmoothWavePath(&path, repeatEvery);
  const SmoothCounted c = SmoothCount([&] { return held->Smooth(0); });
  EXPECT_EQ(c.hr, S_OK);
  const LONG kept = c_SmoothVertices - 1 - c_SmoothVertices / repeatEvery;
  EXPECT_EQ(path->SegmentCount(), kept);
  for (LONG i : {LONG{0}, kept / 2, kept - 1}) EXPECT_TRUE(SmoothIsBezier(path, i)) << i;
  EXPECT_LE(c.objects, c_SmoothMostObjects) << "objects made";
  EXPECT_LE(c.allocations, c_SmoothMostAllocations) << "allocations";
}

}  // namespace
