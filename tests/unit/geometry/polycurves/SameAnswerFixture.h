// What the tests that read one shape buffer into a polygon or polyline, and keep it in shape
// mode or switch it to the edit representation, share: the buffers' common forms and the
// geometry that owns what it read.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "support/PolyShapeBytes.h"

namespace vxtest::polycurves {
inline namespace same_answer_fixture_h {

using vxtest::Form;

// A double as text, bit for bit: its value and its bits.
inline std::string Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", v, static_cast<unsigned long long>(b));
  return text;
}

// A point as text: coordinates, awareness and attributes, bit for bit.
inline std::string Describe(IPoint* p) {
  double x = NAN, y = NAN;
  p->QueryCoords(&x, &y);
  KOVA::ComPtr<IPointAttributes> attributes;
  _kovaPointAttributes a{NAN, NAN, 0, 0};
  if (SUCCEEDED(attributes.QueryFrom(p))) attributes->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &a);
  return Bits(x) + " " + Bits(y) + " z " + Bits(a.z) + " m " + Bits(a.m) + " id " + std::to_string(a.id) +
         " aware " + std::to_string(a.awareness);
}

// A polygon (type 5) or polyline (type 3) of the parts; its box left at zero.
inline Form Shape(bool polygon, std::vector<int32_t> parts, std::vector<double> xy) {
  Form f;
  f.type = polygon ? 5 : 3;
  f.parts = std::move(parts);
  f.xy = std::move(xy);
  return f;
}

// The form with the box of its points, as the shape representation keeps it.
inline Form WithOwnBox(Form f) {
  f.box[0] = f.box[1] = INFINITY;
  f.box[2] = f.box[3] = -INFINITY;
  for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
    f.box[0] = std::fmin(f.box[0], f.xy[i]);
    f.box[1] = std::fmin(f.box[1], f.xy[i + 1]);
    f.box[2] = std::fmax(f.box[2], f.xy[i]);
    f.box[3] = std::fmax(f.box[3], f.xy[i + 1]);
  }
  return f;
}

// A clockwise ring of a line, a half circle, a Bezier bulging out and a half ellipse, around a
// straight hole.
inline Form CurvedRing() {
  Form f = Shape(true, {0, 5}, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 2, 2, 8, 2, 5, 8, 2, 2});
  f.type = 51 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 1, 5, 10, 16);
  vxtest::AddBezier(f, 2, 12, 8, 12, 2);
  const double e[5] = {5, 0, 0, 5, 0.5};
  vxtest::AddEllipticArc(f, 3, e, 0);
  return f;
}

// A polyline of two parts, the first with an arc, a Bezier and an elliptic arc between lines.
inline Form CurvedPolyline() {
  Form f = Shape(false, {0, 6}, {0, 0, 0, 10, 10, 10, 10, 0, 13, 0, 14, 3, 20, 20, 25, 21, 30, 20});
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 1, 5, 10, 16);
  vxtest::AddBezier(f, 2, 12, 8, 12, 2);
  const double e[5] = {11.5, 0, 0, 1.5, 0.5};
  vxtest::AddEllipticArc(f, 3, e, 0);
  return f;
}

// A polyline with Z, M and IDs and empty values among them, over two parts and a one-point
// part between them.
inline Form AttributedPolyline() {
  Form f = Shape(false, {0, 4, 5}, {0, 0, 1, 2, 3, 1, 4, 4, 9, 9, 5, 5, 6, 8, 8, 5});
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  f.zs = {1, NAN, 3, 4, 9, 5, 6, 7};
  f.ms = {0.5, -1e300, 1, NAN, 9, 2, 3, 4};
  f.idValues = {0, 1, 2, 0, 9, 5, 0, 7};
  f.zRange[0] = 1, f.zRange[1] = 9, f.mRange[0] = 0.5, f.mRange[1] = 9;
  return f;
}

// Z, M and IDs, with empty values among them: a NaN Z in the second ring, a no-data and a NaN
// M, IDs of 0.
inline Form AttributedRings() {
  Form f = Shape(true, {0, 5}, {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1});
  f.type = 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  f.zs = {1, 2, 3, 4, 1, 5, NAN, 7, 8, 5};
  f.ms = {0.5, -1e300, 1, NAN, 0.5, 2, 3, 4, 5, 2};
  f.idValues = {0, 1, 2, 0, 0, 7, 0, 9, 10, 7};
  f.zRange[0] = 1, f.zRange[1] = 8, f.mRange[0] = 0.5, f.mRange[1] = 5;
  return f;
}

// The buffer of the form read into g, which stays in shape mode.
inline void Import(IGeometry5* g, const Form& form) {
  std::vector<unsigned char> bytes = vxtest::Build(form);
  LONG size = static_cast<LONG>(bytes.size());
  KOVA::ComPtr<IKOVAShape2> shape;
  shape.QueryFrom(g);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
}

// The geometry's shape buffer as it writes it.
inline std::vector<unsigned char> ShapeBytes(IGeometry5* g) {
  KOVA::ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(g), S_OK);
  LONG room = 0;
  EXPECT_EQ(shape->get_KOVAShapeSizeEx2(0, &room), S_OK);
  std::vector<unsigned char> out(static_cast<size_t>(room));
  LONG size = room;
  EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShapeEx2(0, &size, out.data())));
  out.resize(static_cast<size_t>(size));
  return out;
}

// Every segment of the geometry taken and held, as a client holds them: its parts then hold
// objects, not records.
inline std::vector<KOVA::ComPtr<ISegment>> HoldEverySegment(IUnknown* g) {
  KOVA::ComPtr<ISegmentCollection> segments;
  EXPECT_EQ(segments.QueryFrom(g), S_OK);
  LONG n = 0;
  EXPECT_EQ(segments->get_SegmentCount(&n), S_OK);
  std::vector<KOVA::ComPtr<ISegment>> held(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) EXPECT_EQ(segments->get_Segment(i, held[static_cast<size_t>(i)].Address()), S_OK);
  return held;
}

// A new polygon or polyline, released with this; read from a buffer and switched to the edit
// representation when asked.
class Geometry {
 public:
  explicit Geometry(bool polygon) {
    if (polygon)
      m_poly = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
    else
      m_poly = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  }
  Geometry(bool polygon, const Form& form, bool edit) : Geometry(polygon) {
    Import(m_poly, form);
    if (edit) {
      EXPECT_TRUE(bool(Face<IPolycurve>()));
      EXPECT_FALSE(m_poly->InShapeMode());
    }
  }
  ~Geometry() { static_cast<IGeometry5*>(m_poly)->Release(); }
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  template <class I>
  KOVA::ComPtr<I> Face() const {
    KOVA::ComPtr<I> face;
    face.QueryFrom(static_cast<IGeometry5*>(m_poly));
    return face;
  }
  IGeometry5* Object() const { return m_poly; }
  // Every segment of every part handed out once, so that each slot holds an object; with a step
  // above 1 only segments 1, 1 + step, ..., so that objects lie between records.
  void PromoteEverySegment(LONG step = 1) const {
    KOVA::ComPtr<IGeometryCollection> parts = Face<IGeometryCollection>();
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG p = 0; p < n; ++p) {
      KOVA::ComPtr<IGeometry> part;
      ASSERT_EQ(parts->get_Geometry(p, part.Address()), S_OK);
      KOVA::ComPtr<ISegmentCollection> segments;
      ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
      LONG count = 0;
      segments->get_SegmentCount(&count);
      for (LONG i = step == 1 ? 0 : 1; i < count; i += step) {
        KOVA::ComPtr<ISegment> s;
        ASSERT_EQ(segments->get_Segment(i, s.Address()), S_OK);
      }
    }
  }
  KOVA::PolyBase& Poly() const { return *m_poly; }
  bool InShapeMode() const { return m_poly->InShapeMode(); }

 protected:
  KOVA::PolyBase* m_poly = nullptr;
};

}  // namespace same_answer_fixture_h
}  // namespace vxtest::polycurves
