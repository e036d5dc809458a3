// Curve records to segment objects by their type word.
#include "geometry/segments/SegmentFactory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "framework/ResultCodes.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"

namespace KOVA {

namespace {

// A new T filled from the record; released again when its import refuses.
template <class T>
HRESULT Make(const WKSPoint& from, const WKSPoint& to, const double* zs, const double* ms, const LONG* ids,
             LONG maxBytes, const BYTE* record, ISpatialReference* sr, ISegment** segment, LONG* bytesRead) {
  // The new object's single reference has two ways out: the Release below when the import fails,
  // or the caller's *segment when it succeeds.
  T* made = new T(sr);
  // The import's signature is the interface's: it reads these, it does not keep them.
  WKSPoint ends[2] = {from, to};
  double z[2], m[2];
  LONG id[2];
  // The caller's arrays are const and the import takes writable pointers, so it gets local copies.
  // A null array is not read here and goes on as null, so the import can tell an absent pair from
  // a pair of values.
  if (zs) z[0] = zs[0], z[1] = zs[1];
  if (ms) m[0] = ms[0], m[1] = ms[1];
  if (ids) id[0] = ids[0], id[1] = ids[1];
  LONG read = 0;
  HRESULT hr = made->ImportFromKOVASegment(&ends[0], &ends[1], zs ? z : nullptr, ms ? m : nullptr,
                                           ids ? id : nullptr, maxBytes, const_cast<BYTE*>(record), &read);
  ISegment* s = static_cast<ITopologicalSegment2*>(made);
  if (FAILED(hr)) {
    // The out parameters are still null and 0 here, as g_CreateSegment set them before the call.
    s->Release();
    return hr;
  }
  *segment = s;
  *bytesRead = read;
  return S_OK;
}

}  // namespace

HRESULT g_CreateSegment(const WKSPoint& from, const WKSPoint& to, const double* zs, const double* ms, const LONG* ids,
                        LONG maxBytes, const BYTE* record, ISpatialReference* sr, ISegment** segment,
                        LONG* bytesRead) {
  if (!segment || !bytesRead) return E_POINTER;
  *segment = nullptr;
  *bytesRead = 0;
  // The type word takes four bytes, so with maxBytes of 3 this returns before the copy below could
  // read past the room. The length of the body is left to the import, which gets the same record
  // start and maxBytes.
  if (!record || maxBytes < 4) return VX_E_WRONG_TYPE;
  int32_t type = 0;
  // Copying the bytes puts no alignment demand on the record pointer.
  std::memcpy(&type, record, 4);  // little-endian, as the host
  switch (type) {
    case kovaSegmentCircularArc: return Make<Arc>(from, to, zs, ms, ids, maxBytes, record, sr, segment, bytesRead);
    case kovaSegmentBezier: return Make<BezierCurve>(from, to, zs, ms, ids, maxBytes, record, sr, segment, bytesRead);
    case kovaSegmentEllipticArc:
      return Make<EllipticArc>(from, to, zs, ms, ids, maxBytes, record, sr, segment, bytesRead);
    // A type word of 2, for example, ends here before any object is allocated.
    default: return VX_E_WRONG_TYPE;
  }
}

Segment* g_NewSegmentOf(const SegmentValue& value, ISpatialReference* sr) {
  // The explicit return type gives std::visit one result type for all classes. A new alternative
  // of SegmentValue needs its own branch, because control must not run off the end of the lambda.
  return std::visit(
      [sr](const auto& v) -> Segment* {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Ends>) return new Line(v.from, v.to, sr);
        if constexpr (std::is_same_v<V, ArcImpl>) return new Arc(v, sr);
        if constexpr (std::is_same_v<V, BezierCurveImpl>) return new BezierCurve(v, sr);
        if constexpr (std::is_same_v<V, EllipticArcImpl>) {
          auto* arc = new EllipticArc(sr);
          arc->Value() = v;
          return arc;
        }
      },
      value);
}

}  // namespace KOVA
