// The part rebuilder of the edit representation (the flat segment list tagged with part
// numbers that densification hands back): parts per run of equal numbers, the very segment
// objects kept, the references taken over, and refusals that leave the geometry as it was.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Line.h"

using KOVA::ComPtr;

namespace {

using KOVA::EditPolyline;
using KOVA::SegPartMapping;

// The M range operations are not what these tests are about.
struct Polyline : EditPolyline {
  using EditPolyline::EditPolyline;
  HRESULT get_MMin(double*) override { return E_NOTIMPL; }
  HRESULT get_MMax(double*) override { return E_NOTIMPL; }
  HRESULT MultiplyMs(double) override { return E_NOTIMPL; }
  HRESULT OffsetMs(double) override { return E_NOTIMPL; }
};

struct HeldPolyline {
  EditPolyline* p = new Polyline(nullptr);
  HeldPolyline() = default;
  HeldPolyline(const HeldPolyline&) = delete;
  HeldPolyline& operator=(const HeldPolyline&) = delete;
  ~HeldPolyline() { p->InternalRelease(); }
  EditPolyline* operator->() const { return p; }
};

ISegment* NewLine(double x) {
  return static_cast<ITopologicalSegment2*>(new KOVA::Line(x, 0.0, x + 1.0, 0.0, nullptr));
}

LONG RefCount(IUnknown* u) {
  u->AddRef();
  return static_cast<LONG>(u->Release());
}

std::vector<LONG> PartSegmentCounts(EditPolyline* poly) {
  std::vector<LONG> counts;
  for (LONG i = 0; i < poly->PartCount(); ++i) counts.push_back(poly->PartSegmentCount(i));
  return counts;
}

// A part of n lines appended straight to the part array.
void AddPart(EditPolyline* poly, LONG n) {
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  std::vector<WKSPoint> points;
  for (LONG i = 0; i <= n; ++i) points.push_back({static_cast<double>(i), 5.0});
  ASSERT_EQ(path->BuildLines(n > 0 ? n + 1 : 0, points.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  poly->m_parts.Insert(static_cast<IPath*>(path));
}

struct RunCase {
  const char* name;
  std::vector<LONG> partNumbers;  // one record each; -1 marks a record without a segment (part 0)
  std::vector<LONG> expectedParts;
};

class EditSegmentsRebuild : public ::testing::TestWithParam<RunCase> {};

TEST_P(EditSegmentsRebuild, MakesOnePartPerRunOfEqualNumbers) {
  const RunCase& c = GetParam();
  HeldPolyline poly;
  AddPart(poly.p, 3);
  AddPart(poly.p, 1);
  AddPart(poly.p, 2);
  std::vector<SegPartMapping> records;
  std::vector<ISegment*> made;
  for (size_t i = 0; i < c.partNumbers.size(); ++i) {
    ISegment* s = c.partNumbers[i] < 0 ? nullptr : NewLine(static_cast<double>(i));
    if (s) {
      s->AddRef();  // the record's reference, which the rebuilder takes over
      made.push_back(s);
    }
    records.push_back({s, c.partNumbers[i] < 0 ? 0 : c.partNumbers[i]});
  }
  ASSERT_EQ(poly->SetSegments(static_cast<LONG>(records.size()), records.data()), S_OK);
  EXPECT_EQ(PartSegmentCounts(poly.p), c.expectedParts);

  // The parts hold the records' own objects, in record order.
  std::vector<ISegment*> held;
  for (LONG i = 0; i < poly->PartCount(); ++i)
    for (LONG j = 0; j < poly->PartSegmentCount(i); ++j) {
      ComPtr<ISegment> s;
      EXPECT_EQ(EditPolyline::SegmentsOf(poly->Part(i))->get_Segment(j, s.Address()), S_OK);
      held.push_back(s.Get());
    }
  EXPECT_EQ(held, made);
  // Each segment: our reference and the part's; the record's was given up.
  for (ISegment* s : made) EXPECT_EQ(RefCount(s), 2);
  poly->SetEmpty();
  for (ISegment* s : made) {
    EXPECT_EQ(RefCount(s), 1);
    s->Release();
  }
}

std::vector<LONG> Repeat(LONG number, size_t n) { return std::vector<LONG>(n, number); }

INSTANTIATE_TEST_SUITE_P(
    Runs, EditSegmentsRebuild,
    ::testing::Values(RunCase{"TwoRuns", {0, 0, 1, 1, 1}, {2, 3}},
                      RunCase{"FirstNumberNotZero", {1, 1}, {0, 2}},
                      RunCase{"NumbersGroupedNotOrdered", {0, 0, 2, 2, 2, 0}, {2, 3, 1}},
                      RunCase{"NoRecords", {}, {0}},
                      RunCase{"MoreThanOneBatch", Repeat(0, 250), {250}},
                      RunCase{"RecordWithoutSegment", {0, -1, 0, 1}, {2, 1}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(EditSegmentsRebuildRefusal, LeavesTheGeometryAsItWas) {
  HeldPolyline poly;
  AddPart(poly.p, 3);
  AddPart(poly.p, 2);
  IPath* first = poly->Part(0);
  EXPECT_EQ(poly->SetSegments(2, static_cast<SegPartMapping*>(nullptr)), E_POINTER);
  SegPartMapping none[1] = {};
  EXPECT_EQ(poly->SetSegments(-1, none), E_INVALIDARG);
  EXPECT_EQ(PartSegmentCounts(poly.p), (std::vector<LONG>{3, 2}));
  EXPECT_EQ(poly->Part(0), first);
}

}  // namespace
