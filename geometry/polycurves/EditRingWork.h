// What the polygon's ring and component operations share: working arrays that stay on the
// stack while they are small, and the steps that fill a new geometry bag.
#pragma once

#include <cstddef>
#include <memory>

#include "framework/Unknown.h"
#include "geometry/polycurves/EditPolygon.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"

namespace KOVA {

// count value-initialised elements, in place up to N, else on the heap (throws std::bad_alloc).
template <class T, size_t N>
class LocalArray {
 public:
  explicit LocalArray(size_t count) : m_count(count) {
    if (count > N) m_heap.reset(new T[count]());
    m_data = count > N ? m_heap.get() : m_local;
  }
  LocalArray(const LocalArray&) = delete;
  LocalArray& operator=(const LocalArray&) = delete;
  T* data() { return m_data; }
  T& operator[](size_t i) { return m_data[i]; }
  size_t size() const { return m_count; }

 private:
  T m_local[N]{};
  std::unique_ptr<T[]> m_heap;
  T* m_data;
  size_t m_count;
};

template <class T, class Count, class Fill>
HRESULT EditPolygon::MakeBag(Count&& count, Fill&& fill, IGeometryBag** bag) {
  if (!bag) return E_POINTER;
  *bag = nullptr;
  LONG room = 0;
  HRESULT hr = count(&room);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolygon4, [&]() -> HRESULT {
    ComPtr<IGeometryCollection> members;
    HRESULT step = members.CreateInstance(CLSID_GeometryBag);
    if (FAILED(step)) return step;
    ComPtr<IGeometry> asGeometry;
    step = asGeometry.QueryFrom(members.Get());
    if (FAILED(step)) return step;
    asGeometry->putref_SpatialReference(m_spatialReference);

    constexpr size_t c_onStack = 20;
    LocalArray<T*, c_onStack> slots(static_cast<size_t>(room > 0 ? room : 0));
    LONG written = 0;
    struct Release {
      LocalArray<T*, c_onStack>& slots;
      ~Release() {
        for (size_t k = slots.size(); k-- > 0;)
          if (slots[k]) slots[k]->Release();
      }
    } release{slots};
    if (room > 0) {
      step = fill(room, slots.data(), &written);
      if (FAILED(step)) return step;
    }
    if (written > 0) {
      LocalArray<IGeometry*, c_onStack> geometries(static_cast<size_t>(written));
      for (LONG k = 0; k < written; ++k) geometries[static_cast<size_t>(k)] = slots[static_cast<size_t>(k)];
      step = members->AddGeometries(written, geometries.data());
      if (FAILED(step)) return step;
    }
    return members->QueryInterface(IID_IGeometryBag, reinterpret_cast<void**>(bag));
  });
}

}  // namespace KOVA
