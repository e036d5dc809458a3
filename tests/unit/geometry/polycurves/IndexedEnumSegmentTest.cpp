// The enumerator over a list of (part, segment) pairs, over both representations.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ContainmentFixture.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/IndexedEnumSegment.h"

using KOVA::ComPtr;

using namespace vxtest::polycurves;

namespace {

// Allocated with malloc and not freed by the tests: the list is handed over to
// IndexedEnumSegment::New. The extra slot keeps the size above zero, since malloc(0) may return
// null for an empty list.
KOVA::SegmentIndex* List(std::initializer_list<KOVA::SegmentIndex> pairs) {
  auto* out = static_cast<KOVA::SegmentIndex*>(std::malloc(sizeof(KOVA::SegmentIndex) * (pairs.size() + 1)));
  size_t i = 0;
  for (const KOVA::SegmentIndex& p : pairs) out[i++] = p;
  return out;
}

// Parts of 3 and 2 segments, the second part's segments one unit higher.
ComPtr<IGeometry> TwoParts(bool edit) {
  ComPtr<IGeometry> g = NewPoly({{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 1}, {1, 1}, {2, 1}}}, false);
  // Asking for IPolycurve is the only step that sets the edit case apart; it moves the geometry to
  // its edit representation, which stays after the pointer is released.
  if (edit) {
    ComPtr<IPolycurve> curve;
    EXPECT_EQ(g->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
  }
  return g;
}

// Shape() is null once the geometry is in its edit representation, and that picks the overload of
// New. The result is written through Address(), so the ComPtr takes over the new reference without
// adding one.
ComPtr<IEnumSegment> Over(IGeometry* g, std::initializer_list<KOVA::SegmentIndex> pairs) {
  KOVA::PolyBase* facade = Facade(g);
  ComPtr<IEnumSegment> e;
  KOVA::SegmentIndex* list = List(pairs);
  const LONG n = static_cast<LONG>(pairs.size());
  if (KOVA::ShapePolyBase* shape = facade->Shape())
    *e.Address() = KOVA::IndexedEnumSegment::New(*shape, n, list);
  else
    *e.Address() = KOVA::IndexedEnumSegment::New(*facade->m_rep->AsEdit(), n, list);
  return e;
}

}  // namespace

// The list goes back and forth between the parts and repeats a pair, so neither sorting nor
// dropping duplicates would pass. Only get_IsRecycling differs between the two representations.
TEST(IndexedEnumSegment, DeliversTheListedPairsInListOrder) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit representation" : "shape representation");
    ComPtr<IGeometry> g = TwoParts(edit);
    ComPtr<IEnumSegment> e = Over(g.Get(), {{1, 0}, {0, 2}, {1, 0}});
    ASSERT_TRUE(e);
    ISegment* s = nullptr;
    LONG part = -9, segment = -9;
    ASSERT_EQ(e->Next(&s, &part, &segment), S_OK);
    WKSPoint from{};
    s->QueryWKSFromPoint(&from);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(from.Y, 1);
    // Released before the next call, as a recycling enumerator may use the same segment object
    // again.
    s->Release();
    ASSERT_EQ(e->Next(&s, &part, &segment), S_OK);
    s->QueryWKSFromPoint(&from);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(from.X, 2);
    s->Release();
    VARIANT_BOOL last = VARIANT_FALSE;
    EXPECT_EQ(e->IsLastInPart(&last), S_OK);
    // Asks about the pair just delivered, (0, 2), the last of part 0's three segments; that the
    // list still has a pair to come does not matter.
    EXPECT_EQ(last, VARIANT_TRUE);
    ASSERT_EQ(e->Next(&s, &part, &segment), S_OK);  // a pair listed twice comes twice
    EXPECT_EQ(part, 1);
    s->Release();
    s = nullptr;
    part = segment = -9;
    EXPECT_EQ(e->Next(&s, &part, &segment), S_FALSE);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(part, -9);  // untouched at the end
    EXPECT_EQ(e->Reset(), S_OK);
    // After Reset the first pair, (1, 0), comes again, even though the end had been reached.
    ASSERT_EQ(e->Next(&s, &part, &segment), S_OK);
    EXPECT_EQ(part, 1);
    s->Release();
    VARIANT_BOOL recycling = VARIANT_FALSE;
    e->get_IsRecycling(&recycling);
    EXPECT_EQ(recycling != VARIANT_FALSE, !edit);
  }
}

// The end is reported at once, with the part and segment outputs left out, which is allowed; the
// segment output is not optional.
TEST(IndexedEnumSegment, EmptyListAndRefusedOperations) {
  ComPtr<IGeometry> g = TwoParts(false);
  ComPtr<IEnumSegment> e = Over(g.Get(), {});
  ISegment* s = nullptr;
  EXPECT_EQ(e->Next(&s, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(e->Next(nullptr, nullptr, nullptr), E_POINTER);
  ComPtr<IEnumSegment> copy;
  EXPECT_EQ(e->Clone(copy.Address()), E_NOTIMPL);
  EXPECT_EQ(e->Previous(&s, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(e->Skip(-2), E_INVALIDARG);  // before the first pair
}

// The enumerator keeps its geometry alive.
TEST(IndexedEnumSegment, OutlivesTheCallersReference) {
  ComPtr<IEnumSegment> e;
  {
    // The last reference held by the test goes at the closing brace, so the segment read below
    // depends on the one the enumerator holds. Segment 1 of part 0 runs from x 1 to x 2.
    ComPtr<IGeometry> g = TwoParts(true);
    e = Over(g.Get(), {{0, 1}});
  }
  ISegment* s = nullptr;
  ASSERT_EQ(e->Next(&s, nullptr, nullptr), S_OK);
  WKSPoint to{};
  s->QueryWKSToPoint(&to);
  EXPECT_EQ(to.X, 2);
  s->Release();
}
