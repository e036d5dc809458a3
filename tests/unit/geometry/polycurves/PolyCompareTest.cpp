// Comparison and derived geometry of polylines and polygons held as shape buffers: the
// answers that need neither the topology engine nor the edit representation, the polyline
// centroid beside GEOS, and the ring-orientation bit set.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "ShapeFillFixture.h"
#include "framework/BitSet.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/results.h"

using vxshapefill::Parts;
using vxshapefill::ShapeFill;

namespace {

template <class T>
struct Held {
  T* p;
  explicit Held(T* made) : p(made) {}
  ~Held() { static_cast<IGeometry5*>(p)->Release(); }
  T* operator->() const { return p; }
  IGeometry* G() const { return static_cast<IGeometry5*>(p); }
};

Held<KOVA::Polyline> NewPolyline(const ShapeFill& f) {
  Held<KOVA::Polyline> h(new KOVA::Polyline(nullptr));
  vxshapefill::Fill(*h->ShapeKind(), f);
  return h;
}

Held<KOVA::Polygon> NewPolygon(const ShapeFill& f) {
  Held<KOVA::Polygon> h(new KOVA::Polygon(nullptr));
  vxshapefill::Fill(*h->ShapeKind(), f);
  return h;
}

// A clockwise square ring at (x, y), side d; counter-clockwise when hole.
std::vector<WKSPoint> Square(double x, double y, double d, bool hole) {
  std::vector<WKSPoint> r = {{x, y}, {x, y + d}, {x + d, y + d}, {x + d, y}, {x, y}};
  if (hole) r = {r[0], r[3], r[2], r[1], r[4]};
  return r;
}

ShapeFill Rings(std::initializer_list<std::vector<WKSPoint>> rings) {
  ShapeFill f;
  for (const auto& r : rings) {
    f.parts.push_back(static_cast<int32_t>(f.points.size()));
    f.points.insert(f.points.end(), r.begin(), r.end());
  }
  return f;
}

}  // namespace

TEST(PolyRingOrientation, RecordsWhichRingsHaveNonNegativeArea) {
  struct Case {
    const char* name;
    ShapeFill rings;
    bool all;
    std::vector<bool> bits;
  } const cases[] = {
      {"outer and hole", Rings({Square(0, 0, 10, false), Square(2, 2, 2, true)}), false, {true, false}},
      {"hole first, then two outers",
       Rings({Square(2, 2, 2, true), Square(0, 0, 10, false), Square(20, 0, 1, false)}), false, {false, true, true}},
      {"all rings asked", Rings({Square(0, 0, 10, false), Square(2, 2, 2, true)}), true, {true, true}},
      {"one ring counts as all", Rings({Square(2, 2, 2, true)}), false, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto polygon = NewPolygon(c.rings);
    polygon->SetRingOrientation(c.all);
    ASSERT_NE(polygon->m_ringOrientation, nullptr);
    ASSERT_EQ(polygon->m_ringOrientation->Count(), c.bits.size());
    for (size_t i = 0; i < c.bits.size(); ++i) EXPECT_EQ(polygon->m_ringOrientation->Test(i), c.bits[i]) << i;
    // Recording again for other rings takes their count.
    vxshapefill::Fill(*polygon->ShapeKind(), Rings({Square(0, 0, 1, true)}));
    polygon->SetRingOrientation(false);
    ASSERT_EQ(polygon->m_ringOrientation->Count(), 1u);
    EXPECT_TRUE(polygon->m_ringOrientation->Test(0));
    polygon->DeleteRingOrientation();
    EXPECT_EQ(polygon->m_ringOrientation, nullptr);
  }
  auto polyline = NewPolyline(Rings({Square(0, 0, 10, false)}));
  polyline->SetRingOrientation(true);
  EXPECT_EQ(polyline->m_ringOrientation, nullptr);
}

TEST(PolyEquals, AnswersWithoutTheTopologyEngine) {
  auto a = NewPolygon(Rings({Square(0, 0, 10, false)}));
  auto shifted = NewPolygon(Rings({Square(5, 0, 10, false)}));
  auto line = NewPolyline(Rings({Square(0, 0, 10, false)}));
  auto empty1 = NewPolygon(ShapeFill{});
  auto empty2 = NewPolygon(ShapeFill{});
  struct Case {
    const char* name;
    IGeometry* left;
    IGeometry* right;
    HRESULT hr;
    VARIANT_BOOL equal;
  } const cases[] = {
      {"itself", a.G(), a.G(), S_OK, VARIANT_TRUE},
      {"polygon and polyline", a.G(), line.G(), S_FALSE, VARIANT_FALSE},
      {"two empties", empty1.G(), empty2.G(), S_OK, VARIANT_TRUE},
      {"empty and full", empty1.G(), a.G(), S_FALSE, VARIANT_FALSE},
      {"envelopes apart", a.G(), shifted.G(), S_FALSE, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IRelationalOperator> op;
    ASSERT_EQ(op.QueryFrom(c.left), S_OK);
    VARIANT_BOOL equal = 7;
    EXPECT_EQ(op->Equals(c.right, &equal), c.hr);
    EXPECT_EQ(equal, c.equal);
  }
  ComPtr<IRelationalOperator> op;
  ASSERT_EQ(op.QueryFrom(a.G()), S_OK);
  VARIANT_BOOL equal = 0;
  EXPECT_EQ(op->Equals(nullptr, &equal), E_POINTER);
  EXPECT_EQ(op->Equals(a.G(), nullptr), E_POINTER);
}

TEST(PolyCentroid, PolylineCentroidMatchesGeos) {
  const ShapeFill cases[] = {
      Parts({0}, {{0, 0}, {4, 0}, {4, 3}}),
      Parts({0, 3}, {{1e6, 2e6}, {1e6 + 3, 2e6 + 4}, {1e6 - 7, 2e6 + 0.5}, {-5, -5}, {-5, 10}}),
      Parts({0, 2}, {{1, 1}, {1, 1}, {3, 5}, {3, 5}}),  // no length: the parts' first points
      Parts({0, 1}, {{9, 9}, {0, 0}, {2, 0}}),          // a one-point part adds nothing
  };
  GEOSContextHandle_t h = GEOS_init_r();
  for (const ShapeFill& f : cases) {
    SCOPED_TRACE(f.points.size());
    std::vector<GEOSGeometry*> lines;
    for (size_t p = 0; p < f.parts.size(); ++p) {
      const size_t first = f.parts[p], end = p + 1 < f.parts.size() ? f.parts[p + 1] : f.points.size();
      if (end - first < 2) continue;
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(end - first), 2);
      for (size_t i = first; i < end; ++i) {
        GEOSCoordSeq_setX_r(h, seq, static_cast<unsigned>(i - first), f.points[i].X);
        GEOSCoordSeq_setY_r(h, seq, static_cast<unsigned>(i - first), f.points[i].Y);
      }
      lines.push_back(GEOSGeom_createLineString_r(h, seq));
    }
    GEOSGeometry* multi =
        GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
    GEOSGeometry* c = GEOSGetCentroid_r(h, multi);
    double gx = 0, gy = 0;
    GEOSGeomGetX_r(h, c, &gx);
    GEOSGeomGetY_r(h, c, &gy);
    auto polyline = NewPolyline(f);
    ComPtr<IGeometry5> g;
    ASSERT_EQ(g.QueryFrom(polyline.G()), S_OK);
    ComPtr<IPoint> point;
    ASSERT_EQ(g->get_CentroidEx(point.Address()), S_OK);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    EXPECT_NEAR(x, gx, 1e-9 * (1 + std::fabs(gx)));
    EXPECT_NEAR(y, gy, 1e-9 * (1 + std::fabs(gy)));
    GEOSGeom_destroy_r(h, c);
    GEOSGeom_destroy_r(h, multi);
  }
  GEOS_finish_r(h);
}

TEST(PolyCentroid, EmptyPolylineGivesAnEmptyPointWithTheSpatialReference) {
  auto polyline = NewPolyline(ShapeFill{});
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  polyline->putref_SpatialReference(sr.Get());
  ComPtr<IPoint> point;
  ASSERT_EQ(polyline->get_CentroidEx(point.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  point->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  ComPtr<ISpatialReference> got;
  point->get_SpatialReference(got.Address());
  EXPECT_EQ(got.Get(), sr.Get());
  EXPECT_EQ(polyline->get_CentroidEx(nullptr), E_POINTER);
}

TEST(PolyHull, WithoutAreaTheHullIsAnEmptyPolygonWithTheSpatialReference) {
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  const ShapeFill cases[] = {ShapeFill{}, Parts({0}, {{0, 0}, {1, 1}, {3, 3}}), Parts({0}, {{2, 2}, {2, 2}})};
  for (const ShapeFill& f : cases) {
    SCOPED_TRACE(f.points.size());
    auto polyline = NewPolyline(f);
    polyline->putref_SpatialReference(sr.Get());
    ComPtr<IGeometry> hull;
    ASSERT_EQ(polyline->ConvexHull(hull.Address()), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    hull->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolygon);
    VARIANT_BOOL empty = VARIANT_FALSE;
    hull->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    ComPtr<ISpatialReference> got;
    hull->get_SpatialReference(got.Address());
    EXPECT_EQ(got.Get(), sr.Get());
  }
}

TEST(PolyGeoNormalize, NeedsAGeographicSystem) {
  auto polygon = NewPolygon(Rings({Square(0, 0, 10, false)}));
  EXPECT_EQ(polygon->GeoNormalize(), VX_E_NO_GEOGRAPHIC_SYSTEM);
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference2*>(new UnknownCoordinateSystem(nullptr)));
  polygon->putref_SpatialReference(sr.Get());
  EXPECT_EQ(polygon->GeoNormalizeEx(nullptr, 0.5), VX_E_NO_GEOGRAPHIC_SYSTEM);
}
