// The XML glue the geometries share: their spatial reference as an element.
#pragma once

#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

// Writes sr as the SpatialReference element unless sr is null or the caller set the
// NoSpatialReference flag. The write's result; S_OK when nothing is written.
HRESULT WriteSpatialReferenceElement(IXMLSerializeData* data, ISpatialReference* sr);

// Reads the SpatialReference element when there is one (*present says so); sr stays null when
// the element holds no object. A failed read or conversion is returned.
HRESULT ReadSpatialReferenceElement(IXMLSerializeData* data, ComPtr<ISpatialReference>& sr, bool* present);

// A new byte array of *size bytes (size in: its length; out: what was written) holding
// shape's shape buffer. Null after a failure, with nothing left to free.
HRESULT NewShapeBytes(IKOVAShape* shape, LONG* size, SAFEARRAY** bytes);

}  // namespace KOVA
