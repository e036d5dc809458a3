// SAFEARRAY: a descriptor preceded by a hidden 16-byte header that holds the element type.
// Bounds are stored in reverse order of creation (rgsabound[0] is the last dimension), and
// indices are given in creation order; the first dimension varies fastest in memory.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

constexpr UINT kMaxDims = 64;
constexpr uint64_t kMaxBytes = uint64_t(1) << 31;

struct alignas(16) Hidden {
  VARTYPE vt;
  USHORT reserved[7];
};
static_assert(sizeof(Hidden) == 16, "hidden header size");

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
  }
}

USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return FADF_BSTR;
    case VT_UNKNOWN: return FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_DISPATCH;
    case VT_VARIANT: return FADF_VARIANT;
    default: return 0;
  }
}

Hidden* HiddenOf(SAFEARRAY* a) { return reinterpret_cast<Hidden*>(a) - 1; }

uint64_t CellCount(const SAFEARRAY* a) {
  uint64_t n = 1;
  for (USHORT i = 0; i < a->cDims; ++i) n *= a->rgsabound[i].cElements;
  return n;
}

// Element count of the given bounds, or false when the byte total exceeds the limit.
bool CountCells(UINT dims, const SAFEARRAYBOUND* bounds, ULONG elemSize, uint64_t& cells) {
  cells = 1;
  for (UINT i = 0; i < dims; ++i) {
    uint64_t n = bounds[i].cElements;
    if (n && cells > kMaxBytes / n) return false;
    cells *= n;
  }
  return cells <= kMaxBytes / elemSize;
}

void ReleaseCells(SAFEARRAY* a, uint64_t from, uint64_t to) {
  auto* base = static_cast<unsigned char*>(a->pvData);
  for (uint64_t i = from; i < to; ++i) {
    void* cell = base + i * a->cbElements;
    if (a->fFeatures & FADF_BSTR) {
      BSTR* b = static_cast<BSTR*>(cell);
      SysFreeString(*b);
      *b = nullptr;
    } else if (a->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      IUnknown** u = static_cast<IUnknown**>(cell);
      if (*u) (*u)->Release();
      *u = nullptr;
    } else if (a->fFeatures & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(cell));
    }
  }
}

SAFEARRAY* Create(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* given) {
  ULONG size = ElementSize(vt);
  if (!size || dims == 0 || dims > kMaxDims || !given) return nullptr;
  uint64_t cells;
  if (!CountCells(dims, given, size, cells)) return nullptr;
  size_t descriptor = sizeof(Hidden) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<Hidden*>(vxp::AllocateZeroed(1, descriptor));
  if (!block) return nullptr;
  void* data = vxp::AllocateZeroed(cells ? cells : 1, size);
  if (!data) {
    std::free(block);
    return nullptr;
  }
  block->vt = vt;
  auto* a = reinterpret_cast<SAFEARRAY*>(block + 1);
  a->cDims = static_cast<USHORT>(dims);
  a->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | FeaturesOf(vt));
  a->cbElements = size;
  a->cLocks = 0;
  a->pvData = data;
  for (UINT i = 0; i < dims; ++i) a->rgsabound[dims - 1 - i] = given[i];
  return a;
}

// Offset of the cell at the given indices (creation order), or false when out of bounds.
bool CellOffset(const SAFEARRAY* a, const LONG* indices, uint64_t& cell) {
  cell = 0;
  uint64_t stride = 1;
  for (USHORT i = 0; i < a->cDims; ++i) {
    const SAFEARRAYBOUND& b = a->rgsabound[a->cDims - 1 - i];
    int64_t k = static_cast<int64_t>(indices[i]) - b.lLbound;
    if (k < 0 || static_cast<uint64_t>(k) >= b.cElements) return false;
    cell += static_cast<uint64_t>(k) * stride;
    stride *= b.cElements;
  }
  return true;
}

}  // namespace

VXAPI SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) { return Create(vt, dims, bounds); }

VXAPI SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  SAFEARRAYBOUND bound{count, lowerBound};
  return Create(vt, 1, &bound);
}

VXAPI HRESULT SafeArrayDestroy(SAFEARRAY* a) {
  if (!a) return S_OK;
  if (a->cLocks) return DISP_E_ARRAYISLOCKED;
  ReleaseCells(a, 0, CellCount(a));
  std::free(a->pvData);
  std::free(HiddenOf(a));
  return S_OK;
}

VXAPI HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** dest) {
  if (!dest) return E_INVALIDARG;
  *dest = nullptr;
  if (!source) return S_OK;
  SAFEARRAYBOUND given[kMaxDims] = {};
  for (USHORT i = 0; i < source->cDims; ++i) given[i] = source->rgsabound[source->cDims - 1 - i];
  SAFEARRAY* copy = Create(HiddenOf(source)->vt, source->cDims, given);
  if (!copy) return E_OUTOFMEMORY;
  uint64_t cells = CellCount(source);
  auto* from = static_cast<unsigned char*>(source->pvData);
  auto* to = static_cast<unsigned char*>(copy->pvData);
  for (uint64_t i = 0; i < cells; ++i) {
    void* s = from + i * source->cbElements;
    void* d = to + i * source->cbElements;
    if (source->fFeatures & FADF_BSTR) {
      BSTR b = *static_cast<BSTR*>(s);
      if (b) {
        BSTR c = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b), SysStringByteLen(b));
        if (!c) {
          SafeArrayDestroy(copy);
          return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(d) = c;
      }
    } else if (source->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      IUnknown* u = *static_cast<IUnknown**>(s);
      if (u) u->AddRef();
      *static_cast<IUnknown**>(d) = u;
    } else if (source->fFeatures & FADF_VARIANT) {
      HRESULT hr = VariantCopy(static_cast<VARIANT*>(d), static_cast<VARIANT*>(s));
      if (FAILED(hr)) {
        SafeArrayDestroy(copy);
        return hr;
      }
    } else {
      std::memcpy(d, s, source->cbElements);
    }
  }
  *dest = copy;
  return S_OK;
}

VXAPI UINT SafeArrayGetDim(SAFEARRAY* a) { return a ? a->cDims : 0; }
VXAPI UINT SafeArrayGetElemsize(SAFEARRAY* a) { return a ? a->cbElements : 0; }

VXAPI HRESULT SafeArrayGetVartype(SAFEARRAY* a, VARTYPE* vt) {
  if (!a || !vt) return E_INVALIDARG;
  if (!(a->fFeatures & FADF_HAVEVARTYPE)) return E_INVALIDARG;
  *vt = HiddenOf(a)->vt;
  return S_OK;
}

VXAPI HRESULT SafeArrayGetLBound(SAFEARRAY* a, UINT dim, LONG* lowerBound) {
  if (!a || !lowerBound) return E_INVALIDARG;
  if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
  *lowerBound = a->rgsabound[a->cDims - dim].lLbound;
  return S_OK;
}

VXAPI HRESULT SafeArrayGetUBound(SAFEARRAY* a, UINT dim, LONG* upperBound) {
  if (!a || !upperBound) return E_INVALIDARG;
  if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = a->rgsabound[a->cDims - dim];
  *upperBound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

VXAPI HRESULT SafeArrayLock(SAFEARRAY* a) {
  if (!a) return E_INVALIDARG;
  if (a->cLocks >= 0xFFFF) return E_UNEXPECTED;
  ++a->cLocks;
  return S_OK;
}

VXAPI HRESULT SafeArrayUnlock(SAFEARRAY* a) {
  if (!a) return E_INVALIDARG;
  if (a->cLocks == 0) return E_UNEXPECTED;
  --a->cLocks;
  return S_OK;
}

VXAPI HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data) {
  if (!a || !data) return E_INVALIDARG;
  HRESULT hr = SafeArrayLock(a);
  if (FAILED(hr)) return hr;
  *data = a->pvData;
  return S_OK;
}

VXAPI HRESULT SafeArrayUnaccessData(SAFEARRAY* a) { return SafeArrayUnlock(a); }

VXAPI HRESULT SafeArrayGetElement(SAFEARRAY* a, LONG* indices, void* value) {
  if (!a || !indices || !value) return E_INVALIDARG;
  uint64_t cell;
  if (!CellOffset(a, indices, cell)) return DISP_E_BADINDEX;
  void* s = static_cast<unsigned char*>(a->pvData) + cell * a->cbElements;
  if (a->fFeatures & FADF_BSTR) {
    BSTR b = *static_cast<BSTR*>(s);
    BSTR c = nullptr;
    if (b && !(c = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b), SysStringByteLen(b)))) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(value) = c;
  } else if (a->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u = *static_cast<IUnknown**>(s);
    if (u) u->AddRef();
    *static_cast<IUnknown**>(value) = u;
  } else if (a->fFeatures & FADF_VARIANT) {
    auto* out = static_cast<VARIANT*>(value);
    VariantInit(out);
    return VariantCopy(out, static_cast<VARIANT*>(s));
  } else {
    std::memcpy(value, s, a->cbElements);
  }
  return S_OK;
}

// As on Win32: for BSTR and interface arrays `value` is the BSTR or pointer itself; for
// every other type it points at the value.
VXAPI HRESULT SafeArrayPutElement(SAFEARRAY* a, LONG* indices, void* value) {
  if (!a || !indices) return E_INVALIDARG;
  uint64_t cell;
  if (!CellOffset(a, indices, cell)) return DISP_E_BADINDEX;
  void* d = static_cast<unsigned char*>(a->pvData) + cell * a->cbElements;
  if (a->fFeatures & FADF_BSTR) {
    BSTR b = static_cast<BSTR>(value);
    BSTR c = nullptr;
    if (b && !(c = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b), SysStringByteLen(b)))) return E_OUTOFMEMORY;
    SysFreeString(*static_cast<BSTR*>(d));
    *static_cast<BSTR*>(d) = c;
  } else if (a->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* u = static_cast<IUnknown*>(value);
    if (u) u->AddRef();
    IUnknown* old = *static_cast<IUnknown**>(d);
    *static_cast<IUnknown**>(d) = u;
    if (old) old->Release();
  } else if (a->fFeatures & FADF_VARIANT) {
    if (!value) return E_INVALIDARG;
    return VariantCopy(static_cast<VARIANT*>(d), static_cast<VARIANT*>(value));
  } else {
    if (!value) return E_INVALIDARG;
    std::memcpy(d, value, a->cbElements);
  }
  return S_OK;
}

VXAPI HRESULT SafeArrayRedim(SAFEARRAY* a, SAFEARRAYBOUND* lastBound) {
  if (!a || !lastBound) return E_INVALIDARG;
  if (a->cLocks) return DISP_E_ARRAYISLOCKED;
  SAFEARRAYBOUND bounds[kMaxDims] = {};
  for (USHORT i = 0; i < a->cDims; ++i) bounds[i] = a->rgsabound[i];
  bounds[0] = *lastBound;
  uint64_t cells;
  if (!CountCells(a->cDims, bounds, a->cbElements, cells)) return E_OUTOFMEMORY;
  uint64_t old = CellCount(a);
  if (cells < old) ReleaseCells(a, cells, old);
  void* data = vxp::Reallocate(a->pvData, (cells ? cells : 1) * a->cbElements);
  if (!data) {
    if (cells > old) return E_OUTOFMEMORY;  // growing leaves the array as it was
    // The dropped cells are released already: the old block holds the smaller array as well.
    data = a->pvData;
  }
  if (cells > old) std::memset(static_cast<unsigned char*>(data) + old * a->cbElements, 0, (cells - old) * a->cbElements);
  a->pvData = data;
  a->rgsabound[0] = *lastBound;
  return S_OK;
}
