// The pair table holds exactly the keys each operation takes, and every row answers through its
// dispatcher: its kernel's answer, or E_NOTIMPL for a row whose kernel later work builds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/PairTable.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/operators/TopologicalDispatch.h"

using KOVA::PairOperation;
using KOVA::PairRow;
using namespace vxtest::operators;

namespace {

std::set<int> KeysOf(PairOperation op, bool is3D) {
  size_t n = 0;
  const PairRow* rows = KOVA::g_PairRows(&n);
  std::set<int> keys;
  for (size_t i = 0; i < n; ++i)
    if (rows[i].operation == op && (rows[i].dims & (is3D ? KOVA::c_In3D : KOVA::c_In2D))) {
      EXPECT_TRUE(keys.insert(rows[i].key).second) << "key " << rows[i].key << " twice";
      EXPECT_EQ(KOVA::g_FindPairRow(op, is3D, rows[i].key), &rows[i]);
    }
  return keys;
}

// The keys of the disjoint and distance tables: each pair of point, multipoint, polyline,
// polygon, envelope and multipatch, and the segment pairs with a point, an envelope or another
// segment, but none with an elliptic arc and another curve.
const std::set<int> kDisjointKeys = {
    33,  34,  65,  35,  97,  36,  129, 37,  161, 41,  289, 45,  417, 46,  449, 47,  481, 48,  513, 66,  67,
    98,  68,  130, 69,  162, 73,  290, 99,  100, 131, 101, 163, 105, 291, 109, 419, 132, 133, 164, 137, 292,
    297, 165, 169, 293, 173, 421, 174, 453, 175, 485, 176, 517, 429, 430, 461, 431, 493, 432, 525, 462, 463,
    494, 495};

TEST(PairTable, HoldsTheKeysOfEachOperation) {
  EXPECT_EQ(KeysOf(PairOperation::Disjoint, false), kDisjointKeys);
  EXPECT_EQ(KeysOf(PairOperation::Disjoint, true), kDisjointKeys);
  std::set<int> distance = kDisjointKeys;
  distance.erase(109);  // a polyline and a line have no distance
  distance.erase(419);
  EXPECT_EQ(KeysOf(PairOperation::Distance, false), distance);
  EXPECT_EQ(KeysOf(PairOperation::Distance, true), distance);
  EXPECT_EQ(KeysOf(PairOperation::Contains, false),
            (std::set<int>{33, 34, 65, 66, 97, 98, 99, 131, 132, 129, 130, 133, 161, 162, 163, 164, 165, 353}));
  EXPECT_EQ(KeysOf(PairOperation::Touches, false),
            (std::set<int>{35, 97, 36, 129, 37, 161, 67, 98, 68, 130, 69, 162, 165, 99, 100, 101, 131, 132, 133, 163,
                           164}));
  EXPECT_EQ(KeysOf(PairOperation::Overlaps, false), (std::set<int>{66, 165, 99, 132, 133, 164}));
  EXPECT_EQ(KeysOf(PairOperation::Crosses, false), (std::set<int>{99, 100, 101, 131, 163}));
  // The set operations: points and multipoints with each other and with polycurves, and the
  // polycurve overlays and unions of the topology engine.
  // The points' pairs, and every pair of two types of dimension above 1 but multipatches, in
  // either order: the engine's overlay.
  std::set<int> intersect{33, 34, 65, 66, 35, 97, 36, 129, 67, 98, 68, 130};
  for (int a : {3, 4, 5, 6, 11, 13, 14, 15, 16})
    for (int b : {3, 4, 5, 6, 11, 13, 14, 15, 16}) intersect.insert(a * 32 + b);
  EXPECT_EQ(KeysOf(PairOperation::Intersect, false), intersect);
  EXPECT_EQ(KeysOf(PairOperation::Union, false), (std::set<int>{33, 34, 65, 66, 99, 132}));
  EXPECT_EQ(KeysOf(PairOperation::Difference, false), (std::set<int>{33, 34, 35, 36, 65, 66, 67, 68, 99, 100, 132}));
  EXPECT_EQ(KeysOf(PairOperation::SymmetricDifference, false), (std::set<int>{33, 34, 65, 66, 99, 132}));
  for (PairOperation op : {PairOperation::Contains, PairOperation::Touches, PairOperation::Overlaps,
                           PairOperation::Crosses, PairOperation::Intersect, PairOperation::Union,
                           PairOperation::Difference, PairOperation::SymmetricDifference})
    EXPECT_TRUE(KeysOf(op, true).empty());
  // Outside the range, and a path or bag: nothing.
  EXPECT_EQ(KOVA::g_FindPairRow(PairOperation::Disjoint, false, -1), nullptr);
  EXPECT_EQ(KOVA::g_FindPairRow(PairOperation::Disjoint, false, 1 << 12), nullptr);
  EXPECT_EQ(KOVA::g_FindPairRow(PairOperation::Distance, false, KOVA::PairTableKey(6, 1)), nullptr);
}

// The mirrored keys reach the kernel with the operands swapped, so that it always receives its
// first-named type first; the keys the caller's order decides are not mirrored.
TEST(PairTable, MirroredKeysSwapTheOperands) {
  struct Expect {
    PairOperation op;
    bool is3D;
    int key;
    bool swapped;
  };
  for (const Expect& e : {Expect{PairOperation::Disjoint, false, 97, true}, {PairOperation::Disjoint, false, 35, false},
                          {PairOperation::Disjoint, false, 161, true}, {PairOperation::Disjoint, false, 461, true},
                          {PairOperation::Disjoint, false, 131, false}, {PairOperation::Disjoint, true, 100, true},
                          {PairOperation::Touches, false, 35, true}, {PairOperation::Touches, false, 97, false},
                          {PairOperation::Touches, false, 131, false}, {PairOperation::Distance, false, 131, false},
                          {PairOperation::Distance, true, 100, true}, {PairOperation::Distance, false, 525, true}}) {
    const PairRow* row = KOVA::g_FindPairRow(e.op, e.is3D, e.key);
    ASSERT_NE(row, nullptr) << e.key;
    EXPECT_EQ(row->swapped, e.swapped) << e.key;
  }
}

// One geometry of each type, all meeting about (1, 1), so that no box test answers before the
// kernel. In 3D the points, envelopes, lines, multipoints, polylines and polygons carry Zs, at
// height 0.
G Of(int type, bool z) {
  switch (type) {
    case kovaGeometryPoint: return z ? PtZ(1, 1, 0) : Pt(1, 1);
    case kovaGeometryMultipoint:
      return z ? WithZs(Multipoint({{1, 1}, {0, 0}}), Level(0)) : Multipoint({{1, 1}, {0, 0}});
    case kovaGeometryPolyline: return z ? PolylineZ({{{0, 0}, {2, 2}}}, Level(0)) : Polyline({{{0, 0}, {2, 2}}});
    case kovaGeometryPolygon: return z ? PolygonZ({Square(0, 0, 2)}, Level(0)) : Polygon({Square(0, 0, 2)});
    case kovaGeometryEnvelope: return z ? EnvZ(0, 0, 2, 2, -1, 1) : Env(0, 0, 2, 2);
    case kovaGeometryRing: return RingOf({Square(0, 0, 2)});
    case kovaGeometryPath: return PathOf({{{0, 0}, {2, 2}}});
    case kovaGeometryLine: return z ? LiZ({0, 0}, 0, {2, 2}, 0) : Li({0, 0}, {2, 2});
    case kovaGeometryCircularArc: return Arc({1, 0}, {2, 0}, {0, 0}, true);
    case kovaGeometryBezier3Curve: return Bez({0, 0}, {1, 2}, {1, 2}, {2, 0});
    case kovaGeometryEllipticArc: return Ela({1, 1}, 1, 0.5, 0, M_PI);
    default: return G();
  }
}

HRESULT Through(PairOperation op, bool is3D, IGeometry* a, IGeometry* b) {
  VARIANT_BOOL result = 0;
  double distance = 0;
  switch (op) {
    case PairOperation::Disjoint: return KOVA::RelationalDispatch::s_BasicDisjoint(a, b, &result, is3D);
    case PairOperation::Contains: return KOVA::RelationalDispatch::s_Contains(a, b, &result);
    case PairOperation::Touches: return KOVA::RelationalDispatch::s_Touches(a, b, &result);
    case PairOperation::Overlaps: return KOVA::RelationalDispatch::s_Overlaps(a, b, &result);
    case PairOperation::Crosses: return KOVA::RelationalDispatch::s_Crosses(a, b, &result);
    case PairOperation::Distance: {
      HRESULT hr = KOVA::DistanceDispatch::s_BasicReturnDistance(a, b, &distance, is3D);
      if (hr == S_OK) {
        EXPECT_TRUE(std::isfinite(distance) && distance >= 0) << distance;
      }
      return hr;
    }
    case PairOperation::Intersect:
    case PairOperation::Union:
    case PairOperation::Difference:
    case PairOperation::SymmetricDifference: {
      // Known simple, so that the union's and symmetric difference's test passes.
      for (IGeometry* g : {a, b}) {
        KOVA::ComPtr<ITopologicalOperator2> topo;
        if (SUCCEEDED(topo.QueryFrom(g))) topo->put_IsKnownSimple(VARIANT_TRUE);
      }
      G made;
      HRESULT hr = E_UNEXPECTED;
      using KOVA::TopologicalDispatch;
      if (op == PairOperation::Intersect) hr = TopologicalDispatch::s_Intersect(a, b, kovaGeometryNoDimension, made.Address());
      if (op == PairOperation::Union) hr = TopologicalDispatch::s_Union(a, b, made.Address());
      if (op == PairOperation::Difference) hr = TopologicalDispatch::s_Difference(a, b, made.Address());
      if (op == PairOperation::SymmetricDifference) hr = TopologicalDispatch::s_SymmetricDifference(a, b, made.Address());
      EXPECT_EQ(made.Get() != nullptr, hr == S_OK);
      return hr;
    }
    case PairOperation::Count: break;
  }
  return E_UNEXPECTED;
}

TEST(PairTable, EveryRowAnswersThroughItsDispatcher) {
  XYTolerance tolerance(0.001);
  size_t n = 0;
  const PairRow* rows = KOVA::g_PairRows(&n);
  int answered = 0;
  for (size_t i = 0; i < n; ++i) {
    const PairRow& row = rows[i];
    const int ta = row.key >> 5, tb = row.key & 31;
    if (ta == kovaGeometryMultiPatch || tb == kovaGeometryMultiPatch) continue;  // no multipatch class yet
    for (bool is3D : {false, true}) {
      if (!(row.dims & (is3D ? KOVA::c_In3D : KOVA::c_In2D))) continue;
      SCOPED_TRACE("operation " + std::to_string(static_cast<int>(row.operation)) + " key " +
                   std::to_string(row.key) + (is3D ? " 3D" : " 2D"));
      G a = Of(ta, is3D), b = Of(tb, is3D);
      ASSERT_TRUE(a && b);
      const HRESULT hr = Through(row.operation, is3D, a.Get(), b.Get());
      if (row.kernel || row.setKernel) {
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
        ++answered;
      } else {
        EXPECT_EQ(hr, E_NOTIMPL);
      }
    }
  }
  EXPECT_GT(answered, 0);
}

// Every key of the types a relation or distance can be asked about, in both settings of the
// compatibility switch: a key without a row is refused as its operation refuses (distances as
// the wrong type; Disjoint and Contains always as unsupported; Touches, Overlaps and Crosses
// answer false while the switch is on); Contains of a higher dimension is answered before the
// pair is looked up.
TEST(PairTable, KeysWithoutARowAreRefusedAsEachOperationSays) {
  XYTolerance tolerance(0.001);
  const int types[] = {kovaGeometryPoint, kovaGeometryMultipoint, kovaGeometryPolyline, kovaGeometryPolygon,
                       kovaGeometryEnvelope,  kovaGeometryPath,       kovaGeometryRing,     kovaGeometryLine,
                       kovaGeometryCircularArc, kovaGeometryBezier3Curve, kovaGeometryEllipticArc};
  auto dimension = [](IGeometry* g) {
    kovaGeometryDimension d = kovaGeometryNoDimension;
    g->get_Dimension(&d);
    return static_cast<int>(d);
  };
  int refused = 0;
  for (bool compatible : {true, false}) {
    Pre81 setting(compatible);
    for (int ta : types) {
      for (int tb : types) {
        const int key = KOVA::PairTableKey(ta, tb);
        G a = Of(ta, false), b = Of(tb, false);
        ASSERT_TRUE(a && b);
        for (PairOperation op : {PairOperation::Disjoint, PairOperation::Contains, PairOperation::Touches,
                                 PairOperation::Overlaps, PairOperation::Crosses, PairOperation::Distance}) {
          if (KOVA::g_FindPairRow(op, false, key)) continue;
          SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + " key " + std::to_string(key) +
                       (compatible ? " compatible" : ""));
          HRESULT expected = E_INVALIDARG;
          if (op == PairOperation::Distance) expected = VX_E_WRONG_TYPE;
          if (compatible && (op == PairOperation::Touches || op == PairOperation::Overlaps ||
                             op == PairOperation::Crosses))
            expected = S_FALSE;
          if (compatible && op == PairOperation::Contains && dimension(b.Get()) > dimension(a.Get())) expected = S_FALSE;
          EXPECT_EQ(Through(op, false, a.Get(), b.Get()), expected);
          ++refused;
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
}

// The set operations' keys without a row, both ways of the compatibility switch: the
// intersection of a point or multipoint with an envelope, path, ring or segment is not offered;
// a union or symmetric difference of operands of different dimensions is refused as such,
// otherwise as a pair the operation does not take; a difference as a pair it does not take.
// Before the pair is looked up, the known-simple test (always for the union and the symmetric
// difference, with the switch off for the others) refuses an operand without the topological
// interface.
TEST(PairTable, SetOperationKeysWithoutARowAreRefusedAsEachOperationSays) {
  XYTolerance tolerance(0.001);
  const int types[] = {kovaGeometryPoint, kovaGeometryMultipoint, kovaGeometryPolyline, kovaGeometryPolygon,
                       kovaGeometryEnvelope,  kovaGeometryPath,       kovaGeometryRing,     kovaGeometryLine,
                       kovaGeometryCircularArc, kovaGeometryBezier3Curve, kovaGeometryEllipticArc};
  auto dimension = [](IGeometry* g) {
    kovaGeometryDimension d = kovaGeometryNoDimension;
    g->get_Dimension(&d);
    return static_cast<int>(d);
  };
  int refused = 0;
  for (bool compatible : {true, false}) {
    Pre81 setting(compatible);
    for (int ta : types) {
      for (int tb : types) {
        const int key = KOVA::PairTableKey(ta, tb);
        G a = Of(ta, false), b = Of(tb, false);
        ASSERT_TRUE(a && b);
        const bool sameDimension = dimension(a.Get()) == dimension(b.Get());
        KOVA::ComPtr<ITopologicalOperator> ta2, tb2;
        const bool noTopology = FAILED(ta2.QueryFrom(a.Get())) || FAILED(tb2.QueryFrom(b.Get()));
        for (PairOperation op : {PairOperation::Intersect, PairOperation::Union, PairOperation::Difference,
                                 PairOperation::SymmetricDifference}) {
          if (KOVA::g_FindPairRow(op, false, key)) continue;
          SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + " key " + std::to_string(key) +
                       (compatible ? " compatible" : ""));
          HRESULT expected = VX_E_SET_OPERATION_PAIR;
          const bool alwaysSimple = op == PairOperation::Union || op == PairOperation::SymmetricDifference;
          if (op == PairOperation::Intersect) expected = E_NOTIMPL;
          if (op == PairOperation::Union) expected = E_INVALIDARG;
          if (noTopology && (alwaysSimple || !compatible)) expected = E_NOINTERFACE;
          if (op == PairOperation::Union && !sameDimension) expected = VX_E_SET_OPERATION_PAIR;
          if (op == PairOperation::SymmetricDifference && !sameDimension) expected = VX_E_BAD_VALUE;
          EXPECT_EQ(Through(op, false, a.Get(), b.Get()), expected);
          ++refused;
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
