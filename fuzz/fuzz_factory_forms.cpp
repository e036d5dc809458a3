// The geometry environment's factory on arbitrary bytes, as a shape buffer, as WKB and as WKB
// in a VARIANT (the first byte chooses): the caller's bytes are never written, a refusal hands
// out nothing, and a geometry made writes a form that the factory reads back to the same bytes.
#include "FuzzForms.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Ref;

// The form the made geometry writes, read back by the factory and written again.
void CheckRoundTrip(IGeometryFactory3* factory, IGeometry* made, bool wkb) {
  const vxfuzz::BufferForm form =
      wkb ? vxfuzz::c_wkb : vxfuzz::BufferForm{vxfuzz::ShapeSize, vxfuzz::ShapeWrite, nullptr};
  LONG bound = 0;
  if (FAILED(form.size(made, &bound)) || bound < 0) return;  // a geometry without this form
  std::vector<BYTE> out(static_cast<size_t>(bound));
  LONG written = bound;
  if (FAILED(form.write(made, &written, out.data()))) return;
  Check(written >= 0 && written <= bound);
  out.resize(static_cast<size_t>(written));
  std::vector<BYTE> copy = out;
  LONG n = written;
  Ref<IGeometry> back;
  HRESULT hr = wkb ? factory->CreateGeometryFromWkb(&n, copy.data(), back.out())
                   : factory->CreateGeometry(&n, copy.data(), back.out());
  Check(SUCCEEDED(hr) && back && n == written);
  std::vector<BYTE> again = vxfuzz::Written(back.get(), form);
  if (again == out) return;
  // An empty geometry may write the leftovers of what it was read from; what it writes once it
  // has been through the writer is then the fixed point.
  VARIANT_BOOL empty = VARIANT_FALSE;
  Check(made->get_IsEmpty(&empty) == S_OK && empty);
  CheckRoundTrip(factory, back.get(), wkb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t which = data[0] % 3;
  std::vector<BYTE> bytes(data + 1, data + size);  // exactly the input: ASan sees any overread
  Ref<IGeometryFactory3> factory = vxfuzz::Create<IGeometryFactory3>(CLSID_GeometryEnvironment, IID_IGeometryFactory3);
  Ref<IGeometry> made;
  LONG n = static_cast<LONG>(bytes.size());
  HRESULT hr = E_FAIL;
  if (which == 0) {
    hr = factory->CreateGeometry(&n, bytes.empty() ? nullptr : bytes.data(), made.out());
  } else if (which == 1) {
    hr = factory->CreateGeometryFromWkb(&n, bytes.empty() ? nullptr : bytes.data(), made.out());
  } else {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    Check(array != nullptr);
    void* cells = nullptr;
    Check(SafeArrayAccessData(array, &cells) == S_OK);
    if (!bytes.empty()) std::memcpy(cells, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_ARRAY | VT_UI1;
    V_ARRAY(&v) = array;
    n = 1 << 30;  // more than the array holds: only what it holds may be read
    hr = factory->CreateGeometryFromWkbVariant(v, made.out(), &n);
    VariantClear(&v);
  }
  Check(std::equal(bytes.begin(), bytes.end(), data + 1));
  if (FAILED(hr)) {
    Check(!made);
    return 0;
  }
  Check(made && n >= 0 && static_cast<size_t>(n) <= bytes.size());
  CheckRoundTrip(factory.get(), made.get(), which != 0);
  return 0;
}
