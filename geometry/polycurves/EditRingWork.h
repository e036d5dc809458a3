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

template <class T, class Fill>
HRESULT EditPolygon::MakeBag(LONG count, Fill&& fill, IGeometryBag** bag) {
  ComPtr<IGeometryCollection> members;
  HRESULT hr = members.CreateInstance(CLSID_GeometryBag);
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry> asGeometry;
  hr = asGeometry.QueryFrom(members.Get());
  if (FAILED(hr)) return hr;
  asGeometry->putref_SpatialReference(m_spatialReference);

  constexpr size_t c_onStack = 20;
  const size_t room = static_cast<size_t>(count > 0 ? count : 0);
  LocalArray<T*, c_onStack> slots(room);
  LONG written = 0;
  struct Release {
    LocalArray<T*, c_onStack>& slots;
    ~Release() {
      for (size_t k = slots.size(); k-- > 0;)
        if (slots[k]) slots[k]->Release();
    }
  } release{slots};
  if (room > 0) {
    hr = fill(slots.data(), &written);
    if (FAILED(hr)) return hr;
  }
  if (written > 0) {
    LocalArray<IGeometry*, c_onStack> geometries(static_cast<size_t>(written));
    for (LONG k = 0; k < written; ++k) geometries[static_cast<size_t>(k)] = slots[static_cast<size_t>(k)];
    hr = members->AddGeometries(written, geometries.data());
    if (FAILED(hr)) return hr;
  }
  return members->QueryInterface(IID_IGeometryBag, reinterpret_cast<void**>(bag));
}

}  // namespace KOVA
