// The walkers over an edit representation: segments and vertices of all parts, stepped by
// scripts of operations over geometries with empty and one-point parts; the writes through
// the vertex walker; the distance cursor across parts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/PathEnumerators.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/polycurves/EditEnumFixture.h"

namespace {

using vxtest::polycurves::Coords;
using vxtest::polycurves::HeldPolygon;
using vxtest::polycurves::HeldPolyline;
using vxtest::polycurves::Place;

// ---- Segments ----------------------------------------------------------------------------

// One step of a script: the operation, its arguments, and what it answers. For the
// delivering steps (N Next, P Previous, I NextInPart) a segment is expected exactly when the
// answer is S_OK, and it must be the geometry's segment at (part, index); off the segments the
// indexes are 0 and the segment null. R Reset, E ResetToEnd, S SetAt(a, b), K Skip(a).
struct Step {
  char op;
  // Only SetAt reads both numbers and Skip reads a; the other steps carry zeros. The scripts pin
  // how SetAt treats them: -1 asks for the last part or the last index, and a number beyond the
  // end is brought back to the last one. With parts of 3 and 2 segments, SetAt(5, 0) leads to (1,
  // 0) and SetAt(0, 9) to (0, 2).
  LONG a, b;
  HRESULT hr;
  // Where a step is expected to answer S_FALSE these two are filler: the tests then compare the
  // outputs with the fixed values for being off the geometry, not with these.
  LONG part, index;
};

struct SegmentScript {
  const char* name;
  // These are points, not segments: n points make n - 1 segments, and counts of 0 and 1 both give
  // a part without any. So {4, 0, 3} is walked as 3 + 0 + 2 segments.
  std::vector<LONG> pointCounts;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so a failing parameter is shown by its
// script name instead of as raw bytes.
void PrintTo(const SegmentScript& s, std::ostream* os) { *os << s.name; }

class EditEnumSegmentScript : public ::testing::TestWithParam<SegmentScript> {};

// The fixture takes an initializer_list, which cannot be made from a vector at run time, so the
// number of parts picks the constructor call. A script may therefore have at most three parts; a
// longer one needs its own case here, as the default builds a geometry with no parts at all. The
// caller owns the result.
HeldPolyline* MakePolyline(const std::vector<LONG>& counts) {
  switch (counts.size()) {
    case 1: return new HeldPolyline({counts[0]});
    case 2: return new HeldPolyline({counts[0], counts[1]});
    case 3: return new HeldPolyline({counts[0], counts[1], counts[2]});
    default: return new HeldPolyline(std::initializer_list<LONG>{});
  }
}

TEST_P(EditEnumSegmentScript, DeliversTheSegmentsInOrder) {
  const SegmentScript& script = GetParam();
  std::unique_ptr<HeldPolyline> held(MakePolyline(script.pointCounts));
  IEnumSegment* e = KOVA::NewEditEnumSegment(*held->rep);
  ASSERT_NE(e, nullptr);
  int n = 0;
  for (const Step& s : script.steps) {
    SCOPED_TRACE(std::string(1, s.op) + " at step " + std::to_string(n++));
    // Both the pointer and the indexes start at values no correct answer gives, so a walker that
    // returns S_FALSE without clearing its outputs is caught by the checks for null and 0 below.
    ISegment* segment = reinterpret_cast<ISegment*>(1);
    LONG part = -7, index = -7;
    HRESULT hr = S_OK;
    switch (s.op) {
      case 'N': hr = e->Next(&segment, &part, &index); break;
      case 'P': hr = e->Previous(&segment, &part, &index); break;
      // NextInPart has no part output. The expected part is copied in so that the shared
      // comparison below holds, and the real proof of the part is the pointer comparison with that
      // part's own segment.
      case 'I': hr = e->NextInPart(&segment, &index); part = s.part; break;
      // The four moving steps deliver nothing, so their answer is checked on the spot and continue
      // skips the checks on the outputs.
      case 'R': EXPECT_EQ(e->Reset(), s.hr); continue;
      case 'E': EXPECT_EQ(e->ResetToEnd(), s.hr); continue;
      case 'S': EXPECT_EQ(e->SetAt(s.a, s.b), s.hr); continue;
      case 'K': EXPECT_EQ(e->Skip(s.a), s.hr); continue;
    }
    EXPECT_EQ(hr, s.hr);
    if (s.hr == S_OK) {
      ASSERT_NE(segment, nullptr);
      EXPECT_EQ(part, s.part);
      EXPECT_EQ(index, s.index);
      // The expected segment is fetched from the part the fixture built, and the pointers are
      // compared rather than the coordinates: a walker that handed out an equal copy would fail.
      // Both get_Segment and the walker give a reference, so both are released.
      ISegment* own = nullptr;
      held->PartAt(s.part)->get_Segment(s.index, &own);
      EXPECT_EQ(segment, own) << "not the part's own segment";
      own->Release();
      segment->Release();
    } else {
      EXPECT_EQ(segment, nullptr);
      EXPECT_EQ(index, 0);
      // For NextInPart the variable holds the script's own number, which says nothing about the
      // walker.
      if (s.op != 'I') {
        EXPECT_EQ(part, 0);
      }
    }
  }
  // The walker goes before the holder, whose destructor at the end of the scope gives up the
  // representation and its parts.
  e->Release();
}

// S_FALSE is a success code, so SUCCEEDED could not tell the two apart; the scripts compare the
// exact value.
constexpr HRESULT OK = S_OK, NO = S_FALSE;

// The rows fix where the walker stands between steps. After a delivery, Next gives the following
// segment and Previous the one before. Stepping off an end repeatedly goes no further, so one step
// back returns to the last segment. Reset, ResetToEnd and SetAt leave a segment pending, which the
// next step delivers in either direction. Skip moves the place last delivered: over 3, 0 and 2
// segments, Skip(4) from the start stands on flat index 3, so Next gives 4, which is (2, 1);
// Skip(-3) then stands on 1 and Next gives 2, which is (0, 2).
INSTANTIATE_TEST_SUITE_P(
    Walks, EditEnumSegmentScript,
    ::testing::Values(
        // Parts of 3, 0 and 2 segments: the empty part is passed over both ways.
        SegmentScript{"EmptyPartPassedOver", {4, 0, 3},
                      {{'N', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 1}, {'N', 0, 0, OK, 0, 2}, {'N', 0, 0, OK, 2, 0},
                       {'N', 0, 0, OK, 2, 1}, {'N', 0, 0, NO, 0, 0}, {'N', 0, 0, NO, 0, 0}, {'P', 0, 0, OK, 2, 1},
                       {'P', 0, 0, OK, 2, 0}, {'P', 0, 0, OK, 0, 2}}},
        SegmentScript{"ResetThenPreviousDeliversTheFirst", {4, 3}, {{'N', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 1},
                                                                     {'R', 0, 0, OK, 0, 0}, {'P', 0, 0, OK, 0, 0}}},
        SegmentScript{"ResetToEndThenNextDeliversTheLast", {4, 3}, {{'E', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 1, 1},
                                                                     {'N', 0, 0, NO, 0, 0}}},
        SegmentScript{"BackPastTheStartThenForwardAgain", {4, 3},
                      {{'N', 0, 0, OK, 0, 0}, {'P', 0, 0, NO, 0, 0}, {'P', 0, 0, NO, 0, 0}, {'N', 0, 0, OK, 0, 0},
                       {'N', 0, 0, OK, 0, 1}}},
        SegmentScript{"FirstPartEmpty", {0, 3}, {{'N', 0, 0, OK, 1, 0}, {'N', 0, 0, OK, 1, 1}, {'S', 0, 0, OK, 0, 0},
                                                 {'N', 0, 0, OK, 1, 0}}},
        SegmentScript{"SetAtTheLast", {4, 3}, {{'S', -1, -1, OK, 0, 0}, {'N', 0, 0, OK, 1, 1}, {'S', 5, 0, OK, 0, 0},
                                               {'P', 0, 0, OK, 1, 0}, {'S', 0, 9, OK, 0, 0}, {'N', 0, 0, OK, 0, 2}}},
        SegmentScript{"NextInPartCycles", {4, 3}, {{'S', 1, 1, OK, 0, 0}, {'I', 0, 0, OK, 1, 1}, {'I', 0, 0, OK, 1, 0},
                                                   {'I', 0, 0, OK, 1, 1}, {'S', 0, 2, OK, 0, 0}, {'N', 0, 0, OK, 0, 2},
                                                   {'I', 0, 0, OK, 0, 0}}},
        SegmentScript{"SkipZeroKeepsThePendingSegment", {4}, {{'R', 0, 0, OK, 0, 0}, {'K', 0, 0, OK, 0, 0},
                                                               {'N', 0, 0, OK, 0, 0}}},
        SegmentScript{"SkipAcrossAnEmptyPart", {4, 0, 3}, {{'K', 4, 0, OK, 0, 0}, {'N', 0, 0, OK, 2, 1},
                                                           {'K', -3, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 2},
                                                           {'K', 9, 0, NO, 0, 0}, {'N', 0, 0, NO, 0, 0}}},
        SegmentScript{"SkipBackFromTheEnd", {4, 3}, {{'E', 0, 0, OK, 0, 0}, {'K', -5, 0, OK, 0, 0}, {'K', -1, 0, NO, 0, 0},
                                                     {'N', 0, 0, OK, 0, 0}}},
        SegmentScript{"NoSegmentsAtAll", {0, 1}, {{'N', 0, 0, NO, 0, 0}, {'E', 0, 0, OK, 0, 0}, {'N', 0, 0, NO, 0, 0},
                                                  {'P', 0, 0, NO, 0, 0}, {'S', 1, 0, OK, 0, 0}, {'N', 0, 0, NO, 0, 0}}},
        SegmentScript{"NoParts", {}, {{'N', 0, 0, NO, 0, 0}, {'P', 0, 0, NO, 0, 0}, {'S', -1, -1, OK, 0, 0},
                                      {'N', 0, 0, NO, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record carries the flat index, worked out from the part counts after SetAt; the last
// in part flag is VARIANT_TRUE; off the segments the record is zero.
TEST(EditEnumSegment, NextExCountsOverAllParts) {
  // Part 0 has three segments and part 1 none, so part 2 starts at flat index 3 and the five
  // segments are numbered 0 to 4 without a gap.
  HeldPolyline held({4, 0, 3});
  IEnumSegment* e = KOVA::NewEditEnumSegment(*held.rep);
  const LONG parts[] = {0, 0, 0, 2, 2}, indexes[] = {0, 1, 2, 0, 1};
  const VARIANT_BOOL last[] = {VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE};
  _kovaSegmentInfo info{};
  for (LONG i = 0; i < 5; ++i) {
    ASSERT_EQ(e->NextEx(&info), S_OK);
    EXPECT_EQ(info.partIndex, parts[i]);
    EXPECT_EQ(info.segmentIndex, indexes[i]);
    EXPECT_EQ(info.absSegmentIndex, i);
    EXPECT_EQ(info.lastInPart, last[i]);
    ASSERT_NE(info.segment, nullptr);
    // The record carries a reference that the caller must give up, just as with the pointer from
    // Next.
    info.segment->Release();
  }
  // The record still holds the last delivery, with flat index 4 and a segment pointer already
  // released. With the 9 as well, the checks on all three fields fail unless NextEx clears the
  // record when it runs off the end.
  info.partIndex = 9;
  EXPECT_EQ(e->NextEx(&info), S_FALSE);
  EXPECT_EQ(info.partIndex, 0);
  EXPECT_EQ(info.absSegmentIndex, 0);
  EXPECT_EQ(info.segment, nullptr);

  // SetAt is given no flat index, so the walker has to add up the parts before: 3 + 0 segments,
  // plus index 1 in part 2, gives 4.
  EXPECT_EQ(e->SetAt(2, -1), S_OK);
  ASSERT_EQ(e->NextEx(&info), S_OK);
  EXPECT_EQ(info.partIndex, 2);
  EXPECT_EQ(info.segmentIndex, 1);
  EXPECT_EQ(info.absSegmentIndex, 4);
  EXPECT_EQ(info.lastInPart, VARIANT_TRUE);
  info.segment->Release();
  // Stepping back keeps the flat index it worked out.
  ISegment* s = nullptr;
  // From flat index 4 the two steps back deliver 3 and then 2, crossing the empty part, and NextEx
  // crosses it again to reach 3. An error in counting the empty part in either direction would
  // show here.
  EXPECT_EQ(e->Previous(&s, nullptr, nullptr), S_OK);
  s->Release();
  EXPECT_EQ(e->Previous(&s, nullptr, nullptr), S_OK);
  s->Release();
  ASSERT_EQ(e->NextEx(&info), S_OK);
  EXPECT_EQ(info.absSegmentIndex, 3);
  info.segment->Release();
  e->Release();
}

TEST(EditEnumSegment, LastInPartCloneAndNullPointers) {
  HeldPolyline held({4, 3});
  IEnumSegment* e = KOVA::NewEditEnumSegment(*held.rep);
  ISegment* s = nullptr;
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the flag unwritten
  // fails the first comparison.
  VARIANT_BOOL last = 7;
  // Parts of 3 and 2 segments end at the third and fifth step. IsLastInPart answers twice, by its
  // result and by the flag, and the loop checks that the two agree.
  const HRESULT expected[] = {S_FALSE, S_FALSE, S_OK, S_FALSE, S_OK};
  for (HRESULT want : expected) {
    ASSERT_EQ(e->Next(&s, nullptr, nullptr), S_OK);
    s->Release();
    EXPECT_EQ(e->IsLastInPart(&last), want);
    EXPECT_EQ(last, want == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }

  // A clone taken after two steps delivers the third, and walks on its own.
  e->Reset();
  // The segments themselves do not matter here; each is released at once and only the position
  // after (0, 1) is kept for the clone.
  for (int i = 0; i < 2; ++i) {
    e->Next(&s, nullptr, nullptr);
    s->Release();
  }
  // The copy takes (0, 2) and (1, 0) before the first walker moves again. That one must still
  // deliver (0, 2); if the two shared a position it would go on in part 1.
  IEnumSegment* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  LONG part = -1, index = -1;
  ASSERT_EQ(copy->Next(&s, &part, &index), S_OK);
  s->Release();
  EXPECT_EQ(index, 2);
  ASSERT_EQ(copy->Next(&s, &part, &index), S_OK);
  s->Release();
  EXPECT_EQ(part, 1);
  ASSERT_EQ(e->Next(&s, &part, &index), S_OK);
  s->Release();
  EXPECT_EQ(part, 0);
  EXPECT_EQ(index, 2);
  copy->Release();

  // Null is refused where the segment or the flag would go, while the part and index outputs are
  // optional, as the calls above that pass null for them show.
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->Previous(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->NextEx(nullptr), E_POINTER);
  EXPECT_EQ(e->NextInPart(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->NextInPartEx(nullptr), E_POINTER);
  EXPECT_EQ(e->IsLastInPart(nullptr), E_POINTER);
  EXPECT_EQ(e->Clone(nullptr), E_POINTER);
  // The flag variable is borrowed here. The loop above left it at VARIANT_TRUE, so the check that
  // follows proves the call wrote it.
  EXPECT_EQ(e->get_IsRecycling(&last), S_FALSE);
  EXPECT_EQ(last, VARIANT_FALSE);
  e->Release();
}

// ---- Vertices ----------------------------------------------------------------------------

// The delivering steps here: N Next, P Previous, I NextInPart, W WKSNext; a point is expected
// exactly when the answer is S_OK, at the naming scheme's place of (part, index); off the
// vertices the indexes are -1 and no point (W: a NaN point) is handed out.
struct VertexScript {
  const char* name;
  // Here a part of one point does count: it has one vertex although it has no segment, and only a
  // count of 0 gives nothing to visit.
  std::vector<LONG> pointCounts;
  std::vector<Step> steps;
};

void PrintTo(const VertexScript& s, std::ostream* os) { *os << s.name; }

class EditEnumVertexScript : public ::testing::TestWithParam<VertexScript> {};

TEST_P(EditEnumVertexScript, DeliversTheVerticesInOrder) {
  const VertexScript& script = GetParam();
  std::unique_ptr<HeldPolyline> held(MakePolyline(script.pointCounts));
  // The factory returns the base interface, and WKSNext belongs to IEnumVertex2, hence the cast.
  IEnumVertex2* e = static_cast<IEnumVertex2*>(KOVA::NewEditEnumVertex(*held->rep));
  ASSERT_NE(e, nullptr);
  int n = 0;
  for (const Step& s : script.steps) {
    SCOPED_TRACE(std::string(1, s.op) + " at step " + std::to_string(n++));
    IPoint* point = reinterpret_cast<IPoint*>(1);
    WKSPoint wks{};
    LONG part = -7, index = -7;
    HRESULT hr = S_OK;
    switch (s.op) {
      case 'N': hr = e->Next(&point, &part, &index); break;
      case 'P': hr = e->Previous(&point, &part, &index); break;
      // As with segments there is no part output. When a refusal is expected the variable is set
      // to -1, so that the shared check on the indexes holds for this step too.
      case 'I': hr = e->NextInPart(&point, &index); part = s.hr == S_OK ? s.part : -1; break;
      // WKSNext fills a struct and makes no point object. Clearing the invalid starting pointer
      // keeps the release below from touching it and satisfies the null check on a refusal.
      case 'W': hr = e->WKSNext(&wks, &part, &index); point = nullptr; break;
      case 'R': EXPECT_EQ(e->Reset(), s.hr); continue;
      case 'E': EXPECT_EQ(e->ResetToEnd(), s.hr); continue;
      case 'S': EXPECT_EQ(e->SetAt(s.a, s.b), s.hr); continue;
      case 'K': EXPECT_EQ(e->Skip(s.a), s.hr); continue;
    }
    EXPECT_EQ(hr, s.hr);
    const WKSPoint want = Place(s.part, s.index);
    if (s.hr == S_OK) {
      EXPECT_EQ(part, s.part);
      EXPECT_EQ(index, s.index);
      // Exact comparison is right because the naming scheme gives small whole numbers, which a
      // double holds without rounding: vertex 1 of part 2 is at (201, 2).
      const WKSPoint got = s.op == 'W' ? wks : Coords(point);
      EXPECT_EQ(got.X, want.X);
      EXPECT_EQ(got.Y, want.Y);
      if (point) point->Release();
    } else {
      EXPECT_EQ(part, -1);
      EXPECT_EQ(index, -1);
      EXPECT_EQ(point, nullptr);
      // NaN compares unequal even to itself, so EXPECT_EQ could not be used. The struct starts at
      // zero, which means the NaNs must have been written by the call.
      if (s.op == 'W') {
        EXPECT_TRUE(std::isnan(wks.X) && std::isnan(wks.Y));
      }
    }
  }
  e->Release();
}

// Stepping, pending places and Skip follow the same rules as for segments. Over 3, 0 and 2
// vertices, Skip(5) from flat index 2 or later runs off the end and answers S_FALSE, yet leaves
// the walker just past the last vertex, so Previous gives (2, 1). One difference matters to
// callers: without any vertex, Reset, ResetToEnd and SetAt answer S_FALSE, while the segment
// walker's ResetToEnd and SetAt answer S_OK on a geometry without segments.
INSTANTIATE_TEST_SUITE_P(
    Walks, EditEnumVertexScript,
    ::testing::Values(
        VertexScript{"EmptyPartPassedOver", {3, 0, 2},
                     {{'N', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 1}, {'N', 0, 0, OK, 0, 2}, {'N', 0, 0, OK, 2, 0},
                      {'N', 0, 0, OK, 2, 1}, {'N', 0, 0, NO, 0, 0}, {'N', 0, 0, NO, 0, 0}, {'P', 0, 0, OK, 2, 1},
                      {'P', 0, 0, OK, 2, 0}, {'P', 0, 0, OK, 0, 2}}},
        VertexScript{"BackPastTheStartThenForwardAgain", {3, 2},
                     {{'N', 0, 0, OK, 0, 0}, {'P', 0, 0, NO, 0, 0}, {'N', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 1}}},
        VertexScript{"ResetOnAnEmptyFirstPart", {0, 3}, {{'R', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 1, 0}}},
        VertexScript{"ResetAndResetToEndArePending", {3, 2}, {{'E', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 1, 1},
                                                               {'R', 0, 0, OK, 0, 0}, {'P', 0, 0, OK, 0, 0}}},
        VertexScript{"SetAtTheLast", {3, 2}, {{'S', -1, -1, OK, 0, 0}, {'N', 0, 0, OK, 1, 1}, {'S', 5, 0, OK, 0, 0},
                                              {'N', 0, 0, OK, 1, 0}, {'S', 0, 7, OK, 0, 0}, {'P', 0, 0, OK, 0, 2}}},
        VertexScript{"NextInPartCycles", {3, 2}, {{'S', 0, 2, OK, 0, 0}, {'N', 0, 0, OK, 0, 2}, {'I', 0, 0, OK, 0, 0},
                                                  {'I', 0, 0, OK, 0, 1}, {'S', 1, 1, OK, 0, 0}, {'I', 0, 0, OK, 1, 1},
                                                  {'I', 0, 0, OK, 1, 0}}},
        // A part of one point has one vertex and stays its own part.
        VertexScript{"OnePointPart", {1, 2}, {{'N', 0, 0, OK, 0, 0}, {'I', 0, 0, OK, 0, 0}, {'I', 0, 0, OK, 0, 0},
                                              {'N', 0, 0, OK, 1, 0}, {'P', 0, 0, OK, 0, 0}}},
        VertexScript{"SkipAcrossAnEmptyPart", {3, 0, 2}, {{'K', 3, 0, OK, 0, 0}, {'N', 0, 0, OK, 2, 0},
                                                          {'K', -2, 0, OK, 0, 0}, {'N', 0, 0, OK, 0, 2},
                                                          {'K', 0, 0, OK, 0, 0}, {'N', 0, 0, OK, 2, 0},
                                                          {'K', 5, 0, NO, 0, 0}, {'P', 0, 0, OK, 2, 1}}},
        VertexScript{"WKSNextToTheEnd", {2}, {{'W', 0, 0, OK, 0, 0}, {'W', 0, 0, OK, 0, 1}, {'W', 0, 0, NO, 0, 0}}},
        VertexScript{"NoVertices", {0, 0}, {{'R', 0, 0, NO, 0, 0}, {'E', 0, 0, NO, 0, 0}, {'S', 1, 0, NO, 0, 0},
                                            {'N', 0, 0, NO, 0, 0}, {'P', 0, 0, NO, 0, 0}, {'I', 0, 0, NO, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The M values at both ends of each segment of a part.
std::vector<std::pair<double, double>> EndMs(KOVA::PathBase* part) {
  // One pair per segment, so an inner vertex shows up twice: as the second value of one pair and
  // the first of the next. The tests can thus see whether a write reached both segments that meet
  // there.
  std::vector<std::pair<double, double>> out;
  for (LONG i = 0; i < part->SegmentCount(); ++i) {
    double from = 0, to = 0;
    part->SegmentAt(i)->QueryVertexAttributes(kovaAttrM, &from, &to);
    out.emplace_back(from, to);
  }
  return out;
}

std::vector<WKSPoint> Ends(KOVA::PathBase* part) {
  // Two entries per segment, from-point at 2i and to-point at 2i + 1, so inner vertex v is found
  // at entries 2v - 1 and 2v. The end points come with a reference each, which is released once
  // the coordinates are copied.
  std::vector<WKSPoint> out;
  for (LONG i = 0; i < part->SegmentCount(); ++i) {
    IPoint* from = nullptr;
    IPoint* to = nullptr;
    part->SegmentAt(i)->get_FromPoint(&from);
    part->SegmentAt(i)->get_ToPoint(&to);
    out.push_back(Coords(from));
    out.push_back(Coords(to));
    from->Release();
    to->Release();
  }
  return out;
}

// A move goes to both segments that meet at the vertex and to nothing else.
TEST(EditEnumVertex, PutXMovesBothEndsAtTheVertex) {
  // Part 1 has vertices (100, 1) to (103, 1) and three segments. Part 0 is there to show that a
  // write stays within the part it was aimed at.
  HeldPolyline held({2, 4});
  IEnumVertex* e = KOVA::NewEditEnumVertex(*held.rep);
  ASSERT_EQ(e->SetAt(1, 2), S_OK);
  // No Next is needed first: a write goes to the vertex SetAt left pending.
  EXPECT_EQ(e->put_X(7), S_OK);
  const std::vector<WKSPoint> ends = Ends(held.PartAt(1));
  // Vertex 2 is entries 3 and 4, the end of segment 1 and the start of segment 2. Both must read
  // 7, or the path would have a gap between them.
  const std::vector<WKSPoint> want = {{100, 1}, {101, 1}, {101, 1}, {7, 1}, {7, 1}, {103, 1}};
  ASSERT_EQ(ends.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ends[i].X, want[i].X) << i;
    EXPECT_EQ(ends[i].Y, want[i].Y) << i;
  }
  EXPECT_EQ(Ends(held.PartAt(0))[0].X, 0.0);
  // The last vertex ends the last segment alone.
  ASSERT_EQ(e->SetAt(1, -1), S_OK);
  // Index -1 is vertex 3, held in entry 5 alone. Entry 4, the start of the same segment, must keep
  // its Y of 1.
  EXPECT_EQ(e->put_Y(-4), S_OK);
  EXPECT_EQ(Ends(held.PartAt(1))[5].Y, -4.0);
  EXPECT_EQ(Ends(held.PartAt(1))[4].Y, 1.0);
  e->Release();
}

TEST(EditEnumVertex, OnePointPartIsWrittenThroughItsPoint) {
  // Part 0 has a vertex but no segment that could take the write. M awareness is asked for because
  // put_M is refused without it.
  HeldPolyline held({1, 2}, kovaAttrM);
  IEnumVertex* e = KOVA::NewEditEnumVertex(*held.rep);
  ASSERT_EQ(e->SetAt(0, 0), S_OK);
  EXPECT_EQ(e->put_Y(9), S_OK);
  EXPECT_EQ(e->put_M(3.5), S_OK);
  IPoint* p = nullptr;
  LONG part = -1, vertex = -1;
  // The two writes left the vertex pending, so this Next still delivers (0, 0), now with the new Y
  // and M and its old X of 0.
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(Coords(p).Y, 9.0);
  EXPECT_EQ(Coords(p).X, 0.0);
  double m = 0;
  p->get_M(&m);
  EXPECT_EQ(m, 3.5);
  // The point handed out is the caller's own: changing it leaves the geometry alone.
  p->put_X(55);
  // Next has moved past the vertex, so it has to be set again before the second read, which must
  // find X at 0 and not 55.
  p->Release();
  ASSERT_EQ(e->SetAt(0, 0), S_OK);
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(Coords(p).X, 0.0);
  p->Release();
  e->Release();
}

// On a ring vertex 0 and the closing vertex share their attributes, not their moves (each of
// the two is visited and moved on its own).
TEST(EditEnumVertex, RingClosingVertexTakesVertexZerosAttributeNotItsMove) {
  // The ring is given with its first point repeated at the end: five vertices, four segments and,
  // by the naming scheme, Ms of 0 to 4.
  const std::vector<std::vector<WKSPoint>> square = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}};
  HeldPolygon held(square, kovaAttrM);
  IEnumVertex* e = KOVA::NewEditEnumVertex(*held.rep);
  ASSERT_EQ(e->SetAt(0, 0), S_OK);
  // The 42 replaces M 0 at the start of the first segment and M 4 at the end of the last. Vertex 1
  // must keep its M of 1, which shows that no other vertex was written.
  EXPECT_EQ(e->put_M(42), S_OK);
  EXPECT_EQ(e->put_X(-1), S_OK);
  auto ms = EndMs(held.PartAt(0));
  EXPECT_EQ(ms.front().first, 42.0);
  EXPECT_EQ(ms.back().second, 42.0);
  EXPECT_EQ(ms[0].second, 1.0);
  auto ends = Ends(held.PartAt(0));
  // After the move the ring's two ends differ in X, -1 against 0. Code that wants the ring to stay
  // closed through this walker has to move both vertices.
  EXPECT_EQ(ends.front().X, -1.0);
  EXPECT_EQ(ends.back().X, 0.0);
  // Written at the closing vertex, the attribute reaches vertex 0 too.
  ASSERT_EQ(e->SetAt(0, -1), S_OK);
  // SetAt with -1 is vertex 4 here. Vertex 3, at the start of the same last segment, must keep its
  // M of 3.
  EXPECT_EQ(e->put_M(7), S_OK);
  ms = EndMs(held.PartAt(0));
  EXPECT_EQ(ms.front().first, 7.0);
  EXPECT_EQ(ms.back().second, 7.0);
  EXPECT_EQ(ms.back().first, 3.0);
  e->Release();
}

TEST(EditEnumVertex, RefusesWritesItCannotMake) {
  // The fixture's awareness defaults to 0, so Z, M and ID are all absent and each of the three
  // writes has its own error code to give.
  HeldPolyline held({3});
  IEnumVertex* e = KOVA::NewEditEnumVertex(*held.rep);
  // This clears the thread's COM error object, so the description found after put_Z can only come
  // from that call.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(e->put_Z(1), VX_E_NOT_Z_AWARE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(e->put_M(1), VX_E_NOT_M_AWARE);
  EXPECT_EQ(e->put_ID(1), VX_E_NOT_ID_AWARE);
  // Past the end there is no vertex to write.
  IPoint* p = nullptr;
  // Three steps deliver the three vertices and the fourth runs off the end; only a step that
  // answers S_OK has a point to release.
  for (int i = 0; i < 4; ++i) {
    if (e->Next(&p, nullptr, nullptr) == S_OK) p->Release();
  }
  EXPECT_TRUE(FAILED(e->put_X(1)));
  EXPECT_TRUE(FAILED(e->put_Attribute(kovaAttrM, 1)));
  // The last vertex keeps its X of 2: a write past the end must not fall back on the vertex
  // delivered last.
  EXPECT_EQ(Ends(held.PartAt(0)).back().X, 2.0);
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->QueryNext(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->IsLastInPart(nullptr), E_POINTER);
  e->Release();
}

TEST(EditEnumVertex, IsLastInPartAndClone) {
  HeldPolyline held({2, 0, 2});
  IEnumVertex* e = KOVA::NewEditEnumVertex(*held.rep);
  IPoint* p = nullptr;
  VARIANT_BOOL last = 7;
  // The vertices visited are (0, 0), (0, 1), (2, 0) and (2, 1), so the second and fourth are last
  // in their part. The empty part contributes no step.
  const HRESULT expected[] = {S_FALSE, S_OK, S_FALSE, S_OK};
  for (HRESULT want : expected) {
    ASSERT_EQ(e->Next(&p, nullptr, nullptr), S_OK);
    p->Release();
    EXPECT_EQ(e->IsLastInPart(&last), want);
    EXPECT_EQ(last, want == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
  }
  e->Reset();
  e->Next(&p, nullptr, nullptr);
  p->Release();
  // The clone is taken after one step. It walks to (0, 1) and over the empty part to (2, 0), after
  // which the first walker must still be in part 0.
  IEnumVertex* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  LONG part = -1, vertex = -1;
  ASSERT_EQ(copy->Next(&p, &part, &vertex), S_OK);
  p->Release();
  EXPECT_EQ(vertex, 1);
  ASSERT_EQ(copy->Next(&p, &part, &vertex), S_OK);
  p->Release();
  EXPECT_EQ(part, 2);
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  p->Release();
  EXPECT_EQ(part, 0);
  copy->Release();
  e->Release();
}

// ---- The cursor over all parts -----------------------------------------------------------

// Two parts of length 10: (0,0)-(10,0) and (0,5)-(4,5)-(10,5).
const std::vector<std::vector<WKSPoint>> c_TwoTens = {{{0, 0}, {10, 0}}, {{0, 5}, {4, 5}, {10, 5}}};

TEST(EditEnumCurveParts, StopsAtPartEndThenPartStart) {
  HeldPolyline held(c_TwoTens, 0);
  IEnumCurve* c = KOVA::NewEditEnumCurve(*held.rep, 0.001);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->put_StopOptions(static_cast<kovaCurveIteratorEnum>(3)), S_OK);
  struct Want {
    kovaCurveIteratorEnum reason;
    double curve, segment;
    LONG part, index;
  };
  // The place 15 lies 5 into the second part, but the cursor stops twice on the way, both times at
  // curve distance 10: first as the end of part 0, 10 along its segment, then as the start of part
  // 1, 0 along. The third call arrives. Segment 1 of that part starts 4 along it, so the segment
  // distance is 5 - 4 = 1.
  const Want wants[] = {{kovaCurveIteratorStopAtPartEnd, 10, 10, 0, 0},
                        {kovaCurveIteratorStopAtPartBegin, 10, 0, 1, 0},
                        {kovaCurveIteratorNoStop, 15, 1, 1, 1}};
  for (const Want& w : wants) {
    // The same argument is passed each time because it is a place on the whole curve and not a
    // step length; a call that was stopped early is simply repeated.
    EXPECT_EQ(c->Next(15), S_OK);
    kovaCurveIteratorEnum reason{};
    double curve = -1, segment = -1;
    LONG part = -1, index = -1;
    c->get_StopReason(&reason);
    c->get_CurveDistance(&curve);
    c->get_SegmentDistance(&segment);
    c->get_PartIndex(&part);
    c->get_SegmentIndex(&index);
    EXPECT_EQ(reason, w.reason);
    EXPECT_NEAR(curve, w.curve, 1e-12);
    EXPECT_NEAR(segment, w.segment, 1e-12);
    EXPECT_EQ(part, w.part);
    EXPECT_EQ(index, w.index);
  }
  // Past the end: clamped to the length, on the last segment.
  EXPECT_EQ(c->Next(35), S_OK);
  double curve = 0;
  c->get_CurveDistance(&curve);
  EXPECT_EQ(curve, 20.0);
  c->Release();
}

TEST(EditEnumCurveParts, PointsAlongAllParts) {
  HeldPolyline held(c_TwoTens, 0);
  IEnumCurve2* c = static_cast<IEnumCurve2*>(KOVA::NewEditEnumCurve(*held.rep, 0.001));
  // One object under two names: the reference made by new is the one given up through point below.
  KOVA::Point* q = new KOVA::Point(0, 0, nullptr);
  IPoint* point = q;
  struct Case {
    double distance;
    VARIANT_BOOL ratio;
    double x, y;
  };
  // The whole length is 20. Ratio 0.75 is distance 15, which is 5 into the second part, so (5, 5).
  // Distance 16 is 6 into that part, beyond its first segment of 4, so 2 along the second segment,
  // (6, 5). Distance -5 is clamped to the start, and ratio 1 is the very end.
  const Case cases[] = {{0.75, VARIANT_TRUE, 5, 5}, {3, VARIANT_FALSE, 3, 0}, {12, VARIANT_FALSE, 2, 5},
                        {16, VARIANT_FALSE, 6, 5}, {-5, VARIANT_FALSE, 0, 0}, {1, VARIANT_TRUE, 10, 5}};
  for (const Case& k : cases) {
    EXPECT_EQ(c->QueryPoint(k.distance, k.ratio, point), S_OK) << k.distance;
    EXPECT_NEAR(Coords(point).X, k.x, 1e-12) << k.distance;
    EXPECT_NEAR(Coords(point).Y, k.y, 1e-12) << k.distance;
  }
  point->Release();
  // Over all parts the sub-curve is a polyline, never a path.
  KOVA::Path* path = new KOVA::Path(nullptr);
  // The conversion goes through IPath to say which base leads to ICurve.
  ICurve* asCurve = static_cast<IPath*>(path);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(c->QuerySubcurve(1, 2, VARIANT_FALSE, asCurve), VX_E_BAD_VALUE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  asCurve->Release();
  c->Release();
}

// One path per part met, each cut at the distances and ending with its part at the latest.
TEST(EditEnumCurveParts, SubcurveIsAPolylineOfOnePathPerPart) {
  HeldPolyline held(c_TwoTens, 0);
  IEnumCurve2* c = static_cast<IEnumCurve2*>(KOVA::NewEditEnumCurve(*held.rep, 0.001));
  struct Case {
    double from, to;
    std::vector<double> lengths;
  };
  // 5 to 15 takes the last 5 of one part and the first 5 of the other. In 2 to 10 the end is also
  // where part 1 begins, but no path of zero length may be added for it. 7 to 7 still answers S_OK
  // with a polyline, one that has no paths.
  const Case cases[] = {{5, 15, {5, 5}}, {0, 20, {10, 10}}, {11, 19, {8}}, {2, 10, {8}}, {7, 7, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    ICurve* sub = nullptr;
    ASSERT_EQ(c->GetSubcurve(k.from, k.to, VARIANT_FALSE, &sub), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    sub->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolyline);
    IGeometryCollection* parts = nullptr;
    ASSERT_EQ(sub->QueryInterface(IID_IGeometryCollection, reinterpret_cast<void**>(&parts)), S_OK);
    LONG n = -1;
    parts->get_GeometryCount(&n);
    // This must stop the test on a mismatch, since the loop below uses the count to index the
    // expected lengths.
    ASSERT_EQ(n, static_cast<LONG>(k.lengths.size()));
    for (LONG i = 0; i < n; ++i) {
      IGeometry* part = nullptr;
      parts->get_Geometry(i, &part);
      ICurve* curve = nullptr;
      part->QueryInterface(IID_ICurve, reinterpret_cast<void**>(&curve));
      double length = -1;
      curve->get_Length(&length);
      EXPECT_NEAR(length, k.lengths[static_cast<size_t>(i)], 1e-12) << i;
      curve->Release();
      part->Release();
    }
    parts->Release();
    sub->Release();
  }
  c->Release();
}

TEST(EditEnumCurveParts, CurveWithoutSegments) {
  // One part is empty and the other a single point, so there are two parts but nothing to measure
  // along. Making the cursor still works.
  HeldPolyline held({0, 1});
  IEnumCurve2* c = static_cast<IEnumCurve2*>(KOVA::NewEditEnumCurve(*held.rep, 0.001));
  ISegment* s = reinterpret_cast<ISegment*>(1);
  EXPECT_EQ(c->get_Segment(&s), S_FALSE);
  EXPECT_EQ(s, nullptr);
  // The point starts out non-empty at (1, 1), so finding it empty afterwards proves that
  // QueryPoint emptied it while answering S_OK. A caller has to test the point, not the result
  // code.
  KOVA::Point* q = new KOVA::Point(1, 1, nullptr);
  IPoint* point = q;
  EXPECT_EQ(c->QueryPoint(3, VARIANT_FALSE, point), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  point->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  point->Release();
  c->Release();
}

}  // namespace
