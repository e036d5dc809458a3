// The polyline form of the edit representation: EditPolyBase over Path parts, with IPolyline5
// and ICurve3.
#pragma once

#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

class ShapePolyline;

class EditPolyline : public EditPolyBase, public IPolyline5, public ICurve3 {
 public:
  // ---- EditPolyline.cpp: identity, lookup, construction ----
  VX_DECLARE_EDITPOLY_KIND(EditPolyline, ShapePolyline, Polyline)

  // The IPolyline check, then the base's copy.
  HRESULT Assign(IClone* source) override;
  using EditPolyBase::CreatePart;
  HRESULT CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms, const LONG* ids,
                     LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd, LONG* curveBytesUsed,
                     IPath** part) override;
  // E_POINTER for a null end, else E_NOTIMPL: a polyline does not move both ends at once.
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) override;
  // Not served: E_NOTIMPL.
  HRESULT get_EnumShortestPath(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint,
                               IEnumSegment** segments) override;
  // ---- end EditPolyline.cpp ----

  // ---- EditShape.cpp: the polyline's type word ----
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  // ---- end EditShape.cpp ----

  // ---- EditHitTest.cpp: the polyline's end-point test ----
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;
  // ---- end EditHitTest.cpp ----

  // ---- EditNetwork.cpp: network simplification, simplicity, boundary, cut and reshape of polylines ----
  HRESULT Reshape(IPath* reshapePath, VARIANT_BOOL* reshaped) override;
  HRESULT SimplifyNetwork() override;
  HRESULT TouchCut(IPolyline* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT SimplifyEx(VARIANT_BOOL planar) override;
  HRESULT ReshapeEx(IPath* reshapePath, VARIANT_BOOL interpolate, VARIANT_BOOL* reshaped) override;
  // The simplicity answers, the cut and the boundary of a polyline (the base's stay pending).
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT Simplify() override;
  HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  // One part end of a boundary: X, Y and the values of the attributes the polyline is aware of.
  struct BoundaryEnd {
    WKSPoint xy;
    double z, m;
    LONG id;
  };
  // The boundary multipoint of the ends (two per part, in part order) in sr: every distinct end
  // once, sorted by X, then Y; the first of equal ends stays. Both representations build it
  // here, so they answer alike. Throws std::bad_alloc.
  static HRESULT BoundaryOfEnds(LONG count, BoundaryEnd* ends, uint8_t awareness, ISpatialReference* sr,
                                IGeometry** boundary);

 private:
  // Known simple or empty: an empty polyline drops its empty parts; true when nothing is left
  // to do.
  bool SimplifyShortcut();
  // The snap before the network is walked; a refused snap is tried again on a private copy of
  // the spatial reference whose false origin is the envelope's lower left corner.
  void SnapForNetwork();
  void RemoveDegenerateParts();
  void BustParts();
  void MergeValenceTwoParts();
  // Known simple and nothing else cached.
  void SetNetworkSimplified();
  // The checks of both cuts, then the segment graph's answer.
  HRESULT BasicCut(bool touchCut, IPolycurve* cutter, IGeometry** left, IGeometry** right);
  // The union of this polyline's envelope and other's (the graph's extent); its failure when
  // the two cannot be united.
  HRESULT UnitedExtent(IGeometry* other);

 public:
  // ---- end EditNetwork.cpp ----

  // ---- EditPointsAndDistances.cpp: points near a query point and their distances along ----
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* point,
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) override;
  // ---- end EditPointsAndDistances.cpp ----

  // ---- EditExtend.cpp: curve extension ----
  HRESULT ConstructExtended(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed) override;
  HRESULT ConstructExtendedEx(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed,
                              IEnumSegment** added) override;
  // ---- end EditExtend.cpp ----
};

}  // namespace KOVA
