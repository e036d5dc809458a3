// The engine's overlay and polygon union through COM only (the topology engine's class and its
// internal interface): seeded polygons and polylines beside GEOS's own set operations, the
// answers given without the engine, the dimension rules, the inputs left byte for byte as they
// were, eight threads at once, and circles whose rings come back as arcs with the lens areas.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/GeosBuild.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"
#include "vexa/envelope.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"

namespace vxtest::engine {
namespace {

using vxtest::Form;

// Option codes handed unchanged to the engine's Overlay. The codes are not a dense range: the
// dimension test passes 18, next to the intersection's 17, and expects E_INVALIDARG.
constexpr LONG c_intersect = 17, c_difference = 49, c_symmetric = 51;
using Flat = std::vector<double>;  // x0 y0 x1 y1 ...

// Builds the input form from one coordinate list per part and works out the bounding box from the
// vertices. The first part must hold at least one vertex, since the box is seeded from it.
Form Parts(uint32_t type, const std::vector<Flat>& parts) {
  Form f;
  f.type = type;
  for (const Flat& p : parts) {
    // A part's start is counted in vertices, not in doubles, and is taken before the part is
    // appended. Two closed squares of five vertices give the starts 0 and 5.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  // The order is x min, y min, x max, y max. Seeding with the first vertex rather than with zeros
  // keeps the origin out of the box of shapes that lie away from it, such as Square(50, 50, 1).
  double box[4] = {f.xy[0], f.xy[1], f.xy[0], f.xy[1]};
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    box[0] = std::min(box[0], f.xy[i]), box[2] = std::max(box[2], f.xy[i]);
    box[1] = std::min(box[1], f.xy[i + 1]), box[3] = std::max(box[3], f.xy[i + 1]);
  }
  std::copy(box, box + 4, f.box);
  return f;
}

// A clockwise star-shaped ring of n vertices about (cx, cy), closed.
Flat Star(std::mt19937& rng, double cx, double cy, double radius, int n) {
  // The jitter stays below half a step, so neighbouring angles keep at least 0.4 of a step between
  // them and never change order. With the radius at least 0.4 of the largest one, the ring goes
  // round its centre once without crossing itself.
  std::uniform_real_distribution<double> r(0.4 * radius, radius), jitter(-0.3, 0.3);
  Flat ring;
  for (int i = 0; i < n; ++i) {
    // The minus sign makes the angle fall as i grows, which gives the clockwise direction of an
    // exterior ring.
    const double a = -2 * M_PI * (i + 0.5 + jitter(rng)) / n;
    const double d = r(rng);
    ring.push_back(cx + d * std::cos(a));
    ring.push_back(cy + d * std::sin(a));
  }
  // The first vertex is copied rather than computed again, so the ring closes on exactly equal
  // coordinates.
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  return ring;
}

// Clockwise from the lower left corner, closed with a fifth vertex. The upper right corner is
// vertex 2, which the Z test relies on when it expects the third Z value at (4, 4).
Flat Square(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }

// Reads the vertices of all parts in one call, the closing vertex of a ring included, so a square
// gives five points. An empty geometry gives an empty list without a query.
std::vector<WKSPoint> Vertices(IUnknown* g) {
  ComPtr<IPointCollection> points = As<IPointCollection>(g);
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> xy(static_cast<size_t>(n));
  if (n > 0) points->QueryWKSPoints(0, n, xy.data());
  return xy;
}

// A failure is recorded with EXPECT because the ASSERT macros return without a value and cannot
// stand in a function that returns one. After a failed call the test goes on with whatever area
// holds, 0 at the start.
double AreaOf(IUnknown* g) {
  double area = 0;
  EXPECT_EQ(As<IArea>(g)->get_Area(&area), S_OK);
  return area;
}

double LengthOf(IUnknown* g) {
  double length = 0;
  EXPECT_EQ(As<ICurve>(g)->get_Length(&length), S_OK);
  return length;
}

// GEOS hands back each distinct coordinate once, so a ring's closing vertex is not repeated here
// as it is in Vertices. The comparison below therefore cannot go by count or by position.
std::vector<WKSPoint> GeosVertices(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::vector<WKSPoint> out;
  GEOSGeometry* points = GEOSGeom_extractUniquePoints_r(h, g);
  const int n = GEOSGetNumGeometries_r(h, points);
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    const GEOSGeometry* p = GEOSGetGeometryN_r(h, points, i);
    GEOSGeomGetX_r(h, p, &x);
    GEOSGeomGetY_r(h, p, &y);
    out.push_back({x, y});
  }
  // The points reached through GEOSGetGeometryN_r belong to this collection, so it is the one
  // thing to destroy, and only after their coordinates have been copied.
  GEOSGeom_destroy_r(h, points);
  return out;
}

// Every vertex of one list lies within tol of a vertex of the other.
void ExpectSameVertices(const std::vector<WKSPoint>& ours, const std::vector<WKSPoint>& theirs, double tol) {
  // A one-way test that allows tol on each axis separately. An empty first list passes against
  // anything, which is why it is run in both directions: an empty result then matches only an
  // empty one. Order, duplicates and counts play no part.
  auto covered = [tol](const std::vector<WKSPoint>& from, const std::vector<WKSPoint>& by) {
    for (const WKSPoint& p : from) {
      bool found = false;
      for (const WKSPoint& q : by) found = found || (std::fabs(p.X - q.X) <= tol && std::fabs(p.Y - q.Y) <= tol);
      if (!found) return false;
    }
    return true;
  };
  EXPECT_TRUE(covered(ours, theirs)) << ours.size() << " ours, " << theirs.size() << " GEOS";
  EXPECT_TRUE(covered(theirs, ours)) << ours.size() << " ours, " << theirs.size() << " GEOS";
}

// Builds the GEOS twin of a form so that both libraries start from the same coordinates. Each part
// of a polygon form becomes a polygon of its own without holes, so a form whose second ring is a
// hole cannot be expressed here. The caller owns the result.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, const Form& f, bool polygon) {
  std::vector<GEOSGeometry*> parts;
  for (size_t p = 0; p < f.parts.size(); ++p) {
    const size_t from = 2 * static_cast<size_t>(f.parts[p]);
    // A part ends where the next begins, and the last one runs to the end of the coordinates. With
    // starts 0 and 5 and 20 doubles, the parts cover the doubles 0 to 10 and 10 to 20.
    const size_t to = p + 1 < f.parts.size() ? 2 * static_cast<size_t>(f.parts[p + 1]) : f.xy.size();
    const Flat xy(f.xy.begin() + static_cast<std::ptrdiff_t>(from), f.xy.begin() + static_cast<std::ptrdiff_t>(to));
    parts.push_back(polygon ? Polygon(h, Ring(h, FlatSequence(h, xy))) : LineString(h, FlatSequence(h, xy)));
  }
  // A single part is returned as it is, not wrapped in a collection. Otherwise the collection
  // takes over the parts, and only the vector that listed them goes away here.
  if (parts.size() == 1) return parts[0];
  return GEOSGeom_createCollection_r(h, polygon ? GEOS_MULTIPOLYGON : GEOS_MULTILINESTRING, parts.data(),
                                     static_cast<unsigned>(parts.size()));
}

// Asks for the size first and then exports into a buffer of that size. Comparing two such exports
// shows changes that a comparison of areas or of vertices within a tolerance would miss.
std::vector<unsigned char> ShapeBytes(IUnknown* g) {
  ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
  LONG size = 0;
  shape->get_KOVAShapeSizeEx2(0, &size);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  shape->ExportToKOVAShapeEx2(0, &size, bytes.data());
  return bytes;
}

class EngineOverlayClient : public EditCoreClient {
 protected:
  void SetUp() override {
    EditCoreClient::SetUp();
    m_roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
    ASSERT_TRUE(m_roads);
  }
  void TearDown() override {
    // The engine object is released here, before the base class tears down. Left to the member's
    // destructor, it would live on until after that teardown.
    m_roads = ComPtr<ITopologyEngineOperations>();
    EditCoreClient::TearDown();
  }
  ComPtr<IGeometry> Geometry(bool polygon, const Form& f) { return Read<IGeometry>(polygon, f); }
  // The dimension comes in as a plain LONG so that tests can pass -1 and the refused value 3 as
  // easily as the supported ones.
  HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, LONG dimension, ComPtr<IGeometry>& out) {
    return m_roads->Overlay(option, a, b, static_cast<kovaGeometryDimension>(dimension), IID_ITopologicalOperator,
                            out.Address());
  }
  // The output is a polygon the caller has made, unlike Overlay's, which is handed out. The vector
  // is taken by value so that data() gives a mutable array, and it holds plain pointers: the
  // caller's ComPtrs must keep the inputs alive during the call.
  HRESULT Union(bool symmetric, IGeometry* output, std::vector<IGeometry*> inputs) {
    return m_roads->UnionPolygons(symmetric ? VARIANT_TRUE : VARIANT_FALSE, output, static_cast<LONG>(inputs.size()),
                                  inputs.data(), IID_ITopologicalOperator);
  }
  ComPtr<ITopologyEngineOperations> m_roads;
};

// The tolerance of geometries without a spatial reference: the default grid's.
constexpr double c_tol = 1e-5;

TEST_F(EngineOverlayClient, SeededPolygonsBesideGeos) {
  // A fixed seed makes a failing round repeatable, and the round number in the trace tells which
  // one it was. The stars grow from 6 and 7 vertices in the first round to 39 and 40 in the last.
  std::mt19937 rng(44);
  std::uniform_real_distribution<double> shift(-6, 6);
  const Context h;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int n = 6 + round * 3;
    const Form fa = Parts(5, {Star(rng, 0, 0, 10, n)}), fb = Parts(5, {Star(rng, shift(rng), shift(rng), 10, n + 1)});
    ComPtr<IGeometry> a = Geometry(true, fa), b = Geometry(true, fb);
    // Taken before the first run and compared after the last, so one pair of checks covers the
    // three overlays and both unions of the round.
    const std::vector<unsigned char> bytesA = ShapeBytes(a.Get()), bytesB = ShapeBytes(b.Get());
    const Geom ga(h, GeosOf(h, fa, true)), gb(h, GeosOf(h, fb, true));
    // For a polygon GEOS gives the length of its boundary. Shifting a boundary sideways by the
    // tolerance changes the area by about the tolerance times its length, so the allowed area
    // error is scaled by this figure.
    double perimeter = 0;
    GEOSLength_r(h, ga, &perimeter);
    struct Op {
      const char* name;
      LONG option;
      GEOSGeometry* (*geos)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    };
    // Each option is paired with the GEOS function that computes the same set, so one loop body
    // serves the three operations.
    for (const Op& op : {Op{"intersection", c_intersect, GEOSIntersection_r}, Op{"difference", c_difference, GEOSDifference_r},
                         Op{"symmetric difference", c_symmetric, GEOSSymDifference_r}}) {
      SCOPED_TRACE(op.name);
      ComPtr<IGeometry> out;
      ASSERT_EQ(Overlay(op.option, a.Get(), b.Get(), 4, out), S_OK);
      const Geom expected(h, op.geos(h, ga, gb));
      double area = 0;
      GEOSArea_r(h, expected, &area);
      EXPECT_NEAR(AreaOf(out.Get()), area, c_tol * perimeter);
      ExpectSameVertices(Vertices(out.Get()), GeosVertices(h, expected), 2 * c_tol);
    }
    // The union of the two, and the union's symmetric difference, into the caller's polygon.
    for (bool symmetric : {false, true}) {
      // A new polygon for each of the two runs, so the second cannot pass on what the first left
      // in it.
      ComPtr<IGeometry> out = New<IGeometry>(CLSID_Polygon);
      ASSERT_EQ(Union(symmetric, out.Get(), {a.Get(), b.Get()}), S_OK);
      // With the symmetric flag set, two inputs must give the same area and vertices as the
      // overlay's symmetric difference above, through a different entry point.
      const Geom expected(h, symmetric ? GEOSSymDifference_r(h, ga, gb) : GEOSUnion_r(h, ga, gb));
      double area = 0;
      GEOSArea_r(h, expected, &area);
      EXPECT_NEAR(AreaOf(out.Get()), area, c_tol * perimeter) << symmetric;
      ExpectSameVertices(Vertices(out.Get()), GeosVertices(h, expected), 2 * c_tol);
    }
    EXPECT_EQ(ShapeBytes(a.Get()), bytesA);
    EXPECT_EQ(ShapeBytes(b.Get()), bytesB);
  }
}

// The rings of a polygon result as GEOS polygons: each clockwise ring an exterior, the
// counter-clockwise rings after it its holes.
GEOSGeometry* GeosOfRings(GEOSContextHandle_t h, IUnknown* g) {
  // The grouping relies on the order of the rings: a hole belongs to the last exterior ring before
  // it. The direction of each ring is worked out from its vertices, not asked of the geometry.
  ComPtr<IGeometryCollection> rings = As<IGeometryCollection>(g);
  LONG count = 0;
  rings->get_GeometryCount(&count);
  std::vector<GEOSGeometry*> polygons;
  GEOSGeometry* shell = nullptr;
  std::vector<GEOSGeometry*> holes;
  // Turns the exterior ring held so far and its holes into one polygon, then clears both for the
  // next. Without an exterior ring it adds nothing, so the call before the first ring does no
  // harm.
  auto close = [&] {
    if (shell) polygons.push_back(Polygon(h, shell, holes));
    shell = nullptr;
    holes.clear();
  };
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> ring;
    EXPECT_EQ(rings->get_Geometry(i, ring.Address()), S_OK);
    const std::vector<WKSPoint> xy = Vertices(ring.Get());
    // Twice the signed area by the shoelace sum, negative for a clockwise ring. Square(0, 0, 4)
    // gives 0 - 16 - 16 + 0 = -32, twice its area of 16 with the clockwise sign.
    double twice = 0;
    for (size_t k = 0; k + 1 < xy.size(); ++k) twice += xy[k].X * xy[k + 1].Y - xy[k + 1].X * xy[k].Y;
    GEOSGeometry* r = Ring(h, xy);
    // The first ring counts as an exterior whatever its direction, so a hole is never stored
    // without a ring to hold it.
    if (twice < 0 || !shell) {
      close();
      shell = r;
    } else {
      holes.push_back(r);
    }
  }
  // The loop closes a polygon only when the next exterior ring turns up, so the last one is still
  // open here and would be lost without this call.
  close();
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
}

TEST_F(EngineOverlayClient, AnswersStayValidWhereExactInputVerticesWouldTouchAnEdge) {
  // The square's corner (4, 4) lies exactly on the triangle's long side, so the triangle's part
  // outside the square is two pieces meeting there. The inputs are off the default grid, where
  // the corner lands a cell away from that side: taking the exact coordinates back would make
  // the grid's one piece touch itself.
  const Form square = Parts(5, {Square(0, 0, 4)}), triangle = Parts(5, {{2, 2, 2, 6, 6, 2, 6, 2, 2, 2}});
  ComPtr<IGeometry> a = Geometry(true, square), b = Geometry(true, triangle);
  const Context h;
  struct Case {
    LONG option;
    double area;
  };
  // The square has area 16 and the triangle 8, and they share the square from (2, 2) to (4, 4)
  // with area 4. That leaves 16 - 4 = 12 for the difference and 12 + 4 = 16 for the symmetric one.
  for (const Case& c : {Case{c_intersect, 4}, Case{c_difference, 12}, Case{c_symmetric, 16}}) {
    SCOPED_TRACE(c.option);
    for (bool swapped : {false, true}) {
      ComPtr<IGeometry> out;
      ASSERT_EQ(Overlay(c.option, swapped ? b.Get() : a.Get(), swapped ? a.Get() : b.Get(), 4, out), S_OK);
      const Geom made(h, GeosOfRings(h, out.Get()));
      // The area alone would not show the problem: two pieces meeting at (4, 4) and one ring
      // touching itself there cover the same area. GEOS accepts the first as a multipolygon and
      // refuses the second.
      EXPECT_EQ(GEOSisValid_r(h, made), 1) << GEOSisValidReason_r(h, made);
      // Only the difference depends on the order of the inputs: the triangle without the shared
      // part is 8 - 4 = 4, not 12.
      const double area = c.option == c_difference && swapped ? 4 : c.area;
      EXPECT_NEAR(AreaOf(out.Get()), area, 1e-6);
    }
  }
  ComPtr<IGeometry> out = New<IGeometry>(CLSID_Polygon);
  // The same symmetric difference through the polygon union, which has to keep the two pieces
  // apart as well.
  ASSERT_EQ(Union(true, out.Get(), {a.Get(), b.Get()}), S_OK);
  const Geom made(h, GeosOfRings(h, out.Get()));
  EXPECT_EQ(GEOSisValid_r(h, made), 1) << GEOSisValidReason_r(h, made);
  EXPECT_NEAR(AreaOf(out.Get()), 16, 1e-6);
}

TEST_F(EngineOverlayClient, SeededPolylinesBesideGeos) {
  std::mt19937 rng(45);
  std::uniform_real_distribution<double> at(-10, 10);
  const Context h;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Flat line, other;
    // Vertices drawn at random, so a path may cross itself as well as the other one. The elements
    // of a braced list are evaluated left to right, so x is drawn before y.
    for (int i = 0; i < 8 + round; ++i) line.insert(line.end(), {at(rng), at(rng)});
    for (int i = 0; i < 5 + round; ++i) other.insert(other.end(), {at(rng), at(rng)});
    const Form fl = Parts(3, {line}), fo = Parts(3, {other}), fp = Parts(5, {Star(rng, 0, 0, 9, 12)});
    ComPtr<IGeometry> pl = Geometry(false, fl), pl2 = Geometry(false, fo), po = Geometry(true, fp);
    const Geom gl(h, GeosOf(h, fl, false)), go(h, GeosOf(h, fo, false)), gp(h, GeosOf(h, fp, true));
    double perimeter = 0;
    // The length of the first polyline. In the four cases below the result is a part of that
    // polyline, so one scale fits their length tolerance.
    GEOSLength_r(h, gl, &perimeter);
    struct Case {
      const char* name;
      LONG option;
      IGeometry *a, *b;
      const GEOSGeometry *ga, *gb;
      GEOSGeometry* (*geos)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    };
    // The intersection is run with the inputs in both orders, and both must give the polyline's
    // part inside the polygon. The reverse difference, a polygon minus a polyline, is missing
    // because the overlay refuses it, as the dimension test shows.
    for (const Case& c : {Case{"polyline in polygon", c_intersect, pl.Get(), po.Get(), gl, gp, GEOSIntersection_r},
                          Case{"polygon with polyline", c_intersect, po.Get(), pl.Get(), gp, gl, GEOSIntersection_r},
                          Case{"polyline outside polygon", c_difference, pl.Get(), po.Get(), gl, gp, GEOSDifference_r},
                          Case{"polyline minus polyline", c_difference, pl.Get(), pl2.Get(), gl, go, GEOSDifference_r}}) {
      SCOPED_TRACE(c.name);
      ComPtr<IGeometry> out;
      // With -1 the overlay picks the result's dimension itself. For a polygon and a polyline that
      // is the lower of the two, hence the polyline type expected below.
      ASSERT_EQ(Overlay(c.option, c.a, c.b, -1, out), S_OK);
      kovaGeometryType type = kovaGeometryNull;
      out->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryPolyline);
      const Geom expected(h, c.geos(h, c.ga, c.gb));
      double length = 0;
      GEOSLength_r(h, expected, &length);
      EXPECT_NEAR(LengthOf(out.Get()), length, c_tol * perimeter);
      ExpectSameVertices(Vertices(out.Get()), GeosVertices(h, expected), 2 * c_tol);
    }
    // The crossings of the two polylines as points.
    ComPtr<IGeometry> points;
    // Dimension 1 asks for points. Two polylines would otherwise be asked for the line pieces they
    // share, not for the places where they cross.
    ASSERT_EQ(Overlay(c_intersect, pl.Get(), pl2.Get(), 1, points), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    points->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryMultipoint);
    const Geom crossings(h, GEOSIntersection_r(h, gl, go));
    ExpectSameVertices(Vertices(points.Get()), GeosVertices(h, crossings), 2 * c_tol);
  }
}

// The answers of the overlay's own rules: boxes apart, the dimensions asked for, the
// spatial reference and awareness of the first input.
TEST_F(EngineOverlayClient, DimensionsAndAnswersWithoutTheEngine) {
  // Two squares that share the one from (2, 2) to (4, 4), a third far from both, and a line at y =
  // 1 that sticks out of the first square by 1 at each end.
  ComPtr<IGeometry> po = Geometry(true, Parts(5, {Square(0, 0, 4)}));
  ComPtr<IGeometry> po2 = Geometry(true, Parts(5, {Square(2, 2, 4)}));
  ComPtr<IGeometry> far = Geometry(true, Parts(5, {Square(50, 50, 1)}));
  ComPtr<IGeometry> pl = Geometry(false, Parts(3, {{-1, 1, 5, 1}}));
  // The ring crosses itself at (1, 1) and forms two triangles of area 1 that run in opposite
  // directions. Their signed areas cancel to 0, so the 2 expected below is reached only once the
  // ring has been made simple.
  ComPtr<IGeometry> bowTie = Geometry(true, Parts(5, {{0, 0, 0, 2, 2, 0, 2, 2, 0, 0}}));
  ComPtr<IGeometry> none = New<IGeometry>(CLSID_Polygon);
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(sr->SetFalseOriginAndUnits(-1000, -1000, 1e6), S_OK);
  // Only this polygon gets a spatial reference. The cases that start with another geometry
  // therefore check that the result has none.
  po->putref_SpatialReference(sr.Get());
  struct Case {
    const char* name;
    LONG option;
    IGeometry *a, *b;
    LONG dimension;
    HRESULT hr;
    kovaGeometryType type;
    double measure;  // area, length or point count
  };
  // The measures follow from the shapes. The line runs through the first square for a length of 4
  // and crosses its boundary at (0, 1) and (4, 1). The boundaries of the two squares meet at (2,
  // 4) and (4, 2) alone, so as lines they share a length of 0 and as points 2. The squares share
  // an area of 4, which leaves 16 - 4 = 12. Boxes that lie apart give the first input's type even
  // where a line was asked for.
  const std::vector<Case> cases = {
      {"boxes apart: empty of a's type", c_intersect, po.Get(), far.Get(), 4, S_OK, kovaGeometryPolygon, 0},
      {"boxes apart, a line asked", c_intersect, po.Get(), far.Get(), 2, S_OK, kovaGeometryPolygon, 0},
      {"the lower dimension", c_intersect, po.Get(), pl.Get(), -1, S_OK, kovaGeometryPolyline, 4},
      {"the polygons' common boundary", c_intersect, po.Get(), po2.Get(), 2, S_OK, kovaGeometryPolyline, 0},
      {"the polygons' boundary crossings", c_intersect, po.Get(), po2.Get(), 1, S_OK, kovaGeometryMultipoint, 2},
      {"a polyline crossing a polygon's boundary", c_intersect, pl.Get(), po.Get(), 1, S_OK, kovaGeometryMultipoint, 2},
      {"the polygons", c_intersect, po.Get(), po2.Get(), 4, S_OK, kovaGeometryPolygon, 4},
      {"a polygon minus a polygon", c_difference, po.Get(), po2.Get(), -1, S_OK, kovaGeometryPolygon, 12},
      {"a bow-tie minus nothing: made simple", c_difference, bowTie.Get(), none.Get(), -1, S_OK, kovaGeometryPolygon, 2},
      {"nothing and a bow-tie: made simple", c_symmetric, none.Get(), bowTie.Get(), -1, S_OK, kovaGeometryPolygon, 2},
      {"nothing minus a bow-tie", c_difference, none.Get(), bowTie.Get(), -1, S_OK, kovaGeometryPolygon, 0},
      {"an unknown dimension", c_intersect, po.Get(), po2.Get(), 3, E_INVALIDARG, kovaGeometryNull, 0},
      {"an area of a polyline", c_intersect, po.Get(), pl.Get(), 4, E_INVALIDARG, kovaGeometryNull, 0},
      {"an unknown option", 18, po.Get(), po2.Get(), 4, E_INVALIDARG, kovaGeometryNull, 0},
      {"a polygon minus a polyline", c_difference, po.Get(), pl.Get(), -1, E_INVALIDARG, kovaGeometryNull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> out;
    EXPECT_EQ(Overlay(c.option, c.a, c.b, c.dimension, out), c.hr);
    // A refused call must leave the output null and an error text behind. There is then nothing to
    // measure, so the rest of the loop body is skipped.
    if (FAILED(c.hr)) {
      EXPECT_FALSE(out);
      EXPECT_FALSE(TakeErrorText().empty());
      continue;
    }
    ASSERT_TRUE(out);
    kovaGeometryType type = kovaGeometryNull;
    out->get_GeometryType(&type);
    EXPECT_EQ(type, c.type);
    // The type that came back decides how the measure is read, and the check just above has
    // already compared that type with the expected one.
    if (type == kovaGeometryPolygon) {
      EXPECT_NEAR(AreaOf(out.Get()), c.measure, 1e-9);
    } else if (type == kovaGeometryPolyline) {
      EXPECT_NEAR(LengthOf(out.Get()), c.measure, 1e-9);
    } else {
      EXPECT_EQ(Vertices(out.Get()).size(), static_cast<size_t>(c.measure));
    }
    // a's spatial reference, none when a has none (also after a run on a default grid).
    ComPtr<ISpatialReference> kept, own;
    out->get_SpatialReference(kept.Address());
    c.a->get_SpatialReference(own.Address());
    // Compares the pointers, so the result must carry the very object of the first input and not
    // an equal copy. Two nulls match as well, which covers an input without a reference.
    EXPECT_EQ(kept.Get(), own.Get());
    VARIANT_BOOL simple = VARIANT_FALSE;
    As<ITopologicalOperator>(out.Get())->get_IsKnownSimple(&simple);
    EXPECT_TRUE(simple);
  }
}

TEST_F(EngineOverlayClient, ZAwarenessOfTheFirstInput) {
  Form fz = Parts(15, {Square(0, 0, 4)});
  fz.z = true;
  // One Z for each vertex in the order of Square: 3 belongs to (4, 4), and the closing vertex
  // repeats the 1 of the first.
  fz.zs = {1, 2, 3, 4, 1};
  ComPtr<IGeometry> a = Geometry(true, fz), b = Geometry(true, Parts(5, {Square(2, 2, 4)}));
  ComPtr<IGeometry> out;
  ASSERT_EQ(Overlay(c_intersect, a.Get(), b.Get(), 4, out), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  As<IZAware>(out.Get())->get_ZAware(&aware);
  EXPECT_TRUE(aware);
  // The input vertex (4, 4) keeps its Z bit for bit.
  ComPtr<IPointCollection> points = As<IPointCollection>(out.Get());
  LONG n = 0;
  points->get_PointCount(&n);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  bool seen = false;
  for (LONG i = 0; i < n; ++i) {
    points->QueryPoint(i, p.Get());
    double x = 0, y = 0, z = 0;
    p->QueryCoords(&x, &y);
    p->get_Z(&z);
    // An exact comparison on purpose: a vertex moved even slightly by the grid would not be found,
    // and the check on seen after the loop would fail.
    if (x == 4 && y == 4) {
      EXPECT_EQ(z, 3);
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
  // The same two polygons the other way round. The first input now has no Z, so the result must
  // not be Z aware although the second input is.
  ASSERT_EQ(Overlay(c_intersect, b.Get(), a.Get(), 4, out), S_OK);
  As<IZAware>(out.Get())->get_ZAware(&aware);
  EXPECT_FALSE(aware);
}

TEST_F(EngineOverlayClient, UnionSkipsEmptyInputsAndKeepsAnUntouchedOutput) {
  ComPtr<IGeometry> a = Geometry(true, Parts(5, {Square(0, 0, 2)})), b = Geometry(true, Parts(5, {Square(1, 1, 2)}));
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polygon);
  // All empty: the output as it was.
  ComPtr<IGeometry> output = Geometry(true, Parts(5, {Square(7, 7, 1)}));
  const std::vector<unsigned char> before = ShapeBytes(output.Get());
  ASSERT_EQ(Union(false, output.Get(), {empty.Get(), empty.Get()}), S_OK);
  EXPECT_EQ(ShapeBytes(output.Get()), before);
  // Empty inputs skipped.
  ASSERT_EQ(Union(false, output.Get(), {empty.Get(), a.Get(), empty.Get(), b.Get()}), S_OK);
  // Two squares of area 4 that share an area of 1 give 4 + 4 - 1 = 7. The output still held a
  // square of area 1 from before, so this also shows that its old content was replaced and not
  // joined in.
  EXPECT_NEAR(AreaOf(output.Get()), 7, 1e-9);
  // A polyline is no input of a polygon union.
  ComPtr<IGeometry> pl = Geometry(false, Parts(3, {{0, 0, 1, 1}}));
  EXPECT_EQ(Union(false, output.Get(), {a.Get(), pl.Get()}), E_INVALIDARG);
  // Z only when every input is Z aware.
  Form fz = Parts(15, {Square(0, 0, 2)});
  fz.z = true;
  fz.zs = {1, 1, 1, 1, 1};
  ComPtr<IGeometry> z = Geometry(true, fz);
  for (bool both : {true, false}) {
    ComPtr<IGeometry> out = New<IGeometry>(CLSID_Polygon);
    // In the first pass the same object is given twice, so both inputs are Z aware. In the second,
    // one input without Z is enough to take it from the result.
    ASSERT_EQ(Union(false, out.Get(), {z.Get(), both ? z.Get() : b.Get()}), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE;
    As<IZAware>(out.Get())->get_ZAware(&aware);
    EXPECT_EQ(aware != VARIANT_FALSE, both);
  }
}

// Coordinates the engine refuses: the overlay hands out nothing, the union empties its output,
// both with the engine's status mapped and recorded.
TEST_F(EngineOverlayClient, FailedRunsHandOutNothing) {
  ComPtr<IGeometry> a = Geometry(true, Parts(5, {Square(0, 0, 2)}));
  Form bad = Parts(5, {Square(1, 1, 2)});
  // Set after Parts has run, so the form's box stays finite and only the x of the second vertex is
  // not a number.
  bad.xy[2] = std::nan("");
  ComPtr<IGeometry> b = Geometry(true, bad);
  ComPtr<IGeometry> out;
  const HRESULT hr = Overlay(c_intersect, a.Get(), b.Get(), 4, out);
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_FALSE(out);
  EXPECT_FALSE(TakeErrorText().empty());
  // The output starts with a square in it, so finding it empty afterwards shows that the failed
  // union cleared it. A successful union of empty inputs, by contrast, leaves its output alone.
  ComPtr<IGeometry> output = Geometry(true, Parts(5, {Square(7, 7, 1)}));
  EXPECT_TRUE(FAILED(Union(false, output.Get(), {a.Get(), b.Get()})));
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  output->get_IsEmpty(&isEmpty);
  EXPECT_TRUE(isEmpty);
}

// Polyline and polygon equality past equal data: one point set when their symmetric
// difference is empty on the run's grid; a failed run is the answer's failure, never "equal".
TEST_F(EngineOverlayClient, EqualityIsAnEmptySymmetricDifference) {
  Form nan = Parts(5, {Square(0, 0, 2)});
  nan.xy[2] = std::nan("");
  struct Case {
    const char* what;
    bool polygon;
    Form a, b;
    HRESULT hr;
    VARIANT_BOOL equal;
  } cases[] = {
      {"a square from another corner, a vertex on a side", true, Parts(5, {Square(0, 0, 2)}),
       Parts(5, {{2, 2, 2, 1, 2, 0, 0, 0, 0, 2, 2, 2}}), S_OK, VARIANT_TRUE},
      {"a square and one with a notch in its box", true, Parts(5, {Square(0, 0, 2)}),
       Parts(5, {{0, 0, 0, 2, 1, 1.5, 2, 2, 2, 0, 0, 0}}), S_FALSE, VARIANT_FALSE},
      {"a path reversed and split in two", false, Parts(3, {{0, 0, 1, 1, 2, 0}}),
       Parts(3, {{2, 0, 1, 1}, {1, 1, 0, 0}}), S_OK, VARIANT_TRUE},
      {"the other diagonals of one box", false, Parts(3, {{0, 0, 2, 2}, {0, 2, 2, 0}}),
       Parts(3, {{0, 0, 2, 0, 2, 2}, {0, 2, 0, 0}}), S_FALSE, VARIANT_FALSE},
      {"a vertex that is not a number", true, Parts(5, {Square(0, 0, 2)}), nan, E_FAIL, VARIANT_FALSE},
  };
  // The two unequal pairs fill the same bounding box, so comparing boxes cannot tell them apart.
  // The notch takes a triangle of area 0.5 out of the square, and the two sets of lines share only
  // single points.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> a = Geometry(c.polygon, c.a), b = Geometry(c.polygon, c.b);
    const auto before = Vertices(a.Get());
    // A value that is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below fails if the call
    // leaves its answer unwritten, on failure included.
    VARIANT_BOOL equal = 7;
    TakeErrorText();
    const HRESULT hr = As<IRelationalOperator>(a.Get())->Equals(b.Get(), &equal);
    // E_FAIL in the table stands for any failure code. The other cases must match exactly, since
    // S_OK and S_FALSE both count as success and differ only in the answer.
    if (c.hr == E_FAIL) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      EXPECT_FALSE(TakeErrorText().empty());
    } else {
      EXPECT_EQ(hr, c.hr);
    }
    EXPECT_EQ(equal, c.equal);
    const auto after = Vertices(a.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].X, before[i].X);
      EXPECT_EQ(after[i].Y, before[i].Y);
    }
  }
}

// The caller's spatial reference keeps its tolerance: the run reads its defaults on a copy.
TEST_F(EngineOverlayClient, TheCallersSpatialReferenceStaysAsItWas) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ASSERT_EQ(sr->SetFalseOriginAndUnits(-100, -100, 1e7), S_OK);
  ComPtr<ISpatialReferenceTolerance> tolerance = As<ISpatialReferenceTolerance>(sr.Get());
  ASSERT_EQ(tolerance->put_XYTolerance(std::nan("")), S_OK);
  double t = 0;
  tolerance->get_XYTolerance(&t);
  // Notes what the reference reports after the NaN was set, without assuming that it is NaN. The
  // last check asks for the same state after both runs: a default tolerance written to the
  // caller's object would turn a NaN into a number.
  const bool startsNaN = std::isnan(t);
  ComPtr<IGeometry> a = Geometry(true, Parts(5, {Square(0, 0, 2)})), b = Geometry(true, Parts(5, {Square(1, 1, 2)}));
  a->putref_SpatialReference(sr.Get());
  b->putref_SpatialReference(sr.Get());
  ComPtr<IGeometry> out;
  ASSERT_EQ(Overlay(c_intersect, a.Get(), b.Get(), 4, out), S_OK);
  EXPECT_NEAR(AreaOf(out.Get()), 1, 1e-9);
  ComPtr<IGeometry> joined = New<IGeometry>(CLSID_Polygon);
  ASSERT_EQ(Union(false, joined.Get(), {a.Get(), b.Get()}), S_OK);
  EXPECT_NEAR(AreaOf(joined.Get()), 7, 1e-9);
  tolerance->get_XYTolerance(&t);
  EXPECT_EQ(std::isnan(t), startsNaN);
}

// Every thread its own engine context and roads; no lock is held around the engine (TSan).
TEST_F(EngineOverlayClient, EightThreadsAtOnce) {
  constexpr int c_threads = 8;
  // Each thread writes only to its own slot of vectors sized beforehand, so no lock is needed. The
  // -1 remains when a thread gives up early, and no expected area is negative, so the checks after
  // the join report it.
  std::vector<double> areas(c_threads, -1), unions(c_threads, -1);
  auto work = [&](int t) {
    ComPtr<ITopologyEngineOperations> roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
    // The squares have the side s and are shifted by 1 on both axes, so they share (s - 1)
    // squared. The first thread has s = 2 and expects 1 and 7, the last s = 9 and expects 64 and
    // 98.
    const double s = 2.0 + t;
    for (int round = 0; round < 8; ++round) {
      ComPtr<IGeometry> a = Geometry(true, Parts(5, {Square(0, 0, s)})), b = Geometry(true, Parts(5, {Square(1, 1, s)}));
      ComPtr<IGeometry> out;
      if (roads->Overlay(c_intersect, a.Get(), b.Get(), kovaGeometry2Dimension, IID_ITopologicalOperator,
                         out.Address()) != S_OK)
        return;
      areas[static_cast<size_t>(t)] = AreaOf(out.Get());
      ComPtr<IGeometry> joined = New<IGeometry>(CLSID_Polygon);
      IGeometry* inputs[] = {a.Get(), b.Get()};
      if (roads->UnionPolygons(VARIANT_FALSE, joined.Get(), 2, inputs, IID_ITopologicalOperator) != S_OK) return;
      unions[static_cast<size_t>(t)] = AreaOf(joined.Get());
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) threads.emplace_back(work, t);
  // The results are read only after every thread has been joined, which also makes their writes
  // visible here.
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) {
    const double s = 2.0 + t;
    EXPECT_NEAR(areas[static_cast<size_t>(t)], (s - 1) * (s - 1), 1e-9) << t;
    EXPECT_NEAR(unions[static_cast<size_t>(t)], 2 * s * s - (s - 1) * (s - 1), 1e-9) << t;
  }
}

// Unit circles whose centres lie 0.5, 1 and 1.9 apart: the lens and its complements come back
// with their closed-form areas, their rings made of circular arcs only.
TEST_F(EngineOverlayClient, CirclesGiveTheLensAreasInArcs) {
  auto circle = [&](double x) {
    ComPtr<IGeometry> polygon = New<IGeometry>(CLSID_Polygon);
    ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
    centre->PutCoords(x, 0);
    EXPECT_EQ(As<ISegmentCollection>(polygon.Get())->SetCircle(centre.Get(), 1.0), S_OK);
    return polygon;
  };
  auto arcsOnly = [](IGeometry* g) {
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      segments->get_Segment(i, s.Address());
      kovaGeometryType type = kovaGeometryNull;
      As<IGeometry>(s.Get())->get_GeometryType(&type);
      if (type != kovaGeometryCircularArc) return false;
    }
    // A result without segments has no segment of the wrong kind, so it must be turned down
    // explicitly or an empty answer would pass as arcs.
    return n > 0;
  };
  for (double d : {0.5, 1.0, 1.9}) {
    SCOPED_TRACE(d);
    // The area shared by two unit circles at distance d: two circular sectors less the rhombus
    // between the centres and the crossings. For d = 1 it is about 2.0944 - 0.8660 = 1.2284, which
    // leaves 1.9132 for the difference and 5.0548 for the union.
    const double lens = 2 * std::acos(d / 2) - (d / 2) * std::sqrt(4 - d * d);
    ComPtr<IGeometry> a = circle(0), b = circle(d);
    ComPtr<IGeometry> out;
    ASSERT_EQ(Overlay(c_intersect, a.Get(), b.Get(), 4, out), S_OK);
    EXPECT_NEAR(AreaOf(out.Get()), lens, 1e-9 * lens);
    EXPECT_TRUE(arcsOnly(out.Get()));
    ASSERT_EQ(Overlay(c_difference, a.Get(), b.Get(), 4, out), S_OK);
    EXPECT_NEAR(AreaOf(out.Get()), M_PI - lens, 1e-9 * (M_PI - lens));
    EXPECT_TRUE(arcsOnly(out.Get()));
    ComPtr<IGeometry> joined = New<IGeometry>(CLSID_Polygon);
    ASSERT_EQ(Union(false, joined.Get(), {a.Get(), b.Get()}), S_OK);
    EXPECT_NEAR(AreaOf(joined.Get()), 2 * M_PI - lens, 1e-9 * (2 * M_PI - lens));
    EXPECT_TRUE(arcsOnly(joined.Get()));
  }
}


// Curves cut by a rectangle through COM: a full ellipse cut through its centre keeps half its
// area, pi a b / 2; a rectangle capped by a Bezier curve keeps, on the side cut off, the area the
// library gives the polygon bounded by the curve's own piece up to the cut.
TEST_F(EngineOverlayClient, EllipseAndBezierCutByARectangle) {
  auto rectangle = [&](double x0, double y0, double x1, double y1) {
    return Geometry(true, Parts(5, {{x0, y0, x0, y1, x1, y1, x1, y0, x0, y0}}));
  };
  {
    ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
    box->PutCoords(0, 0, 4, 2);
    ComPtr<IConstructEllipticArc> arc = New<IConstructEllipticArc>(CLSID_EllipticArc);
    ASSERT_EQ(arc->ConstructEnvelope(box.Get()), S_OK);
    ComPtr<IGeometry> ellipse = New<IGeometry>(CLSID_Polygon);
    ASSERT_EQ(As<ISegmentCollection>(ellipse.Get())->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
    ComPtr<IGeometry> half;
    // The ellipse has its centre at (2, 1). The rectangle reaches past it on the left, above and
    // below, so the side at x = 2 is the only one that cuts it.
    ASSERT_EQ(Overlay(c_intersect, ellipse.Get(), rectangle(-1, -1, 2, 3).Get(), 4, half), S_OK);
    EXPECT_NEAR(AreaOf(half.Get()), M_PI, 1e-9 * M_PI);  // a = 2, b = 1
  }
  // The cap from (0, 2) to (4, 2), bulging up to about 4.
  Form f;
  f.type = 51 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 0, 2, 4, 2, 4, 0, 0, 0};
  f.curves = true;
  // The curve takes the place of the straight side from vertex 1 to vertex 2, which is why it is
  // fetched as segment 1 further down.
  vxtest::AddBezier(f, 1, 1, 4, 3, 4.5);
  ComPtr<IGeometry> capped = Geometry(true, f);
  ComPtr<IGeometry> left;
  ASSERT_EQ(Overlay(c_intersect, capped.Get(), rectangle(-1, -1, 2, 6).Get(), 4, left), S_OK);
  // The expected piece: the curve up to where it reaches x = 2 (found along its length), then
  // down and back along the rectangle's sides.
  ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(capped.Get());
  ComPtr<ISegment> cap;
  ASSERT_EQ(segments->get_Segment(1, cap.Address()), S_OK);
  ComPtr<ICurve> curve = As<ICurve>(cap.Get());
  ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
  // Bisection over the fraction of the curve's length. It relies on x growing along the cap from 0
  // to 4: the point at lo stays left of x = 2 and the point at hi on it or to its right. 200
  // halvings are more than a double can resolve, so the two end up next to each other.
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    ASSERT_EQ(curve->QueryPoint(kovaNoExtension, mid, VARIANT_TRUE, at.Get()), S_OK);
    double x = 0, y = 0;
    at->QueryCoords(&x, &y);
    (x < 2 ? lo : hi) = mid;
  }
  ComPtr<ICurve> piece;
  ASSERT_EQ(curve->GetSubcurve(0, lo, VARIANT_TRUE, piece.Address()), S_OK);
  // The point is queried again because it still holds the last fraction tried, which may have
  // become hi. The piece ends at lo.
  ASSERT_EQ(curve->QueryPoint(kovaNoExtension, lo, VARIANT_TRUE, at.Get()), S_OK);
  double cx = 0, cy = 0;
  at->QueryCoords(&cx, &cy);
  ComPtr<IGeometry> expected = New<IGeometry>(CLSID_Polygon);
  ComPtr<ISegmentCollection> ring = As<ISegmentCollection>(expected.Get());
  // ASSERT is possible here because the lambda returns nothing, but a failure leaves only the
  // lambda and the test goes on.
  auto line = [&](double x0, double y0, double x1, double y1) {
    ComPtr<ILine> l = New<ILine>(CLSID_Line);
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point), q = New<IPoint>(CLSID_Point);
    p->PutCoords(x0, y0);
    q->PutCoords(x1, y1);
    l->PutCoords(p.Get(), q.Get());
    ASSERT_EQ(ring->AddSegment(As<ISegment>(l.Get()).Get(), nullptr, nullptr), S_OK);
  };
  // The segments go in head to tail and clockwise, so their order matters. The side going down
  // starts at the computed end of the piece and not at x = 2 exactly, so the ring has no gap
  // there.
  line(0, 0, 0, 2);
  ASSERT_EQ(ring->AddSegment(As<ISegment>(piece.Get()).Get(), nullptr, nullptr), S_OK);
  line(cx, cy, 2, 0);
  line(2, 0, 0, 0);
  const double area = AreaOf(expected.Get());
  // The part below the cap is a square of 2 by 2. An expected area of 4 or less would mean that
  // the bulge was lost, and the comparison after it would prove nothing.
  ASSERT_GT(area, 4);
  EXPECT_NEAR(AreaOf(left.Get()), area, 1e-9 * area);
  const std::vector<kovaGeometryType> kinds = [&] {
    std::vector<kovaGeometryType> out;
    ComPtr<ISegmentCollection> got = As<ISegmentCollection>(left.Get());
    LONG n = 0;
    got->get_SegmentCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      got->get_Segment(i, s.Address());
      kovaGeometryType t = kovaGeometryNull;
      As<IGeometry>(s.Get())->get_GeometryType(&t);
      out.push_back(t);
    }
    return out;
  }();
  // Exactly one Bezier segment: the cut has to keep the curve in one piece, neither turned into
  // chords nor split further.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kovaGeometryBezier3Curve), 1);
}

}  // namespace
}  // namespace vxtest::engine
