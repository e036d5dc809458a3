// The spatial-reference components as a client sees them: created by class identifier,
// defined from values and from coded texts, and answering their properties through COM alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClientFixture.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"

namespace {

std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

struct Bstr {
  BSTR b;
  explicit Bstr(const wchar_t* text) : b(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(b); }
  operator BSTR() const { return b; }  // NOLINT
};

class Components : public VexaClient {
 protected:
  template <class I>
  I* Create(REFCLSID clsid, REFIID iid) {
    IClassFactory* factory = Factory(clsid);
    if (!factory) return nullptr;
    I* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    return object;
  }

  template <class I>
  static I* As(IUnknown* object, REFIID iid) {
    I* out = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&out)), S_OK);
    return out;
  }

  static std::wstring Name(IUnknown* object) {
    auto* info = As<ISpatialReferenceInfo>(object, IID_ISpatialReferenceInfo);
    BSTR name = nullptr;
    EXPECT_EQ(info->get_Name(&name), S_OK);
    info->Release();
    std::wstring out = Text(name);
    SysFreeString(name);
    return out;
  }

  static LONG Code(IUnknown* object) {
    auto* info = As<ISpatialReferenceInfo>(object, IID_ISpatialReferenceInfo);
    LONG code = -99;
    EXPECT_EQ(info->get_FactoryCode(&code), S_OK);
    info->Release();
    return code;
  }

  static HRESULT Import(IUnknown* object, const wchar_t* text) {
    auto* sr = As<IKOVASpatialReference>(object, IID_IKOVASpatialReference);
    Bstr b(text);
    LONG read = 0;
    HRESULT hr = sr->ImportFromKOVASpatialReference(b, &read);
    sr->Release();
    return hr;
  }

  static std::wstring Plain(IUnknown* object) {
    auto* sr = As<IKOVASpatialReference>(object, IID_IKOVASpatialReference);
    LONG size = 0;
    EXPECT_EQ(sr->get_KOVASpatialReferenceSize(&size), S_OK);
    std::wstring buffer(static_cast<size_t>(size) / sizeof(wchar_t), L'\0');
    LONG bytes = 0;
    EXPECT_EQ(sr->ExportToKOVASpatialReference(buffer.data(), &bytes), S_OK);
    sr->Release();
    return std::wstring(buffer.c_str());
  }
};

TEST_F(Components, EveryClassIsCreatedByItsIdentifier) {
  const struct {
    const CLSID* clsid;
    const IID* info;
    const wchar_t* progID;
  } classes[] = {
      {&CLSID_LinearUnit, &IID_ILinearUnit, L"\"kova.LinearUnit\""},
      {&CLSID_AngularUnit, &IID_IAngularUnit, L"\"kova.AngularUnit\""},
      {&CLSID_Spheroid, &IID_ISpheroid, L"\"kova.Spheroid\""},
      {&CLSID_Datum, &IID_IDatum, L"\"kova.Datum\""},
      {&CLSID_PrimeMeridian, &IID_IPrimeMeridian, L"\"kova.PrimeMeridian\""},
      {&CLSID_Parameter, &IID_IParameter, L"\"kova.Parameter\""},
      {&CLSID_Projection, &IID_IProjection, L"\"kova.Projection\""},
      {&CLSID_VerticalDatum, &IID_IVerticalDatum, L"\"kova.VerticalDatum\""},
      {&CLSID_VerticalCoordinateSystem, &IID_IVerticalCoordinateSystem, L"\"kova.VerticalCoordinateSystem\""},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(GuidText(*c.clsid));
    IUnknown* object = Create<IUnknown>(*c.clsid, *c.info);
    ASSERT_NE(object, nullptr);
    auto* persist = As<IPersistStream>(object, IID_IPersistStream);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, *c.clsid));
    persist->Release();
    // A refused authority record on an undefined object (the parameter starts defined) comes
    // with an error record naming the class.
    auto* authority = As<ISpatialReferenceAuthority>(object, IID_ISpatialReferenceAuthority);
    if (!IsEqualGUID(*c.clsid, CLSID_Parameter)) {
      Bstr name(L"EPSG");
      EXPECT_EQ(authority->Define(name, 1, nullptr), VX_E_UNDEFINED);
      IErrorInfo* error = nullptr;
      ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
      BSTR source = nullptr;
      error->GetSource(&source);
      EXPECT_EQ(Text(source), c.progID);
      SysFreeString(source);
      error->Release();
    }
    authority->Release();
    object->Release();
  }
}

TEST_F(Components, UnitsFromValuesAndFromCodedTexts) {
  auto* edit = Create<ILinearUnitEdit>(CLSID_LinearUnit, IID_ILinearUnitEdit);
  ASSERT_NE(edit, nullptr);
  double factor = 0.3048;
  Bstr name(L"Foot"), alias(L"ft");
  ASSERT_EQ(edit->DefineEx(name, alias, nullptr, nullptr, &factor), S_OK);
  auto* unit = As<ILinearUnit>(edit, IID_ILinearUnit);
  double meters = 0;
  EXPECT_EQ(unit->get_MetersPerUnit(&meters), S_OK);
  EXPECT_EQ(meters, 0.3048);
  EXPECT_EQ(Plain(unit), L"UNIT[\"Foot\",0.3048]");
  EXPECT_EQ(Code(unit), 0);
  ASSERT_EQ(Import(unit, L"UNIT[\"Meter\",1.0,AUTHORITY[\"EPSG\",9001]]"), S_OK);
  EXPECT_EQ(Code(unit), 9001);
  unit->Release();
  edit->Release();

  auto* angular = Create<IAngularUnit>(CLSID_AngularUnit, IID_IAngularUnit);
  ASSERT_EQ(Import(angular, L"UNIT[\"Degree\",0.0174532925199433,AUTHORITY[\"EPSG\",9102]]"), S_OK);
  double radians = 0;
  EXPECT_EQ(angular->get_RadiansPerUnit(&radians), S_OK);
  EXPECT_EQ(radians, 0.0174532925199433);
  EXPECT_EQ(Code(angular), 9102);
  angular->Release();
}

TEST_F(Components, SpheroidDatumAndPrimeMeridian) {
  auto* spheroidEdit = Create<ISpheroidEdit>(CLSID_Spheroid, IID_ISpheroidEdit);
  ASSERT_NE(spheroidEdit, nullptr);
  double a = 6378137.0, f = 1 / 298.257223563;
  Bstr name(L"WGS_1984");
  ASSERT_EQ(spheroidEdit->DefineEx(name, nullptr, nullptr, nullptr, &a, &f), S_OK);
  auto* spheroid = As<ISpheroid>(spheroidEdit, IID_ISpheroid);
  double b = 0;
  EXPECT_EQ(spheroid->get_SemiMinorAxis(&b), S_OK);
  EXPECT_EQ(b, (1 - f) * a);

  auto* datumEdit = Create<IDatumEdit>(CLSID_Datum, IID_IDatumEdit);
  Bstr datumName(L"D_Test");
  ASSERT_EQ(datumEdit->DefineEx(datumName, nullptr, nullptr, nullptr, spheroid), S_OK);
  auto* datum = As<IDatum>(datumEdit, IID_IDatum);
  ISpheroid* inner = nullptr;
  ASSERT_EQ(datum->get_Spheroid(&inner), S_OK);
  EXPECT_EQ(Name(inner), L"WGS_1984");
  inner->Release();

  auto* other = Create<IDatum>(CLSID_Datum, IID_IDatum);
  ASSERT_EQ(Import(other, L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563,"
                          L"AUTHORITY[\"EPSG\",7030]],AUTHORITY[\"EPSG\",6326]]"),
            S_OK);
  EXPECT_EQ(Code(other), 6326);
  EXPECT_EQ(Import(other, L"no datum"), E_INVALIDARG);
  other->Release();

  auto* primemEdit = Create<IPrimeMeridianEdit>(CLSID_PrimeMeridian, IID_IPrimeMeridianEdit);
  double longitude = 2.5;
  Bstr pmName(L"Somewhere");
  ASSERT_EQ(primemEdit->DefineEx(pmName, nullptr, nullptr, nullptr, &longitude), S_OK);
  auto* primem = As<IPrimeMeridian>(primemEdit, IID_IPrimeMeridian);
  double value = 0;
  EXPECT_EQ(primem->get_Longitude(&value), S_OK);
  EXPECT_EQ(value, 2.5);
  primem->Release();
  primemEdit->Release();
  datum->Release();
  datumEdit->Release();
  spheroid->Release();
  spheroidEdit->Release();
}

TEST_F(Components, ParameterAndProjection) {
  auto* parameter = Create<IParameterEdit>(CLSID_Parameter, IID_IParameterEdit);
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(Name(parameter), L"new parameter");
  Bstr name(L"False_Easting");
  EXPECT_EQ(parameter->put_Name(name), S_OK);
  EXPECT_EQ(parameter->put_Value(500000.0), S_OK);
  LONG index = -1;
  EXPECT_EQ(parameter->get_Index(&index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Plain(parameter), L"PARAMETER[\"False_Easting\",500000.0]");
  parameter->Release();

  auto* projection = Create<IProjectionGEN>(CLSID_Projection, IID_IProjectionGEN);
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(projection->GetDefaultParameters(&array), E_FAIL);
  ASSERT_EQ(Import(projection, L"PROJECTION[\"Transverse_Mercator\",AUTHORITY[\"EPSG\",43001]]"), S_OK);
  EXPECT_EQ(Code(projection), 43001);
  ASSERT_EQ(projection->GetDefaultParameters(&array), S_OK);
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_GT(upper, 0);
  LONG zero = 0;
  IUnknown* first = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &zero, &first), S_OK);
  EXPECT_EQ(Name(first), L"False_Easting");
  first->Release();
  SafeArrayDestroy(array);
  projection->Release();
}

TEST_F(Components, VerticalDatumAndCoordinateSystem) {
  auto* vdatumEdit = Create<IVerticalDatumEdit>(CLSID_VerticalDatum, IID_IVerticalDatumEdit);
  ASSERT_NE(vdatumEdit, nullptr);
  Bstr vdName(L"NAVD_1988");
  ASSERT_EQ(vdatumEdit->DefineEx(vdName, nullptr, nullptr, nullptr), S_OK);
  auto* hv = As<IHVDatum>(vdatumEdit, IID_IHVDatum);

  auto* unitEdit = Create<ILinearUnitEdit>(CLSID_LinearUnit, IID_ILinearUnitEdit);
  double meter = 1;
  Bstr unitName(L"Meter");
  ASSERT_EQ(unitEdit->DefineEx(unitName, nullptr, nullptr, nullptr, &meter), S_OK);
  auto* unit = As<ILinearUnit>(unitEdit, IID_ILinearUnit);

  auto* edit = Create<IVerticalCoordinateSystemEdit>(CLSID_VerticalCoordinateSystem, IID_IVerticalCoordinateSystemEdit);
  double shift = 10;
  int direction = -1;
  Bstr name(L"Depths");
  ASSERT_EQ(edit->DefineEx(name, nullptr, nullptr, nullptr, nullptr, hv, unit, &shift, &direction), S_OK);
  auto* vcs = As<IVerticalCoordinateSystem>(edit, IID_IVerticalCoordinateSystem);
  double value = 0;
  int d = 0;
  EXPECT_EQ(vcs->get_VerticalShift(&value), S_OK);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(vcs->get_PositiveDirection(&d), S_OK);
  EXPECT_EQ(d, -1);
  IHVDatum* datum = nullptr;
  ASSERT_EQ(vcs->get_Datum(&datum), S_OK);
  EXPECT_EQ(Name(datum), L"NAVD_1988");
  datum->Release();

  auto* versions = As<IDocumentVersionSupportGEN>(vcs, IID_IDocumentVersionSupportGEN);
  VARIANT_BOOL supported = VARIANT_TRUE;
  EXPECT_EQ(versions->IsSupportedAtVersion(1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  versions->Release();

  auto* coded = Create<IVerticalCoordinateSystem>(CLSID_VerticalCoordinateSystem, IID_IVerticalCoordinateSystem);
  ASSERT_EQ(Import(coded, L"VERTCS[\"NAVD88_height\",VDATUM[\"North_American_Vertical_Datum_1988\"],"
                          L"PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
                          L"UNIT[\"Meter\",1.0],AUTHORITY[\"EPSG\",5703]]"),
            S_OK);
  EXPECT_EQ(Code(coded), 5703);
  coded->Release();

  vcs->Release();
  edit->Release();
  unit->Release();
  unitEdit->Release();
  hv->Release();
  vdatumEdit->Release();
}

}  // namespace
