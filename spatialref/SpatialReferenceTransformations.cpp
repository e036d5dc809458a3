// The transformation services of the environment: transformations by code, the default
// operation set, the default transformation between two systems, the predefined set and the
// custom transformation files.
#include "spatialref/SpatialReferenceEnvironment.h"

HRESULT SpatialReferenceEnvironment::CreateGeoTransformation(LONG, ITransformation** transformation) {
  return Pending(transformation, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedGeographicTransformations(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory2);
}

HRESULT SpatialReferenceEnvironment::get_GeoTransformationDefaults(IGeoTransformationOperationSet** defaults) {
  return Pending(defaults, IID_ISpatialReferenceFactory2);
}

HRESULT SpatialReferenceEnvironment::GetPredefinedGeographicTransformations(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory2);
}

HRESULT SpatialReferenceEnvironment::GetDefaultGeoTransformation(ISpatialReference*, ISpatialReference*,
                                                                 IGeoTransformation** transformation) {
  return Pending(transformation, IID_ISpatialReferenceFactoryImpl);
}
