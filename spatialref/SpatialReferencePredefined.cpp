// The predefined sets of spatial-reference components.
#include "spatialref/SpatialReferenceEnvironment.h"

HRESULT SpatialReferenceEnvironment::CreatePredefinedProjections(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedLinearUnits(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedDatums(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedAngularUnits(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedPrimeMeridians(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedSpheroids(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedVerticalDatums(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::CreatePredefinedVerticalCoordinateSystems(ISet** set) {
  return Pending(set, IID_ISpatialReferenceFactory3);
}
