// The segment base's attribute rules, on lines: what the end records hold after each
// operation, how values interpolate along a segment under the thread's tolerances, and which
// pieces and points receive what.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"
#include "vexa/multipoint.h"

using KOVA::Line;
using KOVA::Point;

namespace {

const double c_NaN = std::nan("");

// A line held with its one reference.
struct L {
  // The constructor creates the line and the destructor gives back its reference through Release
  // rather than delete, because the object is reference counted. s(), a() and the arrow lend the
  // pointer without adding a reference, so nothing taken from them may be released by the test.
  Line* line;
  explicit L(double fx = 0, double fy = 0, double tx = 10, double ty = 0)
      : line(new Line(WKSPoint{fx, fy}, WKSPoint{tx, ty}, nullptr)) {}
  ~L() { line->Release(); }
  Line* operator->() { return line; }
  ISegment* s() { return static_cast<ITopologicalSegment2*>(line); }
  IAttributeAwareness* a() { return static_cast<IAttributeAwareness*>(line); }
};

// The counterpart of L for points: created with the struct and released when it goes out of scope,
// while i() lends the interface without adding a reference.
struct P {
  Point* p = new Point(static_cast<IUnknown*>(nullptr));
  ~P() { p->Release(); }
  IPoint* i() { return static_cast<IPoint*>(p); }
};

// The Z tolerance of a reference in force for the scope's life.
struct ZTolerance {
  FakeSpatialReference* sr = new FakeSpatialReference();
  KOVA::ToleranceScope* scope;
  explicit ZTolerance(double z) {
    // The tolerances must be set before the scope is built on the reference, so that they are in
    // place whenever the scope reads them.
    sr->zTolerance = z;
    sr->xyTolerance = 0.001;
    scope = new KOVA::ToleranceScope(static_cast<ISpatialReference2*>(sr), true, kovaAttrZ);
  }
  ~ZTolerance() {
    // The scope was built on the reference, so it ends first and the reference is released after
    // it.
    delete scope;
    sr->Release();
  }
};

double Value(L& l, kovaGeometryAttributes attribute, double at, VARIANT_BOOL asRatio = VARIANT_TRUE) {
  // The cases below expect both 0 and NaN as real results, so the start value is neither: a call
  // that succeeds without writing its output shows up as -999.
  double v = -999;
  EXPECT_EQ(l->GetVertexAttributeAtDistance(attribute, at, asRatio, &v), S_OK);
  return v;
}

// Exact comparison, except that two NaNs count as the same. With == alone, a case that expects NaN
// would fail even when the result is right.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(SegmentAttributes, EndRecordsAfterEachOperation) {
  {
    L l;  // values without awareness
    EXPECT_EQ(l->SetZs(1, 2), S_OK);
    double a = 0, b = 0;
    l->GetZs(&a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    VARIANT_BOOL aware = VARIANT_TRUE;
    // Storing values does not make the line aware: awareness is answered with S_FALSE, while the
    // defined mask below goes by the values and reports Z.
    EXPECT_EQ(l->get_VertexAttributeAware(kovaAttrZ, &aware), S_FALSE);
    LONG mask = 0;
    EXPECT_EQ(l->get_AttributeDefined(&mask), S_OK);
    EXPECT_EQ(mask, kovaAttrZ);
    EXPECT_EQ(l->SetZs(c_NaN, c_NaN), S_OK);
    EXPECT_EQ(l->Attributes(), nullptr) << "a record left bare is freed";
  }
  {
    L l;
    EXPECT_EQ(l->SetZs(c_NaN, c_NaN), S_OK);
    EXPECT_EQ(l->Attributes(), nullptr);
    // Bits that are not supported but lie within 255 are dropped quietly, leaving 208 (128 + 64 +
    // 16) on both ends. 256 is refused outright, and the awareness set before it stays.
    EXPECT_EQ(l->put_AttributeAwareness(255), S_OK);
    EXPECT_EQ(l->Attributes()->from.awareness, 208);
    EXPECT_EQ(l->Attributes()->to.awareness, 208);
    EXPECT_EQ(l->put_AttributeAwareness(256), E_INVALIDARG);
    EXPECT_EQ(l->Attributes()->from.awareness, 208);
  }
  {
    L l;
    l->put_AttributeAwareness(kovaAttrM);
    l->SetMs(3, 4);
    // Taking the awareness away does not free the record here, because it still holds the M values
    // 3 and 4. Only a record with neither awareness nor values goes.
    EXPECT_EQ(l->put_AttributeAwareness(0), S_OK);
    ASSERT_NE(l->Attributes(), nullptr);
    EXPECT_EQ(l->Attributes()->from.awareness, 0);
    EXPECT_EQ(l->Attributes()->to.m, 4);
  }
  {
    L l;
    l->put_AttributeAwareness(kovaAttrZ);
    l->SetZs(1, 2);
    // Dropping an attribute is the reverse of taking its awareness away: the values become NaN but
    // the line stays aware of Z.
    EXPECT_EQ(l->DropAttribute(kovaAttrZ), S_OK);
    double a = 0, b = 0;
    l->GetZs(&a, &b);
    EXPECT_TRUE(std::isnan(a) && std::isnan(b));
    EXPECT_EQ(l->Awareness(), kovaAttrZ);
  }
  {
    L l;
    l->SetMs(c_NaN, 5);
    // Both flags start at the opposite of what is expected, so an output that is left unwritten
    // fails the test. The ends are judged separately: NaN at the from end, 5 at the to end.
    VARIANT_BOOL f = VARIANT_TRUE, t = VARIANT_FALSE;
    EXPECT_EQ(l->HasVertexAttributes(kovaAttrM, &f, &t), S_OK);
    EXPECT_EQ(f, VARIANT_FALSE);
    EXPECT_EQ(t, VARIANT_TRUE);
    l->SetZs(1, 2);
    LONG simple = 0;
    EXPECT_EQ(l->get_AttributeSimple(&simple), S_OK);
    // M is left out because it has a value at one end only; Z has one at both. The line was never
    // made aware of either, so awareness plays no part in this mask.
    EXPECT_EQ(simple, kovaAttrZ);
  }
  {
    L l;
    _kovaPointAttributes f{c_NaN, c_NaN, 0, 192}, t{c_NaN, c_NaN, 0, 64};
    // The two records come in with different awareness, 192 (128 + 64) and 64. Both ends leave
    // with 64, the bit they have in common, so the ends of one segment agree.
    EXPECT_EQ(l->PutAttributes(VARIANT_FALSE, VARIANT_TRUE, &f, &t), S_OK);
    EXPECT_EQ(l->Attributes()->from.awareness, 64);
    EXPECT_EQ(l->Attributes()->to.awareness, 64);
  }
  {
    L l;
    l->SetIDs(3, -4);
    LONG a = 0, b = 0;
    l->GetIDs(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -4);
    // A double handed in as an ID saturates; NaN is no ID.
    l->PutVertexAttributes(kovaAttrPointID, -1e300, c_NaN);
    l->GetIDs(&a, &b);
    EXPECT_EQ(a, INT32_MIN);
    EXPECT_EQ(b, 0);
  }
  {
    L l;
    l->put_AttributeAwareness(kovaAttrZ);
    l->SetZs(1, 2);
    // The values change ends, so 1 and 2 read back as 2 and 1, while the awareness is untouched.
    l->ReverseOrientation();
    double a = 0, b = 0;
    l->GetZs(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(l->Awareness(), kovaAttrZ);
  }
}

TEST(SegmentAttributes, SynchronizeFillsWhatOnlyOneSideHas) {
  L first, next(10, 0, 20, 0);
  first->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  first->SetZs(1, 5);
  first->SetMs(1, c_NaN);
  next->SetZs(c_NaN, 9);
  next->SetMs(7, 8);
  // The two lines meet at (10, 0), so first's to end and next's from end are compared. Z is 5
  // against NaN and M is NaN against 7; each gap takes the other side's value, and both ends
  // finish with 5 and 7.
  EXPECT_EQ(first->SynchronizeEmptyAttributes(next.s()), S_OK);
  EXPECT_EQ(first->Attributes()->to.z, 5);
  EXPECT_EQ(first->Attributes()->to.m, 7);
  EXPECT_EQ(next->Attributes()->from.z, 5);
  EXPECT_EQ(next->Attributes()->from.m, 7);

  L unaware, other(10, 0, 20, 0);
  unaware->SetZs(1, 5);
  // Neither line is aware of Z here, so the 5 is not passed on and the other line does not even
  // get a record. The call still succeeds.
  EXPECT_EQ(unaware->SynchronizeEmptyAttributes(other.s()), S_OK);
  EXPECT_EQ(other->Attributes(), nullptr);
  EXPECT_EQ(unaware->SynchronizeEmptyAttributes(nullptr), E_POINTER);
}

TEST(SegmentAttributes, InterpolationAlongTheSegment) {
  struct Case {
    const char* name;
    std::function<void(L&)> setup;
    kovaGeometryAttributes attribute;
    double zTolerance;  // NaN: none in force
    double ratio;
    double expected;
  };
  // The values are captured by copy because the returned function runs after this lambda has
  // returned; captured by reference, they would be gone by then.
  auto z = [](double f, double t) { return [f, t](L& l) { l->SetZs(f, t); }; };
  auto ids = [](LONG f, LONG t) { return [f, t](L& l) { l->SetIDs(f, t); }; };
  // Without a tolerance the value is linear: 10 + 0.25 * 10 = 12.5, and ratios outside 0 to 1
  // extrapolate. Under tolerance 1, ratio 0.04 gives 10.4 and snaps to 10, ratio 0.97 gives 19.7
  // and snaps to 20, and 15 is too far from either end to move. With a from value only, ratio 0 is
  // the one place that has a value. Where there is no record, Z reads as NaN but an ID as 0.
  const Case cases[] = {
      {"quarter", z(10, 20), kovaAttrZ, c_NaN, 0.25, 12.5},
      {"within the tolerance of the from value", z(10, 20), kovaAttrZ, 1, 0.04, 10},
      {"within the tolerance of the to value", z(10, 20), kovaAttrZ, 1, 0.97, 20},
      {"outside any tolerance", z(10, 20), kovaAttrZ, 1, 0.5, 15},
      {"extrapolated beyond the to end", z(10, 20), kovaAttrZ, c_NaN, 1.5, 25},
      {"extrapolated before the from end", z(10, 20), kovaAttrZ, c_NaN, -1, 0},
      {"NaN ratio", z(10, 20), kovaAttrZ, c_NaN, c_NaN, c_NaN},
      {"only the from value, at the from end", z(10, c_NaN), kovaAttrZ, c_NaN, 0, 10},
      {"only the from value, inside", z(10, c_NaN), kovaAttrZ, c_NaN, 0.5, c_NaN},
      {"only the from value, at the to end", z(10, c_NaN), kovaAttrZ, c_NaN, 1, c_NaN},
      {"IDs, linearly", ids(7, 8), kovaAttrPointID, c_NaN, 0.5, 7.5},
      {"no record", [](L&) {}, kovaAttrZ, c_NaN, 0.5, c_NaN},
      {"no record, IDs", [](L&) {}, kovaAttrPointID, c_NaN, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh line, and its tolerance scope closes with the else block, so neither
    // values nor tolerances reach the next case.
    L l;
    c.setup(l);
    if (std::isnan(c.zTolerance)) {
      EXPECT_TRUE(Same(Value(l, c.attribute, c.ratio), c.expected));
    } else {
      ZTolerance tolerance(c.zTolerance);
      EXPECT_TRUE(Same(Value(l, c.attribute, c.ratio), c.expected));
    }
  }
  // A distance is a ratio of the length; a segment of no length uses ratio 0.
  L l(0, 0, 10, 0);
  l->SetZs(10, 20);
  // Distance 2.5 on a length of 10 is ratio 0.25, hence 10 + 0.25 * 10 = 12.5.
  EXPECT_EQ(Value(l, kovaAttrZ, 2.5, VARIANT_FALSE), 12.5);
  L point(1, 1, 1, 1);
  point->SetZs(10, 20);
  EXPECT_EQ(Value(point, kovaAttrZ, 3, VARIANT_FALSE), 10);
}

TEST(SegmentAttributes, IDsOfInterpolatedPoints) {
  struct Case {
    LONG from, to;
    double ratio;
    LONG expected;
  };
  // Unlike the raw value, which is 7.5 halfway between 7 and 8, a point gets a whole ID or none:
  // the common ID if both ends share it, an end's own ID exactly at that end, otherwise 0.
  const Case cases[] = {{7, 7, 0.5, 7}, {7, 8, 0.5, 0}, {7, 8, 0, 7}, {7, 8, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    L l;
    l->put_AttributeAwareness(kovaAttrPointID);
    l->SetIDs(c.from, c.to);
    P p;
    ASSERT_EQ(l->QueryPoint(kovaNoExtension, c.ratio, VARIANT_TRUE, p.i()), S_OK);
    LONG id = -1;
    p.i()->get_ID(&id);
    EXPECT_EQ(id, c.expected);
  }
}

TEST(SegmentAttributes, ValuesToPositions) {
  L l;
  l->SetZs(10, 20);
  double d = 0;
  // The inverse of interpolation: (15 - 10) / (20 - 10) = 0.5 as a ratio, and 0.5 * 10 = 5 as a
  // distance. A value without a position is still a success, reported as NaN.
  EXPECT_EQ(l->GetDistanceAtVertexAttribute(kovaAttrZ, 15, VARIANT_TRUE, &d), S_OK);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(l->GetDistanceAtVertexAttribute(kovaAttrZ, 15, VARIANT_FALSE, &d), S_OK);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(l->GetDistanceAtVertexAttribute(kovaAttrZ, c_NaN, VARIANT_FALSE, &d), S_OK);
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(l->GetDistanceAtVertexAttribute(kovaAttrZ, 25, VARIANT_TRUE, &d), S_OK);
  EXPECT_TRUE(std::isnan(d)) << "outside the values: no position";
  EXPECT_EQ(l->GetDistanceAtVertexAttribute(kovaAttrZ, 15, VARIANT_TRUE, nullptr), E_POINTER);

  L constant;
  constant->put_AttributeAwareness(kovaAttrM);
  constant->SetMs(5, 5);
  LONG where = -1;
  // For a constant M of 5 the answer is 2 when asked for 5, which both ends hold, and 0 when asked
  // for 6, which lies nowhere on the segment.
  EXPECT_EQ(constant->VertexAttributeOn(kovaAttrM, 5, &where), S_OK);
  EXPECT_EQ(where, 2);
  EXPECT_EQ(constant->VertexAttributeOn(kovaAttrM, 6, &where), S_OK);
  EXPECT_EQ(where, 0);
  // The pointers start as non-null garbage, so the nulls checked below must have been written by
  // the call. A constant value gives no single place to split, and that counts as success without
  // pieces.
  ISegment* from = reinterpret_cast<ISegment*>(1);
  ISegment* to = reinterpret_cast<ISegment*>(1);
  EXPECT_EQ(constant->SplitAtVertexAttribute(kovaAttrM, 5, &from, &to), S_OK);
  EXPECT_EQ(from, nullptr);
  EXPECT_EQ(to, nullptr);
  IPointCollection* points = nullptr;
  ASSERT_EQ(constant->GetPointsAtVertexAttribute(kovaAttrM, 5, 0, &points), S_OK);
  ASSERT_NE(points, nullptr);
  LONG count = 0;
  points->get_PointCount(&count);
  EXPECT_EQ(count, 2) << "a constant value lies at both ends";
  points->Release();

  L ramp;
  ramp->SetMs(0, 10);
  ISegment* part = reinterpret_cast<ISegment*>(1);
  EXPECT_EQ(ramp->GetSubSegmentBetweenVertexAttributes(kovaAttrM, 12, 15, &part), S_OK);
  EXPECT_EQ(part, nullptr);
  ramp->put_AttributeAwareness(kovaAttrM);
  // The range is clipped to the values present: -5 to 4 on a ramp from 0 to 10 becomes 0 to 4,
  // which on a length of 10 runs from X 0 to X 4. The range 12 to 15 above misses the ramp and
  // gives no piece.
  EXPECT_EQ(ramp->GetSubSegmentBetweenVertexAttributes(kovaAttrM, -5, 4, &part), S_OK);
  ASSERT_NE(part, nullptr);
  WKSPoint a{}, b{};
  part->QueryWKSFromPoint(&a);
  part->QueryWKSToPoint(&b);
  EXPECT_EQ(a.X, 0);
  EXPECT_DOUBLE_EQ(b.X, 4);
  part->Release();
  EXPECT_EQ(ramp->SplitAtVertexAttribute(kovaAttrM, 2.5, &from, &to), S_OK);
  ASSERT_TRUE(from && to);
  from->QueryWKSToPoint(&b);
  EXPECT_DOUBLE_EQ(b.X, 2.5);
  double m0 = 0, m1 = 0;
  // The second piece starts with the value it was split at and keeps the ramp's own value at its
  // far end.
  to->QueryVertexAttributes(kovaAttrM, &m0, &m1);
  EXPECT_DOUBLE_EQ(m0, 2.5);
  EXPECT_EQ(m1, 10);
  from->Release();
  to->Release();
  // With a lateral offset the points need the generic normal, which is still to come: the
  // caller gets the failure and no collection.
  points = reinterpret_cast<IPointCollection*>(1);
  EXPECT_TRUE(FAILED(ramp->GetPointsAtVertexAttribute(kovaAttrM, 5, 1, &points)));
  EXPECT_EQ(points, nullptr);
}

TEST(SegmentAttributes, PiecesOfASplitAndOfADivision) {
  L whole;
  whole->put_AttributeAwareness(kovaAttrZ | kovaAttrPointID);
  whole->SetZs(0, 30);
  whole->SetIDs(1, 1);
  // A split at the middle: the split point keeps the common ID.
  L a, b;
  // The receiving lines already exist and only take over attributes. Z at the middle is 0 + 0.5 *
  // 30 = 15, and the awareness of the whole reaches pieces that had none.
  whole->InterpolateAttributesForSplit(0.5, true, *a.line, *b.line);
  ASSERT_NE(a->Attributes(), nullptr);
  EXPECT_EQ(a->Attributes()->to.z, 15);
  EXPECT_EQ(a->Attributes()->to.id, 1);
  EXPECT_EQ(b->Attributes()->from.id, 1);
  EXPECT_EQ(b->Attributes()->to.z, 30);
  EXPECT_EQ(b->Awareness(), kovaAttrZ | kovaAttrPointID);

  // A division into three: the inner boundaries get ID 0, the outer ends the segment's own.
  L p0, p1, p2;
  ISegment* pieces[3] = {p0.s(), p1.s(), p2.s()};
  // Each piece covers a third, so the inner boundaries have Z 10 and 20. Their ID is 0 although
  // both ends of the whole share ID 1, which is where a division differs from the split above.
  whole->InterpolateAttributesForSplitDivide(0, 1.0 / 3, true, pieces, 3, false);
  EXPECT_EQ(p0->Attributes()->from.id, 1);
  EXPECT_EQ(p0->Attributes()->to.id, 0);
  EXPECT_EQ(p1->Attributes()->from.id, 0);
  EXPECT_DOUBLE_EQ(p1->Attributes()->from.z, 10);
  EXPECT_DOUBLE_EQ(p1->Attributes()->to.z, 20);
  EXPECT_EQ(p2->Attributes()->to.id, 1);
  EXPECT_EQ(p2->Attributes()->to.z, 30);
  EXPECT_EQ(p2->Awareness(), kovaAttrZ | kovaAttrPointID);
}

TEST(SegmentAttributes, OutputGeometriesAreCleanedFirst) {
  L l;
  l->put_AttributeAwareness(kovaAttrZ);
  FakeSpatialReference* sr = new FakeSpatialReference();
  l->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  P p;
  IAttributeAwareness* pa = nullptr;
  ASSERT_EQ(p.i()->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&pa)), S_OK);
  // The point starts out with the wrong awareness, with coordinates and with an M value, so that
  // cleaning has something to replace. Afterwards it carries the line's awareness and spatial
  // reference.
  pa->put_AttributeAwareness(kovaAttrM);
  p.i()->PutCoords(1, 1);
  p.i()->put_M(3);
  l->CleanGeometry(p.i());
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(p.i()->get_IsEmpty(&empty), S_OK);
  LONG mask = 0;
  pa->get_AttributeAwareness(&mask);
  EXPECT_EQ(mask, kovaAttrZ);
  ISpatialReference* held = nullptr;
  p.i()->get_SpatialReference(&held);
  // The expected pointer is cast by way of ISpatialReference2, the same path used when the
  // reference was handed in, because pointers to different bases of one object need not be equal.
  EXPECT_EQ(held, static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(sr)));
  if (held) held->Release();
  pa->Release();
  sr->Release();
}

TEST(SegmentAttributes, SegmentLevelEquality) {
  L a, b;
  a->put_AttributeAwareness(kovaAttrZ);
  a->put_AttributeAwareness(0);  // a record that is bare is freed; none is as good as bare
  EXPECT_TRUE(a->IsSegmentEqual(*b.line));
  a->put_AttributeAwareness(kovaAttrZ);
  b->put_AttributeAwareness(kovaAttrZ);
  a->SetZs(1, 2);
  b->SetZs(1.5, 2);
  // The from values 1 and 1.5 differ by 0.5: unequal when only exact values count, equal once a Z
  // tolerance of 1 is in force.
  EXPECT_FALSE(a->IsSegmentEqualTol(static_cast<IClone*>(b.line))) << "no Z tolerance: exact values only";
  {
    ZTolerance tolerance(1);
    EXPECT_TRUE(a->IsSegmentEqualTol(static_cast<IClone*>(b.line)));
  }
  // The copy constructor gives the copy a record of its own.
  Line* copy = new Line(*a.line);
  copy->SetZs(7, 8);
  EXPECT_EQ(a->Attributes()->from.z, 1);
  // Assigning a line to itself must keep its record; freeing the old record before copying would
  // lose the 7.
  copy->AssignSegment(*copy);
  EXPECT_EQ(copy->Attributes()->from.z, 7);
  L bare;
  // Assigning from a line without a record removes the record the target had, rather than leaving
  // the old values behind.
  copy->AssignSegment(*bare.line);
  EXPECT_EQ(copy->Attributes(), nullptr);
  copy->Release();
}

}  // namespace
