// The facade's well-known binary.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

HRESULT PolyBase::get_WkbSize(LONG* size) {
  return OnEdit([&](EditPolyBase* e) { return e->get_WkbSize(size); });
}

HRESULT PolyBase::ExportToWkb(LONG* size, BYTE* buffer) {
  return OnEdit([&](EditPolyBase* e) { return e->ExportToWkb(size, buffer); });
}

HRESULT PolyBase::ImportFromWkb(LONG* size, BYTE* buffer) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->ImportFromWkb(size, buffer); });
}

}  // namespace KOVA
