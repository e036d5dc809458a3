// High- and low-precision copies of spatial references.
#include "spatialref/SpatialReferenceEnvironment.h"

HRESULT SpatialReferenceEnvironment::ConstructHighPrecisionSpatialReference(ISpatialReference*, LONG, LONG, LONG,
                                                                            ISpatialReference** reference) {
  return Pending(reference, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::ConstructLowPrecisionSpatialReference(VARIANT_BOOL, ISpatialReference*,
                                                                           IEnvelope*, ISpatialReference** reference) {
  return Pending(reference, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::ConstructResolutions(ISpatialReference*, LONG, LONG*, double*, double*, double*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISpatialReferenceFactoryImpl);
}
