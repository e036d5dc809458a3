// PRJ and engine text through the spatial-reference environment: arbitrary bytes, read as
// UTF-8 (or as raw wide units), go to the PRJ and engine-text creations; whatever yields a
// spatial reference must write an engine text that creates an equal one with the same text.
#include <string>

#include "FuzzLibrary.h"
#include "vexa/platform/utf8.h"
#include "vexa/srfactory.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

std::wstring EngineText(ISpatialReference* sr) {
  Ref<IKOVASpatialReferenceGEN> form;
  if (sr->QueryInterface(IID_IKOVASpatialReferenceGEN, form.outVoid()) != S_OK) return L"";
  BSTR text = nullptr;
  LONG bytes = 0;
  Check(form->ExportToKOVASpatialReference(&text, &bytes) == S_OK && text);
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

void CheckRoundTrip(ISpatialReferenceFactory3* env, ISpatialReference* sr) {
  std::wstring text = EngineText(sr);
  if (text.empty()) return;
  BSTR b = SysAllocString(text.c_str());
  Ref<ISpatialReference> back;
  Check(env->CreateKOVASpatialReference(b, back.out(), nullptr) == S_OK && back);
  SysFreeString(b);
  Check(EngineText(back.get()) == text);
  Ref<IClone> a = Query<IClone>(sr, IID_IClone);
  Ref<IClone> c = Query<IClone>(back.get(), IID_IClone);
  VARIANT_BOOL equal = VARIANT_FALSE;
  Check(a->IsEqual(c.get(), &equal) == S_OK && equal == VARIANT_TRUE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  Ref<ISpatialReferenceFactory3> env =
      Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory3);
  std::wstring text;
  if (data[0] & 1) {
    // Raw wide units, surrogates and NULs included.
    for (size_t i = 1; i + 4 <= size; i += 4) {
      uint32_t unit = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<uint32_t>(data[i + 3]) << 24);
      text.push_back(static_cast<wchar_t>(unit));
    }
  } else {
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!vx::Utf8ToWide(bytes.c_str(), text)) text.assign(bytes.begin(), bytes.end());
  }
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  for (int prj = 0; prj < 2; ++prj) {
    Ref<ISpatialReference> sr;
    HRESULT hr = prj ? env->CreateKOVASpatialReferenceFromPRJ(b, sr.out())
                     : env->CreateKOVASpatialReference(b, sr.out(), nullptr);
    if (FAILED(hr)) Check(!sr);
    if (sr) CheckRoundTrip(env.get(), sr.get());
  }
  SysFreeString(b);
  SetErrorInfo(0, nullptr);
  return 0;
}
