/*
 * Turns automation arrays into control points in two steps. The arrays are first checked for shape
 * and element type, and each element is queried for IPoint into vectors that own the references;
 * the coordinates are then copied out of those objects as plain pairs. A bad element does not stop
 * the first step: it becomes a null that the second step reports.
 */
#include "geometry3d/transformations/TransformArrays.h"

#include <new>

#include "vexa/results.h"

namespace KOVA {

bool vxArrayOf(SAFEARRAY* a, ArrayElement element) {
  if (SafeArrayGetDim(a) != 1) return false;
  const UINT size = SafeArrayGetElemsize(a);
  const USHORT references = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;
  VARTYPE vt = VT_EMPTY;
  const bool typed = SUCCEEDED(SafeArrayGetVartype(a, &vt));
  switch (element) {
    case ArrayElement::Double:
      // Without a type, element size alone is ambiguous: in a 64-bit build an interface pointer is
      // as wide as a double. The feature flags separate the two.
      return size == sizeof(double) && (typed ? vt == VT_R8 : (a->fFeatures & references) == 0);
    case ArrayElement::Long:
      return size == sizeof(int32_t) && (typed ? vt == VT_I4 : (a->fFeatures & references) == 0);
    case ArrayElement::Interface:
      if (size != sizeof(IUnknown*)) return false;
      if (typed) return vt == VT_UNKNOWN || vt == VT_DISPATCH;
      return (a->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0;
  }
  return false;
}

LONG vxElementCount(SAFEARRAY* a) {
  const ULONG n = a->rgsabound[0].cElements;
  return n > static_cast<ULONG>(std::numeric_limits<LONG>::max()) ? -1 : static_cast<LONG>(n);
}

namespace {

HRESULT QueryPoints(SAFEARRAY* array, LONG n, std::vector<ComPtr<IPoint>>* points, std::vector<IPoint*>* raw) {
  try {
    points->assign(static_cast<size_t>(n), ComPtr<IPoint>());
    raw->assign(static_cast<size_t>(n), nullptr);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Returns before the lock, because an empty array may have no data and the null check below
  // would turn that into an error.
  if (n == 0) return S_OK;
  LockedArray data(array);
  IUnknown** items = data.As<IUnknown*>();
  if (!items) return E_INVALIDARG;
  for (LONG i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The raw pointer is borrowed from the ComPtr beside it, so it is valid only while that
    // element of points lives. A failed query leaves both null.
    if (items[i] && SUCCEEDED((*points)[k].QueryFrom(items[i]))) (*raw)[k] = (*points)[k].Get();
  }
  return S_OK;
}

}  // namespace

HRESULT vxControlPointObjects(SAFEARRAY** from, SAFEARRAY** to, ControlPointObjects* points) {
  if (!from || !*from || !to || !*to) return E_POINTER;
  if (!vxArrayOf(*from, ArrayElement::Interface) || !vxArrayOf(*to, ArrayElement::Interface)) return E_INVALIDARG;
  const LONG kf = vxElementCount(*from), kt = vxElementCount(*to);
  if (kf < 0 || kt < 0 || kf > kt) return E_INVALIDARG;
  HRESULT hr = QueryPoints(*from, kf, &points->from, &points->fromRaw);
  // Passes kf, not kt: 4 sources with 6 targets give 4 pairs, and the last two targets are
  // ignored.
  if (SUCCEEDED(hr)) hr = QueryPoints(*to, kf, &points->to, &points->toRaw);
  return hr;
}

HRESULT vxControlPointCoords(LONG n, IPoint** from, IPoint** to, std::vector<WKSPoint>* a, std::vector<WKSPoint>* b) {
  // Both vectors keep their previous contents here, so the caller must go by n and not by their
  // sizes.
  if (n <= 0) return S_OK;
  if (!from || !to) return E_POINTER;
  try {
    a->resize(static_cast<size_t>(n));
    b->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (LONG i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A failure midway leaves the vectors at full size but only partly filled, so their contents
    // count only on S_OK.
    if (!from[i] || !to[i]) return VX_E_NOT_A_POINT;
    if (FAILED(from[i]->QueryCoords(&(*a)[k].X, &(*a)[k].Y)) || FAILED(to[i]->QueryCoords(&(*b)[k].X, &(*b)[k].Y)))
      return VX_E_NOT_A_POINT;
  }
  return S_OK;
}

}  // namespace KOVA
