// The polyline's clipping family, through QueryClippedDenseEx, and its boundary.
#include "geometry/polycurves/Polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "kernel/Vector.h"

namespace KOVA {

bool LineViews(PolycurveRepresentation& rep, LONG awareness, PolyCore::ShapeView& shape,
               std::vector<PolyCore::PartView>& parts, std::vector<PolyCore::SpecialView>& held,
               PolyCore::PolyView& poly, bool curveRecords) {
  const uint8_t aware = static_cast<uint8_t>(awareness & PolyCore::c_AwareAll);
  if (ShapePolyBase* s = rep.AsShape()) {
    const uint8_t arrays = static_cast<uint8_t>((s->m_zs ? PolyCore::c_AwareZ : 0) |
                                                (s->m_ms ? PolyCore::c_AwareM : 0) |
                                                (s->m_ids ? PolyCore::c_AwareID : 0));
    if ((s->m_curveCount != 0 && !curveRecords) || arrays != aware) return false;
    s->BuildView(shape);
    if (shape.AnyClamped()) return false;
    poly = shape.Poly();
  } else if (EditPolyBase* edit = rep.AsEdit()) {
    const LONG count = edit->PartCount();
    size_t specials = 0;
    for (LONG p = 0; p < count; ++p) {
      const PathBase* impl = edit->PartImpl(p);
      if (!impl) return false;
      const PolyCore::PartStore& store = impl->Store();
      if (store.Awareness() != aware || store.Held() != aware) return false;
      for (const PolyCore::Special& special : store.Specials()) {
        if (curveRecords && !special.Live() && !special.Foreign() && special.Kind() != PolyCore::SegKind::Line)
          continue;
        if (special.Kind() != PolyCore::SegKind::Line || !special.Live() || special.Foreign() ||
            !store.Live(special).ends)
          return false;
      }
      specials += store.Specials().size();
    }
    // The held objects' ends and attributes, read once, all parts' in one block.
    held.resize(specials);
    size_t at = 0;
    for (LONG p = 0; p < count; ++p) {
      const PolyCore::PartStore& store = edit->PartImpl(p)->Store();
      PolyCore::PartView view = store.PlainView();
      if (!store.Specials().empty()) {
        view.specials = held.data() + at;
        view.specialCount = static_cast<int32_t>(store.Specials().size());
        for (size_t k = 0; k < store.Specials().size(); ++k) store.ResolveSpecial(k, held[at++], true);
      }
      parts.push_back(view);
    }
    poly.parts = parts.data();
    poly.partCount = static_cast<int32_t>(parts.size());
  } else {
    return false;
  }
  poly.awareness = aware;
  const auto empty = [](const WKSPoint& a, const WKSPoint& b) {
    return std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y);
  };
  for (int32_t p = 0; p < poly.partCount; ++p) {
    const PolyCore::PartView& part = poly.parts[p];
    const size_t n = static_cast<size_t>(part.segments);
    if (part.specialCount == 0) {
      for (size_t i = 0; i < n; ++i)
        if (empty(part.From(i), part.To(i))) return false;
    } else {
      for (size_t i = 0; i < n; ++i) {
        const PolyCore::Ends line = PolyCore::LineAt(part, i);
        if (empty(line.from, line.to)) return false;
      }
    }
  }
  return true;
}

bool LineCutTolerances(ISpatialReference* sr, LONG awareness, PolyCore::AttributeTolerances& tolerances) {
  const LONG bits = awareness & (kovaAttrZ | kovaAttrM);
  tolerances = PolyCore::AttributeTolerances{};
  if (!bits) return true;
  AttributeToleranceScope own(bits, nullptr, false);
  if (own.Mask()) {
    ComPtr<ISpatialReferenceTolerance> reference;
    if (sr) reference.QueryFrom(sr);
    own.SetBySpatialReference(own.Mask(), reference.Get(), false);
  }
  if ((GetGlobals()->attributeToleranceMask & static_cast<ULONG>(bits)) != static_cast<ULONG>(bits)) return false;
  tolerances.z = PointAttributes::s_GetAttributeTolerance(kovaAttrZ);
  tolerances.m = PointAttributes::s_GetAttributeTolerance(kovaAttrM);
  return true;
}

// Clips without the topology engine: the segments are cut where they cross the window's
// boundary and the pieces inside become the result's parts (lines and curve records as records,
// see ClipLinesToWindow; anything else, and a curve piece no record holds, through its
// segments, ClipSegmentsToWindow). The tolerance is the caller's when one is in force, unless
// it is coarse against the window or the clip is for display: then the default grid's for the
// window.
HRESULT Polyline::QueryClippedDenseEx(IEnvelope* clipper, double, short forDisplay, IGeometry* result,
                                      short exactWindow) {
  if (!clipper || !result) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    WKSEnvelope window = WKS::EmptyEnvelope();
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (clipper->get_IsEmpty(&empty) != S_OK) clipper->QueryWKSCoords(&window);
    LONG awareness = 0;
    m_rep->get_AttributeAwareness(&awareness);
    std::optional<AttributeToleranceScope> attributes;
    std::optional<ToleranceScope> xy;
    const double t = BeginClipTolerances(clipper, window, forDisplay != 0,
                                         !forDisplay && (awareness & (kovaAttrZ | kovaAttrM)), attributes, xy);
    // A window without area is refused as such by the pretest, not as shrunk to nothing.
    WKSEnvelope pretest = window, inner = window;
    WKS::Expand(inner, -t, -t);
    if (!exactWindow && !WKS::IsEmpty(inner)) pretest = inner;
    ComPtr<IGeometryCollection> parts;
    HRESULT hr = QueryClippedIni(pretest, result, parts.Address());
    if (hr != S_FALSE) return hr;
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    // Lines are cut as values and the pieces written as records: no object a segment.
    PolyCore::ShapeView shape;
    std::vector<PolyCore::PartView> views;
    std::vector<PolyCore::SpecialView> held;
    PolyCore::PolyView poly;
    PolyCore::AttributeTolerances cut;
    if (LineCutTolerances(sr.Get(), awareness, cut) &&
        LineViews(*m_rep, awareness, shape, views, held, poly, true)) {
      // Curve records are cut as their segments cut themselves, through objects made for that.
      RecordClipCurves curves(sr.Get(), awareness, clipper, exactWindow != 0);
      std::vector<PolyCore::PartStore> pieces;
      if (PolyCore::ClipLinesToWindow(poly, window, t, exactWindow != 0, cut, pieces, &curves))
        return DeliverStores<Path, IPath>(pieces, sr.Get(), awareness, parts.Get());
    }
    ComPtr<IEnumSegment> segments;
    if (FAILED(hr = get_EnumSegments(segments.Address()))) return hr;
    return EditPolyBase::ClipSegmentsToWindow(segments.Get(), clipper, t, exactWindow != 0, sr.Get(), awareness,
                                              parts.Get());
  });
}

// Every distinct part end once, with its attributes. Shape mode reads the ends off the buffer;
// both modes build the multipoint alike.
HRESULT Polyline::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->get_Boundary(boundary);
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (get_IsKnownSimple(&simple) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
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
