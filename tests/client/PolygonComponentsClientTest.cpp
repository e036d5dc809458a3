// The polygon's connected and outermost components through COM: new polygons of the
// polygon's own rings, as arrays and as bags, with their counts and errors.
#include <gtest/gtest.h>

#include "PolygonRings.h"

namespace {

using namespace vxtest::client;

// Checks how a polygon splits into component polygons, through caller-sized arrays and through
// geometry bags. Each test builds a polygon from square shells and holes, takes its rings as the
// reference list, and describes every component by the positions of its rings in that list.
// Expectations therefore compare both the grouping and the order of rings, as in {3, 0} for a
// shell listed last and its hole listed first. Filled array slots are references that the test has
// to release, which the holder struct does on scope exit.
class PolygonComponentsClient : public RingsClient {
 protected:
  // The rings of each component as positions among `in`.
  static std::vector<std::vector<int>> Shapes(const std::vector<ComPtr<IRing>>& in, IPolygon* const* components,
                                              LONG count) {
    // A null slot becomes an empty list, so an expected {} means that no polygon was made there,
    // and the slot is not dereferenced.
    std::vector<std::vector<int>> out;
    for (LONG k = 0; k < count; ++k)
      out.push_back(components[k] ? Positions(in, RingsOf(components[k])) : std::vector<int>{});
    return out;
  }
  // Owns the references written into its slots. They start null so that the destructor releases
  // just those a call filled, also when a failed ASSERT leaves the test early.
  struct Held {
    std::vector<IPolygon*> slots;
    explicit Held(size_t n) : slots(n, nullptr) {}
    ~Held() {
      for (IPolygon* p : slots)
        if (p) p->Release();
    }
  };
};

TEST_F(PolygonComponentsClient, ConnectedComponentsAreShellsWithTheirHoles) {
  // Hole 0 comes before its shell 3 in the ring order, so the grouping cannot come from adjacency:
  // the components are {1, 2} and {3, 0}, shell first in each.
  ComPtr<IPolygon4> polygon = Squares({Hole(22, 2, 2), Shell(0, 0, 10), Hole(2, 2, 2), Shell(20, 0, 10)});
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(polygon->putref_SpatialReference(sr.Get()), S_OK);
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  {
    Held made(2);
    ASSERT_EQ(polygon->GetConnectedComponents(2, made.slots.data()), S_OK);
    EXPECT_EQ(Shapes(in, made.slots.data(), 2), (std::vector<std::vector<int>>{{1, 2}, {3, 0}}));
    for (IPolygon* p : made.slots) {
      EXPECT_TRUE(KnownSimple(p));
      ComPtr<ISpatialReference> its;
      p->get_SpatialReference(its.Address());
      EXPECT_TRUE(Same(its.Get(), sr.Get()));
    }
  }
  {
    // Asking for fewer components than exist succeeds: the first is delivered and the second slot
    // stays null. A count of zero is accepted too.
    Held made(2);
    ASSERT_EQ(polygon->GetConnectedComponents(1, made.slots.data()), S_OK);
    EXPECT_EQ(Shapes(in, made.slots.data(), 1), (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(made.slots[1], nullptr);
    EXPECT_EQ(polygon->GetConnectedComponents(0, made.slots.data()), S_OK);
  }
  // Awareness comes along.
  ComPtr<IPolygon4> measured = Squares({Shell(0, 0, 10)});
  ASSERT_EQ(As<IMAware>(measured.Get())->put_MAware(VARIANT_TRUE), S_OK);
  Held one(1);
  ASSERT_EQ(measured->GetConnectedComponents(1, one.slots.data()), S_OK);
  // Starts false, so the true expected below has to come from the component.
  VARIANT_BOOL aware = VARIANT_FALSE;
  As<IMAware>(one.slots[0])->get_MAware(&aware);
  EXPECT_EQ(aware, VARIANT_TRUE);
}

TEST_F(PolygonComponentsClient, ComponentCallsRefuseWhatTheyCannotAnswer) {
  ComPtr<IPolygon4> polygon = Squares({Shell(0, 0, 10), Hole(2, 2, 2), Shell(20, 0, 10)});
  Held made(3);
  VARIANT_BOOL more = VARIANT_FALSE;
  EXPECT_EQ(polygon->GetConnectedComponents(1, nullptr), E_POINTER);
  EXPECT_EQ(polygon->GetOutermostComponents(1, nullptr, &more), E_POINTER);
  // Two shells make two components, so a count of 3 is refused outright and no slot is filled,
  // where the outermost call would leave surplus slots null.
  EXPECT_TRUE(Fails(polygon->GetConnectedComponents(3, made.slots.data()), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_EQ(made.slots[0], nullptr);
  EXPECT_TRUE(Fails(polygon->GetConnectedComponents(-1, made.slots.data()), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_TRUE(Fails(polygon->GetOutermostComponents(0, made.slots.data(), &more), kCountOutOfRange, IID_IPolygon2,
                    kCountText));
  // The flag is written even though the call fails. It was false before, and the empty polygon
  // below turns it back to false while returning the same error.
  EXPECT_EQ(more, VARIANT_TRUE);  // rings were left out
  ComPtr<IPolygon4> empty = New<IPolygon4>(CLSID_Polygon);
  EXPECT_EQ(empty->GetOutermostComponents(0, made.slots.data(), &more), kCountOutOfRange);
  EXPECT_EQ(more, VARIANT_FALSE);

  // With the known-simple flag cleared, even the valid count of 1 is refused. The array calls
  // report the error under IID_IPolygon2, the bag getters under IID_IPolygon.
  ASSERT_EQ(As<ITopologicalOperator2>(polygon.Get())->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  EXPECT_TRUE(Fails(polygon->GetConnectedComponents(1, made.slots.data()), kNotKnownSimple, IID_IPolygon2,
                    kNotSimpleText));
  EXPECT_TRUE(Fails(polygon->GetOutermostComponents(1, made.slots.data(), nullptr), kNotKnownSimple, IID_IPolygon2,
                    kNotSimpleText));
  ComPtr<IGeometryBag> bag;
  EXPECT_TRUE(Fails(polygon->get_ConnectedComponentBag(bag.Address()), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  EXPECT_TRUE(Fails(polygon->get_OutermostComponentBag(bag.Address()), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  EXPECT_EQ(bag.Get(), nullptr);
  // Holds for the whole test: none of the refused calls left a polygon behind.
  for (IPolygon* p : made.slots) EXPECT_EQ(p, nullptr);
}

// Shells only: one component each, as many as there is room for.
TEST_F(PolygonComponentsClient, OutermostComponentsOfDisjointShells) {
  ComPtr<IPolygon4> polygon = Squares({Shell(0, 0, 10), Shell(20, 0, 5), Shell(40, 0, 20)});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  // A count above the number of components is no error here: 4 slots for 3 shells give three
  // polygons, a null slot and no more to come. A count of 1 leaves two out, so the flag is true.
  const struct {
    LONG count;
    std::vector<std::vector<int>> shapes;
    VARIANT_BOOL more;
  } cases[] = {
      {1, {{0}}, VARIANT_TRUE},
      {3, {{0}, {1}, {2}}, VARIANT_FALSE},
      {4, {{0}, {1}, {2}, {}}, VARIANT_FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Held made(static_cast<size_t>(c.count));
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that left the flag unwritten
    // would fail the comparison.
    VARIANT_BOOL more = 7;
    ASSERT_EQ(polygon->GetOutermostComponents(c.count, made.slots.data(), &more), S_OK);
    EXPECT_EQ(Shapes(in, made.slots.data(), c.count), c.shapes);
    EXPECT_EQ(more, c.more);
    for (IPolygon* p : made.slots) {
      if (p) {
        EXPECT_TRUE(KnownSimple(p));
      }
    }
  }
}

// An island in a lake belongs to the land around the lake; a shell apart makes its own.
TEST_F(PolygonComponentsClient, OutermostComponentsTakeIslandsIntoTheirShell) {
  ComPtr<IPolygon4> polygon =
      Squares({Shell(200, 0, 10), Hole(30, 30, 40), Shell(0, 0, 100), Shell(20, 20, 60), Hole(10, 10, 80)});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());  // S J O I H
  // Rings 2, 4, 3 and 1 nest from the outside in and form one component. It comes first although
  // the separate shell is ring 0, so components need not follow the input order.
  const struct {
    LONG count;
    std::vector<std::vector<int>> shapes;
    VARIANT_BOOL more;
  } cases[] = {
      {3, {{2, 4, 3, 1}, {0}, {}}, VARIANT_FALSE},
      {1, {{2, 4, 3, 1}}, VARIANT_TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Held made(static_cast<size_t>(c.count));
    VARIANT_BOOL more = 7;
    ASSERT_EQ(polygon->GetOutermostComponents(c.count, made.slots.data(), &more), S_OK);
    EXPECT_EQ(Shapes(in, made.slots.data(), c.count), c.shapes);
    EXPECT_EQ(more, c.more);
  }
  // The bag getter takes no count and returns both components, with no counterpart to the null
  // third slot above.
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(polygon->get_OutermostComponentBag(bag.Address()), S_OK);
  EXPECT_EQ(PartCount(bag.Get()), 2);
}

TEST_F(PolygonComponentsClient, ComponentBagsHoldComponentsMarkedSimple) {
  ComPtr<IPolygon4> polygon = Squares({Hole(22, 2, 2), Shell(0, 0, 10), Hole(2, 2, 2), Shell(20, 0, 10)});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  // Describes a bag as Shapes does an array, checking that each member is known simple. Positions
  // refer to the captured rings, so it suits only bags made from this polygon. It returns a value,
  // which rules out ASSERT macros inside.
  auto members = [&](IGeometryBag* bag) {
    std::vector<std::vector<int>> out;
    ComPtr<IGeometryCollection> c = As<IGeometryCollection>(bag);
    for (LONG i = 0; i < PartCount(bag); ++i) {
      ComPtr<IGeometry> g;
      EXPECT_EQ(c->get_Geometry(i, g.Address()), S_OK);
      EXPECT_TRUE(KnownSimple(g.Get()));
      out.push_back(Positions(in, RingsOf(g.Get())));
    }
    return out;
  };
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(polygon->get_ConnectedComponentBag(bag.Address()), S_OK);
  EXPECT_EQ(members(bag.Get()), (std::vector<std::vector<int>>{{1, 2}, {3, 0}}));
  ComPtr<IPolygon4> shells = Squares({Shell(0, 0, 10), Shell(20, 0, 10)});
  const std::vector<ComPtr<IRing>> two = RingsOf(shells.Get());
  ASSERT_EQ(shells->get_OutermostComponentBag(bag.Address()), S_OK);
  EXPECT_EQ(PartCount(bag.Get()), 2);
  // An empty polygon yields a bag with no members and S_OK from both getters, unlike the array
  // call for outermost components, which refuses a count of zero.
  ComPtr<IPolygon4> empty = New<IPolygon4>(CLSID_Polygon);
  ASSERT_EQ(empty->get_ConnectedComponentBag(bag.Address()), S_OK);
  EXPECT_EQ(PartCount(bag.Get()), 0);
  ASSERT_EQ(empty->get_OutermostComponentBag(bag.Address()), S_OK);
  EXPECT_EQ(PartCount(bag.Get()), 0);
}

}  // namespace
