// The segments' distances to other geometries through their proximity faces: seeded pairs of
// lines beside GEOS, curves beside GEOS's distance of their densified forms, the line in space
// beside a search of its own, and the pairs without a distance.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class SegmentDistances : public VexaClient {
 protected:
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return p;
  }
  ComPtr<IGeometry> NewLine(WKSPoint from, WKSPoint to) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    EXPECT_EQ(line->PutWKSCoords(&from, &to), S_OK);
    return As<IGeometry>(line);
  }
  ComPtr<IGeometry> NewArc(double cx, double cy, double from, double central, double radius) {
    ComPtr<ICircularArc> arc = New<ICircularArc>(CLSID_CircularArc);
    EXPECT_EQ(arc->PutCoordsByAngle(Pt(cx, cy).Get(), from, central, radius), S_OK);
    return As<IGeometry>(arc);
  }
  ComPtr<IGeometry> NewBezier(std::vector<WKSPoint> controls) {
    ComPtr<IBezierCurve> curve = New<IBezierCurve>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(controls.data()), S_OK);
    return As<IGeometry>(curve);
  }
  ComPtr<IGeometry> NewEllipse(double cx, double cy, double from, double central, double rotation, double a,
                               double ratio) {
    ComPtr<IEllipticArc> arc = New<IEllipticArc>(CLSID_EllipticArc);
    EXPECT_EQ(arc->PutCoordsByAngle(VARIANT_FALSE, Pt(cx, cy).Get(), from, central, rotation, a, ratio), S_OK);
    return As<IGeometry>(arc);
  }
  ComPtr<IGeometry> NewBox(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(e->PutCoords(x0, y0, x1, y1), S_OK);
    return As<IGeometry>(e);
  }

  // The vertices of a polyline of the one segment densified to within `deviation`.
  std::vector<WKSPoint> Dense(IGeometry* segment, double deviation) {
    ComPtr<ISegmentCollection> line = New<ISegmentCollection>(CLSID_Polyline);
    ComPtr<IClone> copy;
    EXPECT_EQ(As<IClone>(segment)->Clone(copy.Address()), S_OK);
    EXPECT_EQ(line->AddSegment(As<ISegment>(copy.Get()).Get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(As<IPolycurve>(line)->Densify(0, deviation), S_OK);
    ComPtr<IPointCollection> points = As<IPointCollection>(line);
    LONG n = 0;
    EXPECT_EQ(points->get_PointCount(&n), S_OK);
    std::vector<WKSPoint> out(static_cast<size_t>(n));
    EXPECT_EQ(points->QueryWKSPoints(0, n, out.data()), S_OK);
    return out;
  }

  // GEOS's form of a line, point, box or densified curve.
  vxtest::Geom Geos(const vxtest::Context& h, IGeometry* g) {
    kovaGeometryType type = kovaGeometryNull;
    EXPECT_EQ(g->get_GeometryType(&type), S_OK);
    if (type == kovaGeometryPoint) {
      double x = 0, y = 0;
      As<IPoint>(g)->QueryCoords(&x, &y);
      return vxtest::Geom(h, vxtest::Point(h, x, y));
    }
    if (type == kovaGeometryEnvelope) {
      WKSEnvelope b{};
      As<IEnvelope>(g)->QueryWKSCoords(&b);
      std::vector<std::vector<WKSPoint>> rings = {
          {{b.XMin, b.YMin}, {b.XMin, b.YMax}, {b.XMax, b.YMax}, {b.XMax, b.YMin}, {b.XMin, b.YMin}}};
      return vxtest::Geom(h, vxtest::Polygon(h, rings));
    }
    return vxtest::Geom(h, vxtest::LineString(h, Dense(g, 1e-8)));
  }

  static double Distance(IGeometry* a, IGeometry* b, HRESULT expect = S_OK) {
    double d = -1;
    EXPECT_EQ(As<IProximityOperator>(a)->ReturnDistance(b, &d), expect);
    return d;
  }
};

// Seeded pairs of lines, lines and points, lines and boxes: the distance is GEOS's to 1e-12
// of its size, in both operand orders.
TEST_F(SegmentDistances, LinesBesideGeos) {
  vxtest::Context h;
  std::mt19937 random(48);
  std::uniform_real_distribution<double> at(-100, 100);
  auto point = [&] { return WKSPoint{at(random), at(random)}; };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    ComPtr<IGeometry> a = NewLine(point(), point());
    ComPtr<IGeometry> b;
    switch (i % 3) {
      case 0: b = NewLine(point(), point()); break;
      case 1: b = As<IGeometry>(Pt(at(random), at(random))); break;
      default: {
        WKSPoint p = point(), q = point();
        b = NewBox(std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y));
      }
    }
    vxtest::Geom ga = Geos(h, a.Get()), gb = Geos(h, b.Get());
    double expected = -1;
    ASSERT_EQ(GEOSDistance_r(h, ga, gb, &expected), 1);
    EXPECT_NEAR(Distance(a.Get(), b.Get()), expected, 1e-12 * std::max(expected, 1.0));
    EXPECT_NEAR(Distance(b.Get(), a.Get()), expected, 1e-12 * std::max(expected, 1.0));
  }
}

// Curves against lines, points, boxes and one another: GEOS's distance of the densified forms,
// which lie within their chords' deviation of the curves.
TEST_F(SegmentDistances, CurvesBesideGeosOfTheirDensifiedForms) {
  vxtest::Context h;
  std::mt19937 random(4848);
  std::uniform_real_distribution<double> at(-20, 20), angle(-3, 3), size(1, 8);
  auto curve = [&](int kind) {
    switch (kind) {
      case 0: return NewArc(at(random), at(random), angle(random), angle(random) * 2, size(random));
      case 1:
        return NewBezier({{at(random), at(random)}, {at(random), at(random)}, {at(random), at(random)},
                          {at(random), at(random)}});
      default:
        return NewEllipse(at(random), at(random), angle(random), angle(random) * 2, angle(random), size(random),
                          0.3 + size(random) / 12);
    }
  };
  for (int i = 0; i < 90; ++i) {
    SCOPED_TRACE(i);
    const int kind = i % 3;
    ComPtr<IGeometry> a = curve(kind);
    ComPtr<IGeometry> b;
    switch ((i / 3) % 5) {
      case 0: b = NewLine({at(random), at(random)}, {at(random), at(random)}); break;
      case 1: b = As<IGeometry>(Pt(at(random), at(random))); break;
      case 2: b = NewBox(-2 + at(random) / 10, -1, 3, 2 + at(random) / 10); break;
      // The curve pairs with a distance: arc/arc, arc/Bezier, Bezier/Bezier.
      case 3: b = curve(kind == 2 ? 0 : kind); break;
      default: b = curve(kind == 2 ? 1 : 1 - kind); break;
    }
    if (kind == 2 && (i / 3) % 5 >= 3) continue;  // the elliptic arc has no curve partner
    vxtest::Geom ga = Geos(h, a.Get()), gb = Geos(h, b.Get());
    double expected = -1;
    ASSERT_EQ(GEOSDistanceIndexed_r(h, ga, gb, &expected), 1);
    EXPECT_NEAR(Distance(a.Get(), b.Get()), expected, 1e-5);
    EXPECT_NEAR(Distance(b.Get(), a.Get()), expected, 1e-5);
  }
}

// The line in space against lines and points: a search along the first line of the distance
// to the other, a convex function of the position.
TEST_F(SegmentDistances, LinesInSpaceBesideASearch) {
  struct P3 {
    double x, y, z;
  };
  auto sub = [](P3 a, P3 b) { return P3{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto dot = [](P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto toSegment = [&](P3 p, P3 a, P3 b) {
    P3 d = sub(b, a);
    double t = dot(d, d) > 0 ? std::clamp(dot(sub(p, a), d) / dot(d, d), 0.0, 1.0) : 0;
    P3 q{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
    P3 r = sub(p, q);
    return std::sqrt(dot(r, r));
  };
  auto line3 = [&](P3 a, P3 b) {
    ComPtr<ILine2> line = New<ILine2>(CLSID_Line);
    WKSPoint f{a.x, a.y}, t{b.x, b.y};
    EXPECT_EQ(line->PutWKSCoords(&f, &t), S_OK);
    EXPECT_EQ(As<IAttributeAwareness>(line)->put_AttributeAwareness(kovaAttrZ), S_OK);
    EXPECT_EQ(As<ISegmentZ2>(line)->SetZs(a.z, b.z), S_OK);
    return line;
  };
  std::mt19937 random(480);
  std::uniform_real_distribution<double> at(-50, 50);
  auto point = [&] { return P3{at(random), at(random), at(random)}; };
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    P3 a0 = point(), a1 = point(), b0 = point(), b1 = i % 2 ? point() : b0;
    double lo = 0, hi = 1;
    auto along = [&](double s) {
      return toSegment({a0.x + s * (a1.x - a0.x), a0.y + s * (a1.y - a0.y), a0.z + s * (a1.z - a0.z)}, b0, b1);
    };
    for (int k = 0; k < 200; ++k) {
      double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      (along(m1) < along(m2) ? hi : lo) = along(m1) < along(m2) ? m2 : m1;
    }
    const double expected = std::min({along(lo), along(0), along(1)});
    ComPtr<IGeometry> other;
    if (i % 2) {
      other = As<IGeometry>(line3(b0, b1));
    } else {
      ComPtr<IPoint> p = Pt(b0.x, b0.y);
      EXPECT_EQ(As<IAttributeAwareness>(p)->put_AttributeAwareness(kovaAttrZ), S_OK);
      EXPECT_EQ(p->put_Z(b0.z), S_OK);
      other = As<IGeometry>(p);
    }
    double d = -1;
    ASSERT_EQ(As<IProximityOperator3D>(line3(a0, a1))->ReturnDistance3D(other.Get(), &d), S_OK);
    EXPECT_NEAR(d, expected, 1e-12 * std::max(expected, 1.0));
  }
}

// Pairs without a distance, empty operands and null pointers: their codes, the distance NaN.
TEST_F(SegmentDistances, RefusalsLeaveTheDistanceNaN) {
  ComPtr<IPointCollection> polyline = New<IPointCollection>(CLSID_Polyline);
  WKSPoint path[] = {{0, 0}, {5, 5}};
  ASSERT_EQ(polyline->AddWKSPoints(2, path), S_OK);
  ComPtr<IGeometry> line = NewLine({0, 1}, {4, 1});
  ComPtr<IGeometry> empty = As<IGeometry>(New<ILine>(CLSID_Line));
  ComPtr<IGeometry> ellipse = NewEllipse(0, 0, 0, 1, 0, 3, 0.5);
  ComPtr<IGeometry> arc = NewArc(5, 5, 0, 1, 2);
  struct Case {
    const char* name;
    IGeometry* a;
    IGeometry* b;
    HRESULT hr;
  } cases[] = {
      {"line and polyline", line.Get(), As<IGeometry>(polyline).Get(), VX_E_WRONG_TYPE},
      {"elliptic and circular arcs", ellipse.Get(), arc.Get(), VX_E_WRONG_TYPE},
      {"empty line", empty.Get(), line.Get(), VX_E_EMPTY},
      {"to an empty line", arc.Get(), empty.Get(), VX_E_EMPTY},
      {"no other", line.Get(), nullptr, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double d = 0;
    EXPECT_EQ(As<IProximityOperator>(c.a)->ReturnDistance(c.b, &d), c.hr);
    EXPECT_TRUE(std::isnan(d));
  }
  EXPECT_EQ(As<IProximityOperator>(line)->ReturnDistance(arc.Get(), nullptr), E_POINTER);

  // In space, a line without Zs is refused before the pair is looked up.
  double d = 0;
  EXPECT_EQ(As<IProximityOperator3D>(line)->ReturnDistance3D(arc.Get(), &d), VX_E_NOT_Z_AWARE);
  EXPECT_TRUE(std::isnan(d));
}

}  // namespace
