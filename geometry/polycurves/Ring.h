// The ring: a closed path, the part of a polygon. The path base with the ring's identity,
// a cached signed area (positive clockwise), centroid and label point, closing and the
// closedness test under the XY tolerance, subcurves through the start vertex and index
// ranges that wrap past the closing vertex.
//
// Sources: Ring.cpp (identity, copies, forwarders, invalidation, moves, reversal, wrapped
// ranges, vertex update, closing, closedness, subcurves), RingArea.cpp (area and centroid),
// RingInteriorPoint.cpp (the interior point), RingPending.cpp (label point and reshape,
// which wait for the polygon and the segment graph).
#pragma once

#include "framework/ClassFactory.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/SegmentDeclarations.h"
#include "vexa/envelope.h"

namespace KOVA {

namespace PolyCore {
struct Workspace;
}

// The IGeometry, ICurve and IPath operations a ring answers on its IRing2 face as well as on
// the base's IPath face: one declaration overrides both slots.
#define VX_RING_FORWARDERS                                                                              \
  HRESULT get_SpatialReference(ISpatialReference** sr) override;                                        \
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;                                      \
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;                                                    \
  HRESULT SetEmpty() override;                                                                          \
  HRESULT QueryEnvelope(IEnvelope* envelope) override;                                                  \
  HRESULT get_Envelope(IEnvelope** envelope) override;                                                  \
  HRESULT Project(ISpatialReference* sr) override;                                                      \
  HRESULT SnapToSpatialReference() override;                                                            \
  HRESULT GeoNormalize() override;                                                                      \
  HRESULT GeoNormalizeFromLongitude(double longitude) override;                                         \
  VX_DECLARE_ICURVE_QUERIES                                                                             \
  HRESULT Generalize(double maxAllowableOffset) override;                                               \
  HRESULT Smooth(double maxAllowableOffset) override;                                                   \
  HRESULT SmoothLocal(LONG vertexIndex) override;                                                       \
  HRESULT QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed, IPoint* outTangent, \
                                   VARIANT_BOOL* outFixed) override;                                    \
  HRESULT SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) override;

class Ring : public PathBase, public IRing2, public IArea, public IRingImpl {
 public:
  enum : uint16_t {
    c_CentroidValid = 0x0200,
    c_AreaValid = 0x0400,
    c_LabelValid = 0x0800,
    c_RingCaches = c_CentroidValid | c_AreaValid | c_LabelValid
  };

  explicit Ring(IUnknown* outer);

  VX_DECLARE_GEOMETRY_OBJECT(Ring)

  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  VX_RING_FORWARDERS
  using PathBase::QueryPoint;

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IArea (RingArea.cpp; the label point RingLabel.cpp)
  HRESULT get_Area(double* area) override;
  HRESULT get_Centroid(IPoint** centroid) override;
  HRESULT get_LabelPoint(IPoint** label) override;
  HRESULT QueryCentroid(IPoint* centroid) override;
  HRESULT QueryLabelPoint(IPoint* label) override;

  // IRing, IRing2 (Reshape, ReshapeEx: RingPending.cpp)
  HRESULT GetSubcurveEx(double fromDistance, double toDistance, VARIANT_BOOL asRatio, VARIANT_BOOL counterClockwise,
                        VARIANT_BOOL keepOrientation, ICurve** subcurve) override;
  HRESULT get_IsExterior(VARIANT_BOOL* exterior) override;
  HRESULT Reshape(IPath* reshapePath, VARIANT_BOOL* success) override;
  HRESULT Close() override;
  HRESULT ReshapeEx(IPath* reshapePath, IGeometry** firstPart, IGeometry** secondPart) override;

  // IRingImpl (RingInteriorPoint.cpp)
  HRESULT QueryInnerRingPoint(VARIANT_BOOL rightSide, IPoint* point) override;

  // The ring's forms of path operations.
  HRESULT Move(double dx, double dy) override;
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  HRESULT UpdatePoint(LONG index, IPoint* point) override;
  HRESULT QueryPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT RemovePoints(LONG index, LONG count) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT QuerySegments(LONG index, LONG count, ISegment** segments) override;
  HRESULT RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) override;
  HRESULT SynchronizeEmptyAttributes() override;
  HRESULT Serialize(IXMLSerializeData* data) override;
  void InvalThis(geometryInvalWhatEnum what) override;

  // Caches (RingArea.cpp; the label RingLabel.cpp).
  void UpdateArea();
  void UpdateCenter();
  void UpdateLabel();
  // The area and centroid caches, refreshed first in the caller's workspace, so that a
  // polygon's rings share its blocks (may throw std::bad_alloc).
  double AreaValue(PolyCore::Workspace& ws);
  WKSPoint CentroidValue(PolyCore::Workspace& ws);

 private:
  // ==== Ring.cpp private ====
  // The start of the first segment and the end of the last (the ring has segments).
  void QueryEnds(WKSPoint& start, WKSPoint& end) const;
  template <class Part>
  HRESULT WrapRange(LONG from, LONG count, LONG limit, LONG extra, bool bounded, REFIID iid, const Part& part);
  // ==== end Ring.cpp private ====
  // ==== RingArea.cpp private ====
  // ==== end RingArea.cpp private ====
  // ==== RingInteriorPoint.cpp private ====
  // ==== end RingInteriorPoint.cpp private ====

  WKSPoint m_centroid{};
  WKSPoint m_label{};
  double m_area = 0.0;
};

}  // namespace KOVA
