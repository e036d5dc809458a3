// The path's vertex view and vertex edits: every edit through the empty, one-point and
// segmented states, the index conventions, refused ranges that change nothing, the segment
// kinds an edit keeps or replaces, and the reference and awareness of the lines it makes.
#include <gtest/gtest.h>

#include <limits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "support/ErrorRecord.h"
#include "support/HandOutNothing.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/polycurves/PathPointsFixture.h"
#include "vexa/platform/oleauto.h"

using KOVA::ComPtr;
using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using namespace vxtest::polycurves;

namespace {

// Added to a step or a count, this index no longer fits a LONG, so the rows using it expect an
// index error where wrapped arithmetic could have landed inside the path.
const LONG c_LongMax = std::numeric_limits<LONG>::max();
// Six distinct points with small whole coordinates, so the exact comparison in Same tells which
// vertex stands where: A to D are the corners of a square, X and Y lie inside it.
const WKSPoint A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10}, X{5, 5}, Y{6, 6};

// The cast names one route from Arc to ISegment. Identity checks against SegmentOf compare raw
// pointers, so they need the same route each time.
ISegment* Seg(KOVA::Arc* a) { return static_cast<ITopologicalSegment2*>(a); }
const double c_NaN = std::nan("");

// One edit: at vertex `index`, `goingAway` vertices leave and the points of `in` take their place.
// An index of -1 stands for the position after the last vertex, and a goingAway of -1 removes
// through to the end.
struct Edit {
  const char* name;
  std::vector<WKSPoint> start;
  LONG index;
  std::vector<WKSPoint> in;
  LONG goingAway;
  HRESULT hr;
  std::vector<WKSPoint> end;  // the start again when refused
  LONG segments;              // -1: one-point path
};

// ReplaceInnerRun shows how to read a row: from A, B, C, D, index 1 with two going away drops B
// and C, X goes in, and A, X, D remain with two segments. An index equal to the vertex count is
// valid and appends. RemovalFromTheEndAtMinusOne fails because -1 means position 3 there, where no
// vertex is left to remove.
const Edit c_edits[] = {
    {"EmptyTakesOnePoint", {}, 0, {A}, 0, S_OK, {A}, -1},
    {"EmptyTakesALine", {}, -1, {A, B}, 0, S_OK, {A, B}, 1},
    {"OnePointAppends", {A}, 1, {X}, 0, S_OK, {A, X}, 1},
    {"OnePointPrepends", {A}, 0, {X, Y}, 0, S_OK, {X, Y, A}, 2},
    {"OnePointReplacedByOne", {A}, 0, {X}, 1, S_OK, {X}, -1},
    {"OnePointRemoved", {A}, 0, {}, -1, S_OK, {}, 0},
    {"AppendAtMinusOne", {A, B}, -1, {X, Y}, 0, S_OK, {A, B, X, Y}, 3},
    {"PrependAtZero", {A, B, C}, 0, {X}, 0, S_OK, {X, A, B, C}, 3},
    {"InsertInside", {A, B, C}, 1, {X, Y}, 0, S_OK, {A, X, Y, B, C}, 4},
    {"InsertBeforeLastVertex", {A, B, C}, 2, {X}, 0, S_OK, {A, B, X, C}, 3},
    {"RemoveInnerRunBridges", {A, B, C, D}, 1, {}, 2, S_OK, {A, D}, 1},
    {"RemoveHead", {A, B, C}, 0, {}, 1, S_OK, {B, C}, 1},
    {"RemoveTail", {A, B, C}, 2, {}, -1, S_OK, {A, B}, 1},
    {"RemoveAllButLast", {A, B, C}, 0, {}, 2, S_OK, {C}, -1},
    {"RemoveAllButFirst", {A, B, C}, 1, {}, 2, S_OK, {A}, -1},
    {"RemoveEverything", {A, B, C}, 0, {}, -1, S_OK, {}, 0},
    {"ReplaceThroughOnePoint", {A, B, C}, 0, {X}, 2, S_OK, {X, C}, 1},
    {"ReplaceInnerRun", {A, B, C, D}, 1, {X}, 2, S_OK, {A, X, D}, 2},
    {"ReplaceTail", {A, B, C}, 1, {X, Y}, -1, S_OK, {A, X, Y}, 2},
    {"ReplaceHead", {A, B, C}, 0, {X}, 1, S_OK, {X, B, C}, 2},
    {"ReplaceEverything", {A, B}, 0, {X, Y, D}, -1, S_OK, {X, Y, D}, 2},
    {"IndexPastTheEnd", {A, B, C}, 4, {X}, 0, VX_E_INDEX_OUT_OF_RANGE, {A, B, C}, 2},
    {"IndexBelowMinusOne", {A, B, C}, -2, {X}, 0, VX_E_INDEX_OUT_OF_RANGE, {A, B, C}, 2},
    {"RemovalPastTheEnd", {A, B, C}, 2, {}, 2, VX_E_INDEX_OUT_OF_RANGE, {A, B, C}, 2},
    {"RemovalBelowMinusOne", {A, B, C}, 0, {}, -2, VX_E_INDEX_OUT_OF_RANGE, {A, B, C}, 2},
    {"RemovalFromTheEndAtMinusOne", {A, B, C}, -1, {}, 1, VX_E_INDEX_OUT_OF_RANGE, {A, B, C}, 2},
    {"EmptyHasOnlyIndexZero", {}, 1, {A}, 0, VX_E_INDEX_OUT_OF_RANGE, {}, 0},
    {"OnePointHasIndexZeroAndOne", {A}, 2, {X}, 0, VX_E_INDEX_OUT_OF_RANGE, {A}, -1},
};

// Both point forms run over the same table, so a new row must hold for IPoint arrays and for plain
// coordinates alike.
class PathVertexEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(PathVertexEdit, ReplacePoints) {
  const Edit& e = GetParam();
  HeldPath path(e.start);
  // Filled by hand because the constructor takes an initializer list and the row holds a vector.
  // Each new Point goes straight into the list, whose destructor releases it.
  HeldPoints in({});
  for (const WKSPoint& q : e.in) in.points.push_back(static_cast<IPoint*>(new KOVA::Point(q, nullptr)));
  // For rows that insert nothing, data() answers null with a count of 0, so a pure removal must
  // accept a null array.
  EXPECT_EQ(path.pc()->ReplacePoints(e.index, in.size(), e.goingAway, in.data()), e.hr);
  // The refused rows in the table are index errors without exception, so one text fits them. A row
  // refused for another reason would need its own.
  if (FAILED(e.hr)) {
    EXPECT_EQ(vxtest::ErrorDescription(), L"The index is outside the collection.");
  }
  // Checked for refused rows too, where `end` repeats `start`: the error code alone would not show
  // that the path was left as it was.
  EXPECT_TRUE(HasVertices(path.pc(), e.end));
  // A one-point path and an empty one both count 0 segments, so the IsOnePoint check that follows
  // is what tells them apart.
  EXPECT_EQ(Segments(path.path()), e.segments < 0 ? 0 : e.segments);
  EXPECT_EQ(path->IsOnePoint(), e.segments < 0);
}

// The coordinate form takes the same steps: the same vertices come out.
TEST_P(PathVertexEdit, ReplaceWKSPoints) {
  const Edit& e = GetParam();
  HeldPath path(e.start);
  EXPECT_EQ(path->ReplaceWKSPoints(e.index, static_cast<LONG>(e.in.size()), e.goingAway, e.in.data()), e.hr);
  EXPECT_TRUE(HasVertices(path.pc(), e.end));
  EXPECT_EQ(path->IsOnePoint(), e.segments < 0);
}

// The row's name becomes part of the test name, so it must be unique in the table and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, PathVertexEdit, ::testing::ValuesIn(c_edits),
                         [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// A walk through every state and back with the thin forms, checking what each answers.
TEST(PathVertices, ThinFormsWalkThroughEveryState) {
  HeldPath path;
  HeldPoints p({A, B, C});
  EXPECT_EQ(path.pc()->AddPoint(p[0], nullptr, nullptr), S_OK);
  LONG count = 0;
  path.pc()->get_PointCount(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Segments(path.path()), 0);
  EXPECT_EQ(path.pc()->AddPoint(p[1], nullptr, nullptr), S_OK);
  EXPECT_EQ(Segments(path.path()), 1);
  // The address of the third entry serves as an array of length one, so C alone is added.
  EXPECT_EQ(path.pc()->AddPoints(1, &p.points[2]), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, C}));
  // Two of three vertices go, and the one left cannot carry a segment: the path must fall back to
  // the one-point state and keep C, the end of its former last segment.
  EXPECT_EQ(path.pc()->RemovePoints(0, 2), S_OK);
  EXPECT_TRUE(path->IsOnePoint());
  EXPECT_TRUE(HasVertices(path.pc(), {C}));
  EXPECT_EQ(path.pc()->RemovePoints(0, -1), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(path.path()->get_IsEmpty(&empty), S_OK);
  WKSPoint one[] = {X};
  EXPECT_EQ(path.pc()->SetWKSPoints(1, one), S_OK);
  EXPECT_TRUE(path->IsOnePoint());
  WKSPoint two[] = {A, B};
  // Inserting at 0 before a single point turns that point into the last vertex, so X ends up
  // behind A and B.
  EXPECT_EQ(path.pc()->InsertWKSPoints(0, 2, two), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, X}));
  // The Set form drops the three vertices A, B, X and takes the first two of `p`, so the count
  // shrinks instead of growing.
  EXPECT_EQ(path.pc()->SetPoints(2, p.data()), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B}));
}

// The lone vertex has to survive as an end of the new lines: as the last vertex when points go in
// before it, as the first when they are added after it.
TEST(PathVertices, CoordinateFormsOnAOnePointPath) {
  WKSPoint ab[] = {A, B};
  HeldPath before({X});
  EXPECT_EQ(before.pc()->InsertWKSPoints(0, 2, ab), S_OK);
  EXPECT_TRUE(HasVertices(before.pc(), {A, B, X}));
  HeldPath after({X});
  EXPECT_EQ(after.pc()->AddWKSPoints(2, ab), S_OK);
  EXPECT_TRUE(HasVertices(after.pc(), {X, A, B}));
}

// Refused calls change nothing, the Set forms included (they replace in one edit).
TEST(PathVertices, RefusedEditsLeaveThePath) {
  HeldPath path({A, B, C});
  HeldPoints p({X, Y});
  // The null comes second, after a usable point, so an edit that took points one by one would
  // already have added X when it met the null.
  IPoint* withNull[] = {p[0], nullptr};
  // The calls run in order while this array is being filled, all on the same path, and the loop
  // below merely compares their results. The row with count -5 and a null array expects the index
  // error, which fixes that the count is judged before the pointer.
  struct Case {
    const char* name;
    HRESULT got, want;
  } cases[] = {
      {"null array", path.pc()->InsertPoints(1, 2, nullptr), E_POINTER},
      {"null entry", path.pc()->InsertPoints(1, 2, withNull), E_POINTER},
      {"set from null", path.pc()->SetPoints(2, nullptr), E_POINTER},
      {"set with null entry", path.pc()->SetPoints(2, withNull), E_POINTER},
      {"coordinates null", path.pc()->AddWKSPoints(2, nullptr), E_POINTER},
      {"set coordinates null", path.pc()->SetWKSPoints(2, nullptr), E_POINTER},
      {"set Z coordinates null", path.pc()->SetWKSPointZs(2, nullptr), E_POINTER},
      {"count below -1", path.pc()->AddPoints(-2, p.data()), VX_E_INDEX_OUT_OF_RANGE},
      {"removal count below -1", path.pc()->RemovePoints(1, -2), VX_E_INDEX_OUT_OF_RANGE},
      {"set count below -1", path.pc()->SetWKSPoints(-5, nullptr), VX_E_INDEX_OUT_OF_RANGE},
      {"null collection", path.pc()->AddPointCollection(nullptr), E_POINTER},
      {"null point", path.pc()->AddPoint(nullptr, nullptr, nullptr), E_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // One look after all the calls is enough, because a vertex left behind or lost by one of them
  // would still show here.
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, C}));
}

TEST(PathVertices, AddPointPositions) {
  // `before` and `after` hold the values, while the two flags decide whether their address or a
  // null pointer is passed. "After v" means position v + 1, so after 0 in A, B inserts at 1 and
  // after -1 inserts at 0. An empty path is the exception: after 0 still inserts at 0.
  struct Case {
    const char* name;
    std::vector<WKSPoint> start;
    VARIANT before, after;
    bool passBefore, passAfter;
    HRESULT hr;
    std::vector<WKSPoint> end;
  };
  auto i4 = [](LONG v) {
    VARIANT x;
    VariantInit(&x);
    V_VT(&x) = VT_I4;
    V_I4(&x) = v;
    return x;
  };
  // Automation marks an omitted optional argument with VT_ERROR. No error code is filled in here,
  // so the type alone has to mark the position as missing, and the row passing it with a real
  // `after` must not count as two positions.
  auto missing = [] {
    VARIANT x;
    VariantInit(&x);
    V_VT(&x) = VT_ERROR;
    return x;
  };
  // Fills the slots whose flag is false; the call then gets a null pointer and never sees this
  // value.
  VARIANT none;
  VariantInit(&none);
  Case cases[] = {
      {"neither appends", {A, B}, none, none, false, false, S_OK, {A, B, X}},
      {"before", {A, B}, i4(1), none, true, false, S_OK, {A, X, B}},
      {"after", {A, B}, none, i4(0), false, true, S_OK, {A, X, B}},
      {"after 0 on empty inserts at 0", {}, none, i4(0), false, true, S_OK, {X}},
      {"after 0 on one point appends", {A}, none, i4(0), false, true, S_OK, {A, X}},
      {"after -1 inserts first", {A, B}, none, i4(-1), false, true, S_OK, {X, A, B}},
      {"before -1 appends", {A, B}, i4(-1), none, true, false, S_OK, {A, B, X}},
      {"VT_ERROR before is missing", {A, B}, missing(), i4(0), true, true, S_OK, {A, X, B}},
      {"both", {A, B}, i4(0), i4(0), true, true, DISP_E_BADPARAMCOUNT, {A, B}},
      {"after the largest index", {A, B}, none, i4(c_LongMax), false, true, VX_E_INDEX_OUT_OF_RANGE, {A, B}},
      {"before out of range", {A, B}, i4(5), none, true, false, VX_E_INDEX_OUT_OF_RANGE, {A, B}},
  };
  // Each row gets a fresh path, so one insertion cannot shift the positions of the next.
  for (Case& c : cases) {
    HeldPath path(c.start);
    HeldPoints x({X});
    HRESULT hr = path.pc()->AddPoint(x[0], c.passBefore ? &c.before : nullptr, c.passAfter ? &c.after : nullptr);
    EXPECT_EQ(hr, c.hr) << c.name;
    if (hr == DISP_E_BADPARAMCOUNT) {
      EXPECT_EQ(vxtest::ErrorDescription(), L"Only one of the two positions, before or after, may be given.");
    }
    EXPECT_TRUE(HasVertices(path.pc(), c.end)) << c.name;
  }
}

// The text "1" has to be read as index 1, which puts X between A and B. The text "first" is no
// number, so the call must fail and add nothing; the exact code is left open.
TEST(PathVertices, AddPointConvertsOtherVariantTypes) {
  HeldPath path({A, B});
  HeldPoints x({X});
  VARIANT before;
  VariantInit(&before);
  V_VT(&before) = VT_BSTR;
  V_BSTR(&before) = SysAllocString(L"1");
  EXPECT_EQ(path.pc()->AddPoint(x[0], &before, nullptr), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, X, B}));
  // Frees the first string and empties the variant before a second string is stored in it;
  // overwriting the pointer would leak the first.
  VariantClear(&before);
  V_VT(&before) = VT_BSTR;
  V_BSTR(&before) = SysAllocString(L"first");
  EXPECT_TRUE(FAILED(path.pc()->AddPoint(x[0], &before, nullptr)));
  EXPECT_TRUE(HasVertices(path.pc(), {A, X, B}));
  VariantClear(&before);
}

TEST(PathVertices, ReadsAndTheirRanges) {
  HeldPath empty, one({A}), three({A, B, C});
  KOVA::Point q(static_cast<IUnknown*>(nullptr));
  IPoint* qs[] = {&q};
  WKSPoint xy[3];
  WKSPointZ xyz[3];
  EXPECT_EQ(empty.pc()->QueryPoint(0, &q), VX_E_INDEX_OUT_OF_RANGE);
  // A count of -1 is refused on a one-point path, while the segmented path below takes it as "to
  // the end". An index of -1 names the last vertex in both states.
  EXPECT_EQ(one.pc()->QueryPoints(0, -1, qs), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(one.pc()->QueryPoints(0, 1, qs), S_OK);
  EXPECT_EQ(static_cast<WKSPoint>(q).X, A.X);
  EXPECT_EQ(one.pc()->QueryPoint(-1, &q), S_OK);
  EXPECT_EQ(three.pc()->QueryPoint(-1, &q), S_OK);
  EXPECT_EQ(static_cast<WKSPoint>(q).X, C.X);
  EXPECT_EQ(static_cast<WKSPoint>(q).Y, C.Y);
  EXPECT_EQ(three.pc()->QueryPoint(3, &q), VX_E_INDEX_OUT_OF_RANGE);
  // From index 1 to the end of three vertices is two points, so xy[2] is not part of the
  // comparison.
  EXPECT_EQ(three.pc()->QueryWKSPoints(1, -1, xy), S_OK);
  EXPECT_TRUE(Same({xy[0], xy[1]}, {B, C}));
  EXPECT_EQ(three.pc()->QueryWKSPoints(-1, 1, xy), S_OK);
  EXPECT_TRUE(Same({xy[0]}, {C}));
  // Two vertices from index 2 would need index 3, one past the last.
  EXPECT_EQ(three.pc()->QueryWKSPoints(2, 2, xy), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(three.pc()->QueryWKSPoints(0, -2, xy), VX_E_INDEX_OUT_OF_RANGE);
  // Index plus count exceeds the LONG range here, so a check that simply adds the two could wrap
  // to a negative sum and let the read through.
  EXPECT_EQ(three.pc()->QueryWKSPoints(c_LongMax, 2, xy), VX_E_INDEX_OUT_OF_RANGE);
  // An empty range that starts right behind the last vertex is valid, although reading a single
  // point at index 3 is refused above.
  EXPECT_EQ(three.pc()->QueryWKSPoints(3, 0, xy), S_OK);
  EXPECT_EQ(three.pc()->QueryWKSPointZs(0, 3, xyz), S_OK);
  EXPECT_EQ(xyz[2].X, C.X);
  EXPECT_TRUE(std::isnan(xyz[2].Z));
  // Clears the thread's error record, so the text checked below must come from the next call and
  // not from an earlier refusal.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(three.pc()->QueryWKSPointZs(2, 5, xyz), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The index is outside the collection.");
  IPoint* nulls[] = {&q, nullptr};
  EXPECT_EQ(three.pc()->QueryPoints(0, 2, nulls), E_POINTER);
  EXPECT_EQ(three.pc()->QueryPoints(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(three.pc()->QueryWKSPointZs(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(three.pc()->get_PointCount(nullptr), E_POINTER);
  EXPECT_EQ(three.pc()->get_Point(0, nullptr), E_POINTER);
  ComPtr<IPoint> got;
  EXPECT_EQ(three.pc()->get_Point(7, got.Address()), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_TRUE(got);  // handed out also when the read fails
}

// Removing inside a path bridges with a line; inserting keeps the kind of the segment before.
TEST(PathVertices, SegmentKindsAroundAnEdit) {
  HeldPath arcs;
  KOVA::Arc* ab = new KOVA::Arc(WKSPoint{5, 0}, A, B, false, nullptr);
  KOVA::Arc* bc = new KOVA::Arc(WKSPoint{15, 0}, B, WKSPoint{20, 0}, false, nullptr);
  // Append leaves the test's own reference alone, so `ab` stays valid for the second path and for
  // the pointer comparison further down, until the releases at the end.
  arcs->Append(Seg(ab));
  arcs->Append(Seg(bc));
  // Vertex B joins the two arcs, so removing it costs both of them, and one straight line from A
  // to (20, 0) takes their place.
  EXPECT_EQ(arcs.pc()->RemovePoints(1, 1), S_OK);
  ASSERT_EQ(Segments(arcs.path()), 1);
  EXPECT_EQ(KindOf(arcs.path(), 0), kovaGeometryLine);
  EXPECT_TRUE(HasVertices(arcs.pc(), {A, {20, 0}}));

  HeldPath one;
  // The same arc object goes into a second path after the removal took it out of the first. The
  // order matters, because the insertion below moves the arc's end, which would also change a path
  // still holding it.
  one->Append(Seg(ab));
  HeldPoints x({X});
  EXPECT_EQ(one.pc()->InsertPoints(1, 1, x.data()), S_OK);
  ASSERT_EQ(Segments(one.path()), 2);
  EXPECT_EQ(SegmentOf(one.path(), 0).Get(), Seg(ab));  // the same arc, moved
  EXPECT_EQ(KindOf(one.path(), 0), kovaGeometryCircularArc);
  EXPECT_EQ(KindOf(one.path(), 1), kovaGeometryLine);
  EXPECT_TRUE(HasVertices(one.pc(), {A, X, B}));
  Seg(ab)->Release();
  Seg(bc)->Release();
}

// New lines get the path's reference and awareness and the vertices' attributes.
TEST(PathVertices, NewLinesTakeReferenceAwarenessAndAttributes) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  HeldPath path({A, B, C, D}, kovaAttrZ, {1, 2, 3, 4}, sr);
  WKSPointZ z[] = {{X.X, X.Y, 7}, {Y.X, Y.Y, 8}};
  // The vertices now carry the Zs 1, 2, 3, 4, 7, 8: the old last vertex keeps its 4 at index 3,
  // and the new ones follow at 4 and 5.
  EXPECT_EQ(path.pc()->AddWKSPointZs(2, z), S_OK);
  EXPECT_EQ(ZAt(path.pc(), 3), 4);
  EXPECT_EQ(ZAt(path.pc(), 4), 7);
  EXPECT_EQ(ZAt(path.pc(), 5), 8);
  // Plain coordinates bring no Z, so the new vertex reads NaN, while its line is still expected to
  // be Z-aware in the loop below.
  WKSPoint plain[] = {X};
  EXPECT_EQ(path.pc()->AddWKSPoints(1, plain), S_OK);
  EXPECT_TRUE(std::isnan(ZAt(path.pc(), 6)));
  EXPECT_EQ(path.pc()->RemovePoints(1, 2), S_OK);  // a bridge from the first to the old fourth vertex
  EXPECT_EQ(ZAt(path.pc(), 0), 1);
  EXPECT_EQ(ZAt(path.pc(), 1), 4);
  LONG n = Segments(path.path());
  // Four lines remain from seven vertices less two. The bridge and the line to the vertex without
  // a Z must show the same mask and reference as the others.
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISegment> s = SegmentOf(path.path(), i);
    ComPtr<IAttributeAwareness> aa;
    ASSERT_EQ(aa.QueryFrom(s.Get()), S_OK);
    LONG mask = 0;
    aa->get_AttributeAwareness(&mask);
    EXPECT_EQ(mask, kovaAttrZ) << i;
    ComPtr<ISpatialReference> got;
    s->get_SpatialReference(got.Address());
    EXPECT_EQ(got.Get(), static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(sr))) << i;
  }
  // A one-point path's vertex takes the path's awareness and reference, not the caller's.
  HeldPath one({}, kovaAttrZ, {}, sr);
  HeldPoints x({X});
  EXPECT_EQ(one.pc()->AddPoint(x[0], nullptr, nullptr), S_OK);
  KOVA::Point q(static_cast<IUnknown*>(nullptr));
  EXPECT_EQ(one.pc()->QueryPoint(0, &q), S_OK);
  EXPECT_EQ(q.Awareness(), kovaAttrZ);
  ComPtr<ISpatialReference> got;
  q.get_SpatialReference(got.Address());
  EXPECT_EQ(got.Get(), static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(sr)));
  static_cast<ISpatialReference2*>(sr)->Release();
}

TEST(PathVertices, CollectionsAreReadBeforeThePathChanges) {
  HeldPath path({A, B, C});
  // The path is its own source. Its three vertices must be taken before any is appended, or the
  // source would grow while it is being read.
  EXPECT_EQ(path.pc()->AddPointCollection(path.pc()), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, C, A, B, C}));
  // Setting a path from itself removes and inserts in one edit; reading after the removal would
  // find nothing left to insert.
  EXPECT_EQ(path.pc()->SetPointCollection(path.pc()), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, C, A, B, C}));
  HeldPath other({X, Y});
  // Four vertices from index 1 go, which are B, C, A, B, so the first A and the last C stay around
  // X and Y.
  EXPECT_EQ(path.pc()->ReplacePointCollection(1, 4, other.pc()), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, X, Y, C}));
  EXPECT_EQ(path.pc()->InsertPointCollection(0, other.pc()), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {X, Y, A, X, Y, C}));
}

// Every segment (its object and both ends) and the one-point vertex: what a refused edit keeps.
std::string State(HeldPath& path) {
  std::ostringstream s;
  s << path->IsOnePoint() << ' ';
  if (path->IsOnePoint()) s << Vertices(path.pc())[0].X << ' ' << Vertices(path.pc())[0].Y << ' ';
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    ISegment* seg = path->SegmentAt(i);
    WKSPoint f{}, t{};
    seg->QueryWKSFromPoint(&f);
    seg->QueryWKSToPoint(&t);
    // The segment's address is part of the text, so a segment replaced by an equal copy counts as
    // a change too.
    s << seg << ' ' << f.X << ' ' << f.Y << ' ' << t.X << ' ' << t.Y << ' ';
  }
  return s.str();
}

// Whichever allocation of an edit fails, the edit answers E_OUTOFMEMORY with a record and the
// path is as it was: every new segment is made before the path changes.
TEST(PathVertices, AFailedAllocationLeavesThePath) {
  HeldPoints p({X, Y});
  WKSPointZ zs[] = {{X.X, X.Y, 7}, {Y.X, Y.Y, 8}};
  // The edit is a function so that it can be repeated on a new path for each allocation that is
  // made to fail.
  struct Case {
    const char* name;
    std::vector<WKSPoint> start;
    uint8_t awareness;
    std::function<HRESULT(HeldPath&)> edit;
    bool allocates = true;  // down to one point the path makes nothing new
  } cases[] = {
      {"insert inside", {A, B, C}, 0, [&](HeldPath& h) { return h.pc()->InsertPoints(1, 2, p.data()); }},
      {"replace an inner run", {A, B, C, D}, 0, [&](HeldPath& h) { return h.pc()->ReplacePoints(1, 1, 2, p.data()); }},
      {"append with Zs", {A, B}, kovaAttrZ, [&](HeldPath& h) { return h.pc()->AddWKSPointZs(2, zs); }},
      {"down to one point", {A, B, C}, 0, [&](HeldPath& h) { return h.pc()->RemovePoints(0, 2); }, false},
      {"set one point", {A, B, C}, kovaAttrZ, [&](HeldPath& h) { return h.pc()->SetPoints(1, p.data()); }},
      {"add itself", {A, B, C}, 0, [&](HeldPath& h) { return h.pc()->AddPointCollection(h.pc()); }},
      {"end of a one-point path", {A}, 0, [&](HeldPath& h) { return h->put_ToPoint(p[0]); }},
  };
  for (const Case& c : cases) {
    // Each round lets k allocations pass and fails the next. An edit that makes three allocations
    // fails in rounds 0, 1 and 2, runs through in round 3, and that round ends the loop.
    for (long k = 0;; ++k) {
      // Stops an edit whose failures never run out, which would otherwise loop forever.
      ASSERT_LT(k, 1000) << c.name;
      // Built before the countdown is set, so the allocations of the path itself do not count.
      // Aware rows give each starting vertex a Z of 1.
      HeldPath path(c.start, c.awareness, c.awareness ? std::vector<double>(c.start.size(), 1.0) : std::vector<double>{});
      const std::string before = State(path);
      SetErrorInfo(0, nullptr);
      vxtest::t_failed = false;
      vxtest::t_allocationsLeft = k;
      HRESULT hr = c.edit(path);
      // Switched off before anything is checked, because State and the test macros allocate as
      // well.
      vxtest::t_allocationsLeft = -1;
      if (!vxtest::t_failed) {
        EXPECT_EQ(hr, S_OK) << c.name;
        // Getting through in round 0 would mean that the edit allocated nothing and its failure
        // path was never tried.
        if (c.allocates) {
          EXPECT_GT(k, 0) << c.name;
        }
        break;
      }
      // An allocation failed but the edit coped and succeeded, so the path has rightly changed;
      // the next round goes on with a later allocation.
      if (SUCCEEDED(hr)) continue;
      EXPECT_EQ(hr, E_OUTOFMEMORY) << c.name << ", allocation " << k;
      EXPECT_NE(vxtest::ErrorDescription(), L"") << c.name << ", allocation " << k;
      EXPECT_EQ(State(path), before) << c.name << ", allocation " << k;
    }
  }
}

// Larger edits than the small lists hold, and big arrays that shrink after a removal.
TEST(PathVertices, LongEdits) {
  std::vector<WKSPoint> many;
  for (int i = 0; i < 1000; ++i) many.push_back({double(i), double(i % 7)});
  HeldPath path;
  EXPECT_EQ(path.pc()->AddWKSPoints(static_cast<LONG>(many.size()), many.data()), S_OK);
  EXPECT_EQ(Segments(path.path()), 999);
  // Vertices 10 to 989 go, which leaves the first ten and the last ten.
  EXPECT_EQ(path.pc()->RemovePoints(10, 980), S_OK);
  std::vector<WKSPoint> left(many.begin(), many.begin() + 10);
  left.insert(left.end(), many.end() - 10, many.end());
  EXPECT_TRUE(HasVertices(path.pc(), left));
  // Goes in exactly at the joint of the two remaining halves: 20 vertices and 500 new ones give
  // 520, and index 10 now holds the first inserted point.
  EXPECT_EQ(path.pc()->InsertWKSPoints(10, 500, many.data()), S_OK);
  LONG count = 0;
  path.pc()->get_PointCount(&count);
  EXPECT_EQ(count, 520);
  WKSPoint q[2];
  EXPECT_EQ(path.pc()->QueryWKSPoints(9, 2, q), S_OK);
  EXPECT_TRUE(Same({q[0], q[1]}, {many[9], many[0]}));
}

}  // namespace

namespace {

bool ClosedIn3D(ProbePath* p, HRESULT* hr) {
  // Starts as false, so a call that fails without writing its answer reads as not closed.
  VARIANT_BOOL closed = VARIANT_FALSE;
  *hr = static_cast<ICurve3D*>(p)->get_IsClosed3D(&closed);
  return closed == VARIANT_TRUE;
}

TEST(PathEnds, ClosedIn3DUnderTheZTolerance) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  // With 0.5, end Zs of 1 and 1.25 match and 1 and 2 do not. The middle vertex's 5 plays no part,
  // because only the two ends are compared.
  sr->zTolerance = 0.5;
  struct Case {
    const char* name;
    std::vector<WKSPoint> points;
    std::vector<double> zs;
    uint8_t awareness;
    HRESULT hr;
    bool closed;
  } cases[] = {
      {"Zs within the tolerance", {A, B, A}, {1, 5, 1.25}, kovaAttrZ, S_OK, true},
      {"Zs apart", {A, B, A}, {1, 5, 2}, kovaAttrZ, S_FALSE, false},
      {"ends apart in XY", {A, B, C}, {1, 5, 1}, kovaAttrZ, S_FALSE, false},
      {"a NaN Z at an end", {A, B, A}, {1, 5, c_NaN}, kovaAttrZ, VX_E_NOT_Z_AWARE, false},
      {"not Z-aware", {A, B, A}, {}, 0, VX_E_NOT_Z_AWARE, false},
  };
  for (const Case& c : cases) {
    HeldPath path(c.points, c.awareness, c.zs, sr);
    HRESULT hr = S_OK;
    EXPECT_EQ(ClosedIn3D(path.p, &hr), c.closed) << c.name;
    EXPECT_EQ(hr, c.hr) << c.name;
    if (FAILED(hr)) {
      EXPECT_EQ(vxtest::ErrorDescription(), L"The geometry is not aware of Z values.") << c.name;
    }
  }
  // A tolerance in force on the thread stays, and is restored after the test.
  ThreadGlobals* g = GetGlobals();
  // These settings belong to the thread and outlive the test, so both are kept here and put back
  // at the end.
  const ULONG mask = g->attributeToleranceMask;
  const double z = g->zTolerance;
  g->attributeToleranceMask |= kovaAttrZ;
  g->zTolerance = 2;
  // The end Zs differ by 1.5, more than the reference's 0.5 but less than the thread's 2, so a
  // closed answer shows that the thread's tolerance was used.
  HeldPath path({A, B, A}, kovaAttrZ, {1, 5, 2.5}, sr);
  HRESULT hr = S_OK;
  EXPECT_TRUE(ClosedIn3D(path.p, &hr));
  EXPECT_EQ(g->zTolerance, 2);
  g->attributeToleranceMask = mask;
  g->zTolerance = z;
  static_cast<ISpatialReference2*>(sr)->Release();
}

TEST(PathEnds, ClosureOfEmptyAndOnePointPaths) {
  // A one-point path starts and ends at the same vertex, so it counts as closed.
  HeldPath empty, one({A});
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(one->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
  // Two empty ends compare equal; the failed end read leaves its record.
  EXPECT_EQ(empty->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The operation cannot be performed on an empty geometry.");
  // Awareness alone is not enough: with no vertex there is no Z at either end, and the answer is
  // the same error as for a path without Z.
  HeldPath emptyZ({}, kovaAttrZ);
  HRESULT hr = S_OK;
  EXPECT_FALSE(ClosedIn3D(emptyZ.p, &hr));
  EXPECT_EQ(hr, VX_E_NOT_Z_AWARE);
}

TEST(PathEnds, MovingAnEndKeepsTheSegmentKind) {
  HeldPath path;
  KOVA::Arc* arc = new KOVA::Arc(WKSPoint{5, 0}, A, B, false, nullptr);
  path->Append(Seg(arc));
  HeldPoints x({{-1, 0}});
  EXPECT_EQ(path->put_FromPoint(x[0]), S_OK);
  EXPECT_EQ(KindOf(path.path(), 0), kovaGeometryCircularArc);
  EXPECT_TRUE(HasVertices(path.pc(), {{-1, 0}, B}));
  Seg(arc)->Release();

  // An empty path whose envelope was read becomes a point with the point's envelope.
  HeldPath empty;
  WKSEnvelope e{};
  ComPtr<IEnvelope> before;
  // Read before the point is set, so an envelope kept from the empty state would show up in the
  // second read if the edit did not discard it.
  EXPECT_EQ(empty->get_Envelope(before.Address()), S_OK);
  HeldPoints p({C});
  EXPECT_EQ(empty->put_ToPoint(p[0]), S_OK);
  ComPtr<IEnvelope> after;
  EXPECT_EQ(empty->get_Envelope(after.Address()), S_OK);
  after->QueryWKSCoords(&e);
  EXPECT_EQ(e.XMin, C.X);
  EXPECT_EQ(e.YMax, C.Y);
  EXPECT_EQ(empty->put_ToPoint(nullptr), E_POINTER);
}

TEST(PathEnds, ReversalTurnsSegmentsAndTheMSummary) {
  HeldPath path({A, B, C}, kovaAttrM);
  // Held across the reversal so that the objects can be compared afterwards: reversing must
  // reorder and turn the existing segments, not build new ones.
  ComPtr<ISegment> first = SegmentOf(path.path(), 0), last = SegmentOf(path.path(), 1);
  // The M summary is written by hand, as increasing from 1 to 9. Reversal has to swap the two
  // values and flip the direction flag together, or the summary would contradict the vertex order.
  path->Flags() = static_cast<uint16_t>((path->Flags() & ~KOVA::PathBase::c_MDecreases) | KOVA::PathBase::c_MIncreases);
  path->Record()->firstM = 1;
  path->Record()->lastM = 9;
  EXPECT_EQ(path->ReverseOrientation(), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {C, B, A}));
  EXPECT_EQ(SegmentOf(path.path(), 0).Get(), last.Get());
  EXPECT_EQ(path->Flags() & (KOVA::PathBase::c_MIncreases | KOVA::PathBase::c_MDecreases),
            KOVA::PathBase::c_MDecreases);
  EXPECT_EQ(path->Record()->firstM, 9);
  EXPECT_EQ(path->Record()->lastM, 1);
  EXPECT_EQ(path->ReverseOrientation(), S_OK);
  EXPECT_TRUE(HasVertices(path.pc(), {A, B, C}));
  EXPECT_EQ(SegmentOf(path.path(), 0).Get(), first.Get());
  WKSPoint from{}, to{};
  // The first segment ran from B to A after one reversal; after the second it must run from A to B
  // again, so its own direction is checked besides its place in the path.
  first->QueryWKSFromPoint(&from);
  first->QueryWKSToPoint(&to);
  EXPECT_TRUE(Same({from, to}, {A, B}));
}

}  // namespace
