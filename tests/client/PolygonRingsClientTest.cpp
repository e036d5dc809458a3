// The polygon's ring structure through COM: exterior and interior rings, the canonical ring
// order computed on first use, the ring queries with their counts and errors, closing and the
// ring bags.
#include <gtest/gtest.h>

#include "PolygonRings.h"

namespace {

using namespace vxtest::client;

class PolygonRingsClient : public RingsClient {};

// O holds the hole H, H the island I, I the hole J.
const Square O = Shell(0, 0, 100), H = Hole(10, 10, 80), I = Shell(20, 20, 60), J = Hole(30, 30, 40);

struct OrderCase {
  const char* name;
  std::vector<Square> input;
  std::vector<int> order;      // input positions in canonical order
  std::vector<LONG> interior;  // interior count after each exterior ring, in canonical order
};

TEST_F(PolygonRingsClient, UnorderedRingsComeIntoCanonicalOrderOnFirstUse) {
  const std::vector<OrderCase> cases = {
      {"all exterior keep their order", {Shell(0, 0, 10), Shell(20, 0, 10)}, {0, 1}, {0, 0}},
      {"one exterior ring swaps into the first slot", {Hole(1, 1, 2), Hole(5, 5, 2), Shell(0, 0, 10)}, {2, 1, 0}, {2}},
      {"holes follow their own shells", {Hole(22, 2, 2), Shell(0, 0, 10), Hole(2, 2, 2), Shell(20, 0, 10)},
       {1, 2, 3, 0}, {1, 1}},
      {"canonical input stays", {O, H, I, J}, {0, 1, 2, 3}, {1, 1}},
      {"island in a hole, input reversed", {J, H, O, I}, {2, 1, 3, 0}, {1, 1}},
      // The hole of the island follows the big shell here, which also holds its inner point:
      // the innermost shell that holds it is its own.
      {"island's hole right after the outer shell", {O, J, H, I}, {0, 2, 3, 1}, {1, 1}},
      // Exterior rings keep their part order; the hole moves up behind its shell.
      {"two islands in one hole", {Shell(30, 30, 10), O, Shell(60, 60, 10), H}, {0, 1, 3, 2}, {0, 1, 0}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolygon4> polygon = Squares(c.input);
    const std::vector<ComPtr<IRing>> before = RingsOf(polygon.Get());
    LONG exteriors = -1;
    ASSERT_EQ(polygon->get_ExteriorRingCount(&exteriors), S_OK);
    ASSERT_EQ(exteriors, static_cast<LONG>(c.interior.size()));
    // The count needs no order; the interior count establishes it.
    std::vector<IRing*> outer(static_cast<size_t>(exteriors));
    ASSERT_EQ(polygon->QueryExteriorRings(outer.data()), S_OK);
    std::vector<ComPtr<IRing>> held;
    for (IRing* r : outer) {
      ComPtr<IRing> h;
      h.Attach(r);
      held.push_back(h);
    }
    for (size_t k = 0; k < held.size(); ++k) {
      LONG n = -1;
      ASSERT_EQ(polygon->get_InteriorRingCount(held[k].Get(), &n), S_OK);
      EXPECT_EQ(n, c.interior[k]);
    }
    EXPECT_EQ(Positions(before, RingsOf(polygon.Get())), c.order);
  }
}

TEST_F(PolygonRingsClient, InteriorRingsAndTheirExteriorRingFollowTheOrder) {
  ComPtr<IPolygon4> polygon = Squares({J, H, O, I});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());  // J H O I
  LONG n = -1;
  ASSERT_EQ(polygon->get_InteriorRingCount(in[2].Get(), &n), S_OK);
  ASSERT_EQ(n, 1);
  IRing* holes[1] = {nullptr};
  ASSERT_EQ(polygon->QueryInteriorRings(in[2].Get(), holes), S_OK);
  ComPtr<IRing> hole;
  hole.Attach(holes[0]);
  EXPECT_TRUE(Same(hole.Get(), in[1].Get()));

  const struct {
    int interior, exterior;
  } finds[] = {{0, 3}, {1, 2}};
  for (const auto& f : finds) {
    ComPtr<IRing> found;
    ASSERT_EQ(polygon->FindExteriorRing(in[static_cast<size_t>(f.interior)].Get(), found.Address()), S_OK);
    EXPECT_TRUE(Same(found.Get(), in[static_cast<size_t>(f.exterior)].Get())) << f.interior;
  }
  // An interior ring's own count runs to the next exterior ring.
  ASSERT_EQ(polygon->get_InteriorRingCount(in[1].Get(), &n), S_OK);
  EXPECT_EQ(n, 0);
  // Exterior rings come in part order.
  IRing* outer[2] = {nullptr, nullptr};
  ASSERT_EQ(polygon->QueryExteriorRingsEx(2, outer), S_OK);
  ComPtr<IRing> first, second;
  first.Attach(outer[0]);
  second.Attach(outer[1]);
  EXPECT_TRUE(Same(first.Get(), in[2].Get()));
  EXPECT_TRUE(Same(second.Get(), in[3].Get()));
}

// A zero-area ring is interior; an empty ring has no point inside and cannot be placed.
TEST_F(PolygonRingsClient, ZeroAreaRingIsInteriorEverywhere) {
  const std::vector<double> flat = {22, 2, 24, 4, 22, 2};
  ComPtr<IPolygon4> polygon = Read({flat, Coords(Shell(0, 0, 10)), Coords(Shell(20, 0, 10))});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  LONG n = -1;
  ASSERT_EQ(polygon->get_ExteriorRingCount(&n), S_OK);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(polygon->get_InteriorRingCount(in[2].Get(), &n), S_OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Positions(in, RingsOf(polygon.Get())), (std::vector<int>{1, 2, 0}));
  ComPtr<IRing> found;
  ASSERT_EQ(polygon->FindExteriorRing(in[0].Get(), found.Address()), S_OK);
  EXPECT_TRUE(Same(found.Get(), in[2].Get()));
}

struct FailedOrderCase {
  const char* name;
  std::vector<std::vector<double>> rings;
};

// A hole no larger shell holds, holes without a shell, a ring that gives no inner point: the
// order cannot be made, and it is not taken as made on the next query either.
TEST_F(PolygonRingsClient, FailedOrderingKeepsAnsweringNotSimple) {
  const std::vector<FailedOrderCase> cases = {
      {"hole outside every shell", {Coords(Shell(0, 0, 10)), Coords(Shell(20, 0, 10)), Coords(Hole(50, 50, 2))}},
      {"hole around a smaller shell",
       {Coords(Shell(0, 0, 10)), Coords(Shell(40, 0, 4)), Coords(Hole(39, -1, 6))}},
      {"holes and no shell", {Coords(Hole(0, 0, 10)), Coords(Hole(20, 0, 10))}},
      {"ring too small for an inner point", {Coords(Shell(0, 0, 10)), Coords(Shell(20, 0, 10)), {22, 2, 22 + 1e-13, 2, 22, 2}}},
  };
  for (const FailedOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPolygon4> polygon = Read(c.rings);
    const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
    for (int attempt = 0; attempt < 2; ++attempt) {
      LONG n = -1;
      EXPECT_TRUE(Fails(polygon->get_InteriorRingCount(in[0].Get(), &n), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
      EXPECT_EQ(n, 0);
      ComPtr<IRing> found;
      EXPECT_TRUE(Fails(polygon->FindExteriorRing(in.back().Get(), found.Address()), kNotKnownSimple, IID_IPolygon,
                        kNotSimpleText));
      EXPECT_EQ(found.Get(), nullptr);
      IPolygon* components[1] = {nullptr};
      LONG exteriors = 0;
      ASSERT_EQ(polygon->get_ExteriorRingCount(&exteriors), S_OK);
      if (exteriors > 0) {
        EXPECT_TRUE(Fails(polygon->GetConnectedComponents(1, components), kNotKnownSimple, IID_IPolygon2,
                          kNotSimpleText));
        EXPECT_EQ(components[0], nullptr);
      }
      // Nothing moved.
      std::vector<int> unmoved;
      for (size_t k = 0; k < in.size(); ++k) unmoved.push_back(static_cast<int>(k));
      EXPECT_EQ(Positions(in, RingsOf(polygon.Get())), unmoved);
    }
  }
}

// After the stray hole goes, the order is made from the rings that are left.
TEST_F(PolygonRingsClient, OrderIsMadeAgainAfterAnEdit) {
  ComPtr<IPolygon4> polygon = Squares({Shell(0, 0, 10), Shell(20, 0, 10), Hole(50, 50, 2)});
  std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  LONG n = -1;
  ASSERT_EQ(polygon->get_InteriorRingCount(in[0].Get(), &n), kNotKnownSimple);
  ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(polygon.Get());
  ASSERT_EQ(parts->RemoveGeometries(2, 1), S_OK);
  // Any edit of the parts leaves the polygon to be simplified; a caller that knows better says so.
  EXPECT_EQ(polygon->get_InteriorRingCount(in[0].Get(), &n), kNotKnownSimple);
  MarkKnownSimple(polygon.Get());
  ASSERT_EQ(polygon->get_InteriorRingCount(in[0].Get(), &n), S_OK);
  EXPECT_EQ(n, 0);

  // A hole put in front joins the second shell, which moves up to hold it.
  ComPtr<IPolygon4> source = Squares({Hole(22, 2, 2)});
  ComPtr<IRing> hole = RingAt(source.Get(), 0);
  ComPtr<IGeometry> asGeometry = As<IGeometry>(hole.Get());
  IGeometry* one[1] = {asGeometry.Get()};
  ASSERT_EQ(parts->InsertGeometries(0, 1, one), S_OK);
  MarkKnownSimple(polygon.Get());
  ASSERT_EQ(polygon->get_InteriorRingCount(in[1].Get(), &n), S_OK);
  EXPECT_EQ(n, 1);
  std::vector<ComPtr<IRing>> expected = {in[0], in[1], hole};
  EXPECT_EQ(Positions(expected, RingsOf(polygon.Get())), (std::vector<int>{0, 1, 2}));
  // Ordering asked the polygon's index for containment; it stays allowed.
  VARIANT_BOOL allowed = VARIANT_FALSE;
  ASSERT_EQ(As<ISpatialIndex>(polygon.Get())->get_AllowIndexing(&allowed), S_OK);
  EXPECT_EQ(allowed, VARIANT_TRUE);
}

TEST_F(PolygonRingsClient, QueriesRefuseWhatTheyCannotAnswer) {
  ComPtr<IPolygon4> polygon = Squares({Shell(0, 0, 10), Hole(2, 2, 2), Shell(20, 0, 10)});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  ComPtr<IPolygon4> other = Squares({Shell(0, 0, 10)});
  ComPtr<IRing> stranger = RingAt(other.Get(), 0);
  IRing* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  LONG n = 7;
  ComPtr<IRing> found;

  // Null pointers and the exterior array of no room.
  EXPECT_EQ(polygon->get_ExteriorRingCount(nullptr), E_POINTER);
  EXPECT_EQ(polygon->QueryExteriorRings(nullptr), E_POINTER);
  EXPECT_EQ(polygon->QueryExteriorRingsEx(0, slots), E_POINTER);
  EXPECT_EQ(polygon->get_InteriorRingCount(nullptr, &n), E_POINTER);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(polygon->get_InteriorRingCount(in[0].Get(), nullptr), E_POINTER);
  EXPECT_EQ(polygon->QueryInteriorRingsEx(in[0].Get(), 1, nullptr), E_POINTER);
  EXPECT_EQ(polygon->FindExteriorRing(in[1].Get(), nullptr), E_POINTER);
  EXPECT_EQ(polygon->FindExteriorRing(nullptr, found.Address()), E_POINTER);

  // Counts outside the rings there are.
  EXPECT_TRUE(Fails(polygon->QueryExteriorRingsEx(3, slots), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_TRUE(Fails(polygon->QueryExteriorRingsEx(-1, slots), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_TRUE(Fails(polygon->QueryInteriorRingsEx(in[0].Get(), 2, slots), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_TRUE(Fails(polygon->QueryInteriorRingsEx(in[0].Get(), -1, slots), kCountOutOfRange, IID_IPolygon2, kCountText));
  EXPECT_EQ(slots[0], nullptr);
  // A count of 0 interior rings writes nothing.
  EXPECT_EQ(polygon->QueryInteriorRingsEx(in[0].Get(), 0, slots), S_OK);
  EXPECT_EQ(slots[0], nullptr);
  // Fewer exterior rings than there are: the first ones.
  ASSERT_EQ(polygon->QueryExteriorRingsEx(1, slots), S_OK);
  ComPtr<IRing> first;
  first.Attach(slots[0]);
  EXPECT_TRUE(Same(first.Get(), in[0].Get()));
  EXPECT_EQ(slots[1], nullptr);

  // Rings of another polygon, and an exterior ring where an interior one is asked for.
  EXPECT_TRUE(Fails(polygon->get_InteriorRingCount(stranger.Get(), &n), kRingNotInPolygon, IID_IPolygon, kNotPartText));
  EXPECT_TRUE(Fails(polygon->QueryInteriorRingsEx(stranger.Get(), 0, slots), kRingNotInPolygon, IID_IPolygon,
                    kNotPartText));
  EXPECT_TRUE(Fails(polygon->FindExteriorRing(stranger.Get(), found.Address()), kRingNotInPolygon, IID_IPolygon,
                    kNotPartText));
  EXPECT_TRUE(Fails(polygon->FindExteriorRing(in[2].Get(), found.Address()), kRingIsExterior, IID_IPolygon,
                    kExteriorText));
  EXPECT_EQ(found.Get(), nullptr);
}

TEST_F(PolygonRingsClient, PolygonNotKnownSimpleAnswersNoRings) {
  ComPtr<IPolygon4> polygon = Squares({Shell(0, 0, 10), Hole(2, 2, 2)});
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  ASSERT_EQ(As<ITopologicalOperator2>(polygon.Get())->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  LONG n = 5;
  IRing* slots[2] = {nullptr, nullptr};
  ComPtr<IRing> found;
  ComPtr<IGeometryBag> bag;
  EXPECT_TRUE(Fails(polygon->get_ExteriorRingCount(&n), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(Fails(polygon->QueryExteriorRingsEx(1, slots), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  n = 5;
  EXPECT_TRUE(Fails(polygon->get_InteriorRingCount(in[0].Get(), &n), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(Fails(polygon->QueryInteriorRingsEx(in[0].Get(), 1, slots), kNotKnownSimple, IID_IPolygon,
                    kNotSimpleText));
  EXPECT_TRUE(Fails(polygon->FindExteriorRing(in[1].Get(), found.Address()), kNotKnownSimple, IID_IPolygon,
                    kNotSimpleText));
  // The all-rings form asks with the count it got, 0: no room.
  EXPECT_EQ(polygon->QueryExteriorRings(slots), E_POINTER);
  EXPECT_EQ(slots[0], nullptr);

  // An empty polygon counts as known simple and has no rings.
  ComPtr<IPolygon4> empty = New<IPolygon4>(CLSID_Polygon);
  ASSERT_EQ(As<ITopologicalOperator2>(empty.Get())->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  ASSERT_EQ(empty->get_ExteriorRingCount(&n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(empty->QueryExteriorRings(slots), E_POINTER);
}

// Each ring closes itself; the polygon's length then counts the closing segment.
TEST_F(PolygonRingsClient, CloseClosesEveryRing) {
  ComPtr<IPolygon4> polygon = New<IPolygon4>(CLSID_Polygon);
  const double open[][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  ComPtr<IPointCollection> ring = New<IPointCollection>(CLSID_Ring);
  for (const auto& p : open) {
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    point->PutCoords(p[0], p[1]);
    ASSERT_EQ(ring->AddPoint(point.Get(), nullptr, nullptr), S_OK);
  }
  ComPtr<IGeometry> part = As<IGeometry>(ring.Get());
  ASSERT_EQ(As<IGeometryCollection>(polygon.Get())->AddGeometry(part.Get(), nullptr, nullptr), S_OK);
  double length = 0;
  ASSERT_EQ(polygon->get_Length(&length), S_OK);
  ASSERT_EQ(length, 30);
  ASSERT_EQ(polygon->Close(), S_OK);
  VARIANT_BOOL closed = VARIANT_FALSE;
  ASSERT_EQ(As<ICurve>(part.Get())->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
  ASSERT_EQ(polygon->get_Length(&length), S_OK);
  EXPECT_EQ(length, 40);
  // Closed rings stay as they are.
  ASSERT_EQ(polygon->Close(), S_OK);
  ASSERT_EQ(polygon->get_Length(&length), S_OK);
  EXPECT_EQ(length, 40);
}

TEST_F(PolygonRingsClient, RingBagsHoldThePolygonsOwnRings) {
  ComPtr<IPolygon4> polygon = Squares({Hole(22, 2, 2), Shell(0, 0, 10), Hole(2, 2, 2), Hole(5, 5, 2), Shell(20, 0, 10)});
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(polygon->putref_SpatialReference(sr.Get()), S_OK);
  const std::vector<ComPtr<IRing>> in = RingsOf(polygon.Get());
  auto members = [&](IGeometryBag* bag) {
    std::vector<ComPtr<IRing>> out;
    ComPtr<IGeometryCollection> c = As<IGeometryCollection>(bag);
    for (LONG i = 0; i < PartCount(bag); ++i) {
      ComPtr<IGeometry> g;
      EXPECT_EQ(c->get_Geometry(i, g.Address()), S_OK);
      out.push_back(As<IRing>(g.Get()));
    }
    ComPtr<ISpatialReference> its;
    bag->get_SpatialReference(its.Address());
    EXPECT_TRUE(Same(its.Get(), sr.Get()));
    return out;
  };
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(polygon->get_ExteriorRingBag(bag.Address()), S_OK);
  EXPECT_EQ(Positions(in, members(bag.Get())), (std::vector<int>{1, 4}));
  ASSERT_EQ(polygon->get_InteriorRingBag(in[1].Get(), bag.Address()), S_OK);
  EXPECT_EQ(Positions(in, members(bag.Get())), (std::vector<int>{2, 3}));
  ASSERT_EQ(polygon->get_InteriorRingBag(in[4].Get(), bag.Address()), S_OK);
  EXPECT_EQ(Positions(in, members(bag.Get())), (std::vector<int>{0}));

  EXPECT_EQ(polygon->get_ExteriorRingBag(nullptr), E_POINTER);
  ComPtr<IPolygon4> other = Squares({Shell(0, 0, 1)});
  EXPECT_TRUE(Fails(polygon->get_InteriorRingBag(RingAt(other.Get(), 0).Get(), bag.Address()), kRingNotInPolygon,
                    IID_IPolygon, kNotPartText));
  EXPECT_EQ(bag.Get(), nullptr);
  ASSERT_EQ(As<ITopologicalOperator2>(polygon.Get())->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  EXPECT_TRUE(Fails(polygon->get_ExteriorRingBag(bag.Address()), kNotKnownSimple, IID_IPolygon, kNotSimpleText));
  EXPECT_EQ(bag.Get(), nullptr);

  // An empty polygon gives an empty bag.
  ComPtr<IPolygon4> empty = New<IPolygon4>(CLSID_Polygon);
  ASSERT_EQ(empty->get_ExteriorRingBag(bag.Address()), S_OK);
  EXPECT_EQ(PartCount(bag.Get()), 0);
}

}  // namespace
