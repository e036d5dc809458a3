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
  VX_DECLARE_EDITPOLY_KIND(EditPolygon, ShapePolygon, Polygon)

  // The IPolygon check, then the base's copy.
  HRESULT Assign(IClone* source) override;
  void SetSimplified() override;
  void InvalThis(geometryInvalWhatEnum what, bool notifyParts) override;
  void PartsReversed() override;
  void SwapGeometry(EditPolyBase& other) noexcept override;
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
  // Internal: each refreshes its cache when its bit is clear. A ring that cannot answer fails
  // the whole, leaving the cache invalid.
  HRESULT UpdateArea();
  HRESULT UpdateCenter();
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
  HRESULT EngineSimplify();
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
  // Internal: the canonical ring order (each exterior ring followed by the interior rings
  // inside it), established on first use and kept until an edit of every kind. True when the
  // order is valid afterwards; a failed ordering moves nothing and is not remembered, so the
  // next query tries again. A call nested in the work answers false.
  bool UpdateRingOrdering();
  // A part's signed area (positive clockwise): exterior when above 0, NaN counting interior.
  double PartArea(LONG index) const;
  bool IsExteriorPart(LONG index) const { return PartArea(index) > 0.0; }
  LONG ExteriorCount() const;
  // The part that is ring by COM identity; -1 when it is none of them.
  LONG FindPart(IUnknown* ring) const;
  // The interior rings after part index: up to the next exterior ring or the end.
  LONG InteriorRunAfter(LONG index) const;
  // VX_E_NOT_KNOWN_SIMPLE (269) for iid unless the polygon is known simple (an empty one is).
  HRESULT CheckKnownSimple(REFIID iid);
  // VX_E_RING_COUNT_OUT_OF_RANGE (238) for iid: a count outside what the polygon holds.
  HRESULT CountOutOfRange(REFIID iid);
  // Part index as an IRing, one reference for the caller.
  HRESULT HandOutRing(LONG index, IRing** ring);
  // The bag steps the ring and component bags share (EditRingWork.h): count(LONG*) gives the
  // room (its failure is the answer), then a new bag under this polygon's spatial reference
  // holds the members fill(room, T** slots, LONG* written) writes, one reference each,
  // released here last first.
  template <class T, class Count, class Fill>
  HRESULT MakeBag(Count&& count, Fill&& fill, IGeometryBag** bag);
  // The thread's XY tolerance comparison of two points: +1, -1 or 0 by x, then by y.
  static int s_WKSPointCompare(const void* a, const void* b);
  bool m_orderingRings = false;  // UpdateRingOrdering's guard against nested calls
  // ---- end EditRings.cpp ----

  // ---- EditComponents.cpp: connected and outermost components ----
  HRESULT GetConnectedComponents(LONG count, IPolygon** components) override;
  HRESULT GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) override;
  HRESULT get_ConnectedComponentBag(IGeometryBag** bag) override;
  HRESULT get_OutermostComponentBag(IGeometryBag** bag) override;
  // Internal: the outermost components with the number made (*made); every slot of
  // components past it is null.
  HRESULT OutermostComponents(LONG count, LONG* made, IPolygon** components, VARIANT_BOOL* more);
  // A new empty polygon with this polygon's spatial reference and awareness, into *slot.
  HRESULT NewComponent(IPolygon** slot);
  // Appends part index to the component.
  HRESULT AddToComponent(IPolygon* component, LONG index);
  // ---- end EditComponents.cpp ----

  // Fields, in order.
  double m_area = 0.0;
  double m_labelX = 0.0, m_labelY = 0.0;
  double m_centroidX = 0.0, m_centroidY = 0.0;
};

}  // namespace KOVA
