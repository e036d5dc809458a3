// The point collection's vertex enumerator, over a multipoint.
#include <gtest/gtest.h>

#include "framework/ResultCodes.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/VertexEnumerators.h"
#include "support/ErrorRecord.h"

namespace {

using KOVA::Multipoint;

// A multipoint of three points (0,0), (1,10), (2,20) and an enumerator over it.
class MultipointEnum : public ::testing::Test {
 protected:
  void SetUp() override {
    WKSPoint pts[] = {{0, 0}, {1, 10}, {2, 20}};
    mp = new Multipoint(3, pts);
    ASSERT_EQ(mp->get_EnumVertices(&e), S_OK);
  }
  void TearDown() override {
    // Both pointers may be null here: setup may have stopped early, or a test may have released
    // the multipoint itself.
    if (e) e->Release();
    if (mp) static_cast<IMultipoint*>(mp)->Release();
  }
  // Returns a borrowed pointer for comparing and reading. Its reference is given back at once, so
  // it is valid only while the multipoint keeps the point.
  IPoint* Stored(LONG i) {
    IPoint* p = nullptr;
    mp->get_Point(i, &p);
    p->Release();
    return p;
  }
  // The coordinates (7, 7) match none of the vertices, so a query that copies nothing is noticed.
  // The caller releases the point.
  static IPoint* NewPoint() { return static_cast<IPoint*>(new KOVA::Point(7, 7, nullptr)); }

  Multipoint* mp = nullptr;
  IEnumVertex* e = nullptr;
};

TEST_F(MultipointEnum, NextHandsOutTheStoredPoints) {
  for (LONG i = 0; i < 3; ++i) {
    IPoint* p = nullptr;
    LONG part = -7, vertex = -7;
    ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
    EXPECT_EQ(p, Stored(i));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(vertex, i);
    p->Release();
  }
  // A marker that is only compared, never dereferenced. At the end Next must leave the point
  // pointer alone, although it does set part to 0 and vertex to -1.
  IPoint* sentinel = reinterpret_cast<IPoint*>(0x1234);
  IPoint* p = sentinel;
  LONG part = -7, vertex = -7;
  EXPECT_EQ(e->Next(&p, &part, &vertex), S_FALSE);
  EXPECT_EQ(p, sentinel);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(vertex, -1);
  EXPECT_EQ(e->Next(nullptr, &part, &vertex), E_POINTER);
}

TEST_F(MultipointEnum, IndexPointersAreOptional) {
  IPoint* p = nullptr;
  ASSERT_EQ(e->Next(&p, nullptr, nullptr), S_OK);
  EXPECT_EQ(p, Stored(0));
  p->Release();
}

TEST_F(MultipointEnum, QueryFormsCopyAndEmptyAtTheEnds) {
  IPoint* q = NewPoint();
  LONG part = -7, vertex = -7;
  // Going backward from a fresh enumerator still yields vertex 0 first, because that vertex has
  // not been passed yet. The second call finds nothing before it.
  ASSERT_EQ(e->QueryPrevious(q, &part, &vertex), S_OK);  // pending vertex 0
  double x = -1, y = -1;
  q->QueryCoords(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_NE(q, Stored(0));
  EXPECT_EQ(part, 0);
  EXPECT_EQ(e->QueryPrevious(q, &part, &vertex), S_FALSE);
  EXPECT_EQ(vertex, -1);
  // At the end the copying form empties the caller's point, so old coordinates can't be mistaken
  // for a vertex.
  VARIANT_BOOL empty = VARIANT_FALSE;
  q->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  q->Release();
}

TEST_F(MultipointEnum, InPartStepsWrapToTheFirstVertex) {
  // Leaves vertex 2 as the next one to hand out, so the first step gives 2 and the second wraps to
  // 0.
  ASSERT_EQ(e->ResetToEnd(), S_OK);
  IPoint* p = nullptr;
  LONG vertex = -7;
  ASSERT_EQ(e->NextInPart(&p, &vertex), S_OK);
  EXPECT_EQ(vertex, 2);
  p->Release();
  ASSERT_EQ(e->NextInPart(&p, &vertex), S_OK);
  EXPECT_EQ(vertex, 0);
  EXPECT_EQ(p, Stored(0));
  p->Release();
  // From far past the end too, in the copying form.
  for (int i = 0; i < 5; ++i) e->Skip(1);
  IPoint* q = NewPoint();
  ASSERT_EQ(e->QueryNextInPart(q, &vertex), S_OK);
  EXPECT_EQ(vertex, 0);
  ASSERT_EQ(e->QueryNextInPart(q, &vertex), S_OK);
  EXPECT_EQ(vertex, 1);
  double x = -1, y = -1;
  q->QueryCoords(&x, &y);
  EXPECT_EQ(y, 10);
  q->Release();
}

// Only the last vertex answers S_OK. A fresh enumerator stands at vertex 0 of three, hence S_FALSE
// and a false flag.
TEST_F(MultipointEnum, IsLastInPartOnlyOnTheLastVertex) {
  VARIANT_BOOL last = VARIANT_TRUE;
  EXPECT_EQ(e->IsLastInPart(&last), S_FALSE);
  EXPECT_EQ(last, VARIANT_FALSE);
  e->SetAt(0, 2);
  EXPECT_EQ(e->IsLastInPart(&last), S_OK);
  EXPECT_EQ(last, VARIANT_TRUE);
  EXPECT_EQ(e->IsLastInPart(nullptr), E_POINTER);
}

TEST_F(MultipointEnum, WritesChangeTheStoredPointAndTheMultipointsCaches) {
  WKSEnvelope before{};
  mp->QueryWKSEnvelope(&before);  // fills the cache
  ASSERT_EQ(e->SetAt(0, 2), S_OK);
  ASSERT_EQ(e->put_X(50), S_OK);
  ASSERT_EQ(e->put_Y(-5), S_OK);
  double x = 0, y = 0;
  Stored(2)->QueryCoords(&x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, -5);
  WKSEnvelope after{};
  mp->QueryWKSEnvelope(&after);
  // Vertex 2 moved from (2, 20) to (50, -5), so XMax goes from 2 to 50 and YMin from 0 to -5. A
  // box cached before the writes would still show the old values.
  EXPECT_EQ(after.XMax, 50);
  EXPECT_EQ(after.YMin, -5);
}

TEST_F(MultipointEnum, AttributeWritesNeedAwareness) {
  struct Case {
    HRESULT (*write)(IEnumVertex*);
    LONG attribute;
    HRESULT notAware;
  } cases[] = {
      {[](IEnumVertex* v) { return v->put_Z(3); }, kovaAttrZ, VX_E_NOT_Z_AWARE},
      {[](IEnumVertex* v) { return v->put_M(4); }, kovaAttrM, VX_E_NOT_M_AWARE},
      {[](IEnumVertex* v) { return v->put_ID(5); }, kovaAttrPointID, VX_E_NOT_ID_AWARE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    // Awareness is cleared first, so the same write is refused with its own error code and then
    // accepted once the attribute is switched on.
    mp->put_AttributeAwareness(0);
    EXPECT_EQ(c.write(e), c.notAware);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    mp->put_AttributeAwareness(c.attribute);
    EXPECT_EQ(c.write(e), S_OK);
    double value = 0;
    Stored(0)->get_VertexAttribute(static_cast<kovaGeometryAttributes>(c.attribute), &value);
    EXPECT_NE(value, 0);
  }
}

TEST_F(MultipointEnum, WritesOffTheVerticesAreRefused) {
  e->ResetToEnd();
  e->Skip(1);
  e->Skip(1);  // past the end
  EXPECT_EQ(e->put_X(99), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(e->put_Attribute(kovaAttrM, 1), VX_E_INDEX_OUT_OF_RANGE);
  double x = 0, y = 0;
  Stored(2)->QueryCoords(&x, &y);
  // Vertex 2 is the nearest one a stray write could hit, and it must keep its X.
  EXPECT_EQ(x, 2);
}

TEST_F(MultipointEnum, ShrunkStorageIsNeverReadPast) {
  e->SetAt(0, 2);
  // Removes two points from index 1 on. One point is left while the enumerator still stands at
  // index 2, so it must check the current count and not the one it started with.
  ASSERT_EQ(mp->RemovePoints(1, 2), S_OK);
  IPoint* p = nullptr;
  EXPECT_EQ(e->Next(&p, nullptr, nullptr), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(e->put_X(1), VX_E_INDEX_OUT_OF_RANGE);
}

TEST_F(MultipointEnum, ClonesMoveIndependently) {
  IPoint* p = nullptr;
  e->Next(&p, nullptr, nullptr);
  p->Release();
  IEnumVertex* c = nullptr;
  // The clone takes over the position, so both go on with vertex 1. Moving the clone to 2 must not
  // carry the original along.
  ASSERT_EQ(e->Clone(&c), S_OK);
  LONG vertex = -1;
  c->Next(&p, nullptr, &vertex);
  p->Release();
  EXPECT_EQ(vertex, 1);
  c->Next(&p, nullptr, &vertex);
  p->Release();
  EXPECT_EQ(vertex, 2);
  e->Next(&p, nullptr, &vertex);
  p->Release();
  EXPECT_EQ(vertex, 1);
  c->Release();
  EXPECT_EQ(e->Clone(nullptr), E_POINTER);
}

TEST_F(MultipointEnum, TheEnumeratorKeepsItsMultipointAlive) {
  static_cast<IMultipoint*>(mp)->Release();
  // Keeps TearDown from releasing the multipoint a second time. From here on only the enumerator
  // holds it.
  mp = nullptr;
  IPoint* p = nullptr;
  LONG vertex = -1;
  ASSERT_EQ(e->Next(&p, nullptr, &vertex), S_OK);
  // After Next has handed out vertex 0, a write goes to that vertex and not to the following one,
  // so the change shows in the point just received.
  EXPECT_EQ(e->put_X(4), S_OK);
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, 4);
  p->Release();
}

// Without vertices, stepping and positioning answer S_FALSE, while a write is an error.
TEST(MultipointEnumEmpty, EveryStepIsRefused) {
  Multipoint* mp = new Multipoint(static_cast<IUnknown*>(nullptr));
  IEnumVertex* e = nullptr;
  ASSERT_EQ(mp->get_EnumVertices(&e), S_OK);
  IPoint* p = nullptr;
  LONG part = -7, vertex = -7;
  EXPECT_EQ(e->Next(&p, &part, &vertex), S_FALSE);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(vertex, -1);
  EXPECT_EQ(e->NextInPart(&p, &vertex), S_FALSE);
  EXPECT_EQ(e->Reset(), S_FALSE);
  EXPECT_EQ(e->ResetToEnd(), S_FALSE);
  EXPECT_EQ(e->SetAt(0, 0), S_FALSE);
  EXPECT_EQ(e->put_X(1), VX_E_INDEX_OUT_OF_RANGE);
  e->Release();
  static_cast<IMultipoint*>(mp)->Release();
}

}  // namespace
