// The shape-buffer segment enumerators over representations filled field by field: the walk
// over straight and curved buffers, recycling of the flyweights, positioning, and curve
// sections that lie about their records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShapeFillFixture.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"
#include "vexa/segments.h"

using KOVA::ComPtr;

using vxtest::polycurves::ArcBody;
using vxtest::polycurves::BezierBody;
using vxtest::polycurves::CurveRecord;
using vxtest::polycurves::EllipticBody;
using vxtest::polycurves::Join;
using vxtest::polycurves::Parts;
using vxtest::polycurves::ShapeFill;

namespace {

// Exercises the segment enumerators by filling one polyline's buffer and comparing what each step
// hands out. Walk refills the buffer and makes a new enumerator on it; Take then makes one step
// and copies the result into a plain value, which Expect checks. The copy matters because
// delivered segments are recycled and change with later steps. ShapeEnumCurveSegment, which visits
// only curve records, is built directly on the same representation.
struct Step {
  HRESULT hr;
  LONG part, segment;
  kovaGeometryType type;
  WKSPoint from, to;
};

class ShapeEnumSegmentTest : public ::testing::Test {
 protected:
  void SetUp() override { m_polyline = new KOVA::Polyline(nullptr); }
  void TearDown() override {
    // The enumerator goes first, since it walks the representation held by the polyline.
    m_enum.Reset();
    static_cast<IGeometry5*>(m_polyline)->Release();
  }
  KOVA::ShapePolyBase& Rep() { return *m_polyline->ShapeKind(); }
  // Returns a borrowed pointer: m_enum keeps the reference, so the result is good only until the
  // next Walk or TearDown.
  IEnumSegment* Walk(const ShapeFill& f) {
    vxtest::polycurves::Fill(Rep(), f);
    m_enum.Reset();
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_EQ(KOVA::NewShapeEnumSegment(&Rep(), m_enum.Address()), S_OK);
    return m_enum.Get();
  }
  static Step Take(IEnumSegment* e) {
    ComPtr<ISegment> s;
    // Zeroed, so a step that delivers no segment leaves type and end points at zero.
    Step out{};
    out.hr = e->Next(s.Address(), &out.part, &out.segment);
    if (s) {
      s->get_GeometryType(&out.type);
      s->QueryWKSFromPoint(&out.from);
      s->QueryWKSToPoint(&out.to);
    }
    return out;
  }
  static void Expect(const Step& got, LONG part, LONG segment, kovaGeometryType type) {
    EXPECT_EQ(got.hr, S_OK);
    EXPECT_EQ(got.part, part);
    EXPECT_EQ(got.segment, segment);
    EXPECT_EQ(got.type, type);
  }
  static void ExpectEnd(IEnumSegment* e) {
    ComPtr<ISegment> s;
    // Nonzero on entry, so the zeros checked below must have been written by Next.
    LONG part = 7, segment = 7;
    EXPECT_EQ(e->Next(s.Address(), &part, &segment), S_FALSE);
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(segment, 0);
  }

  KOVA::Polyline* m_polyline = nullptr;
  ComPtr<IEnumSegment> m_enum;
};

// Two parts of 3 and 2 points.
ShapeFill Straight() { return Parts({0, 3}, {{0, 0}, {1, 0}, {2, 0}, {5, 5}, {6, 5}}); }

// One part of five points: line, arc at 1, Bezier at 2, elliptic arc at 3.
ShapeFill Curved() {
  ShapeFill f = Parts({0}, {{-1, 0}, {1, 0}, {0, 1}, {3, 1}, {2, 0}});
  // Segment 0 has no record and is therefore a line. Each record gives only its start point and
  // shape; the end points come from the point array, so the arc at 1 runs from (1,0) to (0,1).
  f.curves = Join({CurveRecord(1, ArcBody(0, 0)), CurveRecord(2, BezierBody(1, 2, 2, 2)),
                   CurveRecord(3, EllipticBody(2, 1, 0, 1, 0.5))});
  f.curveCount = 3;
  return f;
}

}  // namespace

TEST_F(ShapeEnumSegmentTest, StraightPartsComeAsLinesWithTheirIndexes) {
  IEnumSegment* e = Walk(Straight());
  // Absolute indexes count segments, not points: part 1 starts at point 3, but its first segment
  // is 2, since three points make two segments.
  const LONG abs[] = {0, 1, 2};
  const LONG parts[] = {0, 0, 1}, segments[] = {0, 1, 0};
  const WKSPoint from[] = {{0, 0}, {1, 0}, {5, 5}};
  for (int i = 0; i < 3; ++i) {
    _kovaSegmentInfo info{};
    ASSERT_EQ(e->NextEx(&info), S_OK);
    EXPECT_EQ(info.partIndex, parts[i]);
    EXPECT_EQ(info.segmentIndex, segments[i]);
    EXPECT_EQ(info.absSegmentIndex, abs[i]);
    // Segment 1 closes part 0, and segment 2 is the sole segment of part 1, so both are last.
    EXPECT_EQ(info.lastInPart, i == 0 ? VARIANT_FALSE : VARIANT_TRUE);
    WKSPoint p{};
    info.segment->QueryWKSFromPoint(&p);
    EXPECT_EQ(p.X, from[i].X);
    EXPECT_EQ(p.Y, from[i].Y);
    // NextEx hands out a raw reference in the structure, which the caller has to release.
    info.segment->Release();
  }
  _kovaSegmentInfo info{};
  // A stale value, to show that the end of the walk clears the index.
  info.partIndex = 9;
  EXPECT_EQ(e->NextEx(&info), S_FALSE);
  EXPECT_EQ(info.segment, nullptr);
  EXPECT_EQ(info.partIndex, 0);
  ExpectEnd(e);
}

TEST_F(ShapeEnumSegmentTest, CurveRecordsDecodeIntoTheirKinds) {
  IEnumSegment* e = Walk(Curved());
  const kovaGeometryType kinds[] = {kovaGeometryLine, kovaGeometryCircularArc, kovaGeometryBezier3Curve,
                                    kovaGeometryEllipticArc};
  const WKSPoint points[] = {{-1, 0}, {1, 0}, {0, 1}, {3, 1}, {2, 0}};
  for (LONG i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Step s = Take(e);
    Expect(s, 0, i, kinds[i]);
    EXPECT_EQ(s.from.X, points[i].X);
    EXPECT_EQ(s.to.Y, points[i + 1].Y);
  }
  ExpectEnd(e);
  // After Reset the records are found again from the first.
  ASSERT_EQ(e->Reset(), S_OK);
  // Passes the line at 0 and the arc at 1 without delivering them, so the Bezier curve is pending.
  ASSERT_EQ(e->Skip(2), S_OK);
  Expect(Take(e), 0, 2, kovaGeometryBezier3Curve);
}

TEST_F(ShapeEnumSegmentTest, DeliveriesRecycleOneSegmentPerKind) {
  ShapeFill f = Parts({0}, {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {5, 5}, {6, 6}});
  // Seven points make six segments: arcs at 0 and 2, lines at 1, 3, 4 and 5.
  f.curves = Join({CurveRecord(0, ArcBody(0, 0.5)), CurveRecord(2, ArcBody(0, 0))});
  f.curveCount = 2;
  IEnumSegment* e = Walk(f);
  VARIANT_BOOL recycling = VARIANT_FALSE;
  EXPECT_EQ(e->get_IsRecycling(&recycling), S_OK);
  EXPECT_EQ(recycling, VARIANT_TRUE);
  // Holding all six references through the walk makes the pointer comparison meaningful: no
  // segment can be freed and another allocated at its address.
  std::vector<ComPtr<ISegment>> got(6);
  for (auto& s : got) ASSERT_EQ(e->Next(s.Address(), nullptr, nullptr), S_OK);
  EXPECT_EQ(got[0].Get(), got[2].Get());  // both arcs
  EXPECT_EQ(got[1].Get(), got[3].Get());  // the lines
  EXPECT_EQ(got[3].Get(), got[5].Get());
  // The earlier reference shows the latest line delivered.
  WKSPoint p{};
  // Segment 1 started at (1,0) when delivered; the shared line now shows segment 5, which starts
  // at (5,5).
  got[1]->QueryWKSFromPoint(&p);
  EXPECT_EQ(p.X, 5);
  EXPECT_EQ(p.Y, 5);
}

TEST_F(ShapeEnumSegmentTest, AttributesTravelWithTheSegment) {
  ShapeFill f = Straight();
  f.zs = {1, 2, 3, 4, 5};
  f.ms = {-2e38, 7, 8, 9, 10};  // below the no-data limit: no M
  f.ids = {11, 12, 13, 14, 15};
  IEnumSegment* e = Walk(f);
  ComPtr<ISegment> s;
  ASSERT_EQ(e->Next(s.Address(), nullptr, nullptr), S_OK);
  ComPtr<ISegmentZ> z;
  ComPtr<ISegmentM> m;
  ComPtr<ISegmentID> id;
  // The attribute interfaces are queried from the delivered segment itself, so they must describe
  // that same step.
  ASSERT_EQ(z.QueryFrom(s.Get()), S_OK);
  ASSERT_EQ(m.QueryFrom(s.Get()), S_OK);
  ASSERT_EQ(id.QueryFrom(s.Get()), S_OK);
  double z0 = 0, z1 = 0, m0 = 0, m1 = 0;
  LONG i0 = 0, i1 = 0;
  z->GetZs(&z0, &z1);
  m->GetMs(&m0, &m1);
  id->GetIDs(&i0, &i1);
  // The first segment joins points 0 and 1, so it takes the first two entries of each array.
  EXPECT_EQ(z0, 1);
  EXPECT_EQ(z1, 2);
  EXPECT_TRUE(std::isnan(m0));
  EXPECT_EQ(m1, 7);
  EXPECT_EQ(i0, 11);
  EXPECT_EQ(i1, 12);
  EXPECT_EQ(f.ms[0], Rep().m_ms[0]);  // the buffer itself is not rewritten
}

TEST_F(ShapeEnumSegmentTest, PositionsFollowTheForwardContract) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, which keeps the table
    // simple.
    void (*move)(IEnumSegment*);
    LONG part, segment;
    kovaGeometryType type;
  };
  // Parts: a single point, then Curved()'s five points shifted by one, then two points.
  const Case cases[] = {
      {"first skips a part without segments", [](IEnumSegment*) {}, 1, 0, kovaGeometryLine},
      {"SetAt(1, -1) is the last of part 1", [](IEnumSegment* e) { e->SetAt(1, -1); }, 1, 3, kovaGeometryEllipticArc},
      {"SetAt(-1, 0) is the last part", [](IEnumSegment* e) { e->SetAt(-1, 0); }, 2, 0, kovaGeometryLine},
      {"SetAt back to an arc", [](IEnumSegment* e) { e->SetAt(2, 0), e->SetAt(1, 1); }, 1, 1, kovaGeometryCircularArc},
      {"Skip(0) keeps the first pending", [](IEnumSegment* e) { e->Skip(0); }, 1, 0, kovaGeometryLine},
      {"Skip(2) passes two", [](IEnumSegment* e) { e->Skip(2); }, 1, 2, kovaGeometryBezier3Curve},
      {"Skip(4) crosses into the next part", [](IEnumSegment* e) { e->Skip(4); }, 2, 0, kovaGeometryLine},
  };
  // Parts of 1, 5 and 2 points give 0, 4 and 1 segments, so the first deliverable segment belongs
  // to part 1.
  ShapeFill f = Parts({0, 1, 6}, {{9, 9}, {-1, 0}, {1, 0}, {0, 1}, {3, 1}, {2, 0}, {7, 7}, {8, 8}});
  // Record starts are indexes into the whole point array, hence 2, 3 and 4 for segments 1, 2 and 3
  // of part 1.
  f.curves = Join({CurveRecord(2, ArcBody(0, 0)), CurveRecord(3, BezierBody(1, 2, 2, 2)),
                   CurveRecord(4, EllipticBody(2, 1, 0, 1, 0.5))});
  f.curveCount = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh enumerator per case, so no move starts from where the previous one ended.
    IEnumSegment* e = Walk(f);
    c.move(e);
    Expect(Take(e), c.part, c.segment, c.type);
  }
  // A clone stands where its original stood and walks on its own.
  IEnumSegment* e = Walk(f);
  // Part 1 starts at point 1, so segment 2 starts at point 3, where the Bezier record is.
  ASSERT_EQ(e->SetAt(1, 2), S_OK);
  ComPtr<IEnumSegment> clone;
  ASSERT_EQ(e->Clone(clone.Address()), S_OK);
  Expect(Take(clone.Get()), 1, 2, kovaGeometryBezier3Curve);
  Expect(Take(clone.Get()), 1, 3, kovaGeometryEllipticArc);
  // The clone has moved on by two segments, yet the original still delivers the one it was set to.
  Expect(Take(e), 1, 2, kovaGeometryBezier3Curve);
}

TEST_F(ShapeEnumSegmentTest, InPartStepsCycleWithinThePart) {
  IEnumSegment* e = Walk(Straight());
  // Makes the last segment of part 0 pending; a plain Next after it would go on to part 1.
  ASSERT_EQ(e->SetAt(0, 1), S_OK);
  VARIANT_BOOL last = VARIANT_FALSE;
  _kovaSegmentInfo info{};
  ASSERT_EQ(e->NextInPartEx(&info), S_OK);  // the pending segment itself
  EXPECT_EQ(info.segmentIndex, 1);
  info.segment->Release();
  EXPECT_EQ(e->IsLastInPart(&last), S_OK);
  EXPECT_EQ(last, VARIANT_TRUE);
  // Wraps to segment 0 of the same part instead of entering part 1.
  ASSERT_EQ(e->NextInPartEx(&info), S_OK);
  EXPECT_EQ(info.partIndex, 0);
  EXPECT_EQ(info.segmentIndex, 0);
  EXPECT_EQ(info.absSegmentIndex, 0);
  info.segment->Release();
  // The answer comes twice, as S_FALSE and as VARIANT_FALSE; on the last segment it was S_OK with
  // VARIANT_TRUE.
  EXPECT_EQ(e->IsLastInPart(&last), S_FALSE);
  EXPECT_EQ(last, VARIANT_FALSE);
  ComPtr<ISegment> s;
  LONG index = -1;
  ASSERT_EQ(e->NextInPart(s.Address(), &index), S_OK);
  // Part 0 has just segments 0 and 1, so the step after the wrap is 1 again.
  EXPECT_EQ(index, 1);
}

TEST_F(ShapeEnumSegmentTest, RefusalsAndEmptyShapes) {
  // No parts and no points: the walk is at its end from the start, and skipping there answers
  // S_FALSE rather than an error.
  IEnumSegment* e = Walk(ShapeFill{});
  ExpectEnd(e);
  EXPECT_EQ(e->Skip(1), S_FALSE);
  e = Walk(Straight());
  ComPtr<ISegment> s;
  // The walk goes forward only, so both ways of going backwards are refused as not implemented.
  EXPECT_EQ(e->Previous(s.Address(), nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(e->ResetToEnd(), E_NOTIMPL);
  EXPECT_EQ(e->Skip(-1), E_INVALIDARG);
  // -1 is accepted as "the last one", so -2 is the first negative index to be refused.
  EXPECT_EQ(e->SetAt(-2, 0), E_INVALIDARG);
  // Only the segment pointer is required here; other tests pass null for both indexes and succeed.
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->NextEx(nullptr), E_POINTER);
  EXPECT_EQ(e->NextInPart(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->NextInPartEx(nullptr), E_POINTER);
  EXPECT_EQ(e->IsLastInPart(nullptr), E_POINTER);
  EXPECT_EQ(e->get_IsRecycling(nullptr), E_POINTER);
  EXPECT_EQ(e->Clone(nullptr), E_POINTER);
  // The refusals moved nothing.
  Expect(Take(e), 0, 0, kovaGeometryLine);
}

TEST_F(ShapeEnumSegmentTest, LyingCurveSectionsStayInsideTheBuffer) {
  const std::vector<BYTE> arc = CurveRecord(1, ArcBody(0, 0));
  // A whole arc record takes 4 + 4 + 8 + 8 + 4 = 28 bytes; 20 bytes end in the middle of the
  // center's y.
  std::vector<BYTE> truncated(arc.begin(), arc.begin() + 20);
  // A type the decoder does not know also leaves the record's length unknown, so the valid arc
  // behind it cannot be relied on to be found.
  std::vector<BYTE> unknownType = CurveRecord(0, {9, 0, 0, 0, 1, 2, 3, 4});
  std::vector<BYTE> farStart = CurveRecord(1000, ArcBody(0, 0));
  std::vector<BYTE> backwards = Join({CurveRecord(2, BezierBody(1, 2, 2, 2)), CurveRecord(1, ArcBody(0, 0))});
  struct Case {
    const char* name;
    std::vector<BYTE> curves;
    int32_t count;
  } const cases[] = {
      {"record cut short", truncated, 1},
      {"three bytes", {1, 0, 0}, 1},
      {"unknown type first", Join({unknownType, arc}), 2},
      {"start past the points", farStart, 1},
      {"descending starts", backwards, 2},
      {"count claims more records", arc, 50},
      {"empty section claiming records", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeFill f = Curved();
    f.curves = c.curves;
    f.curveCount = c.count;
    // Forces the section to exist, which the case with no bytes but three claimed records needs.
    f.curveSection = true;
    IEnumSegment* e = Walk(f);
    // The points decide the number of segments: five points give four, whatever the records say.
    // The type is left unchecked, as a damaged record may not yield its curve.
    for (LONG i = 0; i < 4; ++i) {
      Step s = Take(e);
      EXPECT_EQ(s.hr, S_OK);
      EXPECT_EQ(s.segment, i);
      EXPECT_EQ(s.from.X, f.points[i].X);
    }
    ExpectEnd(e);
    // The curve-only walk reads the same damaged section and may deliver fewer segments, or none.
    KOVA::ShapeEnumCurveSegment curves(Rep());
    ComPtr<ISegment> seg;
    LONG from = -1;
    // The bound lies above the largest claimed count, 50, and keeps the test finite if the walk
    // did not end by itself.
    for (int i = 0; i < 60 && curves.Next(seg.Address(), &from); ++i) {
      EXPECT_GE(from, 0);
      // Four segments start at points 0 to 3, so a start of 4 or more would name no segment.
      EXPECT_LT(from, 4);
      seg.Reset();
    }
  }
}

TEST_F(ShapeEnumSegmentTest, CurveWalkDeliversOnlyTheRecords) {
  ShapeFill f = Parts({0}, {{0, 0}, {1, 0}, {0, 1}, {3, 3}, {1, 0}, {0, -1}});
  f.curves = Join({CurveRecord(1, ArcBody(0, 0)), CurveRecord(4, ArcBody(0, 0))});
  f.curveCount = 2;
  vxtest::polycurves::Fill(Rep(), f);
  KOVA::ShapeEnumCurveSegment curves(Rep());
  // The second round shows that Reset brings the walk back to the first record after it has run
  // out.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Lines at 0, 2 and 3 are passed over, and the index reported is the start point of the curve.
    for (LONG expected : {1, 4}) {
      ComPtr<ISegment> s;
      LONG from = -1;
      ASSERT_TRUE(curves.Next(s.Address(), &from));
      EXPECT_EQ(from, expected);
      kovaGeometryType type = kovaGeometryNull;
      s->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryCircularArc);
    }
    ComPtr<ISegment> none;
    // At the end the walk answers false, leaves the segment null and accepts a null index pointer.
    EXPECT_FALSE(curves.Next(none.Address(), nullptr));
    EXPECT_EQ(none.Get(), nullptr);
    curves.Reset();
  }
}

// A walk's steps hand out what a step from a position set anew finds (the general step), with
// curves back to back, a curve ending one part and another starting the next, and a record at a
// part's last vertex, which names no segment and is passed over; a clone stepping between the
// steps moves the shared cursor and changes none of them.
TEST_F(ShapeEnumSegmentTest, WalkStepsMatchStepsFromASetPosition) {
  // Part 0: Curved()'s points 0-4 and records; part 1: points 5-8. The record at 4 would run
  // from part 0's last vertex to part 1's first.
  ShapeFill f = Parts({0, 5}, {{-1, 0}, {1, 0}, {0, 1}, {3, 1}, {2, 0}, {4, 0}, {6, 0}, {7, 1}, {9, 1}});
  // Points 0 to 4 make segments 0 to 3, so the record at 4 has none to shape. Records 5 and 7
  // belong to segments 0 and 2 of part 1, leaving segment 1 a line.
  f.curves = Join({CurveRecord(1, ArcBody(0, 0)), CurveRecord(2, BezierBody(1, 2, 2, 2)),
                   CurveRecord(3, EllipticBody(2, 1, 0, 1, 0.5)), CurveRecord(4, ArcBody(3, 0)),
                   CurveRecord(5, ArcBody(5, 0)), CurveRecord(7, BezierBody(7.5, 2, 8.5, 2))});
  f.curveCount = 6;
  // Holds copied values, because the comparison below refills the buffer and replaces the
  // enumerator.
  std::vector<Step> walked;
  {
    IEnumSegment* e = Walk(f);
    ComPtr<IEnumSegment> clone;
    for (Step s = Take(e); s.hr == S_OK; s = Take(e)) {
      walked.push_back(s);
      // Cloning on every second step mixes undisturbed steps with steps that follow a clone's
      // move.
      if (walked.size() % 2 == 0) {
        clone.Reset();
        ASSERT_EQ(e->Clone(clone.Address()), S_OK);
        Take(clone.Get());
      }
    }
  }
  // Five points give four segments and four points give three; the gap between the parts gives
  // none.
  ASSERT_EQ(walked.size(), 7u);
  const kovaGeometryType kinds[] = {kovaGeometryLine,        kovaGeometryCircularArc, kovaGeometryBezier3Curve,
                                    kovaGeometryEllipticArc, kovaGeometryCircularArc, kovaGeometryLine,
                                    kovaGeometryBezier3Curve};
  for (size_t k = 0; k < walked.size(); ++k) {
    SCOPED_TRACE(k);
    const Step& w = walked[k];
    EXPECT_EQ(w.type, kinds[k]);
    // A new enumerator for each segment carries nothing over from earlier steps, so SetAt alone
    // has to find the right record.
    IEnumSegment* e = Walk(f);
    ASSERT_EQ(e->SetAt(w.part, w.segment), S_OK);
    const Step set = Take(e);
    Expect(set, w.part, w.segment, w.type);
    // Both ends are compared in full, so a curve placed on the wrong points shows even when its
    // type matches.
    EXPECT_EQ(set.from.X, w.from.X);
    EXPECT_EQ(set.from.Y, w.from.Y);
    EXPECT_EQ(set.to.X, w.to.X);
    EXPECT_EQ(set.to.Y, w.to.Y);
  }
}
