// The geometries' C-array operations for callers that hold SAFEARRAYs. The array is checked
// before the target sees it: one dimension, elements of the kind the operation takes (interface
// pointers as VT_UNKNOWN or VT_DISPATCH; doubles as VT_R8; point records as records of their
// size, or as VT_R8 arrays of two or three doubles a point), and data to read. Arrays of
// interfaces that the target takes in are converted only after every element has answered the
// element interface, so that a refused array is left as it was.
#include <memory>
#include <vector>

#include "environment/GeometryEnvironment.h"
#include "geometry/segments/Line.h"
#include "vexa/multipatch.h"

namespace KOVA {

namespace {

enum class Elements { Interfaces, Points, PointZs, Doubles };

// The array's data, locked for the call and unlocked on every way out.
class ArrayAccess {
 public:
  ArrayAccess() = default;
  ArrayAccess(const ArrayAccess&) = delete;
  ArrayAccess& operator=(const ArrayAccess&) = delete;
  ~ArrayAccess() {
    if (m_array) SafeArrayUnaccessData(m_array);
  }

  // E_POINTER for a missing array, E_INVALIDARG for one of another shape or element kind, or
  // without data.
  HRESULT Open(SAFEARRAY** holder, Elements kind) {
    if (!holder || !*holder) return E_POINTER;
    SAFEARRAY* a = *holder;
    if (SafeArrayGetDim(a) != 1) return E_INVALIDARG;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(a, &vt))) vt = VT_EMPTY;
    const ULONG size = SafeArrayGetElemsize(a);
    ULONG n = a->rgsabound[0].cElements;
    switch (kind) {
      case Elements::Interfaces:
        if ((vt != VT_UNKNOWN && vt != VT_DISPATCH) || size != sizeof(void*)) return E_INVALIDARG;
        break;
      case Elements::Doubles:
        if (vt != VT_R8 || size != sizeof(double)) return E_INVALIDARG;
        break;
      case Elements::Points:
      case Elements::PointZs: {
        const ULONG per = kind == Elements::Points ? 2 : 3;
        if (vt == VT_R8 && size == sizeof(double)) {
          if (n % per) return E_INVALIDARG;
          n /= per;
        } else if (size != per * sizeof(double) || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
          return E_INVALIDARG;
        }
        break;
      }
    }
    if (n > 0x7FFFFFFFu) return E_INVALIDARG;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data))) return E_INVALIDARG;
    m_array = a;
    if (!data) return E_INVALIDARG;
    m_data = data;
    m_count = static_cast<LONG>(n);
    return S_OK;
  }

  LONG Count() const { return m_count; }
  template <class T>
  T* Data() const {
    return static_cast<T*>(m_data);
  }

 private:
  SAFEARRAY* m_array = nullptr;
  void* m_data = nullptr;
  LONG m_count = 0;
};

// An array of interfaces handed in: each element is replaced by its interface I (the same
// object) for the call, once every one of them has answered it; the references the queries
// took are given back after the call.
template <class I>
class HandedIn {
 public:
  explicit HandedIn(ArrayAccess& access) : m_access(access) {}
  HandedIn(const HandedIn&) = delete;
  HandedIn& operator=(const HandedIn&) = delete;
  ~HandedIn() {
    for (I* p : m_converted) p->Release();
  }

  HRESULT Convert() {
    IUnknown** cells = m_access.Data<IUnknown*>();
    const LONG n = m_access.Count();
    std::vector<I*> converted(static_cast<size_t>(n), nullptr);
    for (LONG i = 0; i < n; ++i) {
      HRESULT hr = cells[i] ? cells[i]->QueryInterface(VX_IID_OF(I), reinterpret_cast<void**>(&converted[i]))
                            : E_INVALIDARG;
      if (FAILED(hr) || !converted[i]) {
        for (I* p : converted)
          if (p) p->Release();
        return E_INVALIDARG;
      }
    }
    // The array's reference on each object now stands for its element interface.
    for (LONG i = 0; i < n; ++i) cells[i] = converted[i];
    m_converted.swap(converted);
    return S_OK;
  }

  I** Data() { return reinterpret_cast<I**>(m_access.Data<IUnknown*>()); }

 private:
  ArrayAccess& m_access;
  std::vector<I*> m_converted;
};

// Runs call(count, data) over an array of the kind, the target checked first.
template <class Target, class Call>
HRESULT Bridge(Target* target, SAFEARRAY** array, Elements kind, Call&& call) {
  if (!target) return E_POINTER;
  ArrayAccess access;
  HRESULT hr = access.Open(array, kind);
  if (FAILED(hr)) return hr;
  return call(access);
}

// The same for an array of interfaces I that the target takes in.
template <class I, class Target, class Call>
HRESULT BridgeIn(Target* target, SAFEARRAY** array, Call&& call) {
  return Bridge(target, array, Elements::Interfaces, [&](ArrayAccess& access) -> HRESULT {
    HandedIn<I> in(access);
    HRESULT hr = in.Convert();
    return FAILED(hr) ? hr : call(access.Count(), in.Data());
  });
}

// The same for an array of interfaces I that the target fills.
template <class I, class Target, class Call>
HRESULT BridgeOut(Target* target, SAFEARRAY** array, Call&& call) {
  return Bridge(target, array, Elements::Interfaces,
                [&](ArrayAccess& access) { return call(access.Count(), access.Data<I*>()); });
}

}  // namespace

HRESULT GeometryEnvironment::QueryGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) {
  return BridgeOut<IGeometry>(target, geometries,
                              [&](LONG n, IGeometry** data) { return target->QueryGeometries(index, n, data); });
}
HRESULT GeometryEnvironment::AddGeometries(IGeometryCollection* target, SAFEARRAY** geometries) {
  return BridgeIn<IGeometry>(target, geometries, [&](LONG n, IGeometry** data) { return target->AddGeometries(n, data); });
}
HRESULT GeometryEnvironment::InsertGeometries(IGeometryCollection* target, LONG index, SAFEARRAY** geometries) {
  return BridgeIn<IGeometry>(target, geometries,
                             [&](LONG n, IGeometry** data) { return target->InsertGeometries(index, n, data); });
}
HRESULT GeometryEnvironment::SetGeometries(IGeometryCollection* target, SAFEARRAY** geometries) {
  return BridgeIn<IGeometry>(target, geometries, [&](LONG n, IGeometry** data) { return target->SetGeometries(n, data); });
}
HRESULT GeometryEnvironment::QueryPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return BridgeOut<IPoint>(target, points, [&](LONG n, IPoint** data) { return target->QueryPoints(index, n, data); });
}
HRESULT GeometryEnvironment::InsertPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return BridgeIn<IPoint>(target, points, [&](LONG n, IPoint** data) { return target->InsertPoints(index, n, data); });
}
HRESULT GeometryEnvironment::AddPoints(IPointCollection4* target, SAFEARRAY** points) {
  return BridgeIn<IPoint>(target, points, [&](LONG n, IPoint** data) { return target->AddPoints(n, data); });
}
HRESULT GeometryEnvironment::SetPoints(IPointCollection4* target, SAFEARRAY** points) {
  return BridgeIn<IPoint>(target, points, [&](LONG n, IPoint** data) { return target->SetPoints(n, data); });
}
HRESULT GeometryEnvironment::GetPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return BridgeOut<IPoint>(target, points, [&](LONG n, IPoint** data) { return target->GetPoints(index, n, data); });
}
HRESULT GeometryEnvironment::ReplacePoints(IPointCollection4* target, LONG index, LONG goingAway, SAFEARRAY** points) {
  return BridgeIn<IPoint>(target, points,
                          [&](LONG n, IPoint** data) { return target->ReplacePoints(index, n, goingAway, data); });
}
HRESULT GeometryEnvironment::AddWKSPointZs(IPointCollection4* target, SAFEARRAY** points) {
  return Bridge(target, points, Elements::PointZs,
                [&](ArrayAccess& a) { return target->AddWKSPointZs(a.Count(), a.Data<WKSPointZ>()); });
}
HRESULT GeometryEnvironment::SetWKSPointZs(IPointCollection4* target, SAFEARRAY** points) {
  return Bridge(target, points, Elements::PointZs,
                [&](ArrayAccess& a) { return target->SetWKSPointZs(a.Count(), a.Data<WKSPointZ>()); });
}
HRESULT GeometryEnvironment::QueryWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return Bridge(target, points, Elements::PointZs,
                [&](ArrayAccess& a) { return target->QueryWKSPointZs(index, a.Count(), a.Data<WKSPointZ>()); });
}
HRESULT GeometryEnvironment::InsertWKSPointZs(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return Bridge(target, points, Elements::PointZs,
                [&](ArrayAccess& a) { return target->InsertWKSPointZs(index, a.Count(), a.Data<WKSPointZ>()); });
}
HRESULT GeometryEnvironment::QuerySegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) {
  return BridgeOut<ISegment>(target, segments,
                             [&](LONG n, ISegment** data) { return target->QuerySegments(index, n, data); });
}
HRESULT GeometryEnvironment::AddSegments(ISegmentCollection* target, SAFEARRAY** segments) {
  return BridgeIn<ISegment>(target, segments, [&](LONG n, ISegment** data) { return target->AddSegments(n, data); });
}
HRESULT GeometryEnvironment::InsertSegments(ISegmentCollection* target, LONG index, SAFEARRAY** segments) {
  return BridgeIn<ISegment>(target, segments,
                            [&](LONG n, ISegment** data) { return target->InsertSegments(index, n, data); });
}
HRESULT GeometryEnvironment::ReplaceSegments(ISegmentCollection* target, LONG index, LONG goingAway,
                                             SAFEARRAY** segments) {
  return BridgeIn<ISegment>(target, segments, [&](LONG n, ISegment** data) {
    return target->ReplaceSegments(index, n, goingAway, data);
  });
}
HRESULT GeometryEnvironment::SetSegments(ISegmentCollection* target, SAFEARRAY** segments) {
  return BridgeIn<ISegment>(target, segments, [&](LONG n, ISegment** data) { return target->SetSegments(n, data); });
}
HRESULT GeometryEnvironment::Densify(ISegment* target, double maxDeviation, LONG* count, SAFEARRAY** lines) {
  // The array's length is the room the segment may fill.
  return BridgeOut<ILine>(target, lines,
                          [&](LONG n, ILine** data) { return target->Densify(n, maxDeviation, count, data); });
}
HRESULT GeometryEnvironment::ConstructBuffers(ITopologicalOperator2* target, SAFEARRAY** distances,
                                              IEnumGeometry** buffers) {
  return Bridge(target, distances, Elements::Doubles,
                [&](ArrayAccess& a) { return target->ConstructBuffers(a.Count(), a.Data<double>(), buffers); });
}
HRESULT GeometryEnvironment::QueryBeginningRings(IMultiPatch* target, LONG mask, SAFEARRAY** rings) {
  return BridgeOut<IRing>(target, rings,
                          [&](LONG n, IRing** data) { return target->QueryBeginningRings(mask, n, data); });
}
HRESULT GeometryEnvironment::QueryFollowingRings(IMultiPatch* target, IRing* beginning, SAFEARRAY** rings) {
  return BridgeOut<IRing>(target, rings,
                          [&](LONG n, IRing** data) { return target->QueryFollowingRings(beginning, n, data); });
}
HRESULT GeometryEnvironment::AddWKSPoints(IPointCollection4* target, SAFEARRAY** points) {
  return Bridge(target, points, Elements::Points,
                [&](ArrayAccess& a) { return target->AddWKSPoints(a.Count(), a.Data<WKSPoint>()); });
}
HRESULT GeometryEnvironment::SetWKSPoints(IPointCollection4* target, SAFEARRAY** points) {
  return Bridge(target, points, Elements::Points,
                [&](ArrayAccess& a) { return target->SetWKSPoints(a.Count(), a.Data<WKSPoint>()); });
}
HRESULT GeometryEnvironment::QueryWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return Bridge(target, points, Elements::Points,
                [&](ArrayAccess& a) { return target->QueryWKSPoints(index, a.Count(), a.Data<WKSPoint>()); });
}
HRESULT GeometryEnvironment::InsertWKSPoints(IPointCollection4* target, LONG index, SAFEARRAY** points) {
  return Bridge(target, points, Elements::Points,
                [&](ArrayAccess& a) { return target->InsertWKSPoints(index, a.Count(), a.Data<WKSPoint>()); });
}
HRESULT GeometryEnvironment::SplitAtDistances(IPolycurve2* target, SAFEARRAY** distances, VARIANT_BOOL asRatios,
                                              VARIANT_BOOL createParts, IEnumSplitPoint** splitInfo) {
  return Bridge(target, distances, Elements::Doubles, [&](ArrayAccess& a) {
    return target->SplitAtDistances(a.Count(), a.Data<double>(), asRatios, createParts, splitInfo);
  });
}
HRESULT GeometryEnvironment::SplitDivideLength(ISegment* target, double offset, double length, VARIANT_BOOL asRatio,
                                               LONG* count, SAFEARRAY** segments) {
  if (!count) return E_POINTER;
  // The segment takes no room: it writes as many pieces as the division makes, at most the
  // segments' piece limit. They go to a block of that size first and reach the caller's array
  // only when they fit it; otherwise they are released and the array stays as it was.
  return BridgeOut<ISegment>(target, segments, [&](LONG n, ISegment** data) -> HRESULT {
    std::unique_ptr<ISegment*[]> pieces(new ISegment*[static_cast<size_t>(Line::c_MaxPieces) + 1]);
    LONG made = 0;
    HRESULT hr = target->SplitDivideLength(offset, length, asRatio, &made, pieces.get());
    if (FAILED(hr)) return hr;
    if (made < 0 || made > n) {
      for (LONG i = 0; i < made; ++i)
        if (pieces[i]) pieces[i]->Release();
      *count = 0;
      return E_INVALIDARG;
    }
    for (LONG i = 0; i < made; ++i) data[i] = pieces[i];
    *count = made;
    return hr;
  });
}

}  // namespace KOVA
