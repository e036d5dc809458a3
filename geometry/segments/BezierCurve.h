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

#include "geometry/core/GeometryInterfaces.h"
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
  operator BezierCurveImpl&() { return m_curve; }
  BezierCurveImpl& Value() { return m_curve; }
  const BezierCurveImpl& Value() const { return m_curve; }
  ISegment* AsSegment() { return static_cast<ITopologicalSegment2*>(this); }

  VX_DECLARE_GEOMETRY_OBJECT(BezierCurve)

  // ---- IGeometry (BezierCurve.cpp; Project in BezierProjection.cpp) ----
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override { return Segment::get_Dimension(dimension); }
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return Segment::get_SpatialReference(sr); }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return Segment::putref_SpatialReference(sr); }
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override { return Segment::get_Envelope(envelope); }
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT GeoNormalize() override;
  HRESULT GeoNormalizeFromLongitude(double longitude) override;

  // ---- ICurve, ICurve2, ICurve3 ----
  // BezierCurve.cpp
  HRESULT put_FromPoint(IPoint* from) override;
  HRESULT put_ToPoint(IPoint* to) override;
  HRESULT QueryFromPoint(IPoint* from) override;
  HRESULT QueryToPoint(IPoint* to) override;
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) override;
  // BezierCurveQueries.cpp
  HRESULT get_Length(double* length) override;
  HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override;
  HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) override;
  HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                       ILine* tangent) override;
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) override;
  // BezierSplit.cpp
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override;
  // The segment base's
  HRESULT get_FromPoint(IPoint** from) override { return Segment::get_FromPoint(from); }
  HRESULT get_ToPoint(IPoint** to) override { return Segment::get_ToPoint(to); }
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* normal) override {
    return Segment::QueryNormal(extension, distance, asRatio, length, normal);
  }

  // ---- ISegment: the class's part ----
  // BezierCurve.cpp
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT QueryWKSFromPoint(WKSPoint* from) override;
  HRESULT QueryWKSToPoint(WKSPoint* to) override;
  // BezierCurveQueries.cpp
  HRESULT QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) override;
  HRESULT ConvertDistanceMeasureToRatio(double measure, double* ratio) override;
  // BezierTopology.cpp
  HRESULT QueryAreaCorrection(double* area) override;
  HRESULT QueryCentroidCorrection(double* x, double* y, double* area) override;
  // BezierCrossings.cpp
  HRESULT HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) override;
  HRESULT MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double from, double to, double tolerance,
                              double* maxDistance, double* ratio, WKSPoint* farthest) override;
  // BezierSplit.cpp
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) override;
  HRESULT SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                            ISegment** pieces) override;
  // BezierDensify.cpp
  HRESULT Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) override;
  // BezierProjection.cpp
  HRESULT GeographicShift(double splitLongitude) override;

  // ---- ITopologicalSegment, ITopologicalSegment2 (BezierTopology.cpp) ----
  HRESULT get_YAtX(WKSPoint* point, double* y) override;
  HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                       LONG* configuration) override;
  HRESULT SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) override;
  HRESULT get_IsShort(VARIANT_BOOL* isShort) override;
  HRESULT get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) override;
  HRESULT SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                            ITopologicalSegment2** parents) override;
  // The order of this y-monotone curve against another segment; no interface carries it.
  virtual HRESULT CompareYMonotonicSegments(ISegment* other, short* noOrder, SegmentOrderEnum* order);

  // ---- IKOVASegment2, IWkbSegment, IWin32Shape ----
  // BezierRecords.cpp
  HRESULT get_KOVASegmentSize(LONG* bytes) override;
  HRESULT ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids, LONG maxBodyBytes,
                                BYTE* record, LONG* bytesRead) override;
  HRESULT ExportToKOVASegment(BYTE* record, LONG* bytesWritten) override;
  HRESULT ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) override;
  HRESULT get_WkbSegmentSize(LONG* bytes) override;
  HRESULT ImportFromWkbSegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids, LONG maxBytes,
                               BYTE* record, LONG* bytesRead) override;
  HRESULT ExportToWkbSegment(LONG* bytes, BYTE* record) override;
  HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer,
                             short flag, short* allocated) override;
  LONG GetWin32ShapeSize() override;
  // BezierDensify.cpp
  HRESULT get_MaxDenseSegments(double tolerance, LONG* count) override;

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

  // ---- IProximityOperator, IClone, ITransform2D ----
  // BezierCurveQueries.cpp
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  // BezierCurve.cpp
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT Move(double dx, double dy) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;

  // ---- The segment base's primary operations ----
  // BezierCrossings.cpp
  HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                    double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) override;
  // BezierCurve.cpp
  HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) override;

 private:
  BezierCurveImpl m_curve;
};

}  // namespace KOVA
