// Generalizing, weeding and smoothing give the same geometry, byte for byte in its shape buffer,
// and the same result code, whether the parts are generalized from their line records (a
// geometry read in shape mode, or switched to the edit representation) or through segment
// objects that a client holds. The rows take Z, M and IDs with empty values among them, curves,
// one-point parts, parts that collapse, repeated vertices and the 3D forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SameAnswerFixture.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Form;

constexpr uint32_t c_GenPolylineType = 50;
constexpr uint32_t c_GenPlainPolylineType = 3;

// A polyline of `parts` zigzags of `vertices` points each, with Zs (a NaN among them, and ends
// within 0.001 of each other), Ms (a NaN) and IDs.
Form GenZigzags(int parts, int vertices, bool attributes) {
  Form f;
  f.type = attributes ? c_GenPolylineType | vxtest::kZ | vxtest::kM | vxtest::kIDs : c_GenPlainPolylineType;
  f.z = f.m = f.ids = attributes;
  for (int p = 0; p < parts; ++p) {
    f.parts.push_back(p * vertices);
    for (int i = 0; i < vertices; ++i) {
      const double wobble = ((i * 7 + p * 3) % 11) * 0.02 - 0.1;
      f.xy.insert(f.xy.end(), {i * 1.0, p * 5 + (i % 2 ? 0.3 : -0.3) * (i % 3) + wobble});
      f.zs.push_back(i == 5 ? NAN : i + 1 == vertices ? 10.0005 : 10 + (i % 4));
      f.ms.push_back(i == 3 ? NAN : 0.5 * i);
      f.idValues.push_back(i % 5);
    }
  }
  f.zRange[0] = 10, f.zRange[1] = 13, f.mRange[1] = 0.5 * vertices;
  return vxtest::polycurves::WithOwnBox(f);
}

// A polyline whose second part is one vertex, and whose first repeats vertices.
Form GenRepeatsAndOnePoint() {
  Form f;
  f.type = c_GenPolylineType | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  f.parts = {0, 6};
  f.xy = {0, 0, 0, 0, 1, 0.0005, 1, 0.0005, 2, 0, 2, 0, 5, 5};
  f.zs = {1, 1, 2, 2, 3, 3, 4};
  f.ms = {0, 0, 1, 1, 2, 2, 3};
  f.idValues = {1, 1, 2, 2, 3, 3, 4};
  f.zRange[0] = 1, f.zRange[1] = 4, f.mRange[1] = 3;
  return vxtest::polycurves::WithOwnBox(f);
}

// A polygon of a thin ring, which collapses within 0.5, and a square.
Form GenThinRingAndSquare() {
  return vxtest::polycurves::WithOwnBox(
      vxtest::polycurves::Shape(true, {0, 4}, {0, 0, 5, 0.1, 10, 0, 0, 0, 20, 0, 20, 10, 30, 10, 30, 0, 20, 0}));
}

// The curved ring around its hole with Z, M and IDs.
Form GenCurvedRingWithAttributes() {
  Form f = vxtest::polycurves::CurvedRing();
  f.type |= vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  f.zs = {1, 2, 3, 4, 1, 5, 6, 7, 5};
  f.ms = {0, 1, NAN, 3, 0, 2, 3, 4, 2};
  f.idValues = {1, 2, 3, 4, 1, 0, 6, 7, 0};
  f.zRange[0] = 1, f.zRange[1] = 7, f.mRange[1] = 4;
  return f;
}

// A polyline of lines with one arc among them, with Z, M and IDs.
Form GenLinesAndAnArc() {
  Form f = GenZigzags(1, 30, true);
  f.type |= vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 12, 12.5, -4);
  return f;
}

struct GenForm {
  const char* name;
  bool polygon;
  Form form;
};

struct GenOperation {
  const char* name;
  std::function<HRESULT(IGeometry5*)> run;
};

template <class I>
ComPtr<I> GenFace(IGeometry5* g) {
  ComPtr<I> face;
  EXPECT_EQ(face.QueryFrom(g), S_OK);
  return face;
}

class SameAnswerGeneralize : public vxtest::kernel::KernelTest {};

TEST_F(SameAnswerGeneralize, RecordsAndHeldObjectsGiveTheSameGeometry) {
  SetTolerance(0.001);
  SetZTolerance(0.01);
  const GenForm forms[] = {
      {"zigzags with Z, M and IDs", false, GenZigzags(3, 60, true)},
      {"zigzags without attributes", false, GenZigzags(2, 40, false)},
      {"repeats and a one-point part", false, GenRepeatsAndOnePoint()},
      {"thin ring and square", true, GenThinRingAndSquare()},
      {"rings with empty values", true, vxtest::polycurves::AttributedRings()},
      {"curved ring", true, vxtest::polycurves::CurvedRing()},
      {"curved ring with Z, M and IDs", true, GenCurvedRingWithAttributes()},
      {"lines and an arc", false, GenLinesAndAnArc()},
  };
  const GenOperation operations[] = {
      {"Generalize 0.05", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Generalize(0.05); }},
      {"Generalize 0.5", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Generalize(0.5); }},
      {"Generalize 1e-9", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Generalize(1e-9); }},
      {"Weed 2", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Weed(2); }},
      {"Generalize3D 0.05", [](IGeometry5* g) { return GenFace<IPolycurve3D>(g)->Generalize3D(0.05); }},
      {"Generalize3D 0.6", [](IGeometry5* g) { return GenFace<IPolycurve3D>(g)->Generalize3D(0.6); }},
      {"Weed3D 3", [](IGeometry5* g) { return GenFace<IPolycurve3D>(g)->Weed3D(3); }},
      {"Smooth 0.05", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Smooth(0.05); }},
      {"Smooth 0", [](IGeometry5* g) { return GenFace<IPolycurve>(g)->Smooth(0); }},
  };
  for (const GenForm& f : forms) {
    for (const GenOperation& op : operations) {
      SCOPED_TRACE(std::string(f.name) + ", " + op.name);
      vxtest::polycurves::Geometry shape(f.polygon, f.form, false), records(f.polygon, f.form, true),
          objects(f.polygon, f.form, true);
      ASSERT_TRUE(shape.InShapeMode());
      std::vector<ComPtr<ISegment>> held = vxtest::polycurves::HoldEverySegment(objects.Object());
      const HRESULT expected = op.run(objects.Object());
      const std::vector<BYTE> want = vxtest::polycurves::ShapeBytes(objects.Object());
      EXPECT_EQ(op.run(records.Object()), expected);
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(records.Object()), want) << "edit representation, records";
      EXPECT_EQ(op.run(shape.Object()), expected);
      EXPECT_EQ(vxtest::polycurves::ShapeBytes(shape.Object()), want) << "read in shape mode";
    }
  }
}

}  // namespace
