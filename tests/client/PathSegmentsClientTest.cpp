// Paths and rings as segment collections through COM only: segments shared with the caller
// and between paths, positions and their refusals with error records, gap closing, and the
// rectangles and circles that replace a path's content or leave it alone when refused.
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Builds paths and rings from line segments, edits them through ISegmentCollection and checks the
// result by end points, length, extent and object identity. Segments are held by reference, so
// several tests compare objects and not just coordinates. Most tests repeat their steps for both
// classes, since paths and rings are expected to behave alike here. Refused calls are followed by
// a look at the content, which must be as it was.
const double c_Pi = 3.14159265358979323846;

class PathSegmentsClient : public VexaClient {
 protected:
  ComPtr<ISegment> LineFrom(double fx, double fy, double tx, double ty) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{fx, fy}, t{tx, ty};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    return As<ISegment>(line);
  }

  // A collection of lines through the points, built by adding segments.
  ComPtr<ISegmentCollection> Chain(REFCLSID clsid, const std::vector<WKSPoint>& points) {
    ComPtr<ISegmentCollection> c = New<ISegmentCollection>(clsid);
    // Written as i + 1 < size because size is unsigned: size - 1 would wrap for an empty list.
    // Three points give two lines; one point or none gives an empty collection.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      ComPtr<ISegment> s = LineFrom(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
      EXPECT_EQ(c->AddSegment(s.Get(), nullptr, nullptr), S_OK);
    }
    return c;
  }

  static ComPtr<ISegment> SegmentOf(ISegmentCollection* c, LONG i) {
    ComPtr<ISegment> s;
    EXPECT_EQ(c->get_Segment(i, s.Address()), S_OK);
    return s;
  }

  // Lists the start and end of each segment, so an inner joint appears twice. Lines through (0,0),
  // (1,0), (2,0) give four entries, and a gap shows as two different neighbours.
  static std::vector<WKSPoint> Ends(ISegmentCollection* c) {
    LONG n = 0;
    c->get_SegmentCount(&n);
    std::vector<WKSPoint> out;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s = SegmentOf(c, i);
      WKSPoint f{}, t{};
      s->QueryWKSFromPoint(&f);
      s->QueryWKSToPoint(&t);
      out.push_back(f);
      out.push_back(t);
    }
    return out;
  }

  static void ExpectEnds(ISegmentCollection* c, const std::vector<WKSPoint>& expected) {
    std::vector<WKSPoint> ends = Ends(c);
    // Stops before the loop could index past the shorter list. It leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t i = 0; i < ends.size(); ++i) {
      EXPECT_NEAR(ends[i].X, expected[i].X, 1e-12) << "end " << i;
      EXPECT_NEAR(ends[i].Y, expected[i].Y, 1e-12) << "end " << i;
    }
  }

  static double Length(ISegmentCollection* c) {
    double length = -1;
    EXPECT_EQ(As<ICurve>(c)->get_Length(&length), S_OK);
    return length;
  }

  static WKSEnvelope Box(ISegmentCollection* c) {
    ComPtr<IEnvelope> e;
    EXPECT_EQ(As<IGeometry>(c)->get_Envelope(e.Address()), S_OK);
    WKSEnvelope box{};
    if (e) e->QueryWKSCoords(&box);
    return box;
  }

  // Two interface pointers of one object may differ, so identity is decided on IUnknown.
  static bool SameObject(IUnknown* a, IUnknown* b) { return As<IUnknown>(a).Get() == As<IUnknown>(b).Get(); }
};

// The order matters: the test of refused positions pairs these entries by index with its own list
// of names.
const CLSID* const c_pathClasses[] = {&CLSID_Path, &CLSID_Ring};

TEST_F(PathSegmentsClient, AddedLineIsSharedWithTheCallerAndBetweenPaths) {
  ComPtr<ISegmentCollection> first = New<ISegmentCollection>(CLSID_Path);
  ComPtr<ISegmentCollection> second = New<ISegmentCollection>(CLSID_Path);
  ComPtr<ISegment> line = LineFrom(0, 0, 1, 0);
  ASSERT_EQ(first->AddSegment(line.Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(second->AddSegmentCollection(first.Get()), S_OK);
  EXPECT_TRUE(SameObject(SegmentOf(first.Get(), 0).Get(), line.Get()));
  EXPECT_TRUE(SameObject(SegmentOf(second.Get(), 0).Get(), line.Get()));

  // Changed through the caller's object (and through the other path's): both paths see it.
  WKSPoint f{0, 0}, t{3, 4};
  ASSERT_EQ(As<ILine2>(line)->PutWKSCoords(&f, &t), S_OK);
  // The line was changed behind the paths' backs, so each path is told before its length is read.
  // From (0,0) to (3,4) the length is 5.
  ASSERT_EQ(first->SegmentsChanged(), S_OK);
  ASSERT_EQ(second->SegmentsChanged(), S_OK);
  EXPECT_DOUBLE_EQ(Length(first.Get()), 5.0);
  EXPECT_DOUBLE_EQ(Length(second.Get()), 5.0);
  f = {1, 1};
  ASSERT_EQ(As<ILine2>(SegmentOf(second.Get(), 0))->PutWKSCoords(&f, &t), S_OK);
  // No SegmentsChanged is needed for this check, because the ends are read from the shared segment
  // itself. The change made through the second path is therefore visible in the first.
  ExpectEnds(first.Get(), {{1, 1}, {3, 4}});
}

TEST_F(PathSegmentsClient, PrimitivesThroughTheStatesOfPathsAndRings) {
  for (const CLSID* clsid : c_pathClasses) {
    ComPtr<ISegmentCollection> c = New<ISegmentCollection>(*clsid);
    ComPtr<ISegment> a = LineFrom(0, 0, 1, 0), b = LineFrom(1, 0, 1, 1), d = LineFrom(1, 1, 0, 0);
    ISegment* two[] = {a.Get(), d.Get()};
    ASSERT_EQ(c->AddSegments(2, two), S_OK);
    // The count of 1 takes only the first element of the array, so the same object a now stands in
    // the collection twice.
    ASSERT_EQ(c->InsertSegments(1, 1, two), S_OK);  // a, a, d
    ISegment* middle = b.Get();
    // After the index come the number of segments coming in and the number going out. Here the
    // second a makes way for b, which closes the triangle of length 1 + 1 + sqrt(2).
    ASSERT_EQ(c->ReplaceSegments(1, 1, 1, &middle), S_OK);  // a, b, d
    ExpectEnds(c.Get(), {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 0}});
    EXPECT_NEAR(Length(c.Get()), 2 + std::sqrt(2.0), 1e-12);
    // -1 is the end as an index and the rest as a count.
    ASSERT_EQ(c->ReplaceSegments(-1, 1, 0, &middle), S_OK);  // a, b, d, b
    // Nothing comes in, so the array may be null; everything from index 2 on goes out.
    ASSERT_EQ(c->ReplaceSegments(2, 0, -1, nullptr), S_OK);  // a, b
    LONG n = 0;
    c->get_SegmentCount(&n);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(SameObject(SegmentOf(c.Get(), -1).Get(), b.Get()));
    ComPtr<ISegment> outside;
    EXPECT_EQ(c->get_Segment(2, outside.Address()), VX_E_INDEX_OUT_OF_RANGE);
    EXPECT_FALSE(outside);
    ASSERT_EQ(c->ReplaceSegments(0, 0, -1, nullptr), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(c)->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
  }
}

TEST_F(PathSegmentsClient, RefusedPositionsCarryRecordsAndChangeNothing) {
  const wchar_t* const progIDs[] = {L"\"kova.Path\"", L"\"kova.Ring\""};
  for (int k = 0; k < 2; ++k) {
    ComPtr<ISegmentCollection> c = Chain(*c_pathClasses[k], {{0, 0}, {1, 0}, {2, 0}});
    ComPtr<ISegment> s = LineFrom(5, 5, 6, 6);
    VARIANT before, after;
    VariantInit(&before);
    VariantInit(&after);
    V_VT(&before) = VT_I4;
    V_I4(&before) = 0;
    V_VT(&after) = VT_I4;
    V_I4(&after) = 0;
    EXPECT_EQ(c->AddSegment(s.Get(), &before, &after), DISP_E_BADPARAMCOUNT);
    ErrorRecordTaken both = TakeErrorRecord();
    EXPECT_EQ(both.source, progIDs[k]);
    EXPECT_TRUE(IsEqualGUID(both.iid, IID_ISegmentCollection));
    EXPECT_EQ(both.description, L"Only one of the two positions, before or after, may be given.");

    // Two segments have the indices 0 and 1, so 2 is the first position refused.
    V_I4(&after) = 2;
    EXPECT_EQ(c->AddSegment(s.Get(), nullptr, &after), VX_E_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(TakeErrorRecord().description, L"The index is outside the collection.");
    EXPECT_EQ(c->ReplaceSegments(0, 0, -2, nullptr), VX_E_INDEX_OUT_OF_RANGE);
    ExpectEnds(c.Get(), {{0, 0}, {1, 0}, {1, 0}, {2, 0}});

    // A missing position (VT_ERROR) beside a given one counts as not given.
    V_VT(&before) = VT_ERROR;
    V_ERROR(&before) = DISP_E_PARAMNOTFOUND;
    // After index 0 means that the new segment lands at index 1.
    V_I4(&after) = 0;
    ASSERT_EQ(c->AddSegment(s.Get(), &before, &after), S_OK);
    EXPECT_TRUE(SameObject(SegmentOf(c.Get(), 1).Get(), s.Get()));
  }
}

// Taking out the middle line leaves a hole from (2,0) to (4,2). With closing, both neighbours are
// pulled to its midpoint (3,1), giving two lines of length sqrt(10). Without it, the hole stays
// and the ends are untouched.
TEST_F(PathSegmentsClient, RemovingWithCloseGapMeetsAtTheMiddle) {
  ComPtr<ISegmentCollection> closed = Chain(CLSID_Path, {{0, 0}, {2, 0}, {4, 2}, {6, 2}});
  ComPtr<ISegmentCollection> open = Chain(CLSID_Path, {{0, 0}, {2, 0}, {4, 2}, {6, 2}});
  ASSERT_EQ(closed->RemoveSegments(1, 1, VARIANT_TRUE), S_OK);
  ASSERT_EQ(open->RemoveSegments(1, 1, VARIANT_FALSE), S_OK);
  ExpectEnds(closed.Get(), {{0, 0}, {3, 1}, {3, 1}, {6, 2}});
  ExpectEnds(open.Get(), {{0, 0}, {2, 0}, {4, 2}, {6, 2}});
  EXPECT_NEAR(Length(closed.Get()), 2 * std::sqrt(10.0), 1e-12);
}

TEST_F(PathSegmentsClient, RectangleOfPathAndRing) {
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  e->PutCoords(0, 0, 2, 1);
  for (const CLSID* clsid : c_pathClasses) {
    // The old line lies outside the rectangle, so if any of it survived, the extent would reach 6
    // and the length would exceed 6.
    ComPtr<ISegmentCollection> c = Chain(*clsid, {{5, 5}, {6, 6}});
    ASSERT_EQ(c->SetRectangle(e.Get()), S_OK);
    // The rectangle starts at the lower left corner and goes up first, which is clockwise. Its
    // length is 2 * (2 + 1) = 6.
    ExpectEnds(c.Get(), {{0, 0}, {0, 1}, {0, 1}, {2, 1}, {2, 1}, {2, 0}, {2, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(Length(c.Get()), 6.0);
    WKSEnvelope box = Box(c.Get());
    EXPECT_EQ(box.XMin, 0);
    EXPECT_EQ(box.YMin, 0);
    EXPECT_EQ(box.XMax, 2);
    EXPECT_EQ(box.YMax, 1);

    // An empty envelope is refused, the rectangle stays.
    ComPtr<IEnvelope> none = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(c->SetRectangle(none.Get()), VX_E_EMPTY);
    EXPECT_FALSE(TakeErrorRecord().description.empty());
    EXPECT_EQ(c->SetRectangle(nullptr), E_POINTER);
    EXPECT_DOUBLE_EQ(Length(c.Get()), 6.0);
  }
}

TEST_F(PathSegmentsClient, CircleOfPathAndRing) {
  ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
  center->PutCoords(1, 1);
  for (const CLSID* clsid : c_pathClasses) {
    ComPtr<ISegmentCollection> c = New<ISegmentCollection>(*clsid);
    // One arc makes the whole circle. With centre (1,1) and radius 2 it starts and ends at the
    // top, (1,3), runs clockwise, has length 4 * pi and spans -1 to 3 on both axes.
    ASSERT_EQ(c->SetCircle(center.Get(), 2.0), S_OK);
    LONG n = 0;
    c->get_SegmentCount(&n);
    ASSERT_EQ(n, 1);
    ComPtr<ICircularArc> arc = As<ICircularArc>(SegmentOf(c.Get(), 0));
    // Starts as the opposite of the expected answer, so an output left unwritten fails the check.
    VARIANT_BOOL ccw = VARIANT_TRUE;
    arc->get_IsCounterClockwise(&ccw);
    EXPECT_EQ(ccw, VARIANT_FALSE);
    ExpectEnds(c.Get(), {{1, 3}, {1, 3}});
    EXPECT_NEAR(Length(c.Get()), 4 * c_Pi, 1e-12);
    WKSEnvelope box = Box(c.Get());
    EXPECT_NEAR(box.XMin, -1, 1e-12);
    EXPECT_NEAR(box.YMin, -1, 1e-12);
    EXPECT_NEAR(box.XMax, 3, 1e-12);
    EXPECT_NEAR(box.YMax, 3, 1e-12);
    VARIANT_BOOL curved = VARIANT_FALSE;
    EXPECT_EQ(c->HasNonLinearSegments(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_TRUE);

    // Refused centres and radii leave the circle as it was and answer the arc's code.
    ComPtr<IPoint> nowhere = New<IPoint>(CLSID_Point);
    EXPECT_EQ(c->SetCircle(center.Get(), -1.0), VX_S_NEGATIVE_RADIUS);
    EXPECT_EQ(c->SetCircle(nowhere.Get(), 1.0), VX_E_EMPTY);
    EXPECT_EQ(c->SetCircle(center.Get(), std::nan("")), VX_E_BAD_VALUE);
    // Being the same object shows that the refused calls did not even replace the arc by an equal
    // one.
    EXPECT_TRUE(SameObject(SegmentOf(c.Get(), 0).Get(), arc.Get()));
    EXPECT_NEAR(Length(c.Get()), 4 * c_Pi, 1e-12);
  }
}

}  // namespace
