// The elliptic-arc segment: the segment base's state and one embedded EllipticArcImpl value,
// which holds the geometry and its caches and does the mathematics. The class checks
// arguments, opens the tolerance scope the value reads (the arc's spatial reference, extent
// twice the semi-major axis), moves coordinates between COM points and the value, keeps the
// ends' Z, M and ID in step with the geometry and reports errors.
//
// Sources: EllipticArc.cpp (identity, emptiness, end points, moves, reversal, cloning and
// equality), EllipticArcAccessors.cpp (coordinates, angles, axes, orientation, complement),
// EllipticArcConstructionOps.cpp (envelope, five-point, quarter-ellipse and circular-arc
// constructions), EllipticArcRecords.cpp (curve record, drawing record, dense-segment count),
// EllipticArcQueries.cpp (length, points, tangents, curvature, nearest points, crossings,
// envelopes, area corrections), EllipticArcSplit.cpp (densification, splits, subcurves,
// y-monotone pieces, overlap), EllipticArcTransform.cpp (transformation, snapping, geographic
// shift, projection), EllipticArcPending.cpp (what is not built yet).
#pragma once

#include "geometry/segments/SegmentDeclarations.h"
#include "geometry/segments/SegmentFaces.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/Vector.h"
#include "vexa/circulararc.h"
#include "vexa/ellipticarc.h"
#include "vexa/segments.h"

namespace KOVA {

class Arc;

class EllipticArc : public CurveSegment<EllipticArc>,
                    public IWkbSegment,
                    public IWin32Shape,
                    public IEllipticArc,
                    public IConstructEllipticArc,
                    public ICurve3 {
 public:
  explicit EllipticArc(IUnknown* outer);
  explicit EllipticArc(ISpatialReference* sr);
  EllipticArc(const EllipticArc& other);
  // Angles are parameters of the standard position.
  EllipticArc(const WKSPoint& center, double semiMajor, double minorMajorRatio, double fromParameter,
              double centralParameter, double rotation, ISpatialReference* sr);
  // The circular arc, its ends' attributes and spatial reference included.
  explicit EllipticArc(const Arc& arc);
  // The arc between the ends on the ellipse of center, rotation and ratio, in map coordinates;
  // empty when they do not fit together.
  EllipticArc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
              double minorMajorRatio, bool isCCW, ISpatialReference* sr);
  // The same with the ends' Z, M and ID taken where the parent segment has them (a piece of
  // the parent); no attributes for a null parent.
  EllipticArc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
              double minorMajorRatio, bool isCCW, ISegment* parent, ISpatialReference* sr);
  ~EllipticArc() override;

  EllipticArc& operator=(const EllipticArc& other);
  // Any elliptic arc: one of this library's copied whole, another read through its interfaces
  // (Assign's work).
  EllipticArc& operator=(IClone* source);
  // The circular arc as an elliptic one, with its segment state.
  EllipticArc& operator=(Arc& arc);
  // Equal segment state bit for bit and the value equal to the circular arc's exactly.
  bool operator==(Arc& arc) const;

  // The embedded value; a caller that changes it keeps its states current.
  VX_DECLARE_CURVE_VALUE(EllipticArcImpl, m_arc)
  // The stored ends, and the elliptic arc's own interfaces in the curves' query.
  const WKSPoint& From() const { return m_arc.m_from; }
  const WKSPoint& To() const { return m_arc.m_to; }
  using ClassInterfaces = CurveInterfaces<IEllipticArc, IConstructEllipticArc>;
  // The extent of the arc's tolerance scope: twice the semi-major axis, the axes refreshed
  // (0 for an empty arc).
  double ScopeExtent() const { return m_arc.ScopeExtent(); }
  // The point's coordinates; false (nothing read) for an empty point or one that is not finite.
  static bool ReadPoint(IPoint* point, WKSPoint& out);
  // The type word and body of the record that describes this arc between the given ends, as a
  // reader handed those ends builds it and writes it again byte for byte. Ends other than the
  // arc's own refit its ellipse to them first (a part's vertex may be the next segment's start).
  // *bytesWritten is the room on entry; VX_E_BAD_VALUE when it is too small (nothing written)
  // or when no record of this arc reads back as itself.
  HRESULT ExportRecordBetween(const WKSPoint& from, const WKSPoint& to, BYTE* record, LONG* bytesWritten);

  // Every family the curves declare alike (SegmentDeclarations.h): the identity, IGeometry,
  // ICurve, ISegment, ITopologicalSegment2, the records, the nearest point, IClone and the
  // class's part of ITransform2D.
  VX_DECLARE_CURVE_SEGMENT(EllipticArc, CLSID_EllipticArc, kovaGeometryEllipticArc)
  // ISegment's ends of an empty arc are NaN, not the stale stored ones (EllipticArc.cpp).
  HRESULT QueryWKSFromPoint(WKSPoint* from) override;
  HRESULT QueryWKSToPoint(WKSPoint* to) override;

  // ---- IEllipticArc (EllipticArcAccessors.cpp) ----
  HRESULT QueryCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double* rotation,
                      double* minorMajorRatio, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) override;
  HRESULT PutCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double rotation,
                    double minorMajorRatio, kovaArcOrientation orientation) override;
  HRESULT QueryCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double* fromAngle, double* centralAngle,
                             double* rotation, double* semiMajor, double* minorMajorRatio) override;
  HRESULT PutCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double fromAngle, double centralAngle,
                           double rotation, double semiMajor, double minorMajorRatio) override;
  HRESULT GetAxes(double* semiMajor, double* semiMinor, double* minorMajorRatio) override;
  HRESULT PutAxes(double semiMajor, double minorMajorRatio) override;
  HRESULT get_FromAngle(VARIANT_BOOL ellipseStd, double* angle) override;
  HRESULT put_FromAngle(VARIANT_BOOL ellipseStd, double angle) override;
  HRESULT get_ToAngle(VARIANT_BOOL ellipseStd, double* angle) override;
  HRESULT put_ToAngle(VARIANT_BOOL ellipseStd, double angle) override;
  VX_DECLARE_ARC_SHARED
  HRESULT get_IsCircular(VARIANT_BOOL* isCircular) override;

  // ---- IConstructEllipticArc and the class's own constructions (EllipticArcConstructionOps.cpp) ----
  HRESULT ConstructEnvelope(IEnvelope* envelope) override;
  HRESULT ConstructUpToFivePoints(IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4, IPoint* p5) override;
  HRESULT ConstructQuarterEllipse(IPoint* from, IPoint* to, VARIANT_BOOL isCCW) override;
  HRESULT ConstructTwoPointsEnvelope(IPoint* from, IPoint* to, IEnvelope* envelope,
                                     kovaArcOrientation orientation) override;
  // No interface carries these: the library's editors and record readers call them.
  virtual HRESULT ConstructCircularArc(ICircularArc* arc);
  virtual HRESULT ConstructUpToFivePointsEx(IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4, IPoint* p5,
                                            LONG* usedPoints);
  virtual HRESULT ConstructClosedUpToFivePoints(VARIANT_BOOL isCCW, IPoint* p1, IPoint* p2, IPoint* p3, IPoint* p4,
                                                IPoint* p5, LONG* usedPoints);
  virtual HRESULT ConstructUpToFivePointsImpl(const VARIANT_BOOL* isCCW, IPoint* p1, IPoint* p2, IPoint* p3,
                                              IPoint* p4, IPoint* p5, LONG* usedPoints);
  // The rebuild of a transformed arc from its points: 25 points of the arc (the from point,
  // fit slots and four groups of candidates) and whether it is closed; then, once a
  // transformation carried them, the arc fitted back through them. The fit changes nothing
  // when no arc results.
  static constexpr int c_ReconstructionPoints = 25;
  void PopulateReconstructionArray(WKSPoint* points, bool& closed) const;
  HRESULT Reconstruct5Points(bool closed, WKSPoint* points);

 private:
  // Every state and cache goes; the stale fields stay, the attribute values go, the awareness
  // and the spatial reference stay.
  void MakeEmpty() {
    m_arc.m_flags = EllipticArcFlags::Empty;
    SetAttributesEmpty();
  }
  HRESULT EmptyError(REFIID iid) { return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, iid); }
  HRESULT NotFiniteError(REFIID iid) { return Error(E_INVALIDARG, c_msgNotFinite, 0, iid); }
  // The larger side of the points' box: the extent of a scope for them (0 for none).
  static double Spread(LONG count, const WKSPoint* points);
  HRESULT MoveEnd(IPoint* point, bool isFrom);
  HRESULT QueryEnd(IPoint* point, bool isFrom);

  static constexpr unsigned short c_msgNotFinite = 329;

  EllipticArcImpl m_arc;
};

}  // namespace KOVA
