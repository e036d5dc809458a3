// The cubic Bezier segment: the segment base's state and one embedded BezierCurveImpl value,
// which holds the four control points, the classification and the caches and does the
// mathematics. The class converts between COM points and the value, picks the tolerances,
// keeps the ends' Z, M and ID in step with the control points and reports errors.
//
// Sources: BezierCurve.cpp (identity, emptiness, control and end points in every form,
// moves, transformation, snapping, reversal, envelopes, cloning and equality),
// BezierTangents.cpp (chord-length tangents, the curve from end tangents), BezierRecords.cpp
// (curve record, drawing record), BezierTopology.cpp (y-monotone pieces, order, overlap, area
// corrections), BezierProjection.cpp (projection, geographic shift), BezierCurveQueries.cpp
// (length, points, tangents, curvature, nearest points), BezierDensify.cpp, BezierSplit.cpp
// (splits and subcurves), BezierCrossings.cpp (ray count, chord deviation, envelope
// crossings), BezierPending.cpp (what is not built yet).
#pragma once

#include "geometry/segments/SegmentDeclarations.h"
#include "geometry/segments/SegmentFaces.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/Vector.h"
#include "vexa/bezier.h"
#include "vexa/segments.h"

namespace KOVA {

class BezierCurve : public CurveSegment<BezierCurve>,
                    public IWkbSegment,
                    public IWin32Shape,
                    public IBezierCurve2,
                    public IBezierCurveGEN,
                    public ICurve3,
                    public IConstructBezierCurve {
 public:
  explicit BezierCurve(IUnknown* outer);
  explicit BezierCurve(ISpatialReference* sr);
  BezierCurve(const BezierCurveImpl& value, ISpatialReference* sr);
  // Four control points from the array, whatever the degree says (the library passes 3).
  BezierCurve(LONG degree, const WKSPoint* controlPoints, ISpatialReference* sr);
  BezierCurve(const BezierCurve& other);
  ~BezierCurve() override;

  BezierCurve& operator=(const BezierCurve& other);
  // Any Bezier curve, read through its interfaces (Assign's work).
  BezierCurve& operator=(IClone* source);

  // The embedded value; a caller that changes it is responsible for its classification.
  VX_DECLARE_CURVE_VALUE(BezierCurveImpl, m_curve)
  // The stored ends (the first and last control points), and the Bezier curve's own
  // interfaces in the curves' query.
  const WKSPoint& From() const { return m_curve.m_controlPoints[0]; }
  const WKSPoint& To() const { return m_curve.m_controlPoints[3]; }
  using ClassInterfaces =
      CurveInterfaces<vxPart<IBezierCurve2, IBezierCurve>, IConstructBezierCurve, IBezierCurveGEN>;

  // Every family the curves declare alike (SegmentDeclarations.h): the identity, IGeometry,
  // ICurve, ISegment, ITopologicalSegment2, the records, the nearest point, IClone and the
  // class's part of ITransform2D.
  VX_DECLARE_CURVE_SEGMENT(BezierCurve, CLSID_BezierCurve, kovaGeometryBezier3Curve)
  VX_DECLARE_SEGMENT_ENDS
  // The order of this y-monotone curve against another segment (BezierTopology.cpp); no
  // interface carries it.
  virtual HRESULT CompareYMonotonicSegments(ISegment* other, short* noOrder, SegmentOrderEnum* order);

  // ---- IBezierCurve, IBezierCurve2, IBezierCurveGEN ----
  // BezierCurve.cpp
  HRESULT QueryCoords(IPoint** points) override;
  HRESULT PutCoords(LONG count, IPoint** points) override;
  HRESULT QueryWKSCoords(WKSPoint* points) override;
  HRESULT PutWKSCoords(WKSPoint* points) override;
  HRESULT QueryCoord(LONG index, IPoint* point) override;
  HRESULT PutCoord(LONG index, IPoint* point) override;
  HRESULT get_Degree(LONG* degree) override;
  HRESULT get_IsLine(VARIANT_BOOL* isLine) override;
  HRESULT QueryCoords(SAFEARRAY** points) override;
  HRESULT PutCoords(SAFEARRAY** points) override;
  // BezierTangents.cpp
  HRESULT QueryChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL* isChordLength) override;
  HRESULT QueryChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL* isChordLength) override;
  HRESULT SetChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL isChordLength) override;
  HRESULT SetChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL isChordLength) override;
  HRESULT ConstructTangentsAtEndpoints(ILine* fromTangent, ILine* toTangent) override;
  // BezierCurveQueries.cpp
  HRESULT QueryInflectionPoint(IPoint* point) override;

 private:
  // The control points keep their (now meaningless) values; the attribute values go, the
  // awareness and the spatial reference stay.
  void MakeEmpty() {
    m_curve.m_flags = BezierCurveImpl::FlagEmpty;
    SetAttributesEmpty();
  }

  BezierCurveImpl m_curve;
};

}  // namespace KOVA
