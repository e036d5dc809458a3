// The polygon form of the edit representation: EditPolyBase over Ring parts, with IArea and
// IPolygon4 and the polygon's caches (area, centroid, label point, ring order).
#pragma once

#include "geometry/polycurves/EditPolyBase.h"
#include "vexa/envelope.h"

namespace KOVA {

class ShapePolygon;

class EditPolygon : public EditPolyBase, public IArea, public IPolygon4 {
 public:
  // ---- EditPolygon.cpp: identity, lookup, construction, the polygon's caches ----
  explicit EditPolygon(IUnknown* outer);
  EditPolygon(IUnknown* outer, const ShapePolygon& shape);
  EditPolygon(IUnknown* outer, const EditPolygon& source);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"EditPolygon"; }
  const wchar_t* GetProgID() override { return L"\"kova.Polygon\""; }
  const wchar_t* GetHelpFile() override { return L"\"Vexa.hlp\""; }

  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  VX_EDITPOLY_FORWARD_IGEOMETRY
  VX_EDITPOLY_FORWARD_ICURVE
  VX_EDITPOLY_FORWARD_IPOLYCURVE

  // The IPolygon check, then the base's copy.
  HRESULT Assign(IClone* source) override;
  void SetSimplified() override;
  void InvalThis(geometryInvalWhatEnum what, bool notifyParts) override;
  using EditPolyBase::CreatePart;
  HRESULT CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms, const LONG* ids,
                     LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd, LONG* curveBytesUsed,
                     IPath** part) override;
  // ---- end EditPolygon.cpp ----

  // ---- EditShape.cpp: the polygon's type word ----
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  bool IsPolygonShape() const override;
  // ---- end EditShape.cpp ----

  // ---- EditHitTest.cpp: the polygon's centroid test ----
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;
  // ---- end EditHitTest.cpp ----

  // ---- EditAttributes.cpp: ring-wise Z filling ----
  HRESULT CalculateNonSimpleZs() override;
  // ---- end EditAttributes.cpp ----

  // ---- EditArea.cpp: area, centroid, label point ----
  HRESULT get_Area(double* area) override;
  HRESULT get_Centroid(IPoint** centroid) override;
  HRESULT get_LabelPoint(IPoint** labelPoint) override;
  HRESULT QueryCentroid(IPoint* centroid) override;
  HRESULT QueryLabelPoint(IPoint* labelPoint) override;
  // Internal: each refreshes its cache when its bit is clear.
  void UpdateArea();
  void UpdateCenter();
  HRESULT UpdateLabel();
  // ---- end EditArea.cpp ----

  // ---- EditPolygonSimplify.cpp: simplification, simplicity and the cut of polygons ----
  HRESULT SimplifyPreserveFromTo() override;
  HRESULT SimplifySpaghetti() override;
  HRESULT SimplifyEx(VARIANT_BOOL preserveFromTo, VARIANT_BOOL closeRings, VARIANT_BOOL reserved) override;
  HRESULT get_IsSimple(VARIANT_BOOL* isSimple) override;
  HRESULT Simplify() override;
  HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* isSimple) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  // Whether the rings are in canonical order (the fast path's condition).
  bool RingOrderReady();
  // ---- end EditPolygonSimplify.cpp ----

  // ---- EditRings.cpp: ring structure and ring bags ----
  HRESULT FindExteriorRing(IRing* interiorRing, IRing** exteriorRing) override;
  HRESULT get_ExteriorRingCount(LONG* count) override;
  HRESULT QueryExteriorRings(IRing** rings) override;
  HRESULT get_InteriorRingCount(IRing* exteriorRing, LONG* count) override;
  HRESULT QueryInteriorRings(IRing* exteriorRing, IRing** rings) override;
  HRESULT Close() override;
  HRESULT QueryExteriorRingsEx(LONG count, IRing** rings) override;
  HRESULT QueryInteriorRingsEx(IRing* exteriorRing, LONG count, IRing** rings) override;
  HRESULT get_ExteriorRingBag(IGeometryBag** bag) override;
  HRESULT get_InteriorRingBag(IRing* exteriorRing, IGeometryBag** bag) override;
  // ---- end EditRings.cpp ----

  // ---- EditComponents.cpp: connected and outermost components ----
  HRESULT GetConnectedComponents(LONG count, IPolygon** components) override;
  HRESULT GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) override;
  HRESULT get_ConnectedComponentBag(IGeometryBag** bag) override;
  HRESULT get_OutermostComponentBag(IGeometryBag** bag) override;
  // ---- end EditComponents.cpp ----

  // Fields, in order.
  double m_area = 0.0;
  double m_labelX = 0.0, m_labelY = 0.0;
  double m_centroidX = 0.0, m_centroidY = 0.0;
};

}  // namespace KOVA
