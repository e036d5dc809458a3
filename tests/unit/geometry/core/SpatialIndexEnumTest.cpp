// The enumerator over the members an index query listed: geometries of any collection, and
// vertices of a point collection, in the order of the list.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/core/IndexedEnumGeometry.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"

namespace {

using KOVA::IndexedEnumGeometry;
using KOVA::Multipoint;

// The list is allocated with malloc because Create takes it over. At least one element's room is
// requested, so that an empty list still gives a real block and not a null that malloc(0) may
// return.
LONG* Items(const std::vector<LONG>& items) {
  LONG* out = static_cast<LONG*>(std::malloc(std::max<size_t>(1, items.size()) * sizeof(LONG)));
  if (!items.empty()) std::memcpy(out, items.data(), items.size() * sizeof(LONG));
  return out;
}

// Point i of the multipoint lies at (i, 10 + i).
Multipoint* Points(int n) {
  std::vector<WKSPoint> p;
  // Since y is tied to x, a point can later be recognized by its coordinates alone: point 3 is (3,
  // 13).
  for (int i = 0; i < n; ++i) p.push_back({static_cast<double>(i), 10.0 + i});
  return new Multipoint(n, p.data());
}

// Which point of Points() a point is; -1 for none or an empty point.
LONG Which(IGeometry* g) {
  if (!g) return -1;
  IPoint* p = nullptr;
  if (FAILED(g->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&p)))) return -1;
  VARIANT_BOOL empty = VARIANT_TRUE;
  // NaN makes the test below fail if QueryCoords writes nothing, since NaN is unequal to
  // everything.
  double x = NAN, y = NAN;
  p->get_IsEmpty(&empty);
  if (!empty) p->QueryCoords(&x, &y);
  p->Release();
  // The "or" binds tighter than the "?:", so an empty point or a y that does not match x gives -1;
  // otherwise x is the index.
  return empty || y != 10.0 + x ? -1 : static_cast<LONG>(x);
}

// A collection that is no point collection: it hands out the members of another.
class MembersOnly final : public IGeometryCollection {
 public:
  // Takes a reference of its own, so the caller may let go of the inner collection right after.
  explicit MembersOnly(IGeometryCollection* inner) : m_inner(inner) { m_inner->AddRef(); }
  // Knows two interfaces only. Asking for a point collection fails, even though the inner object
  // is one, and that is what lets the test show the case without a vertex walk.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometryCollection)) {
      *out = static_cast<IGeometryCollection*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is copied first, because m_refs is gone once the object has deleted itself.
    ULONG n = --m_refs;
    if (n == 0) {
      m_inner->Release();
      delete this;
    }
    return n;
  }
  HRESULT get_GeometryCount(LONG* n) override { return m_inner->get_GeometryCount(n); }
  HRESULT get_Geometry(LONG i, IGeometry** g) override { return m_inner->get_Geometry(i, g); }
  HRESULT AddGeometry(IGeometry*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT QueryGeometries(LONG, LONG, IGeometry**) override { return E_NOTIMPL; }
  HRESULT AddGeometries(LONG, IGeometry**) override { return E_NOTIMPL; }
  HRESULT AddGeometryCollection(IGeometryCollection*) override { return E_NOTIMPL; }
  HRESULT InsertGeometries(LONG, LONG, IGeometry**) override { return E_NOTIMPL; }
  HRESULT InsertGeometryCollection(LONG, IGeometryCollection*) override { return E_NOTIMPL; }
  HRESULT SetGeometries(LONG, IGeometry**) override { return E_NOTIMPL; }
  HRESULT SetGeometryCollection(IGeometryCollection*) override { return E_NOTIMPL; }
  HRESULT RemoveGeometries(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GeometriesChanged() override { return E_NOTIMPL; }
  // Lets a test see whether an enumerator holds the collection and gives it back.
  ULONG Refs() const { return m_refs; }

 private:
  // Private, so the object can't live on the stack, where Release would delete it wrongly.
  ~MembersOnly() = default;
  IGeometryCollection* m_inner;
  ULONG m_refs = 1;
};

TEST(IndexedEnumGeometry, MembersComeInListOrderOverAnyCollection) {
  Multipoint* mp = Points(3);
  auto* bag = new MembersOnly(mp);
  mp->Release();
  IEnumGeometry* members = nullptr;
  ASSERT_EQ(IndexedEnumGeometry::Create(bag, 2, Items({2, 0}), IID_IEnumGeometry, reinterpret_cast<void**>(&members)),
            S_OK);
  // One reference is the test's own, the other the enumerator's; mp was already released, so the
  // bag alone keeps the points alive.
  EXPECT_EQ(bag->Refs(), 2u);
  LONG count = 0;
  EXPECT_EQ(members->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  // The second pass runs after Reset and must give the same list again. The expected order is 2, 0
  // as listed, not sorted.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<LONG> seen;
    IGeometry* g = nullptr;
    HRESULT hr;
    while ((hr = members->Next(&g)) == S_OK) {
      seen.push_back(Which(g));
      g->Release();
    }
    EXPECT_EQ(hr, S_FALSE);
    // Running off the end also clears the out-pointer, so a caller can't mistake the last member
    // for a new one.
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(seen, (std::vector<LONG>{2, 0})) << pass;
    EXPECT_EQ(members->Reset(), S_OK);
  }
  // Not a point collection: no vertex walk.
  IEnumVertex* vertices = reinterpret_cast<IEnumVertex*>(1);
  EXPECT_EQ(members->QueryInterface(IID_IEnumVertex, reinterpret_cast<void**>(&vertices)), E_NOINTERFACE);
  EXPECT_EQ(vertices, nullptr);
  EXPECT_EQ(members->Next(nullptr), E_POINTER);
  EXPECT_EQ(members->get_Count(nullptr), E_POINTER);
  members->Release();
  // Back to the test's own reference: the enumerator has returned the one it took.
  EXPECT_EQ(bag->Refs(), 1u);
  bag->Release();
}

// One vertex step and what it answers: the point handed out (-1: none or empty) and the index
// written (-1: the out-value left as it was).
struct VertexStep {
  // The order matters: RunSteps checks a point and indices for values up to QueryNextInPart. A new
  // step that hands out a vertex must go before Skip, one that only moves must go after it.
  enum Op { Next, Previous, QueryNext, QueryPrevious, NextInPart, QueryNextInPart, Skip, Reset, ResetToEnd } op;
  // Used by Skip alone; the other steps carry 0.
  LONG argument;
  HRESULT hr;
  LONG point;
  LONG index;
};

// Plays the script on one enumerator, so the position carries over and a step's expected result
// depends on those before it. The step number in the messages counts from 0.
void RunSteps(IEnumVertex* e, const std::vector<VertexStep>& script) {
  // The caller's point for the Query steps, reused throughout. It keeps its last coordinates, so a
  // failed step must empty it for Which to give -1.
  IPoint* mine = static_cast<IPoint*>(new KOVA::Point(0.0, 0.0, nullptr));
  int line = 0;
  for (const VertexStep& s : script) {
    // 99 is no place in these short lists, so finding it afterwards means that the step did not
    // write the index.
    const LONG untouched = 99;
    LONG part = untouched, vertex = untouched;
    IPoint* out = nullptr;
    HRESULT hr = S_OK;
    bool query = false, partGiven = true;
    switch (s.op) {
      case VertexStep::Next: hr = e->Next(&out, &part, &vertex); break;
      case VertexStep::Previous: hr = e->Previous(&out, &part, &vertex); break;
      case VertexStep::QueryNext: hr = e->QueryNext(mine, &part, &vertex), query = true; break;
      case VertexStep::QueryPrevious: hr = e->QueryPrevious(mine, &part, &vertex), query = true; break;
      // The InPart steps have no out-value for the part, so part must still be 99 afterwards.
      case VertexStep::NextInPart: hr = e->NextInPart(&out, &vertex), partGiven = false; break;
      case VertexStep::QueryNextInPart: hr = e->QueryNextInPart(mine, &vertex), query = true, partGiven = false; break;
      case VertexStep::Skip: hr = e->Skip(s.argument); break;
      case VertexStep::Reset: hr = e->Reset(); break;
      case VertexStep::ResetToEnd: hr = e->ResetToEnd(); break;
    }
    EXPECT_EQ(hr, s.hr) << "step " << line;
    if (s.op <= VertexStep::QueryNextInPart) {
      // Query steps fill the caller's point, the others hand out a new one, which stays null when
      // the walk has ended.
      EXPECT_EQ(query ? Which(mine) : Which(out), s.point) << "step " << line;
      const LONG index = s.index < 0 ? untouched : s.index;
      EXPECT_EQ(vertex, index) << "step " << line;
      EXPECT_EQ(part, partGiven ? index : untouched) << "step " << line;
    }
    if (out) out->Release();
    ++line;
  }
  mine->Release();
}

TEST(IndexedEnumGeometry, VertexStepsMoveEveryTimeAndStopAtBothEnds) {
  Multipoint* mp = Points(5);
  IEnumVertex* e = nullptr;
  // Point 3 is at place 0 of the list and point 1 at place 1. The script's last two columns are
  // thus 3, 0 and 1, 1: first the member, then its place.
  ASSERT_EQ(IndexedEnumGeometry::Create(mp, 2, Items({3, 1}), IID_IEnumVertex, reinterpret_cast<void**>(&e)), S_OK);
  using S = VertexStep;
  // A skip that goes too far answers S_FALSE but still moves. From the end, -5 stops before the
  // first member, so the next step gives point 3 at place 0. Skipping 2 from the start is S_OK, as
  // that is the end itself, and 1 more is not.
  RunSteps(e, {
             // Part and vertex index are both the place in the list.
             {S::Next, 0, S_OK, 3, 0},
             {S::Next, 0, S_OK, 1, 1},
             {S::Next, 0, S_FALSE, -1, -1},
             {S::Next, 0, S_FALSE, -1, -1},
             {S::Previous, 0, S_OK, 1, 1},  // from the end, not from past it
             {S::Previous, 0, S_OK, 3, 0},
             {S::Previous, 0, S_FALSE, -1, -1},
             {S::QueryPrevious, 0, S_FALSE, -1, -1},  // empties the caller's point
             {S::QueryNext, 0, S_OK, 3, 0},
             {S::QueryNext, 0, S_OK, 1, 1},
             {S::QueryNext, 0, S_FALSE, -1, -1},
             {S::QueryPrevious, 0, S_OK, 1, 1},
             // Skip may land on the end itself; the step after it finds nothing.
             {S::Reset, 0, S_OK, 0, 0},
             {S::Skip, 2, S_OK, 0, 0},
             {S::Next, 0, S_FALSE, -1, -1},
             {S::Skip, 1, S_FALSE, 0, 0},
             {S::Skip, -5, S_FALSE, 0, 0},
             {S::NextInPart, 0, S_OK, 3, 0},
             {S::QueryNextInPart, 0, S_OK, 1, 1},
             {S::NextInPart, 0, S_FALSE, -1, -1},  // one part: no cycling
             {S::ResetToEnd, 0, S_OK, 0, 0},
             {S::Previous, 0, S_OK, 1, 1},
             {S::Skip, -1, S_OK, 0, 0},
             {S::Skip, -1, S_FALSE, 0, 0},  // before the first
             {S::Next, 0, S_OK, 3, 0},
         });
  e->Release();
  mp->Release();
}

TEST(IndexedEnumGeometry, CloneStartsAgainAndOwnsItsList) {
  Multipoint* mp = Points(5);
  IEnumVertex* e = nullptr;
  ASSERT_EQ(IndexedEnumGeometry::Create(mp, 3, Items({4, 0, 2}), IID_IEnumVertex, reinterpret_cast<void**>(&e)), S_OK);
  IPoint* p = nullptr;
  // Moves the original off the start. A clone that copied the position would begin with 0 and give
  // two members instead of three.
  ASSERT_EQ(e->Next(&p, nullptr, nullptr), S_OK);
  p->Release();
  IEnumVertex* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  // Released before the copy is walked, so a list shared by both would already be gone.
  e->Release();  // the copy's list is its own
  std::vector<LONG> seen;
  // Part and vertex may be null when the caller does not need them.
  while (copy->Next(&p, nullptr, nullptr) == S_OK) {
    seen.push_back(Which(p));
    p->Release();
  }
  EXPECT_EQ(seen, (std::vector<LONG>{4, 0, 2}));
  // The geometry walk of the same object shares the position.
  IEnumGeometry* members = nullptr;
  ASSERT_EQ(copy->QueryInterface(IID_IEnumGeometry, reinterpret_cast<void**>(&members)), S_OK);
  // The vertex walk has just run to the end. Resetting it through this interface also rewinds the
  // geometry walk, which then gives member 4, and the next vertex step goes on with 0.
  EXPECT_EQ(copy->Reset(), S_OK);
  IGeometry* g = nullptr;
  ASSERT_EQ(members->Next(&g), S_OK);
  EXPECT_EQ(Which(g), 4);
  g->Release();
  ASSERT_EQ(copy->Next(&p, nullptr, nullptr), S_OK);
  EXPECT_EQ(Which(p), 0);
  p->Release();
  members->Release();
  copy->Release();
  mp->Release();
}

TEST(IndexedEnumGeometry, RefusalsAndTheEmptyList) {
  Multipoint* mp = Points(2);
  IEnumVertex* e = nullptr;
  ASSERT_EQ(IndexedEnumGeometry::Create(mp, 0, Items({}), IID_IEnumVertex, reinterpret_cast<void**>(&e)), S_OK);
  // With nothing listed, even a skip of zero is S_FALSE.
  EXPECT_EQ(e->Skip(0), S_FALSE);
  // A non-null start value shows that the failed step sets the pointer to null.
  IPoint* p = reinterpret_cast<IPoint*>(1);
  EXPECT_EQ(e->Next(&p, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->Previous(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->QueryNext(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->QueryPrevious(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(e->Clone(nullptr), E_POINTER);
  VARIANT_BOOL last = VARIANT_FALSE;
  // The enumerator is for reading: setting a position directly or changing coordinates and
  // attributes is refused with E_NOTIMPL.
  EXPECT_EQ(e->SetAt(0, 0), E_NOTIMPL);
  EXPECT_EQ(e->IsLastInPart(&last), E_NOTIMPL);
  EXPECT_EQ(e->put_X(1), E_NOTIMPL);
  EXPECT_EQ(e->put_Y(1), E_NOTIMPL);
  EXPECT_EQ(e->put_Z(1), E_NOTIMPL);
  EXPECT_EQ(e->put_M(1), E_NOTIMPL);
  EXPECT_EQ(e->put_ID(1), E_NOTIMPL);
  EXPECT_EQ(e->put_Attribute(kovaAttrZ, 1), E_NOTIMPL);
  e->Release();
  // A list that cannot be walked is refused, and freed (the leak check of the sanitizer build).
  void* out = reinterpret_cast<void*>(1);
  // The list is handed over even when the call is refused, so a caller must not free it after an
  // error. A null collection and a negative count are bad arguments, while a missing out-pointer
  // is E_POINTER.
  EXPECT_EQ(IndexedEnumGeometry::Create(nullptr, 1, Items({0}), IID_IEnumGeometry, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(IndexedEnumGeometry::Create(mp, -1, Items({0}), IID_IEnumGeometry, &out), E_INVALIDARG);
  EXPECT_EQ(IndexedEnumGeometry::Create(mp, 1, Items({0}), IID_IEnumGeometry, nullptr), E_POINTER);
  mp->Release();
}

}  // namespace
