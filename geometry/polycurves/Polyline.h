// The polyline: the polycurve facade over the polyline kinds of the two representations,
// with its interface lookup, copies, shape import, the two switches, the boundary and the
// network vertex export.
//
// Sources:
//   Polyline.cpp         identity, lookup, copies, IClone, import, the switches, the network
//                        export, the split at discontinuities
//   PolylineClip.cpp     the clipping family and the boundary
#pragma once

#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

class Polyline : public PolyBase, public INetworkShape {
 public:
  explicit Polyline(IUnknown* outer);
  Polyline(const Polyline& source);

  VX_DECLARE_GEOMETRY_OBJECT(Polyline)

  ShapePolyline* ShapeKind() const { return static_cast<ShapePolyline*>(Shape()); }

  // ---- Polyline.cpp -----------------------------------------------------------------------------
  HRESULT SwitchRepresentation() override;
  PolycurveRepresentation* MakeEditForm() override;
  HRESULT SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) override;
  PolycurveRepresentation* CopyRepresentation() override;
  HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) override;
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT ExportToNetworkShape(kovaGeometryNetworkVertexInfo* vertices) override;
  void SplitAtDiscontinuousParts();
  // ---- end Polyline.cpp -------------------------------------------------------------------------

  // ---- PolylineClip.cpp -------------------------------------------------------------------------
  HRESULT QueryClippedDenseEx(IEnvelope* clipper, double densifyDistance, short flags, IGeometry* result,
                              short exFlags) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  // ---- end PolylineClip.cpp ---------------------------------------------------------------------
};

}  // namespace KOVA
