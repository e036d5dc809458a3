/*
 * Hands back either the caller's geometry with one more reference or a simplified clone, so the
 * caller releases the result the same way in both cases.
 */
#include "geometry/operators/ForgivingSimplify.h"

#include "framework/Unknown.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {

// Chords this close to a curve leave the shape library no visible difference.
constexpr double c_ChordDeviation = 1e-8;

// A geometry that fails to answer counts as having no curves.
bool HasCurves(IGeometry* geometry) {
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(geometry->get_GeometryType(&type))) return false;
  if (type != kovaGeometryPolyline && type != kovaGeometryPolygon) return false;
  ComPtr<ISegmentCollection> segments;
  VARIANT_BOOL curved = VARIANT_FALSE;
  return SUCCEEDED(segments.QueryFrom(geometry)) && segments->HasNonLinearSegments(&curved) == S_OK;
}

}  // namespace

HRESULT g_SimplifyNoFail(IGeometry* geometry, bool densifyCurves, IGeometry** out) {
  if (!geometry || !out) return E_POINTER;
  *out = nullptr;
  ComPtr<ITopologicalOperator> topo;
  VARIANT_BOOL simple = VARIANT_FALSE;
  const bool canSimplify = SUCCEEDED(topo.QueryFrom(geometry));
  // The HRESULT carries the answer, so only S_OK counts as simple; S_FALSE leads to a copy.
  const bool knownSimple = !canSimplify || topo->get_IsKnownSimple(&simple) == S_OK;
  const bool densify = densifyCurves && HasCurves(geometry);
  if (knownSimple && !densify) {
    geometry->AddRef();
    *out = geometry;
    return S_OK;
  }
  ComPtr<IClone> source;
  ComPtr<IClone> made;
  HRESULT hr = source.QueryFrom(geometry);
  if (SUCCEEDED(hr)) hr = source->Clone(made.Address());
  if (FAILED(hr)) return hr;
  // Clone may succeed and still give nothing.
  if (!made) return E_FAIL;
  ComPtr<IGeometry> copy;
  if (FAILED(hr = copy.QueryFrom(made.Get()))) return hr;
  ComPtr<ITopologicalOperator> copyTopo;
  if (canSimplify && SUCCEEDED(copyTopo.QueryFrom(copy.Get()))) copyTopo->Simplify();
  if (densify) {
    ComPtr<IPolycurve> curve;
    // Chords do not follow the curves exactly, so the first Simplify no longer vouches for the
    // shape and a second one runs, provided Densify succeeded.
    if (SUCCEEDED(curve.QueryFrom(copy.Get())) && SUCCEEDED(curve->Densify(0, c_ChordDeviation)) && copyTopo)
      copyTopo->Simplify();
  }
  *out = copy.Detach();
  return S_OK;
}

}  // namespace KOVA
