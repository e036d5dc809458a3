// What every component shares: text form, stream form per document version, copies, and the
// refusal of hostile texts, streams and foreign objects.
#include <gtest/gtest.h>

#include "ComponentTestUtil.h"
#include "framework/ResultCodes.h"
#include "vexa/clsid.h"

using KOVA::AngularUnit;
using KOVA::ComPtr;
using KOVA::Datum;
using KOVA::IKOVAComponentImpl;
using KOVA::LinearUnit;
using KOVA::Parameter;
using KOVA::PrimeMeridian;
using KOVA::Projection;
using KOVA::Spheroid;
using KOVA::VerticalCoordinateSystem;
using KOVA::VerticalDatum;

using namespace vxtest::spatialref;

namespace {

// The arguments are taken by value, so nullptr arrives as std::nullptr_t and still converts to
// whatever pointer type the constructor wants. A literal 0 is deduced as int and fits only a
// numeric parameter, so a null handle must be written as nullptr.
template <class T, class... A>
ComPtr<IUnknown> Make(A... args) {
  // Own takes over the construction reference, so the returned pointer is the sole owner.
  return Own<IUnknown>(new T(args...));
}

// One row of the table that drives the suite. The rows hold plain pointers and flags, so copying
// one makes no component.
struct ClassCase {
  const char* name;
  // Captureless lambdas convert to these function pointers. Each call makes a new object, so a
  // test may change what it gets without touching the next test.
  ComPtr<IUnknown> (*undefined)();
  ComPtr<IUnknown> (*fromCode)();
  const CLSID* clsid;
  // Source string expected in the error record; the quotation marks are part of it.
  const wchar_t* progID;
  LONG code;
  bool vertical;      // not writable into documents of versions 0 and 1
  HRESULT badImport;  // answer to a text that is no definition of the kind
  // Set for the classes whose text import leaves the factory code as it was. An undefined object
  // with code 0 then still answers 0 after reading an extended text. Rows that leave the field out
  // get false.
  bool importKeepsCode = false;
};

// The order of the first two rows matters to CloneAssignAndEquality, which takes one of them as
// the object of another class. Datum is the one row whose badImport is E_INVALIDARG.
const ClassCase c_classes[] = {
    {"LinearUnit", [] { return Make<LinearUnit>(nullptr, 0, nullptr); },
     [] { return Make<LinearUnit>(nullptr, 9001, qv_factory_unit(9001)); }, &CLSID_LinearUnit,
     L"\"kova.LinearUnit\"", 9001, false, E_FAIL},
    {"AngularUnit", [] { return Make<AngularUnit>(nullptr, 0, nullptr); },
     [] { return Make<AngularUnit>(nullptr, 9102, qv_factory_unit(9102)); }, &CLSID_AngularUnit,
     L"\"kova.AngularUnit\"", 9102, false, E_FAIL},
    {"Spheroid", [] { return Make<Spheroid>(nullptr, 0, nullptr); },
     [] { return Make<Spheroid>(nullptr, 7030, qv_factory_spheroid(7030)); }, &CLSID_Spheroid,
     L"\"kova.Spheroid\"", 7030, false, E_FAIL, true},
    {"Datum", [] { return Make<Datum>(nullptr, 0, nullptr); },
     [] { return Make<Datum>(nullptr, 6326, qv_factory_datum(6326)); }, &CLSID_Datum, L"\"kova.Datum\"", 6326, false,
     E_INVALIDARG},
    {"PrimeMeridian", [] { return Make<PrimeMeridian>(nullptr, 0, nullptr); },
     [] { return Make<PrimeMeridian>(nullptr, 8901, qv_factory_primem(8901)); }, &CLSID_PrimeMeridian,
     L"\"kova.PrimeMeridian\"", 8901, false, E_FAIL},
    {"Parameter", [] { return Make<Parameter>(nullptr, 0, nullptr, true); },
     [] { return Make<Parameter>(nullptr, 100001, qv_factory_parameter(100001), true); }, &CLSID_Parameter,
     L"\"kova.Parameter\"", 100001, false, E_FAIL},
    {"Projection", [] { return Make<Projection>(nullptr, 0, nullptr); },
     [] { return Make<Projection>(nullptr, 43001, qv_factory_projection(43001)); }, &CLSID_Projection,
     L"\"kova.Projection\"", 43001, false, E_FAIL},
    {"VerticalDatum", [] { return Make<VerticalDatum>(nullptr, 0, nullptr); },
     [] { return Make<VerticalDatum>(nullptr, 5103, qv_factory_vdatum(5103)); }, &CLSID_VerticalDatum,
     L"\"kova.VerticalDatum\"", 5103, true, E_FAIL, true},
    {"VerticalCoordinateSystem", [] { return Own<IUnknown>(new VerticalCoordinateSystem(static_cast<IUnknown*>(nullptr))); },
     [] { return Own<IUnknown>(new VerticalCoordinateSystem(5703, qv_factory_vertcs(5703))); },
     &CLSID_VerticalCoordinateSystem, L"\"kova.VerticalCoordinateSystem\"", 5703, true, E_FAIL},
};

class ComponentForms : public ::testing::TestWithParam<ClassCase> {};

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
std::string CaseName(const ::testing::TestParamInfo<ClassCase>& info) { return info.param.name; }

TEST_P(ComponentForms, PlainAndExtendedTextsRoundTripExactly) {
  const ClassCase& c = GetParam();
  ComPtr<IUnknown> source = c.fromCode();
  EXPECT_EQ(Code(source.Get()), c.code);
  std::wstring plain = Plain(source.Get());
  std::wstring extended = Extended(source.Get());
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(plain, extended);  // the extended text carries the authority record
  EXPECT_NE(extended.find(L"AUTHORITY[\"EPSG\","), std::wstring::npos);

  // An undefined object is filled from the plain text and must give the same text back.
  ComPtr<IUnknown> copy = c.undefined();
  LONG read = 0;
  ASSERT_EQ(Import(copy.Get(), plain, &read), S_OK);
  // The count is in bytes, four for each character and four for the terminator: a text of 10
  // characters reports 44.
  EXPECT_EQ(read, static_cast<LONG>((plain.size() + 1) * 4));
  EXPECT_EQ(Plain(copy.Get()), plain);

  ComPtr<IUnknown> full = c.undefined();
  ASSERT_EQ(Import(full.Get(), extended), S_OK);
  EXPECT_EQ(Extended(full.Get()), extended);
  // Looked up again from the authority record, except by the classes whose import keeps the code.
  EXPECT_EQ(Code(full.Get()), c.importKeepsCode ? 0 : c.code);

  // The source was made from a code and the copy was read from the plain text, which lacks the
  // authority record. They must still compare equal.
  ComPtr<IClone> a, b;
  ASSERT_EQ(a.QueryFrom(source.Get()), S_OK);
  ASSERT_EQ(b.QueryFrom(copy.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
}

// The document version travels with the stream, so one object saved four times may write different
// forms. Each pass checks the raw bytes first and then loads them into an undefined object.
TEST_P(ComponentForms, StreamFormRoundTripsForEveryDocumentVersion) {
  const ClassCase& c = GetParam();
  ComPtr<IUnknown> source = c.fromCode();
  ComPtr<IPersistStream> save;
  ASSERT_EQ(save.QueryFrom(source.Get()), S_OK);
  for (int document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    ComPtr<IStream> stream = MemoryStream({}, document);
    ASSERT_EQ(save->Save(stream.Get(), TRUE), S_OK);
    std::vector<uint8_t> bytes = Contents(stream.Get());
    // Two bytes of version and four of length must be there before the copies below read them.
    ASSERT_GE(bytes.size(), 6u);
    short version = 0;
    uint32_t length = 0;
    // memcpy is used because the length word starts at offset 2, where a uint32_t is not aligned.
    std::memcpy(&version, bytes.data(), 2);
    std::memcpy(&length, bytes.data() + 2, 4);
    // VerticalDatum writes -1 into documents 0 and 1 and 1 into documents 2 and 3; LinearUnit
    // writes 1 into all four.
    EXPECT_EQ(version, c.vertical && document < 2 ? -1 : 1);
    // The length word counts the text bytes alone, and no terminator follows them.
    ASSERT_EQ(bytes.size(), 6u + length);
    std::string stored(bytes.begin() + 6, bytes.end());
    // From document version 3 on the stored text is the extended one; older documents get the
    // plain text and so lose the authority record.
    std::wstring expected = document >= 3 ? Extended(source.Get()) : Plain(source.Get());
    // Widening byte by byte gives the right characters only while the text is ASCII.
    EXPECT_EQ(std::wstring(stored.begin(), stored.end()), expected);

    ComPtr<IUnknown> loaded = c.undefined();
    ComPtr<IPersistStream> load;
    ASSERT_EQ(load.QueryFrom(loaded.Get()), S_OK);
    ASSERT_EQ(load->Load(stream.Get()), S_OK);
    EXPECT_EQ(Plain(loaded.Get()), Plain(source.Get()));
    // Older documents did not store the authority record, so there only the plain text can be
    // compared.
    if (document >= 3) {
      EXPECT_EQ(Extended(loaded.Get()), Extended(source.Get()));
    }
  }
  ULARGE_INTEGER size{};
  ASSERT_EQ(save->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 2u + 4u + 1023u);  // bounds every stream it writes
}

TEST_P(ComponentForms, UndefinedComponentSavesAndLoadsAsUndefined) {
  const ClassCase& c = GetParam();
  if (std::string(c.name) == "Parameter") GTEST_SKIP() << "a parameter always starts defined";
  ComPtr<IUnknown> empty = c.undefined();
  EXPECT_EQ(Plain(empty.Get()), L"");
  ComPtr<IPersistStream> persist;
  ASSERT_EQ(persist.QueryFrom(empty.Get()), S_OK);
  ComPtr<IStream> stream = MemoryStream({}, 3);
  ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  // Just the header: a version word and a length of 0.
  EXPECT_EQ(Contents(stream.Get()).size(), 6u);
  // The target starts defined, so an empty text afterwards proves that the load removed the
  // definition rather than skipping it.
  ComPtr<IUnknown> target = c.fromCode();
  ComPtr<IPersistStream> load;
  ASSERT_EQ(load.QueryFrom(target.Get()), S_OK);
  ASSERT_EQ(load->Load(stream.Get()), S_OK);
  EXPECT_EQ(Plain(target.Get()), L"");
}

TEST_P(ComponentForms, HostileStreamsAreRefusedAndLeaveTheObjectUnchanged) {
  const ClassCase& c = GetParam();
  ComPtr<IUnknown> other = c.fromCode();
  std::string text;
  // Narrowing each character keeps the text intact only because it is ASCII.
  for (wchar_t ch : Plain(other.Get())) text.push_back(static_cast<char>(ch));
  struct Stream {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Offset 6 + 3 is the fourth byte of the text, just past the six header bytes. The length word
  // still counts the whole text, so the zero lies inside it.
  std::vector<uint8_t> nul = StreamBytes(1, text);
  nul[6 + 3] = 0;
  std::vector<uint8_t> badUtf8 = StreamBytes(1, text);
  // 0xC3 opens a two-byte UTF-8 sequence, whose second byte must lie between 0x80 and 0xBF; 0x28
  // does not.
  badUtf8[6 + 3] = 0xC3;
  badUtf8[6 + 4] = 0x28;
  // Each row breaks one thing: the version word, the length word, or the text behind a correct
  // header. In the fourth-last kind of length error the header promises ten bytes more than the
  // stream holds, and 1024 is one more than the buffer takes.
  const Stream streams[] = {
      {"empty", {}},
      {"half a version word", {1}},
      {"version above the known ones", StreamBytes(2, text)},
      {"version 3", StreamBytes(3, text)},
      {"negative version", StreamBytes(-2, text)},
      {"version 0", StreamBytes(0, text)},
      {"no length word", {1, 0, 5, 0}},
      {"length beyond the 1023-byte buffer", StreamBytes(1, std::string(1024, 'U'))},
      {"length of 4 GiB", StreamBytes(1, text, 0xFFFFFFFFll)},
      {"text cut short", StreamBytes(1, text, static_cast<int64_t>(text.size()) + 10)},
      {"text of another kind", StreamBytes(1, "GEOGCS[\"x\"]")},
      {"text that does not parse", StreamBytes(1, "PARAMETER[")},
      {"embedded terminator", nul},
      {"bytes that are not UTF-8", badUtf8},
  };
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.what);
    ComPtr<IUnknown> target = c.fromCode();
    std::wstring before = Extended(target.Get());
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(persist.QueryFrom(target.Get()), S_OK);
    ComPtr<IStream> stream = MemoryStream(s.bytes, 3);
    // Cleared first, so that the record found below must come from this load.
    ClearErrorRecord();
    HRESULT hr = persist->Load(stream.Get());
    // Any failure code will do here, since the rows fail at different stages; the error record and
    // the unchanged text are checked exactly.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    ExpectErrorRecord(IID_IPersistStream, c.progID);
    EXPECT_EQ(Extended(target.Get()), before);
  }
  // The version word -1 belongs to the vertical classes' old documents only.
  ComPtr<IUnknown> target = c.undefined();
  ComPtr<IPersistStream> persist;
  ASSERT_EQ(persist.QueryFrom(target.Get()), S_OK);
  // The document version is 1 here, where the vertical classes write -1 themselves. They must read
  // it back, while the other classes refuse the same bytes.
  ComPtr<IStream> old = MemoryStream(StreamBytes(-1, text), 1);
  EXPECT_EQ(SUCCEEDED(persist->Load(old.Get())), c.vertical);
}

TEST_P(ComponentForms, HostileTextsAreRefusedAndLeaveTheObjectUnchanged) {
  const ClassCase& c = GetParam();
  std::wstring plain = Plain(c.fromCode().Get());
  // The empty text is refused here, although a stream with a text of length 0 loads as undefined.
  // The fifth text lacks its last character, and the sixth holds half of a surrogate pair, which
  // is no character on its own.
  const std::wstring texts[] = {
      L"",
      L"GEOGCS[\"x\"]",
      L"UNIT[\"Meter\"",
      plain + std::wstring(1100, L' '),  // longer than the engine's text: refused, not cut
      plain.substr(0, plain.size() - 1),
      std::wstring(L"UNIT[\"M") + wchar_t(0xD800) + L"\",1.0]",
  };
  for (const std::wstring& text : texts) {
    // The trace shows at most 40 characters, which keeps the padded text from flooding the output.
    SCOPED_TRACE(std::string(text.begin(), text.begin() + std::min<size_t>(text.size(), 40)));
    ComPtr<IUnknown> target = c.fromCode();
    std::wstring before = Extended(target.Get());
    LONG read = 0;
    EXPECT_EQ(Import(target.Get(), text, &read), c.badImport);
    // The count covers the whole text even when it is refused: 4 for the empty text, 48 for the 11
    // characters of the second.
    EXPECT_EQ(read, static_cast<LONG>((text.size() + 1) * 4));
    EXPECT_EQ(Extended(target.Get()), before);
    EXPECT_EQ(Code(target.Get()), c.code);
  }
  ComPtr<IKOVASpatialReference> target;
  // The temporary component is gone after this statement; the queried reference keeps the object
  // alive.
  ASSERT_EQ(target.QueryFrom(c.fromCode().Get()), S_OK);
  LONG read = 0;
  // A null text gets the same answer as a bad one, but a null count pointer is reported as
  // E_POINTER.
  EXPECT_EQ(target->ImportFromKOVASpatialReference(nullptr, &read), c.badImport);
  EXPECT_EQ(target->ImportFromKOVASpatialReference(nullptr, nullptr), E_POINTER);
}

TEST_P(ComponentForms, CloneAssignAndEquality) {
  const ClassCase& c = GetParam();
  ComPtr<IUnknown> source = c.fromCode();
  ComPtr<IClone> original;
  ASSERT_EQ(original.QueryFrom(source.Get()), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(original->Clone(copy.Address()), S_OK);
  // A clone carries the authority record and the code along with the definition.
  EXPECT_EQ(Extended(copy.Get()), Extended(source.Get()));
  EXPECT_EQ(Code(copy.Get()), c.code);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(original->IsEqual(copy.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  EXPECT_EQ(original->IsIdentical(copy.Get(), &equal), E_NOTIMPL);

  ComPtr<IUnknown> target = c.undefined();
  ComPtr<IClone> assign;
  ASSERT_EQ(assign.QueryFrom(target.Get()), S_OK);
  EXPECT_EQ(assign->Assign(original.Get()), S_OK);
  EXPECT_EQ(Plain(target.Get()), Plain(source.Get()));
  EXPECT_EQ(assign->Assign(nullptr), E_POINTER);

  // Another class is never equal.
  ComPtr<IClone> other;
  // The first row is compared with the second, and all others with the first, so the classes
  // differ in every case.
  const ClassCase& different = std::string(c.name) == c_classes[0].name ? c_classes[1] : c_classes[0];
  ASSERT_EQ(other.QueryFrom(different.fromCode().Get()), S_OK);
  // Preset to the opposite answer, to show that the call writes its result.
  equal = VARIANT_TRUE;
  // S_FALSE is a success code, so a caller testing SUCCEEDED alone would miss the inequality.
  EXPECT_EQ(original->IsEqual(other.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);

  CLSID clsid{};
  ComPtr<IPersistStream> persist;
  ASSERT_EQ(persist.QueryFrom(source.Get()), S_OK);
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, *c.clsid));
  ComPtr<IKOVAComponentImpl> impl;
  EXPECT_EQ(impl.QueryFrom(source.Get()), S_OK);
}

TEST_P(ComponentForms, ForeignObjectsAreNeverReadAsComponents) {
  const ClassCase& c = GetParam();
  // Lives on the stack with a count of 1, and its Release does not delete, so the count can be
  // read after the calls.
  ForeignComponent foreign;
  ComPtr<IUnknown> target = c.fromCode();
  std::wstring before = Extended(target.Get());
  ComPtr<IClone> clone;
  ASSERT_EQ(clone.QueryFrom(target.Get()), S_OK);
  ClearErrorRecord();
  EXPECT_EQ(clone->Assign(&foreign), E_INVALIDARG);
  ExpectErrorRecord(IID_IClone, c.progID);
  EXPECT_EQ(Extended(target.Get()), before);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(clone->IsEqual(&foreign, &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(foreign.refs, 1);  // every reference the component took was given back
}

TEST_P(ComponentForms, AuthorityRecord) {
  const ClassCase& c = GetParam();
  ComPtr<ISpatialReferenceAuthority> authority;
  ASSERT_EQ(authority.QueryFrom(c.fromCode().Get()), S_OK);
  BString name, version;
  LONG code = 0;
  EXPECT_EQ(authority->get_AuthorityName(name.Address()), S_OK);
  EXPECT_EQ(Text(name.Get()), L"EPSG");
  EXPECT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, c.code);
  // Null keeps, empty clears, 0 keeps the code.
  EXPECT_EQ(authority->Define(nullptr, 0, BString(L"v2").Get()), S_OK);
  EXPECT_EQ(authority->get_Version(version.Address()), S_OK);
  EXPECT_EQ(Text(version.Get()), L"v2");
  EXPECT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, c.code);
  // The empty name clears, 77 replaces the code, and the null version leaves v2 in place.
  EXPECT_EQ(authority->Define(BString(L"").Get(), 77, nullptr), S_OK);
  EXPECT_EQ(authority->get_AuthorityName(name.Address()), S_OK);
  EXPECT_EQ(Text(name.Get()), L"");
  EXPECT_EQ(authority->get_Version(version.Address()), S_OK);
  EXPECT_EQ(Text(version.Get()), L"v2");
  EXPECT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, 77);

  ComPtr<ISpatialReferenceAuthority> empty;
  ASSERT_EQ(empty.QueryFrom(c.undefined().Get()), S_OK);
  // An undefined component has nothing to attach a record to and refuses; Parameter is left out
  // because it starts defined.
  if (std::string(c.name) != "Parameter") {
    ClearErrorRecord();
    EXPECT_EQ(empty->Define(BString(L"EPSG").Get(), 1, nullptr), VX_E_UNDEFINED);
    ExpectErrorRecord(IID_ISpatialReferenceAuthority, c.progID);
  }
}

// Nine rows times eight tests give 72 tests, with names such as
// AllComponents/ComponentForms.AuthorityRecord/Datum.
INSTANTIATE_TEST_SUITE_P(AllComponents, ComponentForms, ::testing::ValuesIn(c_classes), CaseName);

}  // namespace
