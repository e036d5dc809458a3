// The circular-arc segment: the segment base's state and one embedded ArcImpl value, which
// holds the geometry and does the mathematics. The class converts between COM points and the
// value, picks the tolerances, keeps the ends' Z, M and ID in step and reports errors.
//
// Sources: Arc.cpp (identity, cloning, equality, the IGeometry basics, snapping, the 2D
// transformations), ArcProperties.cpp (ICircularArc accessors and setters, end-point setters),
// ArcRecords.cpp (curve record and drawing record), ArcSegmentQueries.cpp (the read-only curve
// and segment queries), ArcConstructions.cpp and ArcTangentConstructions.cpp
// (IConstructCircularArc2), ArcDensify.cpp (densification, splits, subcurves, y-monotone
// pieces), ArcOverlap.cpp (projection, overlap breaking), ArcFillets.cpp (the fillet
// operations), ArcPending.cpp (what is not built yet).
#pragma once

#include <initializer_list>

#include "geometry/core/GeometryInterfaces.h"
#include "geometry/segments/SegmentFaces.h"
#include "kernel/ArcImpl.h"
#include "vexa/circulararc.h"
#include "vexa/segments.h"

namespace KOVA {

class Arc : public CurveSegment<Arc>,
            public IWkbSegment,
            public IWin32Shape,
            public ICircularArc,
            public IConstructCircularArc2,
            public ICurve3 {
 public:
  // Which measure a tangent construction's distance is.
  enum DistanceEnum { DistanceArc = 0, DistanceChord = 1, DistanceTangent = 2 };

  explicit Arc(IUnknown* outer);
  explicit Arc(ISpatialReference* sr);
  Arc(const Arc& other);
  Arc(const ArcImpl& value, ISpatialReference* sr);
  Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISpatialReference* sr);
  // Takes the source's values at the new arc's two ends.
  Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISegment* source,
      ISpatialReference* sr);
  Arc(const WKSPoint& center, double radius, double fromAngle, double centralAngle, ISpatialReference* sr);
  ~Arc() override;

  Arc& operator=(const Arc& other);
  // Any circular arc, read through its interfaces (Assign's work).
  Arc& operator=(IClone* source);

  // The embedded value; a caller that changes it is responsible for its caches.
  operator ArcImpl&() { return m_arc; }
  ArcImpl& Value() { return m_arc; }
  const ArcImpl& Value() const { return m_arc; }
  ICircularArc* AsCircularArc() { return static_cast<ICircularArc*>(this); }
  ISegment* AsSegment() { return static_cast<ITopologicalSegment2*>(this); }

  VX_DECLARE_GEOMETRY_OBJECT(Arc)

  // ---- IGeometry (Arc.cpp; Project in ArcOverlap.cpp) ----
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
  // ArcSegmentQueries.cpp
  HRESULT get_Length(double* length) override;
  HRESULT QueryFromPoint(IPoint* from) override;
  HRESULT QueryToPoint(IPoint* to) override;
  HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override;
  HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) override;
  HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                       ILine* tangent) override;
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) override;
  // ArcProperties.cpp
  HRESULT put_FromPoint(IPoint* from) override;
  HRESULT put_ToPoint(IPoint* to) override;
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) override;
  // ArcDensify.cpp
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override;
  // The segment base's
  HRESULT get_FromPoint(IPoint** from) override { return Segment::get_FromPoint(from); }
  HRESULT get_ToPoint(IPoint** to) override { return Segment::get_ToPoint(to); }
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* normal) override {
    return Segment::QueryNormal(extension, distance, asRatio, length, normal);
  }

  // ---- ISegment: the class's part ----
  // ArcSegmentQueries.cpp
  HRESULT QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) override;
  HRESULT QueryAreaCorrection(double* area) override;
  HRESULT QueryCentroidCorrection(double* x, double* y, double* area) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) override;
  HRESULT MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double from, double to, double tolerance,
                              double* maxDistance, double* ratio, WKSPoint* farthest) override;
  HRESULT ConvertDistanceMeasureToRatio(double measure, double* ratio) override;
  HRESULT QueryWKSFromPoint(WKSPoint* from) override;
  HRESULT QueryWKSToPoint(WKSPoint* to) override;
  // ArcDensify.cpp
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) override;
  HRESULT SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                            ISegment** pieces) override;
  HRESULT Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) override;
  // ArcOverlap.cpp
  HRESULT GeographicShift(double splitLongitude) override;

  // ---- ITopologicalSegment, ITopologicalSegment2 ----
  // ArcSegmentQueries.cpp
  HRESULT get_YAtX(WKSPoint* point, double* y) override;
  HRESULT SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) override;
  HRESULT get_IsShort(VARIANT_BOOL* isShort) override;
  // ArcProperties.cpp
  HRESULT get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) override;
  // ArcDensify.cpp
  HRESULT SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                            ITopologicalSegment2** parents) override;
  // ArcOverlap.cpp
  HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                       LONG* configuration) override;

  // ---- IKOVASegment2, IWkbSegment, IWin32Shape (ArcRecords.cpp) ----
  HRESULT get_KOVASegmentSize(LONG* bytes) override;
  HRESULT get_MaxDenseSegments(double tolerance, LONG* count) override;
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

  // ---- ICircularArc (ArcProperties.cpp) ----
  HRESULT QueryCoords(IPoint* center, IPoint* from, IPoint* to, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) override;
  HRESULT PutCoords(IPoint* center, IPoint* from, IPoint* to, kovaArcOrientation orientation) override;
  HRESULT QueryCoordsByAngle(IPoint* center, double* fromAngle, double* centralAngle, double* radius) override;
  HRESULT PutCoordsByAngle(IPoint* center, double fromAngle, double centralAngle, double radius) override;
  HRESULT PutRadiusByPoint(IPoint* point) override;
  HRESULT get_CenterPoint(IPoint** center) override;
  HRESULT QueryCenterPoint(IPoint* center) override;
  HRESULT get_Radius(double* radius) override;
  HRESULT put_Radius(double radius) override;
  HRESULT get_FromAngle(double* angle) override;
  HRESULT put_FromAngle(double angle) override;
  HRESULT get_ToAngle(double* angle) override;
  HRESULT put_ToAngle(double angle) override;
  HRESULT get_CentralAngle(double* angle) override;
  HRESULT put_CentralAngle(double angle) override;
  HRESULT get_ChordHeight(double* height) override;
  HRESULT put_ChordHeight(double height) override;
  HRESULT get_IsLine(VARIANT_BOOL* isLine) override;
  HRESULT get_IsPoint(VARIANT_BOOL* isPoint) override;
  HRESULT get_IsCounterClockwise(VARIANT_BOOL* isCCW) override;
  HRESULT put_IsCounterClockwise(VARIANT_BOOL isCCW) override;
  HRESULT get_IsMinor(VARIANT_BOOL* isMinor) override;
  HRESULT put_IsMinor(VARIANT_BOOL isMinor) override;
  HRESULT Complement() override;

  // ---- IConstructCircularArc2 ----
  // ArcProperties.cpp: the two end-point constructions the setters end in.
  HRESULT ConstructEndPointsRadius(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double radius,
                                   VARIANT_BOOL isMinor) override;
  HRESULT ConstructEndPointsChordHeight(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double chordHeight) override;
  // ArcConstructions.cpp: from points and measures.
  HRESULT ConstructCircle(IPoint* center, double radius, VARIANT_BOOL isCCW) override;
  HRESULT ConstructEndPointsAngle(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double centralAngle) override;
  HRESULT ConstructEndPointsArc(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double arcLength) override;
  HRESULT ConstructEndPointsTangent(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double tangentLength) override;
  HRESULT ConstructThreePoints(IPoint* from, IPoint* middle, IPoint* to, VARIANT_BOOL keepCenter) override;
  HRESULT ConstructArcDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double arcLength) override;
  HRESULT ConstructChordDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double chordLength) override;
  HRESULT ConstructChordDistanceEx(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double chordLength,
                                   VARIANT_BOOL isMinor) override;
  HRESULT ConstructTangentDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double tangentLength) override;
  // ArcTangentConstructions.cpp: from a tangent segment or a bearing.
  HRESULT ConstructTangentRadiusArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                    double arcLength) override;
  HRESULT ConstructTangentRadiusChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                      double chordLength) override;
  HRESULT ConstructTangentRadiusChordEx(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                        double chordLength, VARIANT_BOOL isMinor) override;
  HRESULT ConstructTangentRadiusTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                        double tangentLength) override;
  HRESULT ConstructTangentRadiusAngle(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                      double centralAngle) override;
  HRESULT ConstructTangentAngleArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double centralAngle,
                                   double arcLength) override;
  HRESULT ConstructTangentAngleChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                     double centralAngle, double chordLength) override;
  HRESULT ConstructTangentAngleTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                       double centralAngle, double tangentLength) override;
  HRESULT ConstructTangentChordArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double chordLength,
                                   double arcLength) override;
  HRESULT ConstructTangentChordTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                       double chordLength, double tangentLength) override;
  HRESULT ConstructTangentArcTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double arcLength,
                                     double tangentLength) override;
  HRESULT ConstructTangentAndPoint(ISegment* tangent, VARIANT_BOOL atStart, IPoint* point) override;
  HRESULT ConstructBearingRadiusAngle(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                      double centralAngle) override;
  HRESULT ConstructBearingRadiusArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                    double arcLength) override;
  HRESULT ConstructBearingRadiusChord(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                      double chordLength, VARIANT_BOOL isMinor) override;
  HRESULT ConstructBearingRadiusTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                        double tangentLength) override;
  HRESULT ConstructBearingAngleArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                   double arcLength) override;
  HRESULT ConstructBearingAngleChord(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                     double chordLength) override;
  HRESULT ConstructBearingAngleTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                       double tangentLength) override;
  HRESULT ConstructBearingChordArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double chordLength,
                                   double arcLength) override;
  HRESULT ConstructBearingChordTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double chordLength,
                                       double tangentLength) override;
  HRESULT ConstructBearingArcTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double arcLength,
                                     double tangentLength) override;
  // ArcFillets.cpp
  HRESULT ConstructFilletPoint(ISegment* first, ISegment* second, IPoint* from, IPoint* hint) override;
  HRESULT ConstructFilletRadius(ISegment* first, ISegment* second, double radius, IPoint* hint) override;
  HRESULT QueryFilletRadiusRange(ISegment* first, ISegment* second, IPoint* hint, double* minRadius,
                                 double* maxRadius) override;

  // The constructions no interface carries. ArcTangentConstructions.cpp: the tangent family's
  // core and the line arc along a segment's tangent; ArcConstructions.cpp: the two line arcs
  // from points.
  virtual HRESULT ConstructTangentRadiusAndDistance(ISegment* tangent, short atStart, short isCCW, double radius,
                                                    double distance, DistanceEnum kind, short isMinor);
  virtual HRESULT ConstructLineArc(ISegment* tangent, short atStart, double length);
  virtual HRESULT ConstructLineArc(IPoint* from, IPoint* to);
  virtual HRESULT ConstructLineArc(IPoint* from, double angle, double length);

  // ---- IProximityOperator, IClone, ITransform2D ----
  // ArcSegmentQueries.cpp
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  // Arc.cpp
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT Move(double dx, double dy) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;

  // ---- The segment base's primary operations ----
  // ArcSegmentQueries.cpp
  HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                    double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) override;
  // Arc.cpp
  HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) override;

 private:
  // ArcConstructions.cpp private: steps both construction sources share.
  // The points' coordinates into coords, in order, and the measures checked: a null point gives
  // E_POINTER and an empty one VX_E_EMPTY, the arc unchanged.
  HRESULT ConstructionArguments(std::initializer_list<IPoint*> points, WKSPoint* coords,
                                std::initializer_list<double> measures);
  // Measures that are not finite numbers empty the arc and fail with VX_E_BAD_VALUE.
  HRESULT CheckMeasures(std::initializer_list<double> measures);
  // ArcTangentConstructions.cpp private: the members given two lengths.
  template <class Straight, class Reduce>
  HRESULT TwoLengths(double first, double second, double excess, bool impossible, Straight straight, Reduce reduce);

  ArcImpl m_arc;
};

}  // namespace KOVA
