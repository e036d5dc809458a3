// The segment operations that are written once for every segment class, over the segment's
// own interfaces: the segment base's methods of the same name are one-line calls of these.
// They reach the class only through its interfaces, so a class cannot be skipped past (its
// Transform, Move, QueryTangent, splitting and cloning do the work) and the same code serves a
// segment of another class, or of another library, where one is handed in.
#pragma once

#include <functional>

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

// {6A480C53-671D-43D2-9694-7DDA826988DD}: what this library's own segment classes answer
// beside their public interfaces. Code that would read another segment's stored state asks
// for it first; an object without it is not one of ours and is reached through its public
// interfaces only, or refused where those cannot serve.
VX_DEFINE_GUID(IID_IKOVASegmentImpl, 0x6A480C53, 0x671D, 0x43D2, 0x96, 0x94, 0x7D, 0xDA, 0x82, 0x69, 0x88, 0xDD);
struct IKOVASegmentImpl : public IUnknown {
  // The two end points as the segment stores them, with no check and no attribute (an empty
  // segment hands out what it holds, NaN X at least). Never fails for a non-null pair.
  virtual HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) = 0;  // 3
  // The class's crossings with an envelope's boundary, with the extra flag the class hands to
  // its kernel (ISegment::EnvelopeIntersection passes FALSE).
  virtual HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                            double* alongBoundary, LONG* count, LONG* relation,
                                            VARIANT_BOOL flag) = 0;  // 4
};

// The library's own segment of class T behind a COM pointer, or null for a foreign object or
// one of another class. The caller's reference keeps the object alive.
template <class T>
T* g_OwnSegment(IUnknown* p) {
  if (!p) return nullptr;
  IKOVASegmentImpl* own = nullptr;
  if (FAILED(p->QueryInterface(IID_IKOVASegmentImpl, reinterpret_cast<void**>(&own))) || !own) return nullptr;
  T* object = dynamic_cast<T*>(own);
  own->Release();
  return object;
}

// The message of a refused object that lacks an interface the operation needs: a vector that
// is no segment, a circular arc that is not one of ours.
inline constexpr unsigned short c_msgNoSegmentInterface = VX_MSG_MISSING_INTERFACE;

// The error record of a generic operation, made for the segment whose method was called (its
// source and help file); none with a null reporter. Returns hr.
HRESULT g_SegmentError(UnknownErrorBase* reporter, HRESULT hr, unsigned short message, REFIID iid);

// ---- ITransform2D ---------------------------------------------------------------------------

// Rotate about the origin by angle (radians, counter-clockwise) through the segment's own
// Transform(forward, ...). E_POINTER for a null segment or origin and VX_E_EMPTY (message 219 on
// ITransform2D, to reporter) for an empty origin, each with nothing changed; an angle of
// exactly 0 answers S_OK without calling Transform. Otherwise Transform's result.
HRESULT g_SegmentRotate(UnknownErrorBase* reporter, ITransform2D* segment, IPoint* origin, double angle);

// Scale about the origin by sx, sy through Transform(forward, ...); 0 and negative factors are
// applied like any other. Errors as for g_SegmentRotate.
HRESULT g_SegmentScale(UnknownErrorBase* reporter, ITransform2D* segment, IPoint* origin, double sx, double sy);

// Move by the vector's displacement (to - from, through the vector's ISegment) with the
// segment's own Move. `segment` is the segment's IGeometry (for its spatial reference),
// `transform` its ITransform2D. E_POINTER for a null pointer; E_INVALIDARG (message 60325) for a
// vector that is not a segment; VX_E_EMPTY (219) for an empty vector; E_NOTIMPL (60002) while
// a vector in another spatial reference cannot yet be projected into the segment's. Records go
// to reporter on ITransform2D.
HRESULT g_SegmentMoveVector(UnknownErrorBase* reporter, IGeometry* segment, ITransform2D* transform, ILine* vector);

// ---- ICurve ---------------------------------------------------------------------------------

// The normal at a distance: the segment's QueryTangent fills `normal` (its failure is
// returned as it came), then the tangent A->B is turned a quarter turn clockwise about A,
// keeping its length, so a positive length points right of the direction of travel and a
// negative one left. The new end takes A's Z, M and ID values. E_POINTER for a null segment or
// normal.
HRESULT g_SegmentQueryNormal(ICurve* segment, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                             double length, ILine* normal);

// ---- IProximityOperator ---------------------------------------------------------------------

// The distance from self (the segment asked) to another geometry: the geometry environment's
// pair table. E_POINTER for a null argument; without a class table (a layer's own tests)
// E_NOTIMPL with message 60002 on IProximityOperator; *distance is NaN on every failure.
HRESULT g_SegmentReturnDistance(UnknownErrorBase* reporter, IGeometry* self, IGeometry* other, double* distance);

// ---- ICurve3::QueryPointsAndDistances ------------------------------------------------------

// The nearest point a segment's QueryPointAndDistance found for a query, with the XY tolerance
// the query ran under (0 when none).
struct NearestFound {
  WKSPoint query;
  WKSPoint nearest;
  double along;
  double fromCurve;
  double tolerance;
  bool asRatio;
};
// A second point at the same distance that a curve reports beside the first (an arc whose
// start and end are both nearest); continuousFirst marks every point between the two nearest.
struct NearestSecond {
  bool found = false;
  WKSPoint at{};
  double along = 0;
  bool continuousFirst = false;
};
using SecondNearest = std::function<HRESULT(const NearestFound&, NearestSecond&)>;

// The points of the curve nearest the query within searchRadius (plus the XY tolerance), as
// an enumerator of one record, or two when `second` finds one; no enumerator (S_OK, the
// distance NaN) when the nearest point lies farther. Runs under the curve's tolerance scope;
// the nearest-point query's failure is returned as it is. E_POINTER for a null query or out.
HRESULT g_SegmentQueryPointsAndDistances(UnknownErrorBase* reporter, ICurve* curve, kovaSegmentExtension extension,
                                         double searchRadius, IPoint* query, VARIANT_BOOL asRatio,
                                         double* distanceFrom, IEnumPointAndDistance** points,
                                         const SecondNearest& second);

// ---- ISegment -------------------------------------------------------------------------------

// ISegment::EnvelopeIntersection: the class's BasicEnvelopeIntersection with the same
// arguments and a final FALSE; its result. E_POINTER for a null segment; the class checks the
// rest.
HRESULT g_SegmentEnvelopeIntersection(IKOVASegmentImpl* segment, IEnvelope* envelope, VARIANT_BOOL option,
                                      double* alongSegment, double* alongBoundary, LONG* count, LONG* relation);

// ISegment::ReturnTurnDirection: g_ReturnTurnDirection (TurnDirection.h) from the segment into
// next, with the segment as reporter.
HRESULT g_SegmentReturnTurnDirection(UnknownErrorBase* reporter, ISegment* segment, ISegment* next,
                                     LONG* direction);

// ---- ITopologicalSegment --------------------------------------------------------------------

// The configurations BreakOverlap reports.
enum OverlapConfiguration : LONG {
  OverlapCoincide = 1,        // no pieces
  OverlapStartOtherLonger = 2,  // [0] common part, [1] other beyond it
  OverlapStartSelfLonger = 3,   // [0] common part, [1] self beyond it
  OverlapSelfInside = 4,        // [0] other before, [1] common part, [2] other after
  OverlapEnd = 5,               // [0] other before, [1] common part
  OverlapStaggered = 6          // [0] other before, [1] common part (of other), [2] self after
};

// The generic overlap breaking of two segments that lie on one another, for every pair the
// classes do not break themselves: `segment` (A) was met second, `other` (B) is the one
// already in the sweep. `pieces` is the caller's array of at least three pointers; they are
// set to null first, and each piece written holds one reference for the caller.
//
// Two of this library's own segments are read once and broken on their values
// (g_BreakOverlapGeneric, SegmentOverlaps.h). Each piece starts with the spatial reference and
// attributes of the segment it is cut from and takes the values it has at its ends: the
// common part those of the source, when one is given, the others those of their own segment
// (as a split of it would give them). E_OUTOFMEMORY when a piece cannot be made.
//
// A pair with a segment of another maker is worked only through the interfaces of the two (end
// points, lengths, projections, splits, clones, reversal). With a source, the common part takes
// the source's attributes and the other pieces those of the segment they were cut from
// (Segment::SetAttributes); with none, no piece's attributes are touched: moving a piece's end
// keeps that end's values.
//
// Tolerance: the thread's XY tolerance in force; none (or NaN) counts as 0, so only exact
// coincidences meet. A segment running against the other is reversed for the operation (the
// other, unless only the segment is vertical) and reversed back before returning; the end
// points are read again after the reversal. Where the segment's start lies off the other's
// start but projects onto it, the segment is moved to start there and the case is decided once
// more, at most once: no input recurses without end.
//
// E_POINTER for a null segment, other, pieces or configuration; E_FAIL (configuration unset)
// when the lengths or distances are not numbers; a failure of the classes' operations is
// returned with every piece made so far released and the array null. S_OK otherwise.
HRESULT g_SegmentBreakOverlap(ITopologicalSegment* segment, ITopologicalSegment* other, ITopologicalSegment* source,
                              ITopologicalSegment** pieces, LONG* configuration);

// A copy of the segment (through IClone) as a segment of its own; one reference, the caller's.
// *copy is null when the segment cannot be cloned.
HRESULT g_CopySegment(ISegment* segment, ISegment** copy);

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVASegmentImpl, KOVA::IID_IKOVASegmentImpl);
