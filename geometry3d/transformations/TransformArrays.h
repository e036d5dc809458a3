// The automation forms of the planar transformations: SAFEARRAY arguments checked before any
// byte of them is read (one dimension, element type and size, counts), then locked for the
// plain operation and unlocked on every way out. Point-object arrays are queried into a local
// array; the caller's array is never written.
#pragma once

#include <limits>
#include <vector>

#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

// The planar transformations' messages.
inline constexpr unsigned short c_msgCannotFit = 215;
inline constexpr unsigned short c_msgTooFewControlPoints = 232;
inline constexpr unsigned short c_msgNotAPoint = 254;
inline constexpr unsigned short c_msgFixedPointLost = 278;
inline constexpr unsigned short c_msgBadControlPointIndex = 324;
inline constexpr unsigned short c_msgNotSimilarity = 449;
inline constexpr unsigned short c_msgReverseCannotFit = 450;
inline constexpr unsigned short c_msgBadEnvelopes = 451;

inline bool vxForward(kovaTransformDirection direction) { return direction == kovaTransformForward; }

// The width + height of the points' extent, times the exact fits' relative tolerance.
inline double vxExactTolerance(LONG n, const WKSPoint* points) {
  const WKSEnvelope e = WKS::EnvelopeOf(n, points);
  return (WKS::Width(e) + WKS::Height(e)) * 1e-10;
}

// The SAFEARRAY's data, locked for a scope; null when it cannot be locked or holds none.
class LockedArray {
 public:
  explicit LockedArray(SAFEARRAY* array) : m_array(array) {
    if (FAILED(SafeArrayAccessData(array, &m_data)) || !m_data) {
      if (m_data) SafeArrayUnaccessData(array);
      m_data = nullptr;
      m_array = nullptr;
    }
  }
  ~LockedArray() {
    if (m_array) SafeArrayUnaccessData(m_array);
  }
  LockedArray(const LockedArray&) = delete;
  LockedArray& operator=(const LockedArray&) = delete;
  template <class T>
  T* As() const {
    return static_cast<T*>(m_data);
  }

 private:
  SAFEARRAY* m_array;
  void* m_data = nullptr;
};

// The element type an array is taken as.
enum class ArrayElement { Double, Long, Interface };

// Whether a is one-dimensional with elements of that type: VT_R8 for doubles, VT_I4 for longs,
// VT_UNKNOWN or VT_DISPATCH for interfaces. An array that carries no type is judged by its
// element size and by holding no references, which a typed array of another kind would.
bool vxArrayOf(SAFEARRAY* a, ArrayElement element);

// The element count of a one-dimensional array; -1 when it does not fit a LONG.
LONG vxElementCount(SAFEARRAY* a);

// The eight transform forms' shape: in and out checked (E_POINTER, then E_INVALIDARG for a
// wrong dimension, type, a count beyond LONG or an output shorter than the input), locked, and
// call(count, inData, outData) run with count the input's element count (halved for points).
template <class In, class Out, class F>
HRESULT vxTransformArrays(SAFEARRAY** in, SAFEARRAY** out, bool points, F&& call) {
  if (!in || !*in || !out || !*out) return E_POINTER;
  constexpr ArrayElement inType = sizeof(In) == sizeof(double) ? ArrayElement::Double : ArrayElement::Long;
  constexpr ArrayElement outType = sizeof(Out) == sizeof(double) ? ArrayElement::Double : ArrayElement::Long;
  if (!vxArrayOf(*in, inType) || !vxArrayOf(*out, outType)) return E_INVALIDARG;
  const LONG k = vxElementCount(*in), m = vxElementCount(*out);
  if (k < 0 || m < 0 || k > m) return E_INVALIDARG;
  LockedArray a(*in), b(*out);
  if ((k > 0 || m > 0) && (!a.As<In>() || !b.As<Out>())) return E_INVALIDARG;
  return call(points ? k / 2 : k, a.As<In>(), b.As<Out>());
}

// A parameter array of at least minimum doubles: call(data).
template <class F>
HRESULT vxParameterArray(SAFEARRAY** values, LONG minimum, F&& call) {
  if (!values || !*values) return E_POINTER;
  if (!vxArrayOf(*values, ArrayElement::Double)) return E_INVALIDARG;
  const LONG k = vxElementCount(*values);
  if (k < minimum) return E_INVALIDARG;
  LockedArray a(*values);
  if (!a.As<double>()) return E_INVALIDARG;
  return call(a.As<double>());
}

// The control points of two arrays of point interfaces, each element queried for IPoint into
// a local array (a null element, or one that is no point, stays null there).
struct ControlPointObjects {
  std::vector<ComPtr<IPoint>> from, to;
  std::vector<IPoint*> fromRaw, toRaw;
};
// E_POINTER, E_INVALIDARG (wrong dimension or type, a count beyond LONG, fewer targets than
// sources) or E_OUTOFMEMORY; S_OK with points filled, as many as the source array holds.
HRESULT vxControlPointObjects(SAFEARRAY** from, SAFEARRAY** to, ControlPointObjects* points);

// The coordinates of n point objects into two arrays: VX_E_NOT_A_POINT (the caller records it)
// for a null element, E_OUTOFMEMORY when the arrays cannot be made.
HRESULT vxControlPointCoords(LONG n, IPoint** from, IPoint** to, std::vector<WKSPoint>* a, std::vector<WKSPoint>* b);

}  // namespace KOVA
