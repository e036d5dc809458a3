// Geographic normalization of a long part reads and writes its line records: the check of
// every coordinate, the joins of segments a turn apart and the moves by whole turns make no
// segment object, and what is allocated does not grow with the segments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProjectionValuesFixture.h"
#include "client/AllocationHooks.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Line.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_GeoVertices = 100000;
constexpr uint64_t c_GeoMostObjects = 8;
constexpr uint64_t c_GeoMostAllocations = 64;

// n points from 14 to 16 east about 50 north, moved by dx.
std::vector<WKSPoint> GeoZigzag(LONG n, double dx) {
  std::vector<WKSPoint> points;
  for (LONG i = 0; i < n; ++i) points.push_back({14 + 2.0 * i / n + dx, 50 + (i % 2 ? 0.01 : -0.01)});
  return points;
}

// A polyline or a one-ring polygon of the points read from its shape buffer, in sr and in the
// edit representation.
ComPtr<IGeometry> GeoEditGeometry(bool polygon, const std::vector<WKSPoint>& points, ISpatialReference* sr) {
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  f.parts = {0};
  f.box[0] = f.box[1] = INFINITY;
  f.box[2] = f.box[3] = -INFINITY;
  for (const WKSPoint& p : points) {
    f.xy.insert(f.xy.end(), {p.X, p.Y});
    f.box[0] = std::fmin(f.box[0], p.X);
    f.box[1] = std::fmin(f.box[1], p.Y);
    f.box[2] = std::fmax(f.box[2], p.X);
    f.box[3] = std::fmax(f.box[3], p.Y);
  }
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IGeometry> held;
  if (polygon)
    held.Attach(static_cast<IGeometry5*>(new KOVA::Polygon(static_cast<IUnknown*>(nullptr))));
  else
    held.Attach(static_cast<IGeometry5*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr))));
  LONG size = static_cast<LONG>(bytes.size());
  ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(held.Get()), S_OK);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  EXPECT_EQ(held->putref_SpatialReference(sr), S_OK);
  ComPtr<IPolycurve> switched;
  EXPECT_EQ(switched.QueryFrom(held.Get()), S_OK);
  return held;
}

struct GeoCounted {
  HRESULT hr;
  uint64_t objects, allocations;
};

GeoCounted GeoNormalizeCounted(IGeometry* g) {
  vxtest::CountObjects objects;
  vxtest::CountAllocations allocations;
  const HRESULT hr = g->GeoNormalize();
  return {hr, objects.MadeCount(), allocations.Calls()};
}

std::vector<WKSPoint> GeoPointsOf(IGeometry* g) {
  ComPtr<IPointCollection> points;
  EXPECT_EQ(points.QueryFrom(g), S_OK);
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n) {
    EXPECT_EQ(points->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

class NoObjectPerSegmentGeoNormalize : public OwnEnvironmentTest {};

// A polyline and a ring a turn west of the window come back by a whole turn, their records
// moved in place.
TEST_F(NoObjectPerSegmentGeoNormalize, PartsOutsideTheWindowMoveAsRecords) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326);
  ASSERT_TRUE(gcs);
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "ring" : "polyline");
    std::vector<WKSPoint> points = GeoZigzag(c_GeoVertices, -360);
    if (polygon) {
      points.push_back({points.back().X, 51});
      points.push_back({points.front().X, 51});
      points.push_back(points.front());
    }
    ComPtr<IGeometry> g = GeoEditGeometry(polygon, points, gcs.Get());
    const GeoCounted c = GeoNormalizeCounted(g.Get());
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_LE(c.objects, c_GeoMostObjects) << "objects made";
    EXPECT_LE(c.allocations, c_GeoMostAllocations) << "allocations";
    const std::vector<WKSPoint> got = GeoPointsOf(g.Get());
    ASSERT_EQ(got.size(), points.size());
    for (size_t i = 0; i < got.size(); i += 997) {
      EXPECT_EQ(got[i].X, points[i].X + 360) << i;
      EXPECT_EQ(got[i].Y, points[i].Y) << i;
    }
  }
}

// Every other line a turn west of its neighbours, held as records (a copy of a polyline of
// line objects keeps them as records): each joins its predecessor's end again.
TEST_F(NoObjectPerSegmentGeoNormalize, SegmentsATurnApartJoinAsRecords) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326);
  ASSERT_TRUE(gcs);
  const std::vector<WKSPoint> points = GeoZigzag(c_GeoVertices, 0);
  ComPtr<IGeometry> built;
  {
    auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
    ComPtr<IPath> heldPath;
    heldPath.Attach(static_cast<IPath*>(path));
    std::vector<ComPtr<ISegment>> lines(points.size() - 1);
    std::vector<ISegment*> segments(lines.size());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const double dx = i % 2 ? -360 : 0;
      ComPtr<ILine> line;
      line.Attach((new KOVA::Line(WKSPoint{points[i].X + dx, points[i].Y},
                                  WKSPoint{points[i + 1].X + dx, points[i + 1].Y}, nullptr))
                      ->AsLine());
      lines[i].QueryFrom(line.Get());
      segments[i] = lines[i].Get();
    }
    ComPtr<ISegmentCollection> collection;
    ASSERT_EQ(collection.QueryFrom(heldPath.Get()), S_OK);
    ASSERT_EQ(collection->AddSegments(static_cast<LONG>(segments.size()), segments.data()), S_OK);
    auto* polyline = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
    ComPtr<IGeometry> objects;
    objects.Attach(static_cast<IGeometry5*>(polyline));
    ComPtr<IGeometryCollection> parts;
    ASSERT_EQ(parts.QueryFrom(objects.Get()), S_OK);
    ComPtr<IGeometry> part;
    ASSERT_EQ(part.QueryFrom(heldPath.Get()), S_OK);
    ASSERT_EQ(parts->AddGeometry(part.Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(objects->putref_SpatialReference(gcs.Get()), S_OK);
    ComPtr<IClone> source, copy;
    ASSERT_EQ(source.QueryFrom(objects.Get()), S_OK);
    ASSERT_EQ(source->Clone(copy.Address()), S_OK);
    ASSERT_EQ(built.QueryFrom(copy.Get()), S_OK);
  }
  auto* poly = dynamic_cast<KOVA::PolyBase*>(built.Get());
  ASSERT_NE(poly, nullptr);
  KOVA::EditPolyBase* edit = poly->m_rep->AsEdit();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->PartImpl(0)->Store().Specials().empty()) << "the copy holds objects";

  const GeoCounted c = GeoNormalizeCounted(built.Get());
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_LE(c.objects, c_GeoMostObjects) << "objects made";
  EXPECT_LE(c.allocations, c_GeoMostAllocations) << "allocations";
  EXPECT_TRUE(edit->PartImpl(0)->Store().Specials().empty()) << "a slot holds an object";
  const std::vector<WKSPoint> got = GeoPointsOf(built.Get());
  ASSERT_EQ(got.size(), points.size());
  // Back by a turn up to the rounding of the moves.
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i].X, points[i].X, 1e-9) << i;
    ASSERT_EQ(got[i].Y, points[i].Y) << i;
  }
}

}  // namespace
