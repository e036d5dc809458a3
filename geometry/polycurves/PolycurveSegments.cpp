/*
 * Walks a polycurve's segments and hands each to a visitor as a value. The first road has
 * LineViews describe the representation in the member views, then loops over parts and segments
 * without asking the polycurve for segment objects. If that description cannot be had, the second
 * road goes through the segment enumerator. Either road ends early with S_OK once the visitor
 * answers true.
 */
#include "geometry/polycurves/PolycurveSegments.h"

#include "framework/Unknown.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "vexa/enumerators.h"
#include "vexa/segments.h"

namespace KOVA {

HRESULT PolycurveSegments::RunWith(IGeometry* polycurve, bool withZ, bool* stopped, void* context, Visitor visit) {
  *stopped = false;
  PolyBase* poly = PolyBase::OwnOf(polycurve);
  PolycurveRepresentation* rep = poly ? poly->Representation() : nullptr;
  LONG awareness = 0;
  // A failure here is not returned: no segment has been visited yet, so the enumerator below can
  // still start from the first one.
  if (rep && SUCCEEDED(rep->get_AttributeAwareness(&awareness)) &&
      LineViews(*rep, awareness, m_shape, m_parts, m_held, m_poly, true)) {
    for (int32_t p = 0; p < m_poly.partCount; ++p) {
      const PolyCore::PartView& part = m_poly.parts[p];
      const size_t n = static_cast<size_t>(part.segments);
      for (size_t i = 0; i < n; ++i) {
        PolycurveSegment s{p, static_cast<LONG>(i), i + 1 == n, {}, c_WKSNaN, c_WKSNaN};
        // Declared outside the branch because s.value may point at it until the visit returns; a
        // visitor that keeps the value must copy it.
        Ends line;
        const PolyCore::SpecialView* special = part.specialCount ? PolyCore::SpecialAt(part, i) : nullptr;
        // A special record without a value, or of kind Line, is read as a plain line, but its Z, M
        // and ID still come from the record below.
        if (special && special->value && special->kind != SegKind::Line) {
          s.value = {special->kind, special->value};
        } else {
          line = PolyCore::LineAt(part, i);
          s.value = {SegKind::Line, &line};
        }
        if (withZ) {
          if (special) {
            s.fromZ = special->attrs[0].z;
            s.toZ = special->attrs[1].z;
          } else if (part.z) {
            s.fromZ = part.z[part.At(i, 0)];
            s.toZ = part.z[part.At(i, 1)];
          }
        }
        if (m_attributes) {
          s.awareness = m_poly.awareness;
          if (special) {
            s.from = special->attrs[0];
            s.to = special->attrs[1];
          } else {
            // Z is taken from the values read above, so it depends on withZ; a missing M block
            // leaves NaN, a missing ID block 0.
            s.from.z = s.fromZ;
            s.to.z = s.toZ;
            if (part.m) s.from.m = part.m[part.At(i, 0)], s.to.m = part.m[part.At(i, 1)];
            if (part.id) s.from.id = part.id[part.At(i, 0)], s.to.id = part.id[part.At(i, 1)];
          }
        }
        if (visit(context, s)) {
          *stopped = true;
          return S_OK;
        }
      }
    }
    return S_OK;
  }
  // Not described by values: its segments, each read once.
  ComPtr<ISegmentCollection> segments;
  ComPtr<IEnumSegment> e;
  HRESULT hr = segments.QueryFrom(polycurve);
  if (SUCCEEDED(hr)) hr = segments->get_EnumSegments(e.Address());
  if (FAILED(hr)) return hr;
  ISegment* raw = nullptr;
  LONG part = 0, index = 0;
  while (e->Next(&raw, &part, &index) == S_OK && raw) {
    ComPtr<ISegment> held;
    // Takes over the enumerator's reference, released at the end of each pass.
    held.Attach(raw);
    raw = nullptr;
    kovaGeometryType type = kovaGeometryNull;
    SegmentOperand value;
    if (FAILED(hr = held->get_GeometryType(&type))) return hr;
    if (FAILED(hr = g_ReadSegmentOperand(held.Get(), type, value))) return hr == E_NOTIMPL ? E_INVALIDARG : hr;
    VARIANT_BOOL last = VARIANT_FALSE;
    e->IsLastInPart(&last);
    PolycurveSegment s{part, index, last != VARIANT_FALSE, value.ref, c_WKSNaN, c_WKSNaN};
    if (m_attributes) s.object = held.Get();
    ComPtr<ISegmentZ> zs;
    // If either step fails both Zs are reset, so no half-filled pair reaches the visitor.
    if (withZ && (FAILED(zs.QueryFrom(held.Get())) || FAILED(zs->GetZs(&s.fromZ, &s.toZ)))) s.fromZ = s.toZ = c_WKSNaN;
    if (visit(context, s)) {
      *stopped = true;
      return S_OK;
    }
  }
  return S_OK;
}

}  // namespace KOVA
