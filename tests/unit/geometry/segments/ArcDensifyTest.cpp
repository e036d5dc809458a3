// The segments an arc makes of itself: how many chords a deviation asks for and that each lies
// within it, where cuts fall and which values the pieces carry, subcurves between distances,
// the pieces that run left to right, and the counts refused before anything is made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"
#include "support/HandOutNothing.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using KOVA::Arc;
using KOVA::ArcImpl;
using KOVA::Line;

namespace {

const double c_Pi = 3.14159265358979323846;

struct HeldArc {
  Arc* arc;
  explicit HeldArc(Arc* a) : arc(a) {}
  HeldArc(WKSPoint center, double radius, double fromAngle, double centralAngle)
      : arc(new Arc(center, radius, fromAngle, centralAngle, nullptr)) {}
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
  ArcImpl& v() const { return arc->Value(); }
};

// A point arc: radius 0, its angles the data.
Arc* PointArc(WKSPoint center, double fromAngle, double centralAngle) {
  Arc* a = new Arc(static_cast<ISpatialReference*>(nullptr));
  a->Value().PutCoordsByAngle(center, fromAngle, centralAngle, 0);
  return a;
}

Arc* AsArc(ISegment* s) { return static_cast<Arc*>(static_cast<ITopologicalSegment2*>(s)); }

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
_kovaPointAttributes End(ISegment* s, bool from) {
  _kovaPointAttributes f{}, t{};
  s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
  return from ? f : t;
}
double Distance(WKSPoint a, WKSPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// The chords of a Densify, released at the end.
struct Chords {
  std::vector<ILine*> lines;
  LONG count = -1;
  explicit Chords(LONG capacity) : lines(static_cast<size_t>(capacity), nullptr) {}
  ~Chords() {
    for (ILine* l : lines)
      if (l) l->Release();
  }
  ISegment* operator[](LONG i) const {
    ISegment* s = nullptr;
    lines[static_cast<size_t>(i)]->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&s));
    s->Release();  // the chord holds it
    return s;
  }
};

// Pieces handed out through an ISegment array, released at the end.
struct Pieces {
  std::vector<ISegment*> s;
  LONG count = -1;
  explicit Pieces(size_t room) : s(room, nullptr) {}
  ~Pieces() {
    for (ISegment* p : s)
      if (p) p->Release();
  }
};

// A tolerance in force for the scope's life.
struct XYTolerance {
  FakeSpatialReference* sr = new FakeSpatialReference();
  KOVA::ToleranceScope* scope;
  explicit XYTolerance(double t) {
    sr->xyTolerance = t;
    scope = new KOVA::ToleranceScope(static_cast<ISpatialReference2*>(sr), true, 0);
  }
  ~XYTolerance() {
    delete scope;
    sr->Release();
  }
};

// The thread's densification settings for the scope's life.
struct DensifySettings {
  ThreadGlobals* g = GetGlobals();
  bool byAngle = g->densifyByAngle;
  double angular = g->angularAutoDensifyTolerance;
  DensifySettings(bool a, double t) {
    g->densifyByAngle = a;
    g->angularAutoDensifyTolerance = t;
  }
  ~DensifySettings() {
    g->densifyByAngle = byAngle;
    g->angularAutoDensifyTolerance = angular;
  }
};

// n = ceil(|theta| / (2 acos(1 - d / r))) and the angular cap ceil(|theta| / A); a deviation
// above the radius bounds nothing but the cap and the minimum of two.
TEST(ArcDensify, ChordCountFollowsDeviationAndAngularTolerance) {
  struct Case {
    double radius, sweep, deviation;
    LONG capacity;
  } cases[] = {
      {10, c_Pi, 0.1, 1000},     {10, c_Pi, 1e-3, 1000},  {1, 2 * c_Pi, 1e-3, 1000},
      {1e6, -0.5, 1, 1000},      {1, 1.5 * c_Pi, 2, 1000}, {1e-9, 1, 1e-12, 1000},
      {1e9, 0.01, 1, 1000},      {1e9, -3, 1, 1 << 20},    {10, c_Pi, 1e-3, 5},
  };
  const double A = c_Pi / 18;
  DensifySettings settings(false, A);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.radius << " sweep " << c.sweep << " d " << c.deviation);
    const WKSPoint center{3 * c.radius, -2 * c.radius};  // coordinates on the scale of the arc
    HeldArc arc(center, c.radius, 0.3, c.sweep);
    const double theta = std::fabs(c.sweep);
    double n = c.deviation <= c.radius ? std::ceil(theta / (2 * std::acos(1 - c.deviation / c.radius))) : 2;
    n = std::fmax(n, std::ceil(theta / A));
    const bool capped = n > c.capacity;
    if (capped) n = c.capacity;
    Chords chords(c.capacity);
    ASSERT_EQ(arc->Densify(c.capacity, c.deviation, &chords.count, chords.lines.data()), S_OK);
    ASSERT_EQ(chords.count, static_cast<LONG>(n));
    EXPECT_EQ(FromOf(chords[0]).X, arc.v().m_from.X);
    EXPECT_EQ(ToOf(chords[chords.count - 1]).Y, arc.v().m_to.Y);
    for (LONG i = 0; i < chords.count; ++i) {
      const WKSPoint a = FromOf(chords[i]), b = ToOf(chords[i]);
      if (i > 0) {
        ASSERT_EQ(Distance(a, ToOf(chords[i - 1])), 0);
      }
      EXPECT_NEAR(Distance(a, center), c.radius, 1e-12 * c.radius);
      // The arc over the chord rises r - |center - middle| above it.
      const double rise = c.radius - Distance(center, {(a.X + b.X) / 2, (a.Y + b.Y) / 2});
      if (!capped && c.deviation <= c.radius) {
        EXPECT_LE(rise, c.deviation * (1 + 1e-9)) << i;
      }
    }
    if (!capped) {
      EXPECT_LE(theta / chords.count, A * (1 + 1e-12));
    }
  }
}

// By angle, the deviation is the largest turn of one chord; an arc that turns less is one chord.
TEST(ArcDensify, ByAngleTheDeviationIsAnAngle) {
  DensifySettings settings(true, c_Pi / 18);
  HeldArc half({0, 0}, 10, 0, c_Pi), small({0, 0}, 10, 0, 0.05);
  Chords a(100), b(100);
  ASSERT_EQ(half->Densify(100, 0.1, &a.count, a.lines.data()), S_OK);
  EXPECT_EQ(a.count, 32);
  ASSERT_EQ(small->Densify(100, 0.1, &b.count, b.lines.data()), S_OK);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(FromOf(b[0]).X, small.v().m_from.X);
  EXPECT_EQ(ToOf(b[0]).Y, small.v().m_to.Y);
}

// Deviation 0 cuts into the caller's count, at equal ratios, carrying Z along the arc; the
// inner vertices take ID 0.
TEST(ArcDensify, DeviationZeroFillsTheCapacityWithValuesAlongTheArc) {
  HeldArc arc({0, 0}, 2, 0, c_Pi);
  arc->put_AttributeAwareness(kovaAttrZ | kovaAttrPointID);
  arc->SetZs(0, 40);
  arc->SetIDs(7, 7);
  Chords chords(4);
  ASSERT_EQ(arc->Densify(4, 0, &chords.count, chords.lines.data()), S_OK);
  ASSERT_EQ(chords.count, 4);
  for (LONG i = 0; i < 4; ++i) {
    const WKSPoint a = FromOf(chords[i]);
    EXPECT_NEAR(a.X, 2 * std::cos(i * c_Pi / 4), 1e-14);
    EXPECT_NEAR(a.Y, 2 * std::sin(i * c_Pi / 4), 1e-14);
    EXPECT_DOUBLE_EQ(End(chords[i], true).z, 10.0 * i);
    EXPECT_DOUBLE_EQ(End(chords[i], false).z, 10.0 * (i + 1));
    EXPECT_EQ(End(chords[i], true).id, i == 0 ? 7 : 0);
    EXPECT_EQ(End(chords[i], false).id, i == 3 ? 7 : 0);
  }
}

// Chords no longer than 2 sqrt 2 tolerances are merged into fewer, longer ones, at least one.
TEST(ArcDensify, ChordsShorterThanTheGridAllowsAreMerged) {
  XYTolerance tolerance(0.01);
  HeldArc arc({0, 0}, 1, 0, 0.5);
  Chords chords(1000);
  ASSERT_EQ(arc->Densify(1000, 1e-9, &chords.count, chords.lines.data()), S_OK);
  EXPECT_EQ(chords.count, static_cast<LONG>(std::floor(0.5 / (2 * std::asin(0.5 * 0.028284271247461903)))));
  for (LONG i = 0; i < chords.count; ++i) EXPECT_GT(Distance(FromOf(chords[i]), ToOf(chords[i])), 0.028);
  HeldArc tiny({0, 0}, 0.005, 0, 1);
  Chords one(10);
  ASSERT_EQ(tiny->Densify(10, 1e-6, &one.count, one.lines.data()), S_OK);
  EXPECT_EQ(one.count, 1);
}

// Counts are decided in doubles: beyond the piece limit, or from a deviation that is not a
// number, nothing is made and nothing written.
TEST(ArcDensify, RefusedCountsMakeNothing) {
  HeldArc arc({0, 0}, 1e9, 0, 2 * c_Pi), empty(new Arc(static_cast<ISpatialReference*>(nullptr)));
  struct Case {
    Arc* arc;
    LONG capacity;
    double deviation;
    HRESULT hr;
  } cases[] = {
      {arc.arc, 0, 1, VX_E_BAD_VALUE},
      {arc.arc, 4, -1, VX_E_BAD_VALUE},
      {arc.arc, 4, std::nan(""), VX_E_BAD_VALUE},
      {arc.arc, Line::c_MaxPieces + 1, 0, VX_E_BAD_VALUE},
      {arc.arc, 0x7FFFFFFF, 1e-6, VX_E_BAD_VALUE},
      {empty.arc, 4, 1, VX_E_EMPTY},
  };
  for (const Case& c : cases) {
    ILine* none = nullptr;
    LONG count = -1;
    EXPECT_EQ(c.arc->Densify(c.capacity, c.deviation, &count, &none), c.hr) << c.capacity << " " << c.deviation;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none, nullptr);
  }
  LONG count = 0;
  EXPECT_EQ(arc->Densify(4, 1, &count, nullptr), E_POINTER);
}

// GEOS measures the chords' distance from a fine sampling of the arc: within the deviation.
TEST(ArcDensify, ChordsLieWithinTheDeviationForGEOS) {
  const vxtest::Context h;
  const WKSPoint center{100, 50};
  const double r = 40, d = 0.05;
  HeldArc arc(center, r, -1, -4);
  Chords chords(1000);
  ASSERT_EQ(arc->Densify(1000, d, &chords.count, chords.lines.data()), S_OK);
  std::vector<WKSPoint> dense;
  for (LONG i = 0; i < chords.count; ++i) dense.push_back(FromOf(chords[i]));
  dense.push_back(ToOf(chords[chords.count - 1]));
  const unsigned fine = 20000;
  std::vector<WKSPoint> sampled;
  for (unsigned i = 0; i <= fine; ++i) {
    const double a = -1 - 4.0 * i / fine;
    sampled.push_back({center.X + r * std::cos(a), center.Y + r * std::sin(a)});
  }
  const vxtest::Geom g1(h, vxtest::LineString(h, dense));
  const vxtest::Geom g2(h, vxtest::LineString(h, sampled));
  double hausdorff = -1;
  ASSERT_EQ(GEOSHausdorffDistance_r(h, g1, g2, &hausdorff), 1);
  EXPECT_LE(hausdorff, d);
  EXPECT_GT(hausdorff, d / 4);  // no needless chords either
}

// ---- SplitAtDistance ----------------------------------------------------------------------

TEST(ArcDensify, SplitAtDistanceCutsOnTheCircleAndInterpolatesValues) {
  HeldArc arc({1, 1}, 2, 0, c_Pi);
  arc->put_AttributeAwareness(kovaAttrM);
  arc->SetMs(0, 100);
  struct Case {
    double distance;
    VARIANT_BOOL asRatio;
    double ratio;
  } cases[] = {{0.25, VARIANT_TRUE, 0.25}, {c_Pi, VARIANT_FALSE, 0.5}, {-3, VARIANT_FALSE, 0}, {7, VARIANT_TRUE, 1},
               {1e-11, VARIANT_TRUE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ISegment *a = nullptr, *b = nullptr;
    ASSERT_EQ(arc->SplitAtDistance(c.distance, c.asRatio, &a, &b), S_OK);
    ArcImpl &first = AsArc(a)->Value(), &second = AsArc(b)->Value();
    const WKSPoint cut{1 + 2 * std::cos(c.ratio * c_Pi), 1 + 2 * std::sin(c.ratio * c_Pi)};
    EXPECT_NEAR(first.m_to.X, cut.X, 1e-14);
    EXPECT_NEAR(first.m_to.Y, cut.Y, 1e-14);
    EXPECT_TRUE(ArcImpl::SamePoint(first.m_to, second.m_from));
    EXPECT_TRUE(ArcImpl::SamePoint(first.m_from, arc.v().m_from));
    EXPECT_TRUE(ArcImpl::SamePoint(second.m_to, arc.v().m_to));
    EXPECT_NEAR(first.Length(), c.ratio * 2 * c_Pi, 1e-12);
    EXPECT_NEAR(second.Length(), (1 - c.ratio) * 2 * c_Pi, 1e-12);
    EXPECT_DOUBLE_EQ(End(a, false).m, 100 * c.ratio);
    EXPECT_DOUBLE_EQ(End(b, true).m, 100 * c.ratio);
    EXPECT_DOUBLE_EQ(End(b, false).m, 100);
    a->Release();
    b->Release();
  }
}

// A full circle cut in half gives two half circles; a point arc cuts its angles.
TEST(ArcDensify, SplitAtDistanceOfCircleAndPointArc) {
  HeldArc circle({0, 0}, 1, c_Pi / 2, -2 * c_Pi);
  ISegment *a = nullptr, *b = nullptr;
  ASSERT_EQ(circle->SplitAtDistance(0.5, VARIANT_TRUE, &a, &b), S_OK);
  for (ISegment* s : {a, b}) {
    ArcImpl& v = AsArc(s)->Value();
    v.UpdateAngles();
    EXPECT_NEAR(v.m_centralAngle, -c_Pi, 1e-12);
  }
  EXPECT_NEAR(AsArc(a)->Value().m_to.Y, -1, 1e-15);
  a->Release();
  b->Release();

  HeldArc point(PointArc({5, 5}, 0.5, 2));
  ASSERT_EQ(point->SplitAtDistance(0.25, VARIANT_TRUE, &a, &b), S_OK);
  EXPECT_TRUE(AsArc(a)->Value().IsPoint());
  EXPECT_DOUBLE_EQ(AsArc(a)->Value().m_centralAngle, 0.5);
  EXPECT_DOUBLE_EQ(AsArc(b)->Value().m_fromAngle, 1.0);
  EXPECT_DOUBLE_EQ(AsArc(b)->Value().m_centralAngle, 1.5);
  a->Release();
  b->Release();
}

TEST(ArcDensify, SplitAtDistanceRefusals) {
  XYTolerance tolerance(0.1);
  HeldArc shortArc({0, 0}, 1, 0, 0.05), empty(new Arc(static_cast<ISpatialReference*>(nullptr)));
  ISegment *a = nullptr, *b = nullptr;
  EXPECT_EQ(shortArc->SplitAtDistance(0.01, VARIANT_FALSE, &a, &b), VX_E_BAD_VALUE);
  EXPECT_EQ(shortArc->SplitAtDistance(std::nan(""), VARIANT_TRUE, &a, &b), VX_E_BAD_VALUE);
  EXPECT_EQ(empty->SplitAtDistance(0.5, VARIANT_TRUE, &a, &b), VX_E_EMPTY);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(shortArc->SplitAtDistance(0.5, VARIANT_TRUE, &a, nullptr), E_POINTER);
}

// ---- SplitDivideLength --------------------------------------------------------------------

TEST(ArcDensify, SplitDivideLengthCutsAtOffsetAndSteps) {
  struct Case {
    const char* name;
    double sweep, offset, length;
    VARIANT_BOOL asRatio;
    std::vector<double> cuts;  // ratios, the ends included
  } cases[] = {
      {"ratios", 2, 0, 0.3, VARIANT_TRUE, {0, 0.3, 0.6, 0.9, 1}},
      {"distances with an offset", -2, 1, 3, VARIANT_FALSE, {0, 0.125, 0.5, 0.875, 1}},
      // A major circle's first piece turns more than a half: it must not come out collapsed.
      {"major pieces", 2 * c_Pi, 0.7, 0.9, VARIANT_TRUE, {0, 0.7, 1}},
      {"one step covers it", 2, 0, 1, VARIANT_TRUE, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldArc arc({0, 0}, 4, 0.5, c.sweep);
    arc->put_AttributeAwareness(kovaAttrZ);
    arc->SetZs(10, 20);
    Pieces pieces(10);
    ASSERT_EQ(arc->SplitDivideLength(c.offset, c.length, c.asRatio, &pieces.count, pieces.s.data()), S_OK);
    ASSERT_EQ(pieces.count, static_cast<LONG>(c.cuts.size() - 1));
    for (LONG i = 0; i < pieces.count; ++i) {
      ArcImpl& v = AsArc(pieces.s[i])->Value();
      EXPECT_NEAR(v.Length(), (c.cuts[i + 1] - c.cuts[i]) * 4 * std::fabs(c.sweep), 1e-12) << i;
      EXPECT_EQ(v.IsCCW(), c.sweep > 0);
      EXPECT_NEAR(End(pieces.s[i], true).z, 10 + 10 * c.cuts[i], 1e-12);
      EXPECT_NEAR(End(pieces.s[i], false).z, 10 + 10 * c.cuts[i + 1], 1e-12);
    }
  }
}

TEST(ArcDensify, SplitDivideLengthRefusals) {
  HeldArc arc({0, 0}, 1, 0, 1);
  Pieces pieces(1);
  EXPECT_EQ(arc->SplitDivideLength(0, 0, VARIANT_TRUE, &pieces.count, pieces.s.data()), VX_E_BAD_VALUE);
  EXPECT_EQ(arc->SplitDivideLength(0, std::nan(""), VARIANT_TRUE, &pieces.count, pieces.s.data()), VX_E_BAD_VALUE);
  // Four million pieces are counted, not made.
  EXPECT_EQ(arc->SplitDivideLength(0, 2.5e-7, VARIANT_TRUE, &pieces.count, pieces.s.data()), VX_E_BAD_VALUE);
  EXPECT_EQ(pieces.count, 0);
  EXPECT_EQ(pieces.s[0], nullptr);
  // Not longer than the tolerance: the arc itself, once.
  XYTolerance tolerance(2);
  ASSERT_EQ(arc->SplitDivideLength(0, 0.1, VARIANT_TRUE, &pieces.count, pieces.s.data()), S_OK);
  ASSERT_EQ(pieces.count, 1);
  EXPECT_DOUBLE_EQ(AsArc(pieces.s[0])->Value().Length(), 1);
}

// Whichever allocation fails (the tolerance scope of an attribute-aware arc among them), the
// cuts answer E_OUTOFMEMORY with a record and hand out nothing, or succeed: no exception
// leaves the entry and the arc stays as it was.
TEST(ArcDensify, AllocationFailuresOfTheCutsHandOutNothing) {
  using Call = HRESULT (*)(Arc*, LONG*, ISegment**);
  const struct {
    const char* name;
    double tolerance;  // in force for the call; 0: none
    Call call;
  } calls[] = {
      {"SplitDivideLength", 0,
       [](Arc* a, LONG* n, ISegment** out) { return a->SplitDivideLength(0, 0.3, VARIANT_TRUE, n, out); }},
      {"SplitDivideLength, too short to cut", 10,
       [](Arc* a, LONG* n, ISegment** out) { return a->SplitDivideLength(0, 0.3, VARIANT_TRUE, n, out); }},
      {"SplitAtDistance", 0,
       [](Arc* a, LONG*, ISegment** out) { return a->SplitAtDistance(0.4, VARIANT_TRUE, out, out + 1); }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    std::unique_ptr<XYTolerance> tolerance;
    if (call.tolerance > 0) tolerance = std::make_unique<XYTolerance>(call.tolerance);
    vxtest::ExpectFailedAllocationsHandOutNothing(
        [] {
          auto arc = std::make_unique<HeldArc>(WKSPoint{1, 2}, 3, 0.5, 2);
          (*arc)->put_AttributeAwareness(kovaAttrZ);
          (*arc)->SetZs(10, 20);
          return arc;
        },
        [&](HeldArc& arc, LONG* count, IUnknown** out) {
          return call.call(arc.arc, count, reinterpret_cast<ISegment**>(out));
        },
        [](HeldArc& arc) {
          EXPECT_DOUBLE_EQ(arc.v().m_radius, 3);
          EXPECT_DOUBLE_EQ(arc.v().m_centralAngle, 2);
        });
  }
}

// ---- GetSubcurve --------------------------------------------------------------------------

struct Subcurve {
  ICurve* c = nullptr;
  ~Subcurve() {
    if (c) c->Release();
  }
  Arc* arc() const { return static_cast<Arc*>(static_cast<ICurve3*>(c)); }
  ArcImpl& v() const { return arc()->Value(); }
};

TEST(ArcDensify, GetSubcurveBetweenDistances) {
  struct Case {
    const char* name;
    double sweep, d1, d2;
    VARIANT_BOOL asRatio;
    double r1, r2;  // the expected ratios, in the subcurve's direction
  } cases[] = {
      {"forward", 1, 2, 5, VARIANT_FALSE, 0.2, 0.5},
      {"swapped gives it reversed", 1, 5, 2, VARIANT_FALSE, 0.5, 0.2},
      {"clockwise by ratio", -1.5, 0.25, 0.75, VARIANT_TRUE, 0.25, 0.75},
      {"clamped to the arc", 1, -3, 40, VARIANT_FALSE, 0, 1},
      {"a whole circle", 2 * c_Pi, 0, 1, VARIANT_TRUE, 0, 1},
      {"nothing of it", -1, 0.5, 0.5, VARIANT_TRUE, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WKSPoint center{-2, 3};
    HeldArc arc(center, 10, 0.25, c.sweep);
    arc->put_AttributeAwareness(kovaAttrZ);
    arc->SetZs(0, 1);
    Subcurve s;
    ASSERT_EQ(arc->GetSubcurve(c.d1, c.d2, c.asRatio, &s.c), S_OK);
    const WKSPoint a = ArcImpl::OnCircle(center, 10, 0.25 + c.r1 * c.sweep);
    const WKSPoint b = ArcImpl::OnCircle(center, 10, 0.25 + c.r2 * c.sweep);
    EXPECT_NEAR(Distance(s.v().m_from, a), 0, 1e-12);
    EXPECT_NEAR(Distance(s.v().m_to, b), 0, 1e-12);
    EXPECT_NEAR(s.v().Length(), std::fabs(c.r2 - c.r1) * 10 * std::fabs(c.sweep), 1e-12);
    EXPECT_EQ(s.v().IsCCW(), (c.sweep > 0) == (c.r2 >= c.r1));
    EXPECT_NEAR(End(s.arc()->AsSegment(), true).z, c.r1, 1e-12);
    EXPECT_NEAR(End(s.arc()->AsSegment(), false).z, c.r2, 1e-12);
  }
}

// Ends within the tolerance of the arc's ends are those ends, exactly; the interior point kept
// lies on the subcurve.
TEST(ArcDensify, GetSubcurveSnapsToTheEndsAndKeepsAnInteriorPoint) {
  XYTolerance tolerance(1e-3);
  HeldArc arc({0, 0}, 5, 0.1, 2);
  arc.v().m_interior = ArcImpl::OnCircle({0, 0}, 5, 1.1);
  arc.v().m_flags |= ArcImpl::FlagInterior;
  Subcurve whole, head;
  ASSERT_EQ(arc->GetSubcurve(1e-5, 10 - 1e-5, VARIANT_FALSE, &whole.c), S_OK);
  EXPECT_TRUE(ArcImpl::SamePoint(whole.v().m_from, arc.v().m_from));
  EXPECT_TRUE(ArcImpl::SamePoint(whole.v().m_to, arc.v().m_to));
  EXPECT_TRUE(ArcImpl::SamePoint(whole.v().m_interior, arc.v().m_interior));
  ASSERT_EQ(arc->GetSubcurve(0, 0.25, VARIANT_TRUE, &head.c), S_OK);
  ASSERT_TRUE(head.v().m_flags & ArcImpl::FlagInterior);
  EXPECT_NEAR(Distance(head.v().m_interior, ArcImpl::OnCircle({0, 0}, 5, 0.35)), 0, 1e-12);
}

TEST(ArcDensify, GetSubcurveOfLinePointAndEmptyArcs) {
  HeldArc line(new Arc(WKSPoint{NAN, NAN}, WKSPoint{0, 0}, WKSPoint{10, 0}, true, nullptr));
  Subcurve l, p, e;
  ASSERT_EQ(line->GetSubcurve(2, 4, VARIANT_FALSE, &l.c), S_OK);
  EXPECT_TRUE(l.v().IsLine());
  EXPECT_DOUBLE_EQ(l.v().m_from.X, 2);
  EXPECT_DOUBLE_EQ(l.v().m_to.X, 4);
  HeldArc point(PointArc({1, 1}, 0, 2));
  ASSERT_EQ(point->GetSubcurve(0, 3, VARIANT_FALSE, &p.c), S_OK);
  EXPECT_TRUE(p.v().IsPoint());
  EXPECT_DOUBLE_EQ(p.v().m_centralAngle, 2);
  HeldArc empty(new Arc(static_cast<ISpatialReference*>(nullptr)));
  EXPECT_EQ(empty->GetSubcurve(0, 1, VARIANT_TRUE, &e.c), VX_E_EMPTY);
  EXPECT_EQ(e.c, nullptr);
  EXPECT_EQ(line->GetSubcurve(std::nan(""), 1, VARIANT_TRUE, &e.c), VX_E_BAD_VALUE);
  EXPECT_EQ(line->GetSubcurve(0, 1, VARIANT_TRUE, nullptr), E_POINTER);
}

// ---- SplitYMonotonicEx ----------------------------------------------------------------------

// Half and full circles of both orientations: the pieces in the documented order, each running
// left to right after its turn, together the whole arc.
TEST(ArcDensify, SplitYMonotonicPiecesRunLeftToRight) {
  struct Case {
    const char* name;
    double fromAngle, sweep;
    std::vector<WKSPoint> ends;  // each piece's from and to as cut, before it is turned
    std::vector<VARIANT_BOOL> reversed;
  } cases[] = {
      {"ccw half through the left", c_Pi / 2, c_Pi, {{0, 1}, {-1, 0}, {-1, 0}, {0, -1}}, {VARIANT_TRUE, VARIANT_FALSE}},
      {"cw half through the right", c_Pi / 2, -c_Pi, {{0, 1}, {1, 0}, {1, 0}, {0, -1}}, {VARIANT_FALSE, VARIANT_TRUE}},
      {"ccw circle from the top",
       c_Pi / 2,
       2 * c_Pi,
       {{0, 1}, {-1, 0}, {1, 0}, {0, 1}, {-1, 0}, {1, 0}},
       {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE}},
      {"cw circle from the top",
       c_Pi / 2,
       -2 * c_Pi,
       {{0, 1}, {1, 0}, {-1, 0}, {0, 1}, {1, 0}, {-1, 0}},
       {VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldArc arc({0, 0}, 1, c.fromAngle, c.sweep);
    arc->put_AttributeAwareness(kovaAttrM);
    arc->SetMs(0, 1);
    ITopologicalSegment* pieces[3] = {};
    ITopologicalSegment2* parents[3] = {};
    VARIANT_BOOL reversed[3] = {7, 7, 7};
    LONG count = 0;
    ASSERT_EQ(arc->SplitYMonotonicEx(&count, pieces, reversed, parents), S_OK);
    ASSERT_EQ(count, static_cast<LONG>(c.reversed.size()));
    double total = 0;
    for (LONG i = 0; i < count; ++i) {
      ArcImpl& v = AsArc(pieces[i])->Value();
      EXPECT_EQ(reversed[i], c.reversed[i]) << i;
      EXPECT_LE(v.m_from.X, v.m_to.X) << i;
      const WKSPoint from = reversed[i] ? v.m_to : v.m_from, to = reversed[i] ? v.m_from : v.m_to;
      EXPECT_NEAR(Distance(from, c.ends[2 * i]), 0, 1e-15) << i;
      EXPECT_NEAR(Distance(to, c.ends[2 * i + 1]), 0, 1e-15) << i;
      EXPECT_EQ(parents[i], static_cast<ITopologicalSegment2*>(arc.arc));
      total += v.Length();
      // Values follow the piece: the cut ends take the ratios of the cut.
      _kovaPointAttributes f = End(pieces[i], true), t = End(pieces[i], false);
      EXPECT_LE(reversed[i] ? t.m : f.m, reversed[i] ? f.m : t.m);
      pieces[i]->Release();
      parents[i]->Release();
    }
    EXPECT_NEAR(total, std::fabs(c.sweep), 1e-12);
  }
}

// Nothing to cut: the arc itself, turned in place when it runs right to left.
TEST(ArcDensify, SplitYMonotonicWithoutCutsTurnsTheArcItself) {
  struct Case {
    double fromAngle, sweep;
    VARIANT_BOOL reversed;
  } cases[] = {{0, c_Pi, VARIANT_TRUE}, {c_Pi, -c_Pi, VARIANT_FALSE}, {-2, 1, VARIANT_FALSE}};
  for (const Case& c : cases) {
    HeldArc arc({0, 0}, 1, c.fromAngle, c.sweep);
    arc->put_AttributeAwareness(kovaAttrZ);
    arc->SetZs(1, 2);
    const WKSPoint from = arc.v().m_from;
    ITopologicalSegment* piece = nullptr;
    ITopologicalSegment2* parent = reinterpret_cast<ITopologicalSegment2*>(1);
    VARIANT_BOOL reversed = 7;
    LONG count = 0;
    ASSERT_EQ(arc->SplitYMonotonicEx(&count, &piece, &reversed, &parent), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(piece, static_cast<ITopologicalSegment*>(arc.arc));
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(reversed, c.reversed);
    EXPECT_TRUE(ArcImpl::SamePoint(reversed ? arc.v().m_to : arc.v().m_from, from));
    EXPECT_EQ(End(arc->AsSegment(), true).z, reversed ? 2 : 1);
    piece->Release();
  }
}

}  // namespace
