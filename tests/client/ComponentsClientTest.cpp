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
  // The identifier is the one I declares unless given, as for an object held as IUnknown.
  template <class I>
  ComPtr<I> Create(REFCLSID clsid, REFIID iid = VX_IID_OF(I)) {
    ComPtr<IClassFactory> factory = Factory(clsid);
    if (!factory) return nullptr;
    ComPtr<I> object;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, object.VoidAddress()), S_OK);
    return object;
  }

  template <class T>
  static std::wstring Name(const ComPtr<T>& object) {
    BSTR name = nullptr;
    EXPECT_EQ(As<ISpatialReferenceInfo>(object)->get_Name(&name), S_OK);
    std::wstring out = Text(name);
    SysFreeString(name);
    return out;
  }

  template <class T>
  static LONG Code(const ComPtr<T>& object) {
    LONG code = -99;
    EXPECT_EQ(As<ISpatialReferenceInfo>(object)->get_FactoryCode(&code), S_OK);
    return code;
  }

  template <class T>
  static HRESULT Import(const ComPtr<T>& object, const wchar_t* text) {
    Bstr b(text);
    LONG read = 0;
    return As<IKOVASpatialReference>(object)->ImportFromKOVASpatialReference(b, &read);
  }

  template <class T>
  static std::wstring Plain(const ComPtr<T>& object) {
    ComPtr<IKOVASpatialReference> sr = As<IKOVASpatialReference>(object);
    LONG size = 0;
    EXPECT_EQ(sr->get_KOVASpatialReferenceSize(&size), S_OK);
    std::wstring buffer(static_cast<size_t>(size) / sizeof(wchar_t), L'\0');
    LONG bytes = 0;
    EXPECT_EQ(sr->ExportToKOVASpatialReference(buffer.data(), &bytes), S_OK);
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
    ComPtr<IUnknown> object = Create<IUnknown>(*c.clsid, *c.info);
    ASSERT_NE(object.Get(), nullptr);
    CLSID clsid{};
    EXPECT_EQ(As<IPersistStream>(object)->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, *c.clsid));
    // A refused authority record on an undefined object (the parameter starts defined) comes
    // with an error record naming the class.
    ComPtr<ISpatialReferenceAuthority> authority = As<ISpatialReferenceAuthority>(object);
    if (!IsEqualGUID(*c.clsid, CLSID_Parameter)) {
      Bstr name(L"EPSG");
      EXPECT_EQ(authority->Define(name, 1, nullptr), VX_E_UNDEFINED);
      ComPtr<IErrorInfo> error;
      ASSERT_EQ(GetErrorInfo(0, error.Address()), S_OK);
      BSTR source = nullptr;
      error->GetSource(&source);
      EXPECT_EQ(Text(source), c.progID);
      SysFreeString(source);
    }
  }
}

TEST_F(Components, UnitsFromValuesAndFromCodedTexts) {
  ComPtr<ILinearUnitEdit> edit = Create<ILinearUnitEdit>(CLSID_LinearUnit);
  ASSERT_NE(edit.Get(), nullptr);
  double factor = 0.3048;
  Bstr name(L"Foot"), alias(L"ft");
  ASSERT_EQ(edit->DefineEx(name, alias, nullptr, nullptr, &factor), S_OK);
  ComPtr<ILinearUnit> unit = As<ILinearUnit>(edit);
  double meters = 0;
  EXPECT_EQ(unit->get_MetersPerUnit(&meters), S_OK);
  EXPECT_EQ(meters, 0.3048);
  EXPECT_EQ(Plain(unit), L"UNIT[\"Foot\",0.3048]");
  EXPECT_EQ(Code(unit), 0);
  ASSERT_EQ(Import(unit, L"UNIT[\"Meter\",1.0,AUTHORITY[\"EPSG\",9001]]"), S_OK);
  EXPECT_EQ(Code(unit), 9001);

  ComPtr<IAngularUnit> angular = Create<IAngularUnit>(CLSID_AngularUnit);
  ASSERT_EQ(Import(angular, L"UNIT[\"Degree\",0.0174532925199433,AUTHORITY[\"EPSG\",9102]]"), S_OK);
  double radians = 0;
  EXPECT_EQ(angular->get_RadiansPerUnit(&radians), S_OK);
  EXPECT_EQ(radians, 0.0174532925199433);
  EXPECT_EQ(Code(angular), 9102);
}

TEST_F(Components, SpheroidDatumAndPrimeMeridian) {
  ComPtr<ISpheroidEdit> spheroidEdit = Create<ISpheroidEdit>(CLSID_Spheroid);
  ASSERT_NE(spheroidEdit.Get(), nullptr);
  double a = 6378137.0, f = 1 / 298.257223563;
  Bstr name(L"WGS_1984");
  ASSERT_EQ(spheroidEdit->DefineEx(name, nullptr, nullptr, nullptr, &a, &f), S_OK);
  ComPtr<ISpheroid> spheroid = As<ISpheroid>(spheroidEdit);
  double b = 0;
  EXPECT_EQ(spheroid->get_SemiMinorAxis(&b), S_OK);
  EXPECT_EQ(b, (1 - f) * a);

  ComPtr<IDatumEdit> datumEdit = Create<IDatumEdit>(CLSID_Datum);
  Bstr datumName(L"D_Test");
  ASSERT_EQ(datumEdit->DefineEx(datumName, nullptr, nullptr, nullptr, spheroid.Get()), S_OK);
  ComPtr<IDatum> datum = As<IDatum>(datumEdit);
  ComPtr<ISpheroid> inner;
  ASSERT_EQ(datum->get_Spheroid(inner.Address()), S_OK);
  EXPECT_EQ(Name(inner), L"WGS_1984");

  ComPtr<IDatum> other = Create<IDatum>(CLSID_Datum);
  ASSERT_EQ(Import(other, L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563,"
                          L"AUTHORITY[\"EPSG\",7030]],AUTHORITY[\"EPSG\",6326]]"),
            S_OK);
  EXPECT_EQ(Code(other), 6326);
  EXPECT_EQ(Import(other, L"no datum"), E_INVALIDARG);

  ComPtr<IPrimeMeridianEdit> primemEdit = Create<IPrimeMeridianEdit>(CLSID_PrimeMeridian);
  double longitude = 2.5;
  Bstr pmName(L"Somewhere");
  ASSERT_EQ(primemEdit->DefineEx(pmName, nullptr, nullptr, nullptr, &longitude), S_OK);
  ComPtr<IPrimeMeridian> primem = As<IPrimeMeridian>(primemEdit);
  double value = 0;
  EXPECT_EQ(primem->get_Longitude(&value), S_OK);
  EXPECT_EQ(value, 2.5);
}

TEST_F(Components, ParameterAndProjection) {
  ComPtr<IParameterEdit> parameter = Create<IParameterEdit>(CLSID_Parameter);
  ASSERT_NE(parameter.Get(), nullptr);
  EXPECT_EQ(Name(parameter), L"new parameter");
  Bstr name(L"False_Easting");
  EXPECT_EQ(parameter->put_Name(name), S_OK);
  EXPECT_EQ(parameter->put_Value(500000.0), S_OK);
  LONG index = -1;
  EXPECT_EQ(parameter->get_Index(&index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Plain(parameter), L"PARAMETER[\"False_Easting\",500000.0]");

  ComPtr<IProjectionGEN> projection = Create<IProjectionGEN>(CLSID_Projection);
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(projection->GetDefaultParameters(&array), E_FAIL);
  ASSERT_EQ(Import(projection, L"PROJECTION[\"Transverse_Mercator\",AUTHORITY[\"EPSG\",43001]]"), S_OK);
  EXPECT_EQ(Code(projection), 43001);
  ASSERT_EQ(projection->GetDefaultParameters(&array), S_OK);
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_GT(upper, 0);
  LONG zero = 0;
  ComPtr<IUnknown> first;
  ASSERT_EQ(SafeArrayGetElement(array, &zero, first.Address()), S_OK);
  EXPECT_EQ(Name(first), L"False_Easting");
  SafeArrayDestroy(array);
}

TEST_F(Components, VerticalDatumAndCoordinateSystem) {
  ComPtr<IVerticalDatumEdit> vdatumEdit = Create<IVerticalDatumEdit>(CLSID_VerticalDatum);
  ASSERT_NE(vdatumEdit.Get(), nullptr);
  Bstr vdName(L"NAVD_1988");
  ASSERT_EQ(vdatumEdit->DefineEx(vdName, nullptr, nullptr, nullptr), S_OK);
  ComPtr<IHVDatum> hv = As<IHVDatum>(vdatumEdit);

  ComPtr<ILinearUnitEdit> unitEdit = Create<ILinearUnitEdit>(CLSID_LinearUnit);
  double meter = 1;
  Bstr unitName(L"Meter");
  ASSERT_EQ(unitEdit->DefineEx(unitName, nullptr, nullptr, nullptr, &meter), S_OK);
  ComPtr<ILinearUnit> unit = As<ILinearUnit>(unitEdit);

  ComPtr<IVerticalCoordinateSystemEdit> edit = Create<IVerticalCoordinateSystemEdit>(CLSID_VerticalCoordinateSystem);
  double shift = 10;
  int direction = -1;
  Bstr name(L"Depths");
  ASSERT_EQ(edit->DefineEx(name, nullptr, nullptr, nullptr, nullptr, hv.Get(), unit.Get(), &shift, &direction), S_OK);
  ComPtr<IVerticalCoordinateSystem> vcs = As<IVerticalCoordinateSystem>(edit);
  double value = 0;
  int d = 0;
  EXPECT_EQ(vcs->get_VerticalShift(&value), S_OK);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(vcs->get_PositiveDirection(&d), S_OK);
  EXPECT_EQ(d, -1);
  ComPtr<IHVDatum> datum;
  ASSERT_EQ(vcs->get_Datum(datum.Address()), S_OK);
  EXPECT_EQ(Name(datum), L"NAVD_1988");

  ComPtr<IDocumentVersionSupportGEN> versions = As<IDocumentVersionSupportGEN>(vcs);
  VARIANT_BOOL supported = VARIANT_TRUE;
  EXPECT_EQ(versions->IsSupportedAtVersion(1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);

  ComPtr<IVerticalCoordinateSystem> coded = Create<IVerticalCoordinateSystem>(CLSID_VerticalCoordinateSystem);
  ASSERT_EQ(Import(coded, L"VERTCS[\"NAVD88_height\",VDATUM[\"North_American_Vertical_Datum_1988\"],"
                          L"PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
                          L"UNIT[\"Meter\",1.0],AUTHORITY[\"EPSG\",5703]]"),
            S_OK);
  EXPECT_EQ(Code(coded), 5703);
}

}  // namespace
