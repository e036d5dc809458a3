// Window clipping of polylines and polygons against GEOS's rectangle clip, and a source
// attached to the caller's bytes that the clip reads without writing.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/GeosBuild.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"

using KOVA::ComPtr;

using vxtest::CoordsParts;
using vxtest::CoordsPolyline;

namespace {

double LengthOf(IGeometry* g) {
  ComPtr<ICurve> curve;
  EXPECT_EQ(curve.QueryFrom(g), S_OK);
  double length = NAN;
  EXPECT_EQ(curve->get_Length(&length), S_OK);
  return length;
}

LONG PartsOf(IGeometry* g) {
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(g), S_OK);
  LONG n = -1;
  parts->get_GeometryCount(&n);
  return n;
}


// The area of the rings, clockwise rings positive, from their vertices.
double RingArea(IGeometry* g) {
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(g), S_OK);
  LONG n = 0;
  parts->get_GeometryCount(&n);
  double area = 0;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> ring;
    parts->get_Geometry(i, ring.Address());
    ComPtr<IPointCollection> points;
    EXPECT_EQ(points.QueryFrom(ring.Get()), S_OK);
    LONG k = 0;
    points->get_PointCount(&k);
    std::vector<WKSPoint> v(static_cast<size_t>(k));
    for (LONG j = 0; j < k; ++j) {
      ComPtr<IPoint> p;
      points->get_Point(j, p.Address());
      p->QueryCoords(&v[static_cast<size_t>(j)].X, &v[static_cast<size_t>(j)].Y);
    }
    for (size_t j = 0; j + 1 < v.size(); ++j) area -= v[j].X * v[j + 1].Y - v[j + 1].X * v[j].Y;
  }
  return area / 2;
}

class Geos {
 public:
  // The length and line count of the parts clipped by GEOSClipByRect_r.
  void Clip(const CoordsParts& in, double x0, double y0, double x1, double y1, double* length, int* lines) {
    std::vector<GEOSGeometry*> lineStrings;
    for (size_t p = 0; p < in.parts.size(); ++p) {
      const size_t from = static_cast<size_t>(in.parts[p]);
      const size_t to = p + 1 < in.parts.size() ? static_cast<size_t>(in.parts[p + 1]) : in.points.size();
      lineStrings.push_back(vxtest::LineString(m_h, in.points, from, to));
    }
    const vxtest::Geom all(m_h, GEOSGeom_createCollection_r(m_h, GEOS_MULTILINESTRING, lineStrings.data(),
                                                               static_cast<unsigned>(lineStrings.size())));
    const vxtest::Geom clipped(m_h, GEOSClipByRect_r(m_h, all, x0, y0, x1, y1));
    ASSERT_NE(clipped.get(), nullptr);
    GEOSLength_r(m_h, clipped, length);
    *lines = 0;
    const int n = GEOSGetNumGeometries_r(m_h, clipped);
    for (int i = 0; i < n; ++i)
      if (GEOSGeomTypeId_r(m_h, GEOSGetGeometryN_r(m_h, clipped, i)) == GEOS_LINESTRING &&
          !GEOSisEmpty_r(m_h, GEOSGetGeometryN_r(m_h, clipped, i)))
        ++*lines;
  }


  // The area of the polygon (one shell, the rest holes) clipped by GEOSClipByRect_r.
  double ClipArea(const CoordsParts& in, double x0, double y0, double x1, double y1) {
    std::vector<GEOSGeometry*> rings;
    for (size_t p = 0; p < in.parts.size(); ++p) {
      const size_t from = static_cast<size_t>(in.parts[p]);
      const size_t to = p + 1 < in.parts.size() ? static_cast<size_t>(in.parts[p + 1]) : in.points.size();
      rings.push_back(vxtest::Ring(m_h, in.points, from, to));
    }
    const vxtest::Geom polygon(m_h, vxtest::Polygon(m_h, rings[0], {rings.begin() + 1, rings.end()}));
    const vxtest::Geom clipped(m_h, GEOSClipByRect_r(m_h, polygon, x0, y0, x1, y1));
    double area = NAN;
    if (clipped) GEOSArea_r(m_h, clipped, &area);
    return area;
  }
 private:
  vxtest::Context m_h;
};

// Random walks that leave the window and come back many times: the pieces inside have the
// length GEOS measures, and a piece per stretch inside.
TEST(PolylineWindowClip, LengthsAndPieceCountsAgreeWithGeos) {
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> step(-3.0, 3.0);
  Geos geos;
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    CoordsParts in;
    const int parts = 1 + run % 3;
    WKSPoint at{5, 5};
    for (int p = 0; p < parts; ++p) {
      in.parts.push_back(static_cast<int32_t>(in.points.size()));
      for (int i = 0; i < 60; ++i) {
        in.points.push_back(at);
        at.X += step(random);
        at.Y += step(random);
      }
    }
    CoordsPolyline source(in, true);
    const std::vector<BYTE> before = source.caller;
    CoordsPolyline result;
    vxtest::CoordsEnvelope window(0, 0, 10, 10);
    ASSERT_EQ(static_cast<ITopologicalOperator5*>(source.p)->QueryClipped(window.get(), result.g()), S_OK);
    double expected = 0;
    int lines = 0;
    geos.Clip(in, 0, 0, 10, 10, &expected, &lines);
    EXPECT_NEAR(LengthOf(result.g()), expected, 1e-9 * (1 + expected));
    // GEOS joins nothing across parts and splits where a line leaves: the same pieces.
    EXPECT_EQ(PartsOf(result.g()), lines);
    // The attached bytes are the caller's: read, never written.
    EXPECT_EQ(source.caller, before);
    EXPECT_TRUE(source.p->InShapeMode());
  }
}

// Star-shaped rings, clockwise, each with a small square hole about its centre: the clipped
// area is GEOS's, the result is known simple and the attached source is not written.
// Segments far longer than the window: the pieces inside keep their ends on the window's
// boundary, however small a share of the segment they are.
TEST(PolylineWindowClip, FarSegmentsKeepTheirPiecesInside) {
  const double far = 1e18, w = 2e7;
  CoordsPolyline line({{0, 2}, {{0, 0}, {far, 0}, {-far, 5}, {far, 5}}});
  vxtest::CoordsEnvelope window(-w, -w, w, w);
  CoordsPolyline result;
  ASSERT_EQ(static_cast<ITopologicalOperator5*>(line.p)->QueryClipped(window.get(), result.g()), S_OK);
  ComPtr<IGeometryCollection> parts;
  ASSERT_EQ(parts.QueryFrom(result.g()), S_OK);
  const std::vector<std::vector<WKSPoint>> want = {{{0, 0}, {w, 0}}, {{-w, 5}, {w, 5}}};
  LONG n = 0;
  parts->get_GeometryCount(&n);
  ASSERT_EQ(n, 2);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> part;
    parts->get_Geometry(i, part.Address());
    ComPtr<IPointCollection4> points;
    ASSERT_EQ(points.QueryFrom(part.Get()), S_OK);
    LONG k = 0;
    points->get_PointCount(&k);
    ASSERT_EQ(k, 2);
    WKSPoint got[2];
    points->QueryWKSPoints(0, 2, got);
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(got[j].X, want[static_cast<size_t>(i)][static_cast<size_t>(j)].X, 1e-6) << i << "," << j;
      EXPECT_EQ(got[j].Y, want[static_cast<size_t>(i)][static_cast<size_t>(j)].Y) << i << "," << j;
    }
  }
}

TEST(PolygonWindowClip, AreasAgreeWithGeos) {
  std::mt19937 random(28122026);
  std::uniform_real_distribution<double> radius(2.0, 9.0);
  Geos geos;
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    CoordsParts in;
    in.parts = {0};
    const int n = 24;
    for (int i = 0; i < n; ++i) {
      const double angle = -2 * M_PI * i / n;  // clockwise
      const double r = radius(random);
      in.points.push_back({5 + r * std::cos(angle), 5 + r * std::sin(angle)});
    }
    in.points.push_back(in.points.front());
    in.parts.push_back(static_cast<int32_t>(in.points.size()));
    for (WKSPoint p : {WKSPoint{4, 4}, WKSPoint{6, 4}, WKSPoint{6, 6}, WKSPoint{4, 6}, WKSPoint{4, 4}}) in.points.push_back(p);
    vxtest::CoordsPolygon source(in, true);
    const std::vector<BYTE> before = source.caller;
    vxtest::CoordsPolygon result;
    const double x0 = run % 4 == 0 ? -20 : 5.5, y0 = run % 3 == 0 ? 4.5 : 1.5;
    vxtest::CoordsEnvelope window(x0, y0, 12, 8.5);
    ASSERT_EQ(static_cast<ITopologicalOperator5*>(source.p)->QueryClipped(window.get(), result.g()), S_OK);
    const double expected = geos.ClipArea(in, x0, y0, 12, 8.5);
    EXPECT_NEAR(RingArea(result.g()), expected, 1e-9 * (1 + expected));
    EXPECT_EQ(source.caller, before);
  }
}

}  // namespace
