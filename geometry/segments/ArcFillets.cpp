// The arc made the fillet of two segments: the arguments checked, a tolerance in force for
// the two segments, then the fillet dispatch with this arc as the fillet.
#include <cmath>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/ConstructArcImpl.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgBadParameter = 87;
constexpr unsigned short c_msgNoFillet = 559;

// The message of a failure the dispatch answers; E_POINTER has none.
unsigned short MessageOf(HRESULT hr) {
  switch (hr) {
    case VX_E_NO_FILLET: return c_msgNoFillet;
    case VX_E_EMPTY: return c_msgEmptyGeometry;
    case E_INVALIDARG: return c_msgNoSegmentInterface;
    case E_NOTIMPL: return VX_MSG_NOT_IMPLEMENTED;
    default: return 0;
  }
}

// The segment is this arc itself: it would be emptied before it is read.
bool IsSelf(ISegment* segment, Arc& arc) {
  ComPtr<IUnknown> a, b;
  return SUCCEEDED(a.QueryFrom(segment)) && SUCCEEDED(b.QueryFrom(arc.AsSegment())) && a.Get() == b.Get();
}

bool HasSpatialReference(ISegment* segment) {
  ComPtr<ISpatialReference> sr;
  return SUCCEEDED(segment->get_SpatialReference(sr.Address())) && sr;
}

// The tolerance of the two segments: their scope, which takes the first one's spatial
// reference; without one its extent fallback would see no extent (segments have no
// IGeometry3), so the default grid is picked for the extent of the segments themselves.
class SegmentsToleranceScope {
 public:
  SegmentsToleranceScope(ISegment* first, ISegment* second, LONG awareness)
      : m_hadTolerance(GetGlobals()->xyToleranceSet), m_scope(first, second, false, awareness, false) {
    if (m_hadTolerance || HasSpatialReference(first)) return;
    WKSEnvelope extent = g_FilletExtent(first, second);
    m_scope.SetByEnvelope(extent);
  }

 private:
  bool m_hadTolerance;
  ToleranceScope m_scope;
};

}  // namespace

// The construction under the two segments' tolerances; on success the ends take the
// attributes of the segments they lie on.
template <class F>
static HRESULT BuildFillet(Arc& arc, ISegment* first, ISegment* second, F&& dispatch) {
  if (IsSelf(first, arc) || IsSelf(second, arc)) return arc.Error(E_INVALIDARG, c_msgBadParameter, 0, IID_IConstructCircularArc);
  return vxGuard(&arc, IID_IConstructCircularArc, [&]() -> HRESULT {
    HRESULT hr = S_OK;
    {
      SegmentsToleranceScope scope(first, second, arc.Awareness());
      arc.Value().m_flags &= ~ArcImpl::FlagInterior;
      hr = dispatch();
    }
    if (FAILED(hr)) {
      const unsigned short message = MessageOf(hr);
      return message ? arc.Error(hr, message, 0, IID_IConstructCircularArc) : hr;
    }
    arc.InterpolateAttributesBetweenSegments(first, second);
    return S_OK;
  });
}

HRESULT Arc::ConstructFilletPoint(ISegment* first, ISegment* second, IPoint* from, IPoint* hint) {
  if (!first || !second || !from) return E_POINTER;
  return BuildFillet(*this, first, second,
                     [&] { return g_FilletConstructPoint(AsCircularArc(), first, second, from, hint); });
}

HRESULT Arc::ConstructFilletRadius(ISegment* first, ISegment* second, double radius, IPoint* hint) {
  if (!first || !second) return E_POINTER;
  if (!std::isfinite(radius) || radius == 0) {
    SetEmpty();
    return std::isnan(radius) || std::isinf(radius) ? Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc)
                                                    : Error(VX_E_DEFINE_REFUSED, c_msgBadRadius, 0,
                                                            IID_IConstructCircularArc);
  }
  return BuildFillet(*this, first, second, [&] {
    return g_FilletConstructRadius(AsCircularArc(), first, second, std::fabs(radius), hint);
  });
}

HRESULT Arc::QueryFilletRadiusRange(ISegment* first, ISegment* second, IPoint* hint, double* minRadius,
                                    double* maxRadius) {
  if (!first || !second || !minRadius || !maxRadius) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    SegmentsToleranceScope scope(first, second, Awareness());
    const HRESULT hr = g_FilletQueryRadiusRange(first, second, hint, minRadius, maxRadius);
    const unsigned short message = FAILED(hr) ? MessageOf(hr) : 0;
    return message ? Error(hr, message, 0, IID_IConstructCircularArc) : hr;
  });
}

}  // namespace KOVA
