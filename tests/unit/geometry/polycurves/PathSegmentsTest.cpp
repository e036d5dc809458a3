// The path's segment collection: edits through the empty, one-point and segmented states,
// the shared (never copied) segment objects, collection sources, gap closing, rectangles and
// circles, and the refusals that must leave the path as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/Held.h"

using KOVA::NumericConstants;

using KOVA::Path;
using KOVA::PathBase;
using vxtest::HeldLine;
using vxtest::HeldPoint;

namespace {

// Refusals are checked by their recorded error text as well as by the return code.
const wchar_t* const c_OutOfCollection = L"The index is outside the collection.";

// A path or ring held with its one reference.
struct HeldPath {
  // Owned: the destructor drops the one reference. Copying is deleted because two holders would
  // release the same reference twice.
  PathBase* p;
  // Takes over the caller's reference without adding one, so the caller must not release the path
  // itself.
  explicit HeldPath(PathBase* path) : p(path) {}
  explicit HeldPath(const std::vector<WKSPoint>& points, uint8_t flags = 0, const double* zs = nullptr,
                    ISpatialReference* sr = nullptr)
      : p(new Path(nullptr)) {
    // EXPECT is used because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed build therefore marks the test as failed but lets it run on.
    EXPECT_EQ(p->BuildLines(static_cast<LONG>(points.size()), points.data(), zs, nullptr, nullptr, flags, sr), S_OK);
  }
  HeldPath() : p(new Path(nullptr)) {}
  HeldPath(const HeldPath&) = delete;
  HeldPath& operator=(const HeldPath&) = delete;
  ~HeldPath() { sc()->Release(); }
  PathBase* operator->() const { return p; }
  // The cast picks one interface base, which is used both for the reference count and as the
  // source argument of the collection calls.
  ISegmentCollection* sc() const { return static_cast<ISegmentCollection*>(p); }
};

// The segment objects of a path, in order.
std::vector<ISegment*> Segments(PathBase* p) {
  // The pointers are borrowed: no caller releases them, and they are good only while a path or the
  // test still holds the segments. Comparing two such lists compares object identity, not
  // coordinates.
  std::vector<ISegment*> out;
  for (LONG i = 0; i < p->SegmentCount(); ++i) out.push_back(p->SegmentAt(i));
  return out;
}

// From and to points of every segment, in order.
std::vector<WKSPoint> Ends(PathBase* p) {
  // Gives two points per segment, so a vertex shared by neighbours appears twice and a gap shows
  // up as two different points. Three joined lines give six entries.
  std::vector<WKSPoint> out;
  for (ISegment* s : Segments(p)) {
    WKSPoint f{}, t{};
    s->QueryWKSFromPoint(&f);
    s->QueryWKSToPoint(&t);
    out.push_back(f);
    out.push_back(t);
  }
  return out;
}

// The size is asserted first so that the loop cannot run past the expected list. That ASSERT
// leaves only this helper; the calling test goes on.
void ExpectEnds(PathBase* p, const std::vector<WKSPoint>& expected) {
  std::vector<WKSPoint> ends = Ends(p);
  ASSERT_EQ(ends.size(), expected.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_DOUBLE_EQ(ends[i].X, expected[i].X) << "end " << i;
    EXPECT_DOUBLE_EQ(ends[i].Y, expected[i].Y) << "end " << i;
  }
}

double Length(PathBase* p) {
  // -1 cannot be a length, so it shows up if the call writes nothing.
  double length = -1;
  EXPECT_EQ(p->get_Length(&length), S_OK);
  return length;
}

// Returns -1 when the object does not answer the interface, which keeps that case apart from 0, an
// object aware of nothing.
LONG AwarenessOf(IUnknown* g) {
  IAttributeAwareness* aware = nullptr;
  LONG mask = -1;
  if (SUCCEEDED(g->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
    aware->get_AttributeAwareness(&mask);
    aware->Release();
  }
  return mask;
}

// Names segment objects, so that a path's content reads as a string of labels.
struct Labels {
  // Keyed by the object's address, so a copy with equal coordinates would not be found. An object
  // without a name reads as "J": replacing S1 by N0 gives "S0 N0 S2", and a joining line in front
  // gives "J N0 N1".
  std::map<ISegment*, std::string> names;
  std::string Of(PathBase* p) const {
    std::string out;
    for (ISegment* s : Segments(p)) {
      auto it = names.find(s);
      out += (out.empty() ? "" : " ") + (it == names.end() ? std::string("J") : it->second);
    }
    return out;
  }
};

// ---- The editing primitive through every state ----------------------------------------------

enum class Start { Empty, OnePoint, Three };

// One edit and its expected outcome. On a refusal the after and emptyAfter fields are not looked
// at; the path is compared with its own state before the call instead.
struct ReplaceCase {
  Start start;
  // Index -1 stands for the end of the path, and -1 for goingAway means everything from index on.
  // Smaller values are refused, as is a negative comingIn.
  LONG index, comingIn, goingAway;
  HRESULT hr;
  const char* after;  // labels; "J" is the line joining a one-point path's vertex
  bool emptyAfter;
};

class PathReplaceSegments : public ::testing::TestWithParam<ReplaceCase> {};

// Brings the path to its starting state, labels the segments present and the two incoming ones,
// makes the edit, and compares the labels in order. This checks both position and identity.
TEST_P(PathReplaceSegments, EditsOrRefusesUnchanged) {
  const ReplaceCase& c = GetParam();
  HeldPath path;
  if (c.start == Start::OnePoint) {
    WKSPoint p{9, 9};
    ASSERT_EQ(path->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  } else if (c.start == Start::Three) {
    std::vector<WKSPoint> pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    ASSERT_EQ(path->BuildLines(4, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  }
  // The labels must be taken before the edit, since afterwards the removed segments can no longer
  // be reached through the path.
  Labels labels;
  for (LONG i = 0; i < path->SegmentCount(); ++i) labels.names[path->SegmentAt(i)] = "S" + std::to_string(i);
  const std::string before = labels.Of(path.p);
  // The second line starts where the first ends, so the joined result for a one-point path is one
  // connected chain.
  HeldLine n0(5, 5, 6, 6), n1(6, 6, 7, 7);
  labels.names[n0.s()] = "N0";
  labels.names[n1.s()] = "N1";
  ISegment* incoming[] = {n0.s(), n1.s()};

  EXPECT_EQ(path->ReplaceSegments(c.index, c.comingIn, c.goingAway, incoming), c.hr);
  if (FAILED(c.hr)) {
    // A refusal must leave three things right: the recorded text, the same segment objects in the
    // same order, and a one-point path that is still one.
    EXPECT_EQ(vxtest::ErrorDescription(), c_OutOfCollection);
    EXPECT_EQ(labels.Of(path.p), before);
    EXPECT_EQ(path->IsOnePoint(), c.start == Start::OnePoint);
    return;
  }
  EXPECT_EQ(labels.Of(path.p), c.after);
  VARIANT_BOOL empty = VARIANT_FALSE;
  path->get_IsEmpty(&empty);
  EXPECT_EQ(empty != 0, c.emptyAfter);
  // The six expected points hold for two incoming lines, as in both rows that get here: (9,9) to
  // (5,5) is the joining line, followed by the two new ones. A row with a single line would need a
  // different list.
  if (c.start == Start::OnePoint && c.comingIn > 0) {
    // The old vertex stays first: a line from it to the first new segment's start.
    EXPECT_FALSE(path->IsOnePoint());
    ExpectEnds(path.p, {{9, 9}, {5, 5}, {5, 5}, {6, 6}, {6, 6}, {7, 7}});
  }
}

const HRESULT c_Out = VX_E_INDEX_OUT_OF_RANGE;

// With three segments, index 3 is the end and still valid, while 4 is outside. Index 2 with two to
// remove is refused because only one is left. The rows with 0x7FFFFFFF guard the range check
// itself: 2 + 0x7FFFFFFF does not fit a 32-bit LONG, so a check that adds first could wrap to a
// negative number and accept it.
INSTANTIATE_TEST_SUITE_P(
    States, PathReplaceSegments,
    ::testing::Values(ReplaceCase{Start::Empty, -1, 2, 0, S_OK, "N0 N1", false},
                      ReplaceCase{Start::Empty, 0, 1, -1, S_OK, "N0", false},
                      ReplaceCase{Start::Empty, 0, 0, 0, S_OK, "", true},
                      ReplaceCase{Start::Empty, 1, 1, 0, c_Out, "", true},
                      ReplaceCase{Start::OnePoint, -1, 2, 0, S_OK, "J N0 N1", false},
                      ReplaceCase{Start::OnePoint, 0, 2, -1, S_OK, "J N0 N1", false},
                      // Nothing to remove from a one-point path: its vertex stays.
                      ReplaceCase{Start::OnePoint, 0, 0, -1, S_OK, "", false},
                      ReplaceCase{Start::OnePoint, 1, 1, 0, c_Out, "", false},
                      ReplaceCase{Start::Three, 1, 2, 0, S_OK, "S0 N0 N1 S1 S2", false},
                      ReplaceCase{Start::Three, 1, 1, 1, S_OK, "S0 N0 S2", false},
                      ReplaceCase{Start::Three, 0, 2, 1, S_OK, "N0 N1 S1 S2", false},
                      ReplaceCase{Start::Three, 0, 1, 3, S_OK, "N0", false},
                      ReplaceCase{Start::Three, 1, 0, -1, S_OK, "S0", false},
                      ReplaceCase{Start::Three, 0, 0, 3, S_OK, "", true},
                      ReplaceCase{Start::Three, -1, 1, 0, S_OK, "S0 S1 S2 N0", false},
                      ReplaceCase{Start::Three, 3, 1, 0, S_OK, "S0 S1 S2 N0", false},
                      ReplaceCase{Start::Three, 2, 0, 2, c_Out, "", false},
                      ReplaceCase{Start::Three, 4, 1, 0, c_Out, "", false},
                      ReplaceCase{Start::Three, -2, 1, 0, c_Out, "", false},
                      ReplaceCase{Start::Three, 0, 0, -2, c_Out, "", false},
                      ReplaceCase{Start::Three, 0, -1, 0, c_Out, "", false},
                      ReplaceCase{Start::Three, 0x7FFFFFFF, 0, 0x7FFFFFFF, c_Out, "", false},
                      ReplaceCase{Start::Three, 2, 0, 0x7FFFFFFF, c_Out, "", false}));

TEST(PathSegments, NullSegmentsAreRefusedBeforeAnythingChanges) {
  WKSPoint p{9, 9};
  HeldPath path;
  ASSERT_EQ(path->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  HeldLine n0(0, 0, 1, 1);
  // The null comes second, so a loop that added segments while checking them would already have
  // put in the first one. The count of 0 below rules that out.
  ISegment* withNull[] = {n0.s(), nullptr};
  EXPECT_EQ(path->ReplaceSegments(0, 2, 0, withNull), E_POINTER);
  EXPECT_EQ(path->ReplaceSegments(0, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(path->AddSegment(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(path->SetSegments(2, withNull), E_POINTER);
  EXPECT_TRUE(path->IsOnePoint());
  EXPECT_EQ(path->SegmentCount(), 0);
  // Setting discards the vertex: nothing is joined to it.
  ASSERT_EQ(path->SetSegments(1, withNull), S_OK);
  ExpectEnds(path.p, {{0, 0}, {1, 1}});
}

// The joining line is added even where the new segment starts on the vertex itself. It then has no
// length, so the path has two segments but only the length of the second, sqrt(9 + 16) = 5.
TEST(PathSegments, AddSegmentToOnePointAtItsStartJoinsWithZeroLengthLine) {
  WKSPoint p{1, 1};
  HeldPath path;
  ASSERT_EQ(path->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  HeldLine a(1, 1, 4, 5);
  ASSERT_EQ(path->AddSegment(a.s(), nullptr, nullptr), S_OK);
  ASSERT_EQ(path->SegmentCount(), 2);
  EXPECT_EQ(path->SegmentAt(1), a.s());
  ExpectEnds(path.p, {{1, 1}, {1, 1}, {1, 1}, {4, 5}});
  EXPECT_DOUBLE_EQ(Length(path.p), 5.0);
}

// ---- AddSegment's positions --------------------------------------------------------------

struct PositionCase {
  // Doubles as the name of the generated test, so it must be unique and made of letters and digits
  // only.
  const char* name;
  VARTYPE beforeType;  // VT_NULL here: the pointer is null
  double beforeValue;
  VARTYPE afterType;
  double afterValue;
  HRESULT hr;
  const char* after;
};

// The type is set first and decides which member is filled. VT_ERROR with DISP_E_PARAMNOTFOUND is
// the COM form of an omitted optional argument. The VT_BSTR form allocates a string, so the caller
// has to clear the result.
VARIANT MakeVariant(VARTYPE type, double value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = type;
  switch (type) {
    case VT_I4: V_I4(&v) = static_cast<LONG>(value); break;
    case VT_I2: V_I2(&v) = static_cast<SHORT>(value); break;
    case VT_R8: V_R8(&v) = value; break;
    case VT_BSTR: V_BSTR(&v) = SysAllocString(L"first"); break;
    case VT_ERROR: V_ERROR(&v) = DISP_E_PARAMNOTFOUND; break;
    default: break;
  }
  return v;
}

class PathAddSegmentPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PathAddSegmentPosition, NamesTheIndexOrRefuses) {
  const PositionCase& c = GetParam();
  HeldPath path({{0, 0}, {1, 0}, {2, 0}});
  Labels labels;
  labels.names[path->SegmentAt(0)] = "S0";
  labels.names[path->SegmentAt(1)] = "S1";
  HeldLine n(5, 5, 6, 6);
  labels.names[n.s()] = "N";
  VARIANT before = MakeVariant(c.beforeType, c.beforeValue), after = MakeVariant(c.afterType, c.afterValue);
  // VT_NULL in a row never reaches AddSegment as a variant: it is turned into a null pointer,
  // which is a different way to leave a position out than VT_ERROR.
  EXPECT_EQ(path->AddSegment(n.s(), c.beforeType == VT_NULL ? nullptr : &before,
                             c.afterType == VT_NULL ? nullptr : &after),
            c.hr);
  // Compared for refusals too: those rows expect "S0 S1", the content before the call.
  EXPECT_EQ(labels.Of(path.p), c.after);
  if (c.hr == DISP_E_BADPARAMCOUNT) {
    EXPECT_EQ(vxtest::ErrorDescription(), L"Only one of the two positions, before or after, may be given.");
  }
  VariantClear(&before);
  VariantClear(&after);
}

// Before n inserts at index n, after n at n + 1. With two segments, after 1 is index 2, the end,
// but after 2 would be index 3 and is refused. After 2147483647 would need an index one above the
// largest LONG, so it must be refused rather than wrapped. An omitted position counts as not
// given, which is why before together with a missing after is accepted.
INSTANTIATE_TEST_SUITE_P(
    Positions, PathAddSegmentPosition,
    ::testing::Values(PositionCase{"neither", VT_NULL, 0, VT_NULL, 0, S_OK, "S0 S1 N"},
                      PositionCase{"missing", VT_ERROR, 0, VT_ERROR, 0, S_OK, "S0 S1 N"},
                      PositionCase{"before0", VT_I4, 0, VT_NULL, 0, S_OK, "N S0 S1"},
                      PositionCase{"beforeMissingAfter", VT_I4, 1, VT_ERROR, 0, S_OK, "S0 N S1"},
                      PositionCase{"beforeShort", VT_I2, 1, VT_NULL, 0, S_OK, "S0 N S1"},
                      PositionCase{"after0", VT_NULL, 0, VT_I4, 0, S_OK, "S0 N S1"},
                      PositionCase{"afterDouble", VT_ERROR, 0, VT_R8, 1, S_OK, "S0 S1 N"},
                      PositionCase{"afterLast", VT_NULL, 0, VT_I4, 2, c_Out, "S0 S1"},
                      PositionCase{"afterLargest", VT_NULL, 0, VT_I4, 2147483647.0, c_Out, "S0 S1"},
                      PositionCase{"both", VT_I4, 0, VT_I4, 0, DISP_E_BADPARAMCOUNT, "S0 S1"},
                      PositionCase{"noNumber", VT_BSTR, 0, VT_NULL, 0, DISP_E_TYPEMISMATCH, "S0 S1"}),
    [](const auto& info) { return std::string(info.param.name); });

// After 0 means index 1, which lies beyond the end of a path with no segments; the path does not
// fall back to appending.
TEST(PathSegments, AfterZeroOnAnEmptyPathIsOutside) {
  HeldPath path;
  HeldLine n(0, 0, 1, 1);
  VARIANT after = MakeVariant(VT_I4, 0);
  EXPECT_EQ(path->AddSegment(n.s(), nullptr, &after), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(vxtest::ErrorDescription(), c_OutOfCollection);
  EXPECT_EQ(path->SegmentCount(), 0);
}

// ---- Shared, not copied --------------------------------------------------------------------

TEST(PathSegments, AddedSegmentIsTheCallersObjectAndTakesThePathsAwarenessAndReference) {
  FakeSpatialReference* sr = new FakeSpatialReference;
  const double zs[] = {1, 2};
  // This path is aware of Z only and has the spatial reference; the plain one has neither. The
  // same line is added to both in turn to show whose settings it takes on.
  HeldPath zPath({{0, 0}, {1, 0}}, kovaAttrZ, zs, sr);
  HeldPath plain({{0, 0}, {1, 0}});
  HeldLine line(1, 0, 2, 0);
  // Starts with both Z and M, so that joining the plain path has something to switch off.
  line->put_AttributeAwareness(kovaAttrZ | kovaAttrM);

  ASSERT_EQ(plain->AddSegment(line.s(), nullptr, nullptr), S_OK);
  EXPECT_EQ(plain->SegmentAt(1), line.s());
  EXPECT_EQ(AwarenessOf(line.s()), 0);  // the caller sees the change

  ASSERT_EQ(zPath->AddSegment(line.s(), nullptr, nullptr), S_OK);
  EXPECT_EQ(zPath->SegmentAt(1), line.s());  // now shared by both paths
  // The second path turns Z on again but not M: the line follows the path it joined last, not what
  // it had at the start.
  EXPECT_EQ(AwarenessOf(line.s()), kovaAttrZ);
  ISpatialReference* got = nullptr;
  line->get_SpatialReference(&got);
  // Both casts are needed to compare the same base of the object. With several interface bases,
  // pointers to one object can differ in value.
  EXPECT_EQ(got, static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(sr)));
  if (got) got->Release();

  // A change through the segment's own interface reaches both; their caches drop on request.
  WKSPoint f{1, 0}, t{5, 0};
  // Asking for the length here makes the plain path store it. Without this call the unchanged 2.0
  // after the edit would prove nothing.
  EXPECT_DOUBLE_EQ(Length(plain.p), 2.0);
  // The line now runs from (1,0) to (5,0). With the first segment of length 1 each path is 1 + 4 =
  // 5 long, but the plain path goes on answering 2 until SegmentsChanged tells it to drop what it
  // stored.
  line->PutWKSCoords(&f, &t);
  EXPECT_DOUBLE_EQ(Length(plain.p), 2.0);
  EXPECT_EQ(plain->SegmentsChanged(), S_OK);
  EXPECT_EQ(zPath->SegmentsChanged(), S_OK);
  EXPECT_DOUBLE_EQ(Length(plain.p), 5.0);
  EXPECT_DOUBLE_EQ(Length(zPath.p), 5.0);
  static_cast<ISpatialReference2*>(sr)->Release();
}

TEST(PathSegments, ReplacingASegmentByItselfKeepsItAlive) {
  HeldPath path({{0, 0}, {1, 0}, {2, 0}});
  // The test takes no reference of its own, so the path's may be the only one. If the outgoing
  // segment were released before the incoming one was held, the object would be destroyed in the
  // middle of the replacement.
  ISegment* first = path->SegmentAt(0);
  ISegment* same[] = {first};
  ASSERT_EQ(path->ReplaceSegments(0, 1, 1, same), S_OK);
  ASSERT_EQ(path->SegmentAt(0), first);
  EXPECT_DOUBLE_EQ(Length(path.p), 2.0);
}

// ---- Queries -------------------------------------------------------------------------------

TEST(PathSegments, QuerySegmentsRangesAndRefusals) {
  HeldPath path({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  // The expected field lists the indexes of the segments that must come back. It is empty for
  // refusals, where the output slots must stay null.
  struct Case {
    LONG index, count;
    HRESULT hr;
    std::vector<LONG> expected;
  };
  // Index -1 names the last segment here, so {-1, 1} gives segment 2. Index 3 is the end and
  // allows a count of 0 or -1 with nothing returned; 4 is outside even for -1. A count of
  // 0x7FFFFFFF from index 1 would overflow if the two were added.
  const Case cases[] = {
      {-1, 1, S_OK, {2}},   {0, -1, S_OK, {0, 1, 2}}, {1, -1, S_OK, {1, 2}}, {3, 0, S_OK, {}},
      {3, -1, S_OK, {}},    {0, 4, c_Out, {}},        {-2, 1, c_Out, {}},    {0, -2, c_Out, {}},
      {4, -1, c_Out, {}},   {1, 0x7FFFFFFF, c_Out, {}},
  };
  for (const Case& c : cases) {
    ISegment* out[4] = {};
    EXPECT_EQ(path->QuerySegments(c.index, c.count, out), c.hr) << c.index << "," << c.count;
    // All four slots are looked at, one more than the path has segments, so that a write past the
    // answer is noticed. Each returned segment carries a reference, released here; the path still
    // holds its own.
    for (size_t k = 0; k < 4; ++k) {
      if (k < c.expected.size()) {
        EXPECT_EQ(out[k], path->SegmentAt(c.expected[k]));
        out[k]->Release();
      } else {
        EXPECT_EQ(out[k], nullptr);
      }
    }
  }
  EXPECT_EQ(path->QuerySegments(0, 1, nullptr), E_POINTER);
  // Starts as a valid pointer, so the null below shows that the refused call cleared it.
  ISegment* s = path->SegmentAt(0);
  EXPECT_EQ(path->get_Segment(3, &s), c_Out);
  EXPECT_EQ(s, nullptr);
}

TEST(PathSegments, HasNonLinearSegments) {
  HeldPath empty, lines({{0, 0}, {1, 0}, {2, 0}});
  VARIANT_BOOL answer = VARIANT_TRUE;
  // The answer is given twice, as the return code and through the pointer. Both S_OK and S_FALSE
  // pass a SUCCEEDED test, so a caller must compare the code itself or read the flag.
  EXPECT_EQ(empty->HasNonLinearSegments(&answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  answer = VARIANT_TRUE;
  EXPECT_EQ(lines->HasNonLinearSegments(&answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  // A half circle about (1.5,0) between the ends of the line it replaces, so the path stays
  // connected and only the kind of segment changes.
  KOVA::Arc* arc = new KOVA::Arc(WKSPoint{1.5, 0}, WKSPoint{1, 0}, WKSPoint{2, 0}, false, nullptr);
  ISegment* curve = arc->AsSegment();
  ASSERT_EQ(lines->ReplaceSegments(1, 1, 1, &curve), S_OK);
  // The path holds its own reference after the replacement, so the test can drop the one it
  // created.
  curve->Release();
  EXPECT_EQ(lines->HasNonLinearSegments(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  // The pointer is optional: without it the return code alone carries the answer.
  EXPECT_EQ(lines->HasNonLinearSegments(nullptr), S_OK);
}

// ---- Collections ---------------------------------------------------------------------------

// A path whose segments cannot be read: the collections must pass its failure on.
class UnreadablePath : public Path {
 public:
  UnreadablePath() : Path(nullptr) {}
  // Only the reading of segments fails. Building and counting still work, so a collection edit
  // gets as far as fetching the segments before it meets the error.
  HRESULT QuerySegments(LONG, LONG, ISegment**) override { return E_ACCESSDENIED; }
};

struct CollectionCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; path and source
  // are passed in.
  HRESULT (*edit)(PathBase* p, ISegmentCollection* source);
  HRESULT hr;
  const char* after;
};

class PathSegmentCollections : public ::testing::TestWithParam<CollectionCase> {};

// The source is labelled too, so the result shows that its own segment objects were put in. It
// must still list all three afterwards, because sharing takes nothing away from it.
TEST_P(PathSegmentCollections, SplicesSharedSegments) {
  const CollectionCase& c = GetParam();
  HeldPath path({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  HeldPath source({{5, 0}, {6, 0}, {7, 0}, {8, 0}});
  Labels labels;
  for (LONG i = 0; i < 3; ++i) {
    labels.names[path->SegmentAt(i)] = "S" + std::to_string(i);
    labels.names[source->SegmentAt(i)] = "T" + std::to_string(i);
  }
  EXPECT_EQ(c.edit(path.p, source.sc()), c.hr);
  EXPECT_EQ(labels.Of(path.p), c.after);
  EXPECT_EQ(labels.Of(source.p), "T0 T1 T2");
}

// The Ex form takes the target index, the first source segment, a count and the source. Thus (0,
// 1, -1) puts T1 and T2 in front, and (-1, 2, 1) appends T2. As a target index -1 means the end,
// but as the first source segment it is refused. Starting at 2 with a count of 2 asks for four of
// three segments and is refused without a partial insert.
INSTANTIATE_TEST_SUITE_P(
    Forms, PathSegmentCollections,
    ::testing::Values(
        CollectionCase{"add", [](PathBase* p, ISegmentCollection* s) { return p->AddSegmentCollection(s); }, S_OK,
                       "S0 S1 S2 T0 T1 T2"},
        CollectionCase{"insert", [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollection(1, s); },
                       S_OK, "S0 T0 T1 T2 S1 S2"},
        CollectionCase{"insertFromSecond",
                       [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollectionEx(0, 1, -1, s); },
                       S_OK, "T1 T2 S0 S1 S2"},
        CollectionCase{"insertOne",
                       [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollectionEx(-1, 2, 1, s); },
                       S_OK, "S0 S1 S2 T2"},
        CollectionCase{"insertPastSource",
                       [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollectionEx(0, 2, 2, s); },
                       c_Out, "S0 S1 S2"},
        CollectionCase{"insertHugeCount",
                       [](PathBase* p, ISegmentCollection* s) {
                         // The start 1 plus this count does not fit a LONG, so the range must be
                         // checked against what is left and not by adding.
                         return p->InsertSegmentCollectionEx(0, 1, 0x7FFFFFFF, s);
                       },
                       c_Out, "S0 S1 S2"},
        CollectionCase{"insertBadStart",
                       [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollectionEx(0, -1, 1, s); },
                       c_Out, "S0 S1 S2"},
        CollectionCase{"insertOutside",
                       [](PathBase* p, ISegmentCollection* s) { return p->InsertSegmentCollection(4, s); }, c_Out,
                       "S0 S1 S2"},
        CollectionCase{"replace",
                       [](PathBase* p, ISegmentCollection* s) { return p->ReplaceSegmentCollection(1, 1, s); }, S_OK,
                       "S0 T0 T1 T2 S2"},
        CollectionCase{"replaceRest",
                       [](PathBase* p, ISegmentCollection* s) { return p->ReplaceSegmentCollection(2, -1, s); },
                       S_OK, "S0 S1 T0 T1 T2"},
        CollectionCase{"set", [](PathBase* p, ISegmentCollection* s) { return p->SetSegmentCollection(s); }, S_OK,
                       "T0 T1 T2"},
        CollectionCase{"insertNull",
                       [](PathBase* p, ISegmentCollection*) { return p->InsertSegmentCollection(0, nullptr); },
                       E_POINTER, "S0 S1 S2"},
        CollectionCase{"setNull", [](PathBase* p, ISegmentCollection*) { return p->SetSegmentCollection(nullptr); },
                       E_POINTER, "S0 S1 S2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathSegments, CollectionSourceFailureLeavesPathUnchanged) {
  HeldPath path({{0, 0}, {1, 0}, {2, 0}});
  UnreadablePath* bad = new UnreadablePath;
  // The holder owns the object; bad remains as a plain pointer for building its line.
  HeldPath source(bad);
  std::vector<WKSPoint> pts{{5, 0}, {6, 0}};
  ASSERT_EQ(bad->BuildLines(2, pts.data(), nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  const std::vector<ISegment*> before = Segments(path.p);
  EXPECT_EQ(path->InsertSegmentCollection(0, source.sc()), E_ACCESSDENIED);
  // The segment that was to be replaced must still be there: the source has to be read before
  // anything is taken out.
  EXPECT_EQ(path->ReplaceSegmentCollection(0, 1, source.sc()), E_ACCESSDENIED);
  EXPECT_EQ(path->SetSegmentCollection(source.sc()), E_ACCESSDENIED);
  // Compared once after the three failed edits, so a change made by any of them would show.
  EXPECT_EQ(Segments(path.p), before);
}

TEST(PathSegments, CollectionOfManySegmentsAndOfItself) {
  std::vector<WKSPoint> pts;
  // 26 points make 25 segments, which together with the path's own one gives 26.
  for (int i = 0; i <= 25; ++i) pts.push_back({static_cast<double>(i), 0});
  HeldPath path({{0, 0}, {1, 0}}), many(pts);
  ASSERT_EQ(path->InsertSegmentCollection(0, many.sc()), S_OK);
  ASSERT_EQ(path->SegmentCount(), 26);
  for (LONG i = 0; i < 25; ++i) EXPECT_EQ(path->SegmentAt(i), many->SegmentAt(i));

  // A path given itself: every reference is taken before one is dropped.
  const std::vector<ISegment*> before = Segments(path.p);
  // Source and target are the same object here, so the list being read is also the list being
  // changed. Releasing the old segments first could destroy those about to be put back.
  ASSERT_EQ(path->ReplaceSegmentCollection(0, -1, path.sc()), S_OK);
  EXPECT_EQ(Segments(path.p), before);
  ASSERT_EQ(path->SetSegmentCollection(path.sc()), S_OK);
  EXPECT_EQ(Segments(path.p), before);
  // Appending a path to itself takes its content as it was at the call: 26 becomes 52 and does not
  // grow while it is read. Entry 26 is the same object as entry 0, so one segment may occur twice
  // in a path.
  ASSERT_EQ(path->AddSegmentCollection(path.sc()), S_OK);
  EXPECT_EQ(path->SegmentCount(), 52);
  EXPECT_EQ(path->SegmentAt(26), before[0]);
}

// ---- Removing and closing the gap -------------------------------------------------------------

TEST(PathSegments, RemoveSegmentsClosesTheGapAtTheMidpoint) {
  struct Case {
    LONG index, count;
    VARIANT_BOOL close;
    HRESULT hr;
    std::vector<WKSPoint> ends;
  };
  // The point m is halfway between b and c: ((2 + 4) / 2, (0 + 2) / 2) = (3,1). Removing the
  // middle segment leaves a gap from b to c, and closing it moves the end before the gap and the
  // start after it to m.
  const WKSPoint a{0, 0}, b{2, 0}, c{4, 2}, d{6, 2}, m{3, 1};
  const Case cases[] = {
      {1, 1, VARIANT_TRUE, S_OK, {a, m, m, d}},
      {1, 1, VARIANT_FALSE, S_OK, {a, b, c, d}},
      {0, 1, VARIANT_TRUE, S_OK, {b, c, c, d}},  // nothing before index 0
      {2, 1, VARIANT_TRUE, S_OK, {a, b, b, c}},  // nothing after the end
      {1, -1, VARIANT_TRUE, S_OK, {a, b}},
      {1, 3, VARIANT_TRUE, c_Out, {a, b, b, c, c, d}},
      {1, -2, VARIANT_TRUE, c_Out, {a, b, b, c, c, d}},
  };
  for (const Case& k : cases) {
    // Each row needs a new path, because removal and closing change the segments themselves.
    HeldPath path({a, b, c, d});
    EXPECT_EQ(path->RemoveSegments(k.index, k.count, k.close), k.hr) << k.index << "," << k.count;
    ExpectEnds(path.p, k.ends);
  }
}

TEST(PathSegments, ClosedGapTakesTheAttributesHalfway) {
  // Removing the middle segment leaves Z 10 at the end of the first and 20 at the start of the
  // last. Both become 15, while the outer ends keep 0 and 30.
  const double zs[] = {0, 10, 20, 30};
  HeldPath path({{0, 0}, {2, 0}, {4, 2}, {6, 2}}, kovaAttrZ, zs);
  ASSERT_EQ(path->RemoveSegments(1, 1, VARIANT_TRUE), S_OK);
  ASSERT_EQ(path->SegmentCount(), 2);
  _kovaPointAttributes f{}, t{};
  path->SegmentAt(0)->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
  EXPECT_DOUBLE_EQ(f.z, 0);
  EXPECT_DOUBLE_EQ(t.z, 15);
  path->SegmentAt(1)->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
  EXPECT_DOUBLE_EQ(f.z, 15);
  EXPECT_DOUBLE_EQ(t.z, 30);
  ExpectEnds(path.p, {{0, 0}, {3, 1}, {3, 1}, {6, 2}});
}

// ---- Rectangles ------------------------------------------------------------------------------

TEST(PathShapes, RectangleRunsClockwiseFromLowerLeftAndReplacesTheContent) {
  KOVA::Envelope* e = new KOVA::Envelope(0, 0, 2, 1, nullptr);
  WKSPoint p{7, 7};
  HeldPath onePoint, three({{5, 5}, {6, 6}, {7, 7}, {8, 8}});
  ASSERT_EQ(onePoint->BuildLines(1, &p, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
  // The two paths start from a single vertex and from three lines, and the same envelope must give
  // the same rectangle in both. The old vertex is discarded, not joined as it would be by an
  // insert.
  for (PathBase* path : {onePoint.p, three.p}) {
    ASSERT_EQ(path->SetRectangle(e), S_OK);
    EXPECT_FALSE(path->IsOnePoint());
    // Four separate lines, the last one returning to the lower left corner. Their lengths are 1 +
    // 2 + 1 + 2 = 6.
    ExpectEnds(path, {{0, 0}, {0, 1}, {0, 1}, {2, 1}, {2, 1}, {2, 0}, {2, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(Length(path), 6.0);
    EXPECT_EQ(AwarenessOf(path->SegmentAt(0)), 0);
  }
  static_cast<IEnvelope*>(e)->Release();
}

TEST(PathShapes, RectangleCornersTakeTheEnvelopesZAndMInTurn) {
  KOVA::Envelope* e = new KOVA::Envelope(0, 0, 2, 1, nullptr);
  IEnvelope2* e2 = static_cast<IEnvelope2*>(e);
  // The envelope carries both Z and M, but the path below is aware of Z only, so the M values must
  // not reach its segments.
  e->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  e2->PutZCoords(5, 9);
  e2->PutMCoords(1, 3);
  const double zs[] = {0, 0};
  HeldPath zPath({{0, 0}, {1, 0}}, kovaAttrZ, zs);
  ASSERT_EQ(zPath->SetRectangle(e), S_OK);
  // Five values for four sides: minimum and maximum take turns from the lower left corner, and the
  // last repeats the first because the ring of corners closes. Side i runs from entry i to entry i
  // + 1, so neighbouring sides agree at their common corner.
  const double expected[] = {5, 9, 5, 9, 5};
  for (LONG i = 0; i < 4; ++i) {
    _kovaPointAttributes f{}, t{};
    zPath->SegmentAt(i)->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
    EXPECT_EQ(f.awareness, kovaAttrZ);
    EXPECT_DOUBLE_EQ(f.z, expected[i]);
    EXPECT_DOUBLE_EQ(t.z, expected[i + 1]);
    EXPECT_TRUE(std::isnan(f.m));  // the path is not aware of M
  }
  e2->Release();
}

TEST(PathShapes, RectangleRefusalsLeaveThePathAsItWas) {
  HeldPath path({{0, 0}, {1, 0}, {2, 0}});
  const std::vector<ISegment*> before = Segments(path.p);
  EXPECT_EQ(path->SetRectangle(nullptr), E_POINTER);
  // An envelope made without coordinates is empty, which gives no corners to build from.
  KOVA::Envelope* empty = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  EXPECT_EQ(path->SetRectangle(empty), VX_E_EMPTY);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The operation cannot be performed on an empty geometry.");
  // Compares the segment objects, so building an equal path anew would not pass.
  EXPECT_EQ(Segments(path.p), before);
  static_cast<IEnvelope*>(empty)->Release();
}

// ---- Circles ---------------------------------------------------------------------------------

TEST(PathShapes, CircleIsOneClockwiseArcFromAboveTheCenter) {
  HeldPoint center(1, 1);
  HeldPath path({{0, 0}, {1, 0}});
  KOVA::Ring* ringObject = new KOVA::Ring(nullptr);
  // The holder takes over the ring's reference, so the ring is released together with the other
  // paths.
  HeldPath ring(ringObject);
  // The path has a line in it and the ring is empty; both must end with the single arc, so the
  // earlier content is replaced.
  for (PathBase* p : {path.p, ring.p}) {
    ASSERT_EQ(p->SetCircle(center.i(), 2.0), S_OK);
    ASSERT_EQ(p->SegmentCount(), 1);
    kovaGeometryType type = kovaGeometryNull;
    p->SegmentAt(0)->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryCircularArc);
    // The arc starts and ends at the same place, the center's X with Y 1 + 2 = 3. From the end
    // points it could just as well be an arc of no length; the length 2 * Pi * 2 below tells that
    // it is the full circle.
    ExpectEnds(p, {{1, 3}, {1, 3}});
    ICircularArc* arc = nullptr;
    ASSERT_EQ(p->SegmentAt(0)->QueryInterface(IID_ICircularArc, reinterpret_cast<void**>(&arc)), S_OK);
    VARIANT_BOOL ccw = VARIANT_TRUE;
    arc->get_IsCounterClockwise(&ccw);
    EXPECT_EQ(ccw, VARIANT_FALSE);
    arc->Release();
    EXPECT_NEAR(Length(p), 4 * NumericConstants::Pi, 1e-12);
    WKSEnvelope box = {};
    // The box has to come from the arc's shape: its end points alone would give just (1,3), while
    // the center plus and minus the radius gives -1 to 3 both ways.
    p->UpdateEnvelope();
    IEnvelope* env = nullptr;
    ASSERT_EQ(p->get_Envelope(&env), S_OK);
    env->QueryWKSCoords(&box);
    env->Release();
    EXPECT_NEAR(box.XMin, -1, 1e-12);
    EXPECT_NEAR(box.YMin, -1, 1e-12);
    EXPECT_NEAR(box.XMax, 3, 1e-12);
    EXPECT_NEAR(box.YMax, 3, 1e-12);
  }
}

TEST(PathShapes, RefusedCircleLeavesThePathAsItWas) {
  HeldPath path({{0, 0}, {1, 0}, {2, 0}});
  const std::vector<ISegment*> before = Segments(path.p);
  HeldPoint center(1, 1), nowhere;
  // Each bad argument has its own code: a negative radius, a radius that is not a number, a center
  // without coordinates and a null center. None of them may clear the path first.
  EXPECT_EQ(path->SetCircle(center.i(), -2.0), VX_S_NEGATIVE_RADIUS);
  EXPECT_EQ(path->SetCircle(center.i(), std::nan("")), VX_E_BAD_VALUE);
  EXPECT_EQ(path->SetCircle(nowhere.i(), 2.0), VX_E_EMPTY);
  EXPECT_EQ(path->SetCircle(nullptr, 2.0), E_POINTER);
  EXPECT_EQ(Segments(path.p), before);
  EXPECT_DOUBLE_EQ(Length(path.p), 2.0);
}

}  // namespace
