// Moves, affine maps and projections give one answer in both representations: each row is one
// shape buffer, read once and kept in shape mode, once switched to the edit representation
// (whose parts hold records); after the same operation both write the same shape bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ProjectionValuesFixture.h"
#include "SameAnswerFixture.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "support/PolyShapeBytes.h"
#include "support/ScaleTransformation.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;

namespace {

using vxtest::Form;

constexpr double c_pi = 3.14159265358979323846;

// The box is the points' own, as the shape representation keeps it.
Form Shape(bool polygon, std::vector<int32_t> parts, std::vector<double> xy) {
  return vxtest::polycurves::WithOwnBox(vxtest::polycurves::Shape(polygon, std::move(parts), std::move(xy)));
}

// A polyline whose coordinates leave the last bits of every product to the rounding.
Form OddPolyline() {
  std::vector<double> xy;
  for (int i = 0; i < 200; ++i) {
    xy.push_back(12345.678901 + 0.1 * i + 1e-7 * (i % 7));
    xy.push_back(-987.654321 + std::sin(i) * 3.3);
  }
  return Shape(false, {0, 120}, xy);
}

struct Row {
  const char* name;
  bool polygon;
  Form form;
};

std::vector<Row> Rows() {
  return {
      {"ClockwiseSquare", true, Shape(true, {0}, {0, 0, 0, 1, 1, 1, 1, 0, 0, 0})},
      {"ArcBezierAndEllipticArc", true, vxtest::polycurves::WithOwnBox(vxtest::polycurves::CurvedRing())},
      {"ZMAndIDsWithEmptyValues", true, vxtest::polycurves::WithOwnBox(vxtest::polycurves::AttributedRings())},
      {"MultipartPolylineOfOddCoordinates", false, OddPolyline()},
  };
}

// The row's buffer in a new geometry of its kind, switched to the edit representation when asked.
class Geometry : public vxtest::polycurves::Geometry {
 public:
  Geometry(const Row& row, bool edit) : vxtest::polycurves::Geometry(row.polygon, row.form, edit) {}
  std::vector<unsigned char> Bytes() const {
    ComPtr<IKOVAShape2> shape = Face<IKOVAShape2>();
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // A success code of its own tells that curve records were written.
    EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShape(&size, bytes.data())));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
};

// The first byte where two exports differ, for the failure message.
std::string FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "byte " + std::to_string(i);
  return "none";
}

struct Operation {
  const char* name;
  std::function<HRESULT(const Geometry&)> run;
};

// A point at (x, y) with no spatial reference, as the rows have none.
HRESULT AboutPoint(double x, double y, const std::function<HRESULT(IPoint*)>& use) {
  KOVA::Point origin(static_cast<IUnknown*>(nullptr));
  origin.PutCoords(x, y);
  return use(&origin);
}

const Operation c_operations[] = {
    {"Move", [](const Geometry& g) { return g.Face<ITransform2D>()->Move(3.125e3, -0.1); }},
    {"ScaleAboutAPoint",
     [](const Geometry& g) {
       return AboutPoint(1.5, -2.25, [&](IPoint* o) { return g.Face<ITransform2D>()->Scale(o, 1.1, 0.7); });
     }},
    {"RotateAboutAPoint",
     [](const Geometry& g) {
       return AboutPoint(0.3, 0.7, [&](IPoint* o) { return g.Face<ITransform2D>()->Rotate(o, c_pi / 7); });
     }},
    {"AffineMatrix",
     [](const Geometry& g) {
       KOVA::AffineMatrix m;
       m.Rotate(0.3);
       m.Scale(1.7, 0.9);
       m.Move(-11.5, 4.75);
       KOVA::MatrixTransformation t(m);
       return g.Face<ITransform2D>()->Transform(kovaTransformForward, &t);
     }},
    {"CallersTransformation",
     [](const Geometry& g) {
       vxtest::ScaleTransformation t(0.3, 3.7);
       return g.Face<ITransform2D>()->Transform(kovaTransformForward, &t);
     }},
};

TEST(SameAnswerTransforms, MovesAndAffineMapsWriteTheSameBytesInBothRepresentations) {
  for (const Row& row : Rows()) {
    for (const Operation& op : c_operations) {
      SCOPED_TRACE(std::string(row.name) + " / " + op.name);
      Geometry shape(row, false), edit(row, true);
      ASSERT_EQ(op.run(shape), S_OK);
      ASSERT_EQ(op.run(edit), S_OK);
      const auto a = shape.Bytes(), b = edit.Bytes();
      EXPECT_TRUE(a == b) << "first difference: " << FirstDifference(a, b);
    }
  }
}

class SameAnswerProjection : public OwnEnvironmentTest {};

// Degrees about 15 east, 50 north, in UTM zone 33 and back.
TEST_F(SameAnswerProjection, ASwitchedGeometryProjectsAsTheShapeRepresentation) {
  ComPtr<ISpatialReference> gcs = vxtest::polycurves::Gcs(4326), utm = vxtest::polycurves::Pcs(32633);
  ASSERT_TRUE(gcs && utm);
  std::vector<double> line, ring;
  for (int i = 0; i < 64; ++i) {
    line.push_back(13.5 + 0.05 * i);
    line.push_back(49 + 0.3 * std::sin(0.4 * i));
  }
  ring = {14, 50, 14, 51, 16, 51.5, 16.25, 50, 14, 50, 14.5, 50.25, 15.5, 50.25, 15, 50.75, 14.5, 50.25};
  const Row rows[] = {
      {"Polyline", false, Shape(false, {0, 40}, line)},
      {"PolygonWithAHole", true, Shape(true, {0, 5}, ring)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Geometry shape(row, false), edit(row, true);
    for (const Geometry* g : {&shape, &edit}) g->Face<IGeometry>()->putref_SpatialReference(gcs.Get());
    ASSERT_EQ(shape.Face<IGeometry>()->Project(utm.Get()), S_OK);
    ASSERT_EQ(edit.Face<IGeometry>()->Project(utm.Get()), S_OK);
    EXPECT_TRUE(shape.InShapeMode());
    EXPECT_FALSE(edit.InShapeMode());
    auto a = shape.Bytes(), b = edit.Bytes();
    EXPECT_TRUE(a == b) << "projected: first difference " << FirstDifference(a, b);
    // And back into degrees.
    ASSERT_EQ(shape.Face<IGeometry>()->Project(gcs.Get()), S_OK);
    ASSERT_EQ(edit.Face<IGeometry>()->Project(gcs.Get()), S_OK);
    a = shape.Bytes(), b = edit.Bytes();
    EXPECT_TRUE(a == b) << "unprojected: first difference " << FirstDifference(a, b);
  }
}

}  // namespace
