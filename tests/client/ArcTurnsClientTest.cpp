// Turns between lines and circular arcs as a client asks them: ISegment::ReturnTurnDirection
// on the library's own objects, each pair routed to its own rule and in its own order.
#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class ArcTurnsClient : public VexaClient {
 protected:
  ComPtr<IPoint> At(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  // The arc about a center from one point to another, turning as asked.
  ComPtr<ISegment> NewArc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->PutCoords(At(center.X, center.Y).Get(), At(from.X, from.Y).Get(), At(to.X, to.Y).Get(),
                             ccw ? kovaArcCounterClockwise : kovaArcClockwise),
              S_OK);
    ComPtr<ISegment> segment;
    EXPECT_EQ(arc.As(&segment), S_OK);
    return segment;
  }
  ComPtr<ISegment> NewLine(WKSPoint from, WKSPoint to) {
    ComPtr<ILine> line = New<ILine>(CLSID_Line);
    EXPECT_EQ(line->PutCoords(At(from.X, from.Y).Get(), At(to.X, to.Y).Get()), S_OK);
    ComPtr<ISegment> segment;
    EXPECT_EQ(line.As(&segment), S_OK);
    return segment;
  }
};

// The counter-clockwise quarter circle about the origin from (1, 0) to (0, 1) with what comes
// before and after it. Each answer differs from the one the pair's mirror order would give,
// so a dispatch that swapped the roles fails.
TEST_F(ArcTurnsClient, EachPairTurnsByItsOwnRuleInItsOwnOrder) {
  const LONG straightLeft = kovaTurnStraight | kovaTurnLeft, straightRight = kovaTurnStraight | kovaTurnRight;
  struct Case {
    const char* name;
    ComPtr<ISegment> first, next;
    LONG turn;
  } cases[] = {
      {"line into the arc along its tangent", NewLine({1, -1}, {1, 0}), NewArc({0, 0}, {1, 0}, {0, 1}, true),
       straightLeft},
      {"arc into a line along its tangent", NewArc({0, 0}, {1, 0}, {0, 1}, true), NewLine({0, 1}, {-1, 1}),
       straightRight},
      {"arc into a line turning left", NewArc({0, 0}, {1, 0}, {0, 1}, true), NewLine({0, 1}, {-1, 0}), kovaTurnLeft},
      {"arc into a line going back", NewArc({0, 0}, {1, 0}, {0, 1}, true), NewLine({0, 1}, {1, 1}),
       kovaTurnBack | kovaTurnRight},
      {"arc on along its own circle", NewArc({0, 0}, {1, 0}, {0, 1}, true), NewArc({0, 0}, {0, 1}, {-1, 0}, true),
       kovaTurnStraight},
      {"arc into a circle touching from outside", NewArc({0, 0}, {1, 0}, {0, 1}, true),
       NewArc({0, 2}, {0, 1}, {-1, 2}, false), straightRight},
      {"arc into an arc at a corner", NewArc({0, 0}, {1, 0}, {0, 1}, true), NewArc({1, 1}, {0, 1}, {1, 0}, true),
       kovaTurnLeft},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG direction = -1;
    EXPECT_EQ(c.first->ReturnTurnDirection(c.next.Get(), &direction), S_OK);
    EXPECT_EQ(direction, c.turn);
  }
}

TEST_F(ArcTurnsClient, AnEmptyArcIsRefusedWithARecord) {
  ComPtr<ISegment> empty;
  ASSERT_EQ(New<ICircularArc>(CLSID_CircularArc).As(&empty), S_OK);
  ComPtr<ISegment> line = NewLine({0, 0}, {1, 0});
  LONG direction = -1;
  const HRESULT hr = line->ReturnTurnDirection(empty.Get(), &direction);
  EXPECT_EQ(hr, VX_E_EMPTY);
  EXPECT_EQ(direction, -1);
  const ErrorRecordTaken record = TakeErrorRecord(hr);
  EXPECT_EQ(record.source, L"\"kova.Line\"");
  EXPECT_TRUE(IsEqualGUID(record.iid, IID_ISegment));
}

}  // namespace
