// Geographic (datum) transformations: single transformations of ten methods, chains of them
// and sets keyed by their pair of geographic coordinate systems.
//
// Points travel as (longitude, latitude) pairs in the angular unit of the system they are in.
// Direction kovaTransformForward runs from a transformation's first (from) geographic system
// to its second (to); any other value runs the other way.
#pragma once

#include "vexa/coordsys.h"
#include "vexa/platform/oleauto.h"
#include "vexa/transformation.h"

// A transformation between two geographic coordinate systems.
struct IGeoTransformation : public ITransformation {
  // The caller frees it with SysFreeString.
  virtual HRESULT get_Name(BSTR* name) = 0;                                               // 11
  virtual HRESULT put_Name(BSTR name) = 0;                                                // 12
  // Each end: the projected system a caller gave, else the geographic system.
  virtual HRESULT GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) = 0;  // 13
  // Rebuilds the transformation between the geographic systems of the two.
  virtual HRESULT PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) = 0;    // 14
};

// A transformation through a grid file (NADCON, HARN, NTv2).
struct IGridTransformation : public IGeoTransformation {
  // Names the grid dataset (at most 62 characters).
  virtual HRESULT put_GridDatasetName(BSTR name) = 0;   // 15
  virtual HRESULT get_GridDatasetName(BSTR* name) = 0;  // 16
  // Prepares the arithmetic (reads the grid); a grid method whose file is absent fails.
  virtual HRESULT Load() = 0;                           // 17
  virtual HRESULT Unload() = 0;                         // 18
};

// The SAFEARRAY forms of ITransformation: one-dimensional arrays of doubles (points as
// longitude, latitude pairs); the output array is at least as long as the input array.
struct ITransformationGEN : public IUnknown {
  virtual HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
  virtual HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) = 0;
};

// The library's own view of a transformation.
struct IGeoTransformationImpl : public IUnknown {
  // The engine definition as a pointer-sized integer (0 when undefined); E_NOTIMPL for chains.
  virtual HRESULT get_GeoTransformationImpl(LONG_PTR* impl) = 0;
  // Longitude of the from system's prime meridian minus the to system's, in degrees.
  virtual HRESULT get_PrimeMeridianDelta(double* delta) = 0;
  // The geographic systems of the two ends, one reference each.
  virtual HRESULT GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) = 0;
};

// Three translations (X, Y, Z), in meters.
struct IGeocentricTranslation : public IGeoTransformation {
  virtual HRESULT GetParameters(double* dx, double* dy, double* dz) = 0;
  virtual HRESULT PutParameters(double dx, double dy, double dz) = 0;
};

// Three translations (meters), three rotations (arc-seconds) and a scale difference (parts per
// million), rotations in the coordinate-frame convention.
struct ICoordinateFrameTransformation : public IGeoTransformation {
  virtual HRESULT PutParameters(double dx, double dy, double dz, double rx, double ry, double rz, double ds) = 0;
  virtual HRESULT GetParameters(double* dx, double* dy, double* dz, double* rx, double* ry, double* rz,
                                double* ds) = 0;
};

// The same seven parameters in the position-vector convention.
struct IPositionVectorTransformation : public IGeoTransformation {
  virtual HRESULT PutParameters(double dx, double dy, double dz, double rx, double ry, double rz, double ds) = 0;
  virtual HRESULT GetParameters(double* dx, double* dy, double* dz, double* rx, double* ry, double* rz,
                                double* ds) = 0;
};

// Three translations of the (abridged) Molodensky method, in meters.
struct IMolodenskyTransformation : public IGeoTransformation {
  virtual HRESULT GetParameters(double* dx, double* dy, double* dz) = 0;
  virtual HRESULT PutParameters(double dx, double dy, double dz) = 0;
};

// The seven parameters of the position vector, then the rotation origin (X, Y, Z, meters).
struct IMolodenskyBadekasTransformation : public IGeoTransformation {
  virtual HRESULT PutParameters(double dx, double dy, double dz, double rx, double ry, double rz, double ds,
                                double ox, double oy, double oz) = 0;
  virtual HRESULT GetParameters(double* dx, double* dy, double* dz, double* rx, double* ry, double* rz,
                                double* ds, double* ox, double* oy, double* oz) = 0;
};

// A rotation of longitudes (a change of prime meridian), in the systems' angular unit.
struct ILongitudeRotationTransformation : public IGeoTransformation {
  virtual HRESULT get_Rotation(double* rotation) = 0;
};

// A chain of transformations, each applied in its own direction.
struct ICompositeGeoTransformation : public IGeoTransformation {
  // Appends a step; the chain holds one reference.
  virtual HRESULT Add(kovaTransformDirection direction, IGeoTransformation* transformation) = 0;  // 15
  virtual HRESULT get_GeoTransformation(LONG index, IGeoTransformation** transformation) = 0;     // 16
  virtual HRESULT get_TransformationDirection(LONG index, kovaTransformDirection* direction) = 0; // 17
  virtual HRESULT get_Count(LONG* count) = 0;                                                     // 18
  virtual HRESULT SetEmpty() = 0;                                                                 // 19
};

// Transformations keyed by the (from, to) pair of geographic systems they connect.
struct IGeoTransformationOperationSet : public IUnknown {
  // Enters the transformation for both directions, replacing what was entered for its keys.
  virtual HRESULT Set(kovaTransformDirection direction, IGeoTransformation* transformation) = 0;
  // The transformation entered for (from, to) and the direction to run it in; S_OK with a null
  // transformation when there is none.
  virtual HRESULT Get(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to,
                      kovaTransformDirection* direction, IGeoTransformation** transformation) = 0;
  // Whether an equal transformation is entered in that direction; S_FALSE when not.
  virtual HRESULT Find(kovaTransformDirection direction, IGeoTransformation* transformation,
                       VARIANT_BOOL* found) = 0;
  // Removes the entry of the transformation's key in that direction; S_FALSE when none.
  virtual HRESULT Remove(kovaTransformDirection direction, IGeoTransformation* transformation) = 0;
  virtual HRESULT RemoveByKey(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to) = 0;
  // The entries in insertion order; S_FALSE past the last.
  virtual HRESULT Next(kovaTransformDirection* direction, IGeoTransformation** transformation) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT get_Count(LONG* count) = 0;
};

VX_INTERFACE_IID(IGeoTransformation, IID_IGeoTransformation);
VX_INTERFACE_IID(IGridTransformation, IID_IGridTransformation);
VX_INTERFACE_IID(ITransformationGEN, IID_ITransformationGEN);
VX_INTERFACE_IID(IGeoTransformationImpl, IID_IGeoTransformationImpl);
VX_INTERFACE_IID(IGeocentricTranslation, IID_IGeocentricTranslation);
VX_INTERFACE_IID(ICoordinateFrameTransformation, IID_ICoordinateFrameTransformation);
VX_INTERFACE_IID(IPositionVectorTransformation, IID_IPositionVectorTransformation);
VX_INTERFACE_IID(IMolodenskyTransformation, IID_IMolodenskyTransformation);
VX_INTERFACE_IID(IMolodenskyBadekasTransformation, IID_IMolodenskyBadekasTransformation);
VX_INTERFACE_IID(ILongitudeRotationTransformation, IID_ILongitudeRotationTransformation);
VX_INTERFACE_IID(ICompositeGeoTransformation, IID_ICompositeGeoTransformation);
VX_INTERFACE_IID(IGeoTransformationOperationSet, IID_IGeoTransformationOperationSet);
