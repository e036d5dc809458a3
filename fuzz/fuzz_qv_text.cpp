// Engine text readers over arbitrary bytes: every kind's reader gets the bytes, and whatever
// parses must write a text that parses again to the same text, plain and extended. The same
// text then goes to every component class through ImportFromKOVASpatialReference, the way a
// client's text reaches the engine; what a component takes exports a text that another
// component takes and exports alike.
#include "FuzzLibrary.h"
#include "qv/qv.h"

namespace {

struct Kind {
  qv_struct_t* (*parse)(const char*);
  int (*write)(const qv_struct_t*, int, char*);
  qv_struct_t* (*clone)(const qv_struct_t*);
};

const Kind kKinds[] = {
    {qv_unit_from_string, qv_unit_to_string_ext, qv_unit_clone},
    {qv_spheroid_from_string, qv_spheroid_to_string_ext, qv_spheroid_clone},
    {qv_datum_from_string, qv_datum_to_string_ext, qv_datum_clone},
    {qv_primem_from_string, qv_primem_to_string_ext, qv_primem_clone},
    {qv_parameter_from_string, qv_parameter_to_string_ext, qv_parameter_clone},
    {qv_projection_from_string, qv_projection_to_string_ext, qv_projection_clone},
    {qv_vdatum_from_string, qv_vdatum_to_string_ext, qv_vdatum_clone},
    {qv_vertcs_from_string, qv_vertcs_to_string_ext, qv_vertcs_clone},
};

using vxfuzz::Check;

// Imports the text into a new component of the class; null when it refuses.
vxfuzz::Ref<IUnknown> Imported(REFCLSID clsid, const std::wstring& text) {
  using namespace vxfuzz;
  Ref<IUnknown> component = Create<IUnknown>(clsid, IID_IUnknown);
  Ref<IKOVASpatialReference> sr = Query<IKOVASpatialReference>(component.get(), IID_IKOVASpatialReference);
  BSTR in = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  LONG read = 0;
  HRESULT hr = sr->ImportFromKOVASpatialReference(in, &read);
  SysFreeString(in);
  if (FAILED(hr)) return Ref<IUnknown>();
  return component;
}

void ComponentRoundTrips(const std::string& text) {
  using namespace vxfuzz;
  std::wstring wide;
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  for (const CLSID* clsid : c_components) {
    Ref<IUnknown> component = Imported(*clsid, wide);
    if (!component) continue;
    std::wstring first = EngineText(component.get());
    Ref<IUnknown> back = Imported(*clsid, first);
    Check(bool(back));
    Check(EngineText(back.get()) == first);
  }
}

bool SelfEqual(const qv_struct_t* a, const qv_struct_t* b) {
  switch (qv_kind(a)) {
    case QV_KIND_DATUM: return qv_datum_eq(a, b) != 0;
    case QV_KIND_VDATUM: return qv_vdatum_eq(a, b) != 0;
    case QV_KIND_VERTCS: return qv_vertcs_eq(a, b) != 0;
    default: return true;
  }
}

void RoundTrip(const Kind& kind, const qv_struct_t* def, int flag) {
  char text[QV_TEXT_SIZE];
  // Our text may be longer than the one read (1 becomes 1.0): then it is refused, not cut.
  if (kind.write(def, flag, text) != 0) {
    Check(text[0] == '\0');
    return;
  }
  Check(std::strlen(text) < QV_TEXT_SIZE);
  qv_struct_t* again = kind.parse(text);
  Check(again != nullptr);
  char second[QV_TEXT_SIZE];
  Check(kind.write(again, flag, second) == 0);
  Check(std::strcmp(text, second) == 0);
  Check(SelfEqual(def, again));
  Check(qv_factory_code(def) == qv_factory_code(again) || flag == 0);
  qv_struct_del(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);  // adds the terminator
  for (const Kind& kind : kKinds) {
    qv_struct_t* def = kind.parse(text.c_str());
    if (!def) continue;
    RoundTrip(kind, def, 0);
    RoundTrip(kind, def, 1);
    qv_struct_t* copy = kind.clone(def);
    Check(copy != nullptr && SelfEqual(def, copy));
    char name[QV_NAME_SIZE];
    Check(qv_name(def, name) == 0);
    qv_struct_del(copy);
    qv_struct_del(def);
  }
  ComponentRoundTrips(text);
  SetErrorInfo(0, nullptr);
  return 0;
}
