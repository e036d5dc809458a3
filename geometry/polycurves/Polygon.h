// The polygon: the polycurve facade over the polygon kinds of the two representations, with
// its interface lookup (which decides when a polygon leaves shape mode), copies, shape import,
// the two switches, the boundary, the cut, IPolygon5 and IArea3D.
//
// Sources:
//   Polygon.cpp         identity, lookup, copies, IClone, import, the switches, boundary,
//                       IsEnvelope, IArea3D, ring orientation for drawing, the rectangle
//   PolygonClip.cpp     the clipping family
//   PolygonPending.cpp  what the edit representation serves (ICurve to IPolygon4), and the
//                       cut, which waits for the topology engine
#pragma once

#include "geometry/core/HullPolygonImpl.h"
#include "geometry/core/RingOrientationImpl.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/segments/SegmentDeclarations.h"

namespace KOVA {

// The IGeometry slots that a class's second IGeometry branch brings again: only a declaration
// in the class itself overrides both, so each goes on to the facade's.
#define VX_POLYCURVE_IGEOMETRY_AGAIN                                                                    \
  HRESULT get_GeometryType(kovaGeometryType* type) override { return PolyBase::get_GeometryType(type); } \
  HRESULT get_Dimension(kovaGeometryDimension* d) override { return PolyBase::get_Dimension(d); }      \
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return PolyBase::get_SpatialReference(sr); } \
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return PolyBase::putref_SpatialReference(sr); } \
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return PolyBase::get_IsEmpty(empty); }           \
  HRESULT SetEmpty() override { return PolyBase::SetEmpty(); }                                         \
  HRESULT QueryEnvelope(IEnvelope* envelope) override { return PolyBase::QueryEnvelope(envelope); }    \
  HRESULT get_Envelope(IEnvelope** envelope) override { return PolyBase::get_Envelope(envelope); }     \
  HRESULT Project(ISpatialReference* sr) override { return PolyBase::Project(sr); }                    \
  HRESULT SnapToSpatialReference() override { return PolyBase::SnapToSpatialReference(); }             \
  HRESULT GeoNormalize() override { return PolyBase::GeoNormalize(); }                                 \
  HRESULT GeoNormalizeFromLongitude(double longitude) override { return PolyBase::GeoNormalizeFromLongitude(longitude); }


class Polygon : public PolyBase,
                public IPolygon5,
                public IArea3D,
                public IKOVARingOrientationImpl,
                public IKOVAHullPolygonImpl {
 public:
  explicit Polygon(IUnknown* outer);
  Polygon(const Polygon& source);

  VX_DECLARE_GEOMETRY_OBJECT(Polygon)
  VX_POLYCURVE_IGEOMETRY_AGAIN
  // The point collection's QueryPoint stays visible beside the curve's.
  using PolyBase::QueryPoint;

  ShapePolygon* ShapeKind() const { return static_cast<ShapePolygon*>(Shape()); }
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) override;

  HRESULT SetHullRing(LONG count, WKSPoint* points, double* zs, double* ms, LONG* ids, LONG* indices) override {
    HRESULT hr = SetWKSPointsWithAttributes(count, points, true, zs, ms, ids, indices);
    if (SUCCEEDED(hr)) m_rep->put_IsKnownSimple(VARIANT_TRUE);
    return hr;
  }
  HRESULT MarkRingsExterior() override {
    SetRingOrientation(true);
    return S_OK;
  }

  // ---- Polygon.cpp ------------------------------------------------------------------------------
  HRESULT SwitchRepresentation() override;
  PolycurveRepresentation* MakeEditForm() override;
  HRESULT SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) override;
  PolycurveRepresentation* CopyRepresentation() override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) override;
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT get_IsEnvelope(VARIANT_BOOL* isEnvelope) override;
  HRESULT get_Area3D(double* area) override;
  HRESULT get_Centroid3D(IPoint** centroid) override;
  HRESULT get_LabelPoint3D(IPoint** labelPoint) override;
  HRESULT QueryCentroid3D(IPoint* centroid) override;
  HRESULT QueryLabelPoint3D(IPoint* labelPoint) override;
  void SetDensifiedRectangle(IEnvelope* envelope, LONG pointCount, double maxSegmentLength, LONG awareness);
  // Reverses every clockwise ring, so that none has a positive area.
  void OrientWin32Compatible();
  // ---- end Polygon.cpp --------------------------------------------------------------------------

  // ---- PolygonClip.cpp --------------------------------------------------------------------------
  HRESULT QueryClippedDenseEx(IEnvelope* clipper, double densifyDistance, short flags, IGeometry* result,
                              short exFlags) override;
  HRESULT ClipEx(IEnvelope* clipper, short flags);
  // One run of the dense clip; E_FAIL (no record) when the rings' crossings do not alternate.
  HRESULT ClipDenseOnce(IEnvelope* clipper, double densifyDistance, bool forDisplay, IGeometry* result);
  // ---- end PolygonClip.cpp ----------------------------------------------------------------------

  // ---- PolygonPending.cpp -----------------------------------------------------------------------
  HRESULT Cut2(IPolyline* cutter, IGeometryCollection** pieces) override;
  VX_DECLARE_ICURVE_QUERIES
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  HRESULT Densify(double maxSegmentLength, double maxDeviation) override;
  HRESULT Weed(double maxOffsetFactor) override;
  HRESULT Generalize(double maxAllowableOffset) override;
  HRESULT Smooth(double maxAllowableOffset) override;
  HRESULT SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override;
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override;
  HRESULT SimplifyPreserveFromTo() override;
  HRESULT FindExteriorRing(IRing* interiorRing, IRing** exteriorRing) override;
  HRESULT get_ExteriorRingCount(LONG* count) override;
  HRESULT QueryExteriorRings(IRing** rings) override;
  HRESULT get_InteriorRingCount(IRing* exteriorRing, LONG* count) override;
  HRESULT QueryInteriorRings(IRing* exteriorRing, IRing** rings) override;
  HRESULT Close() override;
  HRESULT QueryExteriorRingsEx(LONG count, IRing** rings) override;
  HRESULT QueryInteriorRingsEx(IRing* exteriorRing, LONG count, IRing** rings) override;
  HRESULT GetConnectedComponents(LONG count, IPolygon** components) override;
  HRESULT GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) override;
  HRESULT SimplifySpaghetti() override;
  HRESULT SimplifyEx(VARIANT_BOOL preserveFromTo, VARIANT_BOOL closeRings, VARIANT_BOOL reserved) override;
  HRESULT get_ExteriorRingBag(IGeometryBag** bag) override;
  HRESULT get_InteriorRingBag(IRing* exteriorRing, IGeometryBag** bag) override;
  HRESULT get_ConnectedComponentBag(IGeometryBag** bag) override;
  HRESULT get_OutermostComponentBag(IGeometryBag** bag) override;
  // ---- end PolygonPending.cpp -------------------------------------------------------------------
};

}  // namespace KOVA
