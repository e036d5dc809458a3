// Reshaping polylines and rings along a path, and dividing a ring into two polygons, as a client
// meets them: where the path replaces a stretch, what stays as it was, the order of parts, the
// ring's sense, and the Z and M values at the junctions and between them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditAttributesClient.h"
#include "vexa/vexa.h"

namespace vxtest::client::reshape_client_test {

class ReshapeClient : public EditAttributesClient {
 protected:
  // The first part of a new polyline or polygon, as a geometry of its own.
  template <class I>
  ComPtr<I> PartOf(bool polygon, const CPart& part, LONG awareness) {
    ComPtr<IUnknown> whole = Make(polygon, {part}, awareness);
    ComPtr<IGeometry> first;
    EXPECT_EQ(As<IGeometryCollection>(whole)->get_Geometry(0, first.Address()), S_OK);
    ComPtr<IClone> copy;
    EXPECT_EQ(As<IClone>(first)->Clone(copy.Address()), S_OK);
    return As<I>(copy);
  }
  ComPtr<IPath> Path(const CPart& part, LONG awareness = 0) { return PartOf<IPath>(false, part, awareness); }
  ComPtr<IRing2> Ring(const CPart& part, LONG awareness = 0) { return PartOf<IRing2>(true, part, awareness); }

  // Each part's vertices.
  static std::vector<std::vector<WKSPoint>> Vertices(IUnknown* g) {
    std::vector<std::vector<WKSPoint>> out;
    ComPtr<IGeometryCollection> parts;
    if (SUCCEEDED(g->QueryInterface(IID_IGeometryCollection, parts.VoidAddress()))) {
      LONG n = 0;
      parts->get_GeometryCount(&n);
      for (LONG p = 0; p < n; ++p) {
        ComPtr<IGeometry> part;
        parts->get_Geometry(p, part.Address());
        out.push_back(Vertices(part.Get())[0]);
      }
      return out;
    }
    ComPtr<IPointCollection> points = As<IPointCollection>(g);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> v(static_cast<size_t>(n));
    if (n) points->QueryWKSPoints(0, n, v.data());
    out.push_back(v);
    return out;
  }
  static double AreaOf(IUnknown* g) {
    double a = NAN;
    EXPECT_EQ(As<IArea>(g)->get_Area(&a), S_OK);
    return a;
  }
  static void ExpectPoints(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, want[i].X, 1e-9) << "vertex " << i;
      EXPECT_NEAR(got[i].Y, want[i].Y, 1e-9) << "vertex " << i;
    }
  }
  // A ring's vertex values, which the ring's point collection answers.
  std::vector<double> RingValues(IUnknown* ring, LONG attribute) {
    std::vector<double> out;
    ComPtr<IPointCollection> points = As<IPointCollection>(ring);
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    LONG n = 0;
    points->get_PointCount(&n);
    for (LONG i = 0; i < n; ++i) {
      EXPECT_EQ(points->QueryPoint(i, point.Get()), S_OK);
      double v = NAN;
      point->get_VertexAttribute(static_cast<kovaGeometryAttributes>(attribute), &v);
      out.push_back(v);
    }
    return out;
  }
};

// The path of most tests: down through (2, 0), along y = -3, up through (8, 0).
CPart Dip(LONG attribute = 0, std::vector<double> values = {}) {
  CPart p = {{2, 2}, {2, -3}, {8, -3}, {8, 2}};
  for (size_t i = 0; i < values.size(); ++i) (attribute == kovaAttrZ ? p[i].z : p[i].m) = values[i];
  return p;
}

// ---- polylines ----

TEST_F(ReshapeClient, APolylineCrossedTwiceTakesThePathBetweenTheCrossings) {
  ComPtr<IUnknown> line = Line({{{0, 0}, {10, 0}}}, 0);
  ComPtr<IPath> path = Path(Dip());
  const auto pathBefore = Vertices(path.Get());
  VARIANT_BOOL reshaped = VARIANT_FALSE;
  ASSERT_EQ(As<IPolyline>(line)->Reshape(path.Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_TRUE);
  const auto parts = Vertices(line.Get());
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0], {{0, 0}, {2, 0}, {2, -3}, {8, -3}, {8, 0}, {10, 0}});
  ExpectPoints(Vertices(path.Get())[0], pathBefore[0]);
}

TEST_F(ReshapeClient, APathThatDoesNotReachThePolylineChangesNothing) {
  ComPtr<IUnknown> line = Line({AlongX({0, 10}, {0, 10}, kovaAttrM), AlongX({0, 10}, {3, 4}, kovaAttrM, 5)}, kovaAttrM);
  const auto before = Vertices(line.Get());
  const std::vector<double> ms = Values(line.Get(), kovaAttrM);
  ComPtr<IPath> path = Path({{2, 20}, {8, 20}});
  VARIANT_BOOL reshaped = VARIANT_TRUE;
  ASSERT_EQ(As<IPolyline>(line)->Reshape(path.Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_FALSE);
  const auto after = Vertices(line.Get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t p = 0; p < after.size(); ++p) ExpectPoints(after[p], before[p]);
  EXPECT_TRUE(SameValues(Values(line.Get(), kovaAttrM), ms));
}

TEST_F(ReshapeClient, TheReshapedPartComesFirstAndTheOthersFollowInOrder) {
  ComPtr<IUnknown> line = Line({{{0, 20}, {10, 20}}, {{0, 40}, {10, 40}}, {{0, 0}, {10, 0}}}, 0);
  VARIANT_BOOL reshaped = VARIANT_FALSE;
  ASSERT_EQ(As<IPolyline>(line)->Reshape(Path(Dip()).Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_TRUE);
  const auto parts = Vertices(line.Get());
  ASSERT_EQ(parts.size(), 3u);
  ExpectPoints(parts[0], {{0, 0}, {2, 0}, {2, -3}, {8, -3}, {8, 0}, {10, 0}});
  ExpectPoints(parts[1], {{0, 20}, {10, 20}});
  ExpectPoints(parts[2], {{0, 40}, {10, 40}});
}

TEST_F(ReshapeClient, MsBetweenTheJunctionsAreInterpolatedOrCarriedWithTheJunctionsOwn) {
  // M = x along the polyline; the path's own Ms are 100 to 400 at its vertices, so it carries
  // 140 where it comes down through (2, 0) and 360 where it goes up through (8, 0).
  struct Case {
    const char* name;
    VARIANT_BOOL interpolate;
    std::vector<double> ms;
  };
  const std::vector<Case> cases = {
      // Spread over the 12 units of path between M 2 and M 8.
      {"Reshape", VARIANT_TRUE, {0, 2, 3.5, 6.5, 8, 10}},
      // The path's Ms, the junctions taking what it carried there.
      {"ReshapeEx 0", VARIANT_FALSE, {0, 140, 200, 300, 360, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> line = Line({AlongX({0, 10}, {0, 10}, kovaAttrM)}, kovaAttrM);
    ComPtr<IPath> path = Path(Dip(kovaAttrM, {100, 200, 300, 400}), kovaAttrM);
    VARIANT_BOOL reshaped = VARIANT_FALSE;
    ASSERT_EQ(As<IPolyline4>(line)->ReshapeEx(path.Get(), c.interpolate, &reshaped), S_OK);
    EXPECT_EQ(reshaped, VARIANT_TRUE);
    EXPECT_TRUE(SameValues(Values(line.Get(), kovaAttrM), c.ms));
  }
}

TEST_F(ReshapeClient, APolylineArcKeepsItsCurvedStretchesOutsideThePath) {
  // The upper half of the circle of radius 5 from (-5, 0) to (5, 0); the path cuts its top off
  // along y = 3, where it crosses the arc at (-4, 3) and (4, 3).
  ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
  ComPtr<IPoint> center = New<IPoint>(CLSID_Point), from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
  center->PutCoords(0, 0);
  from->PutCoords(-5, 0);
  to->PutCoords(5, 0);
  ASSERT_EQ(arc->PutCoords(center.Get(), from.Get(), to.Get(), kovaArcClockwise), S_OK);
  ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
  ASSERT_EQ(line->AddSegment(As<ISegment>(arc).Get(), nullptr, nullptr), S_OK);
  VARIANT_BOOL reshaped = VARIANT_FALSE;
  ASSERT_EQ(As<IPolyline>(line)->Reshape(Path({{-6, 3}, {6, 3}}).Get(), &reshaped), S_OK);
  EXPECT_EQ(reshaped, VARIANT_TRUE);
  const auto parts = Vertices(line.Get());
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0], {{-5, 0}, {-4, 3}, {4, 3}, {5, 0}});
  VARIANT_BOOL curved = VARIANT_FALSE;
  EXPECT_EQ(line->HasNonLinearSegments(&curved), S_OK);
  double length = 0;
  ASSERT_EQ(As<ICurve>(line)->get_Length(&length), S_OK);
  EXPECT_NEAR(length, 2 * 5 * std::atan2(3.0, 4.0) + 8, 1e-9);
}

// ---- rings ----

// A square, clockwise from (0, 0) up its left side, with Z 1 to 4 at its corners.
CPart Square() { return {{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}, {0, 0, 1}}; }
// The same counter-clockwise.
CPart SquareCounterClockwise() { return {{0, 0, 1}, {10, 0, 4}, {10, 10, 3}, {0, 10, 2}, {0, 0, 1}}; }

TEST_F(ReshapeClient, APathThatDoesNotTouchTheRingLeavesItAsItWas) {
  ComPtr<IRing2> ring = Ring(Square(), kovaAttrZ);
  const double area = AreaOf(ring.Get());
  const auto before = Vertices(ring.Get());
  const std::vector<double> zs = RingValues(ring.Get(), kovaAttrZ);
  VARIANT_BOOL success = VARIANT_TRUE;
  ASSERT_EQ(ring->Reshape(Path({{20, 0}, {20, 10}}).Get(), &success), S_OK);
  EXPECT_EQ(success, VARIANT_FALSE);
  ExpectPoints(Vertices(ring.Get())[0], before[0]);
  EXPECT_TRUE(SameValues(RingValues(ring.Get(), kovaAttrZ), zs));
  EXPECT_DOUBLE_EQ(AreaOf(ring.Get()), area);
}

TEST_F(ReshapeClient, AReshapedRingKeepsItsSense) {
  struct Case {
    const char* name;
    CPart path;
    double area;
  };
  const std::vector<Case> cases = {
      // Cuts the corner at (10, 0) off: 16 of the 100 go.
      {"inside", {{6, -2}, {6, 4}, {12, 4}}, 84},
      // Leaves the bottom at (3, 0) and comes back at (7, 0) below it: 16 more.
      {"outside", {{3, 2}, {3, -4}, {7, -4}, {7, 2}}, 116},
  };
  for (const Case& c : cases) {
    for (bool clockwise : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (clockwise ? " clockwise" : " counter-clockwise"));
      ComPtr<IRing2> ring = Ring(clockwise ? Square() : SquareCounterClockwise());
      VARIANT_BOOL success = VARIANT_FALSE;
      ASSERT_EQ(ring->Reshape(Path(c.path).Get(), &success), S_OK);
      EXPECT_EQ(success, VARIANT_TRUE);
      EXPECT_NEAR(AreaOf(ring.Get()), clockwise ? c.area : -c.area, 1e-9);
    }
  }
}

TEST_F(ReshapeClient, TheJunctionsOfAZAwareRingCarryTheRingsZ) {
  ComPtr<IRing2> ring = Ring(Square(), kovaAttrZ);
  CPart cut = {{6, -2, 50}, {6, 4, 60}, {12, 4, 70}};
  VARIANT_BOOL success = VARIANT_FALSE;
  ASSERT_EQ(ring->Reshape(Path(cut, kovaAttrZ).Get(), &success), S_OK);
  ASSERT_EQ(success, VARIANT_TRUE);
  const std::vector<WKSPoint> points = Vertices(ring.Get())[0];
  const std::vector<double> zs = RingValues(ring.Get(), kovaAttrZ);
  ASSERT_EQ(points.size(), zs.size());
  int junctions = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The ring's Z at (10, 4) on its right side and at (6, 0) on its bottom.
    if (points[i].X == 10 && points[i].Y == 4) {
      EXPECT_NEAR(zs[i], 3.6, 1e-9);
      ++junctions;
    }
    if (points[i].X == 6 && points[i].Y == 0) {
      EXPECT_NEAR(zs[i], 2.8, 1e-9);
      ++junctions;
    }
    if (points[i].X == 6 && points[i].Y == 4) {
      EXPECT_NEAR(zs[i], 60, 1e-9);
    }
  }
  EXPECT_GE(junctions, 2);
}

TEST_F(ReshapeClient, ARingCrossedTwiceDividesIntoTwoPolygonsOfItsReferenceAndAwareness) {
  ComPtr<IRing2> ring = Ring(Square(), kovaAttrZ);
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(As<IGeometry>(ring)->putref_SpatialReference(sr.Get()), S_OK);
  const auto vertices = Vertices(ring.Get());
  const std::vector<double> zs = RingValues(ring.Get(), kovaAttrZ);
  ComPtr<IGeometry> first, second;
  ASSERT_EQ(ring->ReshapeEx(Path({{4, -5}, {4, 15}}).Get(), first.Address(), second.Address()), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(AreaOf(first.Get()), 40, 1e-9);
  EXPECT_NEAR(AreaOf(second.Get()), 60, 1e-9);
  EXPECT_NEAR(AreaOf(first.Get()) + AreaOf(second.Get()), AreaOf(ring.Get()), 1e-9);
  for (IGeometry* g : {first.Get(), second.Get()}) {
    kovaGeometryType type = kovaGeometryNull;
    g->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolygon);
    ComPtr<ISpatialReference> its;
    g->get_SpatialReference(its.Address());
    EXPECT_EQ(As<IUnknown>(its).Get(), As<IUnknown>(sr).Get());
    LONG awareness = 0;
    As<IAttributeAwareness>(g)->get_AttributeAwareness(&awareness);
    EXPECT_EQ(awareness & kovaAttrZ, kovaAttrZ);
  }
  ExpectPoints(Vertices(ring.Get())[0], vertices[0]);
  EXPECT_TRUE(SameValues(RingValues(ring.Get(), kovaAttrZ), zs));
}

// A Z-aware ring divided by a path without Zs: the path is first cut where it crosses the ring
// (the topology engine's crossings), so both polygons carry the ring's own Z there, interpolated
// along the ring's edges: 2.4 at (4, 10) on the edge from Z 2 to Z 3, 2.2 at (4, 0) on the edge
// from Z 4 to Z 1.
TEST_F(ReshapeClient, ARingWithZsDividedTakesItsOwnZsAtTheCrossings) {
  ComPtr<IRing2> ring = Ring(Square(), kovaAttrZ);
  ComPtr<IGeometry> first, second;
  ASSERT_EQ(ring->ReshapeEx(Path({{4, -5}, {4, 15}}).Get(), first.Address(), second.Address()), S_OK);
  ASSERT_TRUE(first && second);
  for (IGeometry* g : {first.Get(), second.Get()}) {
    const auto vertices = Vertices(g);
    std::vector<double> zs;
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    ComPtr<IGeometry> part;
    ASSERT_EQ(parts->get_Geometry(0, part.Address()), S_OK);
    zs = RingValues(part.Get(), kovaAttrZ);
    ASSERT_EQ(zs.size(), vertices[0].size());
    int crossings = 0;
    for (size_t i = 0; i < zs.size(); ++i) {
      const WKSPoint& p = vertices[0][i];
      if (std::fabs(p.X - 4) > 1e-9) continue;
      if (std::fabs(p.Y - 10) <= 1e-9) {
        EXPECT_NEAR(zs[i], 2.4, 1e-9);
        ++crossings;
      } else if (std::fabs(p.Y) <= 1e-9) {
        EXPECT_NEAR(zs[i], 2.2, 1e-9);
        ++crossings;
      }
    }
    EXPECT_GE(crossings, 2);
  }
}

TEST_F(ReshapeClient, ACircleIsDividedAndReshapedAlongItsArcs) {
  const auto circle = [&] {
    ComPtr<ISegmentCollection> made = New<ISegmentCollection>(CLSID_Ring);
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
    center->PutCoords(0, 0);
    EXPECT_EQ(made->SetCircle(center.Get(), 5), S_OK);
    return As<IRing2>(made);
  };
  const double pi = std::acos(-1.0);
  // Through the middle: two halves.
  ComPtr<IGeometry> first, second;
  ASSERT_EQ(circle()->ReshapeEx(Path({{0, -8}, {0, 8}}).Get(), first.Address(), second.Address()), S_OK);
  EXPECT_NEAR(AreaOf(first.Get()), 12.5 * pi, 1e-6);
  EXPECT_NEAR(AreaOf(second.Get()), 12.5 * pi, 1e-6);
  // Across the part right of x = 3: the larger arc stays, the chord replaces the smaller one.
  ComPtr<IRing2> ring = circle();
  VARIANT_BOOL success = VARIANT_FALSE;
  ASSERT_EQ(ring->Reshape(Path({{3, -8}, {3, 8}}).Get(), &success), S_OK);
  EXPECT_EQ(success, VARIANT_TRUE);
  const double cap = 25 * std::acos(3.0 / 5) - 3 * 4;
  EXPECT_NEAR(AreaOf(ring.Get()), 25 * pi - cap, 1e-6);
}

TEST_F(ReshapeClient, APathThatDoesNotDivideTheRingGivesEmptyPolygons) {
  ComPtr<IRing2> ring = Ring(Square());
  ComPtr<IGeometry> first, second;
  ASSERT_EQ(ring->ReshapeEx(Path({{20, 0}, {20, 10}}).Get(), first.Address(), second.Address()), S_OK);
  ASSERT_TRUE(first && second);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(first->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(second->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

// ---- failures ----

TEST_F(ReshapeClient, AGraphFailureIsReportedAndLeavesTheTargetAsItWas) {
  // A path with a coordinate that is not a number cannot be planarized.
  const CPart broken = {{2, 2}, {2, -3}, {NAN, -3}, {8, 2}};
  ComPtr<IUnknown> line = Line({AlongX({0, 10}, {0, 10}, kovaAttrM)}, kovaAttrM);
  const auto lineBefore = Vertices(line.Get());
  VARIANT_BOOL reshaped = VARIANT_TRUE;
  ExpectFailure(As<IPolyline>(line)->Reshape(Path(broken).Get(), &reshaped), VX_E_KERNEL_FAILURE, IID_IPolyline,
                L"An unexpected failure occurred inside a geometric computation.");
  ExpectPoints(Vertices(line.Get())[0], lineBefore[0]);
  EXPECT_TRUE(SameValues(Values(line.Get(), kovaAttrM), {0, 10}));

  ComPtr<IRing2> ring = Ring(Square());
  const auto ringBefore = Vertices(ring.Get());
  VARIANT_BOOL success = VARIANT_TRUE;
  // The ring reports the code the graph's failure carries.
  ExpectFailure(ring->Reshape(Path(broken).Get(), &success), VX_E_PLANARIZE_FAILED, IID_IRing,
                L"The geometries could not be planarized into the segment graph.");
  EXPECT_EQ(success, VARIANT_FALSE);
  ExpectPoints(Vertices(ring.Get())[0], ringBefore[0]);
}

TEST_F(ReshapeClient, APathWithoutSidesFailsToDivideTheRingWithItsOwnRecord) {
  // Into the square through (5, 0), then round a small loop: the stretch up to the loop has the
  // same face on both sides.
  ComPtr<IRing2> ring = Ring(Square());
  ComPtr<IGeometry> first, second;
  ExpectFailure(
      ring->ReshapeEx(Path({{5, -2}, {5, 3}, {4, 5}, {6, 5}, {5, 3}}).Get(), first.Address(), second.Address()),
      VX_E_NOT_KNOWN_SIMPLE, IID_IRing2, L"The geometry is not known to be simple; simplify it first.");
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

}  // namespace vxtest::client::reshape_client_test
