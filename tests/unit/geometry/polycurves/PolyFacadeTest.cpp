// The polycurve facade in shape mode: counts, point copies, awareness, the mode rules of
// setters and moves, the raw ID numbering, simplicity, the index gates and the 3D checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/ThreadGlobals.h"
#include "hx/hx.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "PolyFacadeFixture.h"
#include "support/FakeSpatialReference.h"
#include "vexa/results.h"

using namespace KOVA;
using vxtest::polycurves::FacadeBuffer;
using vxtest::polycurves::Held;
using vxtest::polycurves::AlongX;

namespace {

// The ten points carry X values 0 to 9, so a test can tell a point's index from its X. Tests that
// need Z values, curves or an unknown simple state change the returned struct before building a
// geometry from it.
FacadeBuffer TenPoints() {
  FacadeBuffer b;
  b.points = AlongX(10);
  return b;
}

TEST(PolyFacadeShape, CountsComeFromTheBufferWithoutLeavingShapeMode) {
  FacadeBuffer b;
  b.points = AlongX(7);
  // These are the start indices of the parts: points 0 to 2 form the first and 3 to 6 the second.
  // That gives 2 + 3 = 5 segments, not the 6 that a single run of seven points would have.
  b.parts = {0, 3};
  Held<Polyline> line(b);
  LONG points = 0, segments = 0, parts = 0;
  EXPECT_EQ(line->get_PointCount(&points), S_OK);
  EXPECT_EQ(line->get_SegmentCount(&segments), S_OK);
  EXPECT_EQ(line->get_GeometryCount(&parts), S_OK);
  EXPECT_EQ(points, 7);
  EXPECT_EQ(segments, 5);
  EXPECT_EQ(parts, 2);
  EXPECT_EQ(line->get_PointCount(nullptr), E_POINTER);
  EXPECT_EQ(line->get_SegmentCount(nullptr), E_POINTER);
  EXPECT_TRUE(line.InShapeMode());
}

TEST(PolyFacadeShape, QueryWKSPointsCopiesTheRangeOrRefusesTheIndex) {
  struct Case {
    LONG index, count;
    HRESULT hr;
    std::vector<double> xs;  // the X of each point copied
  };
  // Index -1 asks for the last points: a count of 3 over ten points starts at 7, and a count of 20
  // is cut to all ten. A count running past the end is cut too, so (8, 5) yields 8 and 9. A count
  // of 0 or below succeeds before the index is looked at, which is why (42, -1) is no error, while
  // (10, 1) starts one past the last point and is refused.
  const Case cases[] = {
      {-1, 3, S_OK, {7, 8, 9}},  {8, 5, S_OK, {8, 9}},   {0, 2, S_OK, {0, 1}},
      {-1, 20, S_OK, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},    {3, 0, S_OK, {}},
      {42, -1, S_OK, {}},        {10, 1, VX_E_INDEX_OUT_OF_RANGE, {}},
      {-2, 1, VX_E_INDEX_OUT_OF_RANGE, {}},
  };
  Held<Polyline> line(TenPoints());
  for (const Case& c : cases) {
    // Every slot starts at -100, a value no point has, so the first slot after the expected copy
    // shows whether too much was written. With 21 slots even an uncut copy of 20 points would stay
    // inside the vector.
    std::vector<WKSPoint> out(21, WKSPoint{-100, -100});
    EXPECT_EQ(line->QueryWKSPoints(c.index, c.count, out.data()), c.hr) << c.index << "," << c.count;
    for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(out[i].X, c.xs[i]) << c.index << "," << c.count;
    EXPECT_EQ(out[c.xs.size()].X, -100) << "wrote past the copy " << c.index << "," << c.count;
  }
  EXPECT_EQ(line->QueryWKSPoints(0, 1, nullptr), E_POINTER);
}

TEST(PolyFacadeShape, AwarenessComesFromTheTypeWord) {
  struct Case {
    uint32_t word;
    HRESULT z, m, id;
  };
  const uint32_t Z = ShapePolyBase::c_ZBit, M = ShapePolyBase::c_MBit, ID = ShapePolyBase::c_IDBit;
  // The plain types state their awareness in the type itself, while the general types take it from
  // the bits set beside them. The curve bit adds no awareness of its own, and null or multipoint
  // types are no polycurve, so all three getters refuse them.
  const Case cases[] = {
      {kovaShapePolyline, S_FALSE, S_FALSE, S_FALSE},   {kovaShapePolylineZ, S_OK, S_FALSE, S_FALSE},
      {kovaShapePolylineZM, S_OK, S_OK, S_FALSE},       {kovaShapePolylineM, S_FALSE, S_OK, S_FALSE},
      {kovaShapePolygon, S_FALSE, S_FALSE, S_FALSE},    {kovaShapePolygonZ, S_OK, S_FALSE, S_FALSE},
      {kovaShapePolygonZM, S_OK, S_OK, S_FALSE},        {kovaShapePolygonM, S_FALSE, S_OK, S_FALSE},
      {kovaShapeGeneralPolyline, S_FALSE, S_FALSE, S_FALSE},
      {kovaShapeGeneralPolyline | Z | ID, S_OK, S_FALSE, S_OK},
      {kovaShapeGeneralPolygon | M | ShapePolyBase::c_CurveBit, S_FALSE, S_OK, S_FALSE},
      {kovaShapeNull, E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED},
      {kovaShapeMultipoint, E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    Held<Polyline> line;
    // The word is written straight into the shape representation of an empty polyline. The getters
    // look at this word and not at the facade's class, so polygon words can be tested on a
    // polyline as well.
    line->ShapeKind()->m_typeWord = c.word;
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that returns the right HRESULT
    // without writing its output is caught. After E_UNEXPECTED the outputs are left unchecked.
    VARIANT_BOOL z = 7, m = 7, id = 7;
    EXPECT_EQ(line->get_ZAware(&z), c.z) << std::hex << c.word;
    EXPECT_EQ(line->get_MAware(&m), c.m) << std::hex << c.word;
    EXPECT_EQ(line->get_PointIDAware(&id), c.id) << std::hex << c.word;
    if (c.z != E_UNEXPECTED) {
      EXPECT_EQ(z, c.z == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
      EXPECT_EQ(m, c.m == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
      EXPECT_EQ(id, c.id == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    }
  }
  Held<Polygon> polygon;
  EXPECT_EQ(polygon->get_ZAware(nullptr), E_POINTER);
}

// An unchanged answer stays in shape mode; a change needs the parts.
TEST(PolyFacadeShape, AwarenessSettersSwitchOnlyForAChange) {
  FacadeBuffer b = TenPoints();
  b.typeWord = kovaShapePolylineZ;
  Held<Polyline> line(b);
  // The buffer has Z but no M and no IDs, so these three calls each repeat the present state.
  EXPECT_EQ(line->put_ZAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(line->put_MAware(VARIANT_FALSE), S_OK);
  EXPECT_EQ(line->put_PointIDAware(VARIANT_FALSE), S_OK);
  EXPECT_TRUE(line.InShapeMode());
  line->put_ZAware(1);  // compared as 16-bit values: 1 is not VARIANT_TRUE
  EXPECT_FALSE(line.InShapeMode());
  // The switch must bring the geometry along: the ten points still form one part afterwards.
  LONG parts = 0;
  line->get_GeometryCount(&parts);
  EXPECT_EQ(parts, 1);
}

TEST(PolyFacadeShape, NonLinearSegmentsAreTheCurveRecords) {
  FacadeBuffer b = TenPoints();
  Held<Polyline> straight(b);
  // The same struct is changed and used again for the second line. The first line was built before
  // that and must still answer as straight.
  b.curveCount = 1;
  b.typeWord = kovaShapeGeneralPolyline | ShapePolyBase::c_CurveBit;
  Held<Polyline> curved(b);
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(straight->HasNonLinearSegments(&answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(curved->HasNonLinearSegments(&answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  // The HRESULT alone carries the answer here, so a null output is accepted, unlike in the count
  // and awareness getters.
  EXPECT_EQ(curved->HasNonLinearSegments(nullptr), S_OK);
}

// Moves and snaps of a curved buffer need the parts: records that fit no segment refuse the
// switch, and the buffer stays as it was, in shape mode.
TEST(PolyFacadeShape, CurvedBuffersAreNotMovedInShapeMode) {
  FacadeBuffer b = TenPoints();
  b.curveCount = 1;
  b.typeWord = kovaShapeGeneralPolyline | ShapePolyBase::c_CurveBit;
  Held<Polyline> line(b);
  // A move by zero changes nothing and returns before the parts are asked for, so it succeeds even
  // on this buffer. Any other offset has to go through the switch, which fails.
  EXPECT_EQ(line->Move(0, 0), S_OK);
  EXPECT_EQ(line->Move3D(0, 0, 0), S_OK);
  EXPECT_EQ(line->Move(1, 0), VX_E_WRONG_TYPE);
  EXPECT_EQ(line->Move(std::nan(""), 0), VX_E_WRONG_TYPE);  // NaN is not 0
  EXPECT_EQ(line->Move3D(0, 0, 2), VX_E_WRONG_TYPE);
  EXPECT_EQ(line->Snap(), VX_E_WRONG_TYPE);
  EXPECT_EQ(line->SnapToSpatialReference(), VX_E_WRONG_TYPE);
  EXPECT_TRUE(line.InShapeMode());
  // The point is still at X = 3 after all the refused calls, so none of them shifted the buffer
  // before failing.
  EXPECT_EQ(vxtest::polycurves::PointAt(line->ShapeKind(), 3).X, 3.0);
}

TEST(PolyFacadeShape, SetIDsAndWKSPointsNumbersTheUnnumberedPoints) {
  FacadeBuffer b;
  b.points = AlongX(4);
  // An ID of 0 marks a point as unnumbered. Numbering from 100 gives points 0, 2 and 3 the IDs
  // 100, 101 and 102; the 7 is kept and uses up no number, and only the three newly numbered
  // points are returned.
  b.ids = {0, 7, 0, 0};
  Held<Polyline> line(b);
  LONG count = 0;
  // The returned array belongs to the caller and is freed with delete[], which the array form of
  // unique_ptr does.
  std::unique_ptr<WKSPoint[]> points(line->SetIDsAndWKSPoints(100, &count));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(points[0].X, 0.0);
  EXPECT_EQ(points[1].X, 2.0);
  EXPECT_EQ(points[2].X, 3.0);
  // This pointer is read again after the second numbering call, so that call must leave the ID
  // array where it is.
  const int32_t* ids = line->IDsReference();
  EXPECT_EQ(ids[0], 100);
  EXPECT_EQ(ids[1], 7);
  EXPECT_EQ(ids[2], 101);
  EXPECT_EQ(ids[3], 102);
  // Numbered already: nothing to return, nothing changed.
  std::unique_ptr<WKSPoint[]> none(line->SetIDsAndWKSPoints(500, &count));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids[0], 100);
}

// A buffer without IDs is left as it is, never emptied.
TEST(PolyFacadeShape, SetIDsAndWKSPointsKeepsABufferWithoutIDs) {
  Held<Polyline> line(TenPoints());
  // Starting at -1 shows that the count is set to 0 even when no array is returned.
  LONG count = -1;
  EXPECT_EQ(line->SetIDsAndWKSPoints(1, &count), nullptr);
  EXPECT_EQ(count, 0);
  LONG points = 0;
  line->get_PointCount(&points);
  EXPECT_EQ(points, 10);
  EXPECT_EQ(vxtest::polycurves::PointAt(line->ShapeKind(), 9).X, 9.0);
}

// The caller's attached memory is never written: the IDs go into a private copy.
TEST(PolyFacadeShape, SetIDsAndWKSPointsCopiesAnAttachedBuffer) {
  FacadeBuffer b;
  b.points = AlongX(3);
  b.ids = {0, 0, 5};
  Held<Polyline> line(b);
  ShapePolyBase* s = line->ShapeKind();
  // The block as it stands, its aligning lead included.
  std::vector<BYTE> callers(s->m_memory, reinterpret_cast<BYTE*>(s->m_ids + 3));
  // The test frees the representation's own block and points it at the copy in the vector. The two
  // steps belong together, since until PointInto has run the representation still holds addresses
  // in freed memory.
  std::free(s->m_memory);
  s->PointInto(callers.data(), false, false, false, true);
  // The vector frees its own storage, so the representation must not count the block as its own;
  // otherwise the same memory would be released twice.
  s->m_ownsMemory = false;
  const std::vector<BYTE> before = callers;
  LONG count = 0;
  std::unique_ptr<WKSPoint[]> points(line->SetIDsAndWKSPoints(20, &count));
  ASSERT_EQ(count, 2);
  // The caller's bytes are compared with a snapshot taken before the call. The ownership flag
  // turning true then shows that the IDs went into a block the representation allocated for
  // itself.
  EXPECT_EQ(callers, before);
  EXPECT_TRUE(s->m_ownsMemory);
  // Numbering from 20 gives the two unnumbered points 20 and 21, and the third keeps its 5.
  EXPECT_EQ(line->IDsReference()[1], 21);
  EXPECT_EQ(line->IDsReference()[2], 5);
}

TEST(PolyFacadeShape, ChangedIsFalseInShapeMode) {
  Held<Polygon> polygon(TenPoints());
  VARIANT_BOOL changed = VARIANT_TRUE;
  EXPECT_EQ(polygon->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
  // The setter reports success in shape mode but has no effect: the next read still answers false.
  EXPECT_EQ(polygon->put_Changed(VARIANT_TRUE), S_OK);
  EXPECT_EQ(polygon->get_Changed(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
  EXPECT_EQ(polygon->get_Changed(nullptr), E_POINTER);
}

TEST(PolyFacadeShape, QueryWKSEnvelopeCopiesTheStoredEnvelope) {
  FacadeBuffer b;
  // The bounds come from different points: XMin from the first, YMin and XMax from the second,
  // YMax from the third. An envelope taken from the end points alone would miss YMin and XMax.
  b.points = {{1, 2}, {5, -3}, {4, 8}};
  Held<Polyline> line(b);
  WKSEnvelope e{};
  EXPECT_EQ(line->QueryWKSEnvelope(&e), S_OK);
  EXPECT_EQ(e.XMin, 1);
  EXPECT_EQ(e.YMin, -3);
  EXPECT_EQ(e.XMax, 5);
  EXPECT_EQ(e.YMax, 8);
  EXPECT_EQ(line->QueryWKSEnvelope(nullptr), E_POINTER);
}

TEST(PolyFacadeShape, SimplicityOfAKnownSimpleBufferNeedsNoParts) {
  Held<Polyline> known(TenPoints());
  VARIANT_BOOL simple = VARIANT_FALSE;
  // 99 is a starting value that the call must overwrite with 0, the reason reported for a simple
  // geometry.
  kovaNonSimpleReasonEnum reason = 99;
  EXPECT_EQ(known->get_IsSimple(&simple), S_OK);
  EXPECT_EQ(simple, VARIANT_TRUE);
  EXPECT_EQ(known->get_IsSimpleEx(&reason, &simple), S_OK);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(known->Simplify(), S_OK);
  EXPECT_TRUE(known.InShapeMode());

  FacadeBuffer b = TenPoints();
  b.knownSimple = false;
  Held<Polyline> unknown(b);
  EXPECT_EQ(unknown->get_IsSimple(&simple), E_NOTIMPL);
  EXPECT_EQ(unknown->Simplify(), E_NOTIMPL);
  EXPECT_FALSE(unknown.InShapeMode());  // an unknown answer needs the parts
  EXPECT_EQ(unknown->put_IsKnownSimple(VARIANT_TRUE), S_OK);
  EXPECT_EQ(unknown->get_IsKnownSimple(&simple), S_OK);
}

TEST(PolyFacadeShape, IndexGates) {
  FacadeBuffer b;
  // Sixty points make 59 segments, enough for the segment index once indexing is allowed.
  b.points = AlongX(60);
  Held<Polyline> line(b);
  LONG_PTR cache = 5;
  // Without an index there is no topology record to hand out, so the call fails and also clears
  // the output.
  EXPECT_EQ(line->get_TopologyCache(&cache), E_FAIL);
  EXPECT_EQ(cache, 0);
  // Indexing allowed over enough segments builds the segment index, which serves no null query.
  line->put_AllowIndexing(VARIANT_TRUE);
  // The value 1 is a non-null marker, never dereferenced or released. It shows that a failing call
  // sets the output to null instead of leaving the caller with a stale pointer. Other tests here
  // use the same marker.
  IEnumSegment* segments = reinterpret_cast<IEnumSegment*>(1);
  EXPECT_EQ(line->get_IndexedEnumSegments(nullptr, &segments), VX_E_WRONG_TYPE);
  EXPECT_EQ(segments, nullptr);
  EXPECT_EQ(line->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  // The getter that failed at the start must now succeed. The order matters: indexing is allowed
  // and the indexed enumerator is asked for before this second request.
  cache = 0;
  EXPECT_EQ(line->get_TopologyCache(&cache), S_OK);
  // The record is made once and belongs to the index: a second ask hands out the same one.
  ASSERT_NE(cache, 0);
  int32_t points = 0;
  // The cache value is a pointer to a shape record carried in an integer. It is only read here and
  // must not be freed, because the index owns it.
  EXPECT_EQ(HxShapeGetNumPoints(reinterpret_cast<_HxShapeRecord*>(cache), 0, 0, &points), 0);
  EXPECT_EQ(points, 60);
  LONG_PTR again = 0;
  EXPECT_EQ(line->get_TopologyCache(&again), S_OK);
  EXPECT_EQ(again, cache);
  EXPECT_EQ(line->get_TopologyCache(nullptr), E_POINTER);
}

// Below the threshold, or without AllowIndexing, the indexed enumerator is the plain one.
TEST(PolyFacadeShape, SmallOrUnindexedGeometriesGetThePlainEnumerator) {
  // 50 points make 49 segments and 51 make 50, so the two sizes lie on either side of the indexing
  // threshold.
  for (int n : {50, 51}) {
    FacadeBuffer b;
    b.points = AlongX(n);
    for (bool allow : {false, true}) {
      Held<Polyline> line(b);
      line->put_AllowIndexing(allow ? VARIANT_TRUE : VARIANT_FALSE);
      IEnumSegment* plain = nullptr;
      IEnumSegment* indexed = nullptr;
      // The plain enumerator's own result is the expected value, so the comparison holds whatever
      // HRESULT it returns for this buffer.
      const HRESULT expected = line->get_EnumSegments(&plain);
      const HRESULT got = line->get_IndexedEnumSegments(nullptr, &indexed);
      // Both references are given back before the checks. From here on the pointers are only
      // compared with null and must not be dereferenced.
      if (plain) plain->Release();
      if (indexed) indexed->Release();
      if (allow && n == 51) {
        EXPECT_EQ(got, VX_E_WRONG_TYPE);  // 50 segments: the index, which no null query reaches
      } else {
        EXPECT_EQ(got, expected) << n << " " << allow;
        EXPECT_EQ(indexed != nullptr, plain != nullptr);
      }
    }
  }
}

TEST(PolyFacadeShape, SetWKSPointsRefusesANegativeCount) {
  Held<Polyline> line(TenPoints());
  WKSPoint p{1, 1};
  // The pointer is valid here, so only the count can cause the refusal; the next call turns this
  // round. Neither may touch the ten points already held.
  EXPECT_EQ(line->SetWKSPoints(-1, &p), E_INVALIDARG);
  EXPECT_EQ(line->SetWKSPoints(2, nullptr), E_POINTER);
  LONG count = 0;
  line->get_PointCount(&count);
  EXPECT_EQ(count, 10);
}

TEST(PolyFacadeShape, EnumCurveOfAnEmptyGeometry) {
  Held<Polygon> polygon;
  IEnumCurve* curve = reinterpret_cast<IEnumCurve*>(1);
  EXPECT_EQ(polygon->get_EnumCurve(&curve), VX_E_EMPTY);
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(polygon->get_EnumCurve(nullptr), E_POINTER);
}

// ---- 3D queries ---------------------------------------------------------------------------

TEST(PolyFacade3D, NotZAwareComesFirst) {
  Held<Polyline> line(TenPoints());
  // The typed null selects the Point constructor that takes an IUnknown*. These points live on the
  // stack and end with their scope, so they are never released, unlike the IPoint objects that
  // calls hand out.
  const auto none = static_cast<IUnknown*>(nullptr);
  Point p(none);
  double length = 0;
  ICurve3D* sub = nullptr;
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(line->get_Length3D(&length), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->QueryPoint3D(kovaNoExtension, 1.0, VARIANT_FALSE, &p), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->GetSubcurve3D(0, 1, VARIANT_FALSE, &sub), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->QueryPointAndDistance3D(kovaNoExtension, &p, VARIANT_FALSE, &p, nullptr, nullptr), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->get_IsClosed3D(&closed), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->Densify3D(1, 0), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->Generalize3D(1), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(line->Weed3D(1), VX_E_NOT_Z_AWARE);
  // A null output is reported even before the missing Z: this line has no Z values, yet the answer
  // is E_POINTER.
  EXPECT_EQ(line->get_Length3D(nullptr), E_POINTER);
  EXPECT_EQ(line->QueryPoint3D(kovaNoExtension, 1.0, VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(line->GetSubcurve3D(0, 1, VARIANT_FALSE, nullptr), E_POINTER);
}

TEST(PolyFacade3D, EmptyAndCurvedGeometries) {
  const auto none = static_cast<IUnknown*>(nullptr);
  FacadeBuffer empty;
  empty.typeWord = kovaShapePolylineZ;
  Held<Polyline> line(empty);
  double length = -1;
  // An empty geometry has a valid 3D length of 0, and the starting -1 shows that it is written. A
  // point or a subcurve of it does not exist, so those calls answer VX_E_EMPTY.
  EXPECT_EQ(line->get_Length3D(&length), S_OK);
  EXPECT_EQ(length, 0.0);
  Point p(none);
  // The point gets coordinates first, so finding it empty after the failed query shows that the
  // query itself emptied it.
  p.PutCoords(1, 1);
  EXPECT_EQ(line->QueryPoint3D(kovaNoExtension, 1.0, VARIANT_FALSE, &p), VX_E_EMPTY);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(p.get_IsEmpty(&isEmpty), S_OK);
  ICurve3D* sub = reinterpret_cast<ICurve3D*>(1);
  EXPECT_EQ(line->GetSubcurve3D(0, 1, VARIANT_FALSE, &sub), VX_E_EMPTY);
  EXPECT_EQ(sub, nullptr);

  // Z awareness is present this time, so the refusal comes from the curve alone: the 3D queries
  // work on straight segments only.
  FacadeBuffer curved = TenPoints();
  curved.zs = true;
  curved.curveCount = 1;
  curved.typeWord = kovaShapeGeneralPolyline | ShapePolyBase::c_ZBit | ShapePolyBase::c_CurveBit;
  Held<Polyline> arcs(curved);
  EXPECT_EQ(arcs->get_Length3D(&length), VX_E_WRONG_SEGMENT_KIND);
  EXPECT_EQ(arcs->QueryPoint3D(kovaNoExtension, 1.0, VARIANT_FALSE, &p), VX_E_WRONG_SEGMENT_KIND);
  EXPECT_EQ(arcs->GetSubcurve3D(0, 1, VARIANT_FALSE, &sub), VX_E_WRONG_SEGMENT_KIND);
}

// What needs the parts leaves shape mode.
TEST(PolyFacade3D, PartQueriesLeaveShapeMode) {
  FacadeBuffer b = TenPoints();
  b.zs = true;
  b.typeWord = kovaShapePolylineZ;
  Held<Polyline> line(b);
  const auto none = static_cast<IUnknown*>(nullptr);
  Point p(none), q(none);
  ICurve3D* sub = nullptr;
  EXPECT_EQ(line->GetSubcurve3D(0, 1, VARIANT_FALSE, &sub), S_OK);
  ASSERT_NE(sub, nullptr);
  sub->Release();
  // No spatial reference: the weed tolerance is 0, so only exact repeats would go.
  EXPECT_EQ(line->Weed3D(1), S_OK);
  EXPECT_EQ(line->QueryNearestPoint3D(nullptr, kovaNoExtension, &q), E_POINTER);
  // The mode is checked once after all three calls, so this does not tell which of them made the
  // switch.
  EXPECT_FALSE(line.InShapeMode());
}

TEST(PolyFacade3D, NearestPointOfAnEmptyGeometryIsEmpty) {
  Held<Polyline> line;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point p(none), q(none);
  // Both points start with coordinates, so the emptiness of the output comes from the call. Unlike
  // the 3D point query, a nearest-point query on an empty geometry succeeds and answers with an
  // empty point.
  p.PutCoords(3, 4);
  q.PutCoords(1, 1);
  EXPECT_EQ(line->QueryNearestPoint(&p, kovaNoExtension, &q), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(q.get_IsEmpty(&isEmpty), S_OK);
  IPoint* made = nullptr;
  EXPECT_EQ(line->ReturnNearestPoint(&p, kovaNoExtension, &made), S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_IsEmpty(&isEmpty), S_OK);
  // The Return form hands out a new point with a reference that the caller must release, even when
  // that point is empty.
  made->Release();
  EXPECT_EQ(line->QueryNearestPoint(nullptr, kovaNoExtension, &q), E_POINTER);
  EXPECT_EQ(line->ReturnNearestPoint(&p, kovaNoExtension, nullptr), E_POINTER);
}

// ---- The concrete classes --------------------------------------------------------------------

TEST(PolyFacadeClasses, PolygonChecksBeforeItNeedsTheParts) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolygon;
  b.points = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // With the simple state unknown, the envelope test refuses to answer but still writes
  // VARIANT_FALSE to its output.
  b.knownSimple = false;
  Held<Polygon> polygon(b);
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(polygon->get_IsEnvelope(&answer), VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(polygon->get_IsEnvelope(nullptr), E_POINTER);
  double area = 0;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point p(none);
  IPoint* made = reinterpret_cast<IPoint*>(1);
  EXPECT_EQ(polygon->get_Area3D(&area), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(polygon->QueryCentroid3D(&p), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(polygon->QueryLabelPoint3D(&p), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(polygon->get_Centroid3D(&made), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(polygon->get_LabelPoint3D(nullptr), E_POINTER);
  EXPECT_EQ(polygon->get_Area3D(nullptr), E_POINTER);

  b.typeWord = kovaShapePolygonZ;
  b.zs = true;
  // All points lie at Z = 3, so the unit square is flat and its 3D area equals its plane area of
  // 1. The simple state is still unknown in this buffer, which does not stop the area or the
  // centroid.
  b.zValues = {3, 3, 3, 3, 3};
  Held<Polygon> withZ(b);
  EXPECT_EQ(withZ->get_Area3D(&area), S_OK);
  EXPECT_EQ(area, 1.0);
  EXPECT_EQ(withZ->QueryCentroid3D(&p), S_OK);
  EXPECT_FALSE(withZ.InShapeMode());
}

TEST(PolyFacadeClasses, IsEqualNeedsTheSameGeometryType) {
  Held<Polygon> polygon(TenPoints());
  Held<Polyline> line(TenPoints());
  VARIANT_BOOL equal = VARIANT_TRUE;
  // Both geometries come from the same ten points, so only the geometry type can make them differ.
  // The test runs both ways because each class does its own comparison.
  EXPECT_EQ(polygon->IsEqual(static_cast<IClone*>(line.g), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  equal = VARIANT_TRUE;
  EXPECT_EQ(line->IsEqual(static_cast<IClone*>(polygon.g), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(line->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(line->IsEqual(static_cast<IClone*>(line.g), nullptr), E_POINTER);
  EXPECT_EQ(polygon->Assign(nullptr), E_POINTER);
  EXPECT_EQ(line->Assign(nullptr), E_POINTER);
}

TEST(PolyFacadeClasses, BoundaryOfAnEmptyPolygonIsAnEmptyPolyline) {
  Held<Polygon> polygon;
  polygon->ShapeKind()->m_typeWord = kovaShapeNull;  // as a polygon read from a null shape keeps it
  IGeometry* boundary = nullptr;
  ASSERT_EQ(polygon->get_Boundary(&boundary), S_OK);
  ASSERT_NE(boundary, nullptr);
  kovaGeometryType type = kovaGeometryNull;
  boundary->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryPolyline);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(boundary->get_IsEmpty(&empty), S_OK);
  boundary->Release();
  EXPECT_EQ(polygon->get_Boundary(nullptr), E_POINTER);
}

TEST(PolyFacadeClasses, PolylineHasNoCut2) {
  Held<Polyline> line(TenPoints());
  IGeometryCollection* pieces = reinterpret_cast<IGeometryCollection*>(1);
  // Even the unimplemented method clears its output, so a caller that releases any non-null result
  // is not misled.
  EXPECT_EQ(line->Cut2(nullptr, &pieces), E_NOTIMPL);
  EXPECT_EQ(pieces, nullptr);
}

}  // namespace

namespace {

// ---- With the shape kind's moves, area and segment enumerator ---------------------------------

TEST(PolyFacadeShapeOps, StraightBuffersMoveInShapeMode) {
  FacadeBuffer b;
  b.points = {{1, 2}, {3, 5}};
  b.zs = true;
  b.typeWord = kovaShapePolylineZ;
  Held<Polyline> line(b);
  ASSERT_EQ(line->Move(10, -1), S_OK);
  // Only Z moves here. X and Y below therefore show the first move alone: (1, 2) becomes (11, 1)
  // and (3, 5) becomes (13, 4).
  ASSERT_EQ(line->Move3D(0, 0, 2), S_OK);
  EXPECT_TRUE(line.InShapeMode());
  WKSPoint points[2];
  ASSERT_EQ(line->QueryWKSPoints(0, 2, points), S_OK);
  EXPECT_EQ(points[0].X, 11);
  EXPECT_EQ(points[0].Y, 1);
  EXPECT_EQ(points[1].X, 13);
  EXPECT_EQ(points[1].Y, 4);
  EXPECT_EQ(vxtest::polycurves::ZAt(line->ShapeKind(), 1), 4);
  // The stored envelope has to move along with the points; left alone it would still report XMin 1
  // and YMax 5.
  WKSEnvelope e{};
  line->QueryWKSEnvelope(&e);
  EXPECT_EQ(e.XMin, 11);
  EXPECT_EQ(e.YMax, 4);
}

// The envelope test compares the polygon's area with its envelope's within the tolerance.
TEST(PolyFacadeShapeOps, IsEnvelopeOfSquaresAndTriangles) {
  double t = 0;
  {
    FacadeBuffer b;
    b.typeWord = kovaShapePolygon;
    b.points = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Held<Polygon> probe(b);
    ToleranceScope scope(static_cast<IGeometry5*>(probe.g), true, 0, false);
    // The tolerance is read from the thread's globals while the scope is open and copied out,
    // because the rings below are built after the scope has closed.
    t = GetGlobals()->xyTolerance;
  }
  // With a tolerance of 0 both moved corners would fall back on the unit square, and those cases
  // would no longer test the limit.
  ASSERT_TRUE(t > 0);
  struct Case {
    const char* name;
    std::vector<WKSPoint> ring;
    HRESULT hr;
  };
  // Moving the top corner by d cuts off a triangle of area d / 2. A shift of 10t loses 5t and
  // fails, while 0.1t loses 0.05t and passes. The triangle covers half of its envelope. The
  // counter-clockwise ring covers the same square with the opposite sign of area, so it is refused
  // too.
  const Case cases[] = {
      {"unit square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, S_OK},
      {"corner moved along the top", {{0, 0}, {0, 1}, {1 - 10 * t, 1}, {1, 0}, {0, 0}}, S_FALSE},
      {"corner moved by a tenth of the tolerance", {{0, 0}, {0, 1}, {1 - 0.1 * t, 1}, {1, 0}, {0, 0}}, S_OK},
      {"triangle", {{0, 0}, {0, 1}, {1, 0}, {0, 0}}, S_FALSE},
      {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, S_FALSE},
  };
  for (const Case& c : cases) {
    FacadeBuffer b;
    b.typeWord = kovaShapePolygon;
    b.points = c.ring;
    Held<Polygon> polygon(b);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(polygon->get_IsEnvelope(&answer), c.hr) << c.name;
    EXPECT_EQ(answer, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE) << c.name;
    EXPECT_TRUE(polygon.InShapeMode()) << c.name;
  }
}

TEST(PolyFacadeShapeOps, ACloneIsEqualButNotIdentical) {
  Held<Polyline> line(TenPoints());
  // The clone is a separate object with equal content, so IsEqual says yes and IsIdentical says
  // no. The caller owns the reference and releases it at the end.
  IClone* copy = nullptr;
  ASSERT_EQ(line->Clone(&copy), S_OK);
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(line->IsEqual(copy, &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(line->IsIdentical(copy, &answer), S_FALSE);
  copy->Release();
}

TEST(PolyFacadeShapeOps, Length3DOverTheShapeSegments) {
  FacadeBuffer b;
  b.typeWord = kovaShapePolylineZ;
  b.points = {{0, 0}, {3, 4}, {3, 4}, {3, 4}, {0, 0}};
  // Points 0 to 2 form the first part, with 3D lengths 13 from (0, 0, 0) to (3, 4, 12) and 12
  // straight down to Z = 0. Points 3 and 4 form the second, of length 5. No segment joins the
  // parts.
  b.parts = {0, 3};
  b.zs = true;
  b.zValues = {0, 12, 0, 0, 0};
  Held<Polyline> line(b);
  double length = 0;
  EXPECT_EQ(line->get_Length3D(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 13 + 12 + 5);
  Point p(static_cast<IUnknown*>(nullptr));
  // The first part uses up 25 of the 26 units, leaving 1 of the 5 units from (3, 4) to (0, 0).
  // That is a fifth of the way, at (2.4, 3.2).
  ASSERT_EQ(line->QueryPoint3D(kovaNoExtension, 26, VARIANT_FALSE, &p), S_OK);
  double x = 0, y = 0, z = 0;
  p.QueryCoords(&x, &y);
  p.get_Z(&z);
  EXPECT_NEAR(x, 2.4, 1e-12);  // 1 into the second part's first segment
  EXPECT_NEAR(y, 3.2, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
  EXPECT_TRUE(line.InShapeMode());
}

}  // namespace

namespace {

// The polygon becomes the rectangle's ring, in shape mode, whatever it held.
TEST(PolyFacadeShapeOps, DensifiedRectangleReplacesTheGeometry) {
  Held<Polygon> polygon(TenPoints());
  Envelope* box = new Envelope(static_cast<IUnknown*>(nullptr));
  static_cast<IEnvelope*>(box)->PutCoords(0, 0, 4, 2);
  polygon->SetDensifiedRectangle(box, 4, 0.0, 0);
  // The box is released before the checks, so the polygon must have taken over the coordinates and
  // not rely on the envelope object.
  static_cast<IEnvelope*>(box)->Release();
  EXPECT_TRUE(polygon.InShapeMode());
  LONG points = 0, parts = 0;
  polygon->get_PointCount(&points);
  polygon->get_GeometryCount(&parts);
  // Five is the least a closed rectangle needs: four corners and the repeated first point.
  // Densifying may add more along the sides.
  EXPECT_GE(points, 5);
  EXPECT_EQ(parts, 1);
  WKSEnvelope e{};
  polygon->QueryWKSEnvelope(&e);
  EXPECT_EQ(e.XMin, 0);
  EXPECT_EQ(e.YMin, 0);
  EXPECT_EQ(e.XMax, 4);
  EXPECT_EQ(e.YMax, 2);
  VARIANT_BOOL rectangle = VARIANT_FALSE;
  // IsEnvelope refuses a polygon not known to be simple, so this also shows that the new ring is
  // marked as known simple.
  EXPECT_EQ(polygon->get_IsEnvelope(&rectangle), S_OK);
}

}  // namespace

namespace {

// The way back to shape mode exports the edit representation and reads the buffer anew. A
// second shape representation stands in for the edit kind here: the switch only asks it for
// the buffer, the spatial reference and the known-simple state.
struct StandInEdit {
  Held<Polyline> line;
  ShapePolyline* stand = new ShapePolyline(static_cast<IGeometry5*>(line.g));
  FakeSpatialReference* sr = new FakeSpatialReference;

  StandInEdit() {
    FacadeBuffer b = TenPoints();
    b.knownSimple = false;
    FillShape(stand, b);
    stand->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
    PolycurveRepresentation* old = line->m_rep;
    line->m_rep = stand;
    line->m_mode = PolyBase::c_EditMode;
    old->InternalRelease();
  }
  // This gives back only the reference the fixture got from creating the object. The body runs
  // before the members are destroyed, so the line must hold a reference of its own.
  ~StandInEdit() { static_cast<ISpatialReference2*>(sr)->Release(); }
};

TEST(PolyFacadeSwitch, BackToShapeModeKeepsKnownSimpleReferenceAndPoints) {
  StandInEdit g;
  g.line->put_AllowIndexing(VARIANT_TRUE);
  ASSERT_EQ(g.line->SwitchToShapeMode(false, 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(g.line.InShapeMode());
  EXPECT_NE(g.line->m_rep, static_cast<PolycurveRepresentation*>(g.stand));
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(g.line->get_IsKnownSimple(&flag), S_FALSE);  // the trusted read would have said yes
  ISpatialReference* sr = nullptr;
  g.line->get_SpatialReference(&sr);
  // The same object must come back, not an equal one. The casts go through ISpatialReference2
  // because pointers to different interfaces of one object can differ in value.
  EXPECT_EQ(sr, static_cast<ISpatialReference*>(static_cast<ISpatialReference2*>(g.sr)));
  if (sr) sr->Release();
  g.line->get_AllowIndexing(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  WKSPoint last{};
  ASSERT_EQ(g.line->QueryWKSPoints(-1, 1, &last), S_OK);
  EXPECT_EQ(last.X, 9);
}

TEST(PolyFacadeSwitch, AShortCallerBufferIsRefusedAndChangesNothing) {
  StandInEdit g;
  BYTE small[10] = {};
  LONG size = 0;
  EXPECT_EQ(g.line->SwitchToShapeMode(false, 10, small, &size), E_FAIL);
  // The refused call still reports the size it needs, so a caller can retry with a large enough
  // buffer. The old representation and the mode stay as they were.
  EXPECT_GT(size, 10);
  EXPECT_EQ(g.line->m_rep, static_cast<PolycurveRepresentation*>(g.stand));
  EXPECT_FALSE(g.line.InShapeMode());
}

// Attached, the new shape representation reads the caller's buffer in place.
TEST(PolyFacadeSwitch, AttachingReadsTheCallersBuffer) {
  StandInEdit g;
  LONG size = 0;
  // The export size is asked for first so that the buffer is large enough for the switch to
  // accept.
  ASSERT_EQ(g.stand->get_KOVAShapeSizeEx2(0x409, &size), S_OK);
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  ASSERT_EQ(g.line->SwitchToShapeMode(true, size, buffer.data(), &size), S_OK);
  ShapePolyBase* s = g.line->ShapeKind();
  ASSERT_NE(s, nullptr);
  // The vector is destroyed before the fixture, and the line must not free storage it was only
  // lent, so the ownership flag has to be false.
  EXPECT_FALSE(s->m_ownsMemory);
  // The points must start somewhere inside the caller's buffer. A private copy would lie outside
  // this range.
  EXPECT_GE(reinterpret_cast<BYTE*>(s->m_points), buffer.data());
  EXPECT_LT(reinterpret_cast<BYTE*>(s->m_points), buffer.data() + buffer.size());
}

}  // namespace
