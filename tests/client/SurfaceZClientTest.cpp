// Heights read from a functional surface: the polycurve is cut to the surface's domain and
// every vertex left gets the surface's Z at its X and Y. A plane z = ax + by + c makes every
// expected height exact, including those of the vertices the cut makes on the domain's edge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditAttributesClient.h"
#include "vexa/environment.h"

namespace {

using namespace vxtest::client;

// z = a x + b y + c over a box; with noHeightBeyondX set, the surface fails where x exceeds
// it (inside its domain), as a surface with holes does.
class Plane final : public IFunctionalSurface {
 public:
  Plane(double a, double b, double c, IEnvelope* domain) : m_a(a), m_b(b), m_c(c), m_domain(domain) {}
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
    ++calls;
    if (x > noHeightBeyondX) return E_FAIL;
    *z = Height(x, y);
    return S_OK;
  }
  HRESULT get_Domain(IEnvelope** domain) override {
    *domain = nullptr;
    if (FAILED(domainAnswer)) return domainAnswer;
    m_domain->AddRef();
    *domain = m_domain;
    return S_OK;
  }
  double Height(double x, double y) const { return m_a * x + m_b * y + m_c; }
  int calls = 0;
  double noHeightBeyondX = INFINITY;
  HRESULT domainAnswer = S_OK;

 private:
  double m_a, m_b, m_c;
  IEnvelope* m_domain;  // the test's
};

class SurfaceZCom : public EditAttributesClient {
 protected:
  static std::vector<WKSPointZ> Vertices(IUnknown* g) {
    std::vector<WKSPointZ> out;
    ComPtr<IPointCollection4> points = As<IPointCollection4>(g);
    LONG n = 0;
    if (!points || FAILED(points->get_PointCount(&n)) || n == 0) return out;
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(points->QueryWKSPointZs(0, n, out.data()), S_OK);
    return out;
  }
  static void Simple(IUnknown* g) { EXPECT_EQ(As<ITopologicalOperator>(g)->Simplify(), S_OK); }
  void SetUp() override {
    EditAttributesClient::SetUp();
    m_box = New<IEnvelope>(CLSID_Envelope);
    ASSERT_TRUE(m_box);
    m_box->PutCoords(0, 0, 10, 10);
  }
  void TearDown() override {
    m_box.Reset();
    EditAttributesClient::TearDown();
  }
  ComPtr<IEnvelope> m_box;  // the surfaces' domain: 0 .. 10 both ways
};

TEST_F(SurfaceZCom, PlaneHeightsOnEveryVertexLeftInTheDomain) {
  struct Case {
    const char* what;
    bool polygon;
    std::vector<CPart> parts;
    size_t vertices;  // after the cut
    double area;      // the polygon's after the cut
  };
  const Case cases[] = {
      {"polyline inside", false, {{{1, 1, 0}, {4, 3, 0}, {6, 2, 0}}, {{7, 7, 5}, {9, 8, 5}}}, 5, 0},
      // The cut ends the line on the domain's left edge, which gets its own exact height.
      {"polyline leaving the domain", false, {{{-5, 5, 1}, {5, 5, 1}, {5, 8, 1}}}, 3, 0},
      {"polygon inside", true, {{{1, 1, 0}, {1, 4, 0}, {4, 4, 0}, {4, 1, 0}, {1, 1, 0}}}, 5, 9},
      {"polygon across the corner", true, {{{-2, -2, 3}, {-2, 4, 3}, {4, 4, 3}, {4, -2, 3}, {-2, -2, 3}}}, 5, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IUnknown> g = Make(c.polygon, c.parts, kovaAttrZ);
    Simple(g.Get());
    Plane plane(0.5, -2.0, 3.25, m_box.Get());
    ASSERT_EQ(As<IZ>(g.Get())->InterpolateFromSurface(&plane), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE;
    As<IZAware>(g.Get())->get_ZAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);
    const std::vector<WKSPointZ> v = Vertices(g.Get());
    ASSERT_EQ(v.size(), c.vertices);
    for (const WKSPointZ& p : v) {
      // Within the domain up to the grid the cut snaps to.
      constexpr double e = 1e-9;
      EXPECT_TRUE(p.X >= -e && p.X <= 10 + e && p.Y >= -e && p.Y <= 10 + e) << p.X << " " << p.Y;
      EXPECT_DOUBLE_EQ(p.Z, plane.Height(p.X, p.Y)) << p.X << " " << p.Y;
    }
    // Asked once per vertex left, nothing more.
    EXPECT_EQ(plane.calls, static_cast<int>(c.vertices));
    if (c.polygon) {
      double area = 0;
      EXPECT_EQ(As<IArea>(g.Get())->get_Area(&area), S_OK);
      EXPECT_NEAR(area, c.area, 1e-9);
    }
  }
}

TEST_F(SurfaceZCom, OutsideTheDomainOrWithoutAHeight) {
  // Wholly outside: nothing is left and nothing is asked.
  ComPtr<IUnknown> far = Line({{{20, 20, 1}, {30, 25, 1}}}, kovaAttrZ);
  Plane plane(1, 1, 0, m_box.Get());
  EXPECT_EQ(As<IZ>(far.Get())->InterpolateFromSurface(&plane), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  As<IGeometry>(far.Get())->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  EXPECT_EQ(plane.calls, 0);

  // Where the surface has no height the vertex is left without one, not with its neighbour's.
  ComPtr<IUnknown> g = Line({{{1, 1, 9}, {4, 1, 9}, {7, 1, 9}, {8, 2, 9}}}, kovaAttrZ);
  Simple(g.Get());
  Plane holed(1, 0, 0, m_box.Get());
  holed.noHeightBeyondX = 5;
  EXPECT_EQ(As<IZ>(g.Get())->InterpolateFromSurface(&holed), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kovaAttrZ), {1, 4, kNaN, kNaN}));
}

TEST_F(SurfaceZCom, Refusals) {
  Plane plane(1, 1, 1, m_box.Get());
  ComPtr<IUnknown> g = Line({{{1, 1, 4}, {2, 2, 5}}}, kovaAttrZ);
  EXPECT_EQ(As<IZ>(g.Get())->InterpolateFromSurface(nullptr), E_POINTER);

  ComPtr<IUnknown> flat = Line({{{1, 1, kNaN}, {2, 2, kNaN}}}, 0);
  ExpectFailure(As<IZ>(flat.Get())->InterpolateFromSurface(&plane), VX_E_NOT_Z_AWARE, IID_IZ,
                L"The geometry is not aware of Z values.");
  EXPECT_EQ(plane.calls, 0);

  // A surface that cannot give its domain: its failure, and the geometry as it was.
  Plane lost(1, 1, 1, m_box.Get());
  lost.domainAnswer = E_UNEXPECTED;
  const HRESULT hr = As<IZ>(g.Get())->InterpolateFromSurface(&lost);
  EXPECT_EQ(hr, E_UNEXPECTED);
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord(hr).iid, IID_IZ));
  EXPECT_TRUE(SameValues(Values(g.Get(), kovaAttrZ), {4, 5}));
}

}  // namespace
