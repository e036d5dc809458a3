// The arc against the world outside it: a new spatial reference, the edge of a geographic
// system, and another arc lying on it.
#include <variant>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/OverlapSegments.h"

namespace KOVA {

HRESULT Arc::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                          LONG* configuration) {
  if (!other || !pieces || !configuration) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  ComPtr<IKOVASegmentImpl> own;
  // Only our own arcs hand over their values; any other segment goes the generic way, through
  // its interfaces.
  if (FAILED(other->get_GeometryType(&type)) || type != kovaGeometryCircularArc || FAILED(own.QueryFrom(other)))
    return Segment::BreakOverlap(other, source, pieces, configuration);
  Arc& that = *static_cast<Arc*>(static_cast<Segment*>(own.Get()));
  for (int i = 0; i < 3; ++i) pieces[i] = nullptr;
  if (m_arc.IsEmpty() || that.m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalSegment);
  *configuration = OverlapCoincide;
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    OverlapPieces cut;
    const HRESULT hr = g_BreakOverlapArcArc(m_arc, that.m_arc, cut);
    if (FAILED(hr)) return hr;
    OverlapSegmentSources sources;
    sources.attributes[0] = Self();
    sources.attributes[1] = other;
    sources.attributes[2] = source;
    sources.sr = SpatialReference();
    g_HandOutOverlapPieces(cut, sources, pieces, configuration);
    return S_OK;
  });
}

}  // namespace KOVA
