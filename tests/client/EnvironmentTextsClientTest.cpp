// Spatial references from engine text, PRJ text and PRJ files as a client meets them: the
// round trips, the unknown system's identifier, what each refusal answers, and PRJ files
// that are too large, hold a NUL, are missing, or sit behind very long paths.
#include <fstream>
#include <iterator>
#include <string>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"

namespace {

// Feeds text and files to the spatial reference factory and checks the object made, the HRESULT
// and, on refusal, the error record. FromText, FromFile and ToFile each allocate a BSTR, make one
// call and free it, while TextOf goes the other way and exports an object's text. Round trips
// chain these: an object is exported, read back, then compared both by its text and by IsEqual.
// Files live under the fixture's m_dir and are written and read as raw bytes, so the tests control
// each byte.
const wchar_t c_noReference[] = L"The factory code or text does not define a spatial reference.";

class EnvironmentTexts : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ASSERT_TRUE(env);
  }
  void TearDown() override {
    // Released here because the field's own destructor would run only after the base TearDown.
    env.Reset();
    VexaClient::TearDown();
  }

  // A failed creation is reported but does not stop the test, so the result may be null; callers
  // that depend on it check for that.
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(env->CreateSpatialReference(code, sr.Address()), S_OK) << code;
    return sr;
  }
  static std::wstring TextOf(IUnknown* object) {
    ComPtr<IKOVASpatialReferenceGEN> form = As<IKOVASpatialReferenceGEN>(object);
    BSTR text = nullptr;
    LONG bytes = 0;
    // An object without the export interface and a failed export both give an empty string, so one
    // check for emptiness covers both.
    if (!form || form->ExportToKOVASpatialReference(&text, &bytes) != S_OK) return L"";
    std::wstring out(text, SysStringLen(text));
    // The exported string belongs to the caller, and its content has been copied by now.
    SysFreeString(text);
    return out;
  }
  ComPtr<ISpatialReference> FromText(const std::wstring& text, HRESULT expected = S_OK) {
    // Passing the length keeps characters that a terminated string would lose; SysAllocString
    // stops at the first NUL.
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(env->CreateKOVASpatialReference(b, sr.Address(), nullptr), expected);
    SysFreeString(b);
    return sr;
  }
  // Widens one char at a time, which is right only while the path is plain ASCII.
  std::wstring Path(const std::string& name) const {
    std::string p = (m_dir / name).string();
    return std::wstring(p.begin(), p.end());
  }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before anything reads it. Binary mode keeps "\n" as a single byte.
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  // A file that does not exist also reads as an empty string; the test of paths holding a NUL
  // relies on this.
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ComPtr<ISpatialReference> FromFile(const std::wstring& path, HRESULT expected) {
    BSTR b = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(env->CreateKOVASpatialReferenceFromPRJFile(b, sr.Address()), expected);
    SysFreeString(b);
    return sr;
  }
  // Returns the result instead of checking it, because one caller accepts either of two error
  // codes.
  HRESULT ToFile(const std::wstring& path, ISpatialReference* sr) {
    BSTR b = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    HRESULT hr = env->ExportKOVASpatialReferenceToPRJFile(b, sr);
    SysFreeString(b);
    return hr;
  }

  ComPtr<ISpatialReferenceFactory3> env;
};

// Changes the object it is given and returns that same object, not a copy, so the caller should
// not pass one it still needs without a vertical system.
ComPtr<ISpatialReference> WithVertical(ISpatialReferenceFactory3* env, ComPtr<ISpatialReference> sr) {
  ComPtr<IVerticalCoordinateSystem> vcs;
  EXPECT_EQ(env->CreateVerticalCoordinateSystem(5703, vcs.Address()), S_OK);
  EXPECT_EQ(As<ISpatialReference3>(sr.Get())->putref_VerticalCoordinateSystem(vcs.Get()), S_OK);
  return sr;
}

TEST_F(EnvironmentTexts, EngineTextRoundTrips) {
  struct Case {
    const char* what;
    ComPtr<ISpatialReference> sr;
    const IID* kind;
  } cases[] = {
      {"geographic", ByCode(4326), &IID_IGeographicCoordinateSystem},
      {"projected", ByCode(32633), &IID_IProjectedCoordinateSystem},
      {"projected with a vertical system", WithVertical(env.Get(), ByCode(32633)), &IID_IProjectedCoordinateSystem},
      {"geographic with a vertical system", WithVertical(env.Get(), ByCode(4267)), &IID_IGeographicCoordinateSystem},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.sr);
    std::wstring text = TextOf(c.sr.Get());
    ASSERT_FALSE(text.empty());
    ComPtr<ISpatialReference> made = FromText(text);
    ASSERT_TRUE(made);
    ComPtr<IUnknown> kind;
    EXPECT_EQ(made->QueryInterface(*c.kind, kind.VoidAddress()), S_OK);
    // Exporting the object that was read back must reproduce the text exactly, which is a stricter
    // demand than IsEqual alone.
    EXPECT_EQ(TextOf(made.Get()), text);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(As<IClone>(made.Get())->IsEqual(As<IClone>(c.sr.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // The info form gives the same object kind.
    BSTR b = SysAllocString(text.c_str());
    ComPtr<ISpatialReferenceInfo> info;
    EXPECT_EQ(env->CreateKOVASpatialReferenceInfo(b, info.Address(), nullptr), S_OK);
    SysFreeString(b);
    EXPECT_TRUE(info);
  }
  // Two creations from one text share the thread's definition.
  std::wstring text = TextOf(ByCode(32633).Get());
  ComPtr<ISpatialReference> a = FromText(text), b = FromText(text);
  ASSERT_TRUE(a && b);
  LONG_PTR da = 0, db = 0;
  EXPECT_EQ(a->get_SpatialReferenceImpl(&da), S_OK);
  EXPECT_EQ(b->get_SpatialReferenceImpl(&db), S_OK);
  // Both values start at 0, so without this check two unwritten outputs would count as a shared
  // definition. Both references are held here, so equal values cannot come from a freed address
  // used again.
  EXPECT_NE(da, 0);
  EXPECT_EQ(da, db);
}

TEST_F(EnvironmentTexts, VerticalTextAloneGivesTheVerticalSystem) {
  ComPtr<IVerticalCoordinateSystem> vcs;
  ASSERT_EQ(env->CreateVerticalCoordinateSystem(5703, vcs.Address()), S_OK);
  std::wstring text = TextOf(vcs.Get());
  ASSERT_FALSE(text.empty());
  BSTR b = SysAllocString(text.c_str());
  ComPtr<ISpatialReferenceInfo> info;
  EXPECT_EQ(env->CreateKOVASpatialReferenceInfo(b, info.Address(), nullptr), S_OK);
  ASSERT_TRUE(info);
  EXPECT_TRUE(As<IVerticalCoordinateSystem>(info.Get()));
  // A marker that is not null shows that the call itself writes null: text with only a vertical
  // system succeeds but gives no spatial reference. A raw pointer is used because a ComPtr still
  // holding the marker would try to release it.
  ISpatialReference* sr = reinterpret_cast<ISpatialReference*>(0x1);
  EXPECT_EQ(env->CreateKOVASpatialReference(b, &sr, nullptr), S_OK);
  EXPECT_EQ(sr, nullptr);
  // The PRJ reader takes it too.
  ComPtr<ISpatialReferenceInfo> prjInfo;
  EXPECT_EQ(env->CreateKOVASpatialReferenceInfoFromPRJ(b, prjInfo.Address()), S_OK);
  EXPECT_TRUE(As<IVerticalCoordinateSystem>(prjInfo.Get()));
  // The call before left null here, so the marker has to be set again for the check to mean
  // anything.
  sr = reinterpret_cast<ISpatialReference*>(0x1);
  EXPECT_EQ(env->CreateKOVASpatialReferenceFromPRJ(b, &sr), S_OK);
  EXPECT_EQ(sr, nullptr);
  // The vertical factory reads the same text; unreadable text gives an undefined system.
  ComPtr<IVerticalCoordinateSystem> read;
  ASSERT_EQ(env->CreateVerticalCoordinateSystemFromKOVASpatialReference(b, read.Address()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(As<IClone>(read.Get())->IsEqual(As<IClone>(vcs.Get()).Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  SysFreeString(b);
  BSTR junk = SysAllocString(L"VERTCS[nonsense");
  ComPtr<IVerticalCoordinateSystem> undefined;
  // This operation succeeds with an object even for broken text, whereas
  // CreateKOVASpatialReference answers E_FAIL to text it cannot read.
  EXPECT_EQ(env->CreateVerticalCoordinateSystemFromKOVASpatialReference(junk, undefined.Address()), S_OK);
  EXPECT_TRUE(undefined);
  EXPECT_EQ(env->CreateVerticalCoordinateSystemFromKOVASpatialReference(junk, nullptr), E_POINTER);
  SysFreeString(junk);
}

TEST_F(EnvironmentTexts, UnknownSystemIdentifierAndRefusals) {
  // The identifier is matched exactly as written in upper case; its lower-case form is among the
  // refusals below.
  ComPtr<ISpatialReference> unknown = FromText(L"{B286C06B-0879-11D2-AACA-00C04FA33C20}");
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(As<IUnknownCoordinateSystem>(unknown.Get()));
  // Its own text form reads back as an unknown system.
  EXPECT_TRUE(FromText(TextOf(unknown.Get())));

  struct Case {
    const char* what;
    std::wstring text;
    HRESULT hr;
    // The interface named in the error record depends on the reason: text that cannot be read
    // names ISpatialReferenceFactoryImpl, text with an unpaired surrogate names
    // ISpatialReferenceFactory. The description is the same in every row.
    const IID* iid;
  } cases[] = {
      {"lower-case identifier", L"{b286c06b-0879-11d2-aaca-00c04fa33c20}", E_FAIL, &IID_ISpatialReferenceFactoryImpl},
      {"garbage", L"GEOGCS[", E_FAIL, &IID_ISpatialReferenceFactoryImpl},
      {"empty", L"", E_FAIL, &IID_ISpatialReferenceFactoryImpl},
      {"too long", L"GEOGCS[\"" + std::wstring(5000, L'a') + L"\"]", E_FAIL, &IID_ISpatialReferenceFactoryImpl},
      {"lone surrogate", std::wstring(L"GEOGCS[\"") + wchar_t(0xD800) + L"\"]", E_INVALIDARG,
       &IID_ISpatialReferenceFactory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(FromText(c.text, c.hr));
    // Taken straight after the refused call, before another call can replace the record.
    ErrorRecordTaken r = TakeErrorRecord(c.hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid));
    EXPECT_EQ(r.description, c_noReference);
  }
  EXPECT_EQ(env->CreateKOVASpatialReference(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(EnvironmentTexts, PrjText) {
  std::wstring text = TextOf(ByCode(4326).Get());
  struct Case {
    const char* what;
    std::wstring text;
    HRESULT hr;
    // Null for the row that succeeds and read only on failure. The answers are the reverse of
    // those for engine text: here unreadable text gives E_INVALIDARG and an unpaired surrogate
    // E_FAIL.
    const IID* iid;
  } cases[] = {
      {"readable", text, S_OK, nullptr},
      {"blank", L"  \r\n", VX_E_PRJ_BLANK, &IID_ISpatialReferenceFactory3},
      {"unreadable", L"PROJCS[", E_INVALIDARG, &IID_ISpatialReferenceFactory},
      {"lone surrogate", std::wstring(1, wchar_t(0xDC00)), E_FAIL, &IID_ISpatialReferenceFactoryImpl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BSTR b = SysAllocString(c.text.c_str());
    // Starts as a marker so that the failing rows prove the output is set to null, not merely left
    // as it was.
    ISpatialReference* sr = reinterpret_cast<ISpatialReference*>(0x1);
    EXPECT_EQ(env->CreateKOVASpatialReferenceFromPRJ(b, &sr), c.hr);
    SysFreeString(b);
    if (c.hr == S_OK) {
      ASSERT_NE(sr, nullptr);
      EXPECT_EQ(TextOf(sr), text);
      // The raw pointer owns a reference that nothing else would release.
      sr->Release();
    } else {
      EXPECT_EQ(sr, nullptr);
      EXPECT_TRUE(IsEqualGUID(TakeErrorRecord(c.hr).iid, *c.iid));
    }
  }
}

TEST_F(EnvironmentTexts, PrjFilesWrittenAndRead) {
  ComPtr<ISpatialReference> pcs = WithVertical(env.Get(), ByCode(32633));
  // No extension: ".prj" is added on both sides.
  ASSERT_EQ(ToFile(Path("utm"), pcs.Get()), S_OK);
  // Written as "utm" and read as "utm.prj", which shows the name that was really used on disk.
  const std::string written = ReadBytes("utm.prj");
  std::wstring text = TextOf(pcs.Get());
  EXPECT_EQ(std::wstring(written.begin(), written.end()), text);  // exactly the text: no line end
  ComPtr<ISpatialReference> back = FromFile(Path("utm"), S_OK);
  ASSERT_TRUE(back);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(As<IClone>(back.Get())->IsEqual(As<IClone>(pcs.Get()).Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // An extension of any kind is kept; a file with a line end after the text still reads.
  WriteBytes("utm.txt", written + "\n");
  // The file is found under its own name, so ".prj" is not added to "utm.txt".
  EXPECT_TRUE(FromFile(Path("utm.txt"), S_OK));
  // A leading byte-order mark is not part of the text.
  WriteBytes("bom.prj", "\xEF\xBB\xBF" + written);
  // The three bytes EF BB BF are the UTF-8 form of the mark; if they counted as text, the first
  // keyword would not be recognised.
  EXPECT_TRUE(FromFile(Path("bom.prj"), S_OK));
  // The unknown system writes and reads its identifier.
  ComPtr<ISpatialReference> unknown = FromText(L"{B286C06B-0879-11D2-AACA-00C04FA33C20}");
  ASSERT_EQ(ToFile(Path("none.prj"), unknown.Get()), S_OK);
  EXPECT_EQ(ReadBytes("none.prj"), "{B286C06B-0879-11D2-AACA-00C04FA33C20}");
  ComPtr<ISpatialReference> unknownBack = FromFile(Path("none.prj"), S_OK);
  ASSERT_TRUE(unknownBack);
  // Being readable is not enough: the object must again be of the unknown kind.
  EXPECT_TRUE(As<IUnknownCoordinateSystem>(unknownBack.Get()));
  // The info forms too.
  BSTR p = SysAllocString(Path("info.prj").c_str());
  EXPECT_EQ(env->ExportKOVASpatialReferenceInfoToPRJFile(p, pcs.Get()), S_OK);
  ComPtr<ISpatialReferenceInfo> info;
  EXPECT_EQ(env->CreateKOVASpatialReferenceInfoFromPRJFile(p, info.Address()), S_OK);
  EXPECT_TRUE(info);
  EXPECT_EQ(env->ExportKOVASpatialReferenceInfoToPRJFile(p, nullptr), E_POINTER);
  SysFreeString(p);
}

TEST_F(EnvironmentTexts, PrjFileFailures) {
  std::string text;
  {
    std::wstring w = TextOf(ByCode(4326).Get());
    text.assign(w.begin(), w.end());
  }
  // The NUL is built with a count because a plain "\0" literal would be taken as an empty string
  // and add nothing. It sits after ten characters, with the rest of the text behind it.
  WriteBytes("nul.prj", text.substr(0, 10) + std::string(1, '\0') + text.substr(10));
  // Pads with spaces to 1048576 + 1 = 1048577 bytes, one more than 1 MiB, so this is the smallest
  // size above that limit.
  WriteBytes("large.prj", text + std::string((1u << 20) + 1 - text.size(), ' '));
  // The bytes FF and FE occur in no valid UTF-8 sequence.
  WriteBytes("bad.prj", "GEOGCS[\"\xff\xfe\"]");
  WriteBytes("junk.prj", "not a coordinate system");
  // A folder with the extension already in its name, so the path is used as it stands and reaches
  // the folder.
  std::filesystem::create_directories(m_dir / "folder.prj");
  struct Case {
    const char* what;
    std::wstring path;
    HRESULT hr;
  } cases[] = {
      {"missing", Path("missing.prj"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"embedded NUL", Path("nul.prj"), E_INVALIDARG},
      {"above 1 MiB", Path("large.prj"), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)},
      {"not UTF-8", Path("bad.prj"), E_INVALIDARG},
      // Both readers refuse: the PRJ reader's answer.
      {"unreadable", Path("junk.prj"), E_INVALIDARG},
      {"a folder", Path("folder.prj"), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(FromFile(c.path, c.hr));
    ErrorRecordTaken r = TakeErrorRecord(c.hr);
    // Each file failure names ISpatialReferenceFactory, including unreadable text, which names a
    // different interface when it is passed to CreateKOVASpatialReference directly.
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISpatialReferenceFactory));
  }
  // A path far beyond any fixed buffer fails cleanly.
  std::wstring longPath = Path(std::string(5000, 'a'));
  HRESULT hr = S_OK;
  {
    BSTR b = SysAllocString(longPath.c_str());
    ComPtr<ISpatialReference> sr;
    hr = env->CreateKOVASpatialReferenceFromPRJFile(b, sr.Address());
    EXPECT_FALSE(sr);
    // Only failure is required, not a particular code, and no object may come back. Writing to the
    // same path has to fail as well.
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(FAILED(env->ExportKOVASpatialReferenceToPRJFile(b, ByCode(4326).Get())));
    SysFreeString(b);
  }
  // A path with a NUL inside is refused, never cut.
  std::wstring cut = Path("utm.prj") + std::wstring(1, L'\0') + L"x";
  // The length must be given explicitly: SysAllocString would stop at the NUL and hand over the
  // valid path of "utm.prj", which is the very cut this case guards against.
  BSTR b = SysAllocStringLen(cut.data(), static_cast<UINT>(cut.size()));
  EXPECT_EQ(env->ExportKOVASpatialReferenceToPRJFile(b, ByCode(4326).Get()), E_INVALIDARG);
  SysFreeString(b);
  // A path cut at the NUL would have written the text to this name. Nothing else in this test
  // creates the file, so reading nothing shows that no text landed there.
  EXPECT_TRUE(ReadBytes("utm.prj").empty());
  // A missing folder: the system's error, with its record, and no file.
  hr = ToFile(Path("nowhere/utm"), ByCode(4326).Get());
  // Either code is accepted, for a missing folder or a missing file.
  EXPECT_TRUE(hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << hr;
  EXPECT_TRUE(IsEqualGUID(TakeErrorRecord(hr).iid, IID_ISpatialReferenceFactory));
  // The export must not create the missing folder on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(m_dir / "nowhere"));
}

}  // namespace
