// The Bezier fit writes its curves as curve records of the new parts: the same geometry, byte
// for byte, as parts that took one Bezier object each, and no object or allocation per curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EditSplitFixture.h"
#include "client/AllocationHooks.h"
#include "geometry/segments/BezierCurve.h"
#include "kernel/BezierCurveImpl.h"
#include "support/FitInputs.h"
#include "support/ObjectCounts.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;

// Checks a Bezier fit from two sides: its output and its cost. The first test fits each row's
// parts with ApproximateByBeziers, rebuilds them through FitByObjects at the same tolerance, and
// compares the bytes FitShapeBytes exports from the two targets. The second fits one long wave
// while counters run, then sets the objects and allocations counted against the number of curves
// produced.
std::vector<BYTE> FitShapeBytes(const Poly& poly) {
  LONG size = 0;
  EXPECT_EQ(poly->get_KOVAShapeSizeEx2(0, &size), S_OK);
  std::vector<BYTE> out(static_cast<size_t>(size));
  EXPECT_TRUE(SUCCEEDED(poly->ExportToKOVAShapeEx2(0, &size, out.data())));
  out.resize(static_cast<size_t>(size));
  return out;
}

// What the fit built before its curves were records: each part's curves made as objects and
// added one at a time.
void FitByObjects(Poly& target, const std::vector<std::vector<double>>& parts, double tolerance) {
  for (const auto& xy : parts) {
    const LONG n = static_cast<LONG>(xy.size() / 2);
    // A part of one point, such as {3, 3} with its two doubles, gives n = 1 and adds nothing to
    // the target.
    if (n <= 1) continue;
    std::vector<WKSPoint> points(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) points[static_cast<size_t>(i)] = {xy[2 * i], xy[2 * i + 1]};
    std::vector<KOVA::BezierCurveImpl> fitted(static_cast<size_t>(n));
    const LONG k = KOVA::BezierCurveImpl::ConstructApproximation(n, points.data(), tolerance, true, n, fitted.data());
    if (k <= 0) continue;
    ComPtr<IPath> part;
    part.Attach(target->CreatePart());
    ComPtr<ISegmentCollection> segments;
    // A failed ASSERT returns from this helper only, so the calling test still goes on to its own
    // checks.
    ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
    for (LONG i = 0; i < k; ++i) {
      ComPtr<ISegment> curve;
      curve.Attach((new KOVA::BezierCurve(fitted[static_cast<size_t>(i)], nullptr))->AsSegment());
      ASSERT_EQ(segments->AddSegment(curve.Get(), nullptr, nullptr), S_OK);
    }
    ASSERT_EQ(target->AddGeometry(part.Get(), nullptr, nullptr), S_OK);
  }
}

TEST(EditConstructRecords, SameAnswerTheFitIsWhatPartsOfBezierObjectsHeld) {
  struct Row {
    const char* name;
    bool polygon;
    uint8_t awareness;
    std::vector<std::vector<double>> parts;
  };
  const std::vector<Row> rows = {
      {"open polyline", false, 0, {vxtest::Wave(40)}},
      {"polyline aware of Z, M and ID, with a one-point part", false, kZMID, {vxtest::Wave(25), {3, 3}}},
      {"closed polyline", false, 0, {vxtest::Loop(30)}},
      {"polygon", true, 0, {vxtest::Loop(30)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source(row.polygon);
    Fill(source, row.parts, false);
    Poly records(row.polygon), objects(row.polygon);
    // Both targets get the same awareness before any part is added, so a difference in the
    // exported bytes comes from the parts.
    records->m_awareness = objects->m_awareness = row.awareness;
    VARIANT fit = vxtest::R8(0.05);
    ASSERT_EQ(records->ApproximateByBeziers(source.Face(), &fit, nullptr), S_OK);
    FitByObjects(objects, row.parts, 0.05);
    // Two empty targets would export equal bytes and skip the loop below, so the fit must have
    // produced a part.
    ASSERT_GT(records->PartCount(), 0);
    EXPECT_EQ(FitShapeBytes(records), FitShapeBytes(objects));
    // Nothing was made for the curves: every one is a record until asked for.
    for (LONG p = 0; p < records->PartCount(); ++p) {
      const KOVA::PathBase* part = records->PartImpl(p);
      ASSERT_NE(part, nullptr);
      ASSERT_GT(part->SegmentCount(), 0);
      for (const KOVA::PolyCore::Special& s : part->Store().Specials()) EXPECT_FALSE(s.Live());
    }
  }
}

TEST(EditConstructRecords, NoObjectPerSegmentTheFitOfALongPart) {
  std::vector<double> wave;
  // x runs from 0 to 49999.5, and a full wave takes about 126 points, so the part holds nearly 800
  // waves.
  for (int i = 0; i < 100000; ++i) {
    wave.push_back(0.5 * i);
    wave.push_back(20 * std::sin(i * 0.05));
  }
  Poly source(false);
  Fill(source, {wave}, false);
  Poly target(false);
  VARIANT fit = vxtest::R8(1e-4);
  uint64_t made = 0, allocations = 0;
  {
    // The counters start after the source is filled and are read before the block ends, so they
    // cover the fit and not the queries below.
    vxtest::CountObjects objects;
    vxtest::CountAllocations counted;
    ASSERT_EQ(target->ApproximateByBeziers(source.Face(), &fit, nullptr), S_OK);
    made = objects.MadeCount();
    allocations = counted.NewCalls();
  }
  LONG curves = 0;
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(segments.QueryFrom(target->Part(0)), S_OK);
  ASSERT_EQ(segments->get_SegmentCount(&curves), S_OK);
  ASSERT_GT(curves, 1000) << "the fit needs many curves for the case to tell";
  // The limits are fixed: with more than 1000 curves, even one object or allocation for each would
  // exceed both.
  EXPECT_LE(made, 16u);
  EXPECT_LE(allocations, 200u);
}

}  // namespace
