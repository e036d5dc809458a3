// Curve queries of the edit representation: length, end points, the point, tangent and
// normal at a distance along all parts, subcurves, closure, reversal and the nearest point
// with its distance along. Distance runs over the parts in order, the end of one part and the
// start of the next lying at the same distance; each query finds the part or segment
// concerned and leaves the geometry to it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

namespace {

const IID& CurveFace(bool threeD) { return threeD ? IID_ICurve3D : IID_ICurve; }

bool PartIsEmpty(IPath* part) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return FAILED(part->get_IsEmpty(&empty)) || empty;
}

double Distance(IPoint* a, IPoint* b, bool threeD) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  a->QueryCoords(&ax, &ay);
  b->QueryCoords(&bx, &by);
  double d2 = (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
  if (threeD) {
    double az = NumericConstants::TheNaN, bz = NumericConstants::TheNaN;
    a->get_Z(&az);
    b->get_Z(&bz);
    d2 += (az - bz) * (az - bz);
  }
  return std::sqrt(d2);
}

// A part's 2D or 3D length; a part that cannot say adds nothing.
double PartLength(IPath* part, bool threeD) {
  double length = 0.0;
  if (!threeD) return SUCCEEDED(part->get_Length(&length)) ? length : 0.0;
  ComPtr<ICurve3D> curve;
  if (FAILED(curve.QueryFrom(part)) || FAILED(curve->get_Length3D(&length))) return 0.0;
  return length;
}

}  // namespace


bool EditPolyBase::IsEmptyGeometry() {
  for (LONG i = 0; i < m_parts.Count(); ++i)
    if (!PartIsEmpty(m_parts[i])) return false;
  return true;
}

// A part's record is promoted as the walk reaches it: a walk that runs out of memory answers
// E_OUTOFMEMORY with its record.
HRESULT EditPolyBase::ForEachSegment(const std::function<bool(ISegment*, LONG, LONG)>& visit) {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    WalkSegments([&](ISegment* segment, LONG part, LONG index, LONG) { return !visit(segment, part, index); });
    return S_OK;
  });
}

// A distance past every segment falls in the last segment met, so trailing parts without
// segments do not leave the walk without an answer.
HRESULT EditPolyBase::AdvanceByDistance(double distance, bool asRatio, ISegment** segment, double* remainder,
                                        LONG* part) {
  *segment = nullptr;
  *remainder = NumericConstants::TheNaN;
  if (asRatio) {
    double total = 0.0;
    get_Length(&total);
    distance *= total;
  }
  double sum = 0.0, lastStart = 0.0;
  ComPtr<ISegment> last;
  LONG lastPart = -1;
  HRESULT hr = ForEachSegment([&](ISegment* s, LONG p, LONG) {
    double length = 0.0;
    s->get_Length(&length);
    last = s;
    lastPart = p;
    lastStart = sum;
    if (sum + length >= distance) return true;
    sum += length;
    return false;
  });
  if (FAILED(hr)) return hr;
  if (last) {
    *remainder = distance - lastStart;
    if (part) *part = lastPart;
    *segment = last.Detach();
  }
  return S_OK;
}

HRESULT EditPolyBase::get_Length(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    UpdateLength();  // a part's curve record is promoted to be measured
    *length = m_length;
    return S_OK;
  });
}

namespace {
// The ends of the whole curve are those of its first and last non-empty parts: an empty
// part at either end has no point to give. -1: every part is empty.
LONG EndPart(const BaseArray<IPath*>& parts, bool last) {
  const LONG n = parts.Count();
  for (LONG k = 0; k < n; ++k) {
    const LONG i = last ? n - 1 - k : k;
    if (!PartIsEmpty(parts[i])) return i;
  }
  return -1;
}

// Without a part to ask, the point is made empty.
HRESULT QueryEnd(UnknownErrorBase& reporter, const BaseArray<IPath*>& parts, IPoint* point, bool atTo) {
  if (!point) return E_POINTER;
  const LONG i = EndPart(parts, atTo);
  if (i >= 0) return atTo ? parts[i]->QueryToPoint(point) : parts[i]->QueryFromPoint(point);
  point->SetEmpty();
  return reporter.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
}
}  // namespace

HRESULT EditPolyBase::QueryFromPoint(IPoint* from) { return QueryEnd(*this, m_parts, from, false); }
HRESULT EditPolyBase::QueryToPoint(IPoint* to) { return QueryEnd(*this, m_parts, to, true); }

HRESULT EditPolyBase::get_FromPoint(IPoint** from) {
  if (!from) return E_POINTER;
  *from = nullptr;
  const LONG i = EndPart(m_parts, false);
  return i < 0 ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve) : m_parts[i]->get_FromPoint(from);
}

HRESULT EditPolyBase::get_ToPoint(IPoint** to) {
  if (!to) return E_POINTER;
  *to = nullptr;
  const LONG i = EndPart(m_parts, true);
  return i < 0 ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve) : m_parts[i]->get_ToPoint(to);
}

// The setters move the start of the whole curve and its end, not the ends of one part.
HRESULT EditPolyBase::PutEnd(IPoint* point, bool atTo) {
  if (!point) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (point->get_IsEmpty(&empty) == S_OK && empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    if (m_parts.Count() == 0) m_parts.Insert(CreatePart());
    InvalThis(geometryInvalAll, false);
    return atTo ? m_parts[m_parts.Count() - 1]->put_ToPoint(point) : m_parts[0]->put_FromPoint(point);
  });
}

HRESULT EditPolyBase::put_FromPoint(IPoint* from) { return PutEnd(from, false); }
HRESULT EditPolyBase::put_ToPoint(IPoint* to) { return PutEnd(to, true); }

// The selected segment applies the caller's extension to a remainder outside its own range;
// the curve adds nothing of its own, and the segment's answer is the answer. Without a
// segment the target is made empty.
namespace {
// The walk allocates (its visitor, the objects of records it reaches): guarded.
template <class Ask>
HRESULT AskSegmentAt(EditPolyBase& g, double distance, VARIANT_BOOL asRatio, IGeometry* target, Ask ask) {
  if (!target) return E_POINTER;
  return vxGuard(&g, IID_ICurve, [&]() -> HRESULT {
    ComPtr<ISegment> segment;
    double remainder = 0.0;
    if (!g.IsEmptyGeometry()) {
      HRESULT hr = g.AdvanceByDistance(distance, asRatio != VARIANT_FALSE, segment.Address(), &remainder, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (!segment) {
      target->SetEmpty();
      return g.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
    }
    return ask(segment.Get(), remainder);
  });
}
}  // namespace

HRESULT EditPolyBase::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                 IPoint* point) {
  return AskSegmentAt(*this, distance, asRatio, point, [&](ISegment* segment, double remainder) {
    return segment->QueryPoint(extension, remainder, VARIANT_FALSE, point);
  });
}

HRESULT EditPolyBase::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                   double length, ILine* tangent) {
  return AskSegmentAt(*this, distance, asRatio, tangent, [&](ISegment* segment, double remainder) {
    return segment->QueryTangent(extension, remainder, VARIANT_FALSE, length, tangent);
  });
}

HRESULT EditPolyBase::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                  double length, ILine* normal) {
  return AskSegmentAt(*this, distance, asRatio, normal, [&](ISegment* segment, double remainder) {
    return segment->QueryNormal(extension, remainder, VARIANT_FALSE, length, normal);
  });
}

// The curve walker cuts the parts and answers a new polyline, for polygons as well.
HRESULT EditPolyBase::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (IsEmptyGeometry()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  ComPtr<IEnumCurve> walker;
  HRESULT hr = get_EnumCurve(walker.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IEnumCurve2> cutter;
  hr = cutter.QueryFrom(walker.Get());
  if (FAILED(hr)) return hr;
  return cutter->GetSubcurve(fromDistance, toDistance, asRatio, subcurve);
}

HRESULT EditPolyBase::ReverseOrientation() {
  const LONG n = m_parts.Count();
  for (LONG i = 0; i < n - 1 - i; ++i) std::swap(m_parts[i], m_parts[n - 1 - i]);
  for (LONG i = 0; i < n; ++i) m_parts[i]->ReverseOrientation();
  InvalThis(geometryInvalAttributes, true);
  PartsReversed();
  return S_OK;
}

HRESULT EditPolyBase::get_IsClosed(VARIANT_BOOL* closed) { return BasicGet_IsClosed(closed, false); }

// Closed when every part is; the first part that is not (or cannot tell) decides, with what
// it wrote. No part at all counts as closed.
HRESULT EditPolyBase::BasicGet_IsClosed(VARIANT_BOOL* closed, bool threeD) {
  if (!closed) return E_POINTER;
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    *closed = VARIANT_FALSE;
    HRESULT hr;
    if (threeD) {
      ComPtr<ICurve3D> curve;
      hr = curve.QueryFrom(m_parts[i]);
      if (SUCCEEDED(hr)) hr = curve->get_IsClosed3D(closed);
    } else {
      hr = m_parts[i]->get_IsClosed(closed);
    }
    if (hr != S_OK) return S_FALSE;
  }
  *closed = VARIANT_TRUE;
  return S_OK;
}

HRESULT EditPolyBase::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                            IPoint* out, double* distanceAlong, double* distanceFrom,
                                            VARIANT_BOOL* rightSide) {
  return BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide, false);
}

// The part holding the nearest segment answers for itself; the lengths of the parts before
// it place its answer along the whole curve. Only the overall ends snap.
HRESULT EditPolyBase::BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                                 IPoint* out, double* distanceAlong, double* distanceFrom,
                                                 VARIANT_BOOL* rightSide, bool threeD) {
  if (!in) return E_POINTER;
  if (IsEmptyGeometry()) {
    if (distanceAlong) *distanceAlong = NumericConstants::TheNaN;
    if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
    if (rightSide) *rightSide = VARIANT_FALSE;
    if (out) out->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, CurveFace(threeD));
  }
  return vxGuard(this, CurveFace(threeD), [&]() -> HRESULT {
    LONG part = -1;
    VARIANT_BOOL hit = VARIANT_FALSE;
    HRESULT hr = BasicHitTest(in, -1.0, kovaGeometryPartBoundary, nullptr, nullptr, &part, nullptr, nullptr, &hit,
                              threeD);
    if (FAILED(hr)) return hr;
    // Parts of one point each hold no segment: the nearest of their vertices stands in.
    if (!hit) {
      hr = BasicHitTest(in, -1.0, kovaGeometryPartVertex, nullptr, nullptr, &part, nullptr, nullptr, &hit, threeD);
      if (FAILED(hr)) return hr;
    }
    if (!hit || part < 0 || part >= m_parts.Count()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, CurveFace(threeD));

    double before = 0.0;
    for (LONG i = 0; i < part; ++i) before += PartLength(m_parts[i], threeD);

    const auto none = static_cast<IUnknown*>(nullptr);
    Point found(none);
    IPoint* const foundFace = &found;
    {
      ToleranceScope scope(m_spatialReference, false, m_awareness & (kovaAttrZ | kovaAttrM));
      if (threeD) {
        ComPtr<ICurve3D> curve;
        hr = curve.QueryFrom(m_parts[part]);
        if (FAILED(hr)) return hr;
        curve->QueryPointAndDistance3D(extension, in, VARIANT_FALSE, foundFace, distanceAlong, distanceFrom);
      } else {
        m_parts[part]->QueryPointAndDistance(extension, in, VARIANT_FALSE, foundFace, distanceAlong, distanceFrom,
                                             rightSide);
      }
    }
    if (!distanceAlong && !out) return S_OK;

    ToleranceScope scope(m_spatialReference, false, threeD ? kovaAttrZ : 0);
    const ThreadGlobals* g = GetGlobals();
    const double xy = g->xyTolerance;
    double t = xy > 0 ? xy : 0.0;
    if (threeD) {
      const double z = (g->attributeToleranceMask & kovaAttrZ) ? g->zTolerance : 0.0;
      t = (std::isnan(xy) || std::isnan(z)) ? z : std::max(xy, z);
    }
    double along = distanceAlong ? *distanceAlong + before : 0.0;
    double total = 0.0;
    if (threeD) {
      for (LONG i = 0; i < m_parts.Count(); ++i) total += PartLength(m_parts[i], true);
    } else {
      get_Length(&total);
    }
    Point end(none);
    IPoint* const endFace = &end;
    if (SUCCEEDED(QueryFromPoint(endFace)) && Distance(foundFace, endFace, threeD) <= t) {
      static_cast<IClone*>(&found)->Assign(static_cast<IClone*>(&end));
      along = 0.0;
    } else if (SUCCEEDED(QueryToPoint(endFace)) && Distance(foundFace, endFace, threeD) <= t) {
      static_cast<IClone*>(&found)->Assign(static_cast<IClone*>(&end));
      along = total;
    }
    if (distanceAlong) *distanceAlong = asRatio ? along / total : along;
    if (out) {
      ComPtr<IClone> target;
      hr = target.QueryFrom(out);
      if (FAILED(hr)) return hr;
      hr = target->Assign(static_cast<IClone*>(&found));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

}  // namespace KOVA
