// The geographic transformation base: identity, names, authority, grid dataset, engine
// failures, the stream and XML forms, the ends and the caches derived from the definition.
// Definitions are made here by the engine from EPSG codes and its own parts; prime meridians
// are checked against PROJ's database.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "obcore/obstream.h"
#include "obcore/obstring.h"
#include "obcore/obxml.h"
#include "qv/qv.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/transformations/GeoTransformation.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/TestStreams.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xmlobjects.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;
using KOVA::GeoTransformation;
using KOVA::GeographicCoordinateSystem;
using KOVA::QV_COORDSYS_EX;
using KOVA::VX_MSG_GT_AUTHORITY_UNDEFINED;
using KOVA::VX_MSG_GT_DEFINITION_REFUSED;
using KOVA::VX_MSG_GT_ENGINE_REFUSED;
using KOVA::VX_MSG_GT_GRID_MISSING;
using KOVA::VX_MSG_GT_GRID_NAME_TOO_LONG;
using KOVA::VX_MSG_GT_NOT_CREATABLE;
using KOVA::VX_MSG_GT_NO_GRID_SLOT;
using KOVA::VX_MSG_GT_STREAM_DAMAGED;
using KOVA::VX_MSG_GT_STREAM_TEXT_UNREADABLE;
using KOVA::VX_MSG_GT_STREAM_VERSION;
using KOVA::VX_MSG_GT_TEXT_TOO_LONG;
using KOVA::VX_MSG_GT_UNDEFINED;
using KOVA::VX_MSG_NOT_IMPLEMENTED;
using KOVA::c_xml_element_WKID;
using KOVA::c_xml_element_WKT;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_ns_kova_93;
using KOVA::vxMessageText;

namespace {

// The base with its caches in reach of the tests.
class Probe : public GeoTransformation {
 public:
  using GeoTransformation::GeoTransformation;
  using GeoTransformation::m_constantsLoaded;
  using GeoTransformation::m_factoryCode;
  using GeoTransformation::m_fromGCS;
  using GeoTransformation::m_primeMeridianDelta;
  using GeoTransformation::m_toGCS;
};

// A class of the family with an identity of its own and its own stream form: what the base's
// IsEqual, Assign and interface lookup must reach through the object.
class Derived : public Probe {
 public:
  using Probe::Probe;
  HRESULT GetCLSID(CLSID* out) override {
    *out = CLSID_GeocentricTranslation;
    return S_OK;
  }
  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    ++saves;
    return GeoTransformation::Save(stream, clearDirty);
  }
  HRESULT Load(IStream* stream) override {
    ++loads;
    return GeoTransformation::Load(stream);
  }
  using GeoTransformation::Load;
  int saves = 0;
  int loads = 0;
};

template <class T = Probe>
struct Obj {
  explicit Obj(qv_struct_t* definition = nullptr) : p(definition ? new T(definition) : new T(static_cast<IUnknown*>(nullptr))) {}
  ~Obj() { static_cast<IClone*>(p)->Release(); }
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p;
};

std::wstring Text(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

// The COM identity of an interface pointer.
IUnknown* Identity(IUnknown* p) {
  if (!p) return nullptr;
  IUnknown* unknown = nullptr;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  unknown->Release();
  return unknown;
}

bool RecordIs(unsigned short message) { return vxtest::ErrorDescription() == vxMessageText(message); }

// A geocentric translation between two EPSG systems, made from the engine's parts.
qv_struct_t* Translation(const char* name, int from, int to, double dx = -8, double dy = 160, double dz = 176) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  slots[0] = qv_parameter_new("X_Axis_Translation", dx);
  slots[1] = qv_parameter_new("Y_Axis_Translation", dy);
  slots[2] = qv_parameter_new("Z_Axis_Translation", dz);
  qv_struct_t* d = qv_geogtran_new(name, qv_factory_geogcs(from), qv_factory_geogcs(to), qv_factory_method(9603), slots);
  EXPECT_NE(d, nullptr) << name;
  return d;
}

// A grid transformation naming its file in slot 15.
qv_struct_t* Grid(const char* file) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  slots[15] = qv_parameter_new(file, 0);
  qv_struct_t* d = qv_geogtran_new("Grid_Test", qv_factory_geogcs(4267), qv_factory_geogcs(4269),
                                   qv_factory_method(9615), slots);
  EXPECT_NE(d, nullptr);
  return d;
}

qv_struct_t* ByCode(int code) {
  qv_struct_t* d = qv_factory_geogtran(code);
  EXPECT_NE(d, nullptr) << code;
  return d;
}

std::string EngineText(const qv_struct_t* d, bool extended) {
  char text[QV_TEXT_SIZE] = {};
  EXPECT_EQ(extended ? qv_geogtran_to_string_ext(d, 1, text) : qv_geogtran_to_string(d, text), 0);
  return text;
}

std::string DefinitionText(GeoTransformation* o) {
  return o->Definition() ? EngineText(o->Definition(), true) : std::string();
}

std::vector<uint8_t> Saved(GeoTransformation* o, int document) {
  auto s = vxtest::MemoryStream();
  EXPECT_EQ(ObStreamSetDocumentVersion(s.get(), static_cast<kovaVemoraVersion>(document)), S_OK);
  EXPECT_EQ(static_cast<IPersistStream*>(o)->Save(s.get(), TRUE), S_OK);
  return vxtest::Contents(s.get());
}

HRESULT LoadBytes(GeoTransformation* o, const std::vector<uint8_t>& bytes) {
  auto s = vxtest::MemoryStream(bytes);
  return static_cast<IPersistStream*>(o)->Load(s.get());
}

// The stream form: int16 version, int32 length, the text.
std::vector<uint8_t> Form(short version, int32_t length, const std::string& text) {
  std::string b(6, '\0');
  std::memcpy(b.data(), &version, 2);
  std::memcpy(b.data() + 2, &length, 4);
  b += text;
  return std::vector<uint8_t>(b.begin(), b.end());
}

// A transformation text within the buffer whose parameters write longer than they read
// ("1e20" as 100000000000000000000.0): read back, it would no longer fit.
std::string TextWritingLonger() {
  auto gcs = [](char c) {
    const std::string n(50, c);
    return "GEOGCS[\"" + n + "\",DATUM[\"" + n + "\",SPHEROID[\"" + n + "\",6378137,298.257223563]],PRIMEM[\"" + n +
           "\",0],UNIT[\"" + n + "\",0.0174532925199433]]";
  };
  std::string text = "GEOGTRAN[\"T\"," + gcs('A') + "," + gcs('B') + ",METHOD[\"Coordinate_Frame\"]";
  for (const char* name : {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation", "X_Axis_Rotation",
                           "Y_Axis_Rotation", "Z_Axis_Rotation", "Scale_Difference"})
    text += std::string(",PARAMETER[\"") + name + "\",1e20]";
  return text + "]";
}

// A transformation whose extended text is the longest the buffer holds (1023 bytes), plain
// text written too: the longest form Save can write. The names are grown until the engine
// writes exactly that many bytes.
qv_struct_t* LongestText() {
  auto gcs = [](char c, size_t n) {
    const std::string name(n, c);
    return "GEOGCS[\"" + name + "\",DATUM[\"" + name + "\",SPHEROID[\"" + name + "\",6378137.0,298.257223563]],PRIMEM[\"" +
           name + "\",0.0],UNIT[\"" + name + "\",0.0174532925199433]]";
  };
  for (size_t n = 40; n < QV_NAME_SIZE; ++n)
    for (size_t t = 1; t < QV_NAME_SIZE; ++t) {
      std::string text = "GEOGTRAN[\"" + std::string(t, 'T') + "\"," + gcs('A', n) + "," + gcs('B', n) +
                         ",METHOD[\"Geocentric_Translation\"]";
      for (const char* name : {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"})
        text += std::string(",PARAMETER[\"") + name + "\",1.0]";
      text += "]";
      if (text.size() >= QV_TEXT_SIZE) continue;
      qv_struct_t* d = qv_geogtran_from_string(text.c_str());
      if (!d) continue;
      char plain[QV_TEXT_SIZE] = {}, extended[QV_TEXT_SIZE] = {};
      if (qv_geogtran_to_string(d, plain) == 0 && qv_geogtran_to_string_ext(d, 1, extended) == 0 &&
          std::strlen(extended) == QV_TEXT_SIZE - 1)
        return d;
      qv_struct_del(d);
    }
  return nullptr;
}

// One element of a document: written by Serialize, then read back by Deserialize.
class XmlElement {
 public:
  explicit XmlElement(const wchar_t* ns) : m_context(std::make_shared<KOVA::vxxml::DataContext>()) {
    m_context->documentNamespace = ns;
  }
  HRESULT Write(GeoTransformation* o) {
    auto* data = new KOVA::vxxml::XMLSerializeData(m_context, &m_element, true, 0);
    HRESULT hr = o->Serialize(data);
    data->Release();
    return hr;
  }
  HRESULT Read(GeoTransformation* o) {
    auto* data = new KOVA::vxxml::XMLSerializeData(m_context, &m_element, false, 0);
    HRESULT hr = o->Deserialize(data);
    data->Release();
    return hr;
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& c : m_element.children) names.push_back(c->name);
    return names;
  }
  std::wstring Get(const wchar_t* name) const {
    for (const auto& c : m_element.children)
      if (c->name == name) return c->text;
    return L"<none>";
  }
  void Set(const wchar_t* name, const std::wstring& text) {
    for (auto& c : m_element.children)
      if (c->name == name) {
        c->text = text;
        return;
      }
    auto child = std::make_unique<KOVA::vxxml::DataElement>();
    child->name = name;
    child->text = text;
    m_element.children.push_back(std::move(child));
  }

 private:
  std::shared_ptr<KOVA::vxxml::DataContext> m_context;
  KOVA::vxxml::DataElement m_element;
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The longitude of an EPSG prime meridian in degrees, from PROJ's database.
double ProjPrimeMeridian(const char* code) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pm = proj_create_from_database(ctx, "EPSG", code, PJ_CATEGORY_PRIME_MERIDIAN, 0, nullptr);
  double longitude = NAN, factor = NAN;
  EXPECT_TRUE(pm && proj_prime_meridian_get_parameters(ctx, pm, &longitude, &factor, nullptr));
  proj_destroy(pm);
  proj_context_destroy(ctx);
  return longitude * factor * 180 / M_PI;
}

// An environment of the test's own, installed as the thread's: the geographic objects of the
// ends commit their entries to its cache.
class GeoTransformationBase : public OwnEnvironmentTest {
 protected:
  void SetUp() override {
    OwnEnvironmentTest::SetUp();
    qv_struct_t* probe = qv_factory_geogtran(1170);
    qv_struct_del(probe);
    if (!probe) GTEST_SKIP() << "the engine makes no geographic transformations yet";
  }
  ComPtr<ISpatialReference> System(LONG code) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(m_env->CreateSpatialReference(code, sr.Address()), S_OK) << code;
    return sr;
  }

};

// ---- identity and the undefined object ----------------------------------------------------

TEST_F(GeoTransformationBase, AnUndefinedObjectAnswersWithoutAnEngineCall) {
  Obj<> o;
  LONG_PTR impl = -1;
  EXPECT_EQ(o->get_GeoTransformationImpl(&impl), S_OK);
  EXPECT_EQ(impl, 0);
  EXPECT_EQ(o->Unload(), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_UNDEFINED));
  EXPECT_EQ(o->Define(nullptr, 0, nullptr), VX_E_UNDEFINED);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_AUTHORITY_UNDEFINED));
  EXPECT_EQ(o->Load(), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_UNDEFINED));
  BString name(L"x");
  EXPECT_EQ(o->put_Name(name.Get()), E_FAIL);
  BSTR text = nullptr;
  EXPECT_EQ(o->get_Name(&text), S_OK);
  EXPECT_EQ(Text(text), L"");
  ULARGE_INTEGER size{};
  EXPECT_EQ(o->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 1029u);  // version, length and the longest text
  EXPECT_EQ(o->IsDirty(), S_OK);
  IClone* copy = reinterpret_cast<IClone*>(1);
  EXPECT_EQ(o->Clone(&copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(RecordIs(VX_MSG_NOT_IMPLEMENTED));
  EXPECT_EQ(o->IsIdentical(o.get(), nullptr), E_NOTIMPL);
  EXPECT_TRUE(RecordIs(VX_MSG_NOT_IMPLEMENTED));
  // An undefined object saves an empty text and reads back from it.
  EXPECT_EQ(Saved(o.get(), 3), Form(1, 0, ""));
  Obj<> back(ByCode(1170));
  EXPECT_EQ(LoadBytes(back.get(), Form(1, 0, "")), S_OK);
  EXPECT_EQ(back->Definition(), nullptr);
}

TEST_F(GeoTransformationBase, InterfacesAnswerInTheirPartsAndDocumentSupportOnlyForTheBaseClass) {
  Obj<> base;
  Obj<Derived> derived;
  for (GeoTransformation* o : {static_cast<GeoTransformation*>(base.get()), static_cast<GeoTransformation*>(derived.get())}) {
    IUnknown* grid = static_cast<IGridTransformation*>(o);
    for (const IID* iid : {&IID_ITransformation, &IID_IGeoTransformation}) {
      void* p = nullptr;
      ASSERT_EQ(o->QueryInterface(*iid, &p), S_OK);
      EXPECT_EQ(p, grid);
      static_cast<IUnknown*>(p)->Release();
    }
    void* p = nullptr;
    EXPECT_EQ(o->QueryInterface(IID_IGridTransformation, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(o->QueryInterface(IID_IPersist, &p), S_OK);
    EXPECT_EQ(p, static_cast<IPersistStream*>(o));
    static_cast<IUnknown*>(p)->Release();
  }
  void* p = nullptr;
  ASSERT_EQ(base->QueryInterface(IID_IDocumentVersionSupportGEN, &p), S_OK);
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(derived->QueryInterface(IID_IDocumentVersionSupportGEN, &p), E_NOINTERFACE);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(derived->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_GeocentricTranslation);
}

TEST_F(GeoTransformationBase, ACopyHasItsOwnDefinitionAndSharesTheEnds) {
  Obj<> source(ByCode(1170));
  IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
  ASSERT_EQ(source->GetGCSs(&from, &to), S_OK);
  double delta = NAN;
  ASSERT_EQ(source->get_PrimeMeridianDelta(&delta), S_OK);
  source->m_constantsLoaded = true;
  EXPECT_EQ(source->GetFactoryCode(), 1170);
  source->SetSideKeeping(false);

  auto* copy = new Probe(*source.get());
  EXPECT_NE(copy->Definition(), source->Definition());
  EXPECT_EQ(DefinitionText(copy), DefinitionText(source.get()));
  EXPECT_EQ(copy->m_fromGCS, from);
  EXPECT_EQ(copy->m_toGCS, to);
  EXPECT_FALSE(copy->m_constantsLoaded);
  EXPECT_EQ(copy->m_factoryCode, -1);
  EXPECT_EQ(copy->m_primeMeridianDelta, delta);
  EXPECT_FALSE(copy->SideKeeping());
  static_cast<IClone*>(copy)->Release();
  from->Release();
  to->Release();
}

// ---- names, authority, grid -----------------------------------------------------------------

TEST_F(GeoTransformationBase, PutNameKeepsThePartsDropsTheAuthorityAndCutsBetweenCharacters) {
  Obj<> o(ByCode(1170));
  std::string before = EngineText(o->Definition(), false);
  char oldName[QV_NAME_SIZE] = {};
  qv_geogtran_name(o->Definition(), oldName);
  struct Case {
    std::wstring given;
    std::wstring kept;
  };
  const std::wstring a62(62, L'a');
  const Case cases[] = {
      {L"Renamed", L"Renamed"},
      {a62 + L"b", a62 + L"b"},           // 63 bytes: all kept
      {a62 + L"bc", a62 + L"b"},          // 64 bytes: cut to 63
      {a62 + L"\u00e9", a62},             // a two-byte character would end at byte 64
      {std::wstring(21, L'\u20ac') + L"x", std::wstring(21, L'\u20ac')},  // 63 bytes of three-byte characters
  };
  for (const Case& c : cases) {
    BString name(c.given.c_str());
    ASSERT_EQ(o->put_Name(name.Get()), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(o->get_Name(&text), S_OK);
    EXPECT_EQ(Text(text), c.kept);
    // Everything but the name is as it was; no authority goes with the new definition.
    std::string now = EngineText(o->Definition(), false);
    std::string utf8;
    for (wchar_t ch : c.kept) {
      if (ch < 0x80) utf8 += static_cast<char>(ch);
      else if (ch < 0x800) utf8 += {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
      else utf8 += {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)), static_cast<char>(0x80 | (ch & 0x3F))};
    }
    std::string expected = before;
    expected.replace(expected.find(oldName), std::strlen(oldName), utf8);
    EXPECT_EQ(now, expected);
    EXPECT_EQ(qv_geogtran_authority(o->Definition()), nullptr);
    EXPECT_EQ(o->GetFactoryCode(), 0);
    std::strcpy(oldName, utf8.c_str());
    before = now;
  }
  // A name that is no Unicode text is refused and changes nothing.
  wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  BString badName(bad);
  const std::string kept = EngineText(o->Definition(), true);
  EXPECT_EQ(o->put_Name(badName.Get()), E_INVALIDARG);
  EXPECT_EQ(EngineText(o->Definition(), true), kept);
}

TEST_F(GeoTransformationBase, DefineReplacesTheAuthorityAndRefusesOverlongTexts) {
  Obj<> o(ByCode(1170));
  EXPECT_EQ(o->GetFactoryCode(), 1170);
  const std::string before = EngineText(o->Definition(), true);
  ASSERT_EQ(o->Define(nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(EngineText(o->Definition(), true), before);

  BString name(L"Mine"), version(L"v2");
  ASSERT_EQ(o->Define(name.Get(), 77, version.Get()), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(o->get_AuthorityName(&text), S_OK);
  EXPECT_EQ(Text(text), L"Mine");
  EXPECT_EQ(o->get_Version(&text), S_OK);
  EXPECT_EQ(Text(text), L"v2");
  LONG code = 0;
  EXPECT_EQ(o->get_Code(&code), S_OK);
  EXPECT_EQ(code, 77);
  // The code cached for the EPSG record is gone with it.
  EXPECT_EQ(o->GetFactoryCode(), 0);

  BString epsg(L"EPSG");
  ASSERT_EQ(o->Define(epsg.Get(), 1171, nullptr), S_OK);
  EXPECT_EQ(o->GetFactoryCode(), 1171);
  EXPECT_EQ(o->get_Version(&text), S_OK);
  EXPECT_EQ(Text(text), L"v2");

  const std::string kept = EngineText(o->Definition(), true);
  BString tooLong(std::wstring(64, L'n').c_str());
  EXPECT_EQ(o->Define(tooLong.Get(), 5, nullptr), E_INVALIDARG);
  EXPECT_EQ(o->Define(nullptr, 5, tooLong.Get()), E_INVALIDARG);
  EXPECT_EQ(EngineText(o->Definition(), true), kept);
}

TEST_F(GeoTransformationBase, GridDatasetNameTakesUpTo62CharactersInSlot15) {
  Obj<> o(Grid("ntv2_0.gsb"));
  BSTR text = nullptr;
  ASSERT_EQ(o->get_GridDatasetName(&text), S_OK);
  EXPECT_EQ(Text(text), L"ntv2_0.gsb");
  const std::wstring ok(62, L'g');
  BString accepted(ok.c_str());
  o->m_constantsLoaded = true;
  ASSERT_EQ(o->put_GridDatasetName(accepted.Get()), S_OK);
  EXPECT_FALSE(o->m_constantsLoaded);  // loaded for the old grid
  ASSERT_EQ(o->get_GridDatasetName(&text), S_OK);
  EXPECT_EQ(Text(text), ok);
  // 63 characters, and 62 characters whose UTF-8 would not fit the engine's name.
  for (const std::wstring& refused : {std::wstring(63, L'g'), std::wstring(62, L'\u00e9')}) {
    BString name(refused.c_str());
    EXPECT_EQ(o->put_GridDatasetName(name.Get()), E_FAIL);
    EXPECT_TRUE(RecordIs(VX_MSG_GT_GRID_NAME_TOO_LONG));
    ASSERT_EQ(o->get_GridDatasetName(&text), S_OK);
    EXPECT_EQ(Text(text), ok);
  }
  // A method without a grid has nothing to name.
  Obj<> shift(ByCode(1170));
  BString name(L"a.gsb");
  const std::string before = EngineText(shift->Definition(), true);
  EXPECT_EQ(shift->put_GridDatasetName(name.Get()), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_NO_GRID_SLOT));
  EXPECT_EQ(EngineText(shift->Definition(), true), before);
  ASSERT_EQ(shift->get_GridDatasetName(&text), S_OK);
  EXPECT_EQ(Text(text), L"");
}

TEST_F(GeoTransformationBase, EngineFailuresNameTheirCause) {
  Obj<> grid(Grid("no_such_grid_file.gsb"));
  EXPECT_EQ(grid->EngineFailure(QV_GEOGTRAN_GRID_MISSING, IID_IGridTransformation), E_FAIL);
  EXPECT_EQ(vxtest::ErrorDescription(), vxMessageText(VX_MSG_GT_GRID_MISSING) + L"no_such_grid_file.gsb");
  EXPECT_EQ(grid->EngineFailure(QV_GEOGTRAN_UNUSABLE, IID_IGridTransformation), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_ENGINE_REFUSED));
  // Load() of the grid method meets the engine's answer and stays unloaded.
  EXPECT_EQ(grid->Load(), E_FAIL);
  EXPECT_EQ(vxtest::ErrorDescription(), vxMessageText(VX_MSG_GT_GRID_MISSING) + L"no_such_grid_file.gsb");
  EXPECT_FALSE(grid->m_constantsLoaded);
  Obj<> undefined;
  EXPECT_EQ(undefined->EngineFailure(QV_GEOGTRAN_UNUSABLE, IID_ITransformation), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_UNDEFINED));
}

// ---- the caches follow the definition -------------------------------------------------------

TEST_F(GeoTransformationBase, EveryChangeOfDefinitionOrEndsDropsTheCachedCodeAndDelta) {
  ComPtr<ISpatialReference> nad27 = System(4267), wgs84 = System(4326);
  Obj<> other(ByCode(1173));
  struct Case {
    const char* name;
    std::function<HRESULT(Probe*)> change;
  };
  const Case cases[] = {
      {"put_Name", [](Probe* o) { BString n(L"Other"); return o->put_Name(n.Get()); }},
      {"Define", [](Probe* o) { BString n(L"Mine"); return o->Define(n.Get(), 5, nullptr); }},
      {"PutSpatialReferences", [&](Probe* o) { return o->PutSpatialReferences(nad27.Get(), wgs84.Get()); }},
      {"Load", [&](Probe* o) { return LoadBytes(o, Saved(other.get(), 3)); }},
      {"Deserialize", [&](Probe* o) {
         XmlElement doc(c_xml_ns_kova_92);
         EXPECT_EQ(doc.Write(other.get()), S_OK);
         return doc.Read(o);
       }},
      {"Assign", [&](Probe* o) { return o->Assign(static_cast<IClone*>(other.get())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj<> o(ByCode(1170));
    o->m_factoryCode = 999;
    o->m_primeMeridianDelta = 12.5;
    o->m_constantsLoaded = true;
    ASSERT_EQ(c.change(o.get()), S_OK);
    EXPECT_EQ(o->m_factoryCode, -1);
    EXPECT_TRUE(std::isnan(o->m_primeMeridianDelta));
    EXPECT_FALSE(o->m_constantsLoaded);
  }
}

TEST_F(GeoTransformationBase, XmlWritesTheCodeOfTheCurrentDefinitionOnly) {
  // A renamed EPSG transformation is no longer the EPSG one: its old code must not come back.
  Obj<> o(ByCode(1170));
  ASSERT_EQ(o->GetFactoryCode(), 1170);
  BString name(L"Renamed");
  ASSERT_EQ(o->put_Name(name.Get()), S_OK);
  XmlElement doc(c_xml_ns_kova_92);
  ASSERT_EQ(doc.Write(o.get()), S_OK);
  EXPECT_EQ(doc.Names(), std::vector<std::wstring>{c_xml_element_WKT});
  Obj<> back;
  ASSERT_EQ(doc.Read(back.get()), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(back->get_Name(&text), S_OK);
  EXPECT_EQ(Text(text), L"Renamed");
}

// ---- stream form ----------------------------------------------------------------------------

TEST_F(GeoTransformationBase, StreamFormOfEveryDocumentVersionIsVersionLengthText) {
  Obj<> o(ByCode(1170));
  for (int document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    const std::string text = EngineText(o->Definition(), document >= 3);
    const std::vector<uint8_t> bytes = Saved(o.get(), document);
    EXPECT_EQ(bytes, Form(1, static_cast<int32_t>(text.size()), text));
    Obj<> back;
    ASSERT_EQ(LoadBytes(back.get(), bytes), S_OK);
    EXPECT_EQ(Saved(back.get(), document), bytes);
    VARIANT_BOOL equal = VARIANT_FALSE;
    if (document >= 3) {
      EXPECT_EQ(back->IsEqual(static_cast<IClone*>(o.get()), &equal), S_OK);
      EXPECT_EQ(equal, VARIANT_TRUE);
    }
  }
  // Version 2 is read although the family writes 1.
  const std::string text = EngineText(o->Definition(), true);
  Obj<> two;
  EXPECT_EQ(LoadBytes(two.get(), Form(2, static_cast<int32_t>(text.size()), text)), S_OK);
  EXPECT_EQ(DefinitionText(two.get()), text);
}

TEST_F(GeoTransformationBase, LoadRefusalsLeaveTheObjectAsItWas) {
  Obj<> source(ByCode(1173));
  const std::string good = EngineText(source->Definition(), true);
  const int32_t n = static_cast<int32_t>(good.size());
  std::string withNul = good;
  withNul[5] = 0;
  std::vector<uint8_t> cutText = Form(1, n, good);
  cutText.pop_back();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT hr;
    unsigned short message;
  };
  const Case cases[] = {
      {"version 3", Form(3, n, good), E_FAIL, VX_MSG_GT_STREAM_VERSION},
      {"negative version", Form(-1, n, good), E_FAIL, VX_MSG_GT_STREAM_VERSION},
      {"no version", {1}, STG_E_READFAULT, VX_MSG_GT_STREAM_DAMAGED},
      {"short length", {1, 0, 5, 0}, STG_E_READFAULT, VX_MSG_GT_STREAM_DAMAGED},
      {"negative length", Form(1, -1, good), STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED},
      {"length 1024", Form(1, 1024, std::string(1024, 'x')), STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED},
      {"huge length", Form(1, 0x7FFFFFFF, good), STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED},
      {"text cut short", cutText, STG_E_READFAULT, VX_MSG_GT_STREAM_DAMAGED},
      {"NUL in the text", Form(1, n, withNul), STG_E_INVALIDHEADER, VX_MSG_GT_STREAM_DAMAGED},
      {"unreadable text", Form(1, 9, "GEOGTRAN["), E_FAIL, VX_MSG_GT_STREAM_TEXT_UNREADABLE},
      {"text that writes longer", Form(1, static_cast<int32_t>(TextWritingLonger().size()), TextWritingLonger()),
       E_FAIL, VX_MSG_GT_TEXT_TOO_LONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj<> o(ByCode(1170));
    IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
    ASSERT_EQ(o->GetGCSs(&from, &to), S_OK);
    const std::string before = DefinitionText(o.get());
    EXPECT_EQ(LoadBytes(o.get(), c.bytes), c.hr);
    EXPECT_TRUE(RecordIs(c.message)) << std::string(vxtest::ErrorDescription().begin(), vxtest::ErrorDescription().end());
    EXPECT_EQ(DefinitionText(o.get()), before);
    EXPECT_EQ(o->m_fromGCS, from);
    EXPECT_EQ(o->m_toGCS, to);
    from->Release();
    to->Release();
  }
  // A stream read to its end loads, and drops the ends made for the old definition.
  Obj<> o(ByCode(1170));
  IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
  ASSERT_EQ(o->GetGCSs(&from, &to), S_OK);
  from->Release();
  to->Release();
  ASSERT_EQ(LoadBytes(o.get(), Form(1, n, good)), S_OK);
  EXPECT_EQ(DefinitionText(o.get()), good);
  EXPECT_EQ(o->m_fromGCS, nullptr);
}

TEST_F(GeoTransformationBase, GetSizeMaxBoundsTheLongestSave) {
  qv_struct_t* longest = LongestText();
  ASSERT_NE(longest, nullptr);
  Obj<> o(longest);
  ULARGE_INTEGER size{};
  ASSERT_EQ(o->GetSizeMax(&size), S_OK);
  for (int document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    const std::vector<uint8_t> bytes = Saved(o.get(), document);
    EXPECT_LE(bytes.size(), size.QuadPart);
    if (document >= 3) {
      EXPECT_EQ(bytes.size(), size_t{2 + 4 + QV_TEXT_SIZE - 1});
    }
  }
}

// ---- XML form -------------------------------------------------------------------------------

TEST_F(GeoTransformationBase, XmlCarriesTheTextOfTheNamespaceAndTheCodeWins) {
  Obj<> o(ByCode(1170));
  for (const wchar_t* ns : {c_xml_ns_kova_90, c_xml_ns_kova_92, c_xml_ns_kova_93}) {
    XmlElement doc(ns);
    ASSERT_EQ(doc.Write(o.get()), S_OK);
    bool extended = ns == c_xml_ns_kova_93;
    EXPECT_EQ(doc.Get(c_xml_element_WKT), Wide(EngineText(o->Definition(), extended)));
    EXPECT_EQ(doc.Get(c_xml_element_WKID), L"1170");
    Obj<> back;
    ASSERT_EQ(doc.Read(back.get()), S_OK);
    EXPECT_EQ(DefinitionText(back.get()), DefinitionText(o.get()));
  }
  // Code and another text: the code's definition.
  Obj<> other(ByCode(1173));
  XmlElement doc(c_xml_ns_kova_93);
  ASSERT_EQ(doc.Write(o.get()), S_OK);
  doc.Set(c_xml_element_WKT, Wide(EngineText(other->Definition(), true)));
  Obj<> back(ByCode(1173));
  ASSERT_EQ(doc.Read(back.get()), S_OK);
  EXPECT_EQ(DefinitionText(back.get()), DefinitionText(o.get()));

  // Refusals change nothing: an unknown code, an unreadable text, a text over 1023 bytes.
  struct Refusal {
    const char* name;
    const wchar_t* element;
    std::wstring text;
    unsigned short message;
  };
  const Refusal refusals[] = {
      {"unknown code", c_xml_element_WKID, L"1", VX_MSG_GT_NOT_CREATABLE},
      {"unreadable text", c_xml_element_WKT, L"GEOGTRAN[", VX_MSG_GT_NOT_CREATABLE},
      {"long text", c_xml_element_WKT, Wide(EngineText(other->Definition(), false)) + std::wstring(1024, L' '),
       VX_MSG_GT_TEXT_TOO_LONG},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    XmlElement bad(c_xml_ns_kova_93);
    bad.Set(r.element, r.text);
    const std::string before = DefinitionText(back.get());
    EXPECT_EQ(bad.Read(back.get()), E_FAIL);
    EXPECT_TRUE(RecordIs(r.message));
    EXPECT_EQ(DefinitionText(back.get()), before);
  }
  // Neither element: nothing changes.
  XmlElement empty(c_xml_ns_kova_93);
  const std::string before = DefinitionText(back.get());
  EXPECT_EQ(empty.Read(back.get()), S_OK);
  EXPECT_EQ(DefinitionText(back.get()), before);
}

// ---- equality and assignment ----------------------------------------------------------------

TEST_F(GeoTransformationBase, IsEqualAndAssignGoThroughTheObjectsOwnStreamForm) {
  Obj<Derived> a(ByCode(1170));
  Obj<Derived> b(ByCode(1173));
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(a->IsEqual(static_cast<IClone*>(a.get()), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(a->IsEqual(static_cast<IClone*>(b.get()), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(a->saves, 3);  // its own Save each time, and once as the other of itself
  EXPECT_EQ(b->saves, 1);

  IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
  ASSERT_EQ(a->GetGCSs(&from, &to), S_OK);
  from->Release();
  to->Release();
  ASSERT_EQ(a->Assign(static_cast<IClone*>(b.get())), S_OK);
  EXPECT_EQ(a->loads, 1);
  EXPECT_EQ(DefinitionText(a.get()), DefinitionText(b.get()));
  EXPECT_EQ(a->m_fromGCS, nullptr);
  EXPECT_EQ(a->IsEqual(static_cast<IClone*>(b.get()), nullptr), S_OK);

  // Objects without a stream form: E_INVALIDARG and no record of the base's own.
  vxtest::ForeignSpatialReference foreign;
  foreign.persistable = false;
  const std::string kept = DefinitionText(a.get());
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->IsEqual(static_cast<IClone*>(&foreign), &equal), E_INVALIDARG);
  EXPECT_EQ(a->Assign(static_cast<IClone*>(&foreign)), E_INVALIDARG);
  EXPECT_EQ(vxtest::ErrorDescription(), L"");
  EXPECT_EQ(DefinitionText(a.get()), kept);
  EXPECT_EQ(a->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(a->Assign(nullptr), E_POINTER);
}

// ---- ends -----------------------------------------------------------------------------------

TEST_F(GeoTransformationBase, EndsAreMadeOnceFromTheDefinitionThroughTheThreadsCache) {
  Obj<> o(ByCode(1170));  // NAD27 to WGS 84
  IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
  ASSERT_EQ(o->GetGCSs(&from, &to), S_OK);
  ASSERT_TRUE(from && to);
  LONG code = 0;
  EXPECT_EQ(from->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4267);
  EXPECT_EQ(to->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4326);
  // The cache shares the entry with an equal system made by code.
  ComPtr<ISpatialReference> wgs84 = System(4326);
  LONG_PTR mine = 0, theirs = 0;
  to->get_SpatialReferenceImpl(&mine);
  wgs84->get_SpatialReferenceImpl(&theirs);
  EXPECT_EQ(mine, theirs);
  IGeographicCoordinateSystem *again1 = nullptr, *again2 = nullptr;
  ASSERT_EQ(o->GetGCSs(&again1, &again2), S_OK);
  EXPECT_EQ(again1, from);
  EXPECT_EQ(again2, to);
  ISpatialReference *sr1 = nullptr, *sr2 = nullptr;
  ASSERT_EQ(o->GetSpatialReferences(&sr1, &sr2), S_OK);
  EXPECT_EQ(Identity(sr1), Identity(from));
  for (IUnknown* p : {static_cast<IUnknown*>(from), static_cast<IUnknown*>(to), static_cast<IUnknown*>(again1),
                      static_cast<IUnknown*>(again2), static_cast<IUnknown*>(sr1), static_cast<IUnknown*>(sr2)})
    p->Release();
  EXPECT_EQ(o->GetGCSs(nullptr, &to), E_POINTER);
  EXPECT_EQ(o->GetSpatialReferences(&sr1, nullptr), E_POINTER);
}

TEST_F(GeoTransformationBase, PutSpatialReferencesTakesTheGeographicPartsOfProjectedEnds) {
  Obj<> o(ByCode(1170));
  ComPtr<ISpatialReference> utm27 = System(26717), utm84 = System(32617);
  ASSERT_EQ(o->PutSpatialReferences(utm27.Get(), utm84.Get()), S_OK);
  ISpatialReference *sr1 = nullptr, *sr2 = nullptr;
  ASSERT_EQ(o->GetSpatialReferences(&sr1, &sr2), S_OK);
  EXPECT_EQ(Identity(sr1), Identity(utm27.Get()));
  EXPECT_EQ(Identity(sr2), Identity(utm84.Get()));
  sr1->Release();
  sr2->Release();
  IGeographicCoordinateSystem *from = nullptr, *to = nullptr;
  ASSERT_EQ(o->GetGCSs(&from, &to), S_OK);
  ComPtr<IProjectedCoordinateSystem> pcs;
  ASSERT_EQ(pcs.QueryFrom(utm27.Get()), S_OK);
  ComPtr<IGeographicCoordinateSystem> part;
  pcs->get_GeographicCoordinateSystem(part.Address());
  EXPECT_EQ(Identity(from), Identity(part.Get()));
  from->Release();
  to->Release();
  LONG_PTR entry = 0;
  utm27->get_SpatialReferenceImpl(&entry);
  EXPECT_TRUE(qv_geogcs_eq(qv_geogtran_geogcs1(o->Definition()),
                           qv_projcs_geogcs(reinterpret_cast<QV_COORDSYS_EX*>(entry)->coordSys)));
  // The name, method and parameters stay.
  char name[QV_NAME_SIZE] = {};
  qv_geogtran_name(o->Definition(), name);
  qv_struct_t* original = ByCode(1170);
  char originalName[QV_NAME_SIZE] = {};
  qv_geogtran_name(original, originalName);
  EXPECT_STREQ(name, originalName);
  qv_struct_t *p1[QV_PARAMETER_SLOTS] = {}, *p2[QV_PARAMETER_SLOTS] = {};
  qv_geogtran_parameters(o->Definition(), p1);
  qv_geogtran_parameters(original, p2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(qv_parameter_value(p1[i]), qv_parameter_value(p2[i]));
  qv_struct_del(original);

  // Geographic ends afterwards: the projected ones are forgotten.
  ComPtr<ISpatialReference> nad27 = System(4267), wgs84 = System(4326);
  ASSERT_EQ(o->PutSpatialReferences(nad27.Get(), wgs84.Get()), S_OK);
  ASSERT_EQ(o->GetSpatialReferences(&sr1, &sr2), S_OK);
  EXPECT_EQ(Identity(sr1), Identity(nad27.Get()));
  EXPECT_EQ(Identity(sr2), Identity(wgs84.Get()));
  sr1->Release();
  sr2->Release();
}

TEST_F(GeoTransformationBase, PutSpatialReferencesRefusalsKeepDefinitionAndEnds) {
  Obj<> o(ByCode(1170));
  ComPtr<ISpatialReference> nad27 = System(4267), wgs84 = System(4326);
  ASSERT_EQ(o->PutSpatialReferences(nad27.Get(), wgs84.Get()), S_OK);
  const std::string before = DefinitionText(o.get());
  // An undefined system has no geographic definition for the engine.
  ComPtr<ISpatialReference> undefined;
  undefined.Attach(static_cast<IGeographicCoordinateSystem2*>(new GeographicCoordinateSystem(nullptr)));
  vxtest::ForeignSpatialReference foreign;
  struct Case {
    const char* name;
    ISpatialReference* from;
    ISpatialReference* to;
    HRESULT hr;
  };
  const Case cases[] = {
      {"null", nullptr, wgs84.Get(), E_POINTER},
      {"undefined", undefined.Get(), wgs84.Get(), E_FAIL},
      {"foreign", nad27.Get(), static_cast<ISpatialReference*>(&foreign), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(o->PutSpatialReferences(c.from, c.to), c.hr);
    EXPECT_EQ(DefinitionText(o.get()), before);
    ISpatialReference *sr1 = nullptr, *sr2 = nullptr;
    ASSERT_EQ(o->GetSpatialReferences(&sr1, &sr2), S_OK);
    EXPECT_EQ(Identity(sr1), Identity(nad27.Get()));
    EXPECT_EQ(Identity(sr2), Identity(wgs84.Get()));
    sr1->Release();
    sr2->Release();
  }
  EXPECT_EQ(o->PutSpatialReferences(undefined.Get(), wgs84.Get()), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_DEFINITION_REFUSED));
}

TEST_F(GeoTransformationBase, PrimeMeridianDeltaIsFromMinusToAndFollowsTheEnds) {
  const double paris = ProjPrimeMeridian("8903");
  Obj<> o(ByCode(1170));
  double delta = NAN;
  ASSERT_EQ(o->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_EQ(delta, 0);
  ComPtr<ISpatialReference> ntfParis = System(4807), wgs84 = System(4326);
  ASSERT_EQ(o->PutSpatialReferences(wgs84.Get(), ntfParis.Get()), S_OK);
  ASSERT_EQ(o->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_NEAR(delta, -paris, 1e-12);
  ASSERT_EQ(o->PutSpatialReferences(ntfParis.Get(), wgs84.Get()), S_OK);
  ASSERT_EQ(o->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_NEAR(delta, paris, 1e-12);
  EXPECT_EQ(o->get_PrimeMeridianDelta(nullptr), E_POINTER);
  // Ends made from the definition itself.
  Obj<> direct(Translation("Paris_Test", 4807, 4326));
  ASSERT_EQ(direct->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_NEAR(delta, paris, 1e-12);
  Obj<> undefined;
  EXPECT_EQ(undefined->get_PrimeMeridianDelta(&delta), E_FAIL);
}

}  // namespace

// Two systems whose names fill the engine's name buffers, each one a sound text of its own,
// give a seven-parameter transformation between them whose text no buffer holds.
TEST_F(GeoTransformationBase, ADefinitionWithoutATextIsNotSavedAsAnUndefinedOne) {
  auto longSystem = [&](char letter) {
    const std::string n(63, letter);
    const std::string text = "GEOGCS[\"" + n + "\",DATUM[\"" + n + "\",SPHEROID[\"" + n +
                             "\",6378137.0,298.257223563]],PRIMEM[\"" + n + "\",0.0],UNIT[\"" + n +
                             "\",0.0174532925199433]]";
    ComPtr<ISpatialReference> sr;
    BString wide(Wide(text).c_str());
    LONG read = 0;
    EXPECT_EQ(m_env->CreateKOVASpatialReference(wide.Get(), sr.Address(), &read), S_OK);
    return sr;
  };
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  const char* names[] = {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation", "X_Axis_Rotation",
                         "Y_Axis_Rotation",    "Z_Axis_Rotation",    "Scale_Difference"};
  for (int i = 0; i < 7; ++i) slots[i] = qv_parameter_new(names[i], 0.1234567890123456 + i);
  Obj<> o(qv_geogtran_new(std::string(63, 'T').c_str(), qv_factory_geogcs(4267), qv_factory_geogcs(4326),
                          qv_factory_method(9607), slots));
  ComPtr<ISpatialReference> from = longSystem('A'), to = longSystem('B');
  ASSERT_TRUE(from && to);
  ASSERT_EQ(o->PutSpatialReferences(from.Get(), to.Get()), S_OK);
  ASSERT_NE(o->Definition(), nullptr);
  char text[QV_TEXT_SIZE] = {};
  ASSERT_NE(qv_geogtran_to_string(o->Definition(), text), 0);

  for (int document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    auto s = vxtest::MemoryStream();
    ObStreamSetDocumentVersion(s.get(), static_cast<kovaVemoraVersion>(document));
    EXPECT_EQ(static_cast<IPersistStream*>(o.get())->Save(s.get(), TRUE), E_FAIL);
    EXPECT_TRUE(RecordIs(VX_MSG_GT_TEXT_TOO_LONG));
    EXPECT_TRUE(vxtest::Contents(s.get()).empty());
  }
  XmlElement xml(c_xml_ns_kova);
  EXPECT_EQ(xml.Write(o.get()), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_TEXT_TOO_LONG));
  EXPECT_TRUE(xml.Names().empty());

  // The copies through the stream form neither lose the definition nor call it undefined.
  Obj<> target(ByCode(1170));
  const std::string before = DefinitionText(target.get());
  EXPECT_EQ(target->Assign(static_cast<IClone*>(o.get())), E_FAIL);
  EXPECT_EQ(DefinitionText(target.get()), before);
  Obj<> undefined;
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(undefined->IsEqual(static_cast<IClone*>(o.get()), &equal)));
  EXPECT_EQ(equal, VARIANT_FALSE);

  // Nor is such a definition taken from a document: it could not be written again.
  const std::string longer = TextWritingLonger();
  ASSERT_LT(longer.size(), static_cast<size_t>(QV_TEXT_SIZE));
  qv_struct_t* read = qv_geogtran_from_string(longer.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_NE(qv_geogtran_to_string(read, text), 0);
  qv_struct_del(read);
  XmlElement document(c_xml_ns_kova);
  document.Set(c_xml_element_WKT, Wide(longer));
  EXPECT_EQ(document.Read(target.get()), E_FAIL);
  EXPECT_TRUE(RecordIs(VX_MSG_GT_TEXT_TOO_LONG));
  EXPECT_EQ(DefinitionText(target.get()), before);
}
