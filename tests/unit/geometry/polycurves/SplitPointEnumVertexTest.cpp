// The enumerators over split records and over points found near a query point: their order,
// their per-part steps, the records' own points and the record queries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/EditEnumerators.h"

namespace {

using KOVA::PointAndDistance;
using KOVA::SplitPoint;

template <class T>
T* HeapArray(size_t n) {
  return static_cast<T*>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(T)));
}

IPoint* NewPoint(double x, double y) { return new KOVA::Point(x, y, nullptr); }

double XOf(IPoint* p) {
  double x = 0;
  p->get_X(&x);
  return x;
}

// Records at x = 10 i with the given part indexes (vertex index 100 + i, distance 1000 + i).
PointAndDistance* Records(const std::vector<LONG>& parts, const std::vector<uint8_t>& flags = {}) {
  PointAndDistance* r = HeapArray<PointAndDistance>(parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    r[i] = {parts[i], static_cast<LONG>(100 + i), 1000.0 + static_cast<double>(i), 0.0, NewPoint(10.0 * i, 0),
            flags.empty() ? uint8_t{0} : flags[i]};
  return r;
}

TEST(PointAndDistanceEnum, StepsAndPartsOfTheRecords) {
  IEnumPointAndDistance* e = KOVA::NewPointAndDistanceEnumVertex(3, Records({0, 0, 1}));
  ASSERT_NE(e, nullptr);
  IPoint* p = nullptr;
  LONG part = -1, index = -1;
  VARIANT_BOOL last = 7;
  const LONG parts[] = {0, 0, 1};
  const HRESULT lastAnswers[] = {S_FALSE, S_OK, S_OK};
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(e->Next(&p, &part, &index), S_OK);
    EXPECT_EQ(part, parts[i]);
    EXPECT_EQ(index, 100 + i);
    EXPECT_EQ(XOf(p), 10.0 * i);
    p->Release();
    EXPECT_EQ(e->IsLastInPart(&last), lastAnswers[i]) << i;
  }
  // Past the last: -1 indexes, the point pointer as it was.
  IPoint* untouched = reinterpret_cast<IPoint*>(8);
  EXPECT_EQ(e->Next(&untouched, &part, &index), S_FALSE);
  EXPECT_EQ(part, -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(untouched, reinterpret_cast<IPoint*>(8));

  // After the second record, the first of its part follows again.
  e->Reset();
  e->Skip(2);
  ASSERT_EQ(e->NextInPart(&p, &index), S_OK);
  EXPECT_EQ(index, 100);
  p->Release();

  // SetAt stands pending on the first record of the part; a part past all records is S_FALSE.
  EXPECT_EQ(e->SetAt(1, 5), S_OK);
  ASSERT_EQ(e->Next(&p, &part, &index), S_OK);
  EXPECT_EQ(index, 102);
  p->Release();
  EXPECT_EQ(e->SetAt(2, 0), S_FALSE);
  EXPECT_EQ(e->Next(&p, &part, &index), S_FALSE);
  e->Release();
}

TEST(PointAndDistanceEnum, PointsAreTheRecordsOwn) {
  IEnumPointAndDistance* e = KOVA::NewPointAndDistanceEnumVertex(2, Records({0, 0}));
  IPoint* p = nullptr;
  LONG part = -1, index = -1;
  ASSERT_EQ(e->Next(&p, &part, &index), S_OK);
  EXPECT_EQ(e->put_X(-3), S_OK);
  EXPECT_EQ(XOf(p), -3.0);
  // A copy goes into the caller's point.
  IPoint* mine = NewPoint(77, 77);
  e->Reset();
  ASSERT_EQ(e->QueryNext(mine, &part, &index), S_OK);
  EXPECT_EQ(XOf(mine), -3.0);
  mine->put_X(5);
  EXPECT_EQ(XOf(p), -3.0);
  e->Skip(5);
  EXPECT_EQ(e->QueryNext(mine, &part, &index), S_FALSE);
  VARIANT_BOOL empty = VARIANT_FALSE;
  mine->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_TRUE(FAILED(e->put_Y(1)));  // off the records
  mine->Release();
  p->Release();
  e->Release();
}

// Flags: 1 a continuous section follows, 2 on the right side.
TEST(PointAndDistanceEnum, SectionAndSideFlags) {
  IEnumPointAndDistance* e = KOVA::NewPointAndDistanceEnumVertex(3, Records({0, 0, 0}, {1, 2, 3}));
  struct Want {
    HRESULT after, before, right;
  };
  const Want wants[] = {{S_OK, S_FALSE, S_FALSE}, {S_FALSE, S_OK, S_OK}, {S_OK, S_FALSE, S_OK}};
  IPoint* p = nullptr;
  LONG part = 0, index = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(e->Next(&p, &part, &index), S_OK);
    p->Release();
    VARIANT_BOOL v = 7;
    EXPECT_EQ(e->get_ContinuousSectionAfter(&v), wants[i].after);
    EXPECT_EQ(v, wants[i].after == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(e->get_ContinuousSectionBefore(&v), wants[i].before);
    EXPECT_EQ(v, wants[i].before == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(e->get_OnRightSide(&v), wants[i].right);
    double along = 0;
    EXPECT_EQ(e->get_DistanceAlongCurve(&along), S_OK);
    EXPECT_EQ(along, 1000.0 + i);
  }
  EXPECT_EQ(e->get_OnRightSide(nullptr), E_POINTER);
  EXPECT_EQ(e->get_ContinuousSectionBefore(nullptr), E_POINTER);
  EXPECT_EQ(e->Next(nullptr, &part, &index), E_POINTER);
  e->Release();
}

// The position runs on past the last record step by step: one step past it the last record
// still precedes (its section flag answers), two steps past nothing does, and as many steps back
// return to the last record.
TEST(PointAndDistanceEnum, PastTheLastRecordTheStepsAreCounted) {
  IEnumPointAndDistance* e = KOVA::NewPointAndDistanceEnumVertex(3, Records({0, 0, 0}, {0, 0, 1}));
  IPoint* p = nullptr;
  LONG part = 0, index = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(e->Next(&p, &part, &index), S_OK);
    p->Release();
  }
  VARIANT_BOOL v = 7;
  EXPECT_EQ(e->Next(&p, &part, &index), S_FALSE);
  EXPECT_EQ(e->get_ContinuousSectionBefore(&v), S_OK);
  EXPECT_EQ(v, VARIANT_TRUE);
  EXPECT_EQ(e->get_OnRightSide(&v), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(e->Next(&p, &part, &index), S_FALSE);
  EXPECT_EQ(e->get_ContinuousSectionBefore(&v), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(e->Previous(&p, &part, &index), S_FALSE);
  ASSERT_EQ(e->Previous(&p, &part, &index), S_OK);
  EXPECT_EQ(index, 102);
  p->Release();
  e->Release();
}

// Split records given in the order B, A (A first along the curve): the view walks A, B; the
// sequence walks B, A; the record queries follow whichever walked last.
struct SplitFixture : ::testing::Test {
  IEnumSplitPoint* e = nullptr;
  void SetUp() override {
    SplitPoint* r = HeapArray<SplitPoint>(2);
    r[0] = {NewPoint(20, 0), 20.0, 0, 2, VARIANT_TRUE, {1.0, 2.0, 3, kovaAttrM}};   // B
    r[1] = {NewPoint(10, 0), 10.0, 0, 1, VARIANT_TRUE, {4.0, 5.0, 6, kovaAttrZ}};   // A
    SplitPoint** view = HeapArray<SplitPoint*>(2);
    view[0] = r + 1;
    view[1] = r;
    e = KOVA::NewSplitPointEnumVertex(2, r, view);
    ASSERT_NE(e, nullptr);
  }
  void TearDown() override { e->Release(); }

  double Distance() {
    double d = -1;
    EXPECT_EQ(e->get_SplitDistance(&d), S_OK);
    return d;
  }
};

TEST_F(SplitFixture, ViewOrderAndSequenceOrder) {
  IPoint* p = nullptr;
  LONG part = -1, vertex = -1;
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 10.0);
  EXPECT_EQ(vertex, 1);
  EXPECT_EQ(Distance(), 10.0);
  p->Release();
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 20.0);
  EXPECT_EQ(Distance(), 20.0);
  p->Release();

  e->Reset();
  ASSERT_EQ(e->NextInSequence(&p, nullptr, nullptr), S_OK);
  EXPECT_EQ(XOf(p), 20.0);
  EXPECT_EQ(Distance(), 20.0);
  double m = 0, z = 0;
  LONG id = 0;
  e->get_OldM(&m);
  e->get_OldZ(&z);
  e->get_OldID(&id);
  EXPECT_EQ(m, 2.0);
  EXPECT_EQ(z, 1.0);
  EXPECT_EQ(id, 3);
  p->Release();
  ASSERT_EQ(e->NextInSequence(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 10.0);
  EXPECT_EQ(vertex, 1);
  EXPECT_EQ(Distance(), 10.0);
  _kovaPointAttributes old{};
  EXPECT_EQ(e->QueryOldAttributes(&old), S_OK);
  EXPECT_EQ(old.z, 4.0);
  EXPECT_EQ(old.awareness, kovaAttrZ);
  p->Release();
  EXPECT_EQ(e->NextInSequence(&p, nullptr, nullptr), S_FALSE);
  // A step back in the view's order reads the view again.
  ASSERT_EQ(e->Previous(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 20.0);
  EXPECT_EQ(Distance(), 20.0);
  p->Release();

  VARIANT_BOOL happened = VARIANT_FALSE;
  EXPECT_EQ(e->get_SplitHappened(&happened), S_OK);
  EXPECT_EQ(happened, VARIANT_TRUE);
  EXPECT_EQ(e->NextInSequence(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->get_SplitDistance(nullptr), E_POINTER);
}

TEST_F(SplitFixture, CloneOwnsItsRecords) {
  IEnumVertex* copy = nullptr;
  IPoint* p = nullptr;
  LONG part = -1, vertex = -1;
  e->Next(&p, &part, &vertex);
  p->Release();
  ASSERT_EQ(e->Clone(&copy), S_OK);
  IEnumSplitPoint* split = nullptr;
  ASSERT_EQ(copy->QueryInterface(IID_IEnumSplitPoint, reinterpret_cast<void**>(&split)), S_OK);
  ASSERT_EQ(split->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 20.0);
  double d = 0;
  split->get_SplitDistance(&d);
  EXPECT_EQ(d, 20.0);
  p->Release();
  split->Release();
  copy->Release();
  // The original's points live on.
  e->Reset();
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 10.0);
  p->Release();
}

TEST(SplitPointEnum, RecordOrderViewAndEmptyEnumerator) {
  SplitPoint* r = HeapArray<SplitPoint>(2);
  r[0] = {NewPoint(1, 0), 1.0, 0, 1, VARIANT_TRUE, {NAN, NAN, 0, 0}};
  r[1] = {NewPoint(2, 0), 2.0, 1, 1, VARIANT_TRUE, {NAN, NAN, 0, 0}};
  IEnumSplitPoint* e = KOVA::NewSplitPointEnumVertex(2, r);
  ASSERT_NE(e, nullptr);
  IPoint* p = nullptr;
  LONG part = -1, vertex = -1;
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(XOf(p), 1.0);
  p->Release();
  ASSERT_EQ(e->Next(&p, &part, &vertex), S_OK);
  EXPECT_EQ(part, 1);
  p->Release();
  EXPECT_EQ(e->Next(&p, &part, &vertex), S_FALSE);
  e->Release();

  IEnumSplitPoint* none = KOVA::NewSplitPointEnumVertex(0, HeapArray<SplitPoint>(1));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Reset(), S_FALSE);
  EXPECT_EQ(none->Next(&p, &part, &vertex), S_FALSE);
  EXPECT_EQ(none->SetAt(0, 0), S_FALSE);
  double d = 0;
  EXPECT_TRUE(FAILED(none->get_SplitDistance(&d)));
  none->Release();
}

// Both answer their own interface and IEnumVertex, but not IEnumVertex2: the bare-coordinate
// step belongs to the edit representation's enumerator alone, and a client holding one of
// these must not find another table behind the same object.
TEST(RecordEnumerators, AnswerTheirOwnInterfaceAndIEnumVertexOnly) {
  SplitPoint* r = HeapArray<SplitPoint>(1);
  r[0] = {NewPoint(1, 0), 1.0, 0, 1, VARIANT_TRUE, {NAN, NAN, 0, 0}};
  IUnknown* enumerators[] = {KOVA::NewSplitPointEnumVertex(1, r), KOVA::NewPointAndDistanceEnumVertex(1, Records({0}))};
  const IID* own[] = {&IID_IEnumSplitPoint, &IID_IEnumPointAndDistance};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(enumerators[k], nullptr);
    void* out = reinterpret_cast<void*>(8);
    EXPECT_EQ(enumerators[k]->QueryInterface(IID_IEnumVertex2, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(enumerators[k]->QueryInterface(*own[k], reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(enumerators[k]->QueryInterface(IID_IEnumVertex, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);  // one table serves both
    a->Release();
    b->Release();
    enumerators[k]->Release();
  }
}

}  // namespace
