// Drawing records and OpenGL arrays of polygons and polylines through COM only: shape buffers
// imported by class-factory objects, then drawn into the caller's buffer or one the library
// allocates (the caller frees it), diced when large (into the polygon's area), and the arrays the
// OpenGL export hands out in place.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "support/ScaleTransformation.h"
#include "support/TrapezoidList.h"

namespace {

using WordList = std::vector<int32_t>;
using Ring = std::vector<WKSPoint>;

// A shape buffer of type word type (5 polygon, 3 polyline, or a general word with modifiers)
// over rings, with Zs, Ms and IDs numbered from 100, 200 and 300 when the word asks for them,
// and the Bezier curves given (vertex index, two control points).
struct Bezier {
  int32_t index;
  WKSPoint p1, p2;
};

std::vector<BYTE> ShapeBuffer(uint32_t type, const std::vector<Ring>& rings, const std::vector<Bezier>& curves = {}) {
  vxtest::Form f;
  f.type = type;
  f.box[0] = f.box[1] = INFINITY;
  f.box[2] = f.box[3] = -INFINITY;
  for (const Ring& r : rings) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const WKSPoint& p : r) {
      f.xy.insert(f.xy.end(), {p.X, p.Y});
      f.box[0] = std::min(f.box[0], p.X), f.box[1] = std::min(f.box[1], p.Y);
      f.box[2] = std::max(f.box[2], p.X), f.box[3] = std::max(f.box[3], p.Y);
    }
  }
  const int n = static_cast<int>(f.xy.size() / 2);
  const bool general = (type & 0xFF) == 50 || (type & 0xFF) == 51;
  f.z = general && (type & vxtest::kZ);
  f.m = general && (type & vxtest::kM);
  f.curves = general && (type & vxtest::kCurves);
  f.ids = general && (type & vxtest::kIDs);
  f.zRange[0] = 100, f.zRange[1] = 99 + n;
  f.mRange[0] = 200, f.mRange[1] = 199 + n;
  for (int i = 0; i < n; ++i) {
    if (f.z) f.zs.push_back(100 + i);
    if (f.m) f.ms.push_back(200 + i);
    if (f.ids) f.idValues.push_back(300 + i);
  }
  for (const Bezier& b : curves) vxtest::AddBezier(f, b.index, b.p1.X, b.p1.Y, b.p2.X, b.p2.Y);
  return vxtest::Build(f);
}

class PolycurveDrawClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> Import(REFCLSID clsid, std::vector<BYTE> bytes) {
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(clsid);
    m_imported = std::move(bytes);
    LONG size = static_cast<LONG>(m_imported.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, m_imported.data()), S_OK);
    return shape;
  }

  struct Drawn {
    HRESULT hr = E_FAIL;
    WordList words;
    bool replaced = false;
    short dice = 0;
  };

  static Drawn Draw(IUnknown* g, LONG capacity, ITransformation* t = nullptr, short dice = 0) {
    ComPtr<IWin32Shape> drawer;
    EXPECT_EQ(g->QueryInterface(IID_IWin32Shape, drawer.VoidAddress()), S_OK);
    std::vector<BYTE> mine(static_cast<size_t>(capacity) + 1, 0xEE);
    BYTE* buffer = mine.data();
    LONG size = capacity;
    Drawn d;
    d.dice = dice;
    d.hr = drawer->ExportToWin32Shape(t, nullptr, &size, &buffer, 0, &d.dice);
    if (SUCCEEDED(d.hr)) {
      d.words.resize(static_cast<size_t>(size) / 4);
      std::memcpy(d.words.data(), buffer, d.words.size() * 4);
    }
    d.replaced = buffer != mine.data();
    if (d.replaced) CoTaskMemFree(buffer);  // the library's block is the caller's to free
    EXPECT_EQ(mine.back(), 0xEE);
    return d;
  }

  std::vector<BYTE> m_imported;
};

const std::vector<Ring> c_TwoRings = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2.5, 2.5}, {-2.5, 2.5}, {2.5, 2.5}}};

TEST_F(PolycurveDrawClient, StraightBuffersDrawAsOneRecord) {
  struct Case {
    const char* name;
    const CLSID* clsid;
    uint32_t type;
    LONG capacity;
    int32_t form;
  } cases[] = {{"polygon", &CLSID_Polygon, 5, 4096, 1},
               {"polygon with Z, M and IDs, short buffer", &CLSID_Polygon, 51u | 0xD0000000u, 16, 1},
               {"polyline", &CLSID_Polyline, 3, 4096, 0},
               {"polyline with IDs, no room", &CLSID_Polyline, 50u | 0x10000000u, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IKOVAShape2> g = Import(*c.clsid, ShapeBuffer(c.type, c_TwoRings));
    Drawn d = Draw(g.Get(), c.capacity);
    ASSERT_EQ(d.hr, S_OK);
    EXPECT_EQ(d.words, (WordList{c.form, 2, 8, 5, 3, 0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 3, 3, -3, 3, 3, 3, 13}));
    EXPECT_EQ(d.replaced, c.capacity < 64);
  }
  ComPtr<IKOVAShape2> g = Import(CLSID_Polygon, ShapeBuffer(5, c_TwoRings));
  vxtest::ScaleTransformation scale(10, 1);
  Drawn d = Draw(g.Get(), 4096, &scale);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.words, (WordList{1, 2, 8, 5, 3, 0, 0, 0, 10, 100, 10, 100, 0, 0, 0, 25, 3, -25, 3, 25, 3, 13}));
}

TEST_F(PolycurveDrawClient, CurvedPolygonsDrawARecordStream) {
  ComPtr<IKOVAShape2> g = Import(CLSID_Polygon, ShapeBuffer(51u | 0x20000000u, {{{0, 0}, {0, 10}, {10, 10}, {20, 10}, {0, 0}}},
                                                            {{1, {3, 13}, {7, 13}}, {2, {13, 7}, {17, 7}}}));
  Drawn d = Draw(g.Get(), 16, nullptr, 1);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_TRUE(d.replaced);
  EXPECT_EQ(d.words, (WordList{4, 11, 0, 0, 2, 2, 0, 0, 0, 10, 8, 7, 0, 10, 3, 13, 7, 13, 10, 10, 13, 7, 17, 7, 20, 10,
                               2, 2, 20, 10, 0, 0, 5, 13}));
  EXPECT_EQ(d.dice, 0);
}

TEST_F(PolycurveDrawClient, LargePolygonsAreDicedIntoTheirArea) {
  // More than eight default dicing limits of records: past 20000 points.
  Ring ring;
  for (int i = 0; i < 24000; ++i) {
    const double a = -2 * 3.14159265358979323846 * i / 24000;
    ring.push_back({std::round(1e6 * std::cos(a)), std::round(1e6 * std::sin(a))});
  }
  ring.push_back(ring.front());
  ComPtr<IKOVAShape2> g = Import(CLSID_Polygon, ShapeBuffer(5, {ring}));
  Drawn d = Draw(g.Get(), 64, nullptr, 1);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_NE(d.dice, 0);
  ASSERT_GE(d.words.size(), 3u);
  ASSERT_EQ(d.words[0], 14);
  ASSERT_EQ(d.words.size(), 3 + 8 * static_cast<size_t>(d.words[1]));
  const double area = vxtest::TrapezoidListArea(d.words);
  // The ring's own area (integer vertices: exact); the unit tests hold the dicer against GEOS.
  double twice = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i) twice += ring[i].X * ring[i + 1].Y - ring[i + 1].X * ring[i].Y;
  const double want = std::fabs(twice) / 2;
  EXPECT_NEAR(area, want, 1e-5 * want);
}

// What one OpenGL export of g hands out, into a block of the library's own unless data is given.
struct OpenGLArrays {
  HRESULT hr = E_FAIL;
  LONG type = 0, parts = 0, points = 0, size = 0;
  short allocated = -1;
  BYTE* data = nullptr;
};
OpenGLArrays ExportArrays(IUnknown* g) {
  OpenGLArrays a;
  ComPtr<IOpenGLShape> gl;
  if (g->QueryInterface(IID_IOpenGLShape, gl.VoidAddress()) == S_OK)
    a.hr = gl->ExportToOpenGLShape(&a.type, &a.parts, &a.points, &a.data, &a.size, &a.allocated);
  return a;
}

TEST_F(PolycurveDrawClient, OpenGLArraysComeFromTheGeometry) {
  ComPtr<IKOVAShape2> g = Import(CLSID_Polygon, ShapeBuffer(51u | 0xD0000000u, {{{0, 0}, {0, 1}, {1, 0}}}));
  OpenGLArrays a = ExportArrays(g.Get());
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(static_cast<uint32_t>(a.type), 51u | 0xD0000000u);
  EXPECT_EQ(a.parts, 1);
  EXPECT_EQ(a.points, 3);
  EXPECT_EQ(a.allocated, 0);
  // The imported buffer from its part starts on, the header left out.
  ASSERT_EQ(a.size, static_cast<LONG>(m_imported.size()) - 44);
  EXPECT_EQ(std::memcmp(a.data, m_imported.data() + 44, static_cast<size_t>(a.size)), 0);
  ComPtr<IOpenGLShape> gl;
  ASSERT_EQ(g.As(&gl), S_OK);
  EXPECT_EQ(gl->ExportToOpenGLShape(&a.type, &a.parts, &a.points, nullptr, &a.size, &a.allocated), E_POINTER);
}

// A curved polygon hands out its rings densified, in a block of its own, and keeps its curve.
TEST_F(PolycurveDrawClient, OpenGLArraysOfACurvedPolygonAreItsDensifiedRings) {
  ComPtr<IKOVAShape2> g = Import(CLSID_Polygon, vxtest::Build(vxtest::HalfDiscSquare()));
  const OpenGLArrays a = ExportArrays(g.Get());
  ASSERT_EQ(a.hr, S_OK);
  ASSERT_EQ(a.allocated, 1);  // a block of its own, which the caller frees
  EXPECT_EQ(a.parts, 1);
  ASSERT_GT(a.points, 6);
  ASSERT_GE(a.size, 4 + 16 * a.points);
  std::vector<WKSPoint> ring(static_cast<size_t>(a.points));
  std::memcpy(ring.data(), a.data + 4, 16 * ring.size());
  CoTaskMemFree(a.data);
  // The points before (2, 0) lie on the half circle, the rest are the square's corners.
  size_t onArc = 0;
  for (const WKSPoint& p : ring) {
    if (p.Y < 0 && p.Y > -1.5 && p.X > 0 && p.X < 2) {
      EXPECT_NEAR(std::hypot(p.X - 1, p.Y), 1, 1e-9);
      ++onArc;
    }
  }
  EXPECT_EQ(onArc + 5, ring.size());
  // The geometry still holds its arc, in its shape form.
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(g.As(&segments), S_OK);
  VARIANT_BOOL curved = VARIANT_FALSE;
  EXPECT_EQ(segments->HasNonLinearSegments(&curved), S_OK);
  EXPECT_EQ(curved, VARIANT_TRUE);
  ComPtr<IVRXShape> mode;
  ASSERT_EQ(g.As(&mode), S_OK);
  VARIANT_BOOL slow = VARIANT_TRUE;
  EXPECT_EQ(mode->DbgIsSlowMode(&slow), S_FALSE);
  // In its edit form it hands out the same points.
  ComPtr<ISegment> first;
  ASSERT_EQ(segments->get_Segment(0, first.Address()), S_OK);
  ASSERT_EQ(mode->DbgIsSlowMode(&slow), S_OK);
  const OpenGLArrays edited = ExportArrays(g.Get());
  ASSERT_EQ(edited.hr, S_OK);
  ASSERT_EQ(edited.points, a.points);
  EXPECT_EQ(std::memcmp(edited.data + 4, ring.data(), 16 * ring.size()), 0);
  if (edited.allocated) CoTaskMemFree(edited.data);
}

}  // namespace
