// Spatial references from engine text, PRJ text and PRJ files, and PRJ files written.
#include "spatialref/SpatialReferenceEnvironment.h"

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReference(BSTR, ISpatialReference** reference, LONG*) {
  return Pending(reference, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceFromPRJ(BSTR, ISpatialReference** reference) {
  return Pending(reference, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceFromPRJFile(BSTR, ISpatialReference** reference) {
  return Pending(reference, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::ExportKOVASpatialReferenceToPRJFile(BSTR, ISpatialReference*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISpatialReferenceFactory);
}

HRESULT SpatialReferenceEnvironment::CreateVerticalCoordinateSystemFromKOVASpatialReference(
    BSTR, IVerticalCoordinateSystem** vcs) {
  return Pending(vcs, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfo(BSTR, ISpatialReferenceInfo** info, LONG*) {
  return Pending(info, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromPRJ(BSTR, ISpatialReferenceInfo** info) {
  return Pending(info, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromPRJFile(BSTR, ISpatialReferenceInfo** info) {
  return Pending(info, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::ExportKOVASpatialReferenceInfoToPRJFile(BSTR, ISpatialReferenceInfo*) {
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISpatialReferenceFactory3);
}

HRESULT SpatialReferenceEnvironment::CreateKOVASpatialReferenceInfoFromQV(LONG_PTR pair, ISpatialReferenceInfo** info) {
  // The pair is the caller's to give up whatever the answer.
  qv_hvcoordsys_del(reinterpret_cast<qv_struct_t*>(pair));
  return Pending(info, IID_ISpatialReferenceFactoryImpl);
}
