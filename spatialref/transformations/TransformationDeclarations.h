// What the transformation classes declare alike of their COM interfaces: each macro declares,
// inside a class, the methods of one interface (with `override`) that the class implements
// itself, so a class lists what it answers rather than repeating the declarations.
#pragma once

// The object base (VX_DECLARE_SPATIALREF_OBJECT), IClone, IPersistStream and IXMLSerialize are
// declared as the coordinate systems declare them.
#include "spatialref/CoordSysDeclarations.h"

namespace KOVA {

// ITransformation: measures and points through counted arrays.
#define VX_DECLARE_ITRANSFORMATION                                                                        \
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, LONG count, double* in, double* out) override; \
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;   \
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;   \
  HRESULT TransformMeasuresII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;     \
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;   \
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;     \
  HRESULT TransformPointsIF(kovaTransformDirection direction, LONG count, LONG* in, double* out) override;     \
  HRESULT TransformPointsII(kovaTransformDirection direction, LONG count, LONG* in, LONG* out) override;

// ITransformationGEN: the same through SAFEARRAYs.
#define VX_DECLARE_ITRANSFORMATIONGEN                                                                   \
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override; \
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;   \
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;

// IGeoTransformation: the name and the two ends.
#define VX_DECLARE_IGEOTRANSFORMATION                                                     \
  HRESULT get_Name(BSTR* name) override;                                                  \
  HRESULT put_Name(BSTR name) override;                                                   \
  HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) override; \
  HRESULT PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) override;

// IGeoTransformationImpl.
#define VX_DECLARE_IGEOTRANSFORMATIONIMPL                                  \
  HRESULT get_GeoTransformationImpl(LONG_PTR* impl) override;              \
  HRESULT get_PrimeMeridianDelta(double* delta) override;                  \
  HRESULT GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) override;

}  // namespace KOVA
