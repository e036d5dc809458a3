// The generic segment operations over a segment's interfaces: rotation and scaling through the
// class's Transform, moving by a vector, the normal from the tangent, and the operations that
// answer for what comes later.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "framework/ResultCodes.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "unit/kernel/KernelFixture.h"

using KOVA::ComPtr;

namespace {

using KOVA::Point;
using vxtest::segments::EndValues;
using vxtest::segments::FakeSegment;
using vxtest::segments::MakeSegment;

constexpr double kPi = 3.14159265358979323846;

// Adds nothing to the kernel fixture; each test builds its own fakes with MakeSegment, reaches the
// operation through an interface the fake hands out, and then reads the ends together with the
// counters transformCalls and moveCalls. The counters show whether the segment was really asked to
// change, which the coordinates alone can't tell.
class SegmentGeneric : public vxtest::kernel::KernelTest {};

// ---- Rotate and Scale ---------------------------------------------------------------------------

struct AboutPoint {
  const char* name;
  // The angle or the two factors are fixed inside each lambda, so one loop can run Rotate and
  // Scale rows alike. Angles are in radians, and a positive one turns counterclockwise.
  std::function<HRESULT(ITransform2D*, IPoint*)> op;
  WKSPoint origin, from, to;
  WKSPoint wantFrom, wantTo;
};

// Each expected end is the origin plus the changed offset. For the quarter turn about (1, 1), the
// end (3, 1) has offset (2, 0), which turns to (0, 2) and gives (1, 3). For the scale by 2, 3
// about the same point, (3, 2) has offset (2, 1), which becomes (4, 3) and gives (5, 4).
TEST_F(SegmentGeneric, RotateAndScaleAboutAPoint) {
  const AboutPoint cases[] = {
      {"quarter turn about (1, 1)", [](ITransform2D* t, IPoint* o) { return t->Rotate(o, kPi / 2); }, {1, 1},
       {2, 1}, {3, 1}, {1, 2}, {1, 3}},
      {"half turn about the origin", [](ITransform2D* t, IPoint* o) { return t->Rotate(o, kPi); }, {0, 0},
       {1, 2}, {3, -4}, {-1, -2}, {-3, 4}},
      {"clockwise eighth turn about (0, 0)", [](ITransform2D* t, IPoint* o) { return t->Rotate(o, -kPi / 4); },
       {0, 0}, {0, 0}, {1, 1}, {0, 0}, {std::sqrt(2.0), 0}},
      {"scale 2, 3 about (1, 1)", [](ITransform2D* t, IPoint* o) { return t->Scale(o, 2, 3); }, {1, 1}, {2, 1},
       {3, 2}, {3, 1}, {5, 4}},
      {"scale 0, 0 collapses onto the origin", [](ITransform2D* t, IPoint* o) { return t->Scale(o, 0, 0); },
       {5, -5}, {1, 2}, {3, 4}, {5, -5}, {5, -5}},
      {"scale -1, 1 mirrors about x = 2", [](ITransform2D* t, IPoint* o) { return t->Scale(o, -1, 1); }, {2, 7},
       {0, 0}, {3, 1}, {4, 0}, {1, 1}},
  };
  for (const AboutPoint& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeSegment(c.from, c.to);
    // The origin lives on the stack and is gone at the end of each pass, so the operation must not
    // keep a reference to it.
    Point origin(c.origin, nullptr);
    EXPECT_EQ(c.op(s->Transform2D(), &origin), S_OK);
    // Both ends have to travel in one call of the class's transform. The ends are compared with a
    // margin because the cosine of kPi / 2 is a tiny number in floating point and not exactly 0.
    EXPECT_EQ(s->transformCalls, 1);
    EXPECT_POINT_NEAR(s->From(), c.wantFrom.X, c.wantFrom.Y, 1e-12);
    EXPECT_POINT_NEAR(s->To(), c.wantTo.X, c.wantTo.Y, 1e-12);
  }
}

TEST_F(SegmentGeneric, RotateByZeroAndRefusedOriginsChangeNothing) {
  // The values make needless arithmetic visible to the exact comparison below: taking 123.5 from
  // 0.1 and adding it back loses the low digits, so a rotation by 0 that still computed would not
  // return 0.1.
  const WKSPoint from{0.1, 1e300}, to{-7.25, 3};
  struct Case {
    const char* name;
    std::function<HRESULT(ITransform2D*)> op;
    HRESULT result;
  };
  // The second point is built without coordinates and stays empty, which the two VX_E_EMPTY rows
  // depend on.
  Point anywhere(123.5, -8, nullptr), empty(nullptr);
  const Case cases[] = {
      {"rotate by 0", [&](ITransform2D* t) { return t->Rotate(&anywhere, 0); }, S_OK},
      {"rotate about null", [](ITransform2D* t) { return t->Rotate(nullptr, 1); }, E_POINTER},
      {"scale about null", [](ITransform2D* t) { return t->Scale(nullptr, 2, 2); }, E_POINTER},
      {"rotate about an empty point", [&](ITransform2D* t) { return t->Rotate(&empty, 1); }, VX_E_EMPTY},
      {"scale about an empty point", [&](ITransform2D* t) { return t->Scale(&empty, 2, 2); }, VX_E_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeSegment(from, to);
    // Clears the thread's COM error object, so that a description found afterwards was left by
    // this call and not by an earlier row.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.op(s->Transform2D()), c.result);
    EXPECT_EQ(s->transformCalls, 0);
    EXPECT_POINT_EQ(s->From(), from.X, from.Y);
    EXPECT_POINT_EQ(s->To(), to.X, to.Y);
    // Only the empty origin has to leave a description; for a null origin the result code alone is
    // checked.
    if (c.result == VX_E_EMPTY) {
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
    }
  }
}

// ---- MoveVector ---------------------------------------------------------------------------------

TEST_F(SegmentGeneric, MoveVectorMovesByTheDisplacement) {
  // The reference that comes with the new object belongs to the test and is given back by the
  // Release at the end, after both segments have been handed the object.
  FakeSpatialReference* sr = new FakeSpatialReference();
  auto s = MakeSegment({10, 10}, {11, 12});
  // Only the difference of the vector's ends counts, here (3, 4), not where it lies. Two moves add
  // (6, 8), which takes (10, 10) to (16, 18) and (11, 12) to (17, 20).
  auto v = MakeSegment({1, 1}, {4, 5});
  // No reference on either side, and one shared object: the same reference.
  EXPECT_EQ(s->Transform2D()->MoveVector(v->Line()), S_OK);
  s->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  v->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  EXPECT_EQ(s->Transform2D()->MoveVector(v->Line()), S_OK);
  EXPECT_EQ(s->moveCalls, 2);
  EXPECT_POINT_EQ(s->From(), 16, 18);
  EXPECT_POINT_EQ(s->To(), 17, 20);
  sr->Release();
}

TEST_F(SegmentGeneric, MoveVectorRefusalsChangeNothing) {
  FakeSpatialReference* mine = new FakeSpatialReference();
  FakeSpatialReference* theirs = new FakeSpatialReference();
  struct Case {
    const char* name;
    std::function<void(FakeSegment&)> prepare;
    // When set, the call gets a null pointer in place of the prepared segment.
    bool nullVector;
    HRESULT result;
  };
  const Case cases[] = {
      {"null vector", [](FakeSegment&) {}, true, E_POINTER},
      {"empty vector", [](FakeSegment& v) { v.SetEmpty(); }, false, VX_E_EMPTY},
      {"vector that is no segment", [](FakeSegment& v) { v.lineOnly = true; }, false, E_INVALIDARG},
      {"vector in another spatial reference",
       [&](FakeSegment& v) { v.putref_SpatialReference(static_cast<ISpatialReference2*>(theirs)); }, false,
       E_NOTIMPL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeSegment({10, 10}, {11, 12});
    // The segment has a reference in every row, while the vector has none unless its row sets one.
    // The empty vector and the one that is no segment must still be refused for their own reason,
    // not with the E_NOTIMPL of differing references.
    s->putref_SpatialReference(static_cast<ISpatialReference2*>(mine));
    auto v = MakeSegment({1, 1}, {4, 5});
    c.prepare(*v.Get());
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(s->Transform2D()->MoveVector(c.nullVector ? nullptr : v->Line()), c.result);
    // The refusal has to come before the segment is asked to move, so no partial change can be
    // left behind.
    EXPECT_EQ(s->moveCalls, 0);
    EXPECT_POINT_EQ(s->From(), 10, 10);
    if (c.result != E_POINTER) {
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
    }
  }
  mine->Release();
  theirs->Release();
}

// ---- QueryNormal --------------------------------------------------------------------------------

struct Normal {
  const char* name;
  WKSPoint from, to;
  kovaSegmentExtension extension;
  // A fraction of the segment's length when asRatio is true, otherwise a distance along it: 2.5
  // with asRatio false on a segment of length 10 is the point at a quarter.
  double distance;
  bool asRatio;
  double length;
  WKSPoint wantFrom, wantTo;
};

// The slanted row traces the rule: (1, 1) to (4, 5) has the unit direction (0.6, 0.8), its
// right-hand side is (0.8, -0.6), and length 5 makes that (4, -3), so the normal from (1, 1) ends
// at (5, -2). The last row asks for ratio 1.5, which lies at x = 15 and needs the extension at the
// to end.
TEST_F(SegmentGeneric, NormalPointsRightOfTravelForAPositiveLength) {
  const Normal cases[] = {
      {"ratio 0.5, length 2", {0, 0}, {10, 0}, kovaNoExtension, 0.5, true, 2, {5, 0}, {5, -2}},
      {"negative length goes left", {0, 0}, {10, 0}, kovaNoExtension, 0.5, true, -2, {5, 0}, {5, 2}},
      {"by distance on an upward line", {0, 0}, {0, 10}, kovaNoExtension, 2.5, false, 1, {0, 2.5}, {1, 2.5}},
      {"slanted line, at its from end", {1, 1}, {4, 5}, kovaNoExtension, 0, true, 5, {1, 1}, {5, -2}},
      {"beyond the to end, extended", {0, 0}, {10, 0}, kovaExtendTangentAtTo, 1.5, true, 1, {15, 0}, {15, -1}},
  };
  for (const Normal& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = MakeSegment(c.from, c.to);
    // The output segment starts with no length, so both of its ends have to be written for the
    // checks to hold.
    auto normal = MakeSegment({0, 0}, {0, 0});
    EXPECT_EQ(s->Curve()->QueryNormal(c.extension, c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, c.length,
                                      normal->Line()),
              S_OK);
    EXPECT_POINT_NEAR(normal->From(), c.wantFrom.X, c.wantFrom.Y, 1e-12);
    EXPECT_POINT_NEAR(normal->To(), c.wantTo.X, c.wantTo.Y, 1e-12);
  }
}

TEST_F(SegmentGeneric, NormalEndCarriesTheValuesOfItsStart) {
  auto s = MakeSegment({0, 0}, {10, 0});
  // Z runs from 10 to 20 and M from 1 to 3, so the middle has 15 and 2. Both ends share the ID 7,
  // which leaves no doubt about the ID expected in between.
  s->SetEnds({10, 1, 7}, {20, 3, 7}, kovaAttrZ | kovaAttrM | kovaAttrPointID);
  auto normal = MakeSegment({0, 0}, {0, 0});
  ASSERT_EQ(s->Curve()->QueryNormal(kovaNoExtension, 0.5, VARIANT_TRUE, 2, normal->Line()), S_OK);
  // The tangent's end lay at ratio 0.7 (Z 17); the normal's end stands beside its start.
  for (int end = 0; end < 2; ++end) {
    SCOPED_TRACE(end);
    EXPECT_DOUBLE_EQ(normal->End(end).z, 15);
    EXPECT_DOUBLE_EQ(normal->End(end).m, 2);
    EXPECT_EQ(normal->End(end).id, 7);
  }
}

TEST_F(SegmentGeneric, NormalPassesOnTheTangentsFailure) {
  auto s = MakeSegment({0, 0}, {10, 0});
  s->SetEmpty();
  auto normal = MakeSegment({1, 1}, {2, 2});
  // The failure must come back with the output segment as it was, which is why it starts with ends
  // that differ from any computed normal.
  EXPECT_EQ(s->Curve()->QueryNormal(kovaNoExtension, 0.5, VARIANT_TRUE, 2, normal->Line()), VX_E_EMPTY);
  // The segment is still empty here, yet the answer is E_POINTER: a missing output counts before
  // the emptiness of the curve.
  EXPECT_EQ(KOVA::g_SegmentQueryNormal(s->Curve(), kovaNoExtension, 0.5, VARIANT_TRUE, 2, nullptr), E_POINTER);
  EXPECT_POINT_EQ(normal->To(), 2, 2);
}

// ---- What answers for later, and the envelope hand-over -------------------------------------------

TEST_F(SegmentGeneric, ReturnDistanceIsRefusedWithARecordWithoutAnEnvironment) {
  auto s = MakeSegment({0, 0}, {10, 0});
  auto other = MakeSegment({0, 1}, {10, 1});
  double distance = 5;
  SetErrorInfo(0, nullptr);
  // The refusal still writes the output: NaN replaces the 5, so a caller that ignores the result
  // code doesn't go on with an old number.
  EXPECT_EQ(KOVA::g_SegmentReturnDistance(s.Get(), s->Curve(), other->Geometry(), &distance), E_NOTIMPL);
  EXPECT_TRUE(std::isnan(distance));
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  // Set again because the NaN left by the first call would satisfy the next check even if nothing
  // were written.
  distance = 5;
  EXPECT_EQ(KOVA::g_SegmentReturnDistance(s.Get(), s->Curve(), nullptr, &distance), E_POINTER);
  EXPECT_TRUE(std::isnan(distance));
  EXPECT_EQ(KOVA::g_SegmentReturnDistance(s.Get(), s->Curve(), other->Geometry(), nullptr), E_POINTER);
}

TEST_F(SegmentGeneric, EnvelopeIntersectionHandsTheClassItsKernelFlagOff) {
  auto s = MakeSegment({0, 0}, {10, 0});
  // The cast picks the constructor that takes an outer IUnknown. The object comes with one
  // reference, released on the last line of the test.
  KOVA::Envelope* box = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  IEnvelope* envelope = box;
  LONG count = 0;
  // The caller passes VARIANT_TRUE, but the class must receive VARIANT_FALSE, which the fake
  // records in lastEnvelopeFlag. The count set by the class has to reach the caller unchanged.
  EXPECT_EQ(s->Seg()->EnvelopeIntersection(envelope, VARIANT_TRUE, nullptr, nullptr, &count, nullptr), S_OK);
  EXPECT_EQ(s->lastEnvelopeFlag, VARIANT_FALSE);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(s->Seg()->EnvelopeIntersection(nullptr, VARIANT_TRUE, nullptr, nullptr, &count, nullptr), E_POINTER);
  box->Release();
}

// The same operations on the library's line, through its own interfaces only.
TEST_F(SegmentGeneric, OnARealLine) {
  const auto line = [](WKSPoint from, WKSPoint to) {
    ComPtr<ILine2> l;
    // Attach takes over the reference the new line is born with and adds none, so the ComPtr's own
    // release destroys the line.
    l.Attach(static_cast<ILine2*>(new KOVA::Line(from, to, nullptr)));
    return l;
  };
  ComPtr<ILine2> segment = line({0, 0}, {10, 0}), normal = line({7, 7}, {8, 8});
  ComPtr<ITransform2D> transform;
  ASSERT_EQ(transform.QueryFrom(segment.Get()), S_OK);

  WKSPoint from, to;
  // The normal's old ends (7, 7) and (8, 8) must both be replaced. The negative length points it
  // left of travel, from (5, 0) to (5, 2), and that displacement is used again for the move below.
  ASSERT_EQ(KOVA::g_SegmentQueryNormal(segment.Get(), kovaNoExtension, 0.5, VARIANT_TRUE, -2, normal.Get()), S_OK);
  normal->QueryWKSCoords(&from, &to);
  EXPECT_POINT_NEAR(from, 5, 0, 1e-12);
  EXPECT_POINT_NEAR(to, 5, 2, 1e-12);

  Point origin(WKSPoint{1, 1}, nullptr);
  // The order of the three steps matters, as each works on the result of the one before. Scaling
  // first would take (0, 0) to (-1, -2), which the turn sends to (4, -1) instead of (3, -2). The
  // ASSERTs stop the test at the first failing step for the same reason.
  ASSERT_EQ(KOVA::g_SegmentRotate(nullptr, transform.Get(), &origin, kPi / 2), S_OK);
  ASSERT_EQ(KOVA::g_SegmentScale(nullptr, transform.Get(), &origin, 2, 3), S_OK);
  ASSERT_EQ(KOVA::g_SegmentMoveVector(nullptr, segment.Get(), transform.Get(), normal.Get()), S_OK);
  // (0, 0) and (10, 0) turn about (1, 1) to (2, 0) and (2, 10), scale to (3, -2) and (3, 28),
  // and move by the normal's (0, 2).
  segment->QueryWKSCoords(&from, &to);
  EXPECT_POINT_NEAR(from, 3, 0, 1e-12);
  EXPECT_POINT_NEAR(to, 3, 30, 1e-12);
}

}  // namespace
