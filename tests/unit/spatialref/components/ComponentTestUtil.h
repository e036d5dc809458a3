// Helpers of the component tests: objects behind COM pointers, streams with a document
// version, texts and error records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Unknown.h"
#include "obcore/obstream.h"
#include "obcore/obstring.h"
#include "spatialref/Datum.h"
#include "spatialref/Parameter.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Projection.h"
#include "spatialref/Spheroid.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "spatialref/VerticalDatum.h"
#include "support/TestStreams.h"
#include "vexa/clsid.h"

namespace vxtest::spatialref {
// Inline, so a using-directive for vxtest::spatialref brings in these helpers too.
inline namespace component_test_util_h {

// The object's interface I, holding the one reference of construction.
template <class I, class T>
KOVA::ComPtr<I> Own(T* object) {
  KOVA::ComPtr<I> out;
  // T must derive from SpatialReferenceComponent. The query adds a reference and has to come
  // before the Release, which gives back the one from construction; in the other order the object
  // would be gone before it was queried.
  EXPECT_EQ(out.QueryFrom(static_cast<KOVA::SpatialReferenceComponent*>(object)->NonDelegatingUnknown()), S_OK);
  object->Release();
  return out;
}

// The length comes from the BSTR itself, so embedded zeros survive. A null BSTR and an empty one
// both give an empty string, so callers cannot tell them apart.
inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// Plain text through the IKOVASpatialReference export.
inline std::wstring Plain(IUnknown* object) {
  KOVA::ComPtr<IKOVASpatialReference> text;
  EXPECT_EQ(text.QueryFrom(object), S_OK);
  // The export takes no buffer size, so the room must be enough beforehand: 1024 characters and a
  // zero.
  std::vector<wchar_t> buffer(1025, 0);
  LONG bytes = 0;
  EXPECT_EQ(text->ExportToKOVASpatialReference(buffer.data(), &bytes), S_OK);
  std::wstring out(buffer.data());
  // An undefined object exports an empty text and must still report 4 bytes, for the terminator.
  EXPECT_EQ(bytes, static_cast<LONG>((out.size() + 1) * 4));
  return out;
}

inline std::wstring Extended(IUnknown* object) {
  KOVA::ComPtr<IKOVASpatialReferenceGEN2> text;
  EXPECT_EQ(text.QueryFrom(object), S_OK);
  // Here the callee allocates the string, so no buffer size has to be guessed. The byte count is
  // not checked, unlike in Plain.
  BString out;
  LONG bytes = 0;
  EXPECT_EQ(text->ExportToKOVASpatialReference2(out.Address(), &bytes), S_OK);
  return Text(out.Get());
}

// Returns the result instead of expecting success, because many tests import texts that must be
// refused.
inline HRESULT Import(IUnknown* object, const std::wstring& text, LONG* bytesRead = nullptr) {
  KOVA::ComPtr<IKOVASpatialReference> target;
  EXPECT_EQ(target.QueryFrom(object), S_OK);
  // No length is passed along, so a text with an embedded zero would end there.
  BString b(text.c_str());
  // Preset to a value no import reports, so that a count left unwritten shows up in the caller's
  // comparison.
  LONG read = -7;
  HRESULT hr = target->ImportFromKOVASpatialReference(b.Get(), &read);
  if (bytesRead) *bytesRead = read;
  return hr;
}

inline std::wstring Name(IUnknown* object) {
  KOVA::ComPtr<ISpatialReferenceInfo> info;
  EXPECT_EQ(info.QueryFrom(object), S_OK);
  BString name;
  EXPECT_EQ(info->get_Name(name.Address()), S_OK);
  return Text(name.Get());
}

inline LONG Code(IUnknown* object) {
  KOVA::ComPtr<ISpatialReferenceInfo> info;
  EXPECT_EQ(info.QueryFrom(object), S_OK);
  // Preset so that an unwritten code cannot pass for 0, which is a real answer.
  LONG code = -99;
  EXPECT_EQ(info->get_FactoryCode(&code), S_OK);
  return code;
}

inline KOVA::ComPtr<IStream> MemoryStream(const std::vector<uint8_t>& bytes = {}, int documentVersion = 3) {
  IStream* s = nullptr;
  // Empty input is passed as a null pointer with size 0, which gives an empty stream.
  EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()), &s),
            S_OK);
  KOVA::ComPtr<IStream> out;
  // Attach takes over the reference from the creation without adding one.
  out.Attach(s);
  EXPECT_EQ(ObStreamSetDocumentVersion(s, static_cast<kovaVemoraVersion>(documentVersion)), S_OK);
  return out;
}

using vxtest::Contents;
using vxtest::Rewind;

// A component stream: version word, length word, text bytes.
inline std::vector<uint8_t> StreamBytes(short version, const std::string& text, int64_t length = -1) {
  // A negative length means the true size of the text; any other value goes into the header as
  // given, even if false. The parameter has 64 bits so that 0xFFFFFFFF can be asked for without
  // turning into -1.
  uint32_t n = length < 0 ? static_cast<uint32_t>(text.size()) : static_cast<uint32_t>(length);
  // Sized by the text, not by the length word, so a false length costs no memory. StreamBytes(1,
  // "PARAMETER[") gives 16 bytes with a length word of 10.
  std::vector<uint8_t> bytes(6 + text.size());
  std::memcpy(bytes.data(), &version, 2);
  std::memcpy(bytes.data() + 2, &n, 4);
  if (!text.empty()) std::memcpy(bytes.data() + 6, text.data(), text.size());
  return bytes;
}

// The thread's error record names this interface and source.
inline void ExpectErrorRecord(REFIID iid, const wchar_t* source) {
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands the record over and clears it for the thread, so a second check needs a new
  // failure. A failing ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  ASSERT_NE(info, nullptr);
  GUID guid{};
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_TRUE(IsEqualGUID(guid, iid));
  BString text;
  EXPECT_EQ(info->GetSource(text.Address()), S_OK);
  EXPECT_EQ(Text(text.Get()), source);
  info->Release();
}

inline void ClearErrorRecord() { SetErrorInfo(0, nullptr); }

inline VARIANT Bstr(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  // The VARIANT owns this string, so the test must clear it, usually through VariantsGuard.
  V_BSTR(&v) = SysAllocString(text);
  return v;
}
inline VARIANT Real(double d) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_R8;
  V_R8(&v) = d;
  return v;
}
// VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an optional argument that was left
// out. It owns nothing and needs no clearing.
inline VARIANT Omitted() {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_ERROR;
  V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
  return v;
}
// An object that converts to no string and no number.
inline VARIANT Object(IUnknown* object) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_UNKNOWN;
  V_UNKNOWN(&v) = object;
  // VariantClear releases the object, so the VARIANT needs a reference of its own.
  object->AddRef();
  return v;
}

// Releases the VARIANTs of a test.
struct VariantsGuard {
  // The guard keeps addresses, so it must be declared after the VARIANTs it lists: locals are
  // destroyed in reverse order, and the guard then runs while they still exist.
  std::vector<VARIANT*> items;
  ~VariantsGuard() {
    for (VARIANT* v : items) VariantClear(v);
  }
};

// A foreign implementation of the public component interfaces: answers them, but is no
// object of this library.
class ForeignComponent : public ISpheroid, public ILinearUnit, public IHVDatum, public IClone, public IPersistStream,
                         public IKOVASpatialReference, public IVerticalCoordinateSystem, public IDatum {
 public:
  LONG refs = 1;
  // The class ID of a real component, so GetClassID alone does not show that the object is
  // foreign.
  CLSID clsid = CLSID_VerticalCoordinateSystem;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Eight bases each bring their own IUnknown. Going through ISpheroid makes the cast
    // unambiguous and gives the same IUnknown pointer on every query, as COM identity requires.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ISpheroid))
      *out = static_cast<ISpheroid*>(this);
    else if (IsEqualGUID(iid, IID_ILinearUnit))
      *out = static_cast<ILinearUnit*>(this);
    else if (IsEqualGUID(iid, IID_IHVDatum))
      *out = static_cast<IHVDatum*>(this);
    else if (IsEqualGUID(iid, IID_IClone))
      *out = static_cast<IClone*>(this);
    else if (IsEqualGUID(iid, IID_IPersistStream))
      *out = static_cast<IPersistStream*>(this);
    else if (IsEqualGUID(iid, IID_IKOVASpatialReference))
      *out = static_cast<IKOVASpatialReference*>(this);
    else if (IsEqualGUID(iid, IID_IVerticalCoordinateSystem))
      *out = static_cast<IVerticalCoordinateSystem*>(this);
    else if (IsEqualGUID(iid, IID_IDatum))
      *out = static_cast<IDatum*>(this);
    // IKOVAComponentImpl ends here, although the library's components answer it.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  // Does not delete at zero: the tests keep the object on the stack and compare its count.
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  // One override serves all the bases that declare the same method.
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Alias(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Abbreviation(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Remarks(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_FactoryCode(LONG*) override { return E_NOTIMPL; }
  HRESULT get_SemiMajorAxis(double*) override { return E_NOTIMPL; }
  HRESULT get_SemiMinorAxis(double*) override { return E_NOTIMPL; }
  HRESULT get_Flattening(double*) override { return E_NOTIMPL; }
  HRESULT get_ConversionFactor(double*) override { return E_NOTIMPL; }
  HRESULT get_MetersPerUnit(double*) override { return E_NOTIMPL; }
  HRESULT Clone(IClone**) override { return E_NOTIMPL; }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetClassID(CLSID* out) override {
    *out = clsid;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT get_KOVASpatialReferenceSize(LONG* bytes) override {
    *bytes = 4096;
    return S_OK;
  }
  HRESULT ImportFromKOVASpatialReference(BSTR, LONG*) override { return E_NOTIMPL; }
  // Writes far beyond any buffer it may be given: must never be called by the library.
  HRESULT ExportToKOVASpatialReference(wchar_t*, LONG*) override {
    // Marks the running test as failed without stopping it; neither argument is written.
    ADD_FAILURE() << "a foreign export was called";
    return E_FAIL;
  }
  HRESULT get_Usage(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Datum(IHVDatum**) override { return E_NOTIMPL; }
  HRESULT get_CoordinateUnit(ILinearUnit**) override { return E_NOTIMPL; }
  HRESULT put_CoordinateUnit(ILinearUnit*) override { return E_NOTIMPL; }
  HRESULT get_VerticalShift(double*) override { return E_NOTIMPL; }
  HRESULT put_VerticalShift(double) override { return E_NOTIMPL; }
  HRESULT get_PositiveDirection(int*) override { return E_NOTIMPL; }
  HRESULT put_PositiveDirection(int) override { return E_NOTIMPL; }
  HRESULT GetParameters(IParameter**) override { return E_NOTIMPL; }
  HRESULT get_Spheroid(ISpheroid**) override { return E_NOTIMPL; }
};

}  // namespace component_test_util_h
}  // namespace vxtest::spatialref
