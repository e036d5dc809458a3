#include "geometry/core/PointTransform.h"

#include "vexa/coordsys.h"
#include "vexa/iids.h"

namespace KOVA {

namespace {

// The reference a transformation's end leaves points in: a projected end's geographic system.
ComPtr<ISpatialReference> OutputReference(ISpatialReference* end) {
  ComPtr<ISpatialReference> gcs = g_GeographicPartOf(end);
  return gcs ? gcs : ComPtr<ISpatialReference>(end);
}

}  // namespace

HRESULT g_PointTransformWaits(ITransformation* transformation, ISpatialReference* own, bool zAware) {
  if (!transformation) return E_POINTER;
  if (own && vxAnswers(transformation, IID_IAffineTransformation2D)) return E_NOTIMPL;
  if (zAware && vxAnswers(transformation, IID_IZShift)) return E_NOTIMPL;
  return S_OK;
}

void g_PointTransformEnds(kovaTransformDirection direction, ITransformation* transformation, PointTransformEnds* ends) {
  *ends = PointTransformEnds();
  ComPtr<IGeoTransformation> geo;
  if (!transformation || FAILED(geo.QueryFrom(transformation))) return;
  ends->geographic = true;
  ComPtr<ISpatialReference> from, to;
  if (FAILED(geo->GetSpatialReferences(from.Address(), to.Address()))) return;
  const bool forward = direction == kovaTransformForward;
  ends->input = forward ? from : to;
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

}  // namespace KOVA
