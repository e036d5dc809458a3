// The enumerators a path or ring hands out: its vertices (PathBaseEnumVertex), its segments
// (EditPartEnumSegment) and the distance cursor along it (EditEnumCurve). Each holds a
// reference on the path (through its segment enumerator, for the cursor), so the path lives as
// long as any of them does. Counts are read at creation; reads and writes are checked against
// the path as it is, never beyond its segments.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/VertexEnumerators.h"
#include "geometry/polycurves/PathBase.h"
#include "vexa/enumerators.h"

namespace KOVA {

class EditPolyBase;

// The vertex writes of the path and polycurve enumerators, at one end of a segment: a move
// that keeps the end's attributes (a NaN coordinate stays), and one attribute written.
void MoveSegmentEnd(ISegment* segment, bool toEnd, double x, double y);
void PutSegmentEndAttribute(ISegment* segment, bool toEnd, kovaGeometryAttributes attribute, double value);

// Reads one end of segment i (0 <= i < the path's segments) into point as the segment object
// answers QueryFromPoint (QueryToPoint): a line record in place, as the line made from it would
// (the path's awareness and reference, the side arrays' values, nothing but those for an empty
// line), without making it; any other slot through its object (a curve record is promoted).
// May throw std::bad_alloc.
HRESULT QuerySegmentEnd(const PathBase& path, LONG i, bool toEnd, IPoint* point);

// The vertices of one path or ring, each delivered as a new point. A write moves the ends of
// both segments that meet at the vertex (on a ring, vertex 0 moves the closing vertex too;
// attributes stay per end) and invalidates the path's caches; a one-point path writes its point.
class PathBaseEnumVertex : public PartEnumVertex {
 public:
  explicit PathBaseEnumVertex(PathBase& path);
  VX_DECLARE_PART_ENUM_VERTEX(PathBaseEnumVertex)

 protected:
  LONG VertexAwareness() override { return m_path->Awareness(); }

 private:
  HRESULT OutOfPath();

  PathBase* m_path;
  bool m_ring;
};

// The path's own segments, one reference each, with part index 0. Reset stands before the
// first segment and ResetToEnd past the last; SetAt stands on a segment, pending.
class EditPartEnumSegment : public Unknown, public IEnumSegment {
 public:
  VX_DECLARE_COPYABLE_ENUMERATOR(EditPartEnumSegment, PathBase, EditEnumSegment)

  VX_DECLARE_IENUMSEGMENT

 private:
  // The segment under the position, or null off the segments (or past the path's end, had it
  // lost segments since).
  ISegment* Current() const;
  // Hands out the current segment: S_OK, or S_FALSE with null and zero indexes.
  HRESULT Deliver(ISegment** segment, LONG* partIndex, LONG* segmentIndex);
  HRESULT DeliverEx(_kovaSegmentInfo* info);
  // Runs a step of the cursor; a failed one leaves the cursor as it was.
  template <class Step>
  HRESULT Keeping(Step&& step);
  // The wrap of the in-part steps: from the last segment on to the first.
  void WrapInPart();
  // Off the segments without a pending one: before the first (part -1) or past the last (part 1).
  void StandOff(LONG part);

  PartWalk<OnePart> m_walk;  // the path as its one part: its segment count taken at creation
  PathBase* m_path;
};

// A cursor along one path or ring, or along all parts of a polyline or polygon in its edit
// representation, by curve distance, stepping with its own segment enumerator, which hands
// out the geometry's own segments. Sub-curves are new paths of pieces cut from them; over
// all parts, a polyline of one path per part met.
class EditEnumCurve : public Unknown, public IEnumCurve2 {
 public:
  // Throw std::bad_alloc. The tolerance is lowered to 1e-10 of the curve's length.
  EditEnumCurve(PathBase& path, double tolerance);
  EditEnumCurve(EditPolyBase& poly, double tolerance);
  ~EditEnumCurve() override;

  VX_DECLARE_ENUMERATOR(EditEnumCurve)

  HRESULT Clone(IEnumCurve** copy) override;
  HRESULT Reset() override;
  HRESULT Next(double distance) override;
  HRESULT get_Segment(ISegment** segment) override;
  HRESULT get_SegmentDistance(double* distance) override;
  HRESULT get_CurveDistance(double* distance) override;
  HRESULT get_SegmentIndex(LONG* index) override;
  HRESULT get_PartIndex(LONG* index) override;
  HRESULT get_StopReason(kovaCurveIteratorEnum* reason) override;
  HRESULT get_StopOptions(kovaCurveIteratorEnum* options) override;
  HRESULT put_StopOptions(kovaCurveIteratorEnum options) override;
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override;
  HRESULT QuerySubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve* subcurve) override;
  HRESULT QueryPoint(double distance, VARIANT_BOOL asRatio, IPoint* point) override;

  double Tolerance() const { return m_tolerance; }

  class Target;

 private:
  // A copy on the same position with a segment enumerator of its own (a clone of this one's),
  // so that the two move independently.
  EditEnumCurve(const EditEnumCurve& other, IEnumSegment* segments) noexcept;

  // The rest of construction, once the segment enumerator is made: length, tolerance,
  // spatial reference, then Reset.
  void Start(double length, double tolerance, ISpatialReference* sr);
  // Makes the segment just taken from the segment enumerator the current one.
  void Take(ISegment* segment, LONG partIndex, LONG segmentIndex);
  // After the segment enumerator ran out: back onto the last segment, the current one, so that
  // a following step back starts from it.
  void StepBackOntoCurrent();
  // Fills target with the curve from the position up to distance d (the end of the part at
  // the latest); the cursor ends there.
  HRESULT QuerySubpath(double d, Target& target);
  // The sub-curve between two distances into result (a path with the path flag, else a
  // polyline); own is result's implementation when the cursor made it.
  HRESULT FillSubcurve(double from, double to, VARIANT_BOOL asRatio, ICurve* result, PathBase* own);

  double m_curveLength = 0.0;     // L
  double m_curveDistance = 0.0;   // C
  double m_segmentDistance = 0.0; // S
  double m_segmentLength = 0.0;
  double m_tolerance = 0.0;       // T
  ISegment* m_segment = nullptr;
  LONG m_partIndex = 0;
  LONG m_segmentIndex = 0;
  LONG m_stopOptions = kovaCurveIteratorNoStop;
  kovaCurveIteratorEnum m_stopReason = kovaCurveIteratorNoStop;
  IEnumSegment* m_segments = nullptr;
  ISpatialReference* m_spatialReference = nullptr;
  bool m_pathFlag = true;
  uint8_t m_awareness = 0;
};

}  // namespace KOVA
