/*
 * Prepares what a geometry needs before its coordinates go through a transformation. An affine map
 * is brought into the geometry's own spatial reference, a geographic one is asked which references
 * it runs between, and single points are read in the geometry's reference. Where something has to
 * be projected, a clone is projected, so the caller's objects keep their state.
 */
#include "geometry/core/PointTransform.h"

#include <cmath>
#include <limits>

#include "geometry/core/ToleranceScope.h"
#include "vexa/coordsys.h"
#include "vexa/results.h"
#include "vexa/transform2d.h"
#include "vexa/iids.h"

namespace KOVA {

namespace {

// The reference a transformation's end leaves points in: a projected end's geographic system.
ComPtr<ISpatialReference> OutputReference(ISpatialReference* end) {
  ComPtr<ISpatialReference> gcs = g_GeographicPartOf(end);
  return gcs ? gcs : ComPtr<ISpatialReference>(end);
}

}  // namespace

// The output is set to t before anything can fail, so after a failure it still holds the unadapted
// transformation; callers must check the result before they apply it.
HRESULT g_PointTransformFor(ITransformation* t, ISpatialReference* own, ComPtr<ITransformation>* use) {
  if (!t) return E_POINTER;
  *use = ComPtr<ITransformation>(t);
  ComPtr<IAffineTransformation2D> affine;
  if (!own || FAILED(affine.QueryFrom(t))) return S_OK;
  ComPtr<ISpatialReference> theirs;
  if (FAILED(affine->get_SpatialReference(theirs.Address())) || !theirs ||
      g_SpatialReferencesAreEqual(own, theirs.Get(), false, false))
    return S_OK;
  // The caller's transformation stays as it is: a copy is re-expressed.
  ComPtr<IClone> source, copy;
  ComPtr<IAffineTransformation2D> moved;
  HRESULT hr = source.QueryFrom(t);
  if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
  if (SUCCEEDED(hr) && !copy) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = moved.QueryFrom(copy.Get());
  if (FAILED(hr)) return hr;
  hr = moved->Project(own);
  if (FAILED(hr)) return hr;
  // A translation whose points did not survive the projection moves nothing it could tell.
  if (hr != S_OK) return VX_E_POINT_LOST_IN_PROJECTION;
  ComPtr<ITransformation> adapted;
  if (FAILED(hr = adapted.QueryFrom(moved.Get()))) return hr;
  *use = adapted;
  return S_OK;
}

double g_PointTransformZOffset(ITransformation* t) {
  ComPtr<IZShift> shift;
  double originZ = c_WKSNaN, zOffset = c_WKSNaN;
  // GetZShift may succeed without a usable offset; the NaN start value and the finite test turn
  // that case into 0 too, so the result can be added to a Z unconditionally.
  if (!t || FAILED(shift.QueryFrom(t)) || FAILED(shift->GetZShift(&originZ, &zOffset)) || !std::isfinite(zOffset))
    return 0;
  return zOffset;
}

void g_PointTransformEnds(kovaTransformDirection direction, ITransformation* transformation, PointTransformEnds* ends) {
  *ends = PointTransformEnds();
  ComPtr<IGeoTransformation> geo;
  if (!transformation || FAILED(geo.QueryFrom(transformation))) return;
  // Set before the references are asked for: if that request fails, the transformation still
  // counts as geographic, with both ends null.
  ends->geographic = true;
  ComPtr<ISpatialReference> from, to;
  if (FAILED(geo->GetSpatialReferences(from.Address(), to.Address()))) return;
  const bool forward = direction == kovaTransformForward;
  ends->input = forward ? from : to;
  // Running in reverse swaps the ends, and only the output end is reduced to its geographic
  // system. The input keeps its projected reference if it has one.
  ends->output = OutputReference(forward ? to.Get() : from.Get());
}

ComPtr<ISpatialReference> g_GeographicPartOf(ISpatialReference* sr) {
  ComPtr<IProjectedCoordinateSystem> pcs;
  ComPtr<IGeographicCoordinateSystem> gcs;
  ComPtr<ISpatialReference> out;
  if (sr && SUCCEEDED(pcs.QueryFrom(sr)) && SUCCEEDED(pcs->get_GeographicCoordinateSystem(gcs.Address())) && gcs)
    out.QueryFrom(gcs.Get());
  return out;
}

HRESULT g_LocalPoint(ISpatialReference* own, IPoint* point, WKSPointZ& local) {
  if (!point) return E_POINTER;
  ComPtr<ISpatialReference> theirs;
  point->get_SpatialReference(theirs.Address());
  IPoint* source = point;
  ComPtr<IPoint> projected;
  if (!g_SpatialReferencesAreEqual(own, theirs.Get(), false, false)) {
    ComPtr<IClone> c, copy;
    HRESULT hr = c.QueryFrom(point);
    if (SUCCEEDED(hr)) hr = c->Clone(copy.Address());
    if (SUCCEEDED(hr)) hr = projected.QueryFrom(copy.Get());
    if (SUCCEEDED(hr)) hr = projected->Project(own);
    if (FAILED(hr)) return hr;
    source = projected.Get();
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Coordinates the point does not answer stay NaN, which is how an empty point or a missing Z
  // shows. On the failure paths above, local is left untouched.
  local = {nan, nan, nan};
  source->QueryCoords(&local.X, &local.Y);
  source->get_Z(&local.Z);
  return S_OK;
}

}  // namespace KOVA
