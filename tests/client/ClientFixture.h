// Loads libVexa.so the way a client does, with a registry file of the test's own.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ComPtr.h"
#include "vexa/patches.h"
#include "vexa/vexa.h"

class VexaClient : public ::testing::Test {
 protected:
  // Called before the library loads: lets a test preset the registry or the environment.
  virtual void BeforeLoad() {}

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("vexa-client-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    setenv("VEXA_REGISTRY", (m_dir / "registry").c_str(), 1);
    BeforeLoad();
    Load();
  }

  void TearDown() override {
    Unload();
    std::filesystem::remove_all(m_dir);
    unsetenv("VEXA_REGISTRY");
  }

  void Load() {
    m_library = dlopen(VEXA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_library, nullptr) << dlerror();
    getClassObject = reinterpret_cast<VxDllGetClassObjectProc>(dlsym(m_library, "DllGetClassObject"));
    canUnloadNow = reinterpret_cast<VxDllCanUnloadNowProc>(dlsym(m_library, "DllCanUnloadNow"));
    registerServer = reinterpret_cast<VxDllRegisterServerProc>(dlsym(m_library, "DllRegisterServer"));
    unregisterServer = reinterpret_cast<VxDllUnregisterServerProc>(dlsym(m_library, "DllUnregisterServer"));
    ASSERT_TRUE(getClassObject && canUnloadNow && registerServer && unregisterServer);
  }

  void Unload() {
    if (m_library) dlclose(m_library);
    m_library = nullptr;
  }

  // A factory through the exported entry. Release it before the test ends: TearDown unloads.
  ComPtr<IClassFactory> Factory(REFCLSID clsid) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, factory.VoidAddress()), S_OK);
    return factory;
  }

  // A new object of clsid through its factory, as the interface I.
  // An object made the way a COM host makes it: by class identifier through the registry
  // (the XML framework's classes come only this way, through the provider the library registers).
  template <class I>
  static ComPtr<I> CoNew(REFCLSID clsid) {
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), object.VoidAddress()), S_OK);
    return object;
  }

  template <class I>
  ComPtr<I> New(REFCLSID clsid) {
    ComPtr<IClassFactory> factory = Factory(clsid);
    ComPtr<I> object;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress()), S_OK);
    }
    return object;
  }

  // A point aware of Z at (x, y, z).
  ComPtr<IPoint> PointZ(double x, double y, double z) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    ComPtr<IZAware> aware;
    if (p && p.As(&aware) == S_OK) aware->put_ZAware(VARIANT_TRUE);
    if (p) {
      p->PutCoords(x, y);
      p->put_Z(z);
    }
    return p;
  }

  std::filesystem::path m_dir;
  void* m_library = nullptr;
  VxDllGetClassObjectProc getClassObject = nullptr;
  VxDllCanUnloadNowProc canUnloadNow = nullptr;
  VxDllRegisterServerProc registerServer = nullptr;
  VxDllUnregisterServerProc unregisterServer = nullptr;
};

// The class table as a client knows it: identifier, registered name, singleton.
struct ClientClass {
  const CLSID* clsid;
  const wchar_t* name;
  bool singleton;
};

#define VX_CLIENT_CLASS(n) {&CLSID_##n, L## #n, false}
#define VX_CLIENT_SINGLETON(n) {&CLSID_##n, L## #n, true}
inline const ClientClass c_clientClasses[] = {
    VX_CLIENT_CLASS(CircularArc), VX_CLIENT_CLASS(EllipticArc), VX_CLIENT_CLASS(BezierCurve),
    VX_CLIENT_CLASS(Line), VX_CLIENT_CLASS(Polyline), VX_CLIENT_CLASS(Polygon), VX_CLIENT_CLASS(MultiPatch),
    VX_CLIENT_CLASS(TriangleStrip), VX_CLIENT_CLASS(TriangleFan), VX_CLIENT_CLASS(Triangles),
    VX_CLIENT_CLASS(Vector3D), VX_CLIENT_CLASS(Ray), VX_CLIENT_CLASS(Sphere), VX_CLIENT_CLASS(Path),
    VX_CLIENT_CLASS(Ring), VX_CLIENT_CLASS(Point), VX_CLIENT_CLASS(Multipoint), VX_CLIENT_CLASS(Envelope),
    VX_CLIENT_CLASS(AffineTransformation2D), VX_CLIENT_CLASS(AffineTransformation3D),
    VX_CLIENT_CLASS(ProjectiveTransformation2D), VX_CLIENT_CLASS(GeometryBag), VX_CLIENT_CLASS(LinePolygonHelper),
    VX_CLIENT_CLASS(SegmentGraph), VX_CLIENT_SINGLETON(GeometryEnvironment), VX_CLIENT_CLASS(AngularUnit),
    VX_CLIENT_CLASS(LinearUnit), VX_CLIENT_CLASS(Spheroid), VX_CLIENT_CLASS(Datum), VX_CLIENT_CLASS(PrimeMeridian),
    VX_CLIENT_CLASS(GeographicCoordinateSystem), VX_CLIENT_CLASS(Parameter), VX_CLIENT_CLASS(ProjectedCoordinateSystem),
    VX_CLIENT_CLASS(Projection), VX_CLIENT_CLASS(UnknownCoordinateSystem), VX_CLIENT_CLASS(GeocentricTranslation),
    VX_CLIENT_CLASS(CoordinateFrameTransformation), VX_CLIENT_CLASS(PositionVectorTransformation),
    VX_CLIENT_CLASS(MolodenskyTransformation), VX_CLIENT_CLASS(AbridgedMolodenskyTransformation),
    VX_CLIENT_CLASS(LongitudeRotationTransformation), VX_CLIENT_CLASS(NADCONTransformation),
    VX_CLIENT_CLASS(HARNTransformation), VX_CLIENT_CLASS(CompositeGeoTransformation),
    VX_CLIENT_CLASS(GeoTransformationOperationSet), VX_CLIENT_CLASS(NTv2Transformation),
    VX_CLIENT_CLASS(XMLCircularArc), VX_CLIENT_CLASS(XMLEllipticArc), VX_CLIENT_CLASS(XMLBezierCurve),
    VX_CLIENT_CLASS(XMLLine), VX_CLIENT_SINGLETON(SpatialReferenceEnvironment), VX_CLIENT_CLASS(SegmentArray),
    VX_CLIENT_CLASS(PointArray), VX_CLIENT_CLASS(PathArray), VX_CLIENT_CLASS(RingArray),
    VX_CLIENT_CLASS(SurfacePatchArray), VX_CLIENT_CLASS(PolylineArray), VX_CLIENT_CLASS(PolygonArray),
    VX_CLIENT_CLASS(MolodenskyBadekasTransformation), VX_CLIENT_CLASS(VerticalDatum),
    VX_CLIENT_CLASS(VerticalCoordinateSystem), VX_CLIENT_SINGLETON(TexturePersistenceProperties),
    VX_CLIENT_CLASS(GMLPoint), VX_CLIENT_CLASS(GMLMultiPoint), VX_CLIENT_CLASS(GMLEnvelope),
    VX_CLIENT_CLASS(GMLPolygon), VX_CLIENT_CLASS(GMLPolyline), VX_CLIENT_CLASS(GeometryServerImpl),
    VX_CLIENT_CLASS(GeometryArray), VX_CLIENT_CLASS(GeoTransformation), VX_CLIENT_CLASS(RelationResultArray),
    VX_CLIENT_CLASS(XMLRelationResult), VX_CLIENT_CLASS(BufferConstruction), VX_CLIENT_CLASS(LongArray),
    VX_CLIENT_CLASS(DoubleArray), VX_CLIENT_CLASS(TopologyEngine),
    VX_CLIENT_CLASS(Compression),
};
static_assert(sizeof(c_clientClasses) / sizeof(c_clientClasses[0]) == 77);

inline std::wstring GuidText(REFGUID g) {
  wchar_t text[40];
  StringFromGUID2(g, text, 40);
  return text;
}

// The object's interface I, expected to be there; null (and the test failed) when it is not.
// The identifier is the one I declares unless given, as for an interface held as IUnknown.
template <class I>
ComPtr<I> As(IUnknown* object, REFIID iid = VX_IID_OF(I)) {
  ComPtr<I> out;
  EXPECT_EQ(object ? object->QueryInterface(iid, out.VoidAddress()) : E_POINTER, S_OK) << GuidText(iid).c_str();
  return out;
}
template <class I, class T>
ComPtr<I> As(const ComPtr<T>& object, REFIID iid = VX_IID_OF(I)) {
  ComPtr<I> out;
  EXPECT_EQ(object.As(iid, &out), S_OK) << GuidText(iid).c_str();
  return out;
}

// Stand-in for an aggregating object: only its identity matters to the factories.
struct DummyOuter : IUnknown {
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

// The thread's error record, taken: its interface, source, help file and text, all empty when
// there is none; `hr` is the result the caller met, kept beside them for its messages.
struct ErrorRecordTaken {
  HRESULT hr = S_OK;
  GUID iid = GUID_NULL;
  std::wstring source, help, description;
};
inline ErrorRecordTaken TakeErrorRecord(HRESULT hr = S_OK) {
  ErrorRecordTaken r;
  r.hr = hr;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Address()) != S_OK || !info) return r;
  BSTR source = nullptr, help = nullptr, description = nullptr;
  info->GetGUID(&r.iid);
  info->GetSource(&source);
  info->GetHelpFile(&help);
  info->GetDescription(&description);
  if (source) r.source = source;
  if (help) r.help = help;
  if (description) r.description = description;
  SysFreeString(source);
  SysFreeString(help);
  SysFreeString(description);
  return r;
}

// The description of the calling thread's error record, which it takes (clears); `none` when
// the thread has no record.
inline std::wstring TakeErrorText(const std::wstring& none = L"") {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Address()) != S_OK || !info) return none;
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::wstring result = text ? text : L"";
  SysFreeString(text);
  return result;
}
