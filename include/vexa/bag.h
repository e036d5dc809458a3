// The geometry bag: an ordered collection of geometries of any type under one spatial
// reference (class identifier CLSID_GeometryBag). Its members are held by reference, not
// copied; it enumerates them as IEnumGeometry and is reached as IGeometryCollection.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"

struct IGeometryBag : public IGeometry {
  // Whether the bag's shape-buffer and WKB forms keep every member as it is.
  virtual HRESULT get_LosslessExport(VARIANT_BOOL* lossless) = 0;  // 15
};

VX_INTERFACE_IID(IGeometryBag, IID_IGeometryBag);
