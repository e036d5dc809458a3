// Text, PRJ, stream and XML forms of both coordinate-system classes. Each case runs for the
// geographic and the projected class; the texts are the engine's own, made here from EPSG
// codes, and every form must come back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "obcore/obstream.h"
#include "obcore/obxml.h"
#include "qv/qv.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "support/ErrorRecord.h"
#include "support/TestStreams.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xmlobjects.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::GeographicCoordinateSystem;
using KOVA::ProjectedCoordinateSystem;
using KOVA::c_xml_element_HighPrecision;
using KOVA::c_xml_element_LeftLongitude;
using KOVA::c_xml_element_WKID;
using KOVA::c_xml_element_WKT;
using KOVA::c_xml_element_XOrigin;
using KOVA::c_xml_element_XYTolerance;
using KOVA::c_xml_element_YOrigin;
using KOVA::c_xml_element_ZScale;
using KOVA::c_xml_ns_kova_93;
using KOVA::g_SetEntryText;
using KOVA::vxMessageText;

namespace {

// Marks a longitude, grid value or tolerance as unset in the streams written here. It compares
// unequal to itself, so checks use isnan or compare raw bytes.
constexpr double kNaN = __builtin_nan("");

// What tells the classes apart in these tests.
template <class T>
struct Kind;
template <>
struct Kind<GeographicCoordinateSystem> {
  static constexpr int code = 4326;
  static constexpr int otherCode = 32633;  // a text of the other class
  // Message expected in the error record when a text or an XML document is refused.
  static constexpr unsigned short message = 299;
  // Result of a refused XML document; a refused text import returns E_INVALIDARG instead.
  static constexpr HRESULT xmlRefused = VX_E_ROTATE_UNSUPPORTED;
  // Stream version that Save writes, indexed by document version 0 to 3. Document 1 gives 4, for
  // example, while 2 and 3 both give 7.
  static constexpr short versions[4] = {3, 4, 7, 7};
  // Load is expected to refuse the version after this one, 9, with message 452. It is higher than
  // the versions saved in these tests.
  static constexpr short highest = 8;
  static constexpr bool geographic = true;
};
template <>
struct Kind<ProjectedCoordinateSystem> {
  static constexpr int code = 32633;
  static constexpr int otherCode = 4326;
  static constexpr unsigned short message = 300;
  static constexpr HRESULT xmlRefused = VX_E_TRANSFORM_UNSUPPORTED;
  // Indexed like the geographic table, with each entry one lower.
  static constexpr short versions[4] = {2, 3, 6, 6};
  static constexpr short highest = 7;
  static constexpr bool geographic = false;
};

// The engine's text of an EPSG system, plain (flag -1) or extended, with an optional vertical
// system by code.
std::string EngineText(int code, int flag = -1, int verticalCode = 0) {
  // The returned text holds no engine object, so what is created here is deleted before returning.
  // With a vertical system the pair is deleted and cs is not deleted separately; the other two
  // branches delete cs itself.
  qv_struct_t* cs = qv_factory(code);
  EXPECT_NE(cs, nullptr) << code;
  char text[QV_TEXT_SIZE] = {};
  if (verticalCode) {
    qv_struct_t* pair = qv_hvcoordsys_new(cs, qv_factory_vertcs(verticalCode));
    EXPECT_NE(pair, nullptr);
    EXPECT_EQ(flag < 0 ? qv_hvcoordsys_to_string(pair, text) : qv_hvcoordsys_to_string_ext(pair, flag, text), 0);
    qv_hvcoordsys_del(pair);
  } else if (qv_geogcs_p(cs)) {
    EXPECT_EQ(flag < 0 ? qv_geogcs_to_string(cs, text) : qv_geogcs_to_string_ext(cs, flag, text), 0);
    qv_struct_del(cs);
  } else {
    EXPECT_EQ(flag < 0 ? qv_projcs_to_string(cs, text) : qv_projcs_to_string_ext(cs, flag, text), 0);
    qv_struct_del(cs);
  }
  return text;
}

// Widens char by char without decoding, which is right for ASCII alone. The engine texts used here
// have to stay within that.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Owns one BSTR. The pointer is public so that &b can be passed as an out parameter; use a fresh
// object for that, because the callee overwrites b without freeing what it held. Lengths come from
// SysStringLen, so an embedded zero does not cut the text.
struct Bstr {
  BSTR b = nullptr;
  Bstr() = default;
  explicit Bstr(const std::wstring& s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  std::wstring str() const { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
};

// One object without an outer unknown, released at the end of the scope.
template <class T>
class Obj {
 public:
  Obj() : m_p(new T(nullptr)) {}
  // Drops the reference the object was created with, so a test must not release the object itself.
  ~Obj() { static_cast<IClone*>(m_p)->Release(); }
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  IPersistStream* persist() const { return static_cast<ISRPersistStream*>(m_p); }

 private:
  T* m_p;
};

// Passes the byte count on even when the import fails; read may be null for callers that do not
// need it.
template <class T>
HRESULT Import(const Obj<T>& o, const std::wstring& text, LONG* read = nullptr) {
  Bstr b(text);
  LONG bytes = 0;
  HRESULT hr = o->ImportFromKOVASpatialReference(b.b, &bytes);
  if (read) *read = bytes;
  return hr;
}

// Form 0 is the plain text, 1 the extended text and 2 the PRJ text. The reported size counts the
// terminator and 4 bytes per character: a text of 10 characters gives (10 + 1) * 4 = 44.
template <class T>
std::wstring Exported(const Obj<T>& o, int form) {
  Bstr text;
  LONG bytes = 0;
  HRESULT hr = form == 0   ? o->ExportToKOVASpatialReference(&text.b, &bytes)
               : form == 1 ? o->ExportToKOVASpatialReference2(&text.b, &bytes)
                           : o->ExportSpatialReferenceToPRJ(&text.b, &bytes);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(static_cast<size_t>(bytes), (text.str().size() + 1) * 4);
  return text.str();
}

// The document version is set on the stream before Save, because the object picks its own stream
// version from it.
std::vector<uint8_t> Saved(IPersistStream* o, int document) {
  auto s = vxtest::MemoryStream();
  EXPECT_EQ(ObStreamSetDocumentVersion(s.get(), static_cast<kovaVemoraVersion>(document)), S_OK);
  EXPECT_EQ(o->Save(s.get(), TRUE), S_OK);
  return vxtest::Contents(s.get());
}

HRESULT LoadBytes(IPersistStream* o, const std::vector<uint8_t>& bytes) {
  auto s = vxtest::MemoryStream(bytes);
  return o->Load(s.get());
}

// Everything the object states: its stream form at the current version and its texts.
template <class T>
std::vector<uint8_t> State(const Obj<T>& o) {
  std::vector<uint8_t> all = Saved(o.persist(), 3);
  // The plain and extended texts are added to the stream bytes, so a change that shows in just one
  // form is still noticed.
  for (int form = 0; form < 2; ++form) {
    std::wstring text = Exported(o, form);
    all.insert(all.end(), reinterpret_cast<const uint8_t*>(text.data()),
               reinterpret_cast<const uint8_t*>(text.data() + text.size()));
  }
  all.push_back(o->m_vcs ? 1 : 0);
  return all;
}

// Callers clear the thread's record with SetErrorInfo(0, nullptr) before the call under test.
// Otherwise a message left by an earlier case could make this pass.
bool RecordIs(unsigned short message) { return vxtest::ErrorDescription() == vxMessageText(message); }

// An environment of the test's own as the thread's, whose cache the objects commit to.
class WithEnvironment : public OwnEnvironmentTest {};

template <class T>
class CoordSysForms : public WithEnvironment {};
using Classes = ::testing::Types<GeographicCoordinateSystem, ProjectedCoordinateSystem>;
TYPED_TEST_SUITE(CoordSysForms, Classes);

// ---- text and PRJ forms ------------------------------------------------------------------

TYPED_TEST(CoordSysForms, TextFormsRoundTripAndCountBytes) {
  using K = Kind<TypeParam>;
  const std::string plain = EngineText(K::code);
  const std::string extended = EngineText(K::code, 1);
  ASSERT_FALSE(plain.empty());
  // Either text is read; every export writes what the engine writes of the definition.
  for (const std::string& input : {plain, extended}) {
    Obj<TypeParam> o;
    LONG read = 0;
    ASSERT_EQ(Import(o, Wide(input), &read), S_OK) << input;
    EXPECT_EQ(read, static_cast<LONG>((input.size() + 1) * 4));
    EXPECT_EQ(Exported(o, 0), Wide(plain));
    // The extended text adds the authority records the definition carries, and settles the
    // factory code an import leaves to be looked up.
    EXPECT_EQ(Exported(o, 1), Wide(input));
    // The check has to follow the extended export above, which settles the code. It is limited to
    // the extended input, the one that carries the authority records.
    if (input == extended) {
      EXPECT_EQ(o->m_entry->factoryCode, K::code);
    }
    // The filler shows that the export writes its own terminator: without one, the string built
    // from the buffer would run on into '#' characters. 1024 characters of 4 bytes are the 4096
    // bytes that get_KOVASpatialReferenceSize reports.
    std::vector<wchar_t> buffer(1024, L'#');
    LONG written = 0;
    ASSERT_EQ(o->ExportToKOVASpatialReference(buffer.data(), &written), S_OK);
    EXPECT_EQ(std::wstring(buffer.data()), Wide(plain));
    EXPECT_EQ(written, static_cast<LONG>((plain.size() + 1) * 4));
  }
}

TYPED_TEST(CoordSysForms, RefusedTextsLeaveTheObjectAsItWas) {
  using K = Kind<TypeParam>;
  // Includes a vertical system, so that a refused import can be seen to keep that part as well as
  // the definition.
  const std::string good = EngineText(K::code, -1, 5703);
  std::string overLong = good;
  // Inserted right after the first quote, so the text stays well formed and fails for its length
  // alone: the name by itself exceeds 1024 characters.
  overLong.insert(overLong.find('"') + 1, std::string(1100, 'x'));  // a name no buffer holds
  const std::wstring badUnit = std::wstring(L"GEOGCS[\"a") + wchar_t(0xD800) + L"\"]";
  // The last case is a complete, valid text with extra characters behind it, so the import must
  // check that the whole input was used.
  const std::wstring cases[] = {Wide(EngineText(K::otherCode)), L"", L"GEOGCS[", L"not a text", Wide(overLong),
                                badUnit, Wide(good) + L"trailing"};
  for (const std::wstring& text : cases) {
    Obj<TypeParam> o;
    ASSERT_EQ(Import(o, Wide(good)), S_OK);
    // Kept for comparing addresses, without a reference of its own. The same address afterwards
    // means the vertical system was left in place, not rebuilt as an equal one.
    IVerticalCoordinateSystem* vcs = o->m_vcs;
    ASSERT_NE(vcs, nullptr);
    std::vector<uint8_t> before = State(o);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Import(o, text), E_INVALIDARG) << text.size();
    EXPECT_TRUE(RecordIs(K::message));
    EXPECT_EQ(o->m_vcs, vcs);
    EXPECT_EQ(State(o), before);
  }
}

TYPED_TEST(CoordSysForms, VerticalPartComesAndGoesWithTheText) {
  using K = Kind<TypeParam>;
  const std::string pair = EngineText(K::code, -1, 5703);
  Obj<TypeParam> o;
  ASSERT_EQ(Import(o, Wide(pair)), S_OK);
  ASSERT_NE(o->m_vcs, nullptr);
  EXPECT_EQ(Exported(o, 0), Wide(pair));
  EXPECT_EQ(Exported(o, 1), Wide(pair));
  EXPECT_NE(Exported(o, 2).find(L"VERTCS["), std::wstring::npos);
  // A text without a vertical part must remove the one from the previous import, not leave it
  // beside the new definition.
  ASSERT_EQ(Import(o, Wide(EngineText(K::code))), S_OK);
  EXPECT_EQ(o->m_vcs, nullptr);
  EXPECT_EQ(Exported(o, 0), Wide(EngineText(K::code)));
}

TYPED_TEST(CoordSysForms, PrjTextRoundTripsAndAnUndefinedObjectHasNone) {
  using K = Kind<TypeParam>;
  qv_struct_t* cs = qv_factory(K::code);
  char prj[QV_TEXT_SIZE] = {};
  int status = -1;
  ASSERT_EQ(qv_coordsys_to_prjstring(cs, 0, prj, &status), 0);
  qv_struct_del(cs);
  Obj<TypeParam> o;
  Bstr text(Wide(prj));
  LONG read = 0;
  ASSERT_EQ(o->ImportSpatialReferenceFromPRJ(text.b, &read), S_OK);
  EXPECT_EQ(read, static_cast<LONG>((std::strlen(prj) + 1) * 4));
  EXPECT_EQ(Exported(o, 2), Wide(prj));
  // Sized to the 8192 bytes that get_PRJSpatialReferenceSize reports: 2048 characters of 4 bytes.
  std::vector<wchar_t> buffer(2048, L'#');
  LONG written = 0;
  ASSERT_EQ(o->ExportSpatialReferenceToPRJ(buffer.data(), &written), S_OK);
  EXPECT_EQ(std::wstring(buffer.data()), Wide(prj));

  // Nothing was imported, so there is no definition to write. The export must fail with message
  // 211 and leave the out pointer null.
  Obj<TypeParam> undefined;
  Bstr out;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(undefined->ExportSpatialReferenceToPRJ(&out.b, &written), VX_E_DEFINE_REFUSED);
  EXPECT_TRUE(RecordIs(211));
  EXPECT_EQ(out.b, nullptr);
}

TYPED_TEST(CoordSysForms, SizesAndMissingPointers) {
  Obj<TypeParam> o;
  LONG size = 0;
  EXPECT_EQ(o->get_KOVASpatialReferenceSize(&size), S_OK);
  EXPECT_EQ(size, 4096);
  EXPECT_EQ(o->get_PRJSpatialReferenceSize(&size), S_OK);
  EXPECT_EQ(size, 8192);
  EXPECT_EQ(o->GetPrecisionSizeMax(&size), S_OK);
  // Seven doubles of 8 bytes, the block that SavePrecision writes.
  EXPECT_EQ(size, 56);
  LONG bytes = 0;
  // The casts choose between the BSTR* and wchar_t* overloads, which a bare nullptr would leave
  // ambiguous. ExportToKOVASpatialReference2 is called without one.
  EXPECT_EQ(o->ExportToKOVASpatialReference(static_cast<BSTR*>(nullptr), &bytes), E_POINTER);
  EXPECT_EQ(o->ExportToKOVASpatialReference2(nullptr, &bytes), E_POINTER);
  EXPECT_EQ(o->ExportSpatialReferenceToPRJ(static_cast<BSTR*>(nullptr), &bytes), E_POINTER);
  EXPECT_EQ(o->ExportToKOVASpatialReference(static_cast<wchar_t*>(nullptr), &bytes), E_POINTER);
  EXPECT_EQ(o->ExportSpatialReferenceToPRJ(static_cast<wchar_t*>(nullptr), &bytes), E_POINTER);
  Bstr ns;
  ASSERT_EQ(o->get_MinNamespaceSupported(&ns.b), S_OK);
  EXPECT_EQ(ns.str(), c_xml_ns_kova_90);
}

// ---- stream form -------------------------------------------------------------------------

// An object with a definition, a vertical system and descriptive texts.
template <class T>
void Populate(const Obj<T>& o) {
  // A failed ASSERT in this helper returns from the helper, not from the test that called it. The
  // alias contains a character beyond ASCII, so a lossy text form would show up in the comparison.
  ASSERT_EQ(Import(o, Wide(EngineText(Kind<T>::code, -1, 5703))), S_OK);
  ASSERT_TRUE(g_SetEntryText(o->m_entry->alias, L"alias \u00e9"));
  ASSERT_TRUE(g_SetEntryText(o->m_entry->remarks, L"remarks"));
}

TYPED_TEST(CoordSysForms, StreamRoundTripsForEveryDocumentVersion) {
  using K = Kind<TypeParam>;
  for (int document = 0; document <= 3; ++document) {
    Obj<TypeParam> o;
    Populate(o);
    std::vector<uint8_t> bytes = Saved(o.persist(), document);
    ASSERT_GE(bytes.size(), 2u);
    short version = 0;
    // The version is the first field of the stream and two bytes wide.
    std::memcpy(&version, bytes.data(), 2);
    EXPECT_EQ(version, K::versions[document]);
    ULARGE_INTEGER bound{};
    ASSERT_EQ(o.persist()->GetSizeMax(&bound), S_OK);
    // GetSizeMax promises an upper bound, not the exact size, so a larger value is fine.
    EXPECT_GE(bound.QuadPart, bytes.size());

    Obj<TypeParam> back;
    ASSERT_EQ(LoadBytes(back.persist(), bytes), S_OK) << document;
    std::vector<uint8_t> again = Saved(back.persist(), document);
    EXPECT_EQ(again, bytes) << document;
    // Runs quietly when the streams match. Otherwise it names the offset of the first difference,
    // which is easier to trace to a field than two byte dumps.
    for (size_t i = 0; i < std::min(again.size(), bytes.size()); ++i)
      if (again[i] != bytes[i]) {
        ADD_FAILURE() << "first difference at " << i << " of " << bytes.size();
        break;
      }
    // The pair text carries the vertical system from document version 2 on.
    EXPECT_EQ(back->m_vcs != nullptr, document >= 2) << document;
    // The alias must survive in each document version, including the older ones that lose the
    // vertical system.
    Bstr alias;
    ASSERT_EQ(back->get_Alias(&alias.b), S_OK);
    EXPECT_EQ(alias.str(), L"alias \u00e9");
  }
}

TYPED_TEST(CoordSysForms, SizeBoundCoversLongTexts) {
  Obj<TypeParam> o;
  Populate(o);
  // Characters take 4 bytes in the stream, so this text alone needs 20000 bytes. A bound built
  // from fixed buffer sizes would be too small.
  ASSERT_TRUE(g_SetEntryText(o->m_entry->usage, std::wstring(5000, L'u').c_str()));
  std::vector<uint8_t> bytes = Saved(o.persist(), 3);
  ULARGE_INTEGER bound{};
  ASSERT_EQ(o.persist()->GetSizeMax(&bound), S_OK);
  EXPECT_GE(bound.QuadPart, bytes.size());
  Obj<TypeParam> back;
  ASSERT_EQ(LoadBytes(back.persist(), bytes), S_OK);
  EXPECT_EQ(Saved(back.persist(), 3), bytes);
}

// Offsets in a saved stream: version 0, length 2, text 6, first text record 6 + n.
TYPED_TEST(CoordSysForms, DamagedStreamsAreRefusedAndChangeNothing) {
  using K = Kind<TypeParam>;
  Obj<TypeParam> source;
  Populate(source);
  const std::vector<uint8_t> good = Saved(source.persist(), 3);
  uint32_t n = 0;
  // The text length decides where the records start: with n = 300, for example, the first one is
  // at offset 306.
  std::memcpy(&n, good.data() + 2, 4);
  const size_t record = 6 + n;
  // Copies the good stream and overwrites sizeof value bytes at the offset. The type of the
  // argument therefore has to match the field: short for the version, a 32-bit integer for lengths
  // and characters.
  auto with = [&](size_t at, auto value) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &value, sizeof value);
    return b;
  };
  // A message of 0 means that the load must fail but its error text is not checked.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    unsigned short message;
  };
  std::vector<Case> cases = {
      {"version above the highest", with(0, short(K::highest + 1)), 452},
      {"negative version", with(0, short(-1)), 452},
      {"text length 1024", with(2, uint32_t(1024)), 60200},
      {"text length past the text", with(2, uint32_t(1000)), 0},
      {"negative record", with(record, int32_t(-4)), 60200},
      {"record not of whole characters", with(record, int32_t(6)), 60200},
      {"huge record", with(record, int32_t(0x7FFFFFFC)), 60200},
      {"character that is no scalar", with(record + 4, int32_t(0xD800)), 60200},
  };
  std::vector<uint8_t> unreadable = good;
  // Offset 6 is the first character of the definition text. The lengths stay right, so the stream
  // is well framed and the failure comes from reading the text; the two classes report it
  // differently.
  unreadable[6] = '!';
  cases.push_back({"text the engine does not read", unreadable, K::geographic ? 459 : 60200});
  // Tries each shorter prefix, from the empty stream to one that lacks just the last byte, so a
  // cut inside any field is covered.
  for (size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), 0});

  // One object goes through the whole list of cases. It has no vertical system while the damaged
  // streams describe one, so a load that stores its parts before it has read everything would
  // change the state.
  Obj<TypeParam> o;
  ASSERT_EQ(Import(o, Wide(EngineText(K::code))), S_OK);
  const std::vector<uint8_t> before = State(o);
  for (const Case& c : cases) {
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(FAILED(LoadBytes(o.persist(), c.bytes))) << c.what << " " << c.bytes.size();
    if (c.message) {
      EXPECT_TRUE(RecordIs(c.message)) << c.what;
    }
    EXPECT_EQ(State(o), before) << c.what << " " << c.bytes.size();
  }
}

// A stream of the given version with the given precision block and tolerances, written here.
struct StreamBytes {
  std::vector<uint8_t> b;
  // Appends the raw bytes of the value, so the static type of the argument sets the width of the
  // field. Callers cast where it matters: short{0} would add two bytes and int32_t{0} adds four.
  template <class V>
  StreamBytes& put(V v) {
    uint8_t raw[sizeof(V)];
    std::memcpy(raw, &v, sizeof(V));
    b.insert(b.end(), raw, raw + sizeof(V));
    return *this;
  }
};

// Follows the layout of the newest version saved here, whatever version is passed, so callers pass
// versions[3] or the same number. The fields besides the text add up to 2 + 4 + 16 + 1 + 2 + 56 +
// 24 = 105 bytes; the two longitudes of the geographic class make it 121.
template <class T>
std::vector<uint8_t> HandMade(short version, const std::string& text, short high, const double grid[7],
                              const double tolerances[3], double left = kNaN) {
  StreamBytes s;
  s.put(version).put(static_cast<uint32_t>(text.size()));
  for (char c : text) s.put(c);
  // Four text records of length 0, that is, no descriptive texts.
  for (int i = 0; i < 4; ++i) s.put(int32_t{0});
  s.put(uint8_t{0});
  // The projected stream has no longitudes. The right edge follows from the left: -180 gives 180,
  // while NaN and infinity stay what they are.
  if (Kind<T>::geographic) s.put(left).put(left + 360.0);
  s.put(high);
  for (int i = 0; i < 7; ++i) s.put(grid[i]);
  for (int i = 0; i < 3; ++i) s.put(tolerances[i]);
  return s.b;
}

TYPED_TEST(CoordSysForms, PrecisionBlocksKeepTheirGridsAndWidths) {
  using K = Kind<TypeParam>;
  // Two origins with their shared units, then two pairs of origin and units. The tolerances below
  // are in the order XY, Z, M.
  const double grid[7] = {-400, -400, 1e9, -100000, 10000, -100000, 10000};
  const double tolerances[3] = {2e-9, 0.001, 0.002};
  const std::string text = EngineText(K::code, -1, 5703);
  for (short high : {short(0), short(1)}) {
    Obj<TypeParam> o;
    std::vector<uint8_t> bytes = HandMade<TypeParam>(K::versions[3], text, high, grid, tolerances, -180.0);
    ASSERT_EQ(LoadBytes(o.persist(), bytes), S_OK);
    // Byte equality covers the precision flag, the grid values and the tolerances at once.
    EXPECT_EQ(Saved(o.persist(), 3), bytes);
    // The short block is written for the precision alone; it cannot hold a 64-bit grid.
    auto s = vxtest::MemoryStream();
    ASSERT_EQ(o->SavePrecision(s.get(), 0), S_OK);
    std::vector<uint8_t> block = vxtest::Contents(s.get());
    ASSERT_EQ(block.size(), 56u);
    double values[7];
    std::memcpy(values, block.data(), 56);
    for (int i = 0; i < 7; ++i) {
      // With the high flag set the block comes out as seven NaNs, not as rounded values, so a
      // reader finds no grid instead of a wrong one.
      if (high)
        EXPECT_TRUE(std::isnan(values[i])) << i;
      else
        EXPECT_EQ(values[i], grid[i]) << i;
    }
    Obj<TypeParam> other;
    ASSERT_EQ(other->LoadPrecision(s.get()), S_OK);
    // Loading the NaN block succeeds and leaves the object without a grid; the block of the low
    // case restores one.
    EXPECT_EQ(other->m_precision.Pair().reference != nullptr, high == 0);
  }
  // A grid the shape library refuses (units not positive) is a damaged stream.
  const double bad[7] = {0, 0, -1, kNaN, kNaN, kNaN, kNaN};
  Obj<TypeParam> o;
  EXPECT_TRUE(FAILED(LoadBytes(o.persist(), HandMade<TypeParam>(K::versions[3], text, 0, bad, tolerances))));
  // The definition text in that stream was valid and comes before the grid. It must still not be
  // kept once the grid is refused.
  EXPECT_EQ(o->m_entry->coordSys, nullptr);
}

using GeographicCoordinateSystemForms = WithEnvironment;

TYPED_TEST(CoordSysForms, ImportDropsTheGridsAndKeepsTheTolerances) {
  using K = Kind<TypeParam>;
  const double grid[7] = {-400, -400, 1e9, -100000, 10000, -100000, 10000};
  const double tolerances[3] = {2e-9, 0.001, 0.002};
  Obj<TypeParam> o;
  ASSERT_EQ(LoadBytes(o.persist(), HandMade<TypeParam>(K::versions[3], EngineText(K::code), 0, grid, tolerances)),
            S_OK);
  // The new text names the same system with a vertical part added. Even so the grid goes, while
  // the tolerances stay as loaded.
  ASSERT_EQ(Import(o, Wide(EngineText(K::code, -1, 5703))), S_OK);
  EXPECT_EQ(o->m_precision.Pair().reference, nullptr);
  EXPECT_EQ(o->m_precision.Pair().flags & 0x07, 0);
  EXPECT_EQ(o->m_precision.XYTolerance(), tolerances[0]);
  EXPECT_EQ(o->m_precision.ZTolerance(), tolerances[1]);
  EXPECT_EQ(o->m_precision.MTolerance(), tolerances[2]);
}

TEST_F(GeographicCoordinateSystemForms, StreamWindowAndOwner) {
  const double none[7] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const double tolerances[3] = {kNaN, kNaN, kNaN};
  const std::string text = EngineText(4326);
  // An unset window is derived anew; a set one is kept as stored.
  for (double left : {kNaN, -90.0}) {
    Obj<GeographicCoordinateSystem> o;
    ASSERT_EQ(LoadBytes(o.persist(), HandMade<GeographicCoordinateSystem>(7, text, 0, none, tolerances, left)), S_OK);
    double value = 0;
    ASSERT_EQ(o->get_LeftLongitude(VARIANT_TRUE, &value), S_OK);
    // NaN in the stream yields the derived edge of -180, whereas the stored -90 comes back
    // unchanged.
    EXPECT_EQ(value, std::isnan(left) ? -180.0 : left);
  }
  // Infinite longitudes are no window.
  Obj<GeographicCoordinateSystem> o;
  // Adding 360 to minus infinity leaves it infinite, so both edges in this stream are infinite.
  EXPECT_TRUE(FAILED(LoadBytes(
      o.persist(), HandMade<GeographicCoordinateSystem>(7, text, 0, none, tolerances, -HUGE_VAL))));

  // The geographic part of a projected system is not loaded on its own.
  Obj<GeographicCoordinateSystem> part;
  // A non-null owner is what marks the object as part of a projected system. It is set back to
  // null before the object is released at the end of the scope.
  part->SetOwner(reinterpret_cast<ProjectedCoordinateSystem*>(part.get()));
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(LoadBytes(part.persist(), HandMade<GeographicCoordinateSystem>(7, text, 0, none, tolerances)), E_FAIL);
  EXPECT_TRUE(RecordIs(458));
  part->SetOwner(nullptr);
}

// ---- XML form ----------------------------------------------------------------------------

// One element of a document: written by Serialize, then read back by Deserialize.
class XmlElement {
 public:
  // The namespace sits in the shared context, so writing and reading through one XmlElement use
  // the same one.
  explicit XmlElement(const wchar_t* ns) : m_context(std::make_shared<KOVA::vxxml::DataContext>()) {
    m_context->documentNamespace = ns;
  }
  template <class T>
  HRESULT Write(T* o) {
    // The data object is reference counted, hence Release and not delete. It points at m_element,
    // so the children it fills stay available to Text, Names and a later Read.
    auto* data = new KOVA::vxxml::XMLSerializeData(m_context, &m_element, true, 0);
    HRESULT hr = o->Serialize(data);
    data->Release();
    return hr;
  }
  template <class T>
  HRESULT Read(T* o) {
    auto* data = new KOVA::vxxml::XMLSerializeData(m_context, &m_element, false, 0);
    HRESULT hr = o->Deserialize(data);
    data->Release();
    return hr;
  }
  // Joins the direct children in order as "name=text;". Two documents compare equal when names,
  // texts and order agree.
  std::wstring Text() const {
    std::wstring all;
    for (const auto& c : m_element.children) all += c->name + L"=" + c->text + L";";
    return all;
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& c : m_element.children) names.push_back(c->name);
    return names;
  }
  // Replaces the text of the first child with that name, or appends a new child if there is none.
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
  void Remove(const wchar_t* name) {
    auto& v = m_element.children;
    for (auto it = v.begin(); it != v.end(); ++it)
      if ((*it)->name == name) {
        // Erasing invalidates the iterator, so the loop must end here. A name that is not present
        // changes nothing.
        v.erase(it);
        return;
      }
  }

 private:
  std::shared_ptr<KOVA::vxxml::DataContext> m_context;
  KOVA::vxxml::DataElement m_element;
};

const wchar_t* const c_namespaces[] = {c_xml_ns_kova_90, c_xml_ns_kova_92, c_xml_ns_kova_93};

// The XML form sets its grids through the precision model; a build whose model still answers
// E_NOTIMPL cannot run these cases.
template <class T>
bool PrecisionModelBuilt() {
  Obj<T> o;
  return o->put_IsHighPrecision(VARIANT_FALSE) != E_NOTIMPL;
}
// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would not end the test.
#define VX_NEEDS_PRECISION_MODEL(T) \
  if (!PrecisionModelBuilt<T>()) GTEST_SKIP() << "the precision model is not built yet"

// A system from the extended text, whose code the engine knows, with grids and a tolerance.
template <class T>
void PopulateGrid(const Obj<T>& o) {
  // Sets grids for XY and Z and none for M, which the tolerance test relies on.
  ASSERT_EQ(Import(o, Wide(EngineText(Kind<T>::code, 1, 5703))), S_OK);
  ASSERT_EQ(o->put_IsHighPrecision(VARIANT_FALSE), S_OK);
  ASSERT_EQ(o->SetFalseOriginAndUnits(-400, -400, 1e6), S_OK);
  ASSERT_EQ(o->SetZFalseOriginAndUnits(-100000, 1000), S_OK);
  ASSERT_EQ(o->put_XYTolerance(0.001), S_OK);
}

TYPED_TEST(CoordSysForms, XmlRoundTripsInEveryNamespace) {
  VX_NEEDS_PRECISION_MODEL(TypeParam);
  for (const wchar_t* ns : c_namespaces) {
    Obj<TypeParam> o;
    PopulateGrid(o);
    XmlElement first(ns);
    ASSERT_EQ(first.Write(o.get()), S_OK);
    Obj<TypeParam> back;
    ASSERT_EQ(first.Read(back.get()), S_OK) << first.Text();
    XmlElement second(ns);
    ASSERT_EQ(second.Write(back.get()), S_OK);
    EXPECT_EQ(second.Text(), first.Text());
    // Compares pointers, not texts. That works because ns comes from c_namespaces, which holds
    // these same constants.
    bool ns90 = ns == c_xml_ns_kova_90;
    bool current = ns == c_xml_ns_kova_93;
    // The vertical system travels in the pair text after the oldest namespace.
    EXPECT_EQ(back->m_vcs != nullptr, !ns90) << first.Text();
    std::vector<std::wstring> names = first.Names();
    auto has = [&](const wchar_t* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has(c_xml_element_XOrigin) && has(c_xml_element_ZScale));
    // The oldest namespace still has the grid elements checked above, but no tolerance, precision
    // flag or longitude window.
    EXPECT_EQ(has(c_xml_element_XYTolerance), !ns90);
    EXPECT_EQ(has(c_xml_element_HighPrecision), !ns90);
    EXPECT_EQ(has(c_xml_element_WKID), current);
    EXPECT_EQ(has(c_xml_element_LeftLongitude), !ns90 && Kind<TypeParam>::geographic);
  }
}

// Whatever tolerance the setters take is written, and what is written reads back: zero,
// negative and infinite ones as well as an unset one.
TYPED_TEST(CoordSysForms, EveryToleranceTheSettersTakeRoundTrips) {
  VX_NEEDS_PRECISION_MODEL(TypeParam);
  const double values[] = {0.0, -1.0, HUGE_VAL, -HUGE_VAL, kNaN};
  for (double t : values) {
    SCOPED_TRACE(t);
    Obj<TypeParam> o;
    PopulateGrid(o);
    ASSERT_EQ(o->put_XYTolerance(t), S_OK);
    ASSERT_EQ(o->put_MTolerance(t), S_OK);
    // The stream comparison is done on bytes, so the NaN case needs no special treatment here,
    // unlike the value check at the end.
    const std::vector<uint8_t> bytes = Saved(o.persist(), 3);
    Obj<TypeParam> back;
    ASSERT_EQ(LoadBytes(back.persist(), bytes), S_OK);
    EXPECT_EQ(Saved(back.persist(), 3), bytes);

    // The M tolerance, whose dimension has no grid here, is kept as read.
    XmlElement xml(c_xml_ns_kova_93);
    ASSERT_EQ(xml.Write(o.get()), S_OK);
    Obj<TypeParam> read;
    ASSERT_EQ(xml.Read(read.get()), S_OK);
    double m = 0;
    read->get_MTolerance(&m);
    EXPECT_TRUE(std::isnan(t) ? std::isnan(m) : m == t) << m;
  }
}

TYPED_TEST(CoordSysForms, XmlRefusalsChangeNothing) {
  VX_NEEDS_PRECISION_MODEL(TypeParam);
  using K = Kind<TypeParam>;
  struct Case {
    const char* what;
    const wchar_t* element;
    std::wstring text;  // empty: the element is removed
  };
  const Case cases[] = {
      {"unreadable text", c_xml_element_WKT, L"GEOGCS[broken"},
      {"text of the other class", c_xml_element_WKT, Wide(EngineText(K::otherCode))},
      {"code without definition", c_xml_element_WKID, L"999999"},
      {"code of the other class", c_xml_element_WKID, std::to_wstring(K::otherCode)},
  };
  for (const Case& c : cases) {
    Obj<TypeParam> source;
    PopulateGrid(source);
    XmlElement doc(c_xml_ns_kova_93);
    ASSERT_EQ(doc.Write(source.get()), S_OK);
    doc.Set(c.element, c.text);
    // A code takes precedence over the text, so it has to go; otherwise the altered text would not
    // decide the result.
    if (std::wstring(c.element) == c_xml_element_WKT) doc.Remove(c_xml_element_WKID);
    Obj<TypeParam> o;
    // The target starts without a vertical system or grid and the document carries both, so a
    // partly applied document would show in State.
    ASSERT_EQ(Import(o, Wide(EngineText(K::code))), S_OK);
    const std::vector<uint8_t> before = State(o);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(doc.Read(o.get()), K::xmlRefused) << c.what;
    EXPECT_TRUE(RecordIs(K::message)) << c.what;
    EXPECT_EQ(State(o), before) << c.what;
  }
}

TYPED_TEST(CoordSysForms, XmlCodeWinsOverTextAndGridNeedsAllThree) {
  VX_NEEDS_PRECISION_MODEL(TypeParam);
  using K = Kind<TypeParam>;
  Obj<TypeParam> source;
  PopulateGrid(source);
  XmlElement doc(c_xml_ns_kova_93);
  ASSERT_EQ(doc.Write(source.get()), S_OK);
  // Names another system of the same class. The text would be accepted by itself, so the export
  // below shows which of the two was used.
  doc.Set(c_xml_element_WKT, Wide(EngineText(K::geographic ? 4267 : 32632)));
  // X origin and scale remain in the document. An incomplete grid is not an error: the read
  // succeeds and the object ends up without XY precision.
  doc.Remove(c_xml_element_YOrigin);
  Obj<TypeParam> o;
  ASSERT_EQ(doc.Read(o.get()), S_OK);
  EXPECT_EQ(Exported(o, 0), Wide(EngineText(K::code)));
  VARIANT_BOOL has = VARIANT_TRUE;
  o->HasXYPrecision(&has);
  EXPECT_EQ(has, VARIANT_FALSE);
}

}  // namespace
