// The polyline's clipping family, through QueryClippedDenseEx, and its boundary.
#include "geometry/polycurves/Polyline.h"

#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyline.h"

namespace KOVA {

// The window's pieces need the edit representation: the clip answers what its opening
// settles (a window that holds or misses the polyline, or a bad window).
HRESULT Polyline::QueryClippedDenseEx(IEnvelope* clipper, double, short, IGeometry* result, short) {
  return QueryClippedAnswered(clipper, result);
}

// Every distinct part end once, with its attributes. Shape mode reads the ends off the buffer;
// both modes build the multipoint alike.
HRESULT Polyline::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->get_Boundary(boundary);
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (get_IsKnownSimple(&simple) != S_OK) return Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    std::vector<EditPolyline::BoundaryEnd> ends;
    for (int32_t part = 0; part < s->m_partCount; ++part) {
      const int32_t first = s->m_partStarts[part];
      const int32_t last = (part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount) - 1;
      if (first < 0 || last < first || last >= s->m_pointCount) continue;
      for (int32_t i : {first, last})
        ends.push_back({s->m_points[i], s->m_zs ? s->m_zs[i] : c_WKSNaN, s->m_ms ? s->m_ms[i] : c_WKSNaN,
                        s->m_ids ? static_cast<LONG>(s->m_ids[i]) : 0});
    }
    const uint8_t awareness = static_cast<uint8_t>((s->m_zs ? kovaAttrZ : 0) | (s->m_ms ? kovaAttrM : 0) |
                                                   (s->m_ids ? kovaAttrPointID : 0));
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    return EditPolyline::BoundaryOfEnds(static_cast<LONG>(ends.size()), ends.data(), awareness, sr.Get(), boundary);
  });
}

}  // namespace KOVA
