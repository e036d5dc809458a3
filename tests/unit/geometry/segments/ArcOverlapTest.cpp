// The arc against the world outside it: which spatial-reference changes only relabel it and
// which wait for projection, and the pieces two arcs on one circle break into.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"

using KOVA::Arc;
using KOVA::ArcImpl;

namespace {

Arc* NewArc(double fromAngle, double sweep, ISpatialReference* sr = nullptr) {
  return new Arc(WKSPoint{0, 0}, 10, fromAngle, sweep, sr);
}
ITopologicalSegment* T(Arc* a) { return static_cast<ITopologicalSegment2*>(a); }
ArcImpl& ValueOf(ITopologicalSegment* s) { return static_cast<Arc*>(static_cast<ITopologicalSegment2*>(s))->Value(); }
double Distance(WKSPoint a, WKSPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// A reference that says it is an unknown coordinate system.
class UnknownSystem : public FakeSpatialReference {
 public:
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknownCoordinateSystem)) {
      *out = static_cast<ISpatialReference2*>(this);
      AddRef();
      return S_OK;
    }
    return FakeSpatialReference::InternalQueryInterface(iid, out);
  }
};

ISpatialReference* HeldBy(Arc* a) {
  ISpatialReference* sr = nullptr;
  a->get_SpatialReference(&sr);
  if (sr) sr->Release();  // the arc still holds it
  return sr;
}
ISpatialReference* Sr(FakeSpatialReference* f) { return f ? static_cast<ISpatialReference2*>(f) : nullptr; }

// Without a system on one side, with an unknown or an equal one, only the label changes; two
// systems that differ, neither of them projected, are refused and leave the arc as it was.
TEST(ArcOverlap, ProjectRelabelsOrRefusesTwoUnprojectedSystems) {
  FakeSpatialReference *a = new FakeSpatialReference(), *b = new FakeSpatialReference(),
                       *equal = new FakeSpatialReference();
  UnknownSystem* unknown = new UnknownSystem();
  a->equalTo = Sr(equal);
  struct Case {
    const char* name;
    FakeSpatialReference *held, *target;
    HRESULT hr;
  } cases[] = {
      {"none to one", nullptr, a, S_OK},        {"one to none", a, nullptr, S_OK},
      {"to an unknown system", a, unknown, S_OK}, {"from an unknown system", unknown, a, S_OK},
      {"to an equal system", a, equal, S_OK},   {"the same", a, a, S_OK},
      {"between two systems", a, b, VX_E_NOT_PROJECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arc* arc = NewArc(0.5, 2, Sr(c.held));
    const ArcImpl before = arc->Value();
    EXPECT_EQ(arc->Project(Sr(c.target)), c.hr);
    EXPECT_EQ(HeldBy(arc), SUCCEEDED(c.hr) ? Sr(c.target) : Sr(c.held));
    EXPECT_TRUE(ArcImpl::SamePoint(arc->Value().m_from, before.m_from));
    EXPECT_TRUE(ArcImpl::SamePoint(arc->Value().m_to, before.m_to));
    if (FAILED(c.hr)) {
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
    }
    arc->Release();
  }
  for (FakeSpatialReference* f : {a, b, equal, static_cast<FakeSpatialReference*>(unknown)}) f->Release();
}

TEST(ArcOverlap, GeographicShiftWithoutAnySystemFailsWithARecord) {
  Arc* arc = NewArc(0, 1);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(arc->GeographicShift(-170), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  arc->Release();
}

// Two arcs of the circle about (0, 0) with radius 10, counter-clockwise, given by angles: each
// piece is checked by its end angles; the common part lies on both.
TEST(ArcOverlap, BreakOverlapOfArcsOnOneCircle) {
  // Which segment a piece takes its values from.
  enum Source { Self, Other, Shared };
  struct Piece {
    double from, to;
    Source source;
  };
  struct Case {
    const char* name;
    double thisFrom, thisTo, otherFrom, otherTo;
    LONG code;
    std::vector<Piece> pieces;
  } cases[] = {
      {"coincide", 1, 2, 1, 2, 1, {}},
      {"same start, the other longer", 0, 1, 0, 3, 2, {{0, 1, Shared}, {1, 3, Other}}},
      {"same start, this longer", 0, 3, 0, 1, 3, {{0, 1, Shared}, {1, 3, Self}}},
      {"this inside the other", 1, 2, 0, 3, 4, {{0, 1, Other}, {1, 2, Shared}, {2, 3, Other}}},
      {"same end", 1, 3, 0, 3, 5, {{0, 1, Other}, {1, 3, Shared}}},
      {"this runs on", 1, 3, 0, 2, 6, {{0, 1, Other}, {1, 2, Shared}, {2, 3, Self}}},
      // Pieces of more than a half turn must not collapse, nor short ones become circles.
      {"inside a major arc", 0.2, 5.3, 0, 5.5, 4, {{0, 0.2, Other}, {0.2, 5.3, Shared}, {5.3, 5.5, Other}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each segment's Z is the angle along the circle plus its own offset.
    const double offsets[] = {200, 300, 100};
    Arc* self = NewArc(c.thisFrom, c.thisTo - c.thisFrom);
    Arc* other = NewArc(c.otherFrom, c.otherTo - c.otherFrom);
    Arc* shared = NewArc(0, 6);
    const double spans[3][2] = {{c.thisFrom, c.thisTo}, {c.otherFrom, c.otherTo}, {0, 6}};
    Arc* const all[] = {self, other, shared};
    for (int k = 0; k < 3; ++k) {
      all[k]->put_AttributeAwareness(kovaAttrZ);
      all[k]->SetZs(offsets[k] + spans[k][0], offsets[k] + spans[k][1]);
    }
    ITopologicalSegment* pieces[3] = {};
    LONG code = 0;
    ASSERT_EQ(self->BreakOverlap(T(other), T(shared), pieces, &code), S_OK);
    EXPECT_EQ(code, c.code);
    for (size_t i = 0; i < 3; ++i) {
      if (i >= c.pieces.size()) {
        EXPECT_EQ(pieces[i], nullptr);
        continue;
      }
      ASSERT_NE(pieces[i], nullptr);
      ArcImpl& v = ValueOf(pieces[i]);
      EXPECT_NEAR(Distance(v.m_from, ArcImpl::OnCircle({0, 0}, 10, c.pieces[i].from)), 0, 1e-9) << i;
      EXPECT_NEAR(Distance(v.m_to, ArcImpl::OnCircle({0, 0}, 10, c.pieces[i].to)), 0, 1e-9) << i;
      EXPECT_NEAR(v.Length(), 10 * (c.pieces[i].to - c.pieces[i].from), 1e-9) << i;
      EXPECT_TRUE(v.IsCCW());
      double z0 = 0, z1 = 0;
      static_cast<Arc*>(static_cast<ITopologicalSegment2*>(pieces[i]))->GetZs(&z0, &z1);
      EXPECT_NEAR(z0, offsets[c.pieces[i].source] + c.pieces[i].from, 1e-9) << i;
      EXPECT_NEAR(z1, offsets[c.pieces[i].source] + c.pieces[i].to, 1e-9) << i;
      pieces[i]->Release();
    }
    for (Arc* a : all) a->Release();
  }
}

// A line arc's pieces are line arcs; another segment type goes the generic way; empty arcs are
// refused.
TEST(ArcOverlap, BreakOverlapOfLineArcsOtherSegmentsAndEmptyArcs) {
  const WKSPoint none{NAN, NAN};
  Arc* self = new Arc(none, WKSPoint{2, 0}, WKSPoint{4, 0}, true, nullptr);
  Arc* other = new Arc(none, WKSPoint{0, 0}, WKSPoint{10, 0}, true, nullptr);
  ITopologicalSegment* pieces[3] = {};
  LONG code = 0;
  ASSERT_EQ(self->BreakOverlap(T(other), nullptr, pieces, &code), S_OK);
  ASSERT_EQ(code, 4);
  const double xs[] = {0, 2, 4, 10};
  for (int i = 0; i < 3; ++i) {
    ArcImpl& v = ValueOf(pieces[i]);
    EXPECT_TRUE(v.IsLine());
    EXPECT_DOUBLE_EQ(v.m_from.X, xs[i]);
    EXPECT_DOUBLE_EQ(v.m_to.X, xs[i + 1]);
    pieces[i]->Release();
  }
  Arc* empty = new Arc(static_cast<ISpatialReference*>(nullptr));
  EXPECT_EQ(self->BreakOverlap(T(empty), nullptr, pieces, &code), VX_E_EMPTY);
  EXPECT_EQ(empty->BreakOverlap(T(other), nullptr, pieces, &code), VX_E_EMPTY);
  EXPECT_EQ(pieces[0], nullptr);
  EXPECT_EQ(self->BreakOverlap(nullptr, nullptr, pieces, &code), E_POINTER);
  // A line is no arc: the generic breaking answers for the pair.
  KOVA::Line* line = new KOVA::Line(WKSPoint{0, 0}, WKSPoint{10, 0}, nullptr);
  HRESULT answers[2] = {};
  for (int i = 0; i < 2; ++i) {
    ITopologicalSegment* made[3] = {};
    ITopologicalSegment* l = static_cast<ITopologicalSegment2*>(line);
    answers[i] = i == 0 ? self->BreakOverlap(l, nullptr, made, &code)
                        : KOVA::g_SegmentBreakOverlap(T(self), l, nullptr, made, &code);
    for (ITopologicalSegment* p : made)
      if (p) p->Release();
  }
  EXPECT_EQ(answers[0], answers[1]);
  line->Release();
  empty->Release();
  self->Release();
  other->Release();
}

}  // namespace
