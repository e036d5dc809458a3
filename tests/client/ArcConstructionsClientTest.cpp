// The circular arc's constructions through COM only: every IConstructCircularArc2 slot in its
// order against closed forms (3-4-5 triangles, quarter and half circles, a line continued at
// either end, bearings), and the refusals with the codes and records a client tests for.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Runs the constructions as table rows: a lambda makes one call on a fresh arc, and ExpectShape
// reads the result back through ICircularArc. Many rows describe the same few arcs by different
// pairs of measures (radius, angle, arc length, chord, tangent length, chord height), so a wrong
// conversion shows against a shape that other rows reach too. A second table holds the refused
// calls, with their code, their error record and whether the arc's earlier content survives. NaN
// serves both as bad input and as the start value of results that a call must write.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);
// Radii from two lengths come from a bisection of the half angle to 1e-9.
const double c_Eps = 1e-7;

// The 3-4-5 arc: from (0, 0) to (8, 0) on the circle of radius 5 about (4, 3); its half
// sweep has sine 0.8, so its tangent length is 5 x 4/3.
const double c_Sweep345 = 2 * std::asin(0.8);
// The tangent length runs from an end of the arc to the point where the two end tangents meet,
// which is the radius times the tangent of the half sweep. With sine 0.8 and cosine 0.6 that
// tangent is 4/3.
const double c_Tangent345 = 20.0 / 3.0;

class ArcConstructionsClient : public VexaClient {
 protected:
  ComPtr<IConstructCircularArc2> NewArc() { return New<IConstructCircularArc2>(CLSID_CircularArc); }

  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  // Returns the segment interface because the tangent constructions take any segment, not a line
  // in particular.
  ComPtr<ISegment> LineOf(double fx, double fy, double tx, double ty) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{fx, fy}, t{tx, ty};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    return As<ISegment>(line);
  }

  static WKSPoint Coords(IPoint* p) {
    // Starts as NaN so that a coordinate the call leaves unwritten fails the comparison later: no
    // difference with NaN is within a tolerance.
    WKSPoint c{c_NaN, c_NaN};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }

  // What a construction should build: a line arc has ends only.
  struct Shape {
    // For a line arc, center, radius and centralAngle are placeholders that ExpectShape does not
    // read. The central angle is signed, negative for clockwise.
    WKSPoint from, to;
    bool line;
    WKSPoint center;
    double radius, centralAngle;
  };

  // Uses EXPECT throughout, so one run shows every deviation of a row, each marked with the row's
  // name.
  void ExpectShape(IConstructCircularArc2* construct, const Shape& e, const std::string& name) {
    ComPtr<ICircularArc> arc = As<ICircularArc>(construct);
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point), from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
    VARIANT_BOOL isLine = VARIANT_FALSE;
    EXPECT_EQ(arc->get_IsLine(&isLine), e.line ? S_OK : S_FALSE) << name;
    // A straight arc has no center. The query still succeeds and gives the ends, and VX_S_NO_POINT
    // tells the client not to use the center, so a test for S_OK alone would take it for a
    // failure. The two null arguments are outputs not asked for.
    EXPECT_EQ(arc->QueryCoords(center.Get(), from.Get(), to.Get(), nullptr, nullptr), e.line ? VX_S_NO_POINT : S_OK)
        << name;
    const WKSPoint f = Coords(from.Get()), t = Coords(to.Get());
    EXPECT_NEAR(f.X, e.from.X, c_Eps) << name;
    EXPECT_NEAR(f.Y, e.from.Y, c_Eps) << name;
    EXPECT_NEAR(t.X, e.to.X, c_Eps) << name;
    EXPECT_NEAR(t.Y, e.to.Y, c_Eps) << name;
    // Must come before the center is read, since a line arc has none to compare.
    if (e.line) return;
    const WKSPoint c = Coords(center.Get());
    EXPECT_NEAR(c.X, e.center.X, c_Eps) << name;
    EXPECT_NEAR(c.Y, e.center.Y, c_Eps) << name;
    double radius = c_NaN, angle = c_NaN;
    EXPECT_EQ(arc->get_Radius(&radius), S_OK) << name;
    EXPECT_EQ(arc->get_CentralAngle(&angle), S_OK) << name;
    EXPECT_NEAR(radius, e.radius, c_Eps) << name;
    EXPECT_NEAR(angle, e.centralAngle, c_Eps) << name;
  }
};

using Build = std::function<HRESULT(IConstructCircularArc2*)>;

TEST_F(ArcConstructionsClient, EverySlotInItsOrderBuildsItsClosedForm) {
  // p34, p50 and p43 lie on the circle of radius 5 about o; note that p43 is (-4, 3). p1 is the
  // end of the quarter that continues the line to the left.
  ComPtr<IPoint> o = Pt(0, 0), p80 = Pt(8, 0), p34 = Pt(3, 4), p50 = Pt(5, 0), p43 = Pt(-4, 3), p1 = Pt(15, 5);
  ComPtr<ISegment> line = LineOf(0, 0, 10, 0);
  // Borrowed from line, which has to stay in scope until the rows have run.
  ISegment* s = line.Get();
  // The same quarter of radius 5 in its different measures: arc length d = 7.854, chord c = 7.071,
  // angle q. Its tangent length is 5 x tan(pi/4) = 5, written as a plain 5 in the rows.
  const double d = 5 * c_Pi / 2, c = 5 * std::sqrt(2.0), q = c_Pi / 2, arc345 = 5 * c_Sweep345;
  // The line continued at its end, or led into at its start, by a quarter of radius 5.
  const Shape ahead{{10, 0}, {15, 5}, false, {10, 5}, 5, q};
  const Shape aheadRight{{10, 0}, {15, -5}, false, {10, -5}, 5, -q};
  // An arc led into the line ends at the line's start (0, 0) and arrives there in the line's
  // direction. This one starts at (-5, 5), at angle pi about (0, 5), and turns counterclockwise to
  // 3pi/2.
  const Shape into{{-5, 5}, {0, 0}, false, {0, 5}, 5, q};
  const Shape intoRight{{-5, -5}, {0, 0}, false, {0, -5}, 5, -q};
  // Counterclockwise with its center to the left of the direction of travel, so the arc dips below
  // the chord to (4, -2). That depth is the chord height of 2 used in one of the rows.
  const Shape left345{{0, 0}, {8, 0}, false, {4, 3}, 5, c_Sweep345};
  struct Slot {
    const char* name;
    // The lambdas capture by reference and run only in the loop below, so the points and measures
    // they use must live as long as the table.
    Build build;
    // Worked for a chord of 6 from (5, 0) on radius 5: the half sweep has sine 0.6, the sweep has
    // cosine 0.28 and sine 0.96, so the arc ends at (1.4, 4.8). The major arc with the same chord
    // goes the long way round, to (1.4, -4.8).
    Shape expected;
  };
  // 0 and -1 are VARIANT_FALSE and VARIANT_TRUE. In the tangent rows the first flag picks the end
  // of the line: -1 leads into its start, 0 continues from its end. The next one is the turn, -1
  // for counterclockwise. The rows marked straight give an arc length of 6 and a tangent length of
  // 3: an arc twice as long as its tangent has no curvature, so a line arc results.
  const std::vector<Slot> slots = {
      {"ConstructEndPointsRadius", [&](auto* a) { return a->ConstructEndPointsRadius(o.Get(), p80.Get(), -1, 5, -1); },
       left345},
      {"ConstructEndPointsAngle",
       [&](auto* a) { return a->ConstructEndPointsAngle(o.Get(), p80.Get(), 0, c_Sweep345); },
       {{0, 0}, {8, 0}, false, {4, -3}, 5, -c_Sweep345}},
      {"ConstructEndPointsArc", [&](auto* a) { return a->ConstructEndPointsArc(o.Get(), p80.Get(), -1, arc345); },
       left345},
      {"ConstructEndPointsTangent",
       [&](auto* a) { return a->ConstructEndPointsTangent(o.Get(), p80.Get(), -1, c_Tangent345); }, left345},
      {"ConstructArcDistance",
       [&](auto* a) { return a->ConstructArcDistance(o.Get(), p34.Get(), -1, 5 * q); },
       {{3, 4}, {-4, 3}, false, {0, 0}, 5, q}},
      {"ConstructChordDistance",
       [&](auto* a) { return a->ConstructChordDistance(o.Get(), p50.Get(), -1, 6); },
       {{5, 0}, {1.4, 4.8}, false, {0, 0}, 5, 2 * std::asin(0.6)}},
      {"ConstructTangentDistance",
       [&](auto* a) { return a->ConstructTangentDistance(o.Get(), p50.Get(), 0, 5); },
       {{5, 0}, {0, -5}, false, {0, 0}, 5, -q}},
      {"ConstructTangentRadiusArc", [&](auto* a) { return a->ConstructTangentRadiusArc(s, 0, -1, 5, d); }, ahead},
      {"ConstructTangentRadiusChord", [&](auto* a) { return a->ConstructTangentRadiusChord(s, -1, -1, 5, c); }, into},
      {"ConstructTangentRadiusTangent", [&](auto* a) { return a->ConstructTangentRadiusTangent(s, 0, 0, 5, 5); },
       aheadRight},
      {"ConstructTangentRadiusAngle", [&](auto* a) { return a->ConstructTangentRadiusAngle(s, -1, 0, 5, q); },
       intoRight},
      {"ConstructTangentAngleArc", [&](auto* a) { return a->ConstructTangentAngleArc(s, 0, -1, q, d); }, ahead},
      {"ConstructTangentAngleChord", [&](auto* a) { return a->ConstructTangentAngleChord(s, 0, 0, q, c); }, aheadRight},
      {"ConstructTangentAngleTangent", [&](auto* a) { return a->ConstructTangentAngleTangent(s, -1, -1, q, 5); }, into},
      {"ConstructTangentChordArc", [&](auto* a) { return a->ConstructTangentChordArc(s, 0, -1, c, d); }, ahead},
      {"ConstructTangentChordTangent", [&](auto* a) { return a->ConstructTangentChordTangent(s, -1, 0, c, 5); },
       intoRight},
      {"ConstructTangentArcTangent (straight)",
       [&](auto* a) { return a->ConstructTangentArcTangent(s, 0, -1, 6, 3); },
       {{10, 0}, {16, 0}, true, {}, 0, 0}},
      {"ConstructBearingRadiusAngle",
       [&](auto* a) { return a->ConstructBearingRadiusAngle(o.Get(), 0, -1, 5, c_Sweep345); }, left345},
      {"ConstructBearingRadiusArc", [&](auto* a) { return a->ConstructBearingRadiusArc(o.Get(), 0, -1, 5, arc345); },
       left345},
      {"ConstructBearingRadiusChord", [&](auto* a) { return a->ConstructBearingRadiusChord(o.Get(), 0, -1, 5, 8, -1); },
       left345},
      {"ConstructBearingRadiusTangent",
       [&](auto* a) { return a->ConstructBearingRadiusTangent(o.Get(), 0, -1, 5, c_Tangent345); }, left345},
      {"ConstructBearingAngleArc",
       [&](auto* a) { return a->ConstructBearingAngleArc(o.Get(), 0, -1, c_Sweep345, arc345); }, left345},
      {"ConstructBearingAngleChord",
       [&](auto* a) { return a->ConstructBearingAngleChord(o.Get(), 0, -1, c_Sweep345, 8); }, left345},
      {"ConstructBearingAngleTangent",
       [&](auto* a) { return a->ConstructBearingAngleTangent(o.Get(), 0, -1, c_Sweep345, c_Tangent345); }, left345},
      {"ConstructBearingChordArc", [&](auto* a) { return a->ConstructBearingChordArc(o.Get(), 0, -1, 8, arc345); },
       left345},
      {"ConstructBearingChordTangent",
       [&](auto* a) { return a->ConstructBearingChordTangent(o.Get(), 0, -1, 8, c_Tangent345); }, left345},
      {"ConstructBearingArcTangent (straight)",
       [&](auto* a) { return a->ConstructBearingArcTangent(o.Get(), c_Pi / 2, -1, 6, 3); },
       {{0, 0}, {0, 6}, true, {}, 0, 0}},
      {"ConstructThreePoints",
       [&](auto* a) { return a->ConstructThreePoints(p50.Get(), p34.Get(), p43.Get(), 0); },
       {{5, 0}, {-4, 3}, false, {0, 0}, 5, std::atan2(3.0, -4.0)}},
      // Slots 31 to 33 are the fillets.
      {"ConstructTangentAndPoint", [&](auto* a) { return a->ConstructTangentAndPoint(s, 0, p1.Get()); }, ahead},
      {"ConstructEndPointsChordHeight",
       [&](auto* a) { return a->ConstructEndPointsChordHeight(o.Get(), p80.Get(), -1, 2); }, left345},
      {"ConstructCircle",
       [&](auto* a) { return a->ConstructCircle(o.Get(), -5, 0); },
       {{0, 5}, {0, 5}, false, {0, 0}, 5, -2 * c_Pi}},
      {"ConstructChordDistanceEx (major)",
       [&](auto* a) { return a->ConstructChordDistanceEx(o.Get(), p50.Get(), -1, 6, 0); },
       {{5, 0}, {1.4, -4.8}, false, {0, 0}, 5, 2 * c_Pi - 2 * std::asin(0.6)}},
      {"ConstructTangentRadiusChordEx (major)",
       [&](auto* a) { return a->ConstructTangentRadiusChordEx(s, 0, -1, 5, c, 0); },
       {{10, 0}, {5, 5}, false, {10, 5}, 5, 3 * q}},
  };
  // A fresh arc for each row, so no result can be left over from the row before.
  for (const Slot& slot : slots) {
    ComPtr<IConstructCircularArc2> arc = NewArc();
    ASSERT_EQ(slot.build(arc.Get()), S_OK) << slot.name;
    ExpectShape(arc.Get(), slot.expected, slot.name);
  }
}

TEST_F(ArcConstructionsClient, RefusalsCarryTheirCodeAndARecordOfTheConstructionInterface) {
  // The point named empty never gets coordinates and the second line stays as created; they feed
  // the rows that expect VX_E_EMPTY.
  ComPtr<IPoint> o = Pt(0, 0), p80 = Pt(8, 0), p50 = Pt(5, 0), empty = New<IPoint>(CLSID_Point);
  ComPtr<ISegment> line = LineOf(0, 0, 10, 0), emptyLine = As<ISegment>(New<ILine2>(CLSID_Line));
  struct Refusal {
    const char* name;
    Build build;
    HRESULT code;
    // This cannot be derived from the code: VX_E_BAD_VALUE occurs both with the arc emptied and
    // with its content kept. A client that needs the old arc after a refusal has to keep a copy.
    bool emptied;  // else the arc keeps what it had
  };
  // Most values lie just past a limit. The chord from o to p80 is 8, so an arc of 7 is too short
  // and a tangent of 3.9 reaches only 7.8. On radius 5 a full turn is 10pi long and the diameter
  // is 10, so 10pi + 1e-6 and a chord of 11 are refused. A bearing angle of 7 exceeds 2pi = 6.283.
  const std::vector<Refusal> refusals = {
      {"a full turn between two points",
       [&](auto* a) { return a->ConstructEndPointsAngle(o.Get(), p80.Get(), -1, 2 * c_Pi); }, VX_E_BAD_VALUE, false},
      {"an arc shorter than its chord", [&](auto* a) { return a->ConstructEndPointsArc(o.Get(), p80.Get(), -1, 7); },
       VX_E_BAD_VALUE, true},
      {"a chord above twice the tangent",
       [&](auto* a) { return a->ConstructEndPointsTangent(o.Get(), p80.Get(), -1, 3.9); }, VX_E_BAD_VALUE, true},
      {"a length beyond a full turn",
       [&](auto* a) { return a->ConstructArcDistance(o.Get(), p50.Get(), -1, 10 * c_Pi + 1e-6); }, VX_E_BAD_VALUE,
       true},
      {"a chord above the diameter", [&](auto* a) { return a->ConstructChordDistance(o.Get(), p50.Get(), -1, 11); },
       VX_E_OUT_OF_RANGE, true},
      {"a radius that is no number", [&](auto* a) { return a->ConstructCircle(o.Get(), c_NaN, -1); }, VX_E_BAD_VALUE,
       true},
      {"a chord that is no number",
       [&](auto* a) { return a->ConstructChordDistanceEx(o.Get(), p50.Get(), -1, c_NaN, 0); }, VX_E_BAD_VALUE, true},
      {"an empty point", [&](auto* a) { return a->ConstructArcDistance(empty.Get(), p50.Get(), -1, 1); }, VX_E_EMPTY,
       false},
      {"an empty tangent segment", [&](auto* a) { return a->ConstructTangentRadiusArc(emptyLine.Get(), 0, -1, 5, 1); },
       VX_E_EMPTY, false},
      {"a tangent construction without radius",
       [&](auto* a) { return a->ConstructTangentAngleChord(line.Get(), 0, -1, 0, 3); }, VX_E_BAD_VALUE, true},
      {"a half turn with a tangent length",
       [&](auto* a) { return a->ConstructTangentAngleTangent(line.Get(), 0, -1, c_Pi, 3); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"a bearing angle beyond a full turn",
       [&](auto* a) { return a->ConstructBearingRadiusAngle(o.Get(), 0, -1, 5, 7); }, VX_E_DEGENERATE_CONSTRUCTION,
       false},
      {"a bearing without turn and a tangent length",
       [&](auto* a) { return a->ConstructBearingAngleTangent(o.Get(), 0, -1, 0, 3); }, VX_E_BAD_VALUE, true},
      {"an arc not longer than its chord", [&](auto* a) { return a->ConstructBearingChordArc(o.Get(), 0, -1, 4, 3); },
       VX_E_BAD_VALUE, false},
  };
  for (const Refusal& r : refusals) {
    ComPtr<IConstructCircularArc2> arc = NewArc();
    // Gives the arc content first; on a new arc, which is empty, keeping and emptying would look
    // the same.
    ASSERT_EQ(arc->ConstructCircle(o.Get(), 1, -1), S_OK);
    EXPECT_EQ(r.build(arc.Get()), r.code) << r.name;
    // Taken directly after the refused call, before another call on this thread can replace the
    // record.
    ErrorRecordTaken record = TakeErrorRecord(r.code);
    // The record names the first version of the interface although the calls go through
    // IConstructCircularArc2.
    EXPECT_TRUE(IsEqualGUID(record.iid, IID_IConstructCircularArc)) << r.name;
    EXPECT_EQ(record.source, L"\"kova.Arc\"") << r.name;
    EXPECT_FALSE(record.description.empty()) << r.name;
    VARIANT_BOOL isEmpty = VARIANT_FALSE;
    As<IGeometry>(arc)->get_IsEmpty(&isEmpty);
    EXPECT_EQ(isEmpty != 0, r.emptied) << r.name;
  }
  // Null arguments answer E_POINTER and touch nothing.
  ComPtr<IConstructCircularArc2> arc = NewArc();
  EXPECT_EQ(arc->ConstructThreePoints(o.Get(), nullptr, p80.Get(), 0), E_POINTER);
  EXPECT_EQ(arc->ConstructTangentAndPoint(nullptr, 0, o.Get()), E_POINTER);
  EXPECT_EQ(arc->ConstructBearingArcTangent(nullptr, 0, 0, 6, 3), E_POINTER);
}

TEST_F(ArcConstructionsClient, ATangentArcTakesTheValuesAtItsEnds) {
  ComPtr<ISegment> line = LineOf(0, 0, 10, 0);
  As<IAttributeAwareness>(line)->put_AttributeAwareness(kovaAttrZ);
  // Z is 1 at the line's start and 4 at its end; different values show which end the arc took.
  line->PutVertexAttributes(kovaAttrZ, 1, 4);
  ComPtr<IPoint> through = Pt(15, 5);
  As<IAttributeAwareness>(through)->put_AttributeAwareness(kovaAttrZ);
  through->put_Z(9);
  ComPtr<IConstructCircularArc2> arc = NewArc();
  // The flag 0 continues the line from its end, so the arc runs from (10, 0) to (15, 5). Its two
  // Zs come from different objects, the start from the line and the end from the point.
  ASSERT_EQ(arc->ConstructTangentAndPoint(line.Get(), 0, through.Get()), S_OK);
  double from = c_NaN, to = c_NaN;
  As<ISegmentZ>(arc)->GetZs(&from, &to);
  EXPECT_EQ(from, 4);  // the line's end
  EXPECT_EQ(to, 9);    // the point's
}

}  // namespace
