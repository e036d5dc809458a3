// The geometry environment as a client sees it: one object per thread, the thread's settings,
// the factory's exchange forms, the array bridge, the domains and the pairwise faces.
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"

namespace {

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

class EnvironmentClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    m_env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(m_env);
  }
  void TearDown() override {
    m_env = nullptr;
    VexaClient::TearDown();
  }

  template <class I>
  ComPtr<I> Face() {
    ComPtr<I> face;
    EXPECT_EQ(m_env.As(&face), S_OK);
    return face;
  }

  ComPtr<IPoint> MakePoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  ComPtr<IGeometry> MakePoly(REFCLSID clsid, std::vector<WKSPoint> points) {
    ComPtr<IPointCollection4> poly = New<IPointCollection4>(clsid);
    EXPECT_EQ(poly->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    ComPtr<ITopologicalOperator> topo;
    EXPECT_EQ(poly.As(&topo), S_OK);
    EXPECT_EQ(topo->Simplify(), S_OK);
    ComPtr<IGeometry> g;
    EXPECT_EQ(poly.As(&g), S_OK);
    return g;
  }

  static std::vector<BYTE> ShapeOf(IGeometry* g) {
    ComPtr<IKOVAShape2> shape;
    EXPECT_EQ(g->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_EQ(shape->ExportToKOVAShape(&size, bytes.data()), S_OK);
    return bytes;
  }

  static std::vector<BYTE> WkbOf(IGeometry* g) {
    ComPtr<IWkb> wkb;
    EXPECT_EQ(g->QueryInterface(IID_IWkb, wkb.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(wkb->get_WkbSize(&size), S_OK);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    EXPECT_EQ(wkb->ExportToWkb(&size, bytes.data()), S_OK);
    return bytes;
  }

  static ComPtr<IGeometry> Geo(const ComPtr<IPoint>& p) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(p.As(&g), S_OK);
    return g;
  }

  static kovaGeometryType TypeOf(IGeometry* g) {
    kovaGeometryType type = kovaGeometryNull;
    g->get_GeometryType(&type);
    return type;
  }

  static bool Equal(IGeometry* a, IGeometry* b) {
    ComPtr<IRelationalOperator> rel;
    VARIANT_BOOL equal = VARIANT_FALSE;
    return a->QueryInterface(IID_IRelationalOperator, rel.VoidAddress()) == S_OK && rel->Equals(b, &equal) == S_OK && equal;
  }

  const std::vector<WKSPoint> m_square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  ComPtr<IGeometryEnvironment5> m_env;
};

// ---- Identity ----------------------------------------------------------------------------------

TEST_F(EnvironmentClient, OneObjectPerThreadAnsweringEveryVersionWithTheNewest) {
  ComPtr<IUnknown> again = New<IUnknown>(CLSID_GeometryEnvironment);
  ComPtr<IUnknown> self;
  ASSERT_EQ(m_env.As(&self), S_OK);
  EXPECT_EQ(again.Get(), self.Get());

  const GUID* older[] = {&IID_IGeometryEnvironment, &IID_IGeometryEnvironment2, &IID_IGeometryEnvironment3,
                         &IID_IGeometryEnvironment4};
  for (const GUID* iid : older) {
    ComPtr<IUnknown> face;
    ASSERT_EQ(m_env->QueryInterface(*iid, face.VoidAddress()), S_OK);
    EXPECT_EQ(static_cast<void*>(face.Get()), static_cast<void*>(m_env.Get()));
  }
  ComPtr<IGeometryFactory> f1;
  ComPtr<IGeometryFactory3> f3;
  ASSERT_EQ(m_env.As(&f1), S_OK);
  ASSERT_EQ(m_env.As(&f3), S_OK);
  EXPECT_EQ(static_cast<void*>(f1.Get()), static_cast<void*>(f3.Get()));
  ComPtr<ITopologicalOperatorImpl> t1;
  ComPtr<ITopologicalOperatorImpl3> t3;
  ASSERT_EQ(m_env.As(&t1), S_OK);
  ASSERT_EQ(m_env.As(&t3), S_OK);
  EXPECT_EQ(static_cast<void*>(t1.Get()), static_cast<void*>(t3.Get()));

  ComPtr<IUnknown> singleton;
  EXPECT_EQ(m_env->QueryInterface(IID_ISingleton, singleton.VoidAddress()), E_NOINTERFACE);

  void* other = nullptr;
  std::thread([&] {
    ComPtr<IUnknown> there = New<IUnknown>(CLSID_GeometryEnvironment);
    other = there.Get();
  }).join();
  EXPECT_NE(other, self.Get());
}

TEST_F(EnvironmentClient, ItsOwnClassFactoryHandsOutItselfWithoutAggregating) {
  ComPtr<IClassFactory> factory = Face<IClassFactory>();
  ComPtr<IUnknown> self, made;
  ASSERT_EQ(m_env.As(&self), S_OK);
  EXPECT_EQ(factory->CreateInstance(self.Get(), IID_IUnknown, made.VoidAddress()), S_OK);
  EXPECT_EQ(made.Get(), self.Get());
  ComPtr<IUnknown> refused;
  EXPECT_EQ(factory->CreateInstance(self.Get(), IID_IGeometryEnvironment, refused.VoidAddress()), E_INVALIDARG);
  ComPtr<IGeometryFactory> viaFactory;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGeometryFactory, viaFactory.VoidAddress()), S_OK);
  EXPECT_TRUE(viaFactory);
}

// ---- Settings ----------------------------------------------------------------------------------

TEST_F(EnvironmentClient, ANewThreadStartsFromTheDefaults) {
  std::thread([&] {
    ComPtr<IGeometryEnvironment5> env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
    ComPtr<IExtrude2> extrude;
    ASSERT_EQ(env.As(&extrude), S_OK);
    LONG dice = 0;
    double d = -1;
    VARIANT_BOOL b = 7;
    EXPECT_EQ(env->get_NoDiceLimit(&dice), S_OK);
    EXPECT_EQ(dice, 20000);
    env->get_AutoDensifyTolerance(&d);
    EXPECT_EQ(d, 0);
    env->get_AngularAutoDensifyTolerance(&d);
    EXPECT_DOUBLE_EQ(d, M_PI / 18);
    env->get_DeviationAutoDensifyTolerance(&d);
    EXPECT_EQ(d, 0);
    env->get_ProjectionDensification(&d);
    EXPECT_EQ(d, 0);
    const struct {
      HRESULT (IGeometryEnvironment5::*get)(VARIANT_BOOL*);
      VARIANT_BOOL expected;
    } flags[] = {{&IGeometryEnvironment5::get_Pre81Compatibility, VARIANT_TRUE},
                 {&IGeometryEnvironment5::get_UseAlternativeTopoOps, VARIANT_TRUE},
                 {&IGeometryEnvironment5::get_DicingEnabled, VARIANT_TRUE},
                 {&IGeometryEnvironment5::get_DiceWithTrapezoids, VARIANT_TRUE},
                 {&IGeometryEnvironment5::get_ExpandSubPixelParts, VARIANT_FALSE}};
    for (const auto& f : flags) {
      EXPECT_EQ((env.Get()->*f.get)(&b), S_OK);
      EXPECT_EQ(b, f.expected);
    }
    EXPECT_EQ(extrude->get_GenerateNoBottoms(&b), S_OK);
    EXPECT_EQ(b, VARIANT_FALSE);
    EXPECT_EQ(env->get_NoDiceLimit(nullptr), E_POINTER);
  }).join();
}

TEST_F(EnvironmentClient, RejectedSettingsKeepTheOldValue) {
  struct Case {
    const char* name;
    HRESULT (IGeometryEnvironment5::*put)(double);
    HRESULT (IGeometryEnvironment5::*get)(double*);
    double value;
    HRESULT expected;
    double stored;  // what the getter reads afterwards (the old value when refused)
  };
  const Case cases[] = {
      {"auto NaN", &IGeometryEnvironment5::put_AutoDensifyTolerance, &IGeometryEnvironment5::get_AutoDensifyTolerance,
       c_nan, E_INVALIDARG, 0},
      {"auto negative", &IGeometryEnvironment5::put_AutoDensifyTolerance,
       &IGeometryEnvironment5::get_AutoDensifyTolerance, -1, S_OK, 0},
      {"auto", &IGeometryEnvironment5::put_AutoDensifyTolerance, &IGeometryEnvironment5::get_AutoDensifyTolerance, 2.5,
       S_OK, 2.5},
      {"angular 0", &IGeometryEnvironment5::put_AngularAutoDensifyTolerance,
       &IGeometryEnvironment5::get_AngularAutoDensifyTolerance, 0, E_INVALIDARG, M_PI / 18},
      {"angular NaN", &IGeometryEnvironment5::put_AngularAutoDensifyTolerance,
       &IGeometryEnvironment5::get_AngularAutoDensifyTolerance, c_nan, E_INVALIDARG, M_PI / 18},
      {"deviation 0", &IGeometryEnvironment5::put_DeviationAutoDensifyTolerance,
       &IGeometryEnvironment5::get_DeviationAutoDensifyTolerance, 0, S_OK, 0},
      {"deviation negative", &IGeometryEnvironment5::put_DeviationAutoDensifyTolerance,
       &IGeometryEnvironment5::get_DeviationAutoDensifyTolerance, -0.5, E_INVALIDARG, 0},
      {"projection NaN", &IGeometryEnvironment5::put_ProjectionDensification,
       &IGeometryEnvironment5::get_ProjectionDensification, c_nan, S_OK, c_nan},
  };
  for (const Case& c : cases) {
    std::thread([&] {
      ComPtr<IGeometryEnvironment5> env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
      EXPECT_EQ((env.Get()->*c.put)(c.value), c.expected) << c.name;
      if (FAILED(c.expected)) {
        EXPECT_FALSE(vxtest::ErrorDescription().empty()) << c.name;
      }
      double read = -7;
      EXPECT_EQ((env.Get()->*c.get)(&read), S_OK);
      if (std::isnan(c.stored)) {
        EXPECT_TRUE(std::isnan(read)) << c.name;
      } else {
        EXPECT_DOUBLE_EQ(read, c.stored) << c.name;
      }
    }).join();
  }
  LONG dice = 0;
  EXPECT_EQ(m_env->put_NoDiceLimit(3), S_OK);
  EXPECT_EQ(m_env->put_NoDiceLimit(2), E_INVALIDARG);
  m_env->get_NoDiceLimit(&dice);
  EXPECT_EQ(dice, 3);
  // Flags read back as booleans, the 16-bit settings as stored.
  VARIANT_BOOL b = 0;
  m_env->put_DicingEnabled(5);
  m_env->get_DicingEnabled(&b);
  EXPECT_EQ(b, VARIANT_TRUE);
  m_env->put_Pre81Compatibility(5);
  m_env->get_Pre81Compatibility(&b);
  EXPECT_EQ(b, 5);
}

TEST_F(EnvironmentClient, SettingsBelongToTheThreadAndOutliveTheObject) {
  ASSERT_EQ(m_env->put_NoDiceLimit(77), S_OK);
  LONG seen = 0;
  std::thread([&] {
    ComPtr<IGeometryEnvironment5> env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
    env->get_NoDiceLimit(&seen);
  }).join();
  EXPECT_EQ(seen, 20000);
  m_env = nullptr;
  // The factory still holds the instance: asking whether the library may unload lets it go.
  canUnloadNow();
  m_env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
  m_env->get_NoDiceLimit(&seen);
  EXPECT_EQ(seen, 77);
}

// ---- Angles ------------------------------------------------------------------------------------

TEST_F(EnvironmentClient, ThreePointAngleIsSigned) {
  ComPtr<IConstructAngle> angle = Face<IConstructAngle>();
  double a = 0;
  ASSERT_EQ(angle->ConstructThreePoint(MakePoint(1, 0).Get(), MakePoint(0, 0).Get(), MakePoint(0, 1).Get(), &a), S_OK);
  EXPECT_DOUBLE_EQ(a, M_PI / 2);
  ASSERT_EQ(angle->ConstructThreePoint(MakePoint(0, 1).Get(), MakePoint(0, 0).Get(), MakePoint(1, 0).Get(), &a), S_OK);
  EXPECT_DOUBLE_EQ(a, -M_PI / 2);
  EXPECT_EQ(angle->ConstructThreePoint(nullptr, MakePoint(0, 0).Get(), MakePoint(1, 0).Get(), &a), E_POINTER);
}

// ---- Factory -----------------------------------------------------------------------------------

TEST_F(EnvironmentClient, ShapeBuffersChooseTheClassByTheLowByte) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  ComPtr<IGeometry> polygon = MakePoly(CLSID_Polygon, m_square);
  std::vector<BYTE> bytes = ShapeOf(polygon.Get());
  LONG count = static_cast<LONG>(bytes.size());
  ComPtr<IGeometry> made;
  ASSERT_EQ(factory->CreateGeometry(&count, bytes.data(), made.Address()), S_OK);
  EXPECT_EQ(TypeOf(made.Get()), kovaGeometryPolygon);
  EXPECT_EQ(count, static_cast<LONG>(bytes.size()));
  EXPECT_TRUE(Equal(made.Get(), polygon.Get()));

  struct Case {
    uint32_t type;
    LONG count;
    HRESULT expected;
  };
  const Case refused[] = {
      {kovaShapeNull, 100, VX_E_NULL_SHAPE},
      {77, 100, VX_E_NO_DEFINITION},
      {kovaShapePolygon, 3, E_INVALIDARG},  // too short to hold its type
  };
  for (const Case& c : refused) {
    std::vector<BYTE> buffer(100, 0);
    std::memcpy(buffer.data(), &c.type, 4);
    LONG n = c.count;
    IGeometry* out = reinterpret_cast<IGeometry*>(0x1);
    EXPECT_EQ(factory->CreateGeometryEx(0, &n, buffer.data(), &out), c.expected) << c.type;
    EXPECT_EQ(out, nullptr) << c.type;
    if (c.expected != E_INVALIDARG) {
      EXPECT_EQ(n, 4) << c.type;
    }
  }
  // The general multipatch type is the form a multipatch writes: the factory reads it back.
  const std::vector<uint8_t> patches = vxtest::CurrentForm(vxtest::ThreeParts());
  LONG patchBytes = static_cast<LONG>(patches.size());
  ComPtr<IGeometry> multipatch;
  ASSERT_EQ(factory->CreateGeometry(&patchBytes, const_cast<BYTE*>(patches.data()), multipatch.Address()), S_OK);
  EXPECT_EQ(TypeOf(multipatch.Get()), kovaGeometryMultiPatch);
  EXPECT_EQ(patchBytes, static_cast<LONG>(patches.size()));
  // A polygon whose body is cut off: the import's failure comes back, with nothing made.
  LONG cut = 20;
  IGeometry* out = reinterpret_cast<IGeometry*>(0x1);
  EXPECT_TRUE(FAILED(factory->CreateGeometry(&cut, bytes.data(), &out)));
  EXPECT_EQ(out, nullptr);
}

TEST_F(EnvironmentClient, WkbFormsAreReadByTypeAndByteOrder) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  ComPtr<IGeometry> polygon = MakePoly(CLSID_Polygon, m_square);
  std::vector<BYTE> wkb = WkbOf(polygon.Get());
  LONG count = static_cast<LONG>(wkb.size());
  ComPtr<IGeometry> made;
  ASSERT_EQ(factory->CreateGeometryFromWkb(&count, wkb.data(), made.Address()), S_OK);
  EXPECT_EQ(TypeOf(made.Get()), kovaGeometryPolygon);
  EXPECT_TRUE(Equal(made.Get(), polygon.Get()));

  struct Case {
    BYTE order;
    uint32_t type;
    HRESULT expected;
    LONG countAfter;  // -1: untouched
  };
  const Case refused[] = {
      {1, 7, E_FAIL, 0},         // a collection is a bag's form
      {1, 1001, E_FAIL, -1},     // flagged types are not the factory's
      {1, 0, E_FAIL, -1},
      {2, 1, E_FAIL, -1},        // no byte order
      {0, 0x07000000u, E_FAIL, 0},
  };
  for (const Case& c : refused) {
    std::vector<BYTE> buffer(64, 0);
    buffer[0] = c.order;
    std::memcpy(buffer.data() + 1, &c.type, 4);
    LONG n = 64;
    ComPtr<IGeometry> out;
    EXPECT_EQ(factory->CreateGeometryFromWkb(&n, buffer.data(), out.Address()), c.expected) << c.type;
    EXPECT_FALSE(out);
    EXPECT_EQ(n, c.countAfter < 0 ? 64 : c.countAfter) << c.type;
  }
  // A point cut off after its type: the import's failure, nothing handed out.
  std::vector<BYTE> point = WkbOf(Geo(MakePoint(1, 2)).Get());
  LONG n = 9;
  IGeometry* out = reinterpret_cast<IGeometry*>(0x1);
  EXPECT_TRUE(FAILED(factory->CreateGeometryFromWkb(&n, point.data(), &out)));
  EXPECT_EQ(out, nullptr);
}

TEST_F(EnvironmentClient, VariantFormsReadOnlyWhatTheArrayHolds) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  ComPtr<IGeometry> line = MakePoly(CLSID_Polyline, {{0, 0}, {3, 4}, {6, 0}});
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(factory->CreateWkbVariantFromGeometry(line.Get(), &v), S_OK);
  ASSERT_EQ(V_VT(&v), VT_ARRAY | VT_UI1);
  LONG count = 1 << 20;  // more than the array holds
  ComPtr<IGeometry> back;
  ASSERT_EQ(factory->CreateGeometryFromWkbVariant(v, back.Address(), &count), S_OK);
  EXPECT_TRUE(Equal(back.Get(), line.Get()));
  EXPECT_EQ(count, static_cast<LONG>(WkbOf(line.Get()).size()));

  // The same form cut to half its bytes is refused, never read past its end.
  SAFEARRAY* half = SafeArrayCreateVector(VT_UI1, 0, V_ARRAY(&v)->rgsabound[0].cElements / 2);
  void* from = nullptr;
  void* to = nullptr;
  SafeArrayAccessData(V_ARRAY(&v), &from);
  SafeArrayAccessData(half, &to);
  std::memcpy(to, from, half->rgsabound[0].cElements);
  SafeArrayUnaccessData(half);
  SafeArrayUnaccessData(V_ARRAY(&v));
  VARIANT cut;
  VariantInit(&cut);
  V_VT(&cut) = VT_ARRAY | VT_UI1;
  V_ARRAY(&cut) = half;
  count = 1 << 20;
  EXPECT_TRUE(FAILED(factory->CreateGeometryFromWkbVariant(cut, back.Address(), &count)));
  EXPECT_FALSE(back);
  VariantClear(&cut);

  VARIANT wrong;
  VariantInit(&wrong);
  V_VT(&wrong) = VT_I4;
  EXPECT_EQ(factory->CreateGeometryFromWkbVariant(wrong, back.Address(), &count), E_FAIL);
  VariantClear(&v);
}

TEST_F(EnvironmentClient, EmptyGeometriesByTypeCode) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  const struct {
    kovaGeometryType type;
    HRESULT expected;
  } byType[] = {{kovaGeometryPoint, S_OK},     {kovaGeometryMultipoint, S_OK}, {kovaGeometryPolyline, S_OK},
                {kovaGeometryPolygon, S_OK},   {kovaGeometryEnvelope, S_OK},   {kovaGeometryLine, E_INVALIDARG},
                {kovaGeometryBag, E_INVALIDARG}, {kovaGeometryPath, E_INVALIDARG}};
  for (const auto& c : byType) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(factory->CreateEmptyGeometryByType(c.type, g.Address()), c.expected) << c.type;
    if (c.expected == S_OK) {
      ASSERT_TRUE(g);
      EXPECT_EQ(TypeOf(g.Get()), c.type);
    }
  }
  IGeometry* none = reinterpret_cast<IGeometry*>(0x1);
  EXPECT_EQ(factory->CreateEmptyGeometryByKOVAType(kovaShapeNull, &none), S_OK);
  EXPECT_EQ(none, nullptr);
  ComPtr<IGeometry> g;
  EXPECT_EQ(factory->CreateEmptyGeometryByKOVAType(static_cast<kovaShapeType>(static_cast<uint32_t>(kovaShapePolylineZM) | kovaShapeHasCurves),
                                                   g.Address()),
            S_OK);
  EXPECT_EQ(TypeOf(g.Get()), kovaGeometryPolyline);
  EXPECT_EQ(factory->CreateEmptyGeometryByKOVAType(static_cast<kovaShapeType>(99), g.Address()), VX_E_NO_DEFINITION);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
}

TEST_F(EnvironmentClient, BagsFromEnumerators) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  ComPtr<IGeometryCollection> source = New<IGeometryCollection>(CLSID_GeometryBag);
  ComPtr<IGeometry> a = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IGeometry> b = Geo(MakePoint(1, 1));
  source->AddGeometry(a.Get(), nullptr, nullptr);
  source->AddGeometry(b.Get(), nullptr, nullptr);
  ComPtr<IEnumGeometry> members;
  ASSERT_EQ(source.As(&members), S_OK);
  ComPtr<IGeometry> bag;
  ASSERT_EQ(factory->CreateGeometryFromEnumerator(members.Get(), bag.Address()), S_OK);
  EXPECT_EQ(TypeOf(bag.Get()), kovaGeometryBag);
  ComPtr<IGeometryCollection> made;
  ASSERT_EQ(bag.As(&made), S_OK);
  LONG n = 0;
  made->get_GeometryCount(&n);
  EXPECT_EQ(n, 2);
}

// ---- Bridge ------------------------------------------------------------------------------------

TEST_F(EnvironmentClient, BridgeChecksTheArrayBeforeTheTargetSeesIt) {
  ComPtr<IGeometryBridge2> bridge = Face<IGeometryBridge2>();
  ComPtr<IPointCollection4> line = New<IPointCollection4>(CLSID_Polyline);

  // Points as VT_R8 pairs.
  SAFEARRAY* xy = SafeArrayCreateVector(VT_R8, 0, 6);
  double* d = nullptr;
  SafeArrayAccessData(xy, reinterpret_cast<void**>(&d));
  const double coords[] = {0, 0, 1, 1, 2, 0};
  std::memcpy(d, coords, sizeof coords);
  SafeArrayUnaccessData(xy);
  ASSERT_EQ(bridge->AddWKSPoints(line.Get(), &xy), S_OK);
  LONG n = 0;
  line->get_PointCount(&n);
  EXPECT_EQ(n, 3);

  struct Case {
    const char* name;
    VARTYPE vt;
    UINT dims;
    ULONG elements;
  };
  const Case refused[] = {{"two dimensions", VT_R8, 2, 4}, {"not doubles", VT_I4, 1, 4}, {"odd doubles", VT_R8, 1, 5}};
  for (const Case& c : refused) {
    SAFEARRAYBOUND bounds[2] = {{c.elements, 0}, {2, 0}};
    SAFEARRAY* a = SafeArrayCreate(c.vt, c.dims, bounds);
    EXPECT_EQ(bridge->AddWKSPoints(line.Get(), &a), E_INVALIDARG) << c.name;
    line->get_PointCount(&n);
    EXPECT_EQ(n, 3) << c.name;
    EXPECT_EQ(SafeArrayDestroy(a), S_OK) << c.name;  // not left locked
  }
  EXPECT_EQ(bridge->AddWKSPoints(line.Get(), nullptr), E_POINTER);
  EXPECT_EQ(bridge->AddWKSPoints(nullptr, &xy), E_POINTER);

  // A query fills the caller's records from the given index.
  SAFEARRAY* out = SafeArrayCreateVector(VT_R8, 0, 4);
  ASSERT_EQ(bridge->QueryWKSPoints(line.Get(), 1, &out), S_OK);
  SafeArrayAccessData(out, reinterpret_cast<void**>(&d));
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[3], 0);
  SafeArrayUnaccessData(out);
  SafeArrayDestroy(out);
  SafeArrayDestroy(xy);
}

TEST_F(EnvironmentClient, BridgeConvertsInterfacesOnlyWhenAllAnswer) {
  ComPtr<IGeometryBridge2> bridge = Face<IGeometryBridge2>();
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
  ComPtr<IGeometry> a = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IUnknown> aUnknown;
  ASSERT_EQ(a.As(&aUnknown), S_OK);
  ComPtr<IUnknown> notAGeometry = New<IUnknown>(CLSID_GeometryEnvironment);

  SAFEARRAY* bad = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  IUnknown** cells = nullptr;
  SafeArrayAccessData(bad, reinterpret_cast<void**>(&cells));
  cells[0] = aUnknown.Get();
  cells[0]->AddRef();
  cells[1] = notAGeometry.Get();
  cells[1]->AddRef();
  SafeArrayUnaccessData(bad);
  EXPECT_EQ(bridge->AddGeometries(bag.Get(), &bad), E_INVALIDARG);
  LONG n = -1;
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 0);
  SafeArrayAccessData(bad, reinterpret_cast<void**>(&cells));
  EXPECT_EQ(cells[0], aUnknown.Get());  // untouched
  SafeArrayUnaccessData(bad);
  SafeArrayDestroy(bad);

  SAFEARRAY* good = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  SafeArrayAccessData(good, reinterpret_cast<void**>(&cells));
  cells[0] = aUnknown.Get();
  cells[0]->AddRef();
  SafeArrayUnaccessData(good);
  ASSERT_EQ(bridge->AddGeometries(bag.Get(), &good), S_OK);
  bag->get_GeometryCount(&n);
  EXPECT_EQ(n, 1);
  SafeArrayAccessData(good, reinterpret_cast<void**>(&cells));
  EXPECT_EQ(static_cast<void*>(cells[0]), static_cast<void*>(a.Get()));  // now its IGeometry
  SafeArrayUnaccessData(good);
  SafeArrayDestroy(good);

  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 1);
  EXPECT_EQ(bridge->AddGeometries(bag.Get(), &doubles), E_INVALIDARG);
  SafeArrayDestroy(doubles);
}

TEST_F(EnvironmentClient, SplitDivideLengthWritesOnlyWhatTheArrayHolds) {
  ComPtr<IGeometryBridge2> bridge = Face<IGeometryBridge2>();
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  line->PutCoords(MakePoint(0, 0).Get(), MakePoint(10, 0).Get());
  ComPtr<ISegment> segment;
  ASSERT_EQ(line.As(&segment), S_OK);
  SAFEARRAY* room = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
  LONG count = 0;
  EXPECT_EQ(bridge->SplitDivideLength(segment.Get(), 0, 1, VARIANT_FALSE, &count, &room), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(bridge->SplitDivideLength(segment.Get(), 0, 4, VARIANT_FALSE, &count, &room), S_OK);
  EXPECT_EQ(count, 3);
  SafeArrayDestroy(room);  // releases the pieces
}

// ---- Domains -----------------------------------------------------------------------------------

TEST_F(EnvironmentClient, DomainsForExtentsAndValueRanges) {
  ComPtr<IConstructDomainExtent2> domains = Face<IConstructDomainExtent2>();
  double lo = 0, hi = 0;
  ASSERT_EQ(domains->ConstructZMDomainExtent(0, 100, 0, &lo, &hi), S_OK);
  EXPECT_NEAR(hi - lo, 2147483647.0 / 1000000, 1e-9);
  EXPECT_NEAR((lo + hi) / 2, 50, 1e-9);
  EXPECT_EQ(domains->ConstructZMDomainExtent(0, 10000000, 1000, &lo, &hi), E_FAIL);
  const double bad[][3] = {{c_nan, 1, 0}, {0, INFINITY, 0}, {0, 1, c_nan}};
  for (const auto& b : bad) EXPECT_EQ(domains->ConstructZMDomainExtent(b[0], b[1], b[2], &lo, &hi), E_INVALIDARG);

  ComPtr<IEnvelope> extent = New<IEnvelope>(CLSID_Envelope);
  extent->PutCoords(0, 0, 100, 50);
  ComPtr<IEnvelope> domain;
  ASSERT_EQ(domains->ConstructDomainExtent(extent.Get(), 1000, domain.Address()), S_OK);
  WKSEnvelope box{};
  domain->QueryWKSCoords(&box);
  EXPECT_NEAR(box.XMax - box.XMin, 2147483645.0 / 1000, 1e-6);
  EXPECT_NEAR(box.YMax - box.YMin, 2147483645.0 / 1000, 1e-6);
  EXPECT_NEAR((box.XMin + box.XMax) / 2, 50, 1e-9);
  EXPECT_NEAR((box.YMin + box.YMax) / 2, 25, 1e-9);
  EXPECT_EQ(domains->ConstructDomainExtent(nullptr, 1000, domain.Address()), E_POINTER);
}

// ---- Pairwise faces ------------------------------------------------------------------------------

TEST_F(EnvironmentClient, PairwiseFacesAnswerThroughThePairTable) {
  ComPtr<IGeometryFactory3> factory = Face<IGeometryFactory3>();
  std::vector<BYTE> bytes = ShapeOf(MakePoly(CLSID_Polygon, m_square).Get());
  LONG count = static_cast<LONG>(bytes.size());
  ComPtr<IGeometry> polygon;
  ASSERT_EQ(factory->CreateGeometry(&count, bytes.data(), polygon.Address()), S_OK);
  ComPtr<IGeometry> inside = Geo(MakePoint(5, 5)), outside = Geo(MakePoint(13, 14));

  ComPtr<IRelationalOperatorImpl> rel = Face<IRelationalOperatorImpl>();
  VARIANT_BOOL r = VARIANT_FALSE;
  EXPECT_EQ(rel->Contains(polygon.Get(), inside.Get(), &r), S_OK);
  EXPECT_EQ(r, VARIANT_TRUE);
  EXPECT_EQ(rel->Within(inside.Get(), polygon.Get(), &r), S_OK);
  EXPECT_EQ(rel->Disjoint(polygon.Get(), outside.Get(), &r), S_OK);
  EXPECT_EQ(rel->Disjoint(polygon.Get(), inside.Get(), &r), S_FALSE);
  EXPECT_EQ(rel->Disjoint(nullptr, inside.Get(), &r), E_POINTER);

  ComPtr<IProximityOperatorImpl> near = Face<IProximityOperatorImpl>();
  double distance = 0;
  ASSERT_EQ(near->ReturnDistance(outside.Get(), polygon.Get(), &distance), S_OK);
  EXPECT_DOUBLE_EQ(distance, 5);

  ComPtr<ITopologicalOperatorImpl3> topo = Face<ITopologicalOperatorImpl3>();
  ComPtr<IGeometry> both;
  ASSERT_EQ(topo->Union(inside.Get(), outside.Get(), both.Address()), S_OK);
  EXPECT_EQ(TypeOf(both.Get()), kovaGeometryMultipoint);
}

TEST_F(EnvironmentClient, PointsAndEnvelopesAskThePairTableThemselves) {
  ComPtr<IGeometry> polygon = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IPoint> inside = MakePoint(5, 5), far = MakePoint(13, 14);
  ComPtr<IRelationalOperator> pointRel;
  ASSERT_EQ(inside.As(&pointRel), S_OK);
  VARIANT_BOOL r = VARIANT_FALSE;
  EXPECT_EQ(pointRel->Within(polygon.Get(), &r), S_OK);
  EXPECT_EQ(pointRel->Disjoint(polygon.Get(), &r), S_FALSE);
  EXPECT_EQ(pointRel->Disjoint(nullptr, &r), E_POINTER);
  ComPtr<IProximityOperator> pointNear;
  ASSERT_EQ(far.As(&pointNear), S_OK);
  double d = 0;
  ASSERT_EQ(pointNear->ReturnDistance(polygon.Get(), &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 5);
  ComPtr<ITopologicalOperator> pointSets;
  ASSERT_EQ(inside.As(&pointSets), S_OK);
  ComPtr<IGeometry> joined;
  ASSERT_EQ(pointSets->Union(Geo(far).Get(), joined.Address()), S_OK);
  EXPECT_EQ(TypeOf(joined.Get()), kovaGeometryMultipoint);

  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  box->PutCoords(20, 0, 30, 10);
  ComPtr<IRelationalOperator> boxRel;
  ASSERT_EQ(box.As(&boxRel), S_OK);
  EXPECT_EQ(boxRel->Disjoint(polygon.Get(), &r), S_OK);
  EXPECT_EQ(boxRel->Contains(Geo(MakePoint(25, 5)).Get(), &r), S_OK);
  ComPtr<IProximityOperator> boxNear;
  ASSERT_EQ(box.As(&boxNear), S_OK);
  ASSERT_EQ(boxNear->ReturnDistance(polygon.Get(), &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 10);
}

TEST_F(EnvironmentClient, MultipointsAskThePairTableThemselves) {
  ComPtr<IGeometry> square = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IPointCollection4> points = New<IPointCollection4>(CLSID_Multipoint);
  const WKSPoint xy[] = {{20, 0}, {30, 0}};
  points->AddWKSPoints(2, const_cast<WKSPoint*>(xy));
  ComPtr<IRelationalOperator> rel;
  ASSERT_EQ(points.As(&rel), S_OK);
  VARIANT_BOOL r = VARIANT_FALSE;
  EXPECT_EQ(rel->Disjoint(square.Get(), &r), S_OK);
  ComPtr<IProximityOperator> near;
  ASSERT_EQ(points.As(&near), S_OK);
  double d = 0;
  ASSERT_EQ(near->ReturnDistance(square.Get(), &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 10);
  ComPtr<ITopologicalOperator> sets;
  ASSERT_EQ(points.As(&sets), S_OK);
  ComPtr<IGeometry> joined;
  EXPECT_EQ(sets->Union(Geo(MakePoint(1, 1)).Get(), joined.Address()), VX_E_NOT_KNOWN_SIMPLE);
  ASSERT_EQ(sets->Simplify(), S_OK);
  ASSERT_EQ(sets->Union(Geo(MakePoint(1, 1)).Get(), joined.Address()), S_OK);
  ComPtr<IPointCollection> all;
  ASSERT_EQ(joined.As(&all), S_OK);
  LONG n = 0;
  all->get_PointCount(&n);
  EXPECT_EQ(n, 3);
}

TEST_F(EnvironmentClient, PolycurvesRunTheirSetOperationsAndDistancesThroughThePairTable) {
  ComPtr<IGeometry> square = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IGeometry> shifted = MakePoly(CLSID_Polygon, {{5, 5}, {5, 15}, {15, 15}, {15, 5}, {5, 5}});
  ComPtr<ITopologicalOperator> sets;
  ASSERT_EQ(square.As(&sets), S_OK);
  struct Case {
    const char* name;
    HRESULT (ITopologicalOperator::*op)(IGeometry*, IGeometry**);
    double area;
  };
  const Case cases[] = {{"union", &ITopologicalOperator::Union, 175},
                        {"difference", &ITopologicalOperator::Difference, 75},
                        {"symmetric difference", &ITopologicalOperator::SymmetricDifference, 150}};
  for (const Case& c : cases) {
    ComPtr<IGeometry> made;
    ASSERT_EQ((sets.Get()->*c.op)(shifted.Get(), made.Address()), S_OK) << c.name;
    ComPtr<IArea> area;
    ASSERT_EQ(made.As(&area), S_OK) << c.name;
    double a = 0;
    area->get_Area(&a);
    EXPECT_NEAR(std::fabs(a), c.area, 1e-9) << c.name;
  }
  ComPtr<IGeometry> common;
  ASSERT_EQ(sets->Intersect(shifted.Get(), kovaGeometryNoDimension, common.Address()), S_OK);
  ComPtr<IArea> area;
  ASSERT_EQ(common.As(&area), S_OK);
  double a = 0;
  area->get_Area(&a);
  EXPECT_NEAR(std::fabs(a), 25, 1e-9);

  ComPtr<IGeometry> line = MakePoly(CLSID_Polyline, {{20, 0}, {20, 10}});
  ComPtr<IProximityOperator> near;
  ASSERT_EQ(line.As(&near), S_OK);
  double d = 0;
  ASSERT_EQ(near->ReturnDistance(square.Get(), &d), S_OK);
  EXPECT_DOUBLE_EQ(d, 10);
}

TEST_F(EnvironmentClient, PolycurvesAskThePairTableForTheirRelations) {
  ComPtr<IGeometry> square = MakePoly(CLSID_Polygon, m_square);
  ComPtr<IRelationalOperator> rel;
  ASSERT_EQ(square.As(&rel), S_OK);
  VARIANT_BOOL r = VARIANT_FALSE;
  EXPECT_EQ(rel->Contains(Geo(MakePoint(5, 5)).Get(), &r), S_OK);
  EXPECT_EQ(rel->Contains(Geo(MakePoint(15, 5)).Get(), &r), S_FALSE);
  EXPECT_EQ(rel->Touches(Geo(MakePoint(10, 5)).Get(), &r), S_OK);
  EXPECT_EQ(rel->Disjoint(MakePoly(CLSID_Polyline, {{20, 0}, {20, 10}}).Get(), &r), S_OK);
  EXPECT_EQ(rel->Disjoint(MakePoly(CLSID_Polyline, {{5, 5}, {20, 10}}).Get(), &r), S_FALSE);
  // A pair no relation takes is refused as the operation says, not left pending.
  ComPtr<IPointCollection4> path = New<IPointCollection4>(CLSID_Path);
  const WKSPoint ends[] = {{0, 0}, {1, 1}};
  path->AddWKSPoints(2, const_cast<WKSPoint*>(ends));
  ComPtr<IGeometry> pathGeometry;
  ASSERT_EQ(path.As(&pathGeometry), S_OK);
  EXPECT_EQ(rel->Disjoint(pathGeometry.Get(), &r), E_INVALIDARG);
}

TEST_F(EnvironmentClient, MergeWithoutOperandsAndPrintAnswerWithoutWork) {
  ComPtr<IConstructMerge> merge = Face<IConstructMerge>();
  IGeometry* out = reinterpret_cast<IGeometry*>(0x1);
  EXPECT_EQ(merge->MergeGeometries(nullptr, nullptr, nullptr, &out), E_POINTER);
  EXPECT_EQ(out, nullptr);
  ComPtr<IGeometryEnvironmentImpl> impl = Face<IGeometryEnvironmentImpl>();
  EXPECT_EQ(impl->Print(MakePoly(CLSID_Polyline, {{0, 0}, {1, 1}}).Get(), nullptr, 0), S_OK);
  EXPECT_EQ(impl->Print(Geo(MakePoint(0, 0)).Get(), nullptr, 0), S_FALSE);
}

}  // namespace
