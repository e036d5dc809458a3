// The polyline and polygon WKB readers on arbitrary bytes, in any of the flavours peers write,
// in shape and in edit mode: they never write into the caller's buffer, a refusal leaves the
// geometry as it was, what is accepted is held, Z and M included, and writes back to a fixed
// point. A polygon whose rings the writer cannot place (a hole in no exterior ring, rings with
// no exterior one) may refuse the export, and only so.
#include "FuzzWkb.h"

namespace {

constexpr HRESULT c_notKnownSimple = static_cast<HRESULT>(0x80040218);

std::vector<BYTE> WrittenOrEmpty(IUnknown* object, bool* refused) {
  LONG bound = 0;
  HRESULT hr = vxfuzz::c_wkb.size(object, &bound);
  *refused = hr == c_notKnownSimple;
  if (*refused) return {};
  return vxfuzz::Written(object, vxfuzz::c_wkb);
}

void Fuzz(REFCLSID clsid, bool edit, const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  vxfuzz::Ref<IUnknown> object = vxfuzz::SeededGeometry(clsid);
  if (edit) vxfuzz::Check(bool(vxfuzz::Query<IPolycurve>(object.get(), IID_IPolycurve)));
  const std::vector<uint8_t> before = vxfuzz::State(object.get());
  LONG n = static_cast<LONG>(size);
  HRESULT hr = vxfuzz::c_wkb.read(object.get(), &n, bytes.empty() ? nullptr : bytes.data());
  vxfuzz::Check(std::equal(bytes.begin(), bytes.end(), data));
  if (FAILED(hr)) {
    vxfuzz::Check(vxfuzz::State(object.get()) == before);
    return;
  }
  vxfuzz::Check(n >= 0 && static_cast<size_t>(n) <= size);
  vxfuzz::CheckWkbContent(clsid, vxfuzz::WkbKind::Poly, object.get(), data, static_cast<size_t>(n));
  bool refused = false;
  const std::vector<BYTE> out = WrittenOrEmpty(object.get(), &refused);
  if (refused) return;
  // Read back in the same mode: the two modes sum ring areas apart, so a ring of next to no
  // area may be exterior in one and not in the other.
  vxfuzz::Ref<IUnknown> back = vxfuzz::Create<IUnknown>(clsid, IID_IUnknown);
  if (edit) vxfuzz::Check(bool(vxfuzz::Query<IPolycurve>(back.get(), IID_IPolycurve)));
  std::vector<BYTE> copy = out;
  LONG read = static_cast<LONG>(copy.size());
  vxfuzz::Check(vxfuzz::c_wkb.read(back.get(), &read, copy.data()) == S_OK && read == static_cast<LONG>(out.size()));
  vxfuzz::Check(vxfuzz::Written(back.get(), vxfuzz::c_wkb) == out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (bool edit : {false, true}) {
    Fuzz(CLSID_Polyline, edit, data, size);
    Fuzz(CLSID_Polygon, edit, data, size);
  }
  return 0;
}
