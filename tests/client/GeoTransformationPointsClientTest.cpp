// Points and multipoints moved through ITransformation as a client sees it: the client's own
// COM transformation, and the library's geographic transformations made by EPSG code, checked
// against PROJ's own operation of the same code.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "PointTransformProj.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

using vxtest::client::ProjOp;

// A client's transformation: x' = 2x + 1, y' = y - 3 forward, its inverse otherwise. A COM
// object of its own, counted, freed by its last Release.
class ClientAffine : public ITransformation {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ITransformation) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (!n) delete this;
    return n;
  }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override {
    for (LONG i = 0; i < count; ++i) {
      const double x = in[2 * i], y = in[2 * i + 1];
      out[2 * i] = direction == kovaTransformForward ? 2 * x + 1 : (x - 1) / 2;
      out[2 * i + 1] = direction == kovaTransformForward ? y - 3 : y + 3;
    }
    return S_OK;
  }
  HRESULT TransformPointsFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  ULONG Refs() const { return m_refs; }

 private:
  virtual ~ClientAffine() = default;
  ULONG m_refs = 1;
};

class GeoTransformationPointsClient : public VexaClient {
 protected:
  void TearDown() override {
    factory = nullptr;
    VexaClient::TearDown();
  }
  ComPtr<ISpatialReferenceFactory2> Factory2() {
    if (!factory) factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    return factory;
  }
  ComPtr<ISpatialReference> System(LONG code) {
    ComPtr<ISpatialReference> sr;
    if (ComPtr<ISpatialReferenceFactory2> f = Factory2()) f->CreateSpatialReference(code, sr.Address());
    return sr;
  }
  // The library's transformation of an EPSG code; null when this build cannot make it.
  ComPtr<ITransformation> Transformation(LONG code) {
    ComPtr<ITransformation> t;
    ComPtr<ISpatialReferenceFactory2> f = Factory2();
    if (!f || FAILED(f->CreateGeoTransformation(code, t.Address()))) return nullptr;
    return t;
  }
  static WKSPoint XY(IPoint* p) {
    WKSPoint q{NAN, NAN};
    p->QueryCoords(&q.X, &q.Y);
    return q;
  }
  static bool Same(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> ua, ub;
    if (a) a->QueryInterface(IID_IUnknown, ua.VoidAddress());
    if (b) b->QueryInterface(IID_IUnknown, ub.VoidAddress());
    return ua.Get() == ub.Get();
  }
  ComPtr<ISpatialReferenceFactory2> factory;
};

#define VX_NEED(x) \
  if (!(x)) GTEST_SKIP() << "the transformations by code are not in this build"

TEST_F(GeoTransformationPointsClient, ClientTransformationMovesPointsAndMultipoints) {
  auto* t = new ClientAffine();
  {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    ASSERT_EQ(p->PutCoords(3, 4), S_OK);
    ASSERT_EQ(As<ITransform2D>(p.Get())->Transform(kovaTransformForward, t), S_OK);
    EXPECT_DOUBLE_EQ(XY(p.Get()).X, 7);
    EXPECT_DOUBLE_EQ(XY(p.Get()).Y, 1);
    ASSERT_EQ(As<ITransform2D>(p.Get())->Transform(kovaTransformReverse, t), S_OK);
    EXPECT_DOUBLE_EQ(XY(p.Get()).X, 3);

    ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
    WKSPoint pts[] = {{0, 0}, {1, 1}, {2, 5}};
    ASSERT_EQ(mp->SetWKSPoints(3, pts), S_OK);
    ASSERT_EQ(As<ITransform2D>(mp.Get())->Transform(kovaTransformForward, t), S_OK);
    WKSPoint got[3];
    ASSERT_EQ(mp->QueryWKSPoints(0, 3, got), S_OK);
    EXPECT_DOUBLE_EQ(got[2].X, 5);
    EXPECT_DOUBLE_EQ(got[2].Y, 2);
    ComPtr<IEnvelope> e;
    As<IGeometry>(mp.Get())->get_Envelope(e.Address());
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_DOUBLE_EQ(xmax, 5);
    EXPECT_DOUBLE_EQ(ymin, -3);
  }
  // Nothing keeps the client's object past the calls.
  EXPECT_EQ(t->Refs(), 1u);
  t->Release();
}

TEST_F(GeoTransformationPointsClient, Nad27PointMovesToWgs84AsProjDoes) {
  ComPtr<ITransformation> t = Transformation(1170);
  VX_NEED(t);
  ComPtr<ISpatialReference> nad27 = System(4267), wgs84 = System(4326);
  ASSERT_TRUE(nad27 && wgs84);
  ProjOp proj = ProjOp::ByCode(1170);
  ASSERT_TRUE(proj);
  const WKSPoint cases[] = {{-93.5, 31.25}, {-100, 40}, {-75.125, 44.5}};
  for (const WKSPoint& c : cases) {
    for (kovaTransformDirection d : {kovaTransformForward, kovaTransformReverse}) {
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      p->PutCoords(c.X, c.Y);
      p->putref_SpatialReference(d == kovaTransformForward ? nad27.Get() : wgs84.Get());
      ASSERT_EQ(As<ITransform2D>(p.Get())->Transform(d, t.Get()), S_OK);
      const WKSPoint expected = proj.Run(c, d == kovaTransformForward ? PJ_FWD : PJ_INV);
      EXPECT_NEAR(XY(p.Get()).X, expected.X, 1e-9);
      EXPECT_NEAR(XY(p.Get()).Y, expected.Y, 1e-9);
      ComPtr<ISpatialReference> now;
      p->get_SpatialReference(now.Address());
      ComPtr<IGeographicCoordinateSystem> gcs;
      ASSERT_EQ(now->QueryInterface(IID_IGeographicCoordinateSystem, gcs.VoidAddress()), S_OK);
      LONG code = 0;
      As<ISpatialReferenceInfo>(now.Get())->get_FactoryCode(&code);
      EXPECT_EQ(code, d == kovaTransformForward ? 4326 : 4267);
    }
  }
}

TEST_F(GeoTransformationPointsClient, ProjectedNad27MultipointMovesThroughItsGeographicSystem) {
  ComPtr<ITransformation> t = Transformation(1170);
  VX_NEED(t);
  ComPtr<ISpatialReference> utm = System(26715);
  ASSERT_TRUE(utm);
  ProjOp proj = ProjOp::ByCode(1170);
  ProjOp toGeographic = ProjOp::Between("EPSG:26715", "EPSG:4267");
  std::vector<WKSPoint> start{{500000, 3500000}, {420000, 4100000}};
  ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
  As<IGeometry>(mp.Get())->putref_SpatialReference(utm.Get());
  ASSERT_EQ(mp->SetWKSPoints(2, start.data()), S_OK);
  ASSERT_EQ(As<ITransform2D>(mp.Get())->Transform(kovaTransformForward, t.Get()), S_OK);
  const std::vector<WKSPoint> expected = proj.Run(toGeographic.Run(start));
  WKSPoint got[2];
  ASSERT_EQ(mp->QueryWKSPoints(0, 2, got), S_OK);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-9);
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-9);
  }
}

TEST_F(GeoTransformationPointsClient, GridMethodWithoutItsGridLeavesThePoint) {
  // A NADCON transformation whose grid file is not installed.
  ComPtr<IGridTransformation> grid;
  {
    ComPtr<IClassFactory> f = Factory(CLSID_NADCONTransformation);
    if (f) f->CreateInstance(nullptr, IID_IGridTransformation, grid.VoidAddress());
  }
  VX_NEED(grid);
  ComPtr<ISpatialReference> nad27 = System(4267), nad83 = System(4269);
  ASSERT_TRUE(nad27 && nad83);
  if (FAILED(grid->PutSpatialReferences(nad27.Get(), nad83.Get()))) GTEST_SKIP() << "no transformation ends";
  BSTR name = SysAllocString(L"vexa_no_such_grid");
  grid->put_GridDatasetName(name);
  SysFreeString(name);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  p->PutCoords(-93.5, 31.25);
  p->putref_SpatialReference(nad27.Get());
  EXPECT_TRUE(FAILED(As<ITransform2D>(p.Get())->Transform(kovaTransformForward, grid.Get())));
  EXPECT_EQ(XY(p.Get()).X, -93.5);
  EXPECT_EQ(XY(p.Get()).Y, 31.25);
  ComPtr<ISpatialReference> now;
  p->get_SpatialReference(now.Address());
  EXPECT_TRUE(Same(now.Get(), nad27.Get()));
}

}  // namespace
