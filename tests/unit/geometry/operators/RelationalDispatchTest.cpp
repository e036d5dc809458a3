// The relational dispatchers over the pair table: each pair's kernel answer, in both operand
// orders where the pair is mirrored, the tolerance cases, and the refusals (pairs built later,
// pairs not taken, the compatibility switch, empty operands).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/RelationalDispatch.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/FakeSegment.h"

using KOVA::RelationalDispatch;
using namespace vxtest::operators;

namespace {

// Disjoint3D is not an operation of its own: Relate passes it to s_BasicDisjoint with the last
// argument true, which makes Z count.
enum class Rel { Disjoint, Disjoint3D, Contains, Within, Touches, Overlaps, Crosses };

HRESULT Relate(Rel op, IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  switch (op) {
    case Rel::Disjoint: return RelationalDispatch::s_BasicDisjoint(a, b, result, false);
    case Rel::Disjoint3D: return RelationalDispatch::s_BasicDisjoint(a, b, result, true);
    case Rel::Contains: return RelationalDispatch::s_Contains(a, b, result);
    case Rel::Within: return RelationalDispatch::s_Within(a, b, result);
    case Rel::Touches: return RelationalDispatch::s_Touches(a, b, result);
    case Rel::Overlaps: return RelationalDispatch::s_Overlaps(a, b, result);
    case Rel::Crosses: return RelationalDispatch::s_Crosses(a, b, result);
  }
  // Every enumerator returns inside the switch, so this is reached only with a value outside the
  // enumeration.
  return E_UNEXPECTED;
}

constexpr double kTol = 0.01;

struct Case {
  std::string name;
  // The operands are held by the case itself, which keeps them alive while their raw pointers are
  // in use in Relate.
  G a, b;
  Rel op;
  bool holds;
};

// Runs each case under the tolerance kTol; the answer comes as VARIANT_TRUE with S_OK or
// VARIANT_FALSE with S_FALSE.
void RelateCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened anew for each case and closed at the end of the iteration, so each case runs under
    // kTol whatever the one before it did.
    XYTolerance tolerance(kTol);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a dispatcher that does not write
    // its answer is noticed.
    VARIANT_BOOL result = 7;
    const HRESULT hr = Relate(c.op, c.a.Get(), c.b.Get(), &result);
    EXPECT_EQ(hr, c.holds ? S_OK : S_FALSE);
    EXPECT_EQ(result, c.holds ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

// A square from 0 to 10 with a hole from 4 to 6 on both axes. In the cases below (2,2) is
// interior, (5,5) lies in the hole and (6,5) on the hole's ring.
const Rings kHoledSquare = {Square(0, 0, 10), Square(4, 4, 2, true)};

TEST(RelationalDispatch, PointsEnvelopesAndTheirTolerances) {
  // The limit itself still meets: 0.005 + 0.005 is exactly 0.01, while 0.006 + 0.005 = 0.011 is
  // beyond. Envelopes have a wider limit, as a gap of 0.015 meets and one of 0.025 does not. The
  // tolerance does not extend Contains: a point at 10.005 meets and touches the envelope but is
  // not contained.
  RelateCases({
      // metric 0: |dx| + |dy| against the tolerance
      {"points one tolerance apart meet", Pt(0, 0), Pt(0.005, 0.005), Rel::Disjoint, false},
      {"points a hair further are disjoint", Pt(0, 0), Pt(0.006, 0.005), Rel::Disjoint, true},
      {"a point contains its twin within the tolerance", Pt(1, 1), Pt(1.004, 1), Rel::Contains, true},
      {"in plan the same, in space 4 apart: 2D", PtZ(0, 0, 3), PtZ(0, 0, 7), Rel::Disjoint, false},
      {"in plan the same, in space 4 apart: 3D", PtZ(0, 0, 3), PtZ(0, 0, 7), Rel::Disjoint3D, true},
      {"a point just outside an envelope, within the tolerance, meets it", Pt(10.005, 5), Env(0, 0, 10, 10),
       Rel::Disjoint, false},
      {"the same from the envelope's side", Env(0, 0, 10, 10), Pt(10.005, 5), Rel::Disjoint, false},
      {"but is not contained", Env(0, 0, 10, 10), Pt(10.005, 5), Rel::Contains, false},
      {"and touches", Pt(10.005, 5), Env(0, 0, 10, 10), Rel::Touches, true},
      {"an inner point is contained", Env(0, 0, 10, 10), Pt(5, 5), Rel::Contains, true},
      {"an inner point within the point's Within", Pt(5, 5), Env(0, 0, 10, 10), Rel::Within, true},
      {"an inner point far from the border does not touch", Env(0, 0, 10, 10), Pt(5, 5), Rel::Touches, false},
      {"envelopes 1.5 tolerances apart meet", Env(0, 0, 1, 1), Env(1.015, 0, 2, 1), Rel::Disjoint, false},
      {"envelopes 2.5 tolerances apart are disjoint", Env(0, 0, 1, 1), Env(1.025, 0, 2, 1), Rel::Disjoint, true},
      {"side by side envelopes touch", Env(0, 0, 1, 1), Env(1, 0, 2, 1), Rel::Touches, true},
      {"crossing envelopes overlap", Env(0, 0, 2, 2), Env(1, 1, 3, 3), Rel::Overlaps, true},
      {"nested envelopes do not overlap", Env(0, 0, 3, 3), Env(1, 1, 2, 2), Rel::Overlaps, false},
      {"nested envelopes: the outer contains", Env(0, 0, 3, 3), Env(1, 1, 2, 2), Rel::Contains, true},
      {"nested envelopes: the inner does not", Env(1, 1, 2, 2), Env(0, 0, 3, 3), Rel::Contains, false},
      {"envelopes in plan, apart in Z: 3D", EnvZ(0, 0, 1, 1, 0, 1), EnvZ(0, 0, 1, 1, 5, 6), Rel::Disjoint3D,
       true},
      {"point in an envelope's box, above its Z range: 3D", PtZ(0.5, 0.5, 9), EnvZ(0, 0, 1, 1, 0, 1),
       Rel::Disjoint3D, true},
  });
}

TEST(RelationalDispatch, PointsAndSegments) {
  // The coordinate of the unit circle's point at 45 degrees, about 0.7071, since r * r + r * r =
  // 1.
  const double r = std::sqrt(0.5);
  // The points on curves are calculated: the Bezier curve at its middle parameter is ((3 + 6 + 3)
  // / 8, (3 + 3) / 8) = (1.5, 0.75), and (2r, r) satisfies the ellipse with half axes 2 and 1, as
  // 0.5 + 0.5 = 1. (0.5, 0.5) is only 0.707 from the arc's centre, well inside the circle.
  RelateCases({
      {"a point at a line's end meets it", Pt(10, 0), Li({0, 0}, {10, 0}), Rel::Disjoint, false},
      {"the same with the line first", Li({0, 0}, {10, 0}), Pt(10, 0), Rel::Disjoint, false},
      {"a point on the extension beyond the end is disjoint", Pt(10.5, 0), Li({0, 0}, {10, 0}), Rel::Disjoint, true},
      {"a point within the tolerance of the line meets it", Pt(5, 0.008), Li({0, 0}, {10, 0}), Rel::Disjoint,
       false},
      {"a point above a line in space: 2D", PtZ(5, 0, 5), LiZ({0, 0}, 0, {10, 0}, 0), Rel::Disjoint, false},
      {"a point above a line in space: 3D", PtZ(5, 0, 5), LiZ({0, 0}, 0, {10, 0}, 0), Rel::Disjoint3D, true},
      {"a point on a line in space: 3D", PtZ(5, 0, 5), LiZ({0, 0}, 0, {10, 0}, 10), Rel::Disjoint3D, false},
      {"a point on an arc", Pt(r, r), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint, false},
      {"a point inside the arc's circle", Pt(0.5, 0.5), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint, true},
      {"a point on the arc's circle off the arc", Pt(-r, -r), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint,
       true},
      {"a point on a Bezier curve", Pt(1.5, 0.75), Bez({0, 0}, {1, 1}, {2, 1}, {3, 0}), Rel::Disjoint, false},
      {"a point above a Bezier curve", Pt(1.5, 2), Bez({0, 0}, {1, 1}, {2, 1}, {3, 0}), Rel::Disjoint, true},
      {"a point on an elliptic arc", Pt(2 * r, r), Ela({0, 0}, 2, 0.5, 0, M_PI / 2), Rel::Disjoint, false},
      {"the elliptic arc's centre", Ela({0, 0}, 2, 0.5, 0, M_PI / 2), Pt(0, 0), Rel::Disjoint, true},
  });
}

TEST(RelationalDispatch, EnvelopesAndSegmentsAndSegmentPairs) {
  // The near misses have overlapping bounding boxes, so boxes alone would answer wrongly: the
  // envelope corner (0.9, 0.9) lies within the arc's box from 0 to 1 but is 1.27 from its centre,
  // beyond the radius of 1. The line ending at (0.5, 0.5) stops at 0.707, short of the arc.
  RelateCases({
      {"a line through an envelope", Env(0, 0, 2, 2), Li({-1, 1}, {3, 1}), Rel::Disjoint, false},
      {"a line beside an envelope", Li({-1, 3}, {3, 3}), Env(0, 0, 2, 2), Rel::Disjoint, true},
      {"an arc inside an envelope", Env(-2, -2, 2, 2), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint, false},
      {"an arc outside an envelope's corner", Env(0.9, 0.9, 2, 2), Arc({0, 0}, {1, 0}, {0, 1}, true),
       Rel::Disjoint, true},
      {"a Bezier curve across an envelope", Env(1, 0.5, 2, 2), Bez({0, 0}, {1, 1}, {2, 1}, {3, 0}), Rel::Disjoint,
       false},
      {"an elliptic arc missing an envelope", Env(3, 3, 4, 4), Ela({0, 0}, 2, 0.5, 0, M_PI / 2), Rel::Disjoint,
       true},
      {"crossing lines", Li({0, 0}, {2, 2}), Li({0, 2}, {2, 0}), Rel::Disjoint, false},
      {"collinear lines sharing a stretch", Li({0, 0}, {2, 0}), Li({1, 0}, {3, 0}), Rel::Disjoint, false},
      {"parallel lines one apart", Li({0, 0}, {2, 0}), Li({0, 1}, {2, 1}), Rel::Disjoint, true},
      {"a line crossing an arc", Li({0, 0}, {2, 2}), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint, false},
      {"the arc first", Arc({0, 0}, {1, 0}, {0, 1}, true), Li({0, 0}, {2, 2}), Rel::Disjoint, false},
      {"a line inside an arc's circle", Li({0, 0}, {0.5, 0.5}), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint,
       true},
      {"two arcs of one circle meeting at an end", Arc({0, 0}, {1, 0}, {0, 1}, true),
       Arc({0, 0}, {0, 1}, {-1, 0}, true), Rel::Disjoint, false},
      {"a line through a Bezier curve", Li({1.5, -1}, {1.5, 2}), Bez({0, 0}, {1, 1}, {2, 1}, {3, 0}), Rel::Disjoint,
       false},
      {"a line through an elliptic arc", Ela({0, 0}, 2, 0.5, 0, M_PI / 2), Li({0, 0}, {3, 3}), Rel::Disjoint, false},
  });
}

TEST(RelationalDispatch, PointsWithPolylinesAndPolygons) {
  // An open path, so its two ends (0,0) and (5,5) are its boundary and the vertex (5,0) is
  // interior. That is why the ends touch but are not contained, and the vertex the other way
  // round.
  const Rings path = {{{0, 0}, {5, 0}, {5, 5}}};
  // The ring made from the same data contains (5,5), which the polygon excludes as part of its
  // hole. Several pairs appear in both orders because the mirrored call must give the same answer.
  RelateCases({
      {"a polygon contains an inner point", Polygon(kHoledSquare), Pt(2, 2), Rel::Contains, true},
      {"not a point in its hole", Polygon(kHoledSquare), Pt(5, 5), Rel::Contains, false},
      {"the inner point lies within", Pt(2, 2), Polygon(kHoledSquare), Rel::Within, true},
      {"a point in the hole is disjoint", Pt(5, 5), Polygon(kHoledSquare), Rel::Disjoint, true},
      {"the polygon first", Polygon(kHoledSquare), Pt(5, 5), Rel::Disjoint, true},
      {"a boundary point is not disjoint", Polygon(kHoledSquare), Pt(0, 5), Rel::Disjoint, false},
      {"a boundary point touches", Polygon(kHoledSquare), Pt(0, 5), Rel::Touches, true},
      {"a point on the hole's ring touches", Pt(6, 5), Polygon(kHoledSquare), Rel::Touches, true},
      {"an interior point does not touch", Pt(2, 2), Polygon(kHoledSquare), Rel::Touches, false},
      {"a ring contains a point of its interior", RingOf(kHoledSquare), Pt(5, 5), Rel::Contains, true},
      {"a polyline's start touches", Polyline(path), Pt(0, 0), Rel::Touches, true},
      {"its end touches, the point first", Pt(5, 5), Polyline(path), Rel::Touches, true},
      {"its start is not contained", Polyline(path), Pt(0, 0), Rel::Contains, false},
      {"an inner vertex is contained", Polyline(path), Pt(5, 0), Rel::Contains, true},
      {"and does not touch", Polyline(path), Pt(5, 0), Rel::Touches, false},
      {"a point within the tolerance of a segment", Pt(2, 0.008), Polyline(path), Rel::Disjoint, false},
      {"a point away from it", Pt(2, 1), Polyline(path), Rel::Disjoint, true},
      {"the polyline first", Polyline(path), Pt(2, 1), Rel::Disjoint, true},
  });
}

TEST(RelationalDispatch, EnvelopesWithPolygonsAndPolylines) {
  // Testing corners is not enough: the envelope from 3 to 7 has all four in the interior and still
  // encloses the hole. In the notched polygon the apex is at (5,5) and the gap spans x from 2 to 8
  // at height 2, so the envelope from (4,1) to (6,2) lies outside although the polygon's box
  // covers it.
  RelateCases({
      {"a polygon contains an envelope of its interior", Polygon({Square(0, 0, 10)}), Env(1, 1, 3, 3),
       Rel::Contains, true},
      {"not one with a hole inside", Polygon(kHoledSquare), Env(3, 3, 7, 7), Rel::Contains, false},
      // horizon clipping relies on this
      {"not one touching the boundary from inside", Polygon({Square(0, 0, 10)}), Env(0, 1, 3, 3), Rel::Contains,
       false},
      {"not one reaching out", Polygon({Square(0, 0, 10)}), Env(-1, 1, 3, 3), Rel::Contains, false},
      {"not one in a concave notch", Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}, {0, 0}}}),
       Env(4, 1, 6, 2), Rel::Contains, false},
      {"the envelope within the polygon", Env(1, 1, 3, 3), Polygon({Square(0, 0, 10)}), Rel::Within, true},
      {"an envelope contains a polygon in it", Env(-1, -1, 11, 11), Polygon(kHoledSquare), Rel::Contains, true},
      {"not one sticking out", Env(0, 0, 5, 5), Polygon(kHoledSquare), Rel::Contains, false},
      {"an envelope contains a polyline in it", Env(-1, -1, 6, 6), Polyline({{{0, 0}, {5, 0}, {5, 5}}}),
       Rel::Contains, true},
  });
}

// A pair the operation does not take, a pair later work answers, and the switch that lets the
// topological relations answer false for pairs they do not take.
TEST(RelationalDispatch, Refusals) {
  XYTolerance tolerance(kTol);
  VARIANT_BOOL result = 7;
  struct Refusal {
    std::string name;
    G a, b;
    Rel op;
    HRESULT hr;
  };
  // E_INVALIDARG stands for a pair the operation does not take, E_NOTIMPL for one that is known
  // but has no answer yet. The two polylines are a whole unit apart and still expect E_NOTIMPL, so
  // Disjoint must not answer that pair from its boxes.
  const std::vector<Refusal> refusals = {
      {"an elliptic arc and a circular arc", Ela({0, 0}, 2, 0.5, 0, 1), Arc({0, 0}, {1, 0}, {0, 1}, true),
       Rel::Disjoint, E_INVALIDARG},
      {"two elliptic arcs", Ela({0, 0}, 2, 0.5, 0, 1), Ela({0, 0}, 3, 0.5, 0, 1), Rel::Disjoint, E_INVALIDARG},
      {"a polygon and a line", Polygon(kHoledSquare), Li({0, 0}, {1, 1}), Rel::Disjoint, E_INVALIDARG},
      {"a polyline and an arc", Polyline({{{0, 0}, {1, 0}}}), Arc({0, 0}, {1, 0}, {0, 1}, true), Rel::Disjoint,
       E_INVALIDARG},
      {"a polygon touching a polyline: later", Polygon({Square(0, 0, 10)}), Polyline({{{10, 0}, {20, 0}}}),
       Rel::Touches, E_NOTIMPL},
      {"two polylines: later", Polyline({{{0, 0}, {1, 0}}}), Polyline({{{0, 1}, {1, 1}}}), Rel::Disjoint, E_NOTIMPL},
      {"a polygon within a polygon: later", Polygon({Square(0, 0, 10)}), Polygon({Square(1, 1, 2)}), Rel::Contains,
       E_NOTIMPL},
      {"overlapping polygons: later", Polygon({Square(0, 0, 10)}), Polygon({Square(5, 5, 10)}), Rel::Overlaps,
       E_NOTIMPL},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Set back to 7 for each refusal, so the VARIANT_FALSE expected below must have been written
    // by the refused call itself.
    result = 7;
    EXPECT_EQ(Relate(r.op, r.a.Get(), r.b.Get(), &result), r.hr);
    EXPECT_EQ(result, VARIANT_FALSE);
    const std::wstring description = vxtest::ErrorDescription();
    // The two kinds of refusal must also differ in their error text, so the fragment searched for
    // is chosen by the expected status.
    const wchar_t* text = r.hr == E_INVALIDARG ? L"pair of geometry types" : L"not available";
    EXPECT_NE(description.find(text), std::wstring::npos);
  }

  // Touches of two coincident points: not a pair Touches takes.
  {
    // With the switch on, a pair that the relation does not take is answered as plain false with
    // S_FALSE instead of an error. The scope ends with the block, and the next one sets the
    // opposite.
    Pre81 on(true);
    EXPECT_EQ(Relate(Rel::Touches, Pt(1, 1).Get(), Pt(1, 1).Get(), &result), S_FALSE);
    EXPECT_EQ(Relate(Rel::Overlaps, Pt(1, 1).Get(), Pt(1, 1).Get(), &result), S_FALSE);
  }
  {
    Pre81 off(false);
    EXPECT_EQ(Relate(Rel::Touches, Pt(1, 1).Get(), Pt(1, 1).Get(), &result), E_INVALIDARG);
    // The two lines do cross, at (0.5, 0.5), so a refusal here is about the pair of types and not
    // about the position of the operands.
    EXPECT_EQ(Relate(Rel::Crosses, Li({0, 0}, {1, 1}).Get(), Li({0, 1}, {1, 0}).Get(), &result), E_INVALIDARG);
    // Farther apart than the tolerance, the boxes answer first, whatever the switch.
    EXPECT_EQ(Relate(Rel::Touches, Pt(1, 1).Get(), Pt(2, 2).Get(), &result), S_OK);
    // The value has to be checked as well as the status: this early answer comes as S_OK with
    // VARIANT_FALSE, whereas the kernels' false comes with S_FALSE.
    EXPECT_EQ(result, VARIANT_FALSE);
    // Disjoint never depends on it.
    EXPECT_EQ(Relate(Rel::Disjoint, Pt(1, 1).Get(), Pt(1, 1).Get(), &result), S_FALSE);
  }
  // Contains of a higher-dimensional geometry.
  {
    Pre81 on(true);
    EXPECT_EQ(Relate(Rel::Contains, Pt(1, 1).Get(), Polygon(kHoledSquare).Get(), &result), S_FALSE);
    // Within is Contains with the operands exchanged, so the polygon within the point must meet
    // the same rule as the point containing the polygon.
    EXPECT_EQ(Relate(Rel::Within, Polygon(kHoledSquare).Get(), Pt(1, 1).Get(), &result), S_FALSE);
  }
  {
    Pre81 off(false);
    EXPECT_EQ(Relate(Rel::Contains, Pt(1, 1).Get(), Polygon(kHoledSquare).Get(), &result), E_INVALIDARG);
    EXPECT_NE(vxtest::ErrorDescription().find(L"higher dimension"), std::wstring::npos);
  }
  // A missing operand and a missing result pointer are both reported as E_POINTER.
  EXPECT_EQ(Relate(Rel::Disjoint, nullptr, Pt(1, 1).Get(), &result), E_POINTER);
  EXPECT_EQ(Relate(Rel::Disjoint, Pt(1, 1).Get(), Pt(1, 1).Get(), nullptr), E_POINTER);
}

TEST(RelationalDispatch, EmptyOperands) {
  VARIANT_BOOL result = 7;
  // Disjoint of an empty geometry with anything, a bag included, before any kernel.
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(EmptyPt().Get(), Bag().Get(), &result, false), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Polygon(kHoledSquare).Get(), EmptyPt().Get(), &result, true), S_OK);
  // Empty operands are not symmetric here: an empty geometry contains nothing, yet it is itself
  // contained in a point and lies within a polygon.
  EXPECT_EQ(RelationalDispatch::s_Contains(EmptyPt().Get(), Pt(1, 1).Get(), &result), S_FALSE);
  EXPECT_EQ(RelationalDispatch::s_Contains(Pt(1, 1).Get(), EmptyPt().Get(), &result), S_OK);
  EXPECT_EQ(result, VARIANT_TRUE);
  EXPECT_EQ(RelationalDispatch::s_Within(EmptyPt().Get(), Polygon(kHoledSquare).Get(), &result), S_OK);
  EXPECT_EQ(RelationalDispatch::s_Touches(EmptyPt().Get(), Pt(1, 1).Get(), &result), S_FALSE);
}

// The dispatchers leave the thread's tolerance as they found it: none stays none, and a caller's
// stays the caller's, also through a kernel that opens scopes of its own.
TEST(RelationalDispatch, RestoresTheThreadsTolerance) {
  VARIANT_BOOL result = 7;
  // The pointer is fetched once and its fields are read again after the calls, so the checks see
  // what the dispatchers left on this thread.
  KOVA::ThreadGlobals* g = KOVA::GetGlobals();
  {
    // NaN stands for no tolerance: the flag is expected to be off inside this scope, and still off
    // after the dispatcher has worked with a tolerance of its own.
    XYTolerance none(std::nan(""));
    EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Pt(0, 0).Get(), Li({0, 0}, {1, 1}).Get(), &result, false),
              S_FALSE);
    EXPECT_FALSE(g->xyToleranceSet);
  }
  {
    // The point is 0.4 from the line, so the two meet only if the dispatcher really uses the
    // caller's 0.5.
    XYTolerance caller(0.5);
    // Within the caller's coarse tolerance, though far beyond any default grid's.
    EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Pt(0, 0.4).Get(), Li({-1, 0}, {1, 0}).Get(), &result, false),
              S_FALSE);
    EXPECT_EQ(RelationalDispatch::s_Contains(Polygon({Square(0, 0, 10)}).Get(), Env(1, 1, 2, 2).Get(), &result),
              S_OK);
    // Compared exactly, since the caller's value has to be put back as it was and not calculated
    // again.
    EXPECT_EQ(g->xyTolerance, 0.5);
  }
}

}  // namespace

namespace {

// A polyline that holds a circular arc as its object: its segments are read one by one, the arc
// on its value.
G PolylineWithArc() {
  ComPtr<ISegmentCollection> segments = Make<KOVA::Polyline, ISegmentCollection>();
  // The arc has its centre at (1,1) and radius 1 and runs from (1,0) to (2,1). It begins where the
  // line ends, so the path is connected and (1,0) is an inner vertex; adding the two in another
  // order would change the ends.
  for (G s : {Li({0, 0}, {1, 0}), Arc({1, 1}, {1, 0}, {2, 1}, true)}) {
    ComPtr<ISegment> segment;
    EXPECT_EQ(segment.QueryFrom(s.Get()), S_OK);
    EXPECT_EQ(segments->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  }
  G g;
  segments->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

TEST(RelationalDispatch, PolylinesHoldingCurves) {
  const double r = std::sqrt(0.5);
  // (1 + r, 1 - r), about (1.707, 0.293), is the middle of the arc, exactly 1 from its centre.
  // (1.5, 0.8) is about 0.54 from the centre, so it lies inside the circle and off the path.
  RelateCases({
      {"a point on the arc", Pt(1 + r, 1 - r), PolylineWithArc(), Rel::Disjoint, false},
      {"a point inside the arc's circle", Pt(1.5, 0.8), PolylineWithArc(), Rel::Disjoint, true},
      {"the arc's end is the polyline's end", PolylineWithArc(), Pt(2, 1), Rel::Touches, true},
      {"the vertex between line and arc is inside", PolylineWithArc(), Pt(1, 0), Rel::Contains, true},
      {"a point on the arc is inside", PolylineWithArc(), Pt(1 + r, 1 - r), Rel::Contains, true},
  });
}

}  // namespace

namespace {

// Another maker's segment: a line is read through its public interface, a curve's value is
// never read from it (the dispatchers refuse it with a record).
TEST(RelationalDispatch, ForeignSegments) {
  XYTolerance tolerance(kTol);
  // Only the reported type changes; the segment underneath is the same straight one from (0,0) to
  // (10,0). The returned interface holds its own reference, so the object outlives the local s.
  auto foreign = [](kovaGeometryType type) {
    auto s = vxtest::segments::MakeSegment({0, 0}, {10, 0});
    s->ours = false;
    s->type = type;
    G g;
    EXPECT_EQ(s->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
    return g;
  };
  VARIANT_BOOL result = 7;
  double distance = 0;
  G line = foreign(kovaGeometryLine);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Pt(5, 0).Get(), line.Get(), &result, false), S_FALSE);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(line.Get(), Pt(5, 1).Get(), &result, false), S_OK);
  EXPECT_EQ(KOVA::DistanceDispatch::s_BasicReturnDistance(Pt(5, 3).Get(), line.Get(), &distance, false), S_OK);
  EXPECT_EQ(distance, 3);
  G arc = foreign(kovaGeometryCircularArc);
  // (5,0) lies on the underlying segment, so a dispatcher that fell back on reading the end points
  // would answer S_FALSE here instead of refusing.
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Pt(5, 0).Get(), arc.Get(), &result, false), E_INVALIDARG);
  EXPECT_EQ(result, VARIANT_FALSE);
  EXPECT_NE(vxtest::ErrorDescription().find(L"does not offer an interface"), std::wstring::npos);
  EXPECT_EQ(KOVA::DistanceDispatch::s_BasicReturnDistance(arc.Get(), Li({0, 1}, {1, 1}).Get(), &distance, false),
            E_INVALIDARG);
  // The variable still held 3 from the call before, so the refused call must itself have written
  // NaN.
  EXPECT_TRUE(std::isnan(distance));
}

}  // namespace

namespace {

// A kernel that throws: the dispatcher answers with a record and every tolerance scope opened on
// the way is closed.
class ThrowingSegment : public vxtest::segments::FakeSegment {
 public:
  // Marked as another maker's, so that the dispatchers read it through its public interface and
  // come to the method that throws.
  ThrowingSegment() : FakeSegment({0, 0}, {10, 0}) { ours = false; }
  // Throws in the middle of reading the segment, when the dispatcher has already started its work
  // and any scope it opened must be closed by unwinding.
  HRESULT QueryWKSFromPoint(WKSPoint*) override { throw std::bad_alloc(); }
};

TEST(RelationalDispatch, AKernelsExceptionClosesItsScopes) {
  KOVA::ComPtr<ThrowingSegment> s;
  s.Attach(new ThrowingSegment());
  G segment;
  ASSERT_EQ(s->QueryInterface(IID_IGeometry, segment.VoidAddress()), S_OK);
  // Starts without a tolerance, so a scope left open by the exception would show as a flag still
  // set at the end.
  XYTolerance none(std::nan(""));
  VARIANT_BOOL result = 7;
  double distance = 0;
  // The exception must not leave the dispatcher: bad_alloc comes back as E_OUTOFMEMORY, with the
  // result written as false and an error record set.
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(Pt(5, 0).Get(), segment.Get(), &result, false), E_OUTOFMEMORY);
  EXPECT_EQ(result, VARIANT_FALSE);
  EXPECT_NE(vxtest::ErrorDescription().find(L"Not enough memory"), std::wstring::npos);
  // The distance dispatcher has to meet the same rule, here with the throwing segment as first
  // operand, and reports NaN in place of a distance.
  EXPECT_EQ(KOVA::DistanceDispatch::s_BasicReturnDistance(segment.Get(), Env(0, 0, 1, 1).Get(), &distance, false),
            E_OUTOFMEMORY);
  EXPECT_TRUE(std::isnan(distance));
  EXPECT_FALSE(KOVA::GetGlobals()->xyToleranceSet);
  // Flag and value are checked separately, since restoring one without the other would leave the
  // thread's tolerance inconsistent for the next caller.
  EXPECT_TRUE(std::isnan(KOVA::GetGlobals()->xyTolerance));
}

}  // namespace
