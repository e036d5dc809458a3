// Overlaps of two segments of different kinds, broken on their values by the generic breaking,
// and the same breaking behind the segment classes' BreakOverlap: the configurations of a
// straight Bezier curve on a line, tolerances, vertical and opposed pairs, line arcs, a circular
// arc on a circular elliptic arc, and the attributes the pieces take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentOverlaps.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using KOVA::ArcImpl;
using KOVA::BezierCurveImpl;
using KOVA::EllipticArcImpl;
using KOVA::Ends;
using KOVA::OverlapOrigin;
using KOVA::OverlapPieces;
using KOVA::SegKind;
using KOVA::SegmentRef;
using KOVA::SegmentValue;
using vxtest::kernel::kNone;

constexpr double c_Pi = 3.14159265358979323846;
constexpr OverlapOrigin Self = OverlapOrigin::Self, Other = OverlapOrigin::Other, Shared = OverlapOrigin::Shared;

// A straight Bezier curve with evenly spaced control points: its ratios are those of a line.
BezierCurveImpl StraightBezier(const WKSPoint& a, const WKSPoint& b) {
  const WKSPoint d = WKS::Sub(b, a);
  const WKSPoint points[4] = {a, WKS::Add(a, WKS::Mul(1.0 / 3, d)), WKS::Add(a, WKS::Mul(2.0 / 3, d)), b};
  BezierCurveImpl curve;
  curve.PutCoords(4, points);
  return curve;
}

ArcImpl LineArc(const WKSPoint& a, const WKSPoint& b) {
  return ArcImpl(WKSPoint{NAN, NAN}, a, b, true, true);
}

// One expected piece: its ends, its kind, whose attributes it takes and whose value it is part of.
struct Want {
  WKSPoint from, to;
  SegKind kind;
  OverlapOrigin origin, host;
};

void ExpectPieces(const OverlapPieces& cut, const std::vector<Want>& want, double within = 1e-9) {
  ASSERT_EQ(cut.count, static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const SegmentRef piece = KOVA::RefOf(cut.pieces[i]);
    const Ends ends = KOVA::EndsOf(piece);
    EXPECT_EQ(piece.kind, want[i].kind);
    EXPECT_NEAR(WKS::Distance(ends.from, want[i].from), 0, within);
    EXPECT_NEAR(WKS::Distance(ends.to, want[i].to), 0, within);
    EXPECT_EQ(cut.origins[i], want[i].origin);
    EXPECT_EQ(cut.hosts[i], want[i].host);
  }
}

class MixedOverlap : public vxtest::kernel::KernelTest {};

// A straight Bezier curve (self) on a line (other), and a line on a Bezier curve, along the x
// axis and up it.
TEST_F(MixedOverlap, AStraightBezierCurveOnALine) {
  constexpr SegKind L = SegKind::Line, B = SegKind::Bezier;
  struct Case {
    const char* name;
    bool bezierSelf;  // else the line is self and the curve the other
    Ends self, other;
    double tolerance;
    LONG code;
    std::vector<Want> pieces;
  };
  const Case cases[] = {
      {"coincide", true, {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, 1e-9, 1, {}},
      {"common start, other longer", true, {{0, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 1e-9, 2,
       {{{0, 0}, {4, 0}, B, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}}},
      {"common start, self longer", true, {{0, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 1e-9, 3,
       {{{0, 0}, {10, 0}, L, Shared, Other}, {{10, 0}, {12, 0}, B, Self, Self}}},
      {"common end", true, {{2, 0}, {10, 0}}, {{0, 0}, {10, 0}}, 1e-9, 5,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {10, 0}, B, Shared, Self}}},
      {"inside", true, {{2, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 1e-9, 4,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {4, 0}, B, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}}},
      {"staggered", true, {{2, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 1e-9, 6,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {10, 0}, L, Shared, Other}, {{10, 0}, {12, 0}, B, Self, Self}}},
      {"a line inside a curve", false, {{2, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 1e-9, 4,
       {{{0, 0}, {2, 0}, B, Other, Other}, {{2, 0}, {4, 0}, L, Shared, Self}, {{4, 0}, {10, 0}, B, Other, Other}}},
      // Starts within the tolerance are one start; the common part starts between them.
      {"starts 0.5 apart under tolerance 1", true, {{0.5, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 1, 2,
       {{{0.25, 0}, {4, 0}, B, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}}},
      {"ends 0.5 apart under tolerance 1", true, {{2, 0}, {10.5, 0}}, {{0, 0}, {10, 0}}, 1, 5,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {10.25, 0}, B, Shared, Self}}},
      {"the same without a tolerance", true, {{2, 0}, {10.5, 0}}, {{0, 0}, {10, 0}}, kNone, 6,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {10, 0}, L, Shared, Other}, {{10, 0}, {10.5, 0}, B, Self, Self}}},
      // Self starts before the other but projects onto its start: moved there and decided again.
      {"start before the other's", true, {{-0.3, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 0.1, 2,
       {{{0, 0}, {4, 0}, B, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}}},
      {"start before the other's, self longer", true, {{-0.3, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 0.1, 3,
       {{{0, 0}, {10, 0}, L, Shared, Other}, {{10, 0}, {12, 0}, B, Self, Self}}},
      // Against each other: the other is turned, and its pieces run its turned way.
      {"other runs against self", true, {{2, 0}, {4, 0}}, {{10, 0}, {0, 0}}, 1e-9, 4,
       {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {4, 0}, B, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}}},
      {"a curve against a line", false, {{0, 0}, {4, 0}}, {{10, 0}, {0, 0}}, 1e-9, 2,
       {{{0, 0}, {4, 0}, L, Shared, Self}, {{4, 0}, {10, 0}, B, Other, Other}}},
      // Against an exactly vertical other, self's ends are taken at their heights on it.
      {"vertical, inside", true, {{3, 2}, {3, 4}}, {{3, 0}, {3, 10}}, 1e-9, 4,
       {{{3, 0}, {3, 2}, L, Other, Other}, {{3, 2}, {3, 4}, B, Shared, Self}, {{3, 4}, {3, 10}, L, Other, Other}}},
      {"vertical, self beside the other", false, {{3.0005, 2}, {3.0005, 4}}, {{3, 0}, {3, 10}}, 1e-3, 4,
       {{{3, 0}, {3, 2}, B, Other, Other}, {{3, 2}, {3, 4}, L, Shared, Self}, {{3, 4}, {3, 10}, B, Other, Other}}},
      {"vertical, common end", true, {{3.0005, 2}, {3.0005, 10}}, {{3, 0}, {3, 10}}, 1e-3, 5,
       {{{3, 0}, {3, 2}, L, Other, Other}, {{3, 2}, {3, 10}, B, Shared, Self}}},
      // Only self vertical and running against the other: self is the one turned.
      {"only self vertical", true, {{0, 4}, {0, 0}}, {{0, 0}, {1e-300, 10}}, 1e-9, 2,
       {{{0, 0}, {0, 4}, B, Shared, Self}, {{0, 4}, {1e-300, 10}, L, Other, Other}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    const BezierCurveImpl curve = StraightBezier(c.bezierSelf ? c.self.from : c.other.from,
                                                 c.bezierSelf ? c.self.to : c.other.to);
    const Ends& line = c.bezierSelf ? c.other : c.self;
    const SegmentRef curveRef{SegKind::Bezier, &curve}, lineRef{SegKind::Line, &line};
    OverlapPieces cut;
    ASSERT_EQ(KOVA::g_BreakSegmentOverlap(c.bezierSelf ? curveRef : lineRef, c.bezierSelf ? lineRef : curveRef, cut),
              S_OK);
    EXPECT_EQ(cut.code, c.code);
    ExpectPieces(cut, c.pieces);
    // The pieces of a straight curve stay straight: the stretch between their ends.
    for (int i = 0; i < cut.count; ++i)
      if (const auto* piece = std::get_if<BezierCurveImpl>(&cut.pieces[i])) {
        SCOPED_TRACE(i);
        const WKSPoint& a = piece->m_controlPoints[0];
        const WKSPoint& b = piece->m_controlPoints[3];
        for (int k = 1; k < 3; ++k) {
          const WKSPoint& p = piece->m_controlPoints[k];
          EXPECT_NEAR((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X), 0, 1e-9);
        }
      }
  }
}

// Lengths or distances that are not numbers fit no configuration; empty curves are refused.
TEST_F(MixedOverlap, NotANumberFailsAndEmptyCurvesAreRefused) {
  SetTolerance(1e-9);
  const BezierCurveImpl curve = StraightBezier({0, 0}, {10, 0});
  const SegmentRef curveRef{SegKind::Bezier, &curve};
  for (const Ends& line : {Ends{{0, 0}, {NAN, 0}}, Ends{{2, 0}, {4, NAN}}, Ends{{NAN, 0}, {4, 0}}}) {
    OverlapPieces cut;
    cut.code = -7;
    EXPECT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Line, &line}, curveRef, cut), E_FAIL);
    EXPECT_EQ(cut.count, 0);
    EXPECT_EQ(cut.code, 0);
  }
  const Ends line{{0, 0}, {10, 0}};
  const BezierCurveImpl empty;
  const ArcImpl emptyArc;
  OverlapPieces cut;
  EXPECT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Bezier, &empty}, {SegKind::Line, &line}, cut), VX_E_EMPTY);
  EXPECT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Line, &line}, {SegKind::Arc, &emptyArc}, cut), VX_E_EMPTY);
}

// A line arc on a line and a line on a line arc: the pieces cut from the arc are line arcs.
TEST_F(MixedOverlap, ALineArcOnALine) {
  SetTolerance(1e-9);
  constexpr SegKind L = SegKind::Line, A = SegKind::Arc;
  const ArcImpl arc = LineArc({2, 0}, {4, 0}), longArc = LineArc({0, 0}, {10, 0});
  const Ends line{{0, 0}, {10, 0}}, shortLine{{2, 0}, {12, 0}};
  OverlapPieces cut;
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Arc, &arc}, {SegKind::Line, &line}, cut), S_OK);
  EXPECT_EQ(cut.code, 4);
  ExpectPieces(cut, {{{0, 0}, {2, 0}, L, Other, Other}, {{2, 0}, {4, 0}, A, Shared, Self}, {{4, 0}, {10, 0}, L, Other, Other}});
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Line, &shortLine}, {SegKind::Arc, &longArc}, cut), S_OK);
  EXPECT_EQ(cut.code, 6);
  ExpectPieces(cut, {{{0, 0}, {2, 0}, A, Other, Other}, {{2, 0}, {10, 0}, A, Shared, Other}, {{10, 0}, {12, 0}, L, Self, Self}});
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::get<ArcImpl>(cut.pieces[i]).IsLine()) << i;
}

// A circular arc on an elliptic arc that is a circle, either way round: the pieces lie on the
// circle, each of its own segment's kind, and together they run the elliptic arc's length.
TEST_F(MixedOverlap, ACircularArcOnACircularEllipticArc) {
  SetTolerance(1e-9);
  const WKSPoint center{1, 2};
  constexpr double r = 5;
  const EllipticArcImpl elliptic(center, r, 1, 0, 0, c_Pi);  // the upper half, counter-clockwise
  const ArcImpl arc(center, r, c_Pi / 4, c_Pi / 4);           // an eighth inside it
  const auto at = [&](double angle) { return ArcImpl::OnCircle(center, r, angle); };
  constexpr SegKind A = SegKind::Arc, E = SegKind::Elliptic;
  OverlapPieces cut;
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Arc, &arc}, {SegKind::Elliptic, &elliptic}, cut), S_OK);
  EXPECT_EQ(cut.code, 4);
  ExpectPieces(cut, {{at(0), at(c_Pi / 4), E, Other, Other},
                     {at(c_Pi / 4), at(c_Pi / 2), A, Shared, Self},
                     {at(c_Pi / 2), at(c_Pi), E, Other, Other}});
  double total = 0;
  for (int i = 0; i < cut.count; ++i) {
    const SegmentRef piece = KOVA::RefOf(cut.pieces[i]);
    total += KOVA::g_SegmentLength(piece);
    // Halfway along, each piece is on the circle.
    WKSPoint half, direction;
    KOVA::g_SegmentTangent(piece, 0.5, 1, half, direction);
    EXPECT_NEAR(WKS::Distance(half, center), r, 1e-9) << i;
  }
  EXPECT_NEAR(total, c_Pi * r, 1e-7);
  // On the circle's right half, whose chord is vertical, the ends are still projected onto the
  // curve, not taken at their heights on the chord.
  const EllipticArcImpl right(center, r, 1, 0, -c_Pi / 2, c_Pi);
  const ArcImpl middle(center, r, -c_Pi / 4, c_Pi / 2);
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Arc, &middle}, {SegKind::Elliptic, &right}, cut), S_OK);
  EXPECT_EQ(cut.code, 4);
  ExpectPieces(cut, {{at(-c_Pi / 2), at(-c_Pi / 4), E, Other, Other},
                     {at(-c_Pi / 4), at(c_Pi / 4), A, Shared, Self},
                     {at(c_Pi / 4), at(c_Pi / 2), E, Other, Other}});
  // The elliptic arc met second runs on beyond the arc's end.
  const ArcImpl start(center, r, 0, c_Pi / 2);
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Elliptic, &elliptic}, {SegKind::Arc, &start}, cut), S_OK);
  EXPECT_EQ(cut.code, 3);
  ExpectPieces(cut, {{at(0), at(c_Pi / 2), A, Shared, Other}, {at(c_Pi / 2), at(c_Pi), E, Self, Self}});
}

// Every pair of two straight kinds is broken on values, whichever is met second: the short
// ones inside the line, the line running on beyond them (moved to their start and decided
// again), and the two short ones coinciding.
TEST_F(MixedOverlap, EveryPairOfTwoKindsIsBroken) {
  SetTolerance(1e-9);
  const Ends line{{0, 0}, {10, 0}};
  const ArcImpl lineArc = LineArc({2, 0}, {4, 0});
  const BezierCurveImpl curve = StraightBezier({2, 0}, {4, 0});
  const SegmentRef straight[] = {{SegKind::Line, &line}, {SegKind::Arc, &lineArc}, {SegKind::Bezier, &curve}};
  for (const SegmentRef& a : straight)
    for (const SegmentRef& b : straight) {
      if (a.kind == b.kind) continue;
      SCOPED_TRACE(static_cast<int>(a.kind) * 10 + static_cast<int>(b.kind));
      const LONG code = a.kind == SegKind::Line ? 3 : b.kind == SegKind::Line ? 4 : 1;
      OverlapPieces cut;
      ASSERT_EQ(KOVA::g_BreakSegmentOverlap(a, b, cut), S_OK);
      EXPECT_EQ(cut.code, code);
      EXPECT_EQ(cut.count, code == 1 ? 0 : code == 3 ? 2 : 3);
    }
}

// Elliptic arcs of a collapsed ellipse have no algorithm of their own (their class answers
// E_NOTIMPL): on values the generic breaking answers for them, so that the segment graph can
// break them.
TEST_F(MixedOverlap, CollapsedEllipticArcsAreBrokenTheGenericWay) {
  SetTolerance(1e-9);
  constexpr SegKind E = SegKind::Elliptic;
  const EllipticArcImpl whole({5, 0}, 5, 0, 0, c_Pi, -c_Pi);    // (0, 0) to (10, 0)
  const EllipticArcImpl start({5, 0}, 5, 0, 0, c_Pi, -c_Pi / 2);  // (0, 0) to (5, 0)
  ASSERT_TRUE(whole.IsLine());
  OverlapPieces cut;
  EXPECT_EQ(KOVA::g_BreakOverlapElarcElarc(start, whole, cut), E_NOTIMPL);
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({E, &start}, {E, &whole}, cut), S_OK);
  EXPECT_EQ(cut.code, 2);
  ExpectPieces(cut, {{{0, 0}, {5, 0}, E, Shared, Self}, {{5, 0}, {10, 0}, E, Other, Other}});
  EXPECT_NEAR(KOVA::g_SegmentLength(KOVA::RefOf(cut.pieces[1])), 5, 1e-9);
  // And a line on one.
  const Ends line{{2, 0}, {12, 0}};
  ASSERT_EQ(KOVA::g_BreakSegmentOverlap({SegKind::Line, &line}, {E, &whole}, cut), S_OK);
  EXPECT_EQ(cut.code, 6);
  ExpectPieces(cut, {{{0, 0}, {2, 0}, E, Other, Other}, {{2, 0}, {10, 0}, E, Shared, Other},
                     {{10, 0}, {12, 0}, SegKind::Line, Self, Self}});
}

// ---- the same behind the classes ----

using KOVA::ComPtr;

struct Made {
  ITopologicalSegment* p[3] = {nullptr, nullptr, nullptr};
  ~Made() {
    for (ITopologicalSegment* s : p)
      if (s) s->Release();
  }
};

// A Bezier curve's BreakOverlap with a line goes the generic way: the pieces of the value
// function, as objects of their kinds; the common part takes the source's Z at its ends and the
// other pieces their own segment's, and without a source every piece takes its own segment's.
TEST_F(MixedOverlap, TheClassesGiveTheValuePiecesWithTheirAttributes) {
  SetTolerance(1e-9);
  struct Case {
    const char* name;
    Ends self, other;
    LONG code;
  };
  const Case cases[] = {
      {"common start", {{0, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 2},
      {"inside", {{2, 0}, {4, 0}}, {{0, 0}, {10, 0}}, 4},
      {"common end", {{2, 0}, {10, 0}}, {{0, 0}, {10, 0}}, 5},
      {"staggered", {{2, 0}, {12, 0}}, {{0, 0}, {10, 0}}, 6},
      {"against each other", {{2, 0}, {4, 0}}, {{10, 0}, {0, 0}}, 4},
  };
  // Z along each segment: x plus an offset of its own (source 0, self 100, other 200).
  const double offsets[] = {0, 100, 200};
  for (const Case& c : cases)
    for (bool withSource : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withSource ? ", with a source" : ", without a source"));
      ComPtr<ITopologicalSegment2> self, other, source;
      auto* curve = new KOVA::BezierCurve(StraightBezier(c.self.from, c.self.to), nullptr);
      self.Attach(static_cast<ITopologicalSegment2*>(curve));
      auto* line = new KOVA::Line(c.other.from, c.other.to, nullptr);
      other.Attach(static_cast<ITopologicalSegment2*>(line));
      auto* shared = new KOVA::Line(WKSPoint{0, 0}, WKSPoint{20, 0}, nullptr);
      source.Attach(static_cast<ITopologicalSegment2*>(shared));
      KOVA::Segment* const all[] = {shared, curve, line};
      for (int k = 0; k < 3; ++k) {
        all[k]->put_AttributeAwareness(kovaAttrZ);
        WKSPoint from, to;
        all[k]->QueryWKSFromPoint(&from);
        all[k]->QueryWKSToPoint(&to);
        all[k]->SetZs(offsets[k] + from.X, offsets[k] + to.X);
      }
      OverlapPieces cut;
      const BezierCurveImpl value = curve->Value();
      ASSERT_EQ(KOVA::g_BreakOverlapGeneric({SegKind::Bezier, &value}, {SegKind::Line, &c.other}, cut), S_OK);
      Made made;
      LONG code = -7;
      ASSERT_EQ(self->BreakOverlap(other.Get(), withSource ? source.Get() : nullptr, made.p, &code), S_OK);
      EXPECT_EQ(code, c.code);
      ASSERT_EQ(cut.code, c.code);
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i >= cut.count) {
          EXPECT_EQ(made.p[i], nullptr);
          continue;
        }
        ASSERT_NE(made.p[i], nullptr);
        kovaGeometryType type = kovaGeometryNull;
        made.p[i]->get_GeometryType(&type);
        EXPECT_EQ(type, KOVA::KindOf(cut.pieces[i]) == SegKind::Line ? kovaGeometryLine : kovaGeometryBezier3Curve);
        WKSPoint from, to;
        made.p[i]->QueryWKSFromPoint(&from);
        made.p[i]->QueryWKSToPoint(&to);
        const Ends want = KOVA::EndsOf(KOVA::RefOf(cut.pieces[i]));
        EXPECT_POINT_EQ(from, want.from.X, want.from.Y);
        EXPECT_POINT_EQ(to, want.to.X, want.to.Y);
        const OverlapOrigin origin = cut.origins[i] == Shared && !withSource ? cut.hosts[i] : cut.origins[i];
        const double offset = offsets[origin == Shared ? 0 : origin == Self ? 1 : 2];
        double z0 = 0, z1 = 0;
        static_cast<KOVA::Segment*>(static_cast<ITopologicalSegment2*>(made.p[i]))->GetZs(&z0, &z1);
        EXPECT_NEAR(z0, offset + from.X, 1e-9);
        EXPECT_NEAR(z1, offset + to.X, 1e-9);
      }
      // Both segments are given back as they came.
      WKSPoint from, to;
      other->QueryWKSFromPoint(&from);
      other->QueryWKSToPoint(&to);
      EXPECT_POINT_EQ(from, c.other.from.X, c.other.from.Y);
      EXPECT_POINT_EQ(to, c.other.to.X, c.other.to.Y);
    }
}

// The line's own BreakOverlap with a curve and the generic function called directly answer alike.
TEST_F(MixedOverlap, ALinesBreakingWithACurveIsTheGenericOne) {
  SetTolerance(1e-9);
  ComPtr<ITopologicalSegment2> line, arc;
  line.Attach(static_cast<ITopologicalSegment2*>(new KOVA::Line(WKSPoint{2, 0}, WKSPoint{12, 0}, nullptr)));
  arc.Attach(static_cast<ITopologicalSegment2*>(new KOVA::Arc(LineArc({0, 0}, {10, 0}), nullptr)));
  Made own, generic;
  LONG ownCode = -7, genericCode = -7;
  ASSERT_EQ(line->BreakOverlap(arc.Get(), nullptr, own.p, &ownCode), S_OK);
  ASSERT_EQ(KOVA::g_SegmentBreakOverlap(line.Get(), arc.Get(), nullptr, generic.p, &genericCode), S_OK);
  EXPECT_EQ(ownCode, 6);
  EXPECT_EQ(genericCode, 6);
  const kovaGeometryType types[] = {kovaGeometryCircularArc, kovaGeometryCircularArc, kovaGeometryLine};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(own.p[i], nullptr);
    ASSERT_NE(generic.p[i], nullptr);
    kovaGeometryType a = kovaGeometryNull, b = kovaGeometryNull;
    own.p[i]->get_GeometryType(&a);
    generic.p[i]->get_GeometryType(&b);
    EXPECT_EQ(a, types[i]);
    EXPECT_EQ(b, types[i]);
  }
}

}  // namespace
