// Extrusion of polylines, polygons and envelopes into multipatches through COM: the parts,
// kinds and vertices against hand-counted walls and caps, heights from constants, the input's
// Zs, a vector, a line and plane surfaces, M and ID carried to the tops, the refusals that
// leave the multipatch as it was, and the caller's geometry left unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "support/PolyShapeBytes.h"
#include "vexa/environment.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

struct Shape {
  Shape(std::vector<std::vector<WKSPointZ>> p = {}) : parts(std::move(p)) {}
  std::vector<std::vector<WKSPointZ>> parts;
  std::vector<double> ms;       // per vertex, empty: none
  std::vector<int32_t> ids;     // per vertex, empty: none
  bool zs = true;
};

// A polyline or polygon shape buffer: the classic Z form, or the general form with Ms and IDs.
std::vector<uint8_t> ShapeBytes(const Shape& s, bool polygon) {
  std::vector<uint8_t> b;
  auto raw = [&](const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto i32 = [&](int32_t v) { raw(&v, 4); };
  auto f64 = [&](double v) { raw(&v, 8); };
  std::vector<WKSPointZ> all;
  std::vector<int32_t> starts;
  for (const auto& part : s.parts) {
    starts.push_back(static_cast<int32_t>(all.size()));
    all.insert(all.end(), part.begin(), part.end());
  }
  const bool general = !s.ms.empty() || !s.ids.empty();
  uint32_t type = polygon ? 5u : 3u;
  if (general) {
    type = (polygon ? 51u : 50u) | (s.zs ? 0x80000000u : 0) | (s.ms.empty() ? 0 : 0x40000000u) |
           (s.ids.empty() ? 0 : 0x10000000u);
  } else if (s.zs) {
    type += 10;
  }
  i32(static_cast<int32_t>(type));
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const WKSPointZ& p : all) {
    box[0] = std::fmin(box[0], p.X);
    box[1] = std::fmin(box[1], p.Y);
    box[2] = std::fmax(box[2], p.X);
    box[3] = std::fmax(box[3], p.Y);
  }
  for (double v : box) f64(all.empty() ? NAN : v);
  i32(static_cast<int32_t>(starts.size()));
  i32(static_cast<int32_t>(all.size()));
  for (int32_t v : starts) i32(v);
  for (const WKSPointZ& p : all) {
    f64(p.X);
    f64(p.Y);
  }
  if (s.zs) {
    f64(0);
    f64(0);
    for (const WKSPointZ& p : all) f64(p.Z);
  }
  if (!s.ms.empty()) {
    f64(0);
    f64(0);
    for (double m : s.ms) f64(m);
  }
  for (int32_t id : s.ids) i32(id);
  return b;
}

struct Part {
  kovaPatchType kind;
  std::vector<WKSPointZ> points;
};

// A plane z = a + b x + c y as a surface of another library would offer it, over a domain
// (none: the domain is refused).
class PlaneSurface : public IFunctionalSurface {
 public:
  PlaneSurface(double a, double b, double c) : m_a(a), m_b(b), m_c(c) {}
  virtual ~PlaneSurface() = default;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IFunctionalSurface)) {
      *out = static_cast<IFunctionalSurface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT get_Z(double x, double y, double* z) override {
    *z = Height(x, y);
    ++calls;
    return S_OK;
  }
  HRESULT get_Domain(IEnvelope** out) override {
    *out = domain.Get();
    if (!*out) return E_NOTIMPL;
    domain->AddRef();
    return S_OK;
  }
  double Height(double x, double y) const { return m_a + m_b * x + m_c * y; }
  int calls = 0;
  ComPtr<IEnvelope> domain;

 private:
  double m_a, m_b, m_c;
};

// The same plane as a surface of facets: a shape laid onto it comes back as a copy (the shape
// it was given kept, to see the chain), and its piece under an area is that area's one ring
// at the plane's heights, facing up, or down when it closes a solid from below.
class FacetPlane final : public PlaneSurface, public IFunctionalSurface3 {
 public:
  FacetPlane(double a, double b, double c, bool facingDown) : PlaneSurface(a, b, c), m_down(facingDown) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out && IsEqualGUID(iid, IID_IFunctionalSurface3)) {
      *out = static_cast<IFunctionalSurface3*>(this);
      return S_OK;
    }
    return PlaneSurface::QueryInterface(iid, out);
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT DrapeShape(IGeometry* shape, IGeometry** draped, LONG reserved) override {
    given = shape;
    *draped = nullptr;
    if (reserved != 0) return E_INVALIDARG;
    if (drapeAnswer != S_OK) return drapeAnswer;  // S_FALSE: success without a geometry
    ComPtr<IClone> copy;
    HRESULT hr = As<IClone>(shape)->Clone(copy.Address());
    if (FAILED(hr)) return hr;
    hr = copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(draped));
    made = *draped;
    return hr;
  }
  HRESULT GetPieceInside(IPolygon* area, LONG reserved, IGeometry** out) override {
    *out = nullptr;
    if (reserved != 0 || !piece) return E_INVALIDARG;
    ComPtr<IPointCollection> points = As<IPointCollection>(area);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    points->QueryWKSPoints(0, n, xy.data());
    if (m_down) std::reverse(xy.begin(), xy.end());
    vxtest::MultiPatchLayout layout;
    layout.parts = {{0, kovaPatchFirstRing}};
    for (const WKSPoint& p : xy) layout.xyz.insert(layout.xyz.end(), {p.X, p.Y, Height(p.X, p.Y)});
    std::vector<uint8_t> bytes = vxtest::CurrentForm(layout);
    LONG size = static_cast<LONG>(bytes.size());
    HRESULT hr = piece->ImportFromKOVAShapeEx(0, &size, bytes.data());
    if (FAILED(hr)) return hr;
    ++pieces;
    return piece->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(out));
  }
  HRESULT drapeAnswer = S_OK;
  IGeometry* given = nullptr;
  IGeometry* made = nullptr;
  int pieces = 0;
  ComPtr<IKOVAShape2> piece;  // the multipatch the pieces are written into

 private:
  bool m_down;
};

class MultiPatchExtrusionClient : public VexaClient {
 protected:
  ComPtr<IGeometry> Import(const Shape& s, bool polygon) {
    ComPtr<IKOVAShape2> g = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<uint8_t> b = ShapeBytes(s, polygon);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(g->ImportFromKOVAShape(&n, b.data()), S_OK);
    return As<IGeometry>(g);
  }
  ComPtr<IConstructMultiPatch> NewMultiPatch() { return New<IConstructMultiPatch>(CLSID_MultiPatch); }
  ComPtr<IEnvelope> Box(double xmin, double ymin, double xmax, double ymax) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(e->PutCoords(xmin, ymin, xmax, ymax), S_OK);
    return e;
  }
  static double Volume(IUnknown* mp) {
    double volume = NAN;
    EXPECT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK);
    return volume;
  }

  static std::vector<Part> Parts(IUnknown* mp) {
    ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
    LONG count = 0;
    EXPECT_EQ(info->get_PatchCount(&count), S_OK);
    std::vector<Part> out;
    for (LONG p = 0; p < count; ++p) {
      Part part{};
      EXPECT_EQ(info->get_PatchType(p, &part.kind), S_OK);
      LONG n = 0;
      EXPECT_EQ(info->get_PatchVertexCount(p, &n), S_OK);
      for (LONG v = 0; v < n; ++v) {
        WKSPointZ q{};
        EXPECT_EQ(info->get_PatchVertex(p, v, &q), S_OK);
        part.points.push_back(q);
      }
      out.push_back(part);
    }
    return out;
  }

  static void ExpectPoint(const WKSPointZ& p, double x, double y, double z, const char* what) {
    EXPECT_DOUBLE_EQ(p.X, x) << what;
    EXPECT_DOUBLE_EQ(p.Y, y) << what;
    EXPECT_DOUBLE_EQ(p.Z, z) << what;
  }

  // The unit square, clockwise, closed, at Z 0.
  static Shape Square(double z = 0) { return Shape{{{{0, 0, z}, {0, 1, z}, {1, 1, z}, {1, 0, z}, {0, 0, z}}}}; }
};

TEST_F(MultiPatchExtrusionClient, SquareGivesAStripATopAndAReversedBottom) {
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  const Shape square = Square();
  ASSERT_EQ(mp->ConstructExtrude(10, Import(square, true).Get()), S_OK);
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].kind, kovaPatchTriangleStrip);
  EXPECT_EQ(parts[1].kind, kovaPatchFirstRing);
  EXPECT_EQ(parts[2].kind, kovaPatchFirstRing);
  ASSERT_EQ(parts[0].points.size(), 10u);
  ASSERT_EQ(parts[1].points.size(), 5u);
  ASSERT_EQ(parts[2].points.size(), 5u);
  const auto& ring = square.parts[0];
  for (size_t i = 0; i < 5; ++i) {
    ExpectPoint(parts[0].points[2 * i], ring[i].X, ring[i].Y, 10, "strip top");
    ExpectPoint(parts[0].points[2 * i + 1], ring[i].X, ring[i].Y, 0, "strip base");
    ExpectPoint(parts[1].points[i], ring[i].X, ring[i].Y, 10, "top cap");
    ExpectPoint(parts[2].points[i], ring[4 - i].X, ring[4 - i].Y, 0, "bottom cap");
  }
  ComPtr<IEnvelope> box;
  ASSERT_EQ(As<IGeometry>(mp)->get_Envelope(box.Address()), S_OK);
  double zMin = NAN, zMax = NAN;
  box->get_ZMin(&zMin);
  box->get_ZMax(&zMax);
  EXPECT_EQ(zMin, 0);
  EXPECT_EQ(zMax, 10);
}

TEST_F(MultiPatchExtrusionClient, PartsAndKindsByInput) {
  Shape holed{{{{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}},
               {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}}};
  Shape line{{{{0, 0, 1}, {1, 0, 1}, {2, 1, 1}}}};
  Shape twoLines{{{{0, 0, 1}, {1, 0, 1}}, {{5, 5, 1}, {6, 5, 1}, {7, 5, 1}}}};
  struct Case {
    const char* what;
    Shape shape;
    bool polygon;
    double offset;
    std::vector<kovaPatchType> kinds;
    std::vector<size_t> counts;
  };
  const Case cases[] = {
      {"holed polygon", holed, true, 3,
       {kovaPatchTriangleStrip, kovaPatchTriangleStrip, kovaPatchFirstRing, kovaPatchRing, kovaPatchFirstRing,
        kovaPatchRing},
       {10, 10, 5, 5, 5, 5}},
      {"polyline", line, false, 3, {kovaPatchTriangleStrip}, {6}},
      {"two-part polyline", twoLines, false, 3, {kovaPatchTriangleStrip, kovaPatchTriangleStrip}, {4, 6}},
      {"flat polygon", holed, true, 0, {kovaPatchFirstRing, kovaPatchRing}, {5, 5}},
      {"flat polyline", line, false, 0, {kovaPatchTriangleStrip}, {6}},
  };
  for (const Case& c : cases) {
    ComPtr<IGeometry> shape = Import(c.shape, c.polygon);
    if (!c.polygon) {
      ASSERT_EQ(As<ITopologicalOperator>(shape)->Simplify(), S_OK);
    }
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(mp->ConstructExtrude(c.offset, shape.Get()), S_OK) << c.what;
    const std::vector<Part> parts = Parts(mp.Get());
    ASSERT_EQ(parts.size(), c.kinds.size()) << c.what;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].kind, c.kinds[i]) << c.what << " part " << i;
      EXPECT_EQ(parts[i].points.size(), c.counts[i]) << c.what << " part " << i;
    }
  }
}

TEST_F(MultiPatchExtrusionClient, HeightsAndShiftsOfEveryRule) {
  PlaneSurface below(-1, 0.5, 0), above(20, 0, -2);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  {
    ComPtr<IPoint> from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
    As<IZAware>(from)->put_ZAware(VARIANT_TRUE);
    As<IZAware>(to)->put_ZAware(VARIANT_TRUE);
    from->PutCoords(0, 0);
    from->put_Z(1);
    to->PutCoords(4, 3);
    to->put_Z(7);
    ASSERT_EQ(line->PutCoords(from.Get(), to.Get()), S_OK);
  }
  ComPtr<IVector3D> vector = New<IVector3D>(CLSID_Vector3D);
  vector->SetComponents(1, 0, 5);
  struct Case {
    const char* what;
    HRESULT (*run)(IConstructMultiPatch*, IGeometry*, void*);
    void* argument;
    // base Z and top (x + dx, y + dy, z) of the input vertex (x, y, 2)
    double (*baseZ)(double x, double y);
    double dx, dy;
    double (*topZ)(double x, double y);
  };
  const Case cases[] = {
      {"from to", [](IConstructMultiPatch* m, IGeometry* g, void*) { return m->ConstructExtrudeFromTo(-3, 4, g); },
       nullptr, [](double, double) { return -3.0; }, 0, 0, [](double, double) { return 4.0; }},
      {"absolute", [](IConstructMultiPatch* m, IGeometry* g, void*) { return m->ConstructExtrudeAbsolute(9, g); },
       nullptr, [](double, double) { return 2.0; }, 0, 0, [](double, double) { return 9.0; }},
      {"offset", [](IConstructMultiPatch* m, IGeometry* g, void*) { return m->ConstructExtrude(-5, g); }, nullptr,
       [](double, double) { return 2.0; }, 0, 0, [](double, double) { return -3.0; }},
      {"relative",
       [](IConstructMultiPatch* m, IGeometry* g, void* v) {
         return m->ConstructExtrudeRelative(static_cast<IVector3D*>(v), g);
       },
       vector.Get(), [](double, double) { return 2.0; }, 1, 0, [](double, double) { return 7.0; }},
      {"along line",
       [](IConstructMultiPatch* m, IGeometry* g, void* l) {
         return m->ConstructExtrudeAlongLine(static_cast<ILine*>(l), g);
       },
       line.Get(), [](double, double) { return 1.0; }, 4, 3, [](double, double) { return 7.0; }},
  };
  const Shape square = Square(2);
  for (const Case& c : cases) {
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(c.run(mp.Get(), Import(square, true).Get(), c.argument), S_OK) << c.what;
    const std::vector<Part> parts = Parts(mp.Get());
    ASSERT_EQ(parts.size(), 3u) << c.what;
    for (size_t i = 0; i < 5; ++i) {
      const WKSPointZ& v = square.parts[0][i];
      ExpectPoint(parts[0].points[2 * i + 1], v.X, v.Y, c.baseZ(v.X, v.Y), c.what);
      ExpectPoint(parts[0].points[2 * i], v.X + c.dx, v.Y + c.dy, c.topZ(v.X, v.Y), c.what);
    }
  }

  // Between two planes: bases on the lower, tops on the upper, at each vertex's XY.
  below.domain = above.domain = Box(-10, -10, 10, 10);
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrudeBetween(&below, &above, Import(square, true).Get()), S_OK);
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 3u);
  for (size_t i = 0; i < 5; ++i) {
    const WKSPointZ& v = square.parts[0][i];
    ExpectPoint(parts[0].points[2 * i + 1], v.X, v.Y, -1 + 0.5 * v.X, "between base");
    ExpectPoint(parts[0].points[2 * i], v.X, v.Y, 20 - 2 * v.Y, "between top");
  }
  EXPECT_GE(below.calls, 5);
  EXPECT_EQ(mp->ConstructExtrudeBetween(nullptr, &above, Import(square, true).Get()), E_POINTER);
}

TEST_F(MultiPatchExtrusionClient, TopsCarryTheirBasesMsAndIDs) {
  Shape s = Square(1);
  s.ms = {10, 11, 12, 13, 10};
  s.ids = {7, 8, 9, 6, 7};
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrude(4, Import(s, true).Get()), S_OK);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  for (LONG i = 0; i < 5; ++i) {
    for (LONG k : {2 * i, 2 * i + 1}) {
      double m = NAN;
      LONG id = 0;
      ASSERT_EQ(info->get_PatchM(0, k, &m), S_OK);
      ASSERT_EQ(info->get_PatchVertexID(0, k, &id), S_OK);
      EXPECT_EQ(m, s.ms[static_cast<size_t>(i)]) << "wall vertex " << k;
      EXPECT_EQ(id, s.ids[static_cast<size_t>(i)]) << "wall vertex " << k;
    }
    double top = NAN;
    ASSERT_EQ(info->get_PatchM(1, i, &top), S_OK);
    EXPECT_EQ(top, s.ms[static_cast<size_t>(i)]);
  }
}

TEST_F(MultiPatchExtrusionClient, EnvelopesExtrudeAsTheirRectangle) {
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(1, 2, 3, 5), S_OK);
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrudeFromTo(0, 5, As<IGeometry>(e).Get()), S_OK);
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 3u);
  ASSERT_EQ(parts[1].points.size(), 5u);
  // Clockwise from the lower left corner, closed.
  const double corners[5][2] = {{1, 2}, {1, 5}, {3, 5}, {3, 2}, {1, 2}};
  for (size_t i = 0; i < 5; ++i) ExpectPoint(parts[1].points[i], corners[i][0], corners[i][1], 5, "envelope top");

  ComPtr<IEnvelope> empty = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(mp->ConstructExtrudeFromTo(0, 5, As<IGeometry>(empty).Get()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(As<IGeometry>(mp)->get_IsEmpty(&isEmpty), S_OK);
}

TEST_F(MultiPatchExtrusionClient, RefusalsLeaveTheMultipatchAsItWas) {
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrude(10, Import(Square(), true).Get()), S_OK);
  Shape flat = Square();
  flat.zs = false;
  ComPtr<IGeometry> withoutZ = Import(flat, true);
  ComPtr<IGeometry> notSimple = Import(Shape{{{{0, 0, 1}, {1, 0, 1}, {2, 1, 1}}}}, false);
  ASSERT_EQ(As<ITopologicalOperator2>(notSimple)->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  ComPtr<IGeometry> point = New<IGeometry>(CLSID_Point);
  struct Case {
    const char* what;
    IGeometry* shape;
    HRESULT expected;
  };
  const Case cases[] = {
      {"polygon without Zs", withoutZ.Get(), VX_E_NOT_Z_AWARE},
      {"polyline not known simple", notSimple.Get(), VX_E_NOT_KNOWN_SIMPLE},
      {"point", point.Get(), VX_E_WRONG_TYPE},
      {"null", nullptr, E_POINTER},
  };
  for (const Case& c : cases) {
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(mp->ConstructExtrudeAbsolute(3, c.shape), c.expected) << c.what;
    if (c.shape) {
      EXPECT_NE(vxtest::ErrorDescription(), L"") << c.what;
    }
    EXPECT_EQ(Parts(mp.Get()).size(), 3u) << c.what;
  }
  // Heights of the rule alone need no Zs.
  EXPECT_EQ(mp->ConstructExtrudeFromTo(0, 1, withoutZ.Get()), S_OK);
}

TEST_F(MultiPatchExtrusionClient, CallersPolygonIsNotSimplified) {
  // A repeated vertex, which simplifying removes.
  Shape repeated{{{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}}};
  ComPtr<IGeometry> polygon = Import(repeated, true);
  ASSERT_EQ(As<ITopologicalOperator2>(polygon)->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  ComPtr<IKOVAShape2> form = As<IKOVAShape2>(polygon);
  auto bytes = [&] {
    LONG n = 0;
    form->get_KOVAShapeSizeEx2(0, &n);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    form->ExportToKOVAShapeEx2(0, &n, b.data());
    return b;
  };
  const std::vector<uint8_t> before = bytes();
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrude(2, polygon.Get()), S_OK);
  EXPECT_EQ(bytes(), before);
  VARIANT_BOOL known = VARIANT_TRUE;
  As<ITopologicalOperator>(polygon)->get_IsKnownSimple(&known);
  EXPECT_EQ(known, VARIANT_FALSE);
  // The extrusion took the simplified ring.
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1].points.size(), 5u);
}

TEST_F(MultiPatchExtrusionClient, ExtrudedSolidsEncloseBaseAreaTimesHeight) {
  Shape rectangle{{{{0, 0, 1}, {0, 3, 1}, {2, 3, 1}, {2, 0, 1}, {0, 0, 1}}}};
  Shape holed{{{{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}},
               {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}}};
  Shape holeFirst{{holed.parts[1], holed.parts[0]}};
  const int n = 1000;
  const double r = 10, pi = std::acos(-1.0);
  Shape round{{{}}};
  for (int i = 0; i <= n; ++i) {
    const double a = -2 * pi * (i % n) / n;  // clockwise
    round.parts[0].push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  struct Case {
    const char* what;
    Shape shape;
    double height;
    double volume;
  };
  const Case cases[] = {
      {"2 x 3 rectangle", rectangle, 5, 30},
      {"downward", rectangle, -5, 30},
      {"holed square", holed, 2, 24},
      {"hole listed first", holeFirst, 2, 24},
      {"1000-gon", round, 3, 3 * n / 2.0 * r * r * std::sin(2 * pi / n)},
  };
  for (const Case& c : cases) {
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(mp->ConstructExtrude(c.height, Import(c.shape, true).Get()), S_OK) << c.what;
    double volume = 0;
    ASSERT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK) << c.what;
    EXPECT_NEAR(volume, c.volume, 1e-12 * c.volume) << c.what;
  }
}

TEST_F(MultiPatchExtrusionClient, NoBottomsIsTheSettingWhenTheMultipatchWasMade) {
  ComPtr<IExtrude2> environment = New<IExtrude2>(CLSID_GeometryEnvironment);
  ASSERT_EQ(environment->put_GenerateNoBottoms(VARIANT_TRUE), S_OK);
  ComPtr<IConstructMultiPatch> without = NewMultiPatch();
  ASSERT_EQ(environment->put_GenerateNoBottoms(VARIANT_FALSE), S_OK);
  ComPtr<IConstructMultiPatch> with = NewMultiPatch();
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(without->ConstructExtrude(10, Import(Square(), true).Get()), S_OK);
    ASSERT_EQ(with->ConstructExtrude(10, Import(Square(), true).Get()), S_OK);
    EXPECT_EQ(Parts(without.Get()).size(), 2u);
    EXPECT_EQ(Parts(with.Get()).size(), 3u);
  }
}

// Between z = 1 + 0.1 x and z = 5 + 0.2 y the solid over [x0, x1] x [y0, y1] holds the
// integral of 4 - 0.1 x + 0.2 y.
double BetweenPlanes(double x0, double y0, double x1, double y1) {
  const double area = (x1 - x0) * (y1 - y0);
  return area * (4 - 0.1 * (x0 + x1) / 2 + 0.2 * (y0 + y1) / 2);
}

TEST_F(MultiPatchExtrusionClient, BetweenSurfacesEnclosesTheVolumeBetweenThem) {
  const Shape rectangle{{{{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}, {0, 0, 0}}}};
  const Shape square{{{{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}}};
  struct Case {
    const char* what;
    Shape shape;
    bool swapped;                   // the upper plane given as the from surface
    double d[2][4];                 // the lower's and the upper's domain
    double volume;
    WKSEnvelope box;                // the multipatch's XY extent
  };
  const Case cases[] = {
      {"rectangle", rectangle, false, {{-10, -10, 10, 10}, {-10, -10, 10, 10}}, BetweenPlanes(0, 0, 2, 3), {0, 0, 2, 3}},
      {"from the upper surface", rectangle, true, {{-10, -10, 10, 10}, {-10, -10, 10, 10}}, BetweenPlanes(0, 0, 2, 3),
       {0, 0, 2, 3}},
      {"cut to the domains' overlap", square, false, {{1, 0, 3, 4}, {0, 2, 4, 5}}, BetweenPlanes(1, 2, 3, 4),
       {1, 2, 3, 4}},
      {"cut to the domains' overlap, swapped", square, true, {{1, 0, 3, 4}, {0, 2, 4, 5}}, BetweenPlanes(1, 2, 3, 4),
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    PlaneSurface lower(1, 0.1, 0), upper(5, 0, 0.2);
    lower.domain = Box(c.d[0][0], c.d[0][1], c.d[0][2], c.d[0][3]);
    upper.domain = Box(c.d[1][0], c.d[1][1], c.d[1][2], c.d[1][3]);
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(c.swapped ? mp->ConstructExtrudeBetween(&upper, &lower, Import(c.shape, true).Get())
                        : mp->ConstructExtrudeBetween(&lower, &upper, Import(c.shape, true).Get()),
              S_OK)
        << c.what;
    EXPECT_NEAR(Volume(mp.Get()), c.volume, 1e-12 * c.volume) << c.what;
    const std::vector<Part> parts = Parts(mp.Get());
    ASSERT_EQ(parts.size(), 3u) << c.what;
    // Walls rise from the lower surface whichever was given first.
    for (size_t i = 0; i + 1 < parts[0].points.size(); i += 2) {
      const WKSPointZ& top = parts[0].points[i];
      const WKSPointZ& base = parts[0].points[i + 1];
      EXPECT_DOUBLE_EQ(base.Z, lower.Height(base.X, base.Y)) << c.what;
      EXPECT_DOUBLE_EQ(top.Z, upper.Height(top.X, top.Y)) << c.what;
      EXPECT_TRUE(base.X >= c.box.XMin && base.X <= c.box.XMax && base.Y >= c.box.YMin && base.Y <= c.box.YMax)
          << c.what;
    }
    // Each vertex's height asked once of each surface.
    EXPECT_EQ(lower.calls, static_cast<int>(parts[1].points.size())) << c.what;
    EXPECT_EQ(upper.calls, static_cast<int>(parts[1].points.size())) << c.what;
    ComPtr<IEnvelope> e;
    ASSERT_EQ(As<IGeometry>(mp)->get_Envelope(e.Address()), S_OK);
    WKSEnvelope got{};
    e->QueryWKSCoords(&got);
    EXPECT_NEAR(got.XMin, c.box.XMin, 1e-9) << c.what;
    EXPECT_NEAR(got.YMin, c.box.YMin, 1e-9) << c.what;
    EXPECT_NEAR(got.XMax, c.box.XMax, 1e-9) << c.what;
    EXPECT_NEAR(got.YMax, c.box.YMax, 1e-9) << c.what;
  }
}

TEST_F(MultiPatchExtrusionClient, BetweenSurfacesOfAnEnvelopeAndAPolyline) {
  PlaneSurface lower(1, 0.1, 0), upper(5, 0, 0.2);
  lower.domain = Box(1, -10, 3, 10);
  upper.domain = Box(-10, -10, 10, 10);
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrudeBetween(&lower, &upper, As<IGeometry>(Box(0, 0, 2, 3)).Get()), S_OK);
  EXPECT_NEAR(Volume(mp.Get()), BetweenPlanes(1, 0, 2, 3), 1e-12);

  // A polyline across the domain keeps its piece inside: one strip from x 1 to x 3.
  const Shape line{{{{0, 1, 0}, {4, 1, 0}}}};
  ComPtr<IGeometry> polyline = Import(line, false);
  ASSERT_EQ(mp->ConstructExtrudeBetween(&lower, &upper, polyline.Get()), S_OK);
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].points.size(), 4u);
  EXPECT_EQ(parts[0].kind, kovaPatchTriangleStrip);
  double xs[2] = {parts[0].points[1].X, parts[0].points[3].X};
  std::sort(xs, xs + 2);
  EXPECT_NEAR(xs[0], 1, 1e-9);
  EXPECT_NEAR(xs[1], 3, 1e-9);
  for (const WKSPointZ& p : parts[0].points) EXPECT_NEAR(p.Y, 1, 1e-9);
}

TEST_F(MultiPatchExtrusionClient, DomainsThatDoNotServeLeaveTheMultipatchEmpty) {
  const Shape rectangle{{{{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}, {0, 0, 0}}}};
  struct Case {
    const char* what;
    bool lowerDomain;     // false: the lower surface refuses its domain
    double upperDomain[4];
    HRESULT expected;
  };
  const Case cases[] = {
      {"domains apart", true, {50, 50, 60, 60}, S_OK},
      {"shape outside both", true, {-10, 20, 10, 30}, S_OK},
      {"a domain refused", false, {-10, -10, 10, 10}, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    PlaneSurface lower(1, 0.1, 0), upper(5, 0, 0.2);
    if (c.lowerDomain) lower.domain = Box(-10, -10, 10, 40);
    upper.domain = Box(c.upperDomain[0], c.upperDomain[1], c.upperDomain[2], c.upperDomain[3]);
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(mp->ConstructExtrude(10, Import(Square(), true).Get()), S_OK);
    EXPECT_EQ(mp->ConstructExtrudeBetween(&lower, &upper, Import(rectangle, true).Get()), c.expected) << c.what;
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(mp)->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE) << c.what;
  }
}

TEST_F(MultiPatchExtrusionClient, SurfacesOfFacetsLayTheShapeAndCloseTheSolid) {
  const Shape rectangle{{{{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}, {0, 0, 0}}}};
  for (bool swapped : {false, true}) {
    FacetPlane lower(1, 0.1, 0, true), upper(5, 0, 0.2, false);
    lower.domain = upper.domain = Box(-10, -10, 10, 10);
    lower.piece = New<IKOVAShape2>(CLSID_MultiPatch);
    upper.piece = New<IKOVAShape2>(CLSID_MultiPatch);
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(swapped ? mp->ConstructExtrudeBetween(&upper, &lower, Import(rectangle, true).Get())
                      : mp->ConstructExtrudeBetween(&lower, &upper, Import(rectangle, true).Get()),
              S_OK)
        << swapped;
    // The lower surface lays the shape first, the upper lays what the lower made.
    ASSERT_NE(lower.made, nullptr);
    EXPECT_EQ(upper.given, lower.made) << swapped;
    // Walls, then the lower piece, then the upper; no caps of the extrusion's own.
    const std::vector<Part> parts = Parts(mp.Get());
    ASSERT_EQ(parts.size(), 3u) << swapped;
    EXPECT_EQ(parts[0].kind, kovaPatchTriangleStrip);
    EXPECT_EQ(parts[1].kind, kovaPatchFirstRing);
    EXPECT_EQ(parts[2].kind, kovaPatchFirstRing);
    for (const WKSPointZ& p : parts[1].points) EXPECT_DOUBLE_EQ(p.Z, lower.Height(p.X, p.Y)) << swapped;
    for (const WKSPointZ& p : parts[2].points) EXPECT_DOUBLE_EQ(p.Z, upper.Height(p.X, p.Y)) << swapped;
    EXPECT_EQ(lower.pieces, 1);
    EXPECT_EQ(upper.pieces, 1);
    EXPECT_NEAR(Volume(mp.Get()), BetweenPlanes(0, 0, 2, 3), 1e-12 * BetweenPlanes(0, 0, 2, 3)) << swapped;
  }
}

// A ring with a circular arc is densified by the thread's angle before it is extruded: the
// solid holds the curved area times the height, and the walls follow the chords.
TEST_F(MultiPatchExtrusionClient, ACurvedPolygonIsDensifiedFirst) {
  // A half circle below (1, 0) inside the square [0, 2] x [-2, 0], then three straight edges.
  std::vector<unsigned char> bytes = vxtest::Build(vxtest::HalfDiscSquare());
  ComPtr<IKOVAShape> polygon = New<IKOVAShape>(CLSID_Polygon);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(polygon->ImportFromKOVAShape(&size, bytes.data()), S_OK);
  ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
  ASSERT_EQ(mp->ConstructExtrudeFromTo(1, 6, As<IGeometry>(polygon).Get()), S_OK);
  const std::vector<Part> parts = Parts(mp.Get());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_GT(parts[0].points.size(), 20u);
  const double area = 4 - std::acos(-1.0) / 2;
  EXPECT_NEAR(Volume(mp.Get()), 5 * area, 5 * 0.02);
  // The caller's polygon keeps its curve.
  VARIANT_BOOL curved = VARIANT_FALSE;
  EXPECT_EQ(As<ISegmentCollection>(polygon)->HasNonLinearSegments(&curved), S_OK);
  EXPECT_EQ(curved, VARIANT_TRUE);
}

// A surface that cannot lay the shape ends the extrusion with its answer, or with an error when
// it claims success without a geometry; the multipatch is left empty either way.
TEST_F(MultiPatchExtrusionClient, AFailedDrapeLeavesTheMultipatchEmpty) {
  const Shape rectangle{{{{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}, {0, 0, 0}}}};
  for (HRESULT answer : {E_FAIL, S_FALSE}) {
    FacetPlane lower(1, 0.1, 0, true);
    PlaneSurface upper(5, 0, 0.2);
    lower.domain = upper.domain = Box(-10, -10, 10, 10);
    lower.drapeAnswer = answer;
    ComPtr<IConstructMultiPatch> mp = NewMultiPatch();
    ASSERT_EQ(mp->ConstructExtrude(10, Import(Square(), true).Get()), S_OK);
    const HRESULT hr = mp->ConstructExtrudeBetween(&lower, &upper, Import(rectangle, true).Get());
    EXPECT_EQ(hr, answer == E_FAIL ? E_FAIL : E_UNEXPECTED) << answer;
    VARIANT_BOOL empty = VARIANT_FALSE;
    As<IGeometry>(mp)->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE) << answer;
  }
}

}  // namespace
