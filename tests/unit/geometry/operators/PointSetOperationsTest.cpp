// The set operations of points and multipoints through their dispatcher: every key the table
// takes with its answer, the equality rules and the caller's order as rows of cases with exact
// point orders, awareness and attributes, the multipoint union construction and simplification,
// and the multipoint intersection and differences against sorted sets and GEOS on seeded
// multipoints.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/core/Multipoint.h"
#include "geometry/operators/TopologicalDispatch.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/AttributeVertices.h"
#include "support/GeosBuild.h"
#include "vexa/results.h"

using KOVA::TopologicalDispatch;
using namespace vxtest::operators;

namespace {

// Runs the set operations on small hand-built and seeded geometries and compares each result
// exactly with what is expected. Operands are built, marked known simple by Simple where a test
// needs it, sent through Apply to the dispatcher, and the result is flattened by ShapeOf into a
// type, an awareness mask and a vertex list. The case tables of the point tests go through Expect,
// which does all of this for one row at a time. Where no hand-written answer will do, the expected
// values come from a second source: the segment objects of a twin geometry, sorted lists, or GEOS.
// The union construction and the multipoint's simplification change their target in place, so
// those tests read the target itself afterwards.
enum class Set { Intersect, Union, Difference, SymDiff };

// Only the intersection takes a dimension, so d is ignored for the other three operations. With
// the default, kovaGeometryNoDimension, the caller asks for no particular dimension.
HRESULT Apply(Set op, IGeometry* a, IGeometry* b, G& out, kovaGeometryDimension d = kovaGeometryNoDimension) {
  switch (op) {
    case Set::Intersect: return TopologicalDispatch::s_Intersect(a, b, d, out.Address());
    case Set::Union: return TopologicalDispatch::s_Union(a, b, out.Address());
    case Set::Difference: return TopologicalDispatch::s_Difference(a, b, out.Address());
    case Set::SymDiff: return TopologicalDispatch::s_SymmetricDifference(a, b, out.Address());
  }
  return E_UNEXPECTED;
}

// This only sets the flag on the geometry the handle refers to: nothing is sorted and no duplicate
// is dropped. A multipoint {(1,1), (1,1), (4,4)} therefore passes as known simple with its
// duplicates, which several cases rely on. A geometry without ITopologicalOperator2 comes back as
// it was, so any operand can be passed.
G Simple(G g) {
  KOVA::ComPtr<ITopologicalOperator2> topo;
  if (SUCCEEDED(topo.QueryFrom(g.Get()))) topo->put_IsKnownSimple(VARIANT_TRUE);
  return g;
}

// A point with the attributes given (NaN: not aware of it; id 0: not aware).
G PtA(double x, double y, double z, double m = NAN, LONG id = 0) {
  G g = Pt(x, y);
  KOVA::ComPtr<IPoint> p;
  p.QueryFrom(g.Get());
  KOVA::ComPtr<IAttributeAwareness> aware;
  aware.QueryFrom(g.Get());
  // Each attribute is switched on by its value: PtA(1, 1, 7, N, 3) is aware of Z and ID but not of
  // M. A point that is Z-aware yet has no Z, or ID-aware with ID 0, cannot be made this way.
  LONG mask = (std::isnan(z) ? 0 : kovaAttrZ) | (std::isnan(m) ? 0 : kovaAttrM) | (id ? kovaAttrPointID : 0);
  aware->put_AttributeAwareness(mask);
  if (!std::isnan(z)) p->put_Z(z);
  if (!std::isnan(m)) p->put_M(m);
  if (id) p->put_ID(id);
  return g;
}

// A multipoint of the points (objects, with their attributes), aware as mask says.
G MptOf(const std::vector<G>& points, LONG mask) {
  KOVA::ComPtr<IPointCollection> mp = vxtest::polycurves::Make<KOVA::Multipoint, IPointCollection>();
  KOVA::ComPtr<IAttributeAwareness> aware;
  aware.QueryFrom(mp.Get());
  // The mask is the multipoint's own and does not follow from the points: MptOf({Pt(9, 9)},
  // kovaAttrZ) is Z-aware although its one point was made without a Z.
  aware->put_AttributeAwareness(mask);
  for (const G& g : points) {
    KOVA::ComPtr<IPoint> p;
    p.QueryFrom(g.Get());
    EXPECT_EQ(mp->AddPoint(p.Get(), nullptr, nullptr), S_OK);
  }
  G g;
  mp->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

// Comparison is exact, with no tolerance, except that two NaNs count as equal, so that a missing Z
// matches a missing Z. M is not held, so the tests that compare Vertex lists say nothing about it;
// Held below covers M.
struct Vertex {
  double x, y, z;
  LONG id;
  bool operator==(const Vertex& o) const {
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    return same(x, o.x) && same(y, o.y) && same(z, o.z) && id == o.id;
  }
};
constexpr double N = NAN;

std::string Show(const std::vector<Vertex>& v) {
  std::string s;
  for (const Vertex& p : v)
    s += "(" + std::to_string(p.x) + " " + std::to_string(p.y) + " z" + std::to_string(p.z) + " id" +
         std::to_string(p.id) + ")";
  return s;
}

// What a result holds: its type, awareness and vertices (Z NaN, ID 0 where it is not aware).
struct Shape {
  int type = 0;
  LONG awareness = 0;
  std::vector<Vertex> points;
};

// An attribute outside the mask is not asked for and stays NaN or 0, whatever the point may hold
// underneath. An empty point returns before its coordinates are read.
Vertex Read(IPoint* p, LONG awareness) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  p->get_IsEmpty(&empty);
  Vertex v{N, N, N, 0};
  if (empty) return v;
  p->QueryCoords(&v.x, &v.y);
  if (awareness & kovaAttrZ) p->get_Z(&v.z);
  if (awareness & kovaAttrPointID) p->get_ID(&v.id);
  return v;
}

// The vertices are kept in the order the geometry gives them, so comparing two lists also checks
// the order. An empty point yields an empty list, not one vertex of NaNs. A geometry that is
// neither a point nor a point collection yields its type and awareness alone.
Shape ShapeOf(IGeometry* g) {
  Shape s;
  kovaGeometryType t = kovaGeometryNull;
  g->get_GeometryType(&t);
  s.type = t;
  KOVA::ComPtr<IAttributeAwareness> aware;
  // Awareness stays 0 for a geometry without IAttributeAwareness, the same as for one that is
  // aware of nothing.
  if (SUCCEEDED(aware.QueryFrom(g))) aware->get_AttributeAwareness(&s.awareness);
  VARIANT_BOOL empty = VARIANT_FALSE;
  g->get_IsEmpty(&empty);
  KOVA::ComPtr<IPoint> point;
  if (SUCCEEDED(point.QueryFrom(g))) {
    if (!empty) s.points.push_back(Read(point.Get(), s.awareness));
    return s;
  }
  KOVA::ComPtr<IPointCollection> points;
  if (FAILED(points.QueryFrom(g))) return s;
  LONG n = 0;
  points->get_PointCount(&n);
  for (LONG i = 0; i < n; ++i) {
    KOVA::ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    s.points.push_back(Read(p.Get(), s.awareness));
  }
  return s;
}

// False has three causes: no topological operator, a call that does not return S_OK, or a flag
// that is not set. Only true is a definite statement about the geometry.
bool KnownSimple(IGeometry* g) {
  KOVA::ComPtr<ITopologicalOperator> topo;
  VARIANT_BOOL simple = VARIANT_FALSE;
  return SUCCEEDED(topo.QueryFrom(g)) && topo->get_IsKnownSimple(&simple) == S_OK && simple;
}

// The offsets in the cases are fractions of this value, such as 0.6 or 0.4 of it, so they follow
// if it changes. The seeded grid's spacing of 10 does not, and has to stay far above it.
constexpr double kTol = 0.01;

// ---- every key the operations take, with its answer ---------------------------------------------

struct KeyCase {
  // A number in a name is the pair's key, the first type times 32 plus the second: 34 is 1 * 32 +
  // 2, a point with a multipoint, and 65 is 2 * 32 + 1, the same two the other way round.
  std::string name;
  Set op;
  G a, b;
  HRESULT hr;
  int type;  // the result's type on success
};

TEST(PointSetOperations, EveryKeyAnswersWithItsCode) {
  XYTolerance tolerance(kTol);
  // Known simple, so that only the pair decides.
  const G pt = Pt(1, 1), mpt = Simple(Multipoint({{1, 1}, {3, 3}})), pl = Simple(Polyline({{{0, 0}, {2, 2}}}));
  const G po = Simple(Polygon({Square(0, 0, 2)})), env = Env(0, 0, 2, 2), bag = Bag();
  const int P = kovaGeometryPoint, MP = kovaGeometryMultipoint, PO = kovaGeometryPolygon;
  // The code for a pair the operation does not take. A polygon minus a point in its box gets it,
  // yet the same key with the point at (50,50) succeeds with a copy, so the test for boxes apart
  // has to come before the lookup of the pair.
  const HRESULT pair = VX_E_SET_OPERATION_PAIR;
  // E_NOTIMPL is expected for two different reasons: an envelope with a point (161) has no row for
  // the intersection, while two polylines (99) have a row whose kernel is not there. Giving the
  // second kind a kernel changes its rows here, but not those of the first.
  const std::vector<KeyCase> cases = {
      {"intersect 33", Set::Intersect, pt, pt, S_OK, P},
      {"intersect 34", Set::Intersect, pt, mpt, S_OK, P},
      {"intersect 65", Set::Intersect, mpt, pt, S_OK, P},
      {"intersect 66", Set::Intersect, mpt, mpt, S_OK, MP},
      {"intersect 35", Set::Intersect, pt, pl, S_OK, P},
      {"intersect 97", Set::Intersect, pl, pt, S_OK, P},
      {"intersect 36", Set::Intersect, pt, po, S_OK, P},
      {"intersect 129", Set::Intersect, po, pt, S_OK, P},
      {"intersect 67", Set::Intersect, mpt, pl, S_OK, MP},
      {"intersect 98", Set::Intersect, pl, mpt, S_OK, MP},
      {"intersect 68", Set::Intersect, mpt, po, S_OK, MP},
      {"intersect 130", Set::Intersect, po, mpt, S_OK, MP},
      {"intersect: an envelope with a point", Set::Intersect, env, pt, E_NOTIMPL, 0},
      {"intersect: polylines are the engine's", Set::Intersect, pl, pl, E_NOTIMPL, 0},
      {"intersect: polygon and polyline, the engine's", Set::Intersect, po, pl, E_NOTIMPL, 0},
      {"intersect: a bag", Set::Intersect, pt, bag, E_NOTIMPL, 0},
      {"union 33", Set::Union, pt, pt, S_OK, MP},
      {"union 34", Set::Union, pt, mpt, S_OK, MP},
      {"union 65", Set::Union, mpt, pt, S_OK, MP},
      {"union 66", Set::Union, mpt, mpt, S_OK, MP},
      {"union: polyline and polygon differ in dimension", Set::Union, pl, po, pair, 0},
      {"union: an envelope has no topological operator", Set::Union, po, env, E_NOINTERFACE, 0},
      {"union: polygons are the engine's", Set::Union, po, po, E_NOTIMPL, 0},
      {"union: a multipoint not known simple", Set::Union, pt, Multipoint({{1, 1}, {1, 1}}), VX_E_NOT_KNOWN_SIMPLE, 0},
      {"union: a bag", Set::Union, bag, pt, E_NOTIMPL, 0},
      {"difference 33", Set::Difference, pt, pt, S_OK, P},
      {"difference 34", Set::Difference, pt, mpt, S_OK, P},
      {"difference 35", Set::Difference, pt, pl, S_OK, P},
      {"difference 36", Set::Difference, pt, po, S_OK, P},
      {"difference 65", Set::Difference, mpt, pt, S_OK, MP},
      {"difference 66", Set::Difference, mpt, mpt, S_OK, MP},
      {"difference 67", Set::Difference, mpt, pl, S_OK, MP},
      {"difference 68", Set::Difference, mpt, po, S_OK, MP},
      {"difference: a polygon minus a point in its box", Set::Difference, po, pt, pair, 0},
      {"difference: a polygon minus a point far away is a copy", Set::Difference, po, Pt(50, 50), S_OK, PO},
      {"difference: an empty point minus a polygon is a copy", Set::Difference, EmptyPt(), po, S_OK, P},
      {"difference: polygons are the engine's", Set::Difference, po, po, E_NOTIMPL, 0},
      {"symmetric difference 33", Set::SymDiff, pt, pt, S_OK, MP},
      {"symmetric difference 34", Set::SymDiff, pt, mpt, S_OK, MP},
      {"symmetric difference 65", Set::SymDiff, mpt, pt, S_OK, MP},
      {"symmetric difference 66", Set::SymDiff, mpt, mpt, S_OK, MP},
      {"symmetric difference: a point and a polyline", Set::SymDiff, pt, pl, VX_E_BAD_VALUE, 0},
      {"symmetric difference: polylines are the engine's", Set::SymDiff, pl, pl, E_NOTIMPL, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    G out;
    const HRESULT hr = Apply(c.op, c.a.Get(), c.b.Get(), out);
    EXPECT_EQ(hr, c.hr) << std::hex << hr;
    if (c.hr == S_OK) {
      ASSERT_TRUE(out);
      EXPECT_EQ(ShapeOf(out.Get()).type, c.type);
    } else {
      // The handle is new for each case, so anything found in it after a refusal was put there by
      // the refused call.
      EXPECT_FALSE(out);
    }
  }
}

TEST(PointSetOperations, IntersectRefusesADimensionItCannotGive) {
  const G po = Polygon({Square(0, 0, 2)}), pl = Polyline({{{0, 0}, {2, 2}}});
  // A marker that is compared but never dereferenced. Starting from null would not show whether
  // the call had written null to the output; with the marker, a refused dimension is seen to leave
  // the output alone entirely.
  IGeometry* untouched = reinterpret_cast<IGeometry*>(0x1);
  IGeometry* out = untouched;
  EXPECT_EQ(TopologicalDispatch::s_Intersect(po.Get(), pl.Get(), static_cast<kovaGeometryDimension>(3), &out),
            E_INVALIDARG);
  EXPECT_EQ(out, untouched);
  G made;
  // A polygon and a polyline can share at most something of dimension 1, so asking for dimension 2
  // is refused although one operand has that dimension. The code differs from the one for 3, which
  // is refused as an argument.
  EXPECT_EQ(Apply(Set::Intersect, po.Get(), pl.Get(), made, kovaGeometry2Dimension), VX_E_BAD_VALUE);
  EXPECT_EQ(TopologicalDispatch::s_Intersect(nullptr, pl.Get(), kovaGeometryNoDimension, made.Address()), E_POINTER);
  // An empty operand: an empty geometry of the lower dimension, b's on a tie.
  ASSERT_EQ(Apply(Set::Intersect, po.Get(), Polyline({}).Get(), made), S_OK);
  // The polygon has dimension 2 and the empty polyline 1, so the lower one decides the type. The
  // call succeeds: an empty operand is an answer, not an error.
  EXPECT_EQ(ShapeOf(made.Get()).type, kovaGeometryPolyline);
  G empty;
  // Both operands have dimension 0, and the result is an empty point, with S_OK and not a null
  // output.
  ASSERT_EQ(Apply(Set::Intersect, Pt(1, 1).Get(), EmptyPt().Get(), empty), S_OK);
  EXPECT_EQ(ShapeOf(empty.Get()).type, kovaGeometryPoint);
  EXPECT_TRUE(ShapeOf(empty.Get()).points.empty());
}

// ---- the equality rules and the caller's order ---------------------------------------------------

struct Case {
  std::string name;
  Set op;
  G a, b;
  LONG awareness;               // the result's
  std::vector<Vertex> points;   // exactly, in order
};

// A code other than S_OK ends this function through ASSERT_EQ, so the rows after it are not run,
// though the calling test goes on. A wrong awareness or vertex list is only recorded and the next
// row still runs.
void Expect(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G out;
    // The flag is set on both operands for all four operations, because the union and the
    // symmetric difference refuse an operand that is not known simple. It is set on the case's own
    // geometries, not on copies.
    ASSERT_EQ(Apply(c.op, Simple(c.a).Get(), Simple(c.b).Get(), out), S_OK);
    const Shape s = ShapeOf(out.Get());
    EXPECT_EQ(s.awareness, c.awareness);
    EXPECT_EQ(s.points, c.points) << Show(s.points) << " for " << Show(c.points);
  }
}

TEST(PointSetOperations, PointsAndMultipoints) {
  XYTolerance tolerance(kTol);
  const LONG Z = kovaAttrZ;
  // 0.6 of the tolerance apart in X: equal for the point kernels (within the tolerance), not for
  // the multipoint merge (beyond the resolution, 0 without a spatial reference).
  const G near = Pt(1 + 0.6 * kTol, 1);
  // Several rows swap the operands, because the first one lends the result its awareness. In the
  // symmetric difference of Pt(1, 1) with (1,1,z1), (2,2,z0), (1,1,z2), the last equal vertex
  // goes, and as one was equal the point is not appended. The vertices (1,1) and (2,2) remain, and
  // their Zs read as NaN because the first operand has none.
  Expect({
      {"points within the tolerance intersect in a", Set::Intersect, Pt(1, 1), near, 0, {{1, 1, N, 0}}},
      {"their multipoints do not", Set::Intersect, Multipoint({{1, 1}}), Multipoint({{1 + 0.6 * kTol, 1}}), 0, {}},
      {"duplicates of a all meet b's point", Set::Intersect, Multipoint({{1, 1}, {1, 1}, {4, 4}}),
       Multipoint({{1, 1}}), 0, {{1, 1, N, 0}, {1, 1, N, 0}}},
      {"and all leave the difference", Set::Difference, Multipoint({{1, 1}, {1, 1}, {4, 4}}), Multipoint({{1, 1}}), 0,
       {{4, 4, N, 0}}},
      {"the intersection ascends", Set::Intersect, Multipoint({{5, 0}, {1, 9}, {3, 3}}),
       Multipoint({{3, 3}, {5, 0}, {1, 9}, {7, 7}}), 0, {{1, 9, N, 0}, {3, 3, N, 0}, {5, 0, N, 0}}},
      {"Zs apart are different points: union", Set::Union, PtA(1, 1, 1), PtA(1, 1, 5), Z,
       {{1, 1, 1, 0}, {1, 1, 5, 0}}},
      {"intersection: an empty point aware as a", Set::Intersect, PtA(1, 1, 1), PtA(1, 1, 5), Z, {}},
      {"symmetric difference: both", Set::SymDiff, PtA(1, 1, 1), PtA(1, 1, 5), Z, {{1, 1, 1, 0}, {1, 1, 5, 0}}},
      {"the multipoint first: its vertex survives", Set::Intersect, MptOf({PtA(1, 1, 7, N, 3)}, Z | kovaAttrPointID),
       Pt(1, 1), Z | kovaAttrPointID, {{1, 1, 7, 3}}},
      {"the point first: the point survives", Set::Intersect, Pt(1, 1), MptOf({PtA(1, 1, 7, N, 3)}, Z | kovaAttrPointID),
       0, {{1, 1, N, 0}}},
      {"no match: empty, aware as the caller's first", Set::Intersect, MptOf({PtA(2, 2, 7)}, Z), Pt(1, 1), Z, {}},
      // The point is aware of no Z: both copies equal it, only the later one goes.
      {"difference removes the last equal vertex", Set::Difference, MptOf({PtA(1, 1, 1), PtA(2, 2, 0), PtA(1, 1, 2)}, Z),
       Pt(1, 1), Z, {{1, 1, 1, 0}, {2, 2, 0, 0}}},
      {"symmetric difference then appends nothing", Set::SymDiff, Pt(1, 1),
       MptOf({PtA(1, 1, 1), PtA(2, 2, 0), PtA(1, 1, 2)}, Z), 0, {{1, 1, N, 0}, {2, 2, N, 0}}},
      {"symmetric difference appends a point not there", Set::SymDiff, MptOf({PtA(2, 2, 4)}, Z), Pt(1, 1), Z,
       {{2, 2, 4, 0}, {1, 1, N, 0}}},
      {"a point with itself", Set::SymDiff, Pt(1, 1), Pt(1, 1), 0, {}},
      {"two empty points", Set::SymDiff, EmptyPt(), EmptyPt(), 0, {}},
      {"union of two empty points", Set::Union, EmptyPt(), EmptyPt(), 0, {}},
      {"union of an empty point and a point", Set::Union, EmptyPt(), Pt(2, 2), 0, {{2, 2, N, 0}}},
      {"union of equal points holds a", Set::Union, Pt(1, 1), near, 0, {{1, 1, N, 0}}},
      {"union with a held point: once, sorted", Set::Union, Pt(1, 1), Multipoint({{3, 3}, {1, 1}}), 0,
       {{1, 1, N, 0}, {3, 3, N, 0}}},
      {"union takes the caller's first's awareness", Set::Union, MptOf({PtA(3, 3, 4)}, Z), Pt(1, 1), Z,
       {{1, 1, N, 0}, {3, 3, 4, 0}}},
      {"and the point's when it is first", Set::Union, Pt(1, 1), MptOf({PtA(3, 3, 4)}, Z), 0,
       {{1, 1, N, 0}, {3, 3, N, 0}}},
      {"union of multipoints, sorted, once each", Set::Union, Multipoint({{2, 2}, {1, 1}}),
       Multipoint({{1, 1}, {0, 5}}), 0, {{0, 5, N, 0}, {1, 1, N, 0}, {2, 2, N, 0}}},
      {"a's remainder, then b's", Set::SymDiff, Multipoint({{1, 1}, {3, 3}}), Multipoint({{3, 3}, {2, 2}}), 0,
       {{1, 1, N, 0}, {2, 2, N, 0}}},
      {"a point minus an equal vertex", Set::Difference, PtA(1, 1, 2), Multipoint({{5, 5}, {1, 1}}), Z, {}},
      {"a point minus other vertices", Set::Difference, PtA(1, 1, 2), Multipoint({{5, 5}, {1, 2}}), Z, {{1, 1, 2, 0}}},
  });
}

TEST(PointSetOperations, ResultsAreKnownSimpleWhereTheMergeOrdersThem) {
  XYTolerance tolerance(kTol);
  // Both lists are marked simple, although a is given in descending order. An operation that
  // relied on the flag for the order of its input would go wrong here.
  const G a = Simple(Multipoint({{3, 3}, {1, 1}})), b = Simple(Multipoint({{1, 1}, {2, 2}}));
  // The symmetric difference is left out because it puts a's remainder before b's without merging
  // them: these operands would give (3,3), then (2,2), which does not ascend.
  for (Set op : {Set::Intersect, Set::Difference, Set::Union}) {
    G out;
    ASSERT_EQ(Apply(op, a.Get(), b.Get(), out), S_OK);
    EXPECT_TRUE(KnownSimple(out.Get()));
  }
  // Operands never change.
  EXPECT_EQ(ShapeOf(a.Get()).points, (std::vector<Vertex>{{3, 3, N, 0}, {1, 1, N, 0}}));
}

// ---- with polylines and polygons ----------------------------------------------------------------

TEST(PointSetOperations, WithPolylinesAndPolygons) {
  XYTolerance tolerance(kTol);
  const LONG Z = kovaAttrZ;
  const G square = Polygon({Square(0, 0, 4)});
  // Z-aware: the height is x + 10 y, so the boundary's Z tells where a point landed.
  const auto plane = [](double x, double y) { return x + 10 * y; };
  // The height is linear, so a value interpolated along an edge equals the formula: (0,2) is
  // halfway between Z 0 at (0,0) and Z 40 at (0,4), which gives 20. A point inside the square
  // meets no edge, so with the polygon first its Z is NaN.
  const G squareZ = PolygonZ({Square(0, 0, 4)}, plane);
  const G lineZ = PolylineZ({{{0, 0}, {10, 0}}}, plane);
  // With polycurves the vertices stay in index order, unlike the sorted merge of two multipoints.
  // Subtracting the square from (9,1), (1,1), (-3,0), (4,4) leaves (9,1) and then (-3,0): (1,1) is
  // inside, and the corner (4,4) counts as part of the polygon.
  Expect({
      {"interior point, the point first: a copy", Set::Intersect, PtA(1, 1, 9), squareZ, Z, {{1, 1, 9, 0}}},
      {"the polygon first takes its awareness", Set::Intersect, squareZ, Pt(1, 1), Z, {{1, 1, N, 0}}},
      {"on a Z-aware boundary, the polygon first: the segment's Z", Set::Intersect, squareZ, PtA(2, 0, 99), Z,
       {{2, 0, 2, 0}}},
      {"the point first keeps its own Z", Set::Intersect, PtA(2, 0, 99), squareZ, Z, {{2, 0, 99, 0}}},
      {"an unaware polygon first clears the copy's awareness", Set::Intersect, square, PtA(2, 0, 99), 0,
       {{2, 0, N, 0}}},
      {"off a Z-aware polyline within the tolerance: the point on it", Set::Intersect, lineZ,
       Pt(3, 0.5 * kTol), Z, {{3, 0, 3, 0}}},
      {"outside: an empty point", Set::Intersect, square, Pt(9, 9), 0, {}},
      {"a boundary point minus the polygon is empty", Set::Difference, Pt(4, 2), square, 0, {}},
      {"an outside point minus the polygon is a copy", Set::Difference, PtA(5, 2, 3), square, Z, {{5, 2, 3, 0}}},
      {"a point on the polyline minus it is empty", Set::Difference, Pt(5, 0), lineZ, 0, {}},
      {"multipoint minus polygon: the outside vertices in index order, unaware", Set::Difference,
       MptOf({PtA(9, 1, 1), PtA(1, 1, 2), PtA(-3, 0, 3), PtA(4, 4, 4)}, Z), square, 0,
       {{9, 1, N, 0}, {-3, 0, N, 0}}},
      {"multipoint and polygon in index order", Set::Intersect, Multipoint({{3, 3}, {9, 9}, {1, 1}, {0, 2}}), square, 0,
       {{3, 3, N, 0}, {1, 1, N, 0}, {0, 2, N, 0}}},
      {"the Z-aware polygon first: boundary vertices take its Zs", Set::Intersect, squareZ,
       Multipoint({{1, 1}, {0, 2}, {9, 9}}), Z, {{1, 1, N, 0}, {0, 2, 20, 0}}},
      {"the polyline first", Set::Intersect, lineZ, Multipoint({{4, 0}, {4, 1}, {7, 0}}), Z,
       {{4, 0, 4, 0}, {7, 0, 7, 0}}},
      {"multipoint minus polyline", Set::Difference, Multipoint({{4, 0}, {4, 1}, {7, 0}}), lineZ, 0, {{4, 1, N, 0}}},
      {"boxes apart: empty, aware as the caller's first", Set::Intersect, MptOf({PtA(50, 50, 1)}, Z), square, Z, {}},
  });
  // The difference keeps each vertex's own Z, though the result is aware of none.
  G out;
  // ShapeOf would show NaN here, since it does not ask an unaware result for its Zs. The vertex is
  // therefore fetched and asked directly.
  ASSERT_EQ(Apply(Set::Difference, MptOf({PtA(9, 1, 1), PtA(1, 1, 2)}, Z).Get(), square.Get(), out), S_OK);
  KOVA::ComPtr<IPointCollection> points;
  points.QueryFrom(out.Get());
  KOVA::ComPtr<IPoint> kept;
  ASSERT_EQ(points->get_Point(0, kept.Address()), S_OK);
  // Starting from 0, the value 1 can only have come from the vertex.
  double z = 0;
  EXPECT_EQ(kept->get_Z(&z), S_OK);
  EXPECT_EQ(z, 1);
}

// ---- boundary points on curves, against the segment objects' own answer --------------------------

namespace {

// A polyline or polygon of the segments, aware of Z, M and ID, its vertices' values given in
// order; with shapeMode, read back from its shape buffer (curves as records, no segment object).
G AttributedPoly(bool polygon, const std::vector<G>& segments, const std::vector<vxtest::Vertex>& values,
                 bool shapeMode) {
  KOVA::ComPtr<ISegmentCollection> made = polygon ? vxtest::polycurves::Make<KOVA::Polygon, ISegmentCollection>()
                                                  : vxtest::polycurves::Make<KOVA::Polyline, ISegmentCollection>();
  for (const G& g : segments) {
    KOVA::ComPtr<ISegment> s;
    EXPECT_EQ(s.QueryFrom(g.Get()), S_OK);
    EXPECT_EQ(made->AddSegment(s.Get(), nullptr, nullptr), S_OK);
  }
  KOVA::ComPtr<IAttributeAwareness> aware;
  EXPECT_EQ(aware.QueryFrom(made.Get()), S_OK);
  EXPECT_EQ(aware->put_AttributeAwareness(kovaAttrZ | kovaAttrM | kovaAttrPointID), S_OK);
  KOVA::ComPtr<IPointCollection> points;
  EXPECT_EQ(points.QueryFrom(made.Get()), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  // A polygon's closing vertex counts: a line and an arc that close give three points, so their
  // value list repeats the first entry at its end. This is an EXPECT because a fatal assertion
  // cannot be used in a function that returns a value, so the loop below is bounded by both
  // lengths.
  EXPECT_EQ(static_cast<size_t>(n), values.size());
  for (LONG i = 0; i < n && static_cast<size_t>(i) < values.size(); ++i) {
    KOVA::ComPtr<IPoint> p;
    EXPECT_EQ(points->get_Point(i, p.Address()), S_OK);
    p->put_Z(values[static_cast<size_t>(i)].z);
    p->put_M(values[static_cast<size_t>(i)].m);
    p->put_ID(values[static_cast<size_t>(i)].id);
    EXPECT_EQ(points->UpdatePoint(i, p.Get()), S_OK);
  }
  G g;
  made->QueryInterface(IID_IGeometry, g.VoidAddress());
  // Edit mode ends here with the geometry as assembled from segment objects. Shape mode goes on to
  // write it out and read the bytes into a new object.
  if (!shapeMode) return g;
  KOVA::ComPtr<IKOVAShape2> written;
  EXPECT_EQ(written.QueryFrom(g.Get()), S_OK);
  LONG size = 0;
  written->get_KOVAShapeSize(&size);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  // The size asked for above sets the buffer's length and is passed in again with it. Any success
  // code is accepted, not S_OK alone.
  const HRESULT hr = written->ExportToKOVAShape(&size, bytes.data());
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  KOVA::ComPtr<IKOVAShape2> shape = polygon ? vxtest::polycurves::Make<KOVA::Polygon, IKOVAShape2>()
                                            : vxtest::polycurves::Make<KOVA::Polyline, IKOVAShape2>();
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  G read;
  shape->QueryInterface(IID_IGeometry, read.VoidAddress());
  return read;
}

// X, Y, Z, M and ID as the point holds them, compared bit for bit.
struct Held {
  // Comparing bytes makes NaNs with the same bits equal and tells 0 from -0, which == would not
  // do. The ID is compared by itself, so padding in the struct never counts.
  double v[4];
  LONG id;
  bool operator==(const Held& o) const { return std::memcmp(v, o.v, sizeof v) == 0 && id == o.id; }
};
// Unlike Read, this asks for all the attributes, whatever the point's awareness. The return codes
// are not looked at; the members start as NaN and 0.
Held HeldBy(IPoint* p) {
  Held h{{N, N, N, N}, 0};
  p->QueryCoords(&h.v[0], &h.v[1]);
  p->get_Z(&h.v[2]);
  p->get_M(&h.v[3]);
  p->get_ID(&h.id);
  return h;
}
std::string Show(const Held& h) {
  // Seventeen significant digits tell any two different doubles apart, so a mismatch in the last
  // bit is visible in the message.
  char text[160];
  std::snprintf(text, sizeof text, "(%.17g %.17g z%.17g m%.17g id%d)", h.v[0], h.v[1], h.v[2], h.v[3],
                static_cast<int>(h.id));
  return text;
}

}  // namespace

// For each curve the same geometry is built twice. The twin hands out its segments, which give the
// expected nearest point and attributes, and the other one goes through the intersection. Both
// results must agree to the last bit, in edit mode and in shape mode.
TEST(PointSetOperations, BoundaryPointsTakeTheSegmentsOwnNearestPointAndAttributes) {
  XYTolerance tolerance(kTol);
  // Ends with different values of each attribute: a point inside takes interpolated Z and M and
  // no ID, one at an end that end's.
  const std::vector<vxtest::Vertex> two{{0, 0, 1.25, 10, 7}, {0, 0, 3.5, -2, 9}};
  // Beside: how far off the segment a point is also asked for, within what the meeting test
  // takes: the tolerance, but a Bezier curve's relative 1e-8 of its control polygon's length;
  // none off a polygon's boundary, where the horizontal-edge rule of the crossing count leaves
  // a point just inside a horizontal edge an interior point, copied as it is.
  struct Curve {
    std::string name;
    bool polygon;
    std::vector<G> segments;
    std::vector<vxtest::Vertex> values;
    double beside = 0.4 * kTol;
  };
  // The Bezier curve's control polygon is about 3.16 + 5.39 + 3.16 = 11.7 long, and 1e-8 of that
  // is about 1.2e-7. Its offset of 2e-8 is within that, while the 0.004 used for the other open
  // curves would miss the curve.
  const std::vector<Curve> curves{
      {"line", false, {Li({0, 0}, {4, 1})}, two},
      {"circular arc", false, {Arc({2, 0}, {0, 0}, {4, 0}, false)}, two},
      {"Bezier curve", false, {Bez({0, 0}, {1, 3}, {3, -2}, {4, 1})}, two, 2e-8},
      {"elliptic arc", false, {Ela({2, 0}, 2, 0.5, M_PI, -M_PI, 0.3)}, two},
      {"polygon of a line and an arc", true, {Li({0, 0}, {4, 0}), Arc({2, 0}, {4, 0}, {0, 0}, true)},
       {{0, 0, 1.25, 10, 7}, {0, 0, 3.5, -2, 7}, {0, 0, 1.25, 10, 7}}, 0},
  };
  for (const Curve& c : curves) {
    for (bool shapeMode : {false, true}) {
      SCOPED_TRACE(c.name + (shapeMode ? ", shape mode" : ", edit mode"));
      const G poly = AttributedPoly(c.polygon, c.segments, c.values, shapeMode);
      // Points on each segment at ratios and beside it within the tolerance, each with what the
      // segment object answers for it, asked of a twin: a segment a client has held stays an
      // object in its polycurve.
      const G twin = AttributedPoly(c.polygon, c.segments, c.values, shapeMode);
      KOVA::ComPtr<ISegmentCollection> segments;
      ASSERT_EQ(segments.QueryFrom(twin.Get()), S_OK);
      LONG count = 0;
      segments->get_SegmentCount(&count);
      std::vector<WKSPoint> at;
      std::vector<Held> expected;
      for (LONG i = 0; i < count; ++i) {
        KOVA::ComPtr<ISegment> s;
        ASSERT_EQ(segments->get_Segment(i, s.Address()), S_OK);
        // In the polygon, ratio 1 of the line and ratio 0 of the arc are the same corner (4,0),
        // where either segment could give the answer, so the ends are left out. The single-segment
        // curves have no such neighbour and are asked at their ends, where the ID must appear.
        const double first = c.polygon ? 0.1 : 0, last = c.polygon ? 0.9 : 1;
        for (double ratio : {first, 0.3, 0.55, last}) {
          for (double beside : {0.0, c.beside}) {
            G on = Pt(0, 0);
            KOVA::ComPtr<IPoint> p;
            p.QueryFrom(on.Get());
            ASSERT_EQ(s->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, p.Get()), S_OK);
            WKSPoint q{};
            p->QueryCoords(&q.X, &q.Y);
            // The shift is along Y and not at right angles to the curve, so the distance to the
            // curve is at most this offset, and usually less.
            q.Y += beside;
            G asked = Pt(q.X, q.Y), nearest = Pt(0, 0);
            KOVA::ComPtr<IPoint> in, out;
            in.QueryFrom(asked.Get());
            out.QueryFrom(nearest.Get());
            ASSERT_EQ(s->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_TRUE, out.Get(), nullptr, nullptr,
                                               nullptr),
                      S_OK);
            // The two lists grow together: entry k of one is the question and entry k of the other
            // its answer, and both loops below rely on that.
            at.push_back(q);
            expected.push_back(HeldBy(out.Get()));
          }
        }
      }
      // The polycurve first: one point at a time and all of them as one multipoint.
      for (size_t k = 0; k < at.size(); ++k) {
        G out;
        // The asked point carries no attributes and the polycurve comes first, so the Z, M and ID
        // compared below can come only from the boundary.
        ASSERT_EQ(Apply(Set::Intersect, poly.Get(), Pt(at[k].X, at[k].Y).Get(), out), S_OK);
        KOVA::ComPtr<IPoint> p;
        ASSERT_EQ(p.QueryFrom(out.Get()), S_OK);
        const Held got = HeldBy(p.Get());
        EXPECT_EQ(got, expected[k]) << "point " << k << ": " << Show(got) << " for " << Show(expected[k]);
      }
      G out;
      ASSERT_EQ(Apply(Set::Intersect, poly.Get(), Multipoint(at).Get(), out), S_OK);
      KOVA::ComPtr<IPointCollection> points;
      ASSERT_EQ(points.QueryFrom(out.Get()), S_OK);
      LONG n = 0;
      points->get_PointCount(&n);
      // No vertex may be dropped. For the polygon the offset is 0, so each place is asked twice
      // and the multipoint holds duplicates: 2 segments by 4 ratios by 2 gives 16 vertices. The
      // check also keeps the indexing of expected within its range.
      ASSERT_EQ(static_cast<size_t>(n), at.size());
      for (LONG k = 0; k < n; ++k) {
        KOVA::ComPtr<IPoint> p;
        ASSERT_EQ(points->get_Point(k, p.Address()), S_OK);
        const Held got = HeldBy(p.Get());
        EXPECT_EQ(got, expected[static_cast<size_t>(k)])
            << "vertex " << k << ": " << Show(got) << " for " << Show(expected[static_cast<size_t>(k)]);
      }
    }
  }
}

// ---- the union construction ---------------------------------------------------------------------

HRESULT ConstructUnion(IGeometry* target, IGeometry* bag) {
  KOVA::ComPtr<IEnumGeometry> members;
  EXPECT_EQ(members.QueryFrom(bag), S_OK);
  return TopologicalDispatch::s_ConstructUnion(target, members.Get());
}

TEST(PointSetOperations, ConstructUnionKeepsEveryPointInEnumerationOrder) {
  const LONG Z = kovaAttrZ;
  struct UnionCase {
    std::string name;
    std::vector<Vertex> target;  // the target's result
    std::vector<G> members;
    LONG awareness;
  };
  G target = MptOf({PtA(5, 5, 1)}, Z);
  const std::vector<UnionCase> cases = {
      {"points and multipoints, duplicates kept",
       {{1, 1, N, 0}, {2, 2, N, 0}, {1, 1, N, 0}, {2, 2, N, 0}},
       {Pt(1, 1), Multipoint({{2, 2}, {1, 1}}), Pt(2, 2)},
       0},
      {"members of any awareness take the target's", {{1, 1, N, 0}, {3, 3, 4, 0}}, {Pt(1, 1), PtA(3, 3, 4)}, Z},
      {"an empty point adds nothing", {{1, 1, N, 0}}, {EmptyPt(), Pt(1, 1)}, 0},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts with (9,9), which is in none of the expected lists, so a construction that
    // added to the old points instead of replacing them would fail.
    G into = MptOf({Pt(9, 9)}, c.awareness);
    ASSERT_EQ(ConstructUnion(into.Get(), BagOf(c.members).Get()), S_OK);
    const Shape s = ShapeOf(into.Get());
    EXPECT_EQ(s.points.size(), c.target.size());
    // A wrong count is reported above without ending the test, so the shorter length keeps the
    // loop inside both lists.
    for (size_t i = 0; i < std::min(s.points.size(), c.target.size()); ++i) {
      EXPECT_EQ(s.points[i].x, c.target[i].x);
      EXPECT_EQ(s.points[i].y, c.target[i].y);
      if (c.awareness & Z) {
        EXPECT_TRUE(s.points[i] == c.target[i]) << Show({s.points[i]});
      }
    }
    // Duplicates are kept and nothing is sorted, so a result of several points must not claim to
    // be simple. A result of one point may.
    EXPECT_FALSE(KnownSimple(into.Get()) && s.points.size() > 1);
  }
  // The target among the members counts as a member: its points are read before it changes.
  ASSERT_EQ(ConstructUnion(target.Get(), BagOf({target, Pt(1, 1)}).Get()), S_OK);
  EXPECT_EQ(ShapeOf(target.Get()).points, (std::vector<Vertex>{{5, 5, 1, 0}, {1, 1, NAN, 0}}));
}

TEST(PointSetOperations, ConstructUnionRefusesBeforeAnythingChanges) {
  G target = Multipoint({{7, 7}});
  KOVA::ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new KOVA::UnknownCoordinateSystem(nullptr)));
  target->putref_SpatialReference(sr.Get());
  // The refused envelope comes after an acceptable point. If members were added as they were
  // enumerated, (1,1) would already be in the target when the envelope was reached, so the whole
  // list has to be checked first.
  EXPECT_EQ(ConstructUnion(target.Get(), BagOf({Pt(1, 1), Env(0, 0, 1, 1)}).Get()), E_INVALIDARG);
  EXPECT_EQ(ShapeOf(target.Get()).points, (std::vector<Vertex>{{7, 7, N, 0}}));
  // No member: the target is emptied and keeps its spatial reference.
  ASSERT_EQ(ConstructUnion(target.Get(), Bag().Get()), S_OK);
  EXPECT_TRUE(ShapeOf(target.Get()).points.empty());
  KOVA::ComPtr<ISpatialReference> kept;
  target->get_SpatialReference(kept.Address());
  EXPECT_EQ(kept.Get(), sr.Get());
  EXPECT_EQ(TopologicalDispatch::s_ConstructUnion(nullptr, nullptr), E_POINTER);
  // A polygon target is the topology engine's, and stays as it was.
  G polygon = Polygon({Square(0, 0, 2)});
  EXPECT_EQ(ConstructUnion(polygon.Get(), BagOf({Polygon({Square(1, 1, 2)})}).Get()), E_NOTIMPL);
  // This starts as true, so a get_IsEmpty that wrote nothing would fail the check.
  VARIANT_BOOL empty = VARIANT_TRUE;
  polygon->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_FALSE);
}

// ---- the multipoint's simplification -----------------------------------------------------------

TEST(MultipointSimplify, SortsAndDropsDuplicates) {
  XYTolerance tolerance(kTol);
  struct SimplifyCase {
    std::string name;
    G multipoint;
    std::vector<Vertex> expected;
  };
  const LONG Z = kovaAttrZ;
  // These multipoints have no spatial reference, so the resolution is 0 and only equal points
  // merge: 1.005 and 1 both stay, though they are within the tolerance of 0.01. Z is the third
  // sort key, which turns the Zs 2, 1 at one place into 1, 2.
  const std::vector<SimplifyCase> cases = {
      {"duplicates go, the order is X then Y", Multipoint({{2, 1}, {1, 5}, {2, 1}, {1, 5}}),
       {{1, 5, N, 0}, {2, 1, N, 0}}},
      {"equal X and Y, Zs apart: both stay", MptOf({PtA(1, 1, 2), PtA(1, 1, 1)}, Z), {{1, 1, 1, 0}, {1, 1, 2, 0}}},
      {"closer than the tolerance but not equal: both stay", Multipoint({{1 + 0.5 * kTol, 1}, {1, 1}}),
       {{1, 1, N, 0}, {1 + 0.5 * kTol, 1, N, 0}}},
      {"Y breaks an X tie", Multipoint({{1, 3}, {1, -3}, {0, 9}}), {{0, 9, N, 0}, {1, -3, N, 0}, {1, 3, N, 0}}},
  };
  for (const SimplifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    KOVA::ComPtr<ITopologicalOperator2> topo;
    ASSERT_EQ(topo.QueryFrom(c.multipoint.Get()), S_OK);
    // The flag has to be off beforehand, so that finding it on afterwards shows it was set by
    // Simplify.
    EXPECT_FALSE(KnownSimple(c.multipoint.Get()));
    ASSERT_EQ(topo->Simplify(), S_OK);
    EXPECT_TRUE(KnownSimple(c.multipoint.Get()));
    const Shape s = ShapeOf(c.multipoint.Get());
    EXPECT_EQ(s.points, c.expected) << Show(s.points);
  }
}

// ---- against sorted sets and GEOS on seeded multipoints ------------------------------------------

using XY = std::pair<double, double>;

// n points on a grid of spacing 10 (a thousand tolerances), drawn from a square of side cells.
std::vector<XY> Seeded(std::mt19937& rng, int n, int cells) {
  // Both bounds are inclusive, so there are cells * cells places. In the first round, 40 points
  // fall on 64 places, which makes duplicates, and points common to both lists, very likely.
  std::uniform_int_distribution<int> cell(0, cells - 1);
  std::vector<XY> points;
  for (int i = 0; i < n; ++i) points.push_back({10.0 * cell(rng), 10.0 * cell(rng)});
  return points;
}

// The points go in as drawn, unsorted and with duplicates, but marked known simple, because the
// symmetric difference would otherwise refuse them.
G MultipointOfXY(const std::vector<XY>& points) {
  std::vector<WKSPoint> xy;
  for (const XY& p : points) xy.push_back({p.first, p.second});
  return Simple(Multipoint(xy));
}

std::vector<XY> XYOf(IGeometry* g) {
  std::vector<XY> out;
  for (const Vertex& v : ShapeOf(g).points) out.push_back({v.x, v.y});
  return out;
}

std::vector<XY> FromGeos(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::vector<XY> out;
  const int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    // A point intersection with no common point can come back as an empty geometry, which has no
    // coordinates to read. Skipping it gives an empty list, the same as XYOf gives for an empty
    // multipoint.
    if (GEOSisEmpty_r(h, part)) continue;
    double x = 0, y = 0;
    GEOSGeomGetX_r(h, part, &x);
    GEOSGeomGetY_r(h, part, &y);
    out.push_back({x, y});
  }
  // The order in which GEOS returns its parts is not relied on. Sorting by X and then Y gives the
  // order in which the intersection and difference under test return theirs.
  std::sort(out.begin(), out.end());
  return out;
}

GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, const std::vector<XY>& points) {
  std::vector<GEOSGeometry*> parts;
  for (const XY& p : points) parts.push_back(GEOSGeom_createPointFromXY_r(h, p.first, p.second));
  // GEOS takes ownership of the points but not of the array that holds them, so the points must
  // not be destroyed here and the vector may go.
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
}

TEST(PointSetOperations, MultipointsAgreeWithSortedSetsAndGeos) {
  XYTolerance tolerance(kTol);
  vxtest::Context h;
  std::mt19937 rng(43);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int cells = 8 + 6 * round;
    // The lists change places in length: 40 against 30 points in the first round, 70 each in the
    // second, and b longer from then on, up to 190 against 230. The merge is thus run with either
    // side longer.
    const std::vector<XY> a = Seeded(rng, 40 + 30 * round, cells), b = Seeded(rng, 30 + 40 * round, cells);
    const std::set<XY> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    // The merge keeps a's duplicates: the expected lists run over a, sorted.
    std::vector<XY> sortedA = a;
    std::sort(sortedA.begin(), sortedA.end());
    std::vector<XY> both, onlyA, onlyB;
    // A point that occurs twice in a and is in b is expected twice in the intersection, and one
    // that is not in b twice in the difference. Only membership in b matters, not how often b
    // holds the point.
    for (const XY& p : sortedA) (sb.count(p) ? both : onlyA).push_back(p);
    std::vector<XY> sortedB = b;
    std::sort(sortedB.begin(), sortedB.end());
    for (const XY& p : sortedB)
      if (!sa.count(p)) onlyB.push_back(p);

    const G ga = MultipointOfXY(a), gb = MultipointOfXY(b);
    G inter, diff, sym;
    ASSERT_EQ(Apply(Set::Intersect, ga.Get(), gb.Get(), inter), S_OK);
    ASSERT_EQ(Apply(Set::Difference, ga.Get(), gb.Get(), diff), S_OK);
    ASSERT_EQ(Apply(Set::SymDiff, ga.Get(), gb.Get(), sym), S_OK);
    EXPECT_EQ(XYOf(inter.Get()), both);
    EXPECT_EQ(XYOf(diff.Get()), onlyA);
    // The two remainders are joined and not sorted together, as the operation itself does. Sorting
    // the expected list would make this comparison fail.
    std::vector<XY> expectedSym = onlyA;
    expectedSym.insert(expectedSym.end(), onlyB.begin(), onlyB.end());
    EXPECT_EQ(XYOf(sym.Get()), expectedSym);

    // GEOS answers sets: the same points once each.
    const std::vector<XY> aSet(sa.begin(), sa.end()), bSet(sb.begin(), sb.end());
    // The inputs are reduced to sets first, since the operations under test keep a's duplicates
    // and GEOS does not. The coordinates are multiples of 10, exact as doubles, so comparing for
    // equality is sound.
    vxtest::Geom gA(h, GeosMultipoint(h, aSet)), gB(h, GeosMultipoint(h, bSet));
    vxtest::Geom gi(h, GEOSIntersection_r(h, gA, gB)), gd(h, GEOSDifference_r(h, gA, gB));
    ASSERT_TRUE(gi && gd);
    G setA = MultipointOfXY(aSet), setB = MultipointOfXY(bSet);
    G i2, d2;
    ASSERT_EQ(Apply(Set::Intersect, setA.Get(), setB.Get(), i2), S_OK);
    ASSERT_EQ(Apply(Set::Difference, setA.Get(), setB.Get(), d2), S_OK);
    EXPECT_EQ(XYOf(i2.Get()), FromGeos(h, gi));
    EXPECT_EQ(XYOf(d2.Get()), FromGeos(h, gd));
  }
}

}  // namespace

namespace {

// A grid that cannot hold the points (they lie below its false origin) makes the snap retry on
// a copy of the reference whose origin is the points' corner; the shared reference, which other
// geometries hold, keeps its origin.
TEST(MultipointSimplify, RetriesTheSnapOnAPrivateCopyOfTheReference) {
  KOVA::ComPtr<ISpatialReference2> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new KOVA::UnknownCoordinateSystem(nullptr)));
  // With 100 units to 1, the grid's step is 0.01. Its origin is (0,0), and the points below have
  // negative coordinates, so none of them fits on it.
  ASSERT_EQ(sr->SetFalseOriginAndUnits(0, 0, 100), S_OK);
  G multipoint = Multipoint({{-50.004, -20}, {-49.996, -20}, {-50.004, -20}});
  multipoint->putref_SpatialReference(sr.Get());
  G other = Pt(1, 1);
  // A second geometry holds the same reference object, so a change of the origin made on that
  // object would reach it too.
  other->putref_SpatialReference(sr.Get());
  KOVA::ComPtr<ITopologicalOperator2> topo;
  ASSERT_EQ(topo.QueryFrom(multipoint.Get()), S_OK);
  ASSERT_EQ(topo->Simplify(), S_OK);
  double x = 0, y = 0, units = 0;
  // The shared object is asked again after Simplify. Reading 100 back also shows that the call
  // filled in its outputs, which all start at 0, the very value expected for the origin.
  ASSERT_EQ(sr->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(units, 100);
  const Shape s = ShapeOf(multipoint.Get());
  // Three points become two: the repeated one goes, while the other, 0.008 away, is 0.8 of a step
  // and rounds to 1 and not to 0, so it stays a point of its own.
  ASSERT_EQ(s.points.size(), 2u) << Show(s.points);
  EXPECT_NEAR(s.points[0].x, -50.004, 1e-9);
  // 0.008 from the corner lands on the grid's 0.01.
  EXPECT_NEAR(s.points[1].x, -49.994, 1e-9);
}

}  // namespace
