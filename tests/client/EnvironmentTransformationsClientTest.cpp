// The environment's transformation services as a client meets them: transformations by code,
// the thread's default set, the default transformation between two systems, and the set of
// predefined transformations with the user's custom transformation files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/clsid.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/srfactory.h"

namespace fs = std::filesystem;

namespace {

template <class I, class T>
ComPtr<I> Query(const ComPtr<T>& object) {
  ComPtr<I> out;
  if (object) object->QueryInterface(VX_IID_OF(I), out.VoidAddress());
  return out;
}

std::wstring RecordText() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Address()) != S_OK || !info) return L"";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::wstring s = text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return s;
}

// Whether the transformation equals the one the environment makes from the code.
bool IsMadeFrom(ISpatialReferenceFactory* env, IUnknown* transformation, LONG code) {
  ComPtr<ITransformation> made;
  if (!transformation || FAILED(env->CreateGeoTransformation(code, made.Address()))) return false;
  ComPtr<IClone> a, b;
  if (FAILED(transformation->QueryInterface(IID_IClone, a.VoidAddress())) ||
      FAILED(made->QueryInterface(IID_IClone, b.VoidAddress())))
    return false;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a->IsEqual(b.Get(), &equal) == S_OK && equal == VARIANT_TRUE;
}

CLSID ClassOf(IUnknown* object) {
  CLSID clsid{};
  ComPtr<IPersistStream> persist;
  if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, persist.VoidAddress()))) persist->GetClassID(&clsid);
  return clsid;
}

// The 16 bytes a stored object starts with: the class identifier, fields little-endian.
std::string GuidBytes(const GUID& g) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((g.Data1 >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) out += static_cast<char>((g.Data2 >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) out += static_cast<char>((g.Data3 >> (8 * i)) & 0xFF);
  out.append(reinterpret_cast<const char*>(g.Data4), 8);
  return out;
}

// The object's stream form as its Save writes it.
std::string Saved(IUnknown* object) {
  ComPtr<IPersistStream> persist;
  EXPECT_EQ(object->QueryInterface(IID_IPersistStream, persist.VoidAddress()), S_OK);
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Address()), S_OK);
  if (!persist || !stream) return "";
  EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  stream->Seek(zero, STREAM_SEEK_END, &end);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::string bytes(static_cast<size_t>(end.QuadPart), '\0');
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

class EnvironmentTransformations : public VexaClient {
 protected:
  void BeforeLoad() override {
    // The custom folder lies under the test's own configuration folder, set before the
    // library first looks.
    m_config = m_dir / "config";
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
  }
  void TearDown() override {
    VexaClient::TearDown();
    unsetenv("XDG_CONFIG_HOME");
  }

  ComPtr<ISpatialReferenceFactory3> Env() { return New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment); }

  ComPtr<IGeoTransformation> Transformation(LONG code) {
    ComPtr<ITransformation> t;
    EXPECT_EQ(Env()->CreateGeoTransformation(code, t.Address()), S_OK) << code;
    return Query<IGeoTransformation>(t);
  }

  ComPtr<ISpatialReference> System(LONG code) {
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(Env()->CreateSpatialReference(code, sr.Address()), S_OK) << code;
    return sr;
  }

  fs::path CustomFolder() const { return m_config / "KOVA" / "Quillmarsh" / "CustomTransformations"; }

  void WriteCustom(const std::string& name, const std::string& bytes) {
    fs::create_directories(CustomFolder());
    std::ofstream(CustomFolder() / name, std::ios::binary) << bytes;
  }

  static std::vector<ComPtr<IUnknown>> Members(ISet* set) {
    std::vector<ComPtr<IUnknown>> out;
    set->Reset();
    ComPtr<IUnknown> next;
    while (set->Next(next.Address()) == S_OK) out.push_back(next);
    set->Reset();
    return out;
  }

  fs::path m_config;
};

TEST_F(EnvironmentTransformations, ByCodeGivesTheMethodsClassAndRefusesWhatCannotBeMade) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<IGeoTransformation> nad27 = Transformation(1170);
  ASSERT_TRUE(nad27);
  EXPECT_TRUE(IsEqualGUID(ClassOf(nad27.Get()), CLSID_GeocentricTranslation));
  EXPECT_TRUE(IsMadeFrom(env.Get(), nad27.Get(), 1170));
  EXPECT_FALSE(IsMadeFrom(env.Get(), nad27.Get(), 1173));
  EXPECT_TRUE(Query<IGeocentricTranslation>(nad27));
  ComPtr<IGeoTransformation> pv = Transformation(1237);
  EXPECT_TRUE(IsEqualGUID(ClassOf(pv.Get()), CLSID_PositionVectorTransformation));

  // Unknown to the engine, or no transformation at all (a datum's code): refused with a record,
  // never a success without a transformation.
  // 1312 exists but runs a grid method no class serves.
  for (LONG code : {0L, -5L, 6326L, 1312L, 99999999L}) {
    ComPtr<ITransformation> t;
    EXPECT_EQ(env->CreateGeoTransformation(code, t.Address()), E_INVALIDARG) << code;
    EXPECT_FALSE(t);
    EXPECT_NE(RecordText(), L"") << code;
  }
  EXPECT_EQ(env->CreateGeoTransformation(1170, nullptr), E_POINTER);
}

TEST_F(EnvironmentTransformations, DefaultTransformationBetweenTwoSystems) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<ISpatialReferenceFactoryImpl> impl = Query<ISpatialReferenceFactoryImpl>(env);
  ASSERT_TRUE(impl);
  ComPtr<ISpatialReference> utm = System(32632);  // on WGS 84
  ComPtr<ISpatialReference> mgi = System(4246);
  ComPtr<ISpatialReference> wgs = System(4326);
  ASSERT_TRUE(utm && mgi && wgs);

  // The list's first row, found in either order of the pair.
  for (auto [a, b] : {std::pair{utm.Get(), mgi.Get()}, std::pair{mgi.Get(), utm.Get()}}) {
    ComPtr<IGeoTransformation> t;
    ASSERT_EQ(impl->GetDefaultGeoTransformation(a, b, t.Address()), S_OK);
    ASSERT_TRUE(t);
    EXPECT_TRUE(IsMadeFrom(env.Get(), t.Get(), 1059));
  }

  // One geographic system on both sides: nothing to do.
  ComPtr<IGeoTransformation> none;
  EXPECT_EQ(impl->GetDefaultGeoTransformation(utm.Get(), wgs.Get(), none.Address()), S_FALSE);
  EXPECT_FALSE(none);

  // Two rows for 4313 and 4258: the first that can be made wins.
  ComPtr<IGeoTransformation> belgian;
  ASSERT_EQ(impl->GetDefaultGeoTransformation(System(4313).Get(), System(4258).Get(), belgian.Address()), S_OK);
  ComPtr<ITransformation> first;
  const LONG expected = SUCCEEDED(env->CreateGeoTransformation(15928, first.Address())) ? 15928 : 15929;
  EXPECT_TRUE(IsMadeFrom(env.Get(), belgian.Get(), expected));

  // A vertical system has no geographic system. It answers no ISpatialReference; its own
  // pointer stands in, as the operation only asks it for interfaces.
  ComPtr<IVerticalCoordinateSystem> vertical;
  ASSERT_EQ(env->CreateVerticalCoordinateSystem(5703, vertical.Address()), S_OK);
  ComPtr<IGeoTransformation> refused;
  EXPECT_EQ(impl->GetDefaultGeoTransformation(reinterpret_cast<ISpatialReference*>(vertical.Get()), wgs.Get(),
                                              refused.Address()),
            E_INVALIDARG);
  EXPECT_NE(RecordText().find(L"geographic"), std::wstring::npos);
  EXPECT_EQ(impl->GetDefaultGeoTransformation(nullptr, wgs.Get(), refused.Address()), E_POINTER);
}

TEST_F(EnvironmentTransformations, OneDefaultSetPerThreadEnvironment) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<IGeoTransformationOperationSet> a, b;
  ASSERT_EQ(env->get_GeoTransformationDefaults(a.Address()), S_OK);
  ASSERT_EQ(env->get_GeoTransformationDefaults(b.Address()), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.Get(), b.Get());
  // What one caller enters every other caller on the thread sees.
  ASSERT_EQ(a->Set(kovaTransformForward, Transformation(1170).Get()), S_OK);
  LONG count = 0;
  ASSERT_EQ(b->get_Count(&count), S_OK);
  EXPECT_GE(count, 1);
  EXPECT_EQ(env->get_GeoTransformationDefaults(nullptr), E_POINTER);
}

TEST_F(EnvironmentTransformations, CustomFilesJoinThePredefinedSet) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  // Without the folder: exactly the engine's predefined transformations.
  ComPtr<ISet> kept;
  ASSERT_EQ(env->GetPredefinedGeographicTransformations(kept.Address()), S_OK);
  LONG engineCount = 0;
  ASSERT_EQ(kept->get_Count(&engineCount), S_OK);
  ASSERT_GT(engineCount, 0);
  for (const ComPtr<IUnknown>& member : Members(kept.Get())) EXPECT_TRUE(Query<IGeoTransformation>(member));

  ComPtr<IGeoTransformation> single = Transformation(1170);
  const std::string singleFile = GuidBytes(CLSID_GeocentricTranslation) + Saved(single.Get());
  ComPtr<ICompositeGeoTransformation> chain = New<ICompositeGeoTransformation>(CLSID_CompositeGeoTransformation);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->Add(kovaTransformForward, Transformation(1170).Get()), S_OK);
  ASSERT_EQ(chain->Add(kovaTransformReverse, Transformation(1188).Get()), S_OK);

  WriteCustom("a.gtf", singleFile);
  WriteCustom("B.GTF", singleFile);
  WriteCustom("c.txt", singleFile);                                          // not .gtf
  WriteCustom("chain.gtf", GuidBytes(CLSID_CompositeGeoTransformation) + Saved(chain.Get()));
  WriteCustom("polygon.gtf", GuidBytes(CLSID_Polygon) + Saved(single.Get()));  // not a transformation
  WriteCustom("short.gtf", singleFile.substr(0, singleFile.size() / 2));      // fails to load
  WriteCustom("tiny.gtf", "abc");                                             // no class identifier
  WriteCustom("big.gtf", singleFile + std::string((1u << 20) + 1, '\0'));     // above the size cap
  fs::create_directories(CustomFolder() / "x.gtf");                           // a folder
  std::ofstream(CustomFolder() / "x.gtf" / "inner.gtf", std::ios::binary) << singleFile;

  ComPtr<ISet> fresh;
  ASSERT_EQ(env->CreatePredefinedGeographicTransformations(fresh.Address()), S_OK);
  std::vector<ComPtr<IUnknown>> members = Members(fresh.Get());
  ASSERT_EQ(members.size(), static_cast<size_t>(engineCount) + 3);
  int singles = 0, chains = 0;
  for (size_t i = static_cast<size_t>(engineCount); i < members.size(); ++i) {
    if (Query<ICompositeGeoTransformation>(members[i])) {
      ++chains;
      LONG steps = 0;
      Query<ICompositeGeoTransformation>(members[i])->get_Count(&steps);
      EXPECT_EQ(steps, 2);
    } else if (IsMadeFrom(env.Get(), members[i].Get(), 1170)) {
      ++singles;
    }
  }
  EXPECT_EQ(singles, 2);
  EXPECT_EQ(chains, 1);

  // The kept set holds what the folder held when it was built, its cursor at the start.
  ComPtr<ISet> again;
  ASSERT_EQ(env->GetPredefinedGeographicTransformations(again.Address()), S_OK);
  EXPECT_EQ(again.Get(), kept.Get());
  LONG keptCount = 0;
  again->get_Count(&keptCount);
  EXPECT_EQ(keptCount, engineCount);
  ComPtr<IUnknown> firstOfKept;
  kept->Next(firstOfKept.Address());
  ComPtr<ISet> third;
  ASSERT_EQ(env->GetPredefinedGeographicTransformations(third.Address()), S_OK);
  ComPtr<IUnknown> firstAgain;
  ASSERT_EQ(third->Next(firstAgain.Address()), S_OK);
  EXPECT_EQ(firstAgain.Get(), firstOfKept.Get());
}

// Both kept sets, the default one with an entry, made on the calling thread.
void MakeBothSets(ISpatialReferenceFactory3* env) {
  ComPtr<IGeoTransformationOperationSet> defaults;
  ASSERT_EQ(env->get_GeoTransformationDefaults(defaults.Address()), S_OK);
  ComPtr<ITransformation> made;
  ASSERT_EQ(env->CreateGeoTransformation(1170, made.Address()), S_OK);
  ComPtr<IGeoTransformation> transformation;
  ASSERT_EQ(made->QueryInterface(IID_IGeoTransformation, transformation.VoidAddress()), S_OK);
  ASSERT_EQ(defaults->Set(kovaTransformForward, transformation.Get()), S_OK);
  ComPtr<ISet> predefined;
  ASSERT_EQ(env->GetPredefinedGeographicTransformations(predefined.Address()), S_OK);
}

// Under the leak checker. A thread's environment gives its sets up when the thread ends, and
// then nothing of the library is left to keep it loaded; sets still alive when the process
// ends go with the library's own teardown.
TEST_F(EnvironmentTransformations, UnloadsCleanlyWithBothSetsAlive) {
  std::thread([&] { MakeBothSets(Env().Get()); }).join();
  Unload();
  void* still = dlopen(VEXA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the library stayed loaded";
  if (still) dlclose(still);
  Load();

  // The new library's thread environment starts with an empty default set.
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<IGeoTransformationOperationSet> defaults;
  ASSERT_EQ(env->get_GeoTransformationDefaults(defaults.Address()), S_OK);
  LONG count = -1;
  ASSERT_EQ(defaults->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  defaults.Reset();
  // These stay with the thread's environment until the library's teardown at exit.
  MakeBothSets(env.Get());
}

}  // namespace
