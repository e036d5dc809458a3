// The pieces a line makes of itself and the constructions that set it: where the pieces lie,
// which values they carry, and the counts that are refused before anything is made.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"

using KOVA::Line;
using KOVA::Point;

namespace {

const double c_NaN = std::nan("");

// Holds the reference that new created and releases it at the end of the test's scope. Pieces and
// subcurves handed out by the line are separate objects, which the tests release themselves.
struct L {
  Line* line;
  L() : line(new Line(static_cast<IUnknown*>(nullptr))) {}
  L(double fx, double fy, double tx, double ty) : line(new Line(WKSPoint{fx, fy}, WKSPoint{tx, ty}, nullptr)) {}
  ~L() { line->Release(); }
  Line* operator->() { return line; }
};

WKSPoint FromOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSFromPoint(&p);
  return p;
}
WKSPoint ToOf(ISegment* s) {
  WKSPoint p{};
  s->QueryWKSToPoint(&p);
  return p;
}
// QueryAttributes fills both ends in one call, so both are fetched and the flag picks the one
// returned.
_kovaPointAttributes End(ISegment* s, bool from) {
  _kovaPointAttributes f{}, t{};
  s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
  return from ? f : t;
}

// A reference whose XY domain a test gives.
class DomainReference : public FakeSpatialReference {
 public:
  // By default the square from 0 to 10 in X and Y, which is where the extended lines of the
  // construction test must stop.
  WKSEnvelope domain{0, 0, 10, 10};
  // The outputs come in the order X range, then Y range, not corner by corner as in the envelope's
  // initializer.
  HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) override {
    *xmin = domain.XMin;
    *xmax = domain.XMax;
    *ymin = domain.YMin;
    *ymax = domain.YMax;
    return S_OK;
  }
};

TEST(LineEditing, DensifyMakesEqualPiecesWithInteriorIDsZero) {
  L l(0, 0, 10, 0);
  l->put_AttributeAwareness(kovaAttrZ | kovaAttrPointID);
  l->SetZs(0, 40);
  // Both ends share ID 1, so a piece that wrongly took over the common ID inside the line would
  // show it.
  l->SetIDs(1, 1);
  std::vector<ILine*> lines(4, nullptr);
  LONG count = 0;
  ASSERT_EQ(l->Densify(4, 0, &count, lines.data()), S_OK);
  ASSERT_EQ(count, 4);
  for (LONG i = 0; i < count; ++i) {
    ISegment* s = nullptr;
    ASSERT_EQ(lines[i]->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&s)), S_OK);
    // Four pieces over length 10 are 2.5 long, and Z climbs 40 / 4 = 10 per piece: piece 2 starts
    // at X 5 with Z 20.
    EXPECT_DOUBLE_EQ(FromOf(s).X, 2.5 * i);
    EXPECT_DOUBLE_EQ(ToOf(s).X, 2.5 * (i + 1));
    EXPECT_DOUBLE_EQ(End(s, true).z, 10.0 * i);
    // The ID survives at the two original ends alone, the start of piece 0 and the end of piece 3.
    // Points made in between get 0, unlike the split point in the next test.
    EXPECT_EQ(End(s, true).id, i == 0 ? 1 : 0);
    EXPECT_EQ(End(s, false).id, i == 3 ? 1 : 0);
    EXPECT_EQ(End(s, true).awareness, kovaAttrZ | kovaAttrPointID);
    s->Release();
    lines[i]->Release();
  }
  // Counts beyond the limit are refused before anything is made.
  ILine* none = nullptr;
  // A start value of -1 makes it visible that the refusal itself writes 0.
  count = -1;
  EXPECT_EQ(l->Densify(Line::c_MaxPieces + 1, 0, &count, &none), VX_E_BAD_VALUE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(l->Densify(4, 0, nullptr, &none), E_POINTER);
}

TEST(LineEditing, SplitKeepsTheCommonIDAtTheSplitPoint) {
  L l(0, 0, 10, 0);
  l->put_AttributeAwareness(kovaAttrZ | kovaAttrPointID);
  l->SetZs(0, 10);
  l->SetIDs(1, 1);
  ISegment *a = nullptr, *b = nullptr;
  ASSERT_EQ(l->SplitAtDistance(4, VARIANT_FALSE, &a, &b), S_OK);
  EXPECT_EQ(ToOf(a).X, 4);
  EXPECT_EQ(FromOf(b).X, 4);
  // Z runs from 0 to 10 over a length of 10, so the split at distance 4 has Z 4.
  EXPECT_EQ(End(a, false).z, 4);
  // Both ends carry ID 1, and a split passes such a common ID on to the new point, where Densify
  // would put 0.
  EXPECT_EQ(End(a, false).id, 1);
  EXPECT_EQ(End(b, false).z, 10);
  a->Release();
  b->Release();
  // Beyond the end: held at it, a piece of no length there.
  ASSERT_EQ(l->SplitAtDistance(2, VARIANT_TRUE, &a, &b), S_OK);
  // Ratio 2 would lie at X 20. It is held at 10, so the first piece is the whole line and the
  // second starts and ends there.
  EXPECT_EQ(ToOf(a).X, 10);
  EXPECT_EQ(FromOf(b).X, ToOf(b).X);
  a->Release();
  b->Release();
}

TEST(LineEditing, DivideLengthCountsAndRefusals) {
  struct Case {
    double offset, length;
    bool asRatio;
    HRESULT hr;
    std::vector<double> ends;  // to X of every piece
  };
  // A nonzero offset is the length of the first piece; the rest is cut by the given length and the
  // last piece takes what remains. Offset 1 and length 3 end at 1, 4, 7 and then 10, two short of
  // a full step. A length beyond the line gives one piece, the line itself.
  const Case cases[] = {
      {0, 3, false, S_OK, {3, 6, 9, 10}},
      {1, 3, false, S_OK, {1, 4, 7, 10}},
      {0, 0.5, true, S_OK, {5, 10}},
      {0, 20, false, S_OK, {10}},
      {0, 0, false, VX_E_BAD_VALUE, {}},
      {0, 5e-7, false, VX_E_BAD_VALUE, {}},  // twenty million pieces
      {0, c_NaN, false, VX_E_BAD_VALUE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.length);
    L l(0, 0, 10, 0);
    std::vector<ISegment*> pieces(8, nullptr);
    LONG count = -1;
    EXPECT_EQ(l->SplitDivideLength(c.offset, c.length, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, &count,
                                   pieces.data()),
              c.hr);
    // Refused cases list no ends, so this also demands a count of 0. It has to stop the test on a
    // mismatch, because the loop below indexes the expected ends by count.
    ASSERT_EQ(count, static_cast<LONG>(c.ends.size()));
    for (LONG i = 0; i < count; ++i) {
      EXPECT_NEAR(ToOf(pieces[i]).X, c.ends[i], 1e-12);
      // A piece must start where the one before it ended, so the pieces leave no gap and do not
      // overlap.
      EXPECT_NEAR(FromOf(pieces[i]).X, i == 0 ? 0 : c.ends[i - 1], 1e-12);
      pieces[i]->Release();
    }
  }
}

TEST(LineEditing, SubcurvesBetweenPositions) {
  L l(0, 0, 10, 0);
  l->put_AttributeAwareness(kovaAttrM);
  l->SetMs(0, 100);
  ICurve* c = nullptr;
  ASSERT_EQ(l->GetSubcurve(2, 6, VARIANT_FALSE, &c), S_OK);
  ISegment* s = nullptr;
  ASSERT_EQ(c->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&s)), S_OK);
  EXPECT_DOUBLE_EQ(FromOf(s).X, 2);
  EXPECT_DOUBLE_EQ(ToOf(s).X, 6);
  // M grows by 10 per unit of length, so the positions 2 and 6 carry 20 and 60.
  EXPECT_DOUBLE_EQ(End(s, true).m, 20);
  EXPECT_DOUBLE_EQ(End(s, false).m, 60);
  EXPECT_EQ(End(s, true).awareness, kovaAttrM);
  s->Release();
  c->Release();
  // Backward, and held within the line.
  ASSERT_EQ(l->GetSubcurve(0.9, -1, VARIANT_TRUE, &c), S_OK);
  ASSERT_EQ(c->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&s)), S_OK);
  // Ratio 0.9 is X 9, and ratio -1 is held at the from end, X 0. The curve keeps the order of the
  // arguments and runs backward.
  EXPECT_DOUBLE_EQ(FromOf(s).X, 9);
  EXPECT_EQ(ToOf(s).X, 0);
  s->Release();
  c->Release();

  L empty;
  // A pointer that is not null beforehand proves that the failing call clears it.
  c = reinterpret_cast<ICurve*>(1);
  EXPECT_EQ(empty->GetSubcurve(0, 1, VARIANT_TRUE, &c), VX_E_EMPTY);
  EXPECT_EQ(c, nullptr) << "nothing handed out on failure";
}

TEST(LineEditing, Constructions) {
  // A right angle at the origin between the X and Y axes. Its bisector runs at 45 degrees, so a
  // length of sqrt(2) ends at (1, 1).
  Point from(1.0, 0.0, nullptr), through(0.0, 0.0, nullptr), to(0.0, 1.0, nullptr);
  L l;
  ASSERT_EQ(l->ConstructAngleBisector(static_cast<IPoint*>(&from), static_cast<IPoint*>(&through),
                                      static_cast<IPoint*>(&to), std::sqrt(2.0), VARIANT_TRUE),
            S_OK);
  EXPECT_EQ(l->From().X, 0);
  EXPECT_NEAR(l->To().X, 1, 1e-12);
  EXPECT_NEAR(l->To().Y, 1, 1e-12);
  Point empty(static_cast<IUnknown*>(nullptr));
  // An empty point is answered with S_FALSE, which still counts as success, while the null pointer
  // below is an error.
  EXPECT_EQ(l->ConstructAngleBisector(static_cast<IPoint*>(&from), static_cast<IPoint*>(&empty),
                                      static_cast<IPoint*>(&to), 1, VARIANT_TRUE),
            S_FALSE);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(l->get_IsEmpty(&isEmpty), S_OK);
  EXPECT_EQ(l->ConstructAngleBisector(nullptr, static_cast<IPoint*>(&through), static_cast<IPoint*>(&to), 1,
                                      VARIANT_TRUE),
            E_POINTER);

  DomainReference* sr = new DomainReference();
  // The source lies on y = x + 1. Extended both ways, it meets the domain's left side at (0, 1)
  // and its top at (9, 10), which become the ends of the target.
  L source(2, 3, 4, 5), target;
  source->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  ASSERT_EQ(target->ConstructExtended(source->AsLine(), kovaExtendEmbedded), S_OK);
  EXPECT_NEAR(target->From().X, 0, 1e-12);
  EXPECT_NEAR(target->From().Y, 1, 1e-12);
  EXPECT_NEAR(target->To().X, 9, 1e-12);
  EXPECT_NEAR(target->To().Y, 10, 1e-12);
  // Two refusals with different causes: the first line has no spatial reference and so no domain
  // to reach, the second has a domain but no direction to extend in.
  L alone(2, 3, 4, 5), point(1, 1, 1, 1);
  EXPECT_EQ(target->ConstructExtended(alone->AsLine(), kovaExtendEmbedded), VX_E_NO_GEOGRAPHIC_SYSTEM);
  point->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  EXPECT_EQ(target->ConstructExtended(point->AsLine(), kovaExtendEmbedded), VX_E_ZERO_LENGTH);
  EXPECT_EQ(target->get_IsEmpty(&isEmpty), S_OK);
  sr->Release();
}

}  // namespace

namespace {

// Lines built on a parent segment take the parent's awareness and its values at their ends.
TEST(LineEditing, PiecesTakeTheirValuesFromTheParentSegment) {
  // Along the parent Z equals X and M is 100 + 10 * X, so the expected values below can be read
  // off the X of an end.
  L parent(0, 0, 10, 0);
  parent->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  parent->SetZs(0, 10);
  parent->SetMs(100, 200);
  ISegment* source = static_cast<ITopologicalSegment2*>(parent.line);
  // The ends lie 1 above and 1 below the parent, so their values come from the positions beside
  // them, X 2 and X 6: Z 2 and 6, and M 160 at the to end.
  Line* piece = new Line(WKSPoint{2, 1}, WKSPoint{6, -1}, source, nullptr);
  ASSERT_NE(piece->Attributes(), nullptr);
  EXPECT_EQ(piece->Awareness(), kovaAttrZ | kovaAttrM);
  EXPECT_DOUBLE_EQ(piece->Attributes()->from.z, 2);
  EXPECT_DOUBLE_EQ(piece->Attributes()->to.z, 6);
  EXPECT_DOUBLE_EQ(piece->Attributes()->to.m, 160);

  // The transfer of overlap breaking: the target's ends projected onto the source.
  L target(12, 0, 5, 0);
  // The target starts 2 beyond the source's end and runs against it. Its from end gets Z 12 by
  // extrapolation, and its to end at X 5 gets M 150.
  Line::SetAttributes(static_cast<ITopologicalSegment2*>(parent.line), static_cast<ITopologicalSegment2*>(target.line));
  EXPECT_EQ(target->Awareness(), kovaAttrZ | kovaAttrM);
  EXPECT_DOUBLE_EQ(target->Attributes()->from.z, 12) << "projected onto the source extended";
  EXPECT_DOUBLE_EQ(target->Attributes()->to.m, 150);
  piece->Release();
}

}  // namespace

#include "geometry/core/ToleranceScope.h"

namespace {

struct Expected {
  double fx, fy, tx, ty;
};

// Breaks t, the line called, against o, the argument. Pieces come in order along t's direction: in
// the vertical case o runs up and t down, so they go from Y 10 to 5, 2 and 0.
TEST(LineEditing, BreakingTheOverlapOfTwoLines) {
  struct Case {
    const char* name;
    WKSPoint of, ot, tf, tt;
    bool tolerance;
    LONG code;
    std::vector<Expected> pieces;
  };
  // The code tells how the lines lie: 1 the same, with no pieces; 2 a common start; 4 t inside o;
  // 5 a common end; 6 t running past o's end. In the last case t starts just 1e-7 along o, below
  // the tolerance of 1e-6, so it counts as a common start although it is 2e-6 off sideways.
  const Case cases[] = {
      {"inside", {0, 0}, {10, 0}, {2, 0}, {5, 0}, true, 4, {{0, 0, 2, 0}, {2, 0, 5, 0}, {5, 0, 10, 0}}},
      {"common start, O longer", {0, 0}, {10, 0}, {0, 0}, {4, 0}, true, 2, {{0, 0, 4, 0}, {4, 0, 10, 0}}},
      {"common end", {0, 0}, {10, 0}, {4, 0}, {10, 0}, true, 5, {{0, 0, 4, 0}, {4, 0, 10, 0}}},
      {"beyond the end", {0, 0}, {10, 0}, {6, 0}, {12, 0}, true, 6,
       {{0, 0, 6, 0}, {6, 0, 10, 0}, {10, 0, 12, 0}}},
      {"vertical, opposite", {0, 0}, {0, 10}, {0, 5}, {0, 2}, true, 4,
       {{0, 10, 0, 5}, {0, 5, 0, 2}, {0, 2, 0, 0}}},
      {"the same within the tolerance", {0, 0}, {10, 0}, {1e-7, 0}, {10, 1e-7}, true, 1, {}},
      {"no tolerance in force: exact ties only", {0, 0}, {10, 0}, {2, 0}, {5, 0}, false, 4,
       {{0, 0, 2, 0}, {2, 0, 5, 0}, {5, 0, 10, 0}}},
      // O's head vanishes: the shared stretch is cut once more, and only once.
      {"head within the tolerance", {0, 0}, {10, 0}, {1e-7, 2e-6}, {4, 0}, true, 2,
       {{0, 0, 4, 0}, {4, 0, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpatialReference* sr = new FakeSpatialReference();
    sr->xyTolerance = 1e-6;
    // The scope puts the tolerance in force while it exists; without one the comparison is exact.
    KOVA::ToleranceScope* scope =
        c.tolerance ? new KOVA::ToleranceScope(static_cast<ISpatialReference2*>(sr), true, 0) : nullptr;
    L o(c.of.X, c.of.Y, c.ot.X, c.ot.Y), t(c.tf.X, c.tf.Y, c.tt.X, c.tt.Y);
    ITopologicalSegment* pieces[3] = {nullptr, nullptr, nullptr};
    LONG code = 0;
    EXPECT_EQ(t->BreakOverlap(static_cast<ITopologicalSegment2*>(o.line), nullptr, pieces, &code), S_OK);
    EXPECT_EQ(code, c.code);
    for (size_t i = 0; i < 3; ++i) {
      // Pieces fill the array from the front, and the slots after the last one must still be null.
      if (i >= c.pieces.size()) {
        EXPECT_EQ(pieces[i], nullptr);
        continue;
      }
      ASSERT_NE(pieces[i], nullptr);
      WKSPoint a = FromOf(pieces[i]), b = ToOf(pieces[i]);
      EXPECT_NEAR(a.X, c.pieces[i].fx, 1e-6);
      EXPECT_NEAR(a.Y, c.pieces[i].fy, 1e-6);
      EXPECT_NEAR(b.X, c.pieces[i].tx, 1e-6);
      EXPECT_NEAR(b.Y, c.pieces[i].ty, 1e-6);
      pieces[i]->Release();
    }
    // Both lines run as they did before.
    EXPECT_EQ(o->From().X, c.of.X);
    EXPECT_EQ(o->From().Y, c.of.Y);
    EXPECT_EQ(t->From().X, c.tf.X);
    EXPECT_EQ(t->From().Y, c.tf.Y);
    // The scope goes before the reference it was built on, and before the next case sets up its
    // own. For the case without a tolerance this deletes null, which does nothing.
    delete scope;
    sr->Release();
  }
}

}  // namespace
