// The turn from one segment into the next: the corner rule on line pairs, the refusals of the
// dispatch, and segments that are not this library's own.
#include <gtest/gtest.h>

#include <string>

#include "framework/ResultCodes.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/TurnDirection.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "unit/kernel/KernelFixture.h"

using KOVA::ComPtr;

namespace {

using vxtest::segments::FakeSegment;
using vxtest::segments::MakeSegment;

// Put into the output before a call, so finding it there afterwards shows that the call wrote no
// direction.
constexpr LONG kUntouched = -99;
using vxtest::kernel::kNone;

class SegmentTurnDirection : public vxtest::kernel::KernelTest {
 protected:
  // The turn through the first segment's own ReturnTurnDirection, as a client asks it.
  HRESULT Turn(FakeSegment& first, FakeSegment& next, LONG& direction) {
    // The caller's starting value is overwritten on each call, which lets one variable serve
    // several calls without an old answer passing for a new one.
    direction = kUntouched;
    return first.Seg()->ReturnTurnDirection(next.Seg(), &direction);
  }
};

// One row runs three times in the test: on fake segments marked as ours, on the same fakes marked
// as foreign, and on real KOVA::Line objects. All three must give the same result and direction.
struct LinePair {
  const char* name;
  WKSPoint a0, a1, b0, b1;
  double tolerance;  // kNone: none in force
  HRESULT result;
  LONG direction;  // kUntouched when none is written
};

// The corner lies where the two lines cross when extended, even if the segments do not touch. In
// the first "apart" row the lines y = 0 and x = 3 cross at (3, 0). The second line runs up from
// (3, 1) to (3, 2), so heading east and then north is a left turn; running down from (3, -1) makes
// it a right turn.
TEST_F(SegmentTurnDirection, LinePairsFollowTheCornerRule) {
  const LinePair cases[] = {
      {"left", {0, 0}, {1, 0}, {1, 0}, {1, 1}, kNone, S_OK, kovaTurnLeft},
      {"right", {0, 0}, {1, 0}, {1, 0}, {1, -1}, kNone, S_OK, kovaTurnRight},
      {"straight on", {0, 0}, {1, 0}, {1, 0}, {2, 0}, kNone, S_OK, kovaTurnStraight},
      {"back", {0, 0}, {1, 0}, {1, 0}, {0, 0}, kNone, S_OK, kovaTurnBack},
      {"apart: corner at the crossing (3, 0)", {0, 0}, {1, 0}, {3, 1}, {3, 2}, kNone, S_OK, kovaTurnLeft},
      {"apart, second line beyond the crossing", {0, 0}, {1, 0}, {3, -1}, {3, -2}, kNone, S_OK, kovaTurnRight},
      {"parallel: no corner", {0, 0}, {1, 0}, {0, 1}, {1, 1}, kNone, KOVA::c_TurnNoCorner, kUntouched},
      {"collinear, meeting only within tolerance", {0, 0}, {1, 0}, {1 + 1e-9, 0}, {2, 0}, 1e-3,
       KOVA::c_TurnNoCorner, kUntouched},
      {"collinear, meeting exactly", {0, 0}, {1, 0}, {1, 0}, {2, 0}, 1e-3, S_OK, kovaTurnStraight},
      {"zero-length first line", {1, 0}, {1, 0}, {1, 0}, {2, 0}, kNone, S_OK, kovaTurnBack},
      {"zero-length second line", {0, 0}, {1, 0}, {1, 0}, {1, 0}, kNone, S_OK, kovaTurnBack},
      {"bend within the tolerance is straight on", {0, 0}, {10, 0}, {10, 0}, {20, 0.05}, 0.1, S_OK,
       kovaTurnStraight},
      {"the same bend without tolerance turns", {0, 0}, {10, 0}, {10, 0}, {20, 0.05}, kNone, S_OK, kovaTurnLeft},
  };
  for (const LinePair& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every row, kNone included, so that a tolerance from the row before cannot decide
    // this one.
    SetTolerance(c.tolerance);
    auto first = MakeSegment(c.a0, c.a1);
    auto next = MakeSegment(c.b0, c.b1);
    LONG direction = 0;
    EXPECT_EQ(Turn(*first.Get(), *next.Get(), direction), c.result);
    EXPECT_EQ(direction, c.direction);
    // A segment of another library answers alike through its interfaces.
    first->ours = false;
    next->ours = false;
    EXPECT_EQ(Turn(*first.Get(), *next.Get(), direction), c.result);
    EXPECT_EQ(direction, c.direction);
    // And the library's own lines.
    ComPtr<ITopologicalSegment2> a, b;
    a.Attach(new KOVA::Line(c.a0, c.a1, nullptr));
    b.Attach(new KOVA::Line(c.b0, c.b1, nullptr));
    // This call bypasses Turn, so the preset has to be made here; otherwise the direction left by
    // the foreign pair could pass for the answer of the real lines.
    direction = kUntouched;
    EXPECT_EQ(KOVA::g_ReturnTurnDirection(a.Get(), b.Get(), &direction, nullptr), c.result);
    EXPECT_EQ(direction, c.direction);
  }
}

// The type, empty and ours settings are independent, so a row can break several conditions at once
// and show which of them is answered first.
struct Refusal {
  const char* name;
  kovaGeometryType firstType, nextType;
  bool firstEmpty, nextEmpty;
  bool firstOurs, nextOurs;
  HRESULT result;
};

TEST_F(SegmentTurnDirection, RefusalsLeaveTheDirectionAndARecord) {
  // Emptiness is answered before type: an empty Bezier curve gives VX_E_EMPTY, a filled one
  // E_NOTIMPL. A circular arc passes the type check, but gives E_INVALIDARG if it is foreign or is
  // not really an arc behind its type.
  const Refusal cases[] = {
      {"first empty", kovaGeometryLine, kovaGeometryLine, true, false, true, true, VX_E_EMPTY},
      {"next empty", kovaGeometryLine, kovaGeometryLine, false, true, true, true, VX_E_EMPTY},
      {"empty comes before the type", kovaGeometryBezier3Curve, kovaGeometryLine, true, false, true, true,
       VX_E_EMPTY},
      {"Bezier curve first", kovaGeometryBezier3Curve, kovaGeometryLine, false, false, true, true, E_NOTIMPL},
      {"elliptic arc next", kovaGeometryLine, kovaGeometryEllipticArc, false, false, true, true, E_NOTIMPL},
      {"a polyline is no segment", kovaGeometryLine, kovaGeometryPolyline, false, false, true, true, E_NOTIMPL},
      {"foreign circular arc next", kovaGeometryLine, kovaGeometryCircularArc, false, false, true, false,
       E_INVALIDARG},
      {"foreign circular arc first", kovaGeometryCircularArc, kovaGeometryCircularArc, false, false, false, true,
       E_INVALIDARG},
      {"one of ours typed as an arc that is no arc", kovaGeometryCircularArc, kovaGeometryLine, false, false, true,
       true, E_INVALIDARG},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Unchanged, this pair is a plain left turn, so a refusal can come only from what the row
    // alters.
    auto first = MakeSegment({0, 0}, {1, 0});
    auto next = MakeSegment({1, 0}, {1, 1});
    first->type = c.firstType;
    next->type = c.nextType;
    first->ours = c.firstOurs;
    next->ours = c.nextOurs;
    if (c.firstEmpty) first->SetEmpty();
    if (c.nextEmpty) next->SetEmpty();
    // Clears the thread's error object, so a description found after the call was left by that
    // call.
    SetErrorInfo(0, nullptr);
    LONG direction = 0;
    EXPECT_EQ(Turn(*first.Get(), *next.Get(), direction), c.result);
    EXPECT_EQ(direction, kUntouched);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
}

TEST_F(SegmentTurnDirection, NullPointersAndTheStaticDispatch) {
  auto first = MakeSegment({0, 0}, {1, 0});
  auto next = MakeSegment({1, 0}, {1, 1});
  LONG direction = kUntouched;
  EXPECT_EQ(first->Seg()->ReturnTurnDirection(nullptr, &direction), E_POINTER);
  EXPECT_EQ(first->Seg()->ReturnTurnDirection(next->Seg(), nullptr), E_POINTER);
  // A null first segment has no method to call, so this case has to go straight to the dispatch.
  EXPECT_EQ(KOVA::g_ReturnTurnDirection(nullptr, next->Seg(), &direction, nullptr), E_POINTER);
  EXPECT_EQ(direction, kUntouched);

  // Without a reporter (the environment's dispatch) a refusal leaves no record behind.
  next->SetEmpty();
  // The null-pointer calls above may have left a record, which would make the check for an empty
  // description fail.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(KOVA::g_ReturnTurnDirection(first->Seg(), next->Seg(), &direction, nullptr), VX_E_EMPTY);
  EXPECT_TRUE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(direction, kUntouched);
}

}  // namespace
