// One geometry, two representations, one answer: every row of the table is one shape buffer,
// read once in shape mode (measured through the shape view and the shape representation's own
// answers) and once switched to the edit representation (measured by its paths, rings and
// polycurve through their interfaces). Every measure of the table must agree bit for bit.
// Rows and measures are independent lists: a new measure runs on every row it applies to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

using KOVA::PolyCore::Orientation;
using vxtest::Form;
using vxtest::polycurves::AttributedRings;
using vxtest::polycurves::CurvedRing;
using vxtest::polycurves::Shape;

constexpr double c_pi = 3.14159265358979323846;

struct Row {
  const char* name;
  bool polygon;
  Form form;
  // A vertex without coordinates: the edit representation's line from or to it is empty as a
  // whole, so the switch loses the finite vertex beside it, which its WKB then lacks.
  bool nanVertex = false;
  // A part of fewer than two points, which the edit representation does not write in its
  // shape buffer (shape mode writes the parts as it holds them).
  bool shortPart = false;
};

// A clockwise star of n vertices (n even) about (1e5, 1e5), mirrored in the horizontal through
// its first vertex: the mirrored vertices give shoelace terms of one magnitude (ties), and the
// terms' size against the offset leaves the last bits of the area to the order of summation
// (points in order and smallest first differ here).
Form OffsetStar(int n) {
  std::vector<double> xy;
  for (int i = 0; i <= n; ++i) {
    const int k = i % n, j = k <= n / 2 ? k : n - k;  // vertex k mirrors vertex n - k
    const double a = 2 * c_pi * j / n, r = k % 2 ? 40.0 : 100.0;
    xy.push_back(1e5 + r * std::cos(a));
    xy.push_back(1e5 + (k <= n / 2 ? -r : r) * std::sin(a));
  }
  return Shape(true, {0}, xy);
}

// A Z and M aware polyline of two parts: an arc in the interior-point form, one in the center
// form, a Bezier curve and an elliptic arc, and a straight part.
Form CurvedPolylineZM() {
  Form f = Shape(false, {0, 5}, {0, 0, 4, 0, 8, 0, 12, 0, 16, 0, 20, 0, 22, 3});
  f.type = 50 | vxtest::kCurves | vxtest::kZ | vxtest::kM;
  f.curves = f.z = f.m = true;
  f.zs = {1, 2, 3, 4, 5, 6, 7};
  f.ms = {0, NAN, 2, 3, 4, 5, 6};
  f.zRange[0] = 1, f.zRange[1] = 7, f.mRange[0] = 0, f.mRange[1] = 6;
  vxtest::AddArc(f, 0, 2, 1.5, 128);  // through (2, 1.5)
  vxtest::AddArc(f, 1, 6, -3, 8 | 16);
  vxtest::AddBezier(f, 2, 9, 2, 11, -2);
  const double e[5] = {14, 0, 0, 2, 0.5};
  vxtest::AddEllipticArc(f, 3, e, 0);
  return f;
}

std::vector<Row> Rows() {
  const std::vector<double> square = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  std::vector<double> withEmpty = square, withLone = square;
  withEmpty.insert(withEmpty.end(), {2, 2, 2, 3, 3, 3, 3, 2, 2, 2});
  withLone.insert(withLone.end(), {7, 7, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2});
  Form gap = Shape(false, {0, 3}, {0, 0, 3, 4, 3, 9, 10, 10, 12, 9, 15, 13.5});
  Form gapZ = gap;
  gapZ.type = 10;
  gapZ.z = true;
  gapZ.zs = {0, 12, 12, 1, 2, 2.5};
  gapZ.zRange[0] = 0, gapZ.zRange[1] = 12;
  return {
      {"ClockwiseSquare", true, Shape(true, {0}, square)},
      {"CounterClockwiseHole", true, Shape(true, {0, 5}, {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1})},
      {"OffsetStarOf1000", true, OffsetStar(1000)},
      {"ArcBezierAndEllipticArc", true, CurvedRing()},
      {"ZMAndIDsWithEmptyValues", true, AttributedRings()},
      {"EmptyPart", true, Shape(true, {0, 5, 5}, withEmpty), false, true},
      {"OnePointPart", true, Shape(true, {0, 5, 6}, withLone), false, true},
      {"OpenRing", true, Shape(true, {0}, {0, 0, 0.5, 3, 4, 3.25, 4.5, 0})},
      {"ZeroAreaRing", true, Shape(true, {0}, {0, 0, 0, 2, 2, 0, 2, 2, 0, 0})},
      {"MultipartPolylineWithAGap", false, gap},
      {"PolylineWithANaNVertex", false, Shape(false, {0}, {0, 0, NAN, NAN, 5, 5, 6, 6}), true},
      {"ZAwarePolylineWithAGap", false, gapZ},
      {"CurvedPolylineZM", false, CurvedPolylineZM()},
  };
}

// The row's buffer read into a new geometry of its kind; switched to the edit representation
// when asked.
class Read : public vxtest::polycurves::Geometry {
 public:
  Read(const Row& row, bool edit) : Geometry(row.polygon, row.form, edit) {
    // The switch takes the buffer's stored box: the representation measures its own.
    if (edit) m_poly->InvalEnvelope();
  }

  KOVA::ShapePolyBase& Shape() const { return *m_poly->Shape(); }
  LONG PartCount() const {
    LONG n = 0;
    Face<IGeometryCollection>()->get_GeometryCount(&n);
    return n;
  }
  template <class I>
  ComPtr<I> Part(LONG i) const {
    ComPtr<IGeometry> part;
    EXPECT_EQ(Face<IGeometryCollection>()->get_Geometry(i, part.Address()), S_OK);
    ComPtr<I> face;
    if (part) face.QueryFrom(part.Get());
    return face;
  }
};

// The shape representation's view, with the tolerance its measures run under.
struct ShapeSide {
  explicit ShapeSide(KOVA::ShapePolyBase& s) : shape(s), scope(s.m_spatialReference, false, 0) { s.BuildView(view); }
  KOVA::ShapePolyBase& shape;
  KOVA::ToleranceScope scope;
  KOVA::PolyCore::ShapeView view;
  KOVA::PolyCore::Workspace ws;
};

using vxtest::polycurves::Bits;

void ExpectSameBits(double shape, double edit, const std::string& what) {
  EXPECT_EQ(std::memcmp(&shape, &edit, 8), 0) << what << ": shape " << Bits(shape) << ", edit " << Bits(edit);
}

struct Measure {
  const char* name;
  enum Applies { Any, Polygons, ZAware, AllVerticesKept, EveryPartWritten } applies;
  void (*check)(const Read& shape, const Read& edit);
};

const Measure c_measures[] = {
    {"RingAreas", Measure::Polygons,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       ASSERT_EQ(s.view.PartCount(), edit.PartCount());
       for (LONG i = 0; i < edit.PartCount(); ++i) {
         double a = NAN;
         ASSERT_EQ(edit.Part<IArea>(i)->get_Area(&a), S_OK);
         ExpectSameBits(KOVA::PolyCore::RingArea(s.view.Part(i), s.ws), a, "ring " + std::to_string(i));
       }
     }},
    {"PolygonArea", Measure::Polygons,
     [](const Read& shape, const Read& edit) {
       double a = NAN, b = NAN;
       ASSERT_EQ(static_cast<KOVA::ShapePolygon&>(shape.Shape()).get_Area(&a), S_OK);
       ASSERT_EQ(edit.Face<IArea>()->get_Area(&b), S_OK);
       ExpectSameBits(a, b, "area");
     }},
    {"ExteriorFlags", Measure::Polygons,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       for (LONG i = 0; i < edit.PartCount(); ++i) {
         VARIANT_BOOL exterior = VARIANT_FALSE;
         edit.Part<IRing>(i)->get_IsExterior(&exterior);
         const bool clockwise = KOVA::PolyCore::RingOrientation(s.view.Part(i), s.ws) == Orientation::Clockwise;
         EXPECT_EQ(clockwise, exterior == VARIANT_TRUE) << "ring " << i;
       }
     }},
    {"Envelope", Measure::Any,
     [](const Read& shape, const Read& edit) {
       ASSERT_EQ(shape.Shape().UpdateEnvelope(), S_OK);
       WKSEnvelope a{}, b{};
       ASSERT_EQ(shape.Face<IGeometry3>()->QueryWKSEnvelope(&a), S_OK);
       ASSERT_EQ(edit.Face<IGeometry3>()->QueryWKSEnvelope(&b), S_OK);
       ExpectSameBits(a.XMin, b.XMin, "XMin");
       ExpectSameBits(a.YMin, b.YMin, "YMin");
       ExpectSameBits(a.XMax, b.XMax, "XMax");
       ExpectSameBits(a.YMax, b.YMax, "YMax");
     }},
    {"RingCentroids", Measure::Polygons,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       for (LONG i = 0; i < edit.PartCount(); ++i) {
         ComPtr<IPoint> c;
         ASSERT_EQ(edit.Part<IArea>(i)->get_Centroid(c.Address()), S_OK);
         WKSPoint e{NAN, NAN};
         c->QueryCoords(&e.X, &e.Y);
         const WKSPoint v = KOVA::PolyCore::RingCentroid(s.view.Part(i), s.ws);
         if (std::isnan(e.X) && std::isnan(v.X)) continue;  // no centroid either way
         ExpectSameBits(v.X, e.X, "ring " + std::to_string(i) + " X");
         ExpectSameBits(v.Y, e.Y, "ring " + std::to_string(i) + " Y");
       }
     }},
    {"PolygonCentroid", Measure::Polygons,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       const WKSPoint v = KOVA::PolyCore::PolygonCentroid(s.view.Poly(), s.ws);
       ComPtr<IPoint> c;
       const HRESULT hr = edit.Face<IArea>()->get_Centroid(c.Address());
       if (FAILED(hr)) {  // a polygon of no area has none
         EXPECT_TRUE(std::isnan(v.X) && std::isnan(v.Y));
         return;
       }
       WKSPoint e{NAN, NAN};
       c->QueryCoords(&e.X, &e.Y);
       ExpectSameBits(v.X, e.X, "X");
       ExpectSameBits(v.Y, e.Y, "Y");
     }},
    {"PartLengths", Measure::Any,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       for (LONG i = 0; i < edit.PartCount(); ++i) {
         double length = NAN;
         ASSERT_EQ(edit.Part<ICurve>(i)->get_Length(&length), S_OK);
         ExpectSameBits(KOVA::PolyCore::Length2D(s.view.Part(i), s.ws), length, "part " + std::to_string(i));
       }
     }},
    {"Length", Measure::Any,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       double length = NAN;
       ASSERT_EQ(edit.Face<ICurve>()->get_Length(&length), S_OK);
       ExpectSameBits(KOVA::PolyCore::Length2D(s.view.Poly(), s.ws), length, "length");
     }},
    {"PartLengths3D", Measure::ZAware,
     [](const Read& shape, const Read& edit) {
       ShapeSide s(shape.Shape());
       for (LONG i = 0; i < edit.PartCount(); ++i) {
         double length = NAN;
         ASSERT_EQ(edit.Part<ICurve3D>(i)->get_Length3D(&length), S_OK);
         ExpectSameBits(KOVA::PolyCore::Length3D(s.view.Part(i), s.ws), length, "part " + std::to_string(i));
       }
     }},
    {"WkbBytes", Measure::AllVerticesKept,
     [](const Read& shape, const Read& edit) {
       auto written = [](const Read& r, HRESULT* hr) {
         ComPtr<IWkb> wkb = r.Face<IWkb>();
         LONG size = 0;
         *hr = wkb->get_WkbSize(&size);
         std::vector<BYTE> bytes(SUCCEEDED(*hr) ? static_cast<size_t>(size) : 0);
         if (SUCCEEDED(*hr)) *hr = wkb->ExportToWkb(&size, bytes.data());
         return bytes;
       };
       HRESULT a = E_FAIL, b = E_FAIL;
       const std::vector<BYTE> fromShape = written(shape, &a), fromEdit = written(edit, &b);
       EXPECT_EQ(a, b);
       EXPECT_EQ(fromShape, fromEdit);
     }},
    // The shape buffer either representation writes, for every export flag that writes from
    // the geometry as it is (the densifying flags write a densified copy, the same way in
    // both). Both carry the box their segments span.
    {"ShapeExportBytes", Measure::EveryPartWritten,
     [](const Read& shape, const Read& edit) {
       ASSERT_EQ(shape.Shape().UpdateEnvelope(), S_OK);
       auto written = [](const Read& r, LONG flags, HRESULT* hr) {
         ComPtr<IKOVAShape2> form = r.Face<IKOVAShape2>();
         LONG size = 0;
         *hr = form->get_KOVAShapeSizeEx2(flags, &size);
         std::vector<BYTE> bytes(SUCCEEDED(*hr) ? static_cast<size_t>(size) : 0, 0xEE);
         if (SUCCEEDED(*hr)) *hr = form->ExportToKOVAShapeEx2(flags, &size, bytes.data());
         if (SUCCEEDED(*hr)) bytes.resize(static_cast<size_t>(size));
         return bytes;
       };
       for (LONG flags : {0, 8, 16, 32, 64, 16 | 32 | 64, 1024, 1024 | 8, 2, 4}) {
         HRESULT a = E_FAIL, b = E_FAIL;
         const std::vector<BYTE> fromShape = written(shape, flags, &a), fromEdit = written(edit, flags, &b);
         EXPECT_EQ(SUCCEEDED(a), SUCCEEDED(b)) << "flags " << flags;
         EXPECT_EQ(fromShape, fromEdit) << "flags " << flags;
       }
     }},
};

bool Applies(const Measure& m, const Row& r) {
  switch (m.applies) {
    case Measure::Polygons: return r.polygon;
    case Measure::ZAware: return r.form.z;
    case Measure::AllVerticesKept: return !r.nanVertex;
    case Measure::EveryPartWritten: return !r.nanVertex && !r.shortPart;
    case Measure::Any: break;
  }
  return true;
}

struct Case {
  Row row;
  Measure measure;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Row& row : Rows())
    for (const Measure& m : c_measures)
      if (Applies(m, row)) cases.push_back({row, m});
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.row.name << " / " << c.measure.name; }

class SameAnswer : public ::testing::TestWithParam<Case> {};

TEST_P(SameAnswer, ShapeAndEditAgree) {
  const Case& c = GetParam();
  Read shape(c.row, false), edit(c.row, true);
  ASSERT_GT(shape.Shape().m_pointCount, 0);
  c.measure.check(shape, edit);
}

INSTANTIATE_TEST_SUITE_P(Table, SameAnswer, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.row.name) + "_" + info.param.measure.name;
                         });

}  // namespace
