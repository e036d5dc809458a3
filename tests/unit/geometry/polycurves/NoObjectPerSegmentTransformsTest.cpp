// Moves, affine maps, attribute arithmetic and projections of a long polyline work on its
// records: no segment object is made for a line, and what is allocated does not grow with the
// segments (a handful of blocks for the whole operation, against 10^5 segments).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ProjectionValuesFixture.h"
#include "client/AllocationHooks.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "support/ScaleTransformation.h"
#include "support/ShiftTransformation3D.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

constexpr LONG c_Vertices = 100000;
// What one operation may make and allocate for a part, whatever its length.
constexpr uint64_t c_MostObjects = 8;
constexpr uint64_t c_MostAllocations = 64;

// A zigzag of c_Vertices points about 15 east, 50 north, with Zs and Ms.
struct Zigzag {
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  Zigzag() {
    for (LONG i = 0; i < c_Vertices; ++i) {
      points.push_back({14 + 2.0 * i / c_Vertices, 50 + (i % 2 ? 0.01 : -0.01)});
      zs.push_back(100 + i % 13);
      ms.push_back(0.5 * i);
    }
  }
};

struct Counted {
  uint64_t objects, allocations;
};

Counted Count(const std::function<HRESULT()>& op) {
  vxtest::CountObjects objects;
  vxtest::CountAllocations allocations;
  EXPECT_EQ(op(), S_OK);
  return {objects.MadeCount(), allocations.Calls()};
}

void ExpectFlat(const Counted& c, const std::string& what) {
  EXPECT_LE(c.objects, c_MostObjects) << what << ": objects made";
  EXPECT_LE(c.allocations, c_MostAllocations) << what << ": allocations";
}

struct PathOperation {
  const char* name;
  std::function<HRESULT(KOVA::Path&)> run;
};

HRESULT AtPoint(double x, double y, ISpatialReference* sr, const std::function<HRESULT(IPoint*)>& use) {
  KOVA::Point p(static_cast<IUnknown*>(nullptr));
  p.PutCoords(x, y);
  p.putref_SpatialReference(sr);
  return use(&p);
}

class NoObjectPerSegmentTransforms : public OwnEnvironmentTest {};

TEST_F(NoObjectPerSegmentTransforms, PathOperationsWorkOnTheRecords) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326), utm = vxtest::polycurves::Pcs(32633);
  ASSERT_TRUE(gcs && utm);
  const Zigzag z;
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  ComPtr<IPath> held;
  held.Attach(static_cast<IPath*>(path));
  ASSERT_EQ(path->BuildLines(c_Vertices, z.points.data(), z.zs.data(), z.ms.data(), nullptr, 128 | 64, gcs.Get()),
            S_OK);
  KOVA::AffineMatrix matrix;
  matrix.Rotate(0.25);
  matrix.Move(0.5, -0.25);
  const PathOperation operations[] = {
      {"Move", [](KOVA::Path& p) { return p.Move(0.5, -0.25); }},
      {"Scale",
       [&](KOVA::Path& p) { return AtPoint(15, 50, gcs.Get(), [&](IPoint* o) { return p.Scale(o, 1.01, 0.99); }); }},
      {"Rotate",
       [&](KOVA::Path& p) { return AtPoint(15, 50, gcs.Get(), [&](IPoint* o) { return p.Rotate(o, -0.25); }); }},
      {"AffineMatrix",
       [&](KOVA::Path& p) {
         KOVA::MatrixTransformation t(matrix);
         return p.Transform(kovaTransformForward, &t);
       }},
      {"CallersTransformation",
       [](KOVA::Path& p) {
         vxtest::ScaleTransformation t(1.001, 0.999);
         return p.Transform(kovaTransformForward, &t);
       }},
      {"MultiplyMs", [](KOVA::Path& p) { return p.MultiplyVertexAttributes(kovaAttrM, 2); }},
      {"OffsetZs", [](KOVA::Path& p) { return p.OffsetVertexAttributes(kovaAttrZ, -3); }},
      {"Move3D", [](KOVA::Path& p) { return p.Move3D(-0.5, 0.25, 1); }},
      {"Transform3D",
       [](KOVA::Path& p) {
         vxtest::ShiftTransformation3D shift(0.125, 1, 1);
         return p.Transform3D(kovaTransformForward, shift.Unknown());
       }},
      {"ProjectToUtm", [&](KOVA::Path& p) { return p.Project(utm.Get()); }},
      {"ProjectBack", [&](KOVA::Path& p) { return p.Project(gcs.Get()); }},
  };
  for (const PathOperation& op : operations) {
    SCOPED_TRACE(op.name);
    ExpectFlat(Count([&] { return op.run(*path); }), op.name);
    EXPECT_EQ(path->SegmentCount(), c_Vertices - 1);
    EXPECT_TRUE(path->Store().Specials().empty()) << "a slot holds an object";
  }
  // Every step reached every vertex: the last one is in metres and back in degrees again.
  WKSPoint last{};
  ASSERT_EQ(path->QueryWKSPoints(c_Vertices - 1, 1, &last), S_OK);
  EXPECT_TRUE(std::isfinite(last.X) && std::isfinite(last.Y));
  EXPECT_LT(std::fabs(last.X), 180);
}

// A polyline of the points read from its shape buffer (with their box), in sr and switched to the edit
// representation.
ComPtr<IGeometry> EditPolyline(const std::vector<WKSPoint>& points, ISpatialReference* sr, KOVA::PolyBase** poly) {
  vxtest::Form f;
  f.type = 3;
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
  auto* made = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometry> held;
  held.Attach(static_cast<IGeometry5*>(made));
  LONG size = static_cast<LONG>(bytes.size());
  ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(held.Get()), S_OK);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  EXPECT_EQ(held->putref_SpatialReference(sr), S_OK);
  ComPtr<IPolycurve> switched;
  EXPECT_EQ(switched.QueryFrom(held.Get()), S_OK);
  EXPECT_FALSE(made->InShapeMode());
  *poly = made;
  return held;
}

// The same through a polyline in the edit representation, whose moves and transformations go
// part by part and whose projection projects copies of its parts.
TEST_F(NoObjectPerSegmentTransforms, EditPolylineOperationsWorkOnTheRecords) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326), utm = vxtest::polycurves::Pcs(32633);
  ASSERT_TRUE(gcs && utm);
  const Zigzag z;
  KOVA::PolyBase* poly = nullptr;
  ComPtr<IGeometry> held = EditPolyline(z.points, gcs.Get(), &poly);
  ComPtr<ITransform2D> t2;
  ASSERT_EQ(t2.QueryFrom(held.Get()), S_OK);

  ExpectFlat(Count([&] { return t2->Move(0.125, 0.125); }), "Move");
  ExpectFlat(Count([&] {
               KOVA::AffineMatrix m;
               m.Scale(1.01, 0.99);
               KOVA::MatrixTransformation t(m);
               return t2->Transform(kovaTransformForward, &t);
             }),
             "Transform");
  ExpectFlat(Count([&] { return poly->OnEdit([&](KOVA::EditPolyBase* e) {
                           return e->BasicProject(kovaTransformForward, utm.Get(), 0.0);
                         }); }),
             "BasicProject");
  ASSERT_FALSE(poly->InShapeMode());
  LONG points = 0;
  ComPtr<IPointCollection> collection;
  ASSERT_EQ(collection.QueryFrom(held.Get()), S_OK);
  collection->get_PointCount(&points);
  EXPECT_EQ(points, c_Vertices);
  WKSPoint first{};
  ASSERT_EQ(collection->QueryWKSPoints(0, 1, &first), S_OK);
  EXPECT_GT(first.X, 1e5);  // metres now
}

// West of the window, the shift at a longitude moves every line a turn east, in place on the
// copies of the parts.
TEST_F(NoObjectPerSegmentTransforms, GeoNormalizeFromLongitudeShiftsTheRecords) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326);
  ASSERT_TRUE(gcs);
  Zigzag z;
  for (WKSPoint& p : z.points) p.X -= 205;  // -191 .. -189
  KOVA::PolyBase* poly = nullptr;
  ComPtr<IGeometry> held = EditPolyline(z.points, gcs.Get(), &poly);
  ExpectFlat(Count([&] { return held->GeoNormalizeFromLongitude(0); }), "GeoNormalizeFromLongitude");
  ComPtr<IPointCollection> collection;
  ASSERT_EQ(collection.QueryFrom(held.Get()), S_OK);
  std::vector<WKSPoint> got(z.points.size());
  ASSERT_EQ(collection->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data()), S_OK);
  for (size_t i = 0; i < got.size(); i += 997) {
    EXPECT_EQ(got[i].X, z.points[i].X + 360) << i;
    EXPECT_EQ(got[i].Y, z.points[i].Y) << i;
  }
}

}  // namespace
