// The line in space against closed forms: its 3D length, points at distances and ratios with
// and without extension, subcurves, nearest points on and off the ends, pieces and the
// refusal of huge counts, the deviation from a chord; and the Z requirement with the
// interface each refusal names.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "unit/geometry/segments/Held.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"
#include "vexa/platform/oleauto.h"

using KOVA::Line;

namespace {

const double c_NaN = std::nan("");

using L = vxtest::HeldLine;
using P = vxtest::HeldPoint;

// Gives a line Z values at its ends and the awareness.
void GiveZs(const L& l, double zf, double zt, LONG awareness = kovaAttrZ) {
  l->put_AttributeAwareness(awareness);
  l->SetZs(zf, zt);
}

// The line from (0, 0) with Z 0 to (3, 4) with Z 12: 3D length 13, planar length 5.
struct Line13 : L {
  explicit Line13(LONG awareness = kovaAttrZ) : L(0, 0, 3, 4) { GiveZs(*this, 0, 12, awareness); }
};

void GiveZ(const P& p, double z) {
  p.p->put_ZAware(VARIANT_TRUE);
  p.p->put_Z(z);
}

WKSPointZ Coords(IPoint* p) {
  WKSPointZ c{c_NaN, c_NaN, c_NaN};
  p->QueryCoords(&c.X, &c.Y);
  p->get_Z(&c.Z);
  return c;
}

double MOf(IPoint* p) {
  double m = c_NaN;
  p->get_M(&m);
  return m;
}

// The ends of a line in space and its awareness.
struct Ends {
  WKSPointZ from, to;
  LONG awareness;
};
Ends EndsOf(IUnknown* line) {
  ILine2* l = nullptr;
  ISegmentZ* z = nullptr;
  IAttributeAwareness* a = nullptr;
  line->QueryInterface(IID_ILine2, reinterpret_cast<void**>(&l));
  line->QueryInterface(IID_ISegmentZ, reinterpret_cast<void**>(&z));
  line->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&a));
  WKSPoint f{}, t{};
  Ends e{};
  l->QueryWKSCoords(&f, &t);
  z->GetZs(&e.from.Z, &e.to.Z);
  a->get_AttributeAwareness(&e.awareness);
  e.from.X = f.X, e.from.Y = f.Y, e.to.X = t.X, e.to.Y = t.Y;
  l->Release();
  z->Release();
  a->Release();
  return e;
}

void ExpectPointZ(const WKSPointZ& got, const WKSPointZ& want) {
  EXPECT_NEAR(got.X, want.X, 1e-12);
  EXPECT_NEAR(got.Y, want.Y, 1e-12);
  EXPECT_NEAR(got.Z, want.Z, 1e-12);
}

// The interface the thread's error record names; GUID_NULL without a record. Takes it.
GUID RecordInterface() {
  IErrorInfo* info = nullptr;
  GUID iid = GUID_NULL;
  if (GetErrorInfo(0, &info) != S_OK || !info) return iid;
  info->GetGUID(&iid);
  info->Release();
  return iid;
}

TEST(Line3D, LengthInSpace) {
  struct Case {
    WKSPointZ a, b;
    double length;
  } const cases[] = {
      {{0, 0, 0}, {3, 4, 12}, 13},
      {{2, 3, 1}, {5, 7, 1}, 5},     // level: the planar length
      {{1, 1, 0}, {1, 1, -7}, 7},    // upright: no planar length at all
      {{1, 1, 5}, {1, 1, 5}, 0},     // one point in space
      {{-1e300, 0, 0}, {1e300, 0, 0}, 2e300},  // no overflow on the way
  };
  for (const Case& c : cases) {
    L l(c.a.X, c.a.Y, c.b.X, c.b.Y);
    GiveZs(l, c.a.Z, c.b.Z);
    double length = c_NaN;
    ASSERT_EQ(l->get_Length3D(&length), S_OK);
    EXPECT_DOUBLE_EQ(length, c.length);
  }
  Line13 l;
  double planar = 0;
  l->get_Length(&planar);
  EXPECT_DOUBLE_EQ(planar, 5);
  EXPECT_EQ(l->get_Length3D(nullptr), E_POINTER);
}

TEST(Line3D, PointsAtDistancesAndRatios) {
  struct Case {
    kovaSegmentExtension extension;
    double value;
    bool asRatio;
    WKSPointZ point;
  } const cases[] = {
      {kovaNoExtension, 0.5, true, {1.5, 2, 6}},
      {kovaNoExtension, 6.5, false, {1.5, 2, 6}},  // a distance in space, not in the plane
      {kovaNoExtension, 0, false, {0, 0, 0}},
      {kovaNoExtension, 13, false, {3, 4, 12}},
      {kovaNoExtension, 26, false, {3, 4, 12}},  // held at the ends without extension
      {kovaNoExtension, -13, false, {0, 0, 0}},
      {kovaNoExtension, 2, true, {3, 4, 12}},
      {kovaExtendTangentAtTo, 26, false, {6, 8, 24}},
      {kovaExtendEmbeddedAtTo, 2, true, {6, 8, 24}},
      {kovaExtendTangentAtFrom, -13, false, {-3, -4, -12}},
      {kovaExtendEmbeddedAtFrom, -1, true, {-3, -4, -12}},
      {kovaExtendTangentAtFrom, 26, false, {3, 4, 12}},  // extended the other way only
  };
  Line13 l(kovaAttrZ | kovaAttrM);
  l->SetMs(0, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    P out;
    ASSERT_EQ(l->QueryPoint3D(c.extension, c.value, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, out.i()), S_OK);
    ExpectPointZ(Coords(out.i()), c.point);
  }
  // The other attributes are interpolated by the 3D position.
  P out;
  ASSERT_EQ(l->QueryPoint3D(kovaNoExtension, 6.5, VARIANT_FALSE, out.i()), S_OK);
  EXPECT_DOUBLE_EQ(MOf(out.i()), 6.5);
}

TEST(Line3D, SubcurvesInSpace) {
  struct Case {
    double from, to;
    bool asRatio;
    WKSPointZ a, b;
  } const cases[] = {
      {0, 6.5, false, {0, 0, 0}, {1.5, 2, 6}},
      {0.25, 0.75, true, {0.75, 1, 3}, {2.25, 3, 9}},
      {-5, 100, false, {0, 0, 0}, {3, 4, 12}},  // held within the line
      {13, 0, false, {3, 4, 12}, {0, 0, 0}},    // reversed
  };
  Line13 l(kovaAttrZ | kovaAttrM);
  l->SetMs(0, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ICurve3D* part = nullptr;
    ASSERT_EQ(l->GetSubcurve3D(c.from, c.to, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE, &part), S_OK);
    Ends e = EndsOf(part);
    ExpectPointZ(e.from, c.a);
    ExpectPointZ(e.to, c.b);
    EXPECT_EQ(e.awareness, kovaAttrZ | kovaAttrM);
    part->Release();
  }
  ICurve3D* part = nullptr;
  ASSERT_EQ(l->GetSubcurve3D(0, 6.5, VARIANT_FALSE, &part), S_OK);
  double m = c_NaN;
  ISegmentM* ms = nullptr;
  part->QueryInterface(IID_ISegmentM, reinterpret_cast<void**>(&ms));
  double m0 = c_NaN;
  ms->GetMs(&m0, &m);
  EXPECT_DOUBLE_EQ(m0, 0);
  EXPECT_DOUBLE_EQ(m, 6.5);
  ms->Release();
  part->Release();

  // A line with Z values it is not aware of still gives a subcurve that carries them.
  L unaware(0, 0, 3, 4);
  unaware->SetZs(0, 12);
  ASSERT_EQ(unaware->GetSubcurve3D(0.5, 1, VARIANT_TRUE, &part), S_OK);
  Ends e = EndsOf(part);
  EXPECT_EQ(e.awareness, kovaAttrZ);
  EXPECT_DOUBLE_EQ(e.from.Z, 6);
  part->Release();

  // The 3D length, not the planar one, is what must exceed the XY tolerance in force.
  struct ToleranceCase {
    double tolerance;
    WKSPointZ to;
  } const tolerances[] = {{6, {1.5, 2, 6}}, {20, {0, 0, 0}}};
  for (const ToleranceCase& c : tolerances) {
    SCOPED_TRACE(c.tolerance);
    FakeSpatialReference* sr = new FakeSpatialReference();
    sr->xyTolerance = c.tolerance;
    {
      KOVA::ToleranceScope scope(static_cast<ISpatialReference2*>(sr), true, 0);
      ASSERT_EQ(l->GetSubcurve3D(0, 6.5, VARIANT_FALSE, &part), S_OK);
    }
    sr->Release();
    e = EndsOf(part);
    ExpectPointZ(e.from, {0, 0, 0});
    ExpectPointZ(e.to, c.to);
    part->Release();
  }

  // A point in space measures 0: every distance is its from point, without a division by 0.
  L point(1, 1, 1, 1);
  GiveZs(point, 5, 5);
  ASSERT_EQ(point->GetSubcurve3D(0, 3, VARIANT_FALSE, &part), S_OK);
  e = EndsOf(part);
  ExpectPointZ(e.from, {1, 1, 5});
  ExpectPointZ(e.to, {1, 1, 5});
  part->Release();
}

TEST(Line3D, NearestPointsAndDistancesInSpace) {
  // From (0, 0, 13) the line is nearest at 12/13 of its length, 5 away; the from point is 13.
  struct Case {
    kovaSegmentExtension extension;
    WKSPointZ q;
    bool asRatio;
    WKSPointZ nearest;
    double along, from;
  } const cases[] = {
      {kovaNoExtension, {0, 0, 13}, false, {36.0 / 13, 48.0 / 13, 144.0 / 13}, 12, 5},
      {kovaNoExtension, {0, 0, 13}, true, {36.0 / 13, 48.0 / 13, 144.0 / 13}, 12.0 / 13, 5},
      {kovaNoExtension, {1.5, 2, 6}, false, {1.5, 2, 6}, 6.5, 0},
      {kovaNoExtension, {6, 8, 24}, false, {3, 4, 12}, 13, 13},
      {kovaNoExtension, {-3, -4, -12}, false, {0, 0, 0}, 0, 13},
      {kovaExtendTangentAtTo, {6, 8, 24}, false, {6, 8, 24}, 26, 0},
      {kovaExtendTangentAtFrom, {-3, -4, -12}, true, {-3, -4, -12}, -1, 0},
      {kovaExtendTangentAtFrom, {6, 8, 24}, false, {3, 4, 12}, 13, 13},
      // Below the to end in the plane, yet nearest to the from end in space.
      {kovaNoExtension, {3, 4, -100}, false, {0, 0, 0}, 0, std::sqrt(25.0 + 10000)},
  };
  Line13 l(kovaAttrZ | kovaAttrM);
  l->SetMs(0, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q.Z);
    P in(c.q.X, c.q.Y), out, nearest;
    GiveZ(in, c.q.Z);
    double along = c_NaN, from = c_NaN;
    VARIANT_BOOL ratio = c.asRatio ? VARIANT_TRUE : VARIANT_FALSE;
    ASSERT_EQ(l->QueryPointAndDistance3D(c.extension, in.i(), ratio, out.i(), &along, &from), S_OK);
    ExpectPointZ(Coords(out.i()), c.nearest);
    EXPECT_NEAR(along, c.along, 1e-12);
    EXPECT_NEAR(from, c.from, 1e-12);
    ASSERT_EQ(l->QueryNearestPoint3D(in.i(), c.extension, nearest.i()), S_OK);
    ExpectPointZ(Coords(nearest.i()), c.nearest);
    // M follows the position in space (13 along the line is M 13).
    double at = c.asRatio ? c.along * 13 : c.along;
    EXPECT_NEAR(MOf(nearest.i()), at, 1e-12);
    IPoint* made = nullptr;
    ASSERT_EQ(l->ReturnNearestPoint3D(in.i(), c.extension, &made), S_OK);
    ExpectPointZ(Coords(made), c.nearest);
    made->Release();
  }
  // Only the outputs asked for are written.
  P in(0, 0);
  GiveZ(in, 13);
  double from = c_NaN;
  ASSERT_EQ(l->QueryPointAndDistance3D(kovaNoExtension, in.i(), VARIANT_FALSE, nullptr, nullptr, &from), S_OK);
  EXPECT_DOUBLE_EQ(from, 5);
}

TEST(Line3D, WithoutZTheDistanceQueryAnswersNaNAndTheNearestPointRefuses) {
  Line13 l;
  P flat(0, 0), out;
  double along = 0, from = 0;
  // The distance query asks for no Z: the missing one makes its results NaN.
  ASSERT_EQ(l->QueryPointAndDistance3D(kovaNoExtension, flat.i(), VARIANT_FALSE, out.i(), &along, &from), S_OK);
  EXPECT_TRUE(std::isnan(along));
  EXPECT_TRUE(std::isnan(from));
  L planar(0, 0, 3, 4);
  P high(0, 0);
  GiveZ(high, 13);
  ASSERT_EQ(planar->QueryPointAndDistance3D(kovaNoExtension, high.i(), VARIANT_FALSE, out.i(), &along, &from), S_OK);
  EXPECT_TRUE(std::isnan(from));
  // A point without Z has no nearest point in space.
  P nearest(7, 7);
  EXPECT_EQ(l->QueryNearestPoint3D(flat.i(), kovaNoExtension, nearest.i()), VX_E_Z_RANGE_EMPTY);
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_IProximityOperator3D));
  VARIANT_BOOL empty = VARIANT_FALSE;
  nearest.i()->get_IsEmpty(&empty);
  EXPECT_TRUE(empty);
  IPoint* made = reinterpret_cast<IPoint*>(1);
  EXPECT_EQ(l->ReturnNearestPoint3D(flat.i(), kovaNoExtension, &made), VX_E_Z_RANGE_EMPTY);
  EXPECT_EQ(made, nullptr);
  // An empty point refuses its coordinates.
  P none;
  EXPECT_TRUE(FAILED(l->QueryNearestPoint3D(none.i(), kovaNoExtension, nearest.i())));
}

TEST(Line3D, ThePiecesOfDensifyInSpace) {
  Line13 l(kovaAttrZ | kovaAttrM);
  l->SetMs(0, 8);
  std::vector<ILine*> lines(4, nullptr);
  LONG count = 0;
  ASSERT_EQ(l->Densify3D(4, 0, &count, lines.data()), S_OK);
  ASSERT_EQ(count, 4);
  for (LONG i = 0; i < count; ++i) {
    Ends e = EndsOf(lines[i]);
    ExpectPointZ(e.from, {0.75 * i, 1.0 * i, 3.0 * i});
    ExpectPointZ(e.to, {0.75 * (i + 1), 1.0 * (i + 1), 3.0 * (i + 1)});
    EXPECT_EQ(e.awareness, kovaAttrZ | kovaAttrM);
    ISegmentM* ms = nullptr;
    lines[i]->QueryInterface(IID_ISegmentM, reinterpret_cast<void**>(&ms));
    double m0 = c_NaN, m1 = c_NaN;
    ms->GetMs(&m0, &m1);
    EXPECT_DOUBLE_EQ(m0, 2.0 * i);
    EXPECT_DOUBLE_EQ(m1, 2.0 * (i + 1));
    ms->Release();
    lines[i]->Release();
  }
  // No count or a negative one is one piece: the line itself in space.
  for (LONG n : {0, -5}) {
    ILine* one = nullptr;
    ASSERT_EQ(l->Densify3D(n, 0, &count, &one), S_OK);
    EXPECT_EQ(count, 1);
    Ends e = EndsOf(one);
    ExpectPointZ(e.to, {3, 4, 12});
    one->Release();
  }
  // A line with Z values it is not aware of: every piece carries them, aware of Z.
  L unaware(0, 0, 3, 4);
  unaware->SetZs(0, 12);
  ASSERT_EQ(unaware->Densify3D(2, 0, &count, lines.data()), S_OK);
  ASSERT_EQ(count, 2);
  for (LONG i = 0; i < count; ++i) {
    Ends e = EndsOf(lines[i]);
    EXPECT_EQ(e.awareness, kovaAttrZ);
    EXPECT_DOUBLE_EQ(e.from.Z, 6.0 * i);
    EXPECT_DOUBLE_EQ(e.to.Z, 6.0 * (i + 1));
    lines[i]->Release();
  }
}

TEST(Line3D, DensifyRefusesHugeCountsBeforeMakingAnything) {
  Line13 l;
  for (LONG n : {Line::c_MaxPieces + 1, LONG{INT_MAX}}) {
    ILine* untouched = reinterpret_cast<ILine*>(1);
    LONG count = -1;
    EXPECT_EQ(l->Densify3D(n, 0, &count, &untouched), VX_E_BAD_VALUE);
    EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_ISegmentZ2));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(untouched, reinterpret_cast<ILine*>(1));
  }
  ILine* none = nullptr;
  LONG count = 0;
  EXPECT_EQ(l->Densify3D(2, 0, nullptr, &none), E_POINTER);
  EXPECT_EQ(l->Densify3D(2, 0, &count, nullptr), E_POINTER);
}

TEST(Line3D, DeviationFromAChordInSpace) {
  struct Case {
    WKSPointZ a, b;
    double distance;
  } const cases[] = {
      {{0, 0, 5}, {10, 0, 5}, 5},     // above the from end
      {{-10, 0, 0}, {10, 0, 0}, 0},   // through it
      {{0, 3, 4}, {0, 3, 4}, 5},      // a chord of one point
      {{5, 0, 0}, {10, 0, 0}, 5},     // not extended: its nearest end
  };
  Line13 l;
  for (const Case& c : cases) {
    WKSPointZ a = c.a, b = c.b, farthest{c_NaN, c_NaN, c_NaN};
    double distance = c_NaN, ratio = c_NaN;
    ASSERT_EQ(l->MaxDistanceFromLine3D(&a, &b, 0, 0, 0, &distance, &ratio, &farthest), S_OK);
    EXPECT_DOUBLE_EQ(distance, c.distance);
    EXPECT_EQ(ratio, 0);
    ExpectPointZ(farthest, {0, 0, 0});
  }
  WKSPointZ a{0, 0, 0}, b{1, 0, 0};
  double distance = c_NaN;
  EXPECT_EQ(l->MaxDistanceFromLine3D(&a, nullptr, 0, 0, 0, &distance, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(l->MaxDistanceFromLine3D(&a, &b, 0, 0, 0, nullptr, nullptr, nullptr), E_POINTER);
  // An empty line with Z values deviates by nothing.
  L empty;
  double zs[2] = {0, 12};
  WKSPoint none{c_NaN, c_NaN};
  BYTE record[4] = {2, 0, 0, 0};
  ASSERT_EQ(empty->ImportFromKOVASegment(&none, &none, zs, nullptr, nullptr, 4, record, nullptr), S_OK);
  ASSERT_EQ(empty->MaxDistanceFromLine3D(&a, &b, 0, 0, 0, &distance, nullptr, nullptr), S_OK);
  EXPECT_EQ(distance, 0);
}

TEST(Line3D, ClosedNeverEvenAsOnePointInSpace) {
  L l(1, 1, 1, 1);
  GiveZs(l, 5, 5);
  VARIANT_BOOL closed = VARIANT_TRUE;
  EXPECT_EQ(l->get_IsClosed3D(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);
  EXPECT_EQ(l->get_IsClosed3D(nullptr), E_POINTER);
}

// Every operation that needs Z at both ends refuses a line with Z at one end only, naming
// its interface; outputs are left null, empty or NaN.
TEST(Line3D, ZAtOneEndOnlyIsRefusedOnTheOperationsInterface) {
  L l(0, 0, 3, 4);
  GiveZs(l, 0, c_NaN);
  P in(0, 0), out(9, 9);
  GiveZ(in, 1);
  WKSPointZ a{0, 0, 0}, b{1, 0, 0};
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    const IID* iid;
    bool emptiesOut = false;  // the output point is defined (empty) after the refusal
  };
  const std::vector<Case> cases = {
      {"Length3D",
       [&] {
         double length = 0;
         HRESULT hr = l->get_Length3D(&length);
         EXPECT_TRUE(std::isnan(length));
         return hr;
       },
       &IID_ICurve3D},
      {"QueryPoint3D", [&] { return l->QueryPoint3D(kovaNoExtension, 1, VARIANT_FALSE, out.i()); }, &IID_ICurve3D,
       true},
      {"GetSubcurve3D",
       [&] {
         ICurve3D* part = reinterpret_cast<ICurve3D*>(1);
         HRESULT hr = l->GetSubcurve3D(0, 1, VARIANT_TRUE, &part);
         EXPECT_EQ(part, nullptr);
         return hr;
       },
       &IID_ICurve3D},
      {"Densify3D",
       [&] {
         LONG count = -1;
         ILine* piece = nullptr;
         HRESULT hr = l->Densify3D(2, 0, &count, &piece);
         EXPECT_EQ(count, 0);
         return hr;
       },
       &IID_ISegmentZ2},
      {"MaxDistanceFromLine3D",
       [&] {
         double distance = 0;
         return l->MaxDistanceFromLine3D(&a, &b, 0, 0, 0, &distance, nullptr, nullptr);
       },
       &IID_ISegmentZ2},
      {"QueryNearestPoint3D", [&] { return l->QueryNearestPoint3D(in.i(), kovaNoExtension, out.i()); },
       &IID_IProximityOperator3D, true},
      {"ReturnNearestPoint3D",
       [&] {
         IPoint* made = reinterpret_cast<IPoint*>(1);
         HRESULT hr = l->ReturnNearestPoint3D(in.i(), kovaNoExtension, &made);
         EXPECT_EQ(made, nullptr);
         return hr;
       },
       &IID_IProximityOperator3D},
      {"ReturnDistance3D",
       [&] {
         double distance = 0;
         HRESULT hr = l->ReturnDistance3D(static_cast<IGeometry*>(l.s()), &distance);
         EXPECT_TRUE(std::isnan(distance));
         return hr;
       },
       &IID_IProximityOperator3D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.i()->PutCoords(9, 9);
    EXPECT_EQ(c.call(), VX_E_NOT_Z_AWARE);
    EXPECT_TRUE(IsEqualGUID(RecordInterface(), *c.iid));
    VARIANT_BOOL empty = VARIANT_FALSE;
    out.i()->get_IsEmpty(&empty);
    EXPECT_EQ(empty != 0, c.emptiesOut);
  }
}

TEST(Line3D, EmptyLinesAndTheirInterfaces) {
  // An empty line with Z values: emptiness is what is refused, on the interface the
  // operation belongs to; the out-pointer stays null.
  L l;
  double zs[2] = {0, 12};
  WKSPoint none{c_NaN, c_NaN};
  BYTE record[4] = {2, 0, 0, 0};
  ASSERT_EQ(l->ImportFromKOVASegment(&none, &none, zs, nullptr, nullptr, 4, record, nullptr), S_OK);
  double length = 0;
  EXPECT_EQ(l->get_Length3D(&length), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(length));
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_ICurve3D));
  ICurve3D* part = reinterpret_cast<ICurve3D*>(1);
  EXPECT_EQ(l->GetSubcurve3D(0, 1, VARIANT_TRUE, &part), VX_E_EMPTY);
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_ICurve));
  EXPECT_EQ(part, nullptr);
  P in(0, 0), out;
  GiveZ(in, 0);
  EXPECT_EQ(l->QueryNearestPoint3D(in.i(), kovaNoExtension, out.i()), VX_E_EMPTY);
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_IProximityOperator3D));
  double along = 0;
  EXPECT_EQ(l->QueryPointAndDistance3D(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, nullptr),
            VX_E_EMPTY);
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_ILine));
  EXPECT_TRUE(std::isnan(along));
  EXPECT_EQ(l->QueryPointAndDistance3D(kovaNoExtension, nullptr, VARIANT_FALSE, out.i(), &along, nullptr), E_POINTER);
}

TEST(Line3D, DistanceToAnotherGeometryWaitsForTheEnvironment) {
  Line13 l, other;
  double distance = 0;
  EXPECT_EQ(l->ReturnDistance3D(static_cast<IGeometry*>(other.s()), &distance), E_NOTIMPL);
  EXPECT_TRUE(IsEqualGUID(RecordInterface(), IID_IProximityOperator3D));
  EXPECT_TRUE(std::isnan(distance));
  EXPECT_EQ(l->ReturnDistance3D(nullptr, &distance), E_POINTER);
  EXPECT_EQ(l->ReturnDistance3D(static_cast<IGeometry*>(other.s()), nullptr), E_POINTER);
}

// A level line is the planar problem lifted: GEOS answers the plane, and a point h above or
// below the line's height is hypot(planar distance, h) from it, at the same position along.
TEST(Line3D, LevelLinesAgreeWithGEOSInThePlane) {
  const vxtest::Context h;
  std::mt19937 random(13);
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  for (int i = 0; i < 2000; ++i) {
    WKSPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    WKSPoint q{coordinate(random), coordinate(random)};
    double z = coordinate(random), rise = i % 2 ? coordinate(random) : 0;
    L l(a.X, a.Y, b.X, b.Y);
    GiveZs(l, z, z);
    P in(q.X, q.Y);
    GiveZ(in, z + rise);
    double along = 0, from = 0;
    ASSERT_EQ(l->QueryPointAndDistance3D(kovaNoExtension, in.i(), VARIANT_FALSE, nullptr, &along, &from), S_OK);

    const vxtest::Geom line(h, vxtest::LineString(h, std::vector<WKSPoint>{a, b}));
    const vxtest::Geom point(h, vxtest::Point(h, q.X, q.Y));
    double distance = 0, length = 0;
    ASSERT_EQ(GEOSDistance_r(h, line, point, &distance), 1);
    double projected = GEOSProject_r(h, line, point);
    GEOSLength_r(h, line, &length);

    double scale = 1e-9 * (1 + length);
    EXPECT_NEAR(from, std::hypot(distance, rise), scale) << i;
    EXPECT_NEAR(along, projected, scale) << i;
    double l3 = 0;
    l->get_Length3D(&l3);
    EXPECT_NEAR(l3, length, scale) << i;
  }
}

}  // namespace
