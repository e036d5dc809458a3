// The engine's integration through COM only (the topology engine's class and its internal
// interface): geometries changed in place where vertices lie within the tolerance or segments
// cross, the others left byte for byte, curves kept or turned into chords, and a failed run
// that changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"
#include "vexa/polycurve.h"

namespace vxtest::integrate {
namespace {

using Flat = std::vector<double>;

Form Parts(uint32_t type, const std::vector<Flat>& parts) {
  Form f;
  f.type = type;
  for (const Flat& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  double box[4] = {f.xy[0], f.xy[1], f.xy[0], f.xy[1]};
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    if (std::isnan(f.xy[i]) || std::isnan(f.xy[i + 1])) continue;
    box[0] = std::min(box[0], f.xy[i]), box[2] = std::max(box[2], f.xy[i]);
    box[1] = std::min(box[1], f.xy[i + 1]), box[3] = std::max(box[3], f.xy[i + 1]);
  }
  std::copy(box, box + 4, f.box);
  return f;
}

std::vector<unsigned char> ShapeBytes(IUnknown* g) {
  ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(g);
  LONG size = 0;
  shape->get_KOVAShapeSizeEx2(0, &size);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  shape->ExportToKOVAShapeEx2(0, &size, bytes.data());
  return bytes;
}

Flat Coordinates(IUnknown* g) {
  ComPtr<IPointCollection> points = As<IPointCollection>(g);
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> xy(static_cast<size_t>(n));
  if (n > 0) points->QueryWKSPoints(0, n, xy.data());
  Flat out;
  for (const WKSPoint& p : xy) out.insert(out.end(), {p.X, p.Y});
  return out;
}

bool HasArc(IUnknown* g) {
  ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
  LONG n = 0;
  segments->get_SegmentCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISegment> s;
    segments->get_Segment(i, s.Address());
    kovaGeometryType type = kovaGeometryNull;
    As<IGeometry>(s.Get())->get_GeometryType(&type);
    if (type == kovaGeometryCircularArc) return true;
  }
  return false;
}

class EngineIntegrateClient : public EditCoreClient {
 protected:
  void SetUp() override {
    EditCoreClient::SetUp();
    m_roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
    ASSERT_TRUE(m_roads);
  }
  void TearDown() override {
    m_roads = ComPtr<ITopologyEngineOperations>();
    EditCoreClient::TearDown();
  }
  ComPtr<IGeometry> Line(const std::vector<Flat>& paths) { return Read<IGeometry>(false, Parts(3, paths)); }
  HRESULT Integrate(std::vector<IGeometry*> polygons, std::vector<IGeometry*> polylines, bool keepCurves) {
    return m_roads->Integrate(static_cast<LONG>(polygons.size()), polygons.data(), static_cast<LONG>(polylines.size()),
                              polylines.data(), keepCurves ? VARIANT_TRUE : VARIANT_FALSE, IID_ITopologicalOperator);
  }
  ComPtr<ITopologyEngineOperations> m_roads;
};

void ExpectNear(const Flat& got, const Flat& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

// Without a spatial reference the default grid's XY tolerance holds (above 1e-7 here). The
// merged vertex takes the first one's coordinates exactly; a crossing lies on the grid.
TEST_F(EngineIntegrateClient, NearVerticesMergeAndCrossingsAppearInPlace) {
  const double e = 1e-7;
  ComPtr<IGeometry> base = Line({{0, 0, 10, 0}});
  ComPtr<IGeometry> near = Line({{10 + e, e, 10, 10}});
  ComPtr<IGeometry> crossing = Line({{5, -5, 5, 5}});
  ComPtr<IGeometry> apart = Line({{20, 20, 30, 30}});
  const std::vector<unsigned char> apartBefore = ShapeBytes(apart.Get());
  ASSERT_EQ(Integrate({}, {base.Get(), near.Get(), crossing.Get(), apart.Get()}, true), S_OK);
  ExpectNear(Coordinates(base.Get()), Flat{0, 0, 5, 0, 10, 0});
  EXPECT_EQ(Coordinates(near.Get()), (Flat{10, 0, 10, 10}));
  ExpectNear(Coordinates(crossing.Get()), Flat{5, -5, 5, 0, 5, 5});
  EXPECT_EQ(ShapeBytes(apart.Get()), apartBefore);
}

// A unit circle crossed by a line: with curves kept the circle is still arcs through the two
// crossings and keeps its area; without, its chords.
TEST_F(EngineIntegrateClient, CurvesKeptOrTurnedIntoChords) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    ComPtr<IGeometry> circle = New<IGeometry>(CLSID_Polygon);
    ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
    centre->PutCoords(0, 0);
    ASSERT_EQ(As<ISegmentCollection>(circle.Get())->SetCircle(centre.Get(), 1.0), S_OK);
    ComPtr<IGeometry> line = Line({{-2, 0.5, 2, 0.5}});
    ASSERT_EQ(Integrate({circle.Get()}, {line.Get()}, keep), S_OK);
    EXPECT_EQ(HasArc(circle.Get()), keep);
    double area = 0;
    ASSERT_EQ(As<IArea>(circle.Get())->get_Area(&area), S_OK);
    if (keep) {
      EXPECT_NEAR(area, M_PI, 1e-9);
    } else {
      EXPECT_LT(area, M_PI);
    }
    // The line holds both crossings.
    const Flat xy = Coordinates(line.Get());
    ASSERT_EQ(xy.size(), 8u);
    EXPECT_NEAR(xy[2], -std::sqrt(0.75), 1e-9);
    EXPECT_NEAR(xy[4], std::sqrt(0.75), 1e-9);
  }
}

// A geometry the engine refuses (a coordinate that is not a number) fails the run, and no
// geometry changes, not even those the run would have changed.
TEST_F(EngineIntegrateClient, AFailedRunChangesNothing) {
  ComPtr<IGeometry> a = Line({{0, 0, 10, 0}});
  ComPtr<IGeometry> b = Line({{5, -5, 5, 5}});
  ComPtr<IGeometry> bad = Line({{0, 1, NAN, 2, 3, 3}});
  const std::vector<unsigned char> before[] = {ShapeBytes(a.Get()), ShapeBytes(b.Get()), ShapeBytes(bad.Get())};
  EXPECT_TRUE(FAILED(Integrate({}, {a.Get(), b.Get(), bad.Get()}, true)));
  EXPECT_FALSE(TakeErrorRecord().description.empty());
  EXPECT_EQ(ShapeBytes(a.Get()), before[0]);
  EXPECT_EQ(ShapeBytes(b.Get()), before[1]);
  EXPECT_EQ(ShapeBytes(bad.Get()), before[2]);
  // A null entry ends its array: what follows it is not read.
  IGeometry* polylines[] = {a.Get(), nullptr, b.Get()};
  EXPECT_EQ(m_roads->Integrate(0, nullptr, 3, polylines, VARIANT_TRUE, IID_ITopologicalOperator), S_OK);
  EXPECT_EQ(ShapeBytes(a.Get()), before[0]);
  EXPECT_EQ(ShapeBytes(b.Get()), before[1]);
}

}  // namespace
}  // namespace vxtest::integrate
