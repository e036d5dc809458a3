// The kernels of the pair table, one per operation and pair of operand kinds, each taking its
// operands in its own order (point before multipoint before polyline or polygon before envelope
// before segments) as PairTable.h calls them. The dispatchers have checked the operands (types,
// emptiness, spatial references) and put a tolerance in force; the kernels that the rows name
// as opening their own scope open it on the pair and keep one already in force.
//
// Relations test coincidence within the XY tolerance (metric 0 for point to point); distances
// are Euclidean. The value forms below serve the polycurve kernels, which meet the same pairs
// segment by segment.
#pragma once

#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/PairTable.h"
#include "kernel/SegmentValue.h"
#include "kernel/SegmentValueRelations.h"

namespace KOVA {

// ---- value forms, under the tolerance in force (the others: kernel/SegmentValueRelations.h) -------
// The two whole segments share no point, nor a stretch (their intersection, no extension).
// E_FAIL when the intersection kernel cannot answer; exceptions of the curve kernels pass.
HRESULT g_DisjointSegSegValue(SegmentRef a, SegmentRef b, bool* disjoint);
// The touch and overlap of two boxes, neither grown: touching shares boundary points only;
// overlapping shares interior points while neither holds the other.
bool g_TouchesEnvEnvValue(const WKSEnvelope& a, const WKSEnvelope& b);
bool g_OverlapsEnvEnvValue(const WKSEnvelope& a, const WKSEnvelope& b);
// Two points lying apart: g_DisjointPtPtValue (geometry/core/ToleranceScope.h).
// How far apart in X (or any one coordinate) two points that g_DisjointPtPtValue finds meeting
// can lie: the tolerance it compares with (infinite when that is not a number).
double g_PointMeetingReach(bool is3D);

namespace PairKernels {

// ---- relations of points, envelopes and segments -------------------------------------------------
HRESULT DisjointPtPt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);    // own scope
HRESULT ContainsPtPt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);    // 2D of the above
HRESULT DisjointPtEnv(IGeometry* point, IGeometry* envelope, bool is3D, PairAnswer& answer);  // own scope
HRESULT ContainsEnvPt(IGeometry* envelope, IGeometry* point, bool is3D, PairAnswer& answer);
HRESULT TouchesEnvPt(IGeometry* envelope, IGeometry* point, bool is3D, PairAnswer& answer);
// A point and any segment; the line opens its scope on the pair (in 3D with Z), the curves,
// planar only, run under the caller's.
HRESULT DisjointPtSeg(IGeometry* point, IGeometry* segment, bool is3D, PairAnswer& answer);
HRESULT DisjointEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);  // own scope
HRESULT TouchesEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT OverlapsEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT ContainsEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
// The envelope contains the polycurve's envelope.
HRESULT ContainsEnvPb(IGeometry* envelope, IGeometry* polycurve, bool is3D, PairAnswer& answer);
// An envelope and any segment (2D); the line opens its scope on the pair.
HRESULT DisjointEnvSeg(IGeometry* envelope, IGeometry* segment, bool is3D, PairAnswer& answer);
// Two segments of any kinds (2D); the pair's scope is opened (an elliptic arc's own inside).
HRESULT DisjointSegSeg(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);

// ---- points and envelopes with polylines and polygons ------------------------------------------
HRESULT DisjointPtPo(IGeometry* point, IGeometry* polygon, bool is3D, PairAnswer& answer);
HRESULT ContainsPoPt(IGeometry* polygon, IGeometry* point, bool is3D, PairAnswer& answer);  // own scope
HRESULT ContainsRiPt(IGeometry* ring, IGeometry* point, bool is3D, PairAnswer& answer);     // own scope
HRESULT DisjointPtPl(IGeometry* point, IGeometry* polyline, bool is3D, PairAnswer& answer);
HRESULT TouchesPlPt(IGeometry* polyline, IGeometry* point, bool is3D, PairAnswer& answer);   // own scope
HRESULT ContainsPlPt(IGeometry* polyline, IGeometry* point, bool is3D, PairAnswer& answer);  // own scope
HRESULT TouchesPoPt(IGeometry* polygon, IGeometry* point, bool is3D, PairAnswer& answer);    // own scope
HRESULT ContainsPoEnv(IGeometry* polygon, IGeometry* envelope, bool is3D, PairAnswer& answer);  // own scope

// ---- multipoints with points, multipoints, polylines, polygons and envelopes (planar) --------
// Each reads the multipoint's points once and opens its scope on the pair.
HRESULT DisjointPtMpt(IGeometry* point, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT DisjointMptMpt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT DisjointMptEnv(IGeometry* multipoint, IGeometry* envelope, bool is3D, PairAnswer& answer);
HRESULT DisjointMptPl(IGeometry* multipoint, IGeometry* polyline, bool is3D, PairAnswer& answer);
HRESULT DisjointMptPo(IGeometry* multipoint, IGeometry* polygon, bool is3D, PairAnswer& answer);
// Every point of the multipoint within the tolerance of the point.
HRESULT ContainsPtMpt(IGeometry* point, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT ContainsMptPt(IGeometry* multipoint, IGeometry* point, bool is3D, PairAnswer& answer);
// Every point of b within the tolerance of a point of a.
HRESULT ContainsMptMpt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
// A point in the polycurve's interior and none off it (outside the polygon, away from the
// polyline); a polyline's interior is all but its parts' ends.
HRESULT ContainsPlMpt(IGeometry* polyline, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT ContainsPoMpt(IGeometry* polygon, IGeometry* multipoint, bool is3D, PairAnswer& answer);
// Every point in the envelope grown by the tolerance, one in it shrunk by the tolerance.
HRESULT ContainsEnvMpt(IGeometry* envelope, IGeometry* multipoint, bool is3D, PairAnswer& answer);
// A point on the boundary (a polyline's part ends, a polygon's rings, the envelope's border,
// each within the tolerance) and none in the interior; points elsewhere do not matter.
HRESULT TouchesPlMpt(IGeometry* polyline, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT TouchesPoMpt(IGeometry* polygon, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT TouchesEnvMpt(IGeometry* envelope, IGeometry* multipoint, bool is3D, PairAnswer& answer);
// They meet and neither contains the other.
HRESULT OverlapsMptMpt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);

// ---- polylines and polygons with each other, envelopes and lines (PolycurveRelations.cpp) -----
// Each opens its scope on the pair. A segment pair whose intersection cannot be decided fails
// the call (E_FAIL), never counting as meeting.
// No point of one lies on or within the tolerance of the other (a part inside a polygon meets it).
HRESULT DisjointPbPb(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
// The envelope grown by the tolerance misses the polycurve's box, or holds none of it: no
// segment meets the envelope itself and a polygon does not hold the envelope's centre.
HRESULT DisjointPbEnv(IGeometry* polycurve, IGeometry* envelope, bool is3D, PairAnswer& answer);
HRESULT DisjointPlLi(IGeometry* polyline, IGeometry* line, bool is3D, PairAnswer& answer);

// ---- distances of points, envelopes and segments ----------------------------------------------------
// The 3D forms answer VX_E_NOT_Z_AWARE (message 267) when an operand carries no Z.
HRESULT DistancePtPt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);  // own scope
HRESULT DistancePtEnv(IGeometry* point, IGeometry* envelope, bool is3D, PairAnswer& answer);  // own scope
HRESULT DistanceEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);  // own scope
// A point and a line (in 3D with Z), or a curve (planar); an elliptic arc opens the pair's scope.
HRESULT DistancePtSeg(IGeometry* point, IGeometry* segment, bool is3D, PairAnswer& answer);
// An envelope and any segment, planar; an elliptic arc opens the pair's scope.
HRESULT DistanceEnvSeg(IGeometry* envelope, IGeometry* segment, bool is3D, PairAnswer& answer);
// Two segments, planar; a pair with an elliptic arc opens the pair's scope.
HRESULT DistanceSegSeg(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);

// ---- distances involving polylines, polygons and multipoints (planar) ---------------------------
// Each opens its scope on the pair and reads each operand once. A polycurve pair with an
// elliptic arc on one side and another curve on the other is refused with VX_E_WRONG_TYPE
// (message 285): no routine measures such a segment pair, and leaving it out could answer too
// large a distance. An operand with nothing to measure is refused with VX_E_EMPTY, never
// answered as an infinite distance.
// A point and a polyline or polygon's boundary: 0 within the XY tolerance of it.
HRESULT DistancePtPl(IGeometry* point, IGeometry* polycurve, bool is3D, PairAnswer& answer);
// A point and a polygon: 0 inside or on it.
HRESULT DistancePtPo(IGeometry* point, IGeometry* polygon, bool is3D, PairAnswer& answer);
// A polyline or polygon and an envelope: 0 when they meet within the tolerance or the
// envelope lies inside the polygon.
HRESULT DistancePbEnv(IGeometry* polycurve, IGeometry* envelope, bool is3D, PairAnswer& answer);
// Two polylines or polygons: the nearest pair of segments, searched in both box trees by the
// boxes' distance and pruned by the best so far; 0 when they meet within the tolerance or one
// lies inside a polygon.
HRESULT DistancePbPb(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT DistancePtMpt(IGeometry* point, IGeometry* multipoint, bool is3D, PairAnswer& answer);
HRESULT DistanceMptMpt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT DistanceMptEnv(IGeometry* multipoint, IGeometry* envelope, bool is3D, PairAnswer& answer);
// A multipoint and a polycurve's boundary (no snapping to the tolerance).
HRESULT DistanceMptPl(IGeometry* multipoint, IGeometry* polycurve, bool is3D, PairAnswer& answer);
// A multipoint and a polygon: 0 for a point in the interior, else the boundary's distance.
HRESULT DistanceMptPo(IGeometry* multipoint, IGeometry* polygon, bool is3D, PairAnswer& answer);

}  // namespace PairKernels
}  // namespace KOVA
