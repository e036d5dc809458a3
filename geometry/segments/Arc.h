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

#include "geometry/segments/SegmentDeclarations.h"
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
  VX_DECLARE_CURVE_VALUE(ArcImpl, m_arc)
  ICircularArc* AsCircularArc() { return static_cast<ICircularArc*>(this); }
  // The stored ends, and the circular arc's own interfaces in the curves' query.
  const WKSPoint& From() const { return m_arc.m_from; }
  const WKSPoint& To() const { return m_arc.m_to; }
  using ClassInterfaces = CurveInterfaces<ICircularArc, vxPart<IConstructCircularArc2, IConstructCircularArc>>;

  // Every family the curves declare alike (SegmentDeclarations.h): the identity, IGeometry,
  // ICurve, ISegment, ITopologicalSegment2, the records, the nearest point, IClone and the
  // class's part of ITransform2D.
  VX_DECLARE_CURVE_SEGMENT(Arc, CLSID_CircularArc, kovaGeometryCircularArc)
  VX_DECLARE_SEGMENT_ENDS

  // ---- ICircularArc (ArcProperties.cpp) ----
  HRESULT QueryCoords(IPoint* center, IPoint* from, IPoint* to, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) override;
  HRESULT PutCoords(IPoint* center, IPoint* from, IPoint* to, kovaArcOrientation orientation) override;
  HRESULT QueryCoordsByAngle(IPoint* center, double* fromAngle, double* centralAngle, double* radius) override;
  HRESULT PutCoordsByAngle(IPoint* center, double fromAngle, double centralAngle, double radius) override;
  HRESULT PutRadiusByPoint(IPoint* point) override;
  HRESULT get_Radius(double* radius) override;
  HRESULT put_Radius(double radius) override;
  HRESULT get_FromAngle(double* angle) override;
  HRESULT put_FromAngle(double angle) override;
  HRESULT get_ToAngle(double* angle) override;
  HRESULT put_ToAngle(double angle) override;
  HRESULT get_ChordHeight(double* height) override;
  HRESULT put_ChordHeight(double height) override;
  VX_DECLARE_ARC_SHARED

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

  // ITransform2D: an arc scaled to nothing collapses into a point arc (Arc.cpp).
  HRESULT Scale(IPoint* origin, double sx, double sy) override;

 private:
  // Every state goes; the stale fields stay, the attribute values go.
  void MakeEmpty() {
    m_arc.m_flags = ArcImpl::FlagEmpty;
    SetAttributesEmpty();
  }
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
