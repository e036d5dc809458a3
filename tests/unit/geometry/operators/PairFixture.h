// Geometries of every kind the pair table names, made through the class factories (points,
// envelopes, polylines, polygons, multipoints, bags) or from their values (the segments), for
// the tests of the relational and distance dispatchers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/collections/GeometryBag.h"
#include "geometry/core/Multipoint.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "support/SegmentPairs.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

namespace vxtest::operators {
inline namespace pair_fixture_h {

using KOVA::ComPtr;
using vxtest::polycurves::Make;
using vxtest::polycurves::NewEnvelope;
using vxtest::polycurves::NewPoint;
using vxtest::polycurves::NewPoly;
using vxtest::polycurves::Rings;
using vxtest::polycurves::Square;
using vxtest::polycurves::XYTolerance;

using G = ComPtr<IGeometry>;

// The IGeometry of a segment object just made (its one reference taken over).
template <class T>
G Own(T* segment) {
  ComPtr<ITopologicalSegment2> held;
  held.Attach(static_cast<ITopologicalSegment2*>(segment));
  G g;
  EXPECT_EQ(held->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  return g;
}

inline G Pt(double x, double y) { return NewPoint(x, y); }
inline G PtZ(double x, double y, double z) {
  G g = NewPoint(x, y);
  ComPtr<IZAware> aware;
  EXPECT_EQ(aware.QueryFrom(g.Get()), S_OK);
  aware->put_ZAware(VARIANT_TRUE);
  ComPtr<IPoint> p;
  p.QueryFrom(g.Get());
  p->put_Z(z);
  return g;
}
inline G EmptyPt() { return vxtest::polycurves::NewEmptyPoint(); }
inline G Env(double x0, double y0, double x1, double y1) { return NewEnvelope(x0, y0, x1, y1); }
inline G EnvZ(double x0, double y0, double x1, double y1, double z0, double z1) {
  G g = NewEnvelope(x0, y0, x1, y1);
  ComPtr<IZAware> aware;
  EXPECT_EQ(aware.QueryFrom(g.Get()), S_OK);
  aware->put_ZAware(VARIANT_TRUE);
  ComPtr<IEnvelope> e;
  e.QueryFrom(g.Get());
  e->put_ZMin(z0);
  e->put_ZMax(z1);
  return g;
}
inline G Li(WKSPoint a, WKSPoint b) { return Own(new KOVA::Line(a, b, nullptr)); }
inline G LiZ(WKSPoint a, double za, WKSPoint b, double zb) {
  G g = Li(a, b);
  ComPtr<IAttributeAwareness> aware;
  EXPECT_EQ(aware.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(aware->put_AttributeAwareness(kovaAttrZ), S_OK);
  ComPtr<ISegmentZ> zs;
  EXPECT_EQ(zs.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(zs->SetZs(za, zb), S_OK);
  return g;
}
// The circular arc about center from `from` to `to`, counter-clockwise when ccw.
inline G Arc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) {
  return Own(new KOVA::Arc(center, from, to, ccw, nullptr));
}
inline G Bez(WKSPoint p0, WKSPoint p1, WKSPoint p2, WKSPoint p3) {
  const WKSPoint points[4] = {p0, p1, p2, p3};
  KOVA::BezierCurveImpl value;
  value.PutCoords(4, points);
  return Own(new KOVA::BezierCurve(value, nullptr));
}
// The elliptic arc of parameters from .. from + central on the ellipse (center, a, ratio,
// rotation), in the standard position's parameters.
inline G Ela(WKSPoint center, double a, double ratio, double from, double central, double rotation = 0) {
  return Own(new KOVA::EllipticArc(center, a, ratio, from, central, rotation, nullptr));
}
inline G Polyline(const Rings& parts) { return NewPoly(parts, false); }
inline G Polygon(const Rings& rings) { return NewPoly(rings, true); }
// Ring 0 of the polygon of the rings.
inline G RingOf(const Rings& rings) {
  G polygon = Polygon(rings);
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(polygon.Get()), S_OK);
  G ring;
  EXPECT_EQ(parts->get_Geometry(0, ring.Address()), S_OK);
  return ring;
}
// The first path of a polyline of the parts.
inline G PathOf(const Rings& parts) {
  G polyline = Polyline(parts);
  ComPtr<IGeometryCollection> paths;
  EXPECT_EQ(paths.QueryFrom(polyline.Get()), S_OK);
  G path;
  EXPECT_EQ(paths->get_Geometry(0, path.Address()), S_OK);
  return path;
}
inline G Multipoint(const std::vector<WKSPoint>& points) {
  ComPtr<IPointCollection> mp = Make<KOVA::Multipoint, IPointCollection>();
  for (const WKSPoint& p : points) {
    G point = Pt(p.X, p.Y);
    ComPtr<IPoint> face;
    face.QueryFrom(point.Get());
    EXPECT_EQ(mp->AddPoint(face.Get(), nullptr, nullptr), S_OK);
  }
  G g;
  mp->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}
inline G Bag() { return Make<KOVA::GeometryBag, IGeometry>(); }

// A Z-aware polygon or polyline of the parts in shape mode, each vertex at the height z(x, y):
// a plane's heights give a tilted polygon, a constant a level one.
template <class Height>
G NewPolyZ(const Rings& parts, bool polygon, Height z) {
  vxtest::Form f = vxtest::FormOf(parts, polygon);
  f.type = polygon ? 15 : 13;
  f.z = true;
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) f.zs.push_back(z(f.xy[i], f.xy[i + 1]));
  if (!f.zs.empty()) {
    f.zRange[0] = *std::min_element(f.zs.begin(), f.zs.end());
    f.zRange[1] = *std::max_element(f.zs.begin(), f.zs.end());
  }
  ComPtr<IKOVAShape2> shape =
      polygon ? Make<KOVA::Polygon, IKOVAShape2>() : Make<KOVA::Polyline, IKOVAShape2>();
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  G g;
  EXPECT_EQ(shape->QueryInterface(IID_IGeometry, g.VoidAddress()), S_OK);
  return g;
}
// A bag of the members, in order.
inline G BagOf(const std::vector<G>& members) {
  G bag = Bag();
  ComPtr<IGeometryCollection> collection;
  collection.QueryFrom(bag.Get());
  for (const G& g : members) EXPECT_EQ(collection->AddGeometry(g.Get(), nullptr, nullptr), S_OK);
  return bag;
}
template <class Height>
G PolylineZ(const Rings& parts, Height z) { return NewPolyZ(parts, false, z); }
template <class Height>
G PolygonZ(const Rings& rings, Height z) { return NewPolyZ(rings, true, z); }
inline auto Level(double z) {
  return [z](double, double) { return z; };
}

// The point collection made Z aware, each point at the height z(x, y), point by point (a
// polycurve so changed is in edit mode).
template <class Height>
G WithZs(G g, Height z) {
  ComPtr<IZAware> aware;
  EXPECT_EQ(aware.QueryFrom(g.Get()), S_OK);
  aware->put_ZAware(VARIANT_TRUE);
  ComPtr<IPointCollection> points;
  EXPECT_EQ(points.QueryFrom(g.Get()), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    EXPECT_EQ(points->get_Point(i, p.Address()), S_OK);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    p->put_Z(z(x, y));
    EXPECT_EQ(points->UpdatePoint(i, p.Get()), S_OK);
  }
  return g;
}

// Pre81Compatibility for the scope of the holder.
class Pre81 {
 public:
  explicit Pre81(bool on) : m_saved(KOVA::GetGlobals()->pre81Compatibility) {
    KOVA::GetGlobals()->pre81Compatibility = on ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ~Pre81() { KOVA::GetGlobals()->pre81Compatibility = m_saved; }
  Pre81(const Pre81&) = delete;
  Pre81& operator=(const Pre81&) = delete;

 private:
  VARIANT_BOOL m_saved;
};

// A distance through the dispatcher, in the plane or in space, and its answer.
struct DistanceCase {
  std::string name;
  G a, b;
  bool is3D;
  double expected;
};

// Each case answered with S_OK, within 1e-9 of its answer.
inline void MeasureCases(const std::vector<DistanceCase>& cases) {
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    ASSERT_EQ(KOVA::DistanceDispatch::s_BasicReturnDistance(c.a.Get(), c.b.Get(), &d, c.is3D), S_OK);
    EXPECT_NEAR(d, c.expected, 1e-9);
  }
}

}  // namespace pair_fixture_h
}  // namespace vxtest::operators
