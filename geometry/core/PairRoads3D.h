// The pair table's answers in space lie above the core, beside its planar faces: the geometry
// environment answers this interface beside them, so that the geometries below can ask for
// the disjointness and the distance of two geometries in 3D, and a surface's nearest point.
#pragma once

#include "vexa/geometry.h"
#include "vexa/platform/com.h"

namespace KOVA {

// {1F15230E-363B-498B-86A2-AC93EDE2496B}
VX_DEFINE_GUID(IID_IKOVAPairRoads3D, 0x1F15230E, 0x363B, 0x498B, 0x86, 0xA2, 0xAC, 0x93, 0xED, 0xE2, 0x49, 0x6B);
struct IKOVAPairRoads3D : public IUnknown {
  // Whether a and b have no point in common in space; a is the geometry asked.
  virtual HRESULT Disjoint3D(IGeometry* a, IGeometry* b, VARIANT_BOOL* disjoint) = 0;  // 3
  // The distance in space between a and b.
  virtual HRESULT ReturnDistance3D(IGeometry* a, IGeometry* b, double* distance) = 0;  // 4
  // The point of the surface of surface's triangles nearest in space to point (NaN coordinates
  // when there is none).
  virtual HRESULT QueryNearestPoint3D(IGeometry* surface, IGeometry* point, WKSPointZ* nearest) = 0;  // 5
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAPairRoads3D, KOVA::IID_IKOVAPairRoads3D);
