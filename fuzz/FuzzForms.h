// The buffer forms of the geometries, through their COM interfaces.
#pragma once

#include "FuzzLibrary.h"

namespace vxfuzz {

inline const BufferForm c_wkb = {
    [](IUnknown* o, LONG* n) { return Query<IWkb>(o, IID_IWkb)->get_WkbSize(n); },
    [](IUnknown* o, LONG* n, BYTE* b) { return Query<IWkb>(o, IID_IWkb)->ExportToWkb(n, b); },
    [](IUnknown* o, LONG* n, BYTE* b) { return Query<IWkb>(o, IID_IWkb)->ImportFromWkb(n, b); },
};

inline HRESULT ShapeSize(IUnknown* o, LONG* n) { return Query<IKOVAShape2>(o, IID_IKOVAShape2)->get_KOVAShapeSize(n); }
inline HRESULT ShapeWrite(IUnknown* o, LONG* n, BYTE* b) {
  return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ExportToKOVAShape(n, b);
}

// The shape reader a client of outside data calls: the untrusted one, the plain one, and the
// flagged one with each import flag.
inline BufferForm ShapeForm(int which) {
  switch (which % 6) {
    case 0:
      return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->NonTrustedImportFromKOVAShape(n, b);
              }};
    case 1:
      return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ImportFromKOVAShape(n, b);
              }};
    case 2: return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ImportFromKOVAShapeEx(0, n, b);
              }};
    case 3: return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ImportFromKOVAShapeEx(2, n, b);
              }};
    case 4: return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ImportFromKOVAShapeEx(4, n, b);
              }};
    default: return {ShapeSize, ShapeWrite, [](IUnknown* o, LONG* n, BYTE* b) {
                return Query<IKOVAShape2>(o, IID_IKOVAShape2)->ImportFromKOVAShapeEx(8, n, b);
              }};
  }
}

// Every shape reader over the same bytes.
inline void FuzzShapeReaders(REFCLSID clsid, const uint8_t* data, size_t size) {
  for (int which = 0; which < 6; ++which) FuzzBufferForm(clsid, ShapeForm(which), data, size);
}

// A stream load into a seeded object (see FuzzLoad), within its size bound when `bounded`.
inline void FuzzStreamLoad(REFCLSID clsid, const uint8_t* data, size_t size, bool bounded) {
  Ref<IUnknown> object = SeededGeometry(clsid);
  Ref<IPersistStream> persist = Query<IPersistStream>(object.get(), IID_IPersistStream);
  std::optional<std::vector<uint8_t>> saved = FuzzLoad(clsid, persist.get(), data, size);
  if (saved && bounded) CheckSizeBound(persist.get(), saved->size());
}

}  // namespace vxfuzz
