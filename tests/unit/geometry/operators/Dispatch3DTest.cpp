// The 3D rows of the pair table through both dispatchers: geometries made by their classes are
// read once into the triangle-set, polyline and envelope kernels, in either operand order, and
// an operand without Zs is refused with its record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/RelationalDispatch.h"
#include "support/ErrorRecord.h"

using KOVA::DistanceDispatch;
using KOVA::RelationalDispatch;
using namespace vxtest::operators;

namespace {

constexpr double kTol = 0.01;

// The triangle (0, 0), (0, 4), (4, 0) on the plane z = x: its normal is (-1, 0, 1) / sqrt 2.
G TiltedTriangle() {
  return PolygonZ({{{0, 0}, {0, 4}, {4, 0}, {0, 0}}}, [](double x, double) { return x; });
}
G LevelSquare(double z) { return PolygonZ({Square(0, 0, 10)}, Level(z)); }

struct Case3D {
  std::string name;
  G a, b;
  HRESULT disjoint;  // S_OK disjoint, S_FALSE meeting, E_NOTIMPL a pair whose kernel is later work
  double distance;   // NaN: a pair without a distance
};

// Each case in both operand orders: the same answer either way.
TEST(Dispatch3D, AnswersInBothOrders) {
  const double nan = std::nan("");
  const std::vector<Case3D> cases = {
      {"a point above the tilted triangle, its foot inside", PtZ(1, 1, 3), TiltedTriangle(), S_OK, std::sqrt(2.0)},
      {"a point below it", PtZ(2, 1, 0), TiltedTriangle(), S_OK, std::sqrt(2.0)},
      {"a point nearest the triangle's corner", PtZ(-3, -3, 0), TiltedTriangle(), S_OK, std::sqrt(18.0)},
      {"a point on the tilted plane", PtZ(1, 1, 1), TiltedTriangle(), S_FALSE, 0},
      // Within the XY tolerance of the dispatcher's scope the point meets the triangle: 0.
      {"a point off the plane by less than the tolerance", PtZ(1, 1, 1 + kTol / 2), TiltedTriangle(), S_FALSE, 0},
      {"a point off the plane by twice the tolerance", PtZ(1, 1, 1 + 2 * std::sqrt(2.0) * kTol), TiltedTriangle(),
       S_OK, 2 * kTol},
      {"a polyline piercing the square", PolylineZ({{{4, 5}, {6, 5}}}, [](double x, double) { return x - 5; }),
       LevelSquare(0), S_FALSE, 0},
      {"a polyline passing above it", PolylineZ({{{-5, 5}, {15, 5}}}, Level(2)), LevelSquare(0), S_OK, 2},
      {"a multipoint above it", WithZs(Multipoint({{1, 1}, {9, 9}}), [](double x, double) { return x < 5 ? 5 : 2; }),
       LevelSquare(0), S_OK, 2},
      {"an envelope above it", EnvZ(2, 2, 3, 3, 1, 2), LevelSquare(0), S_OK, 1},
      {"an envelope through it", EnvZ(2, 2, 3, 3, -1, 2), LevelSquare(0), S_FALSE, 0},
      {"two level squares apart in Z", LevelSquare(0), LevelSquare(3), S_OK, 3},
      {"polylines crossing in the plane at different heights", PolylineZ({{{0, 0}, {10, 10}}}, Level(0)),
       PolylineZ({{{0, 10}, {10, 0}}}, Level(1)), S_OK, nan},
      {"polylines crossing in space", PolylineZ({{{0, 0}, {10, 10}}}, Level(1)),
       PolylineZ({{{0, 10}, {10, 0}}}, Level(1)), S_FALSE, nan},
      {"a line above a polyline", PolylineZ({{{0, 0}, {10, 0}}}, Level(0)), LiZ({5, -1}, 1, {5, 1}, 1), S_OK, nan},
      {"a line through it", PolylineZ({{{0, 0}, {10, 0}}}, Level(0)), LiZ({5, -1}, -1, {5, 1}, 1), S_FALSE, nan},
      {"a polyline and an envelope", PolylineZ({{{0, 0}, {10, 0}}}, Level(0)), EnvZ(4, -1, 6, 1, 0.5, 2), S_OK,
       nan},
  };
  for (const Case3D& c : cases) {
    for (bool swap : {false, true}) {
      SCOPED_TRACE(c.name + (swap ? ", swapped" : ""));
      XYTolerance tolerance(kTol);
      IGeometry* a = swap ? c.b.Get() : c.a.Get();
      IGeometry* b = swap ? c.a.Get() : c.b.Get();
      VARIANT_BOOL result = 7;
      EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(a, b, &result, true), c.disjoint);
      EXPECT_EQ(result, c.disjoint == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
      if (std::isnan(c.distance)) continue;
      double d = -1;
      ASSERT_EQ(DistanceDispatch::s_BasicReturnDistance(a, b, &d, true), S_OK);
      EXPECT_NEAR(d, c.distance, 1e-12);
    }
  }
}

// The 3D answer differs from the planar one: a point above a polygon lies inside it in 2D.
TEST(Dispatch3D, ThePlanarRowsStay) {
  XYTolerance tolerance(kTol);
  G point = PtZ(5, 5, 3), square = LevelSquare(0);
  VARIANT_BOOL result = 7;
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(point.Get(), square.Get(), &result, false), S_FALSE);
  EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(point.Get(), square.Get(), &result, true), S_OK);
  double d = -1;
  EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(point.Get(), square.Get(), &d, true), S_OK);
  EXPECT_EQ(d, 3);
  // In the plane the point lies inside: 0.
  EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(point.Get(), square.Get(), &d, false), S_OK);
  EXPECT_EQ(d, 0);
}

// An operand without Zs: VX_E_NOT_Z_AWARE with its record, in either order, from both
// dispatchers; never an answer measured without heights.
TEST(Dispatch3D, AnOperandWithoutZsIsRefused) {
  struct Pair {
    std::string name;
    G a, b;
  };
  const std::vector<Pair> pairs = {
      {"a polygon without Zs", PtZ(1, 1, 1), Polygon({Square(0, 0, 10)})},
      {"a point without Zs", Pt(1, 1), LevelSquare(0)},
      {"a polyline without Zs", Polyline({{{4, 5}, {6, 5}}}), LevelSquare(0)},
      {"an envelope without Zs", Env(2, 2, 3, 3), LevelSquare(0)},
  };
  for (const Pair& p : pairs) {
    for (bool swap : {false, true}) {
      SCOPED_TRACE(p.name + (swap ? ", swapped" : ""));
      XYTolerance tolerance(kTol);
      IGeometry* a = swap ? p.b.Get() : p.a.Get();
      IGeometry* b = swap ? p.a.Get() : p.b.Get();
      VARIANT_BOOL result = 7;
      EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(a, b, &result, true), VX_E_NOT_Z_AWARE);
      EXPECT_EQ(result, VARIANT_FALSE);
      EXPECT_NE(vxtest::ErrorDescription().find(L"not aware of Z"), std::wstring::npos);
      double d = 0;
      EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(a, b, &d, true), VX_E_NOT_Z_AWARE);
      EXPECT_TRUE(std::isnan(d));
      EXPECT_NE(vxtest::ErrorDescription().find(L"not aware of Z"), std::wstring::npos);
    }
  }
}

// A polyline of one arc, the half circle about (5, 5) from (0, 5) over (5, 10) to (10, 5), at
// height z: its chord alone would pass 5 below the small square that the arc crosses.
G HalfCircleAt(double z) {
  ComPtr<ISegmentCollection> segments = Make<KOVA::Polyline, ISegmentCollection>();
  G arc = Arc({5, 5}, {0, 5}, {10, 5}, false);
  ComPtr<ISegment> segment;
  EXPECT_EQ(segment.QueryFrom(arc.Get()), S_OK);
  EXPECT_EQ(segments->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  G g;
  segments->QueryInterface(IID_IGeometry, g.VoidAddress());
  return WithZs(g, Level(z));
}

TEST(Dispatch3D, APolylinesCurvesAreReadAsTheirChords) {
  XYTolerance tolerance(kTol);
  G square = PolygonZ({Square(4.5, 9.9, 0.3)}, Level(0));
  struct Case {
    std::string name;
    double z;
    HRESULT disjoint;
    double distance;
  };
  for (const Case& c : {Case{"through the square", 0, S_FALSE, 0}, Case{"1 above it", 1, S_OK, 1}}) {
    for (bool swap : {false, true}) {
      SCOPED_TRACE(c.name + (swap ? ", swapped" : ""));
      G arc = HalfCircleAt(c.z);
      IGeometry* a = swap ? square.Get() : arc.Get();
      IGeometry* b = swap ? arc.Get() : square.Get();
      VARIANT_BOOL result = 7;
      EXPECT_EQ(RelationalDispatch::s_BasicDisjoint(a, b, &result, true), c.disjoint);
      double d = -1;
      ASSERT_EQ(DistanceDispatch::s_BasicReturnDistance(a, b, &d, true), S_OK);
      EXPECT_NEAR(d, c.distance, 1e-12);
    }
  }
}

// A Z-aware polygon one of whose Zs is not a number has no height to measure from: its
// triangulation fails, and the request with it, never answered.
TEST(Dispatch3D, APolygonWithANaNZIsRefused) {
  XYTolerance tolerance(kTol);
  G polygon = PolygonZ({Square(0, 0, 10)}, [](double x, double y) { return x > 5 && y > 5 ? std::nan("") : 0; });
  G point = PtZ(5, 5, 3);
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swapped" : "as given");
    IGeometry* a = swap ? polygon.Get() : point.Get();
    IGeometry* b = swap ? point.Get() : polygon.Get();
    VARIANT_BOOL result = 7;
    EXPECT_TRUE(FAILED(RelationalDispatch::s_BasicDisjoint(a, b, &result, true)));
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    double d = 0;
    EXPECT_TRUE(FAILED(DistanceDispatch::s_BasicReturnDistance(a, b, &d, true)));
    EXPECT_TRUE(std::isnan(d));
  }
}

// A polygon edited vertex by vertex is in edit mode: its triangles come from its shape buffer,
// and every pair answers as the same polygon read from a buffer does.
TEST(Dispatch3D, APolygonEditedVertexByVertexAnswersAsItsShape) {
  XYTolerance tolerance(kTol);
  G edited = WithZs(Polygon({Square(0, 0, 10)}), Level(0));
  G shaped = LevelSquare(0);
  const std::vector<G> others = {PtZ(5, 5, 3), PtZ(5, 5, 0), PtZ(-3, 14, 4),
                                 PolylineZ({{{-5, 5}, {15, 5}}}, Level(2)), EnvZ(2, 2, 3, 3, -1, 2)};
  for (size_t i = 0; i < others.size(); ++i) {
    for (bool swap : {false, true}) {
      SCOPED_TRACE("other " + std::to_string(i) + (swap ? ", swapped" : ""));
      auto ask = [&](IGeometry* polygon, VARIANT_BOOL& disjoint, double& d) {
        IGeometry* a = swap ? others[i].Get() : polygon;
        IGeometry* b = swap ? polygon : others[i].Get();
        EXPECT_TRUE(SUCCEEDED(RelationalDispatch::s_BasicDisjoint(a, b, &disjoint, true)));
        EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(a, b, &d, true), S_OK);
      };
      VARIANT_BOOL fromEdit = 7, fromShape = 8;
      double dEdit = -1, dShape = -2;
      ask(edited.Get(), fromEdit, dEdit);
      ask(shaped.Get(), fromShape, dShape);
      EXPECT_EQ(fromEdit, fromShape);
      EXPECT_DOUBLE_EQ(dEdit, dShape);
    }
  }
}

}  // namespace
